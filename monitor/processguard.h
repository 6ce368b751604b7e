// The process guard: recognises harmful programs as they start, by the size
// and two fingerprints of their program files, and terminates them or asks
// the user. Its lists live with the guard thread; its work runs on the
// user-interface thread on that thread's behalf.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/objectlistfile.h"
#include "core/tbot.h"
#include "core/texttable.h"
#include "monitor/events.h"
#include "monitor/registryguard.h"
#include "platform/filesystem.h"
#include "platform/processes.h"

namespace orv {

// The program files of the running processes, lower case, in enumeration
// order: on the NT family each process that can be opened, its first
// module; otherwise the tool-help snapshot.
std::vector<std::string> RunningProcesses(Processes& processes, bool ntFamily,
                                          const std::function<bool()>& stop = nullptr);

// The running programs (as RunningProcesses) as the process guard reads
// them at every check. On the NT family it asks for the list of process ids
// with their creation times and opens only the processes it has not read
// before: an unchanged system costs that one list, and the paths are handed
// back as they were. An id the system hands to a new program counts as new
// by its creation time (where the system gives no creation times, such an
// id is taken for the old process). A process that could not be read is
// tried again at the next calls (a program just starting may not list its
// modules yet), up to kReadAttempts times; after that it counts as
// unreadable (a system process, another user's) and costs nothing more.
class ProcessPathCache {
 public:
  static constexpr int kReadAttempts = 5;
  // The paths stay valid until the next call.
  const std::vector<std::string>& Running(Processes& processes, bool ntFamily,
                                          const std::function<bool()>& stop = nullptr);
  // Whether the last call gave other paths than the call before it.
  bool Changed() const { return changed_; }
  // Whether every process of the last call was read or given up: a call
  // with the same processes would read nothing.
  bool Settled() const;

 private:
  struct Entry {
    ProcessStamp stamp;
    std::string path;  // empty: not read
    int failures;
  };
  bool SameProcesses() const;
  size_t Find(const ProcessStamp& stamp, size_t& from) const;

  std::vector<Entry> entries_;        // in the last listing's order
  std::vector<ProcessStamp> stamps_;  // the listing being read
  std::vector<std::string> paths_;
  bool changed_ = false;
};

// Terminates every running process whose program file, in lower case, is
// `path`, with exit code 0xFFFFFFF7 on both families. The number terminated.
int KillProcessByPath(Processes& processes, bool ntFamily, const std::string& path);

// The guard's own fingerprint reader: it always reads a temporary copy of the
// program file (temporary folder, a number of the reader, the tick count,
// "z" for the long fingerprint; attributes cleared, deleted afterwards), and
// its fingerprints are empty only for files of 16 bytes or less.
class GuardFingerprintReader {
 public:
  explicit GuardFingerprintReader(FileSystem& fs);
  // The file's size in decimal, "0" when it cannot be opened.
  std::string SizeText(const std::string& path) const;
  std::string ShortFingerprint(const std::string& path);
  std::string LongFingerprint(const std::string& path);

 private:
  bool ReadCopy(const std::string& path, const char* suffix, std::string& bytes);
  FileSystem& fs_;
  std::string prefix_;
};

// The first signature matching the program file: same size text, then the
// same short fingerprint, then the same long one (each computed only when
// needed). Null when none matches.
const tbot* MatchProcessSignature(GuardFingerprintReader& reader, const tbotlist& signatures,
                                  const std::string& path);

// What the process guard needs of the monitor's windows.
class ProcessGuardHost {
 public:
  virtual ~ProcessGuardHost() = default;
  // Shows the alarm window for the program (animating the tray icon
  // meanwhile) and returns the user's answer.
  virtual AlarmAnswer AskAboutProcess(const std::string& path, const tbot& signature) = 0;
  virtual void AddEvent(int32_t kind, const EventText& text) = 0;
  virtual void Animate() {}
  // The running-process count and text (the status bar's counter and hint).
  virtual void ProcessesChanged(int count, const std::string& text) {}
};

struct ProcessGuardEnv {
  Processes& processes;
  bool ntFamily;
  GuardFingerprintReader& reader;
  const TextTable& texts;
  ProcessGuardHost& host;
};

// The settings and lists of the monitor that the guard reads and changes.
struct ProcessGuardState {
  bool autoBlock = false;
  int32_t accessBlocks = 0;
  const tbotlist* signatures = nullptr;
  const std::vector<std::string>* vendors = nullptr;
  tbotlist* allowedList = nullptr;  // the allowed process list; accepted programs are appended
};

constexpr const char* kPreviousPlaceholder = "void__dummyproc";

// ProcessAlarm's answers.
constexpr int kAlarmBlock = 1;
constexpr int kAlarmAccept = 5;
constexpr int kAlarmNotAsked = 7;
// The alarm ended without an answer: no event, nothing allowed, and the
// program is put to the user again at the next look.
constexpr int kAlarmUnanswered = 0;

class ProcessGuard {
 public:
  ProcessGuard() { previous_ = {kPreviousPlaceholder}; }

  // The allowed paths: location and match (lower case) of every entry of
  // the allowed process list. The previous list is emptied, so that every
  // running process is looked at again.
  void SetAllowed(const tbotlist& allowedList);
  // A guard started anew (start, resume, reload) looks at every running
  // program once more: the reference data or the allowed list may be new.
  void LookAtEveryProcessAgain() { previous_ = {kPreviousPlaceholder}; }
  const std::vector<std::string>& Allowed() const { return allowed_; }

  // Re-reads the running processes; when their text differs from the
  // previous list's, checks the new ones. `stop` ends the work early.
  void RefreshProcessList(const ProcessGuardEnv& env, ProcessGuardState& state,
                          const std::function<bool()>& stop = nullptr);

  // The running processes joined by CR LF.
  std::string RunningText() const;
  const std::vector<std::string>& Current() const { return current_; }
  bool AlarmOpen() const { return alarmOpen_; }
  // Whether a look with the same running processes would do nothing: every
  // process read or given up, every new one handled.
  bool Settled() const { return cache_.Settled() && current_ == previous_; }

  // Answers 1 (block), 5 (accept), 7 (not asked: an alarm is open or no
  // signature) or 0 (unanswered), and adds the process event except for 0.
  // `signature` needs to live only until the question is put.
  int ProcessAlarm(const ProcessGuardEnv& env, ProcessGuardState& state, const std::string& path,
                   const tbot* signature);

 private:
  void CheckNewProcesses(const ProcessGuardEnv& env, ProcessGuardState& state,
                         const std::function<bool()>& stop);
  bool IsAllowed(const std::string& path) const;

  std::vector<std::string> current_, previous_, allowed_;
  ProcessPathCache cache_;
  bool reported_ = false;  // the host has been told the running processes
  bool alarmOpen_ = false;
};

// The allowed process list file "filters": an object list whose family names
// are the monitor's vendors and whose records carry their own number in the
// spare field. Loading translates each family into `vendors`; a damaged
// file empties the list (the caller shows text 1059).
ObjectListRead LoadFilterList(const FileSystem& fs, const std::string& path,
                              const std::vector<std::string>& vendors, tbotlist& list);
// An empty list deletes the file. False when the file was not written.
bool SaveFilterList(FileSystem& fs, const std::string& path, const std::vector<std::string>& vendors,
                    const tbotlist& list);

// The entries of the list without the checked ones, in their order.
// `checked[i]` is the check mark of entry i.
void RemoveChecked(tbotlist& list, const std::vector<bool>& checked);

}  // namespace orv
