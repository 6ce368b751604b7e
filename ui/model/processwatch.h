// The process watch window's content, decided without a window: which
// top-level windows the process list takes, the texts of its rows and of the
// module list's rows, the examination of the listed files against the
// reference objects identified by content, the walk to the next or previous
// marked row, the question before a process is terminated, the colours rows
// are drawn in, sorting by a column, the window's language texts and the
// lines of the two lists' exports.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/tbot.h"
#include "core/texttable.h"
#include "platform/processes.h"
#include "report/reportexport.h"
#include "scan/fileid.h"
#include "ui/model/mainlayout.h"
#include "ui/model/skin.h"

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
  int icon = -1;  // the row's picture in the window's image list; -1: none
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

// Where the window's controls stand in a client area of `width` × `height`:
// the header line over the whole width with the help button 36 pixels from
// its right edge; the button bar under it with the check box centred on it
// and the terminate button 140 pixels from its right end, the examine button
// 130 pixels to the left of that and the refresh button 130 pixels further,
// all two pixels below the bar's top; the process list over the module list.
struct WatchLayout {
  PixelRect header, help, buttonBar, filter, refresh, examine, terminate, processList, moduleList;
};
WatchLayout LayOutProcessWatch(int width, int height);

// The window's language texts (section "ProcessWatch" and the main texts
// of the menu entries).
struct WatchTexts {
  std::string header;                    // 100 "Orvane 6.0 Process-watch"
  std::string filter;                    // 101 "Filter Visible Windows"
  std::string examineModules;            // 102 "Examine Modules"
  std::string examineAll;                // 103 "Examine all"
  std::string refresh;                   // 104 "Refresh"
  std::string terminate;                 // 105 "Terminate"
  std::string terminateQuestion;         // 107
  std::string processSnapshot;           // 123 the process list's hint and report title
  std::string moduleSnapshot;            // 124 the module list's
  std::string filterHint;                // 125
  std::string refreshHint;               // 126
  std::string examineHint;               // 127
  std::string terminateHint;             // 128
  std::string scanning;                  // 130 "Scanning..." (the progress window's header)
  std::string extensions;                // Core 1258
  std::string properties, folder;        // Core 1263, 1264
  std::string html, text, print, help;   // Core 1265 to 1268
  std::string printError;                // Core 1247 "Error printing Orvane log-file."
};
WatchTexts WatchTextsOf(const TextTable& texts);

// The question before terminating the process of `path`: the path, CR LF and
// the question text (ProcessWatch 107).
std::string TerminateQuestion(const std::string& path, const std::string& question);

// The progress window of the examination of `rows` process rows has rows
// minus one parts; one part passes per row.
int ExaminationParts(size_t rows);

// The colour and weight a row is drawn in.
struct WatchRowLook {
  SkinColor text;
  bool bold;
};
// A marked process row in the third warning colour, a marked module row in
// the fourth and bold; other rows in the selected-text colour while selected,
// else in the list's text colour.
WatchRowLook RowLook(bool processList, int mark, bool selected);

// The one sort direction both lists share. It starts ascending; a header
// click flips it and then sorts, so the first click sorts descending.
struct WatchSort {
  bool ascending = true;
};
// Flips the direction and sorts the rows by the column's text, comparing
// the letters A to Z without regard to case. Rows already in the opposite
// order by that column are turned round, so that a second click on a
// column gives exactly the reverse of the first; otherwise equal texts keep
// their order. Returns, for each new position, the row's former position.
std::vector<size_t> SortByColumn(std::vector<ProcessRow>& rows, int column, WatchSort& sort);
std::vector<size_t> SortByColumn(std::vector<ModuleRow>& rows, int column, WatchSort& sort);

// The two lists as their exports show them: every column with its caption.
ReportTable ProcessReportTable(const std::vector<ProcessRow>& rows);
ReportTable ModuleReportTable(const std::vector<ModuleRow>& rows);

enum class WatchExport { Html, Text, Print };
// The executable path the module list's HTML title names: that of the
// focused process row, of the first row when none has the focus.
std::string ModuleSnapshotPath(const std::vector<ProcessRow>& processes, int focused);
// An export's title: for HTML "Process Snapshot" or "Module Snapshot (" +
// `exePath` + ")", for the text and the print the snapshot texts (123, 124);
// then a blank and `when`.
std::string SnapshotTitle(WatchExport kind, bool processList, const WatchTexts& texts,
                          const std::string& exePath, const std::string& when);
// The lines of an export (the print shows the text report's lines). Every
// column keeps its caption: these lists have no check-mark column. The HTML
// report's first line is its title line. No lines for a list without rows.
std::vector<std::string> SnapshotReportLines(WatchExport kind, const ReportTable& table,
                                             const std::string& title);

}  // namespace orv
