// The registry guard's decisions: what changed in a guarded key since the
// snapshot, how a change is undone, and the handling of every change of one
// key (CheckKey). The guard thread only waits for the keys' notifications;
// all of this runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/autostartsnapshot.h"
#include "core/texttable.h"
#include "monitor/events.h"
#include "platform/filesystem.h"
#include "platform/registry.h"

namespace orv {

enum ChangeKind { kValueAdded = 0, kValueDeleted = 1, kValueChanged = 2 };

// The first difference CompareKey found.
struct ChangeDescription {
  bool found = false;
  int kind = kValueAdded;
  std::string valueName;
  std::string newData;  // the current string (added, changed)
  std::string oldData;  // the protected or snapshot text (deleted, changed)
  uint32_t newKind = kRegNone;  // the current value's kind (added, changed)
  bool isProtected = false;  // a value of the IE defaults store: blocked without asking
};

// A difference already dealt with; the next comparison passes over it.
struct HandledChange {
  int kind;
  std::string valueName;
};

// The browser values whose changes count while browser settings are not
// locked (exact case); the key's default value counts too.
bool IsWatchedBrowserValue(const std::string& valueName);

struct CompareOptions {
  bool lockBrowserSettings = false;
  // The IE defaults store, or null when none is in use.
  const SnapshotDocument* ieDefaults = nullptr;
};

// The first difference between the key's current values and the snapshot's
// section for it: values added (string kinds only), then deleted, then
// changed (string kinds only), each in order, passing over `handled`. A value
// listed in the IE defaults store is compared with the store's text and is
// protected. Under the browser keys ("Software\Microsoft\Internet Explorer",
// case-sensitive) with browser settings not locked, only changes of the
// watched values count; others are passed over. Texts are compared, case
// sensitive, in the form the snapshot keeps them (one line, trimmed).
ChangeDescription CompareKey(Registry& registry, const SnapshotDocument& snapshot, RegRoot root,
                             const std::string& path, const CompareOptions& options,
                             const std::vector<HandledChange>& handled = {});

// The registry kinds of the values the snapshot holds, as far as they are
// known: the snapshot file keeps texts only. Known from a snapshot taken in
// this run, from values that read as their snapshot text, and from accepted
// values.
class ValueKinds {
 public:
  void Remember(const std::string& section, const std::string& name, uint32_t kind);
  void Forget(const std::string& section, const std::string& name);
  // kRegNone when not known.
  uint32_t Kind(const std::string& section, const std::string& name) const;
  void Clear() { kinds_.clear(); }
  // Learns the kind of every value of the guarded keys whose data reads as
  // its entry in the snapshot.
  void Learn(Registry& registry, const SnapshotDocument& snapshot);

 private:
  std::map<std::pair<std::string, std::string>, uint32_t> kinds_;  // upper-case names
};

// How a change is undone. A change that cannot be undone with data of the
// value's own kind is reported and left as it is.
enum class UndoAction { DeleteValue, WriteValue, Report };
struct UndoStep {
  UndoAction action = UndoAction::Report;
  uint32_t kind = kRegNone;  // for WriteValue
  std::string data;          // the registry data to write
};
// `oldKind` is the value's kind before the change, kRegNone when unknown.
// An added value is deleted. A deleted or changed value comes back in its own
// kind: strings and expandable strings as themselves, 32-bit numbers as the
// number their decimal text gives; a binary value, whose data the snapshot
// does not hold, and a value of unknown kind are reported. Protected values
// (texts of the IE defaults store) come back as strings unless known to be
// expandable.
UndoStep DecideUndo(const ChangeDescription& change, uint32_t oldKind);

// Carries out the step on the key (created when missing). True when done.
bool ApplyUndo(Registry& registry, RegRoot root, const std::string& path,
               const std::string& valueName, const UndoStep& step);

// The snapshot: taken from the registry (every key of MonitorGuardedKeys), saved to and
// loaded from "mp" in the program folder, with the kinds of its values.
struct GuardSnapshot {
  SnapshotDocument document;
  ValueKinds kinds;
  SnapshotDocument ieDefaults;
  bool ieDefaultsInUse = false;
};
void TakeSnapshot(Registry& registry, GuardSnapshot& snapshot);
bool SaveSnapshot(FileSystem& fs, const std::string& programFolder, const GuardSnapshot& snapshot);
// True when the file existed; the snapshot is left as it was when it did not.
// The kinds of the values that still read as their texts are learned.
bool LoadSnapshot(Registry& registry, FileSystem& fs, const std::string& programFolder,
                  GuardSnapshot& snapshot);
// Reads the IE defaults store (plain text in the snapshot's layout) when
// `path` is not empty and the file exists; else the store is empty and not in use.
void LoadIeDefaults(const FileSystem& fs, const std::string& path, GuardSnapshot& snapshot);

// The keys the monitor guards, by index: the twenty of the snapshot
// (kGuardedKeys, in their order), then, in 64-bit programs, the 32-bit
// registry view of each of them under HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft
// ("SOFTWARE\Wow6432Node\Microsoft\...", where 32-bit programs write; the
// file-association keys are one key in both views), in the same group. A
// key that does not exist is neither watched nor in the snapshot.
const std::vector<GuardedKey>& MonitorGuardedKeys();
int MonitorGuardedKeyCount();

// The answer of the alarm window. Unanswered: the alarm ended without one
// (the guard was stopped, the program or the session ended); the change is
// neither undone nor taken, and it is put to the user again.
enum class AlarmAnswer { Block, Accept, Unanswered };

// A change put to the user and not answered.
struct UnansweredChange {
  int keyIndex;
  std::string valueName;
};

// What the registry guard needs of the monitor's windows.
class RegistryGuardHost {
 public:
  virtual ~RegistryGuardHost() = default;
  // Shows the alarm window for the change (animating and disabling the tray
  // icon and restoring the window meanwhile) and returns the user's answer.
  virtual AlarmAnswer AskAboutChange(int keyIndex, const ChangeDescription& change) = 0;
  virtual void AddEvent(int32_t kind, const EventText& text) = 0;
  // Starts the tray icon's animation and its stop timer.
  virtual void Animate() {}
  // Restores the monitor window from the notification area.
  virtual void RestoreWindow() {}
};

struct RegistryGuardState {
  bool active = true;       // monitoring is on
  bool autoBlock = false;   // the "auto" check box
  bool guardGroup[3] = {};  // autostart, browser, file associations
  bool popUpOnEvent = false;  // UserPrefChainEx c24
  bool lockBrowserSettings = false;
  int32_t accessBlocks = 0;
  std::vector<UnansweredChange> unanswered;  // in the order they were asked
};

// A new snapshot (the scanner's resume): the values whose change was put to
// the user and not answered keep the entry the old snapshot gave them, so
// that the change is put to the user again instead of being taken silently.
void RetakeSnapshot(Registry& registry, GuardSnapshot& snapshot,
                    const std::vector<UnansweredChange>& unanswered);

struct RegistryGuardEnv {
  Registry& registry;
  FileSystem& fs;
  const TextTable& texts;
  std::string programFolder;
  RegistryGuardHost& host;
};

// Whether the key's group is guarded.
bool KeyGuarded(const RegistryGuardState& state, int keyIndex);

// Handles every difference of guarded key `keyIndex`, each at most once per
// call: RunOnce entries Windows removes itself only leave the snapshot;
// other changes are undone at once (automatic blocking, protected values) or
// put to the user, and each becomes a registry event. A question that ends
// without an answer ends the call: the change is left as it is, not taken
// into the snapshot, remembered in `state.unanswered` and gives no event.
// Nothing happens while monitoring is off. Returns the number of events added.
int CheckKey(const RegistryGuardEnv& env, RegistryGuardState& state, GuardSnapshot& snapshot,
             int keyIndex);

// CheckKey for every guarded key in order; `stop` is asked before each.
void CheckAllKeys(const RegistryGuardEnv& env, RegistryGuardState& state, GuardSnapshot& snapshot,
                  const std::function<bool()>& stop = nullptr);

// The guard thread's pace: a process check every threshold x 20 ms (the loop
// of twenty 1 ms waits it stands for), while the thread waits on all keys at
// once in between. Times in milliseconds of any steady clock.
class GuardPacer {
 public:
  static constexpr uint32_t kLoopMilliseconds = 20;
  static constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

  explicit GuardPacer(int threshold = 32, uint64_t now = 0) { SetThreshold(threshold, now); }
  // A new threshold; the count starts again at `now`.
  void SetThreshold(int threshold, uint64_t now);
  void Restart(uint64_t now) { last_ = now; }
  uint32_t Interval() const { return interval_; }
  // How long the thread may wait for a key before the next process check;
  // kWaitForever without process checks.
  uint32_t WaitMilliseconds(uint64_t now, bool processChecks) const;
  // True when a process check is due; the count then starts again at `now`.
  bool TakeDue(uint64_t now, bool processChecks);

 private:
  uint32_t interval_ = 0;
  uint64_t last_ = 0;
};

}  // namespace orv
