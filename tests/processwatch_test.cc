// The process watch window's content without a window: the windows taken,
// the row texts, the examination by fingerprints, the marked-row walk.
#include <map>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/model/processwatch.h"

namespace orv {
namespace {

TEST(ProcessWatchTest, WindowsTakenWithAndWithoutTheFilter) {
  const struct {
    // In these four cases the filter takes only visible, ownerless windows that are not tool
    // windows, and without the filter ownership alone decides.
    bool visible, ownerless, tool, filtered, unfiltered;
  } cases[] = {{true, true, false, true, true},
               {false, true, false, false, true},
               {true, true, true, false, true},
               {true, false, false, false, false}};
  for (const auto& c : cases) {
    TopWindow w;
    w.visible = c.visible, w.ownerless = c.ownerless, w.toolWindow = c.tool;
    EXPECT_EQ(TakenByProcessList(w, true), c.filtered);
    EXPECT_EQ(TakenByProcessList(w, false), c.unfiltered);
  }
}

TEST(ProcessWatchTest, RowTexts) {
  // With 5 as the last argument the text stays at five characters, $ included, so 0x12345 loses
  // its last digit; with 10, 0x2004c keeps all five digits.
  EXPECT_EQ(DollarHex(0x1a, 4, 5), "$001A");
  EXPECT_EQ(DollarHex(0x12345, 4, 5), "$1234");  // longer values are cut
  EXPECT_EQ(DollarHex(0x2004c, 4, 10), "$2004C");
  EXPECT_EQ(PriorityText(4), "Idle");
  EXPECT_EQ(PriorityText(24), "RealTime");
  EXPECT_EQ(PriorityText(10), "???");

  // Each entry gives process id, thread count, parent id, priority and program name; the row's
  // "1F" threads, parent "winlogon.exe" (id 0x10) and "Normal" come from the entry for 0x7c.
  std::vector<SnapshotProcess> snapshot = {{0x7c, 0x1f, 0x10, 8, "explorer.exe"},
                                           {0x10, 3, 0x999, 13, "winlogon.exe"}};
  TopWindow w{0x1002a, std::string(140, 't'), "Shell_TrayWnd", 0x7c, 0x80, true, true, false};
  ProcessRow row = MakeProcessRow(w, snapshot, "C:\\WINDOWS\\explorer.exe");
  // The 140-character title is cut to 128, and the window handle keeps all five of its hex digits.
  const std::vector<std::string> cells = {std::string(128, 't'), "$1002A", "Shell_TrayWnd", "$007C", "$0080",
                                          "C:\\WINDOWS\\explorer.exe", "1F", "winlogon.exe", "Normal"};
  for (int column = 0; column < 9; ++column) EXPECT_EQ(row.Cell(column), cells[size_t(column)]) << column;
  EXPECT_EQ(row.id, 0x7cu);
  // A parent that no longer runs; a process missing from the snapshot.
  EXPECT_EQ(MakeProcessRow(TopWindow{1, "", "", 0x10, 1}, snapshot, "x").parent, "[System]");
  EXPECT_EQ(MakeProcessRow(TopWindow{1, "", "", 0x55, 1}, snapshot, "x").path, "??");

  ModuleRow module = MakeModuleRow({"ntdll.dll", "C:\\WINDOWS\\system32\\ntdll.dll", 1, 0x101, 2, 0xAF000});
  const std::vector<std::string> moduleCells = {"ntdll.dll", "C:\\WINDOWS\\system32\\ntdll.dll", "$0001", "$10",
                                                "$02", "$AF00"};
  for (int column = 0; column < 6; ++column) EXPECT_EQ(module.Cell(column), moduleCells[size_t(column)]) << column;
  EXPECT_EQ(ProcessColumns().size(), 9u);
  EXPECT_EQ(ModuleColumns().back().width, 242);
}

// Files by path: size and fingerprints, counting what was computed.
class TableFiles : public FileIdentifier {
 public:
  struct File {
    uint64_t size;
    std::string shortPrint, longPrint;
  };
  // An unknown path has no size; the fingerprint calls count every read and, through operator[],
  // give empty prints for an unknown path.
  bool FileSize(const std::string& path, uint64_t& size) override {
    auto it = files.find(path);
    if (it == files.end()) return false;
    size = it->second.size;
    return true;
  }
  std::string ShortFingerprint(const std::string& path) override {
    ++shortPrints;
    return files[path].shortPrint;
  }
  std::string LongFingerprint(const std::string& path) override {
    ++longPrints;
    return files[path].longPrint;
  }
  bool ContentCheck(const std::string&, const std::string&) override { return false; }
  void Abort() override {}
  std::map<std::string, File> files;
  int shortPrints = 0, longPrints = 0;
};

TEST(ProcessWatchTest, ExaminationMarksTargetsAndPlaysTheSoundOnce) {
  TableFiles files;
  files.files = {{"a.exe", {5000, "S1", "L1"}}, {"b.exe", {5000, "S1", "L2"}}, {"c.exe", {7000, "S3", "L3"}}};
  tbotlist contents;
  tbot target;
  target.ObjType = kFile;
  target.Expected = "5000";
  target.ValueName = "S1";
  target.Match = "L1";
  contents.Add(std::make_unique<tbot>(target));
  // a.exe matches the size 5000 and both prints; b.exe has the right size and short print but
  // another long one.
  EXPECT_TRUE(IsContentTarget(files, contents, "a.exe"));
  EXPECT_FALSE(IsContentTarget(files, contents, "b.exe"));  // the long print differs
  files.shortPrints = files.longPrints = 0;
  EXPECT_FALSE(IsContentTarget(files, contents, "c.exe"));  // another size: no fingerprint read
  EXPECT_EQ(files.shortPrints + files.longPrints, 0);
  EXPECT_FALSE(IsContentTarget(files, contents, "gone.exe"));
  EXPECT_FALSE(IsContentTarget(files, contents, ""));

  const std::vector<std::string> paths = {"c.exe", "??", "a.exe", "b.exe", "a.exe"};
  std::vector<int> marks = {3, 3, 0, 0, 0};
  const int first = ExamineRows(
      marks, [&](int row) { return paths[size_t(row)]; },
      [&](const std::string& path) { return IsContentTarget(files, contents, path); });
  EXPECT_EQ(first, 2);
  // The old marks on rows 0 and 1 are cleared and each target row is marked 3; the first marked
  // row, 2, is returned.
  EXPECT_EQ(marks, (std::vector<int>{0, 0, 3, 0, 3}));

  // The walk does not wrap: forward from the last mark and backward from the first both give -1.
  EXPECT_EQ(NextMarkedRow(marks, -1, true), 2);
  EXPECT_EQ(NextMarkedRow(marks, 2, true), 4);
  EXPECT_EQ(NextMarkedRow(marks, 4, true), -1);
  EXPECT_EQ(NextMarkedRow(marks, 4, false), 2);
  EXPECT_EQ(NextMarkedRow(marks, 2, false), -1);

  bool played = false;
  // Nothing found means no sound; the first find plays it and sets played, which blocks a second
  // sound.
  EXPECT_FALSE(PlaysAlertSound(false, played, true, true));
  EXPECT_TRUE(PlaysAlertSound(true, played, true, true));
  EXPECT_FALSE(PlaysAlertSound(true, played, true, true));  // once per command
  played = false;
  // Without a sound file nothing plays, but played is still set.
  EXPECT_FALSE(PlaysAlertSound(true, played, true, false));  // no sound file
  EXPECT_TRUE(played);

  // The question is the path, a CRLF, then the table's question text.
  EXPECT_EQ(TerminateQuestion("C:\\x.exe", WatchTextsOf(TextTable()).terminateQuestion),
            "C:\\x.exe\r\nAre you sure you want to terminate this process ?");
}

TEST(ProcessWatchTest, TextsComeFromTheTable) {
  TextTable texts;
  texts.Set(TextSection::ProcessWatch, 101, "Nur sichtbare Fenster");
  texts.Set(TextSection::ProcessWatch, 107, "Prozess beenden?");
  texts.Set(TextSection::ProcessWatch, 130, "Suche...");
  texts.Set(TextSection::Core, 1268, "Hilfe...");
  // Only the four entries set in the table change their texts; every other text keeps its default.
  const WatchTexts t = WatchTextsOf(texts);
  EXPECT_EQ(t.filter, "Nur sichtbare Fenster");
  EXPECT_EQ(t.scanning, "Suche...");
  EXPECT_EQ(t.help, "Hilfe...");
  EXPECT_EQ(TerminateQuestion("C:\\x.exe", t.terminateQuestion), "C:\\x.exe\r\nProzess beenden?");
  // The rest keep their defaults.
  const WatchTexts d = WatchTextsOf(TextTable());
  const std::vector<std::pair<std::string, std::string>> defaults = {
      {d.header, "Orvane 6.0 Process-watch"}, {d.examineModules, "Examine Modules"}, {d.examineAll, "Examine all"},
      {d.refresh, "Refresh"}, {d.terminate, "Terminate"}, {d.processSnapshot, "Orvane 6 Process Snapshot"},
      {d.moduleSnapshot, "Orvane 6 Module Snapshot"}, {d.filterHint, "If set, only visible Windows will be shown."},
      {d.refreshHint, "Refreshs the list"}, {d.examineHint, "Scan memory for known targets"},
      {d.terminateHint, "Terminate selected process"}, {d.scanning, "Scanning..."}, {d.extensions, "Extensions"},
      {d.properties, "Show properties in explorer"}, {d.folder, "Open folder in explorer"},
      {d.html, "Export HTML report"}, {d.text, "Export as text document"}, {d.print, "Print report"},
      {d.help, "Help..."}};
  for (const auto& [shown, expected] : defaults) EXPECT_EQ(shown, expected);
  EXPECT_EQ(ExaminationParts(12), 11);
}

TEST(ProcessWatchTest, LayoutKeepsItsDistancesFromTheRightEdge) {
  for (int width : {920, 700}) {
    // At both widths the buttons keep fixed distances from the right edge, and the module list
    // ends ten pixels above the 600-pixel height.
    const WatchLayout l = LayOutProcessWatch(width, 600);
    EXPECT_EQ(l.help.left, width - 36);
    EXPECT_EQ(l.terminate.left, width - 140);
    EXPECT_EQ(l.examine.left, width - 270);
    EXPECT_EQ(l.refresh.left, width - 400);
    for (const PixelRect& button : {l.terminate, l.examine, l.refresh}) EXPECT_EQ(button.top, l.buttonBar.top + 2);
    // The check box sits in the middle of the bar.
    EXPECT_EQ(l.filter.top - l.buttonBar.top, l.buttonBar.bottom - l.filter.bottom);
    EXPECT_EQ(l.buttonBar.Width(), width);
    EXPECT_GT(l.processList.top, l.buttonBar.bottom);
    EXPECT_LT(l.processList.bottom, l.moduleList.top);
    EXPECT_EQ(l.moduleList.bottom, 590);
  }
}

TEST(ProcessWatchTest, RowLooks) {
  const struct {
    bool processList;
    int mark;
    bool selected;
    SkinColor color;
    bool bold;
  } cases[] = {
      {true, kKnownTargetMark, false, SkinColor::FontWarningState3, false},
      {true, kKnownTargetMark, true, SkinColor::FontWarningState3, false},
      {false, kKnownTargetMark, false, SkinColor::FontWarningState4, true},
      {false, kKnownTargetMark, true, SkinColor::FontWarningState4, true},
      {true, 0, true, SkinColor::ListItemselectedFont, false},
      {false, 0, true, SkinColor::ListItemselectedFont, false},
      {true, 0, false, SkinColor::ListItemFont, false},
      {false, 0, false, SkinColor::ListItemFont, false},
  };
  for (const auto& c : cases) {
    // A marked row keeps its warning colour whether or not it is selected, state 3 in the process
    // list and bold state 4 in the module list; unmarked rows differ only by selection.
    const WatchRowLook look = RowLook(c.processList, c.mark, c.selected);
    EXPECT_EQ(look.text, c.color) << c.processList << c.mark << c.selected;
    EXPECT_EQ(look.bold, c.bold) << c.processList << c.mark << c.selected;
  }
}

ProcessRow RowOf(const std::string& title, const std::string& threadId) {
  ProcessRow row;
  row.title = title;
  row.threadId = threadId;
  return row;
}

std::vector<std::string> Titles(const std::vector<ProcessRow>& rows) {
  std::vector<std::string> titles;
  for (const ProcessRow& row : rows) titles.push_back(row.title);
  return titles;
}

TEST(ProcessWatchTest, SortingFlipsOneDirectionForBothLists) {
  // Two windows of one thread share their thread id.
  std::vector<ProcessRow> rows = {RowOf("b", "$00AC"), RowOf("a", "$01F0"), RowOf("c", "$00ac"),
                                  RowOf("d", "$0100"), RowOf("e", "$00AC")};
  WatchSort sort;
  // The first click sorts descending; equal ids keep their order.
  std::vector<size_t> order = SortByColumn(rows, 4, sort);
  EXPECT_FALSE(sort.ascending);
  EXPECT_EQ(Titles(rows), (std::vector<std::string>{"a", "d", "b", "c", "e"}));
  EXPECT_EQ(order, (std::vector<size_t>{1, 3, 0, 2, 4}));
  const std::vector<std::string> first = Titles(rows);
  // The second gives exactly the reverse.
  SortByColumn(rows, 4, sort);
  EXPECT_TRUE(sort.ascending);
  // The reverse holds for the tied rows too: e, c, b.
  EXPECT_EQ(Titles(rows), std::vector<std::string>(first.rbegin(), first.rend()));

  // A click on the module list flips the same direction: the next process
  // sort is descending again, by the name without regard to case.
  std::vector<ModuleRow> modules(3);
  modules[0].name = "user32.dll", modules[1].name = "KERNEL32.dll", modules[2].name = "ntdll.dll";
  // The module click flips the direction shared with the process list from ascending to
  // descending: user32, ntdll, KERNEL32, ignoring case.
  SortByColumn(modules, 0, sort);
  EXPECT_FALSE(sort.ascending);
  EXPECT_EQ(modules[0].name, "user32.dll");
  EXPECT_EQ(modules[2].name, "KERNEL32.dll");
  rows = {RowOf("beta", ""), RowOf("Alpha", ""), RowOf("alpha2", ""), RowOf("Gamma", "")};
  // The next click flips back to ascending; another click on the same column turns the four rows
  // around, so order reads 3, 2, 1, 0.
  SortByColumn(rows, 0, sort);
  EXPECT_EQ(Titles(rows), (std::vector<std::string>{"Alpha", "alpha2", "beta", "Gamma"}));
  EXPECT_EQ(SortByColumn(rows, 0, sort), (std::vector<size_t>{3, 2, 1, 0}));
}

TEST(ProcessWatchTest, SnapshotReports) {
  std::vector<SnapshotProcess> snapshot = {{0x7c, 0x1f, 0x10, 8, "explorer.exe"}};
  std::vector<ProcessRow> processes = {
      MakeProcessRow(TopWindow{0x2a, "Tray & <clock>", "Shell_TrayWnd", 0x7c, 0x80, true, true, false}, snapshot,
                     "C:\\WINDOWS\\explorer.exe"),
      MakeProcessRow(TopWindow{0x2b, "Other", "Static", 0x55, 0x81, true, true, false}, snapshot, "")};
  const char kWhen[] = "14.12.2026 09:41:10";
  const WatchTexts texts = WatchTextsOf(TextTable());

  const ReportTable table = ProcessReportTable(processes);
  std::vector<std::string> lines =
      SnapshotReportLines(WatchExport::Html, table, SnapshotTitle(WatchExport::Html, true, texts, "", kWhen));
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "<BODY bgColor=#D4EAFC><h3><font face=\"Arial\"color=#0 size=3><b> Process Snapshot "
                      "14.12.2026 09:41:10</b></font></h3>");
  EXPECT_NE(lines[1].find("charset=windows-1252"), std::string::npos);
  // Every column, the first caption too.
  EXPECT_EQ(lines[3], "<tr><th>Name</th><th>HWND</th><th>ClassName</th><th>Process ID</th><th>Thread ID</th>"
                      "<th>FileName</th><th>Threads</th><th>Parent</th><th>Priority</th></tr>");
  // &, < and > in the title are written as entities in the HTML cells.
  EXPECT_EQ(lines[4], "<tr><td>Tray &amp; &lt;clock&gt;</td><td>$002A</td><td>Shell_TrayWnd</td><td>$007C</td>"
                      "<td>$0080</td><td>C:\\WINDOWS\\explorer.exe</td><td>1F</td><td>[System]</td>"
                      "<td>Normal</td></tr>");

  // The module list's HTML title names the focused process's program, the
  // first row's without a focus.
  EXPECT_EQ(ModuleSnapshotPath(processes, 1), "??");
  EXPECT_EQ(ModuleSnapshotPath(processes, -1), "C:\\WINDOWS\\explorer.exe");
  EXPECT_EQ(ModuleSnapshotPath({}, -1), "");
  std::vector<ModuleRow> modules = {MakeModuleRow({"ntdll.dll", "C:\\WINDOWS\\system32\\ntdll.dll", 1, 2, 3, 4})};
  const std::string moduleTitle =
      SnapshotTitle(WatchExport::Html, false, texts, ModuleSnapshotPath(processes, -1), kWhen);
  EXPECT_EQ(moduleTitle, "Module Snapshot (C:\\WINDOWS\\explorer.exe) 14.12.2026 09:41:10");
  lines = SnapshotReportLines(WatchExport::Html, ModuleReportTable(modules), moduleTitle);
  EXPECT_NE(lines[0].find("<b> Module Snapshot (C:\\WINDOWS\\explorer.exe) 14.12.2026"), std::string::npos);
  EXPECT_EQ(lines[3], "<tr><th>Module</th><th>Path</th><th>ModuleID</th><th>Used #</th><th>SysUse #</th>"
                      "<th>Base</th></tr>");

  // The text report and the print take the language's titles.
  for (WatchExport kind : {WatchExport::Text, WatchExport::Print}) {
    EXPECT_EQ(SnapshotTitle(kind, true, texts, "", kWhen), "Orvane 6 Process Snapshot 14.12.2026 09:41:10");
    EXPECT_EQ(SnapshotTitle(kind, false, texts, "x", kWhen), "Orvane 6 Module Snapshot 14.12.2026 09:41:10");
  }
  lines = SnapshotReportLines(WatchExport::Text, ModuleReportTable(modules), "Orvane 6 Module Snapshot t");
  // The text report is the title, 48 dashes, the captions joined by spaces, then one line per row.
  EXPECT_EQ(lines, (std::vector<std::string>{"Orvane 6 Module Snapshot t", std::string(48, '-'),
                                             "Module Path ModuleID Used # SysUse # Base",
                                             "ntdll.dll C:\\WINDOWS\\system32\\ntdll.dll $0001 $02 $03 $0004"}));
  // An empty list exports nothing.
  EXPECT_TRUE(SnapshotReportLines(WatchExport::Html, ModuleReportTable({}), "t").empty());
  EXPECT_TRUE(SnapshotReportLines(WatchExport::Text, ProcessReportTable({}), "t").empty());
}

}  // namespace
}  // namespace orv
