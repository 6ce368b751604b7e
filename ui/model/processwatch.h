// The process watch window's content, decided without a window: which
// top-level windows the process list takes, the texts of its rows and of the
// module list's rows, the examination of the listed files against the
// reference objects identified by content, the walk to the next or previous
// marked row and the question before a process is terminated.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/tbot.h"
#include "platform/processes.h"
#include "scan/fileid.h"

namespace orv {

// The mark of a row whose file is a known target.
constexpr int kKnownTargetMark = 3;

struct WatchColumn {
  const char* caption;
  int width;
  bool centred;
};
// The process list's and the module list's columns; the last of each takes the spare width.
const std::vector<WatchColumn>& ProcessColumns();
const std::vector<WatchColumn>& ModuleColumns();

// "$" and `value` in upper-case hexadecimal with at least `digits` digits,
// cut to `maxLength` characters.
std::string DollarHex(uint64_t value, int digits, size_t maxLength);
// By the base priority: "Idle", "Normal", "High", "RealTime", else "???".
std::string PriorityText(int32_t basePriority);

struct TopWindow {
  uint64_t handle = 0;
  std::string title, className;
  uint32_t processId = 0, threadId = 0;
  bool visible = false;
  bool ownerless = false;   // no owner, or the desktop window
  bool toolWindow = false;  // WS_EX_TOOLWINDOW
};
// True when the list takes the window: with the visible-windows filter only
// visible owner-less windows that are no tool windows, without it every
// owner-less one.
bool TakenByProcessList(const TopWindow& window, bool visibleOnly);

// An entry of the process snapshot.
struct SnapshotProcess {
  uint32_t id = 0, threads = 0, parentId = 0;
  int32_t basePriority = 0;
  std::string exeFile;
};

struct ProcessRow {
  std::string title, window, className, processId, threadId, path, threads, parent, priority;
  int mark = 0;
  uint32_t id = 0;
  // The texts by column.
  std::string Cell(int column) const;
};
// `exePath` is the first module's path of the process (empty when unreadable).
ProcessRow MakeProcessRow(const TopWindow& window, const std::vector<SnapshotProcess>& snapshot,
                          const std::string& exePath);

struct ModuleRow {
  std::string name, path, moduleId, usage, globalUsage, size;
  int mark = 0;
  std::string Cell(int column) const;
};
ModuleRow MakeModuleRow(const ModuleEntry& module);

// True when the file at `path` is one of `contents` (the reference objects
// identified by content): size, short and long fingerprint agree, each
// computed only when the ones before agree.
bool IsContentTarget(FileIdentifier& files, const tbotlist& contents, const std::string& path);

// Marks the rows whose file (`pathOf(row)`, empty for none) is a content
// target, clearing the others' marks; returns the first row marked, -1 when none was.
int ExamineRows(std::vector<int>& marks, const std::function<std::string(int row)>& pathOf,
                const std::function<bool(const std::string& path)>& isTarget);

// The sound of an examination: played once per command, when a row was
// marked, the tweak is on and the sound file exists.
bool PlaysAlertSound(bool marked, bool& soundPlayed, bool soundTweak, bool soundFileExists);

// The next (or previous) row after (before) `focused` whose mark is not 0; -1 when none.
int NextMarkedRow(const std::vector<int>& marks, int focused, bool forward);

// The question before terminating the process of `path`.
std::string TerminateQuestion(const std::string& path);

}  // namespace orv
