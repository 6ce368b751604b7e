/*
 * Turns window, process and module snapshots into the text rows of the process watch's two lists,
 * and decides their sorting, marks, layout, texts and exports. MakeProcessRow and MakeModuleRow
 * format each cell once as text. Cell, sorting and the export tables all read those texts, so even
 * the hexadecimal columns sort as text. ExamineRows marks the rows whose file IsContentTarget
 * matches; NextMarkedRow steps between these marks and RowLook colours them. SnapshotTitle and
 * SnapshotReportLines turn a table from ProcessReportTable or ModuleReportTable into HTML or
 * plain-text lines.
 */
#include "ui/model/processwatch.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

#include "base/text.h"

namespace orv {
namespace {

// Upper-case hexadecimal, zero-padded to at least `digits`; a longer value keeps every digit.
// Example: (0x1A, 4) gives "001A" and (0x12345, 4) gives "12345".
std::string Hex(uint64_t value, int digits) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*llX", digits, static_cast<unsigned long long>(value));
  return buffer;
}

std::string Cut(std::string text, size_t maxLength) {
  if (text.size() > maxLength) text.resize(maxLength);
  return text;
}

}  // namespace

// The column order must match ProcessRow::Cell, since TableOf takes the captions from here and the
// cells by the same index.
const std::vector<WatchColumn>& ProcessColumns() {
  static const std::vector<WatchColumn> columns = {
      {"Name", 130, false},     {"HWND", 88, true},     {"ClassName", 120, false},
      {"Process ID", 72, true}, {"Thread ID", 72, true}, {"FileName", 100, false},
      {"Threads", 60, true},    {"Parent", 100, false}, {"Priority", 34, false}};
  return columns;
}

// The column order must match ModuleRow::Cell for the same reason.
const std::vector<WatchColumn>& ModuleColumns() {
  static const std::vector<WatchColumn> columns = {{"Module", 120, false}, {"Path", 190, false},
                                                   {"ModuleID", 80, true}, {"Used #", 60, true},
                                                   {"SysUse #", 60, true}, {"Base", 242, true}};
  return columns;
}

// Cut keeps the start of the text, so a value needing more digits loses its last ones. Example:
// (0x1F4, 4, 5) gives "$01F4", but (0x12345, 4, 5) gives "$1234".
std::string DollarHex(uint64_t value, int digits, size_t maxLength) {
  return Cut("$" + Hex(value, digits), maxLength);
}

std::string PriorityText(int32_t basePriority) {
  switch (basePriority) {
    case 4: return "Idle";
    case 8: return "Normal";
    case 13: return "High";
    case 24: return "RealTime";
    default: return "???";
  }
}

// Only windows without an owner are listed; with `visibleOnly` set, they must also be visible and
// not tool windows.
bool TakenByProcessList(const TopWindow& window, bool visibleOnly) {
  if (!window.ownerless) return false;
  return !visibleOnly || (window.visible && !window.toolWindow);
}

// The cells in column order: title, window, class, process ID, thread ID, path, threads, parent,
// priority. Any other column gives an empty text.
std::string ProcessRow::Cell(int column) const {
  const std::string* cells[] = {&title, &window, &className, &processId, &threadId,
                                &path,  &threads, &parent,   &priority};
  return column >= 0 && column < 9 ? *cells[column] : std::string();
}

ProcessRow MakeProcessRow(const TopWindow& window, const std::vector<SnapshotProcess>& snapshot,
                          const std::string& exePath) {
  ProcessRow row;
  row.title = Cut(window.title, 128);
  row.window = DollarHex(window.handle, 4, 10);
  row.className = Cut(window.className, 255);
  row.processId = DollarHex(window.processId, 4, 5);
  row.threadId = DollarHex(window.threadId, 4, 5);
  row.id = window.processId;
  row.path = "??";
  row.parent = "[System]";
  row.priority = PriorityText(0);
  for (const SnapshotProcess& p : snapshot) {
    if (p.id != window.processId) continue;
    // The caller's `exePath` becomes the path of the matched process; no name from the snapshot is
    // used here.
    row.path = exePath;
    // Two or more hex digits without "$", cut to three characters; e.g. 5 threads give "05".
    row.threads = Cut(Hex(p.threads, 2), 3);
    row.priority = PriorityText(p.basePriority);
    // Scans the whole snapshot, so if several entries carry the parent ID the last one wins; if
    // none does, the row keeps "[System]".
    for (const SnapshotProcess& parent : snapshot)
      if (parent.id == p.parentId) row.parent = parent.exeFile;
    break;
  }
  return row;
}

std::string ModuleRow::Cell(int column) const {
  const std::string* cells[] = {&name, &path, &moduleId, &usage, &globalUsage, &size};
  return column >= 0 && column < 6 ? *cells[column] : std::string();
}

// Usage counts get two digits cut to three characters with the "$", the others four digits cut to
// five. So a size of 0x12000 shows as "$1200".
ModuleRow MakeModuleRow(const ModuleEntry& module) {
  ModuleRow row;
  row.name = Cut(module.name, 255);
  row.path = Cut(module.path, 259);
  row.moduleId = DollarHex(module.moduleId, 4, 5);
  row.usage = DollarHex(module.usage, 2, 3);
  row.globalUsage = DollarHex(module.globalUsage, 2, 3);
  row.size = DollarHex(module.size, 4, 5);
  return row;
}

// Tests the cheapest key first: the size text must equal a target's Expected, then the short
// fingerprint its ValueName, then the long fingerprint its Match. Each fingerprint is computed at
// most once per call, and only when some target reaches that step. An empty path, or a file whose
// size cannot be read, never matches.
bool IsContentTarget(FileIdentifier& files, const tbotlist& contents, const std::string& path) {
  uint64_t size = 0;
  if (path.empty() || !files.FileSize(path, size)) return false;
  const std::string sizeText = std::to_string(size);
  std::string shortPrint, longPrint;
  bool shortDone = false, longDone = false;
  for (int i = 0; i < contents.Count(); ++i) {
    const tbot& target = *contents.Items(i);
    if (target.Expected.str() != sizeText) continue;
    if (!shortDone) shortPrint = files.ShortFingerprint(path), shortDone = true;
    if (target.ValueName.str() != shortPrint) continue;
    if (!longDone) longPrint = files.LongFingerprint(path), longDone = true;
    if (target.Match.str() == longPrint) return true;
  }
  return false;
}

// Clears every mark and sets kKnownTargetMark on each row whose path `isTarget` accepts. It
// returns the first such row, or -1. The length of `marks` decides how many rows are asked.
int ExamineRows(std::vector<int>& marks, const std::function<std::string(int row)>& pathOf,
                const std::function<bool(const std::string& path)>& isTarget) {
  int first = -1;
  for (size_t row = 0; row < marks.size(); ++row) {
    marks[row] = 0;
    if (!isTarget(pathOf(int(row)))) continue;
    marks[row] = kKnownTargetMark;
    if (first < 0) first = int(row);
  }
  return first;
}

// Any marked call sets `soundPlayed`, even one that plays nothing, so at most the first marked
// call can play; the tweak must be on and the file must exist. An unmarked call leaves
// `soundPlayed` untouched.
bool PlaysAlertSound(bool marked, bool& soundPlayed, bool soundTweak, bool soundFileExists) {
  if (!marked) return false;
  const bool play = !soundPlayed && soundTweak && soundFileExists;
  soundPlayed = true;
  return play;
}

int NextMarkedRow(const std::vector<int>& marks, int focused, bool forward) {
  const int count = int(marks.size());
  // Starts next to the focused row and stops at either end without wrapping; with `focused` -1 and
  // forward, the search starts at row 0. Example: marks {0,3,0,3} from row 1 give 3 forward and -1
  // backward.
  for (int row = forward ? focused + 1 : focused - 1; row >= 0 && row < count; row += forward ? 1 : -1)
    if (marks[size_t(row)] != 0) return row;
  return -1;
}

WatchLayout LayOutProcessWatch(int width, int height) {
  const auto at = [](int left, int top, int w, int h) { return PixelRect{left, top, left + w, top + h}; };
  constexpr int kBarTop = 36, kBarHeight = 30, kButtonWidth = 120, kButtonHeight = 26;
  WatchLayout l;
  l.header = at(10, 8, width - 60, 24);
  l.help = at(width - 36, 8, 26, 24);
  l.buttonBar = at(0, kBarTop, width, kBarHeight);
  l.filter = at(10, kBarTop + (kBarHeight - 22) / 2, 220, 22);
  l.terminate = at(width - 140, kBarTop + 2, kButtonWidth, kButtonHeight);
  // The buttons go from right to left: terminate stands 140 from the right edge, and examine and
  // refresh each stand 130 further left.
  l.examine = at(l.terminate.left - 130, kBarTop + 2, kButtonWidth, kButtonHeight);
  l.refresh = at(l.examine.left - 130, kBarTop + 2, kButtonWidth, kButtonHeight);
  // The lists share what is left, three fifths for the processes.
  const int top = kBarTop + kBarHeight + 6, spare = std::max(0, height - top - 10);
  const int upper = spare * 3 / 5;
  l.processList = at(10, top, width - 20, std::max(0, upper - 6));
  l.moduleList = at(10, top + upper, width - 20, spare - upper);
  return l;
}

WatchTexts WatchTextsOf(const TextTable& texts) {
  const auto watch = [&](int id) { return texts.Get(TextSection::ProcessWatch, id); };
  const auto core = [&](int id) { return texts.Get(TextSection::Core, id); };
  WatchTexts t;
  t.header = watch(100);
  t.filter = watch(101);
  t.examineModules = watch(102);
  t.examineAll = watch(103);
  t.refresh = watch(104);
  t.terminate = watch(105);
  t.terminateQuestion = watch(107);
  t.processSnapshot = watch(123);
  t.moduleSnapshot = watch(124);
  t.filterHint = watch(125);
  t.refreshHint = watch(126);
  t.examineHint = watch(127);
  t.terminateHint = watch(128);
  t.scanning = watch(130);
  t.extensions = core(1258);
  t.properties = core(1263);
  t.folder = core(1264);
  t.html = core(1265);
  t.text = core(1266);
  t.print = core(1267);
  t.help = core(1268);
  t.printError = core(1247);
  return t;
}

// The path and the question go on separate lines, joined with CR LF.
std::string TerminateQuestion(const std::string& path, const std::string& question) {
  return path + "\r\n" + question;
}

// One less than the row count; zero rows give -1.
int ExaminationParts(size_t rows) { return int(rows) - 1; }

WatchRowLook RowLook(bool processList, int mark, bool selected) {
  // Any non-zero mark overrides the selection colour. Process rows take FontWarningState3; module
  // rows take FontWarningState4 with the second field set.
  if (mark != 0) return processList ? WatchRowLook{SkinColor::FontWarningState3, false}
                                    : WatchRowLook{SkinColor::FontWarningState4, true};
  return {selected ? SkinColor::ListItemselectedFont : SkinColor::ListItemFont, false};
}

namespace {

// The texts compared byte by byte with the letters A to Z folded.
int CompareFolded(std::string_view a, std::string_view b) {
  // Bytes compare as unsigned, and a text that is a prefix of the other sorts first; e.g. "ab"
  // comes before "abc".
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(AsciiLower(a[i]));
    const auto y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

template <class Row>
std::vector<size_t> SortRows(std::vector<Row>& rows, int column, WatchSort& sort) {
  // The flag flips before it is used, so each call sorts opposite to the call before, and
  // afterwards the flag holds the direction just used.
  sort.ascending = !sort.ascending;
  const bool ascending = sort.ascending;
  std::vector<std::string> keys;
  keys.reserve(rows.size());
  for (const Row& row : rows) keys.push_back(row.Cell(column));
  std::vector<size_t> order(rows.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // In the opposite order already (every neighbour pair agrees with it).
  bool opposite = true;
  for (size_t i = 1; i < keys.size() && opposite; ++i) {
    const int c = CompareFolded(keys[i - 1], keys[i]);
    opposite = ascending ? c >= 0 : c <= 0;
  }
  // When every neighbour pair already runs against the new direction, plain reversal gives the
  // result without more comparing. For example, "c","b","a" sorted ascending simply reverse. Equal
  // keys then swap their relative order, which the stable sort below would keep.
  if (opposite) {
    std::reverse(order.begin(), order.end());
  } else {
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      const int c = CompareFolded(keys[a], keys[b]);
      return ascending ? c < 0 : c > 0;
    });
  }
  // Rows are moved, not copied, into their new places; the returned order gives, for each new
  // position, the old index of the row now there.
  std::vector<Row> sorted;
  sorted.reserve(rows.size());
  for (size_t from : order) sorted.push_back(std::move(rows[from]));
  rows = std::move(sorted);
  return order;
}

template <class Row>
ReportTable TableOf(const std::vector<WatchColumn>& columns, const std::vector<Row>& rows) {
  ReportTable table;
  for (const WatchColumn& column : columns) table.captions.push_back(column.caption);
  for (const Row& row : rows) {
    std::vector<std::string> cells;
    for (size_t i = 0; i < columns.size(); ++i) cells.push_back(row.Cell(int(i)));
    table.rows.push_back(std::move(cells));
  }
  return table;
}

}  // namespace

std::vector<size_t> SortByColumn(std::vector<ProcessRow>& rows, int column, WatchSort& sort) {
  return SortRows(rows, column, sort);
}

std::vector<size_t> SortByColumn(std::vector<ModuleRow>& rows, int column, WatchSort& sort) {
  return SortRows(rows, column, sort);
}

ReportTable ProcessReportTable(const std::vector<ProcessRow>& rows) { return TableOf(ProcessColumns(), rows); }

ReportTable ModuleReportTable(const std::vector<ModuleRow>& rows) { return TableOf(ModuleColumns(), rows); }

std::string ModuleSnapshotPath(const std::vector<ProcessRow>& processes, int focused) {
  if (processes.empty()) return std::string();
  // A focus outside the list falls back to the first row; an empty list gives an empty path.
  const size_t row = focused >= 0 && size_t(focused) < processes.size() ? size_t(focused) : 0;
  return processes[row].path;
}

std::string SnapshotTitle(WatchExport kind, bool processList, const WatchTexts& texts,
                          const std::string& exePath, const std::string& when) {
  // HTML exports use fixed English titles, the module title naming the executable; text exports
  // use the language's texts.
  if (kind == WatchExport::Html)
    return ReportTitle(processList ? "Process Snapshot" : "Module Snapshot (" + exePath + ")", when);
  return ReportTitle(processList ? texts.processSnapshot : texts.moduleSnapshot, when);
}

std::vector<std::string> SnapshotReportLines(WatchExport kind, const ReportTable& table,
                                             const std::string& title) {
  // Both forms put the title first and keep the first caption text.
  ReportForm form;
  form.blankFirstCaption = false;
  form.titleFirst = true;
  return kind == WatchExport::Html ? HtmlReportLines(table, title, form) : TextReportLines(table, title, form);
}

}  // namespace orv
