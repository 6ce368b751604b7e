// The process watch window as a real window, driven with window messages:
// the top-level windows of this test and of Wine's own processes listed, this
// program examined as the one known target, the lists sorted, painted,
// exported and captioned.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/filesystem.h"
#include "ui/win32/processwatch.h"

namespace orv::win {
namespace {

// Stands in for the window's outside actions: it records every call for later checks, answers
// every question with No, and treats only the path in `target` as a known target while `hitsLeft`
// allows.
class WatchActions : public ProcessWatchActions {
 public:
  // Every path examined is recorded, matching or not. With `hitsLeft` at 1 the first matching path
  // returns true and drops it to 0, so later matches return false. At -1 the count never moves and
  // every match returns true.
  bool IsKnownTarget(const std::string& path) override {
    examined.push_back(path);
    if (path != target || hitsLeft == 0) return false;
    if (hitsLeft > 0) --hitsLeft;
    return true;
  }
  // Answering false declines, so a terminate request that asks first goes no further.
  bool Ask(const std::string& question) override {
    questions.push_back(question);
    return false;
  }
  // The comma expression counts the sound and then reports it as played.
  bool PlayAlertSound() override { return ++sounds, true; }
  void RunExtension(int tag, const std::string& path) override { extensions.push_back({tag, path}); }
  void OpenManual() override { ++manuals; }
  bool ProgressSuppressed() override { return suppressed; }
  void OpenProgress(int parts, const std::string& header) override { progress.push_back({parts, header}); }
  void StepProgress() override { ++steps; }
  void CloseProgress() override { ++closes; }
  void ShowWarning(const std::string& text) override { warnings.push_back(text); }

  std::string target;
  int hitsLeft = -1;  // how many more times the target is known; -1: always
  bool suppressed = false;
  std::vector<std::string> examined, questions, warnings;
  std::vector<std::pair<int, std::string>> extensions, progress;
  int sounds = 0, manuals = 0, steps = 0, closes = 0;
};

// GetModuleFileNameA returns the count of characters it copied, so the string takes exactly that
// length. On failure the count is 0 and the result is empty.
std::string OwnProgram() {
  char path[MAX_PATH];
  return std::string(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
}

// Linear search for the first row with this exact title. It returns -1 when none matches, which
// the tests use to check that a window is absent.
int RowTitled(const Tpprocwin& window, const std::string& title) {
  for (size_t i = 0; i < window.Processes().size(); ++i)
    if (window.Processes()[i].title == title) return int(i);
  return -1;
}

// Top-level windows of this test's own thread, destroyed with the fixture.
class OwnWindows {
 public:
  // Each pair is a title and whether the window is created visible. Without a parent the STATIC
  // windows are top-level, so they appear in the watch list. A failed creation stores nullptr,
  // which Made() reports.
  OwnWindows(std::initializer_list<std::pair<const char*, bool>> windows) {
    for (const auto& w : windows)
      handles_.push_back(CreateWindowExA(0, "STATIC", w.first, WS_OVERLAPPED | (w.second ? WS_VISIBLE : 0), 0, 0,
                                         120, 60, nullptr, nullptr, nullptr, nullptr));
  }
  // Every stored handle is passed to DestroyWindow, including any null ones from failed creations.
  ~OwnWindows() {
    for (HWND h : handles_) DestroyWindow(h);
  }
  // True only when every window was created; the tests assert this before relying on any of them.
  bool Made() const {
    for (HWND h : handles_)
      if (h == nullptr) return false;
    return true;
  }
  // No bounds check; `i` must be below the number of windows passed to the constructor.
  HWND operator[](size_t i) const { return handles_[i]; }

 private:
  std::vector<HWND> handles_;
};

// Sends a list view key notification to the watch window the way the list itself would. Ctrl is
// marked down (high bit 0x80) in the thread's keyboard state around the call so key-state queries
// made while handling it see the modifier.
void SendKey(Tpprocwin& window, int listId, HWND list, WORD key, bool control) {
  BYTE keys[256];
  GetKeyboardState(keys);
  // Only the Ctrl byte is changed; the rest of the state read above is written back unchanged.
  keys[VK_CONTROL] = control ? 0x80 : 0;
  SetKeyboardState(keys);
  NMLVKEYDOWN message{};
  message.hdr.hwndFrom = list;
  message.hdr.idFrom = UINT_PTR(listId);
  message.hdr.code = LVN_KEYDOWN;
  message.wVKey = key;
  // SendMessageA is synchronous, so the handler has finished before Ctrl is released below.
  SendMessageA(window.Handle(), WM_NOTIFY, WPARAM(listId), LPARAM(&message));
  // Ctrl is cleared afterwards so later keys are not read as Ctrl combinations.
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
}

// Simulates a click on a column header of the given list. `iItem` is -1 because a header click
// concerns no row, and `iSubItem` carries the column index.
void ClickHeader(Tpprocwin& window, int listId, HWND list, int column) {
  NMLISTVIEW message{};
  message.hdr.hwndFrom = list;
  message.hdr.idFrom = UINT_PTR(listId);
  message.hdr.code = LVN_COLUMNCLICK;
  message.iItem = -1;
  message.iSubItem = column;
  SendMessageA(window.Handle(), WM_NOTIFY, WPARAM(listId), LPARAM(&message));
}

// Low word is the command id; high word 0 marks it as coming from a menu. lParam 0 means no
// control sent it.
void Command(Tpprocwin& window, int id) { SendMessageA(window.Handle(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }

// How the list paints a row: its text colour and whether its font is bold.
struct Painted {
  COLORREF text;
  bool bold;
};
// Runs one item-prepaint round of the window's custom draw for a row and reports what the handler
// chose. The DC starts with the normal shared font, so a switch to the bold one is visible
// afterwards. `clrText` starts at CLR_DEFAULT and holds whatever colour the handler wrote.
Painted PaintRow(Tpprocwin& window, int listId, HWND list, int row) {
  HDC dc = GetDC(list);
  HGDIOBJ before = SelectObject(dc, SharedFonts().normal);
  NMLVCUSTOMDRAW draw{};
  draw.nmcd.hdr.hwndFrom = list;
  draw.nmcd.hdr.idFrom = UINT_PTR(listId);
  draw.nmcd.hdr.code = NM_CUSTOMDRAW;
  draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
  draw.nmcd.dwItemSpec = DWORD_PTR(row);
  draw.nmcd.hdc = dc;
  draw.clrText = CLR_DEFAULT;
  SendMessageA(window.Handle(), WM_NOTIFY, WPARAM(listId), LPARAM(&draw));
  // Read before the original font is restored below, which would hide the handler's choice.
  const bool bold = GetCurrentObject(dc, OBJ_FONT) == SharedFonts().bold;
  SelectObject(dc, before);
  ReleaseDC(list, dc);
  return {draw.clrText, bold};
}

// A failed read is only an expectation, not an assertion. The bytes read so far (possibly none)
// are returned, so later line-count assertions fail instead of crashing.
std::string ReadFile(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(MachineFileSystem().ReadWholeFile(path, bytes)) << path;
  return bytes;
}

// Splits at CR LF pairs only. Example: "a\r\nb\r\n" gives {"a","b"} and ends with start 6, the
// size. "a\r\nb" gives {"a"} with start 3 against size 4, and the expectation reports the
// unterminated tail, which is not returned.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  EXPECT_EQ(start, bytes.size()) << "the last line ends with CR LF";
  return lines;
}

TEST(ProcessWatchWindowTest, ListsExaminesAndRunsExtensionsOnTheFocusedFile) {
  // The list controls need the common controls set up before any window is created.
  ASSERT_TRUE(InitControls());
  // Two windows of this process: one shown, one hidden.
  OwnWindows own({{"Watched window", true}, {"Hidden watched window", false}});
  ASSERT_TRUE(own.Made());
  WatchActions actions;
  actions.target = OwnProgram();
  // The window reports examinations, questions, sounds and progress through `actions`, which must
  // outlive it.
  Tpprocwin window(ColorSet(TextProgram::Scanner), actions);
  ASSERT_TRUE(window.Create(nullptr));
  // One extension with tag 2; its menu command id is kProcessExtensionId plus that tag, as used
  // further down.
  window.SetExtensions({{"Inspect with the sample", 2}});
  window.Show();
  // The list control shows exactly one row per entry of Processes().
  EXPECT_EQ(window.ProcessList().RowCount(), int(window.Processes().size()));
  // The first showing focuses the first row.
  EXPECT_EQ(window.FocusedProcess(), 0);

  // The filter shows visible windows only; without it the hidden one is there too.
  const int row = RowTitled(window, "Watched window");
  ASSERT_GE(row, 0);
  EXPECT_LT(RowTitled(window, "Hidden watched window"), 0);
  // "$" plus at most eight hex digits and the terminator fits the 16 bytes.
  char hex[16];
  std::snprintf(hex, sizeof hex, "$%04lX", GetCurrentProcessId());
  // The cell is expected to hold only the first five characters. Example: process id 0x12345
  // formats as "$12345" and is shown as "$1234"; ids below 0x10000 appear in full.
  EXPECT_EQ(window.ProcessList().CellTextShown(row, 3), std::string(hex).substr(0, 5));
  // The class column shows the class name as the system reports it, "Static", not the "STATIC"
  // spelling passed to CreateWindowExA.
  EXPECT_EQ(window.ProcessList().CellTextShown(row, 2), "Static");
  EXPECT_EQ(window.Processes()[size_t(row)].path, OwnProgram());
  // One click on the filter button turns the visible-only filter off and relists, so the hidden
  // window appears.
  SendMessageA(window.ControlAt(Tpprocwin::kFilterId).Handle(), BM_CLICK, 0, 0);
  EXPECT_GE(RowTitled(window, "Hidden watched window"), 0);

  // Focusing a row lists its process's modules, the program first.
  const int ownRow = RowTitled(window, "Watched window");
  // The row is looked up again because the relist after the filter change can move it.
  window.FocusProcess(ownRow);
  ASSERT_FALSE(window.Modules().empty());
  EXPECT_EQ(window.Modules()[0].path, OwnProgram());
  EXPECT_EQ(window.ModuleList().RowCount(), int(window.Modules().size()));

  // Examination marks every row of this program and its module, with one
  // sound, while the progress window counts the rows.
  SendMessageA(window.ControlAt(Tpprocwin::kExamineId).Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(actions.sounds, 1);
  // With the filter off, both of this program's windows are among these rows.
  const int rows = int(window.Processes().size());
  ASSERT_EQ(actions.progress.size(), 1u);
  // The progress window is opened with one part fewer than there are rows and then stepped once
  // per row. Example: 10 rows open it with 9 parts and make 10 steps.
  EXPECT_EQ(actions.progress[0], std::make_pair(rows - 1, std::string("Scanning...")));
  EXPECT_EQ(actions.steps, rows);
  EXPECT_EQ(actions.closes, 1);
  int marked = 0;
  for (const ProcessRow& p : window.Processes()) {
    // Only rows whose path is this program carry the known-target mark; every other row stays 0.
    EXPECT_EQ(p.mark, p.path == OwnProgram() ? kKnownTargetMark : 0) << p.title;
    marked += p.mark != 0;
  }
  // At least two rows because both windows created above belong to this program.
  EXPECT_GE(marked, 2);
  // After the examination the focus rests on a marked row.
  const int focused = window.FocusedProcess();
  ASSERT_GE(focused, 0);
  EXPECT_EQ(window.Processes()[size_t(focused)].mark, kKnownTargetMark);
  // Icons are off unless SetShowIcons switches them on, so rows show no image.
  EXPECT_EQ(window.ProcessList().RowImageShown(focused), -1);  // no icons
  EXPECT_EQ(window.Modules()[0].mark, kKnownTargetMark);

  // Ctrl+N walks to the next marked row of the list.
  const int firstMarked = window.FocusedProcess();
  // Ctrl+N moves the focus forward to the next row that carries a mark.
  SendKey(window, Tpprocwin::kProcessListId, window.ProcessList().Handle(), 'N', true);
  const int nextMarked = window.FocusedProcess();
  EXPECT_GT(nextMarked, firstMarked);
  EXPECT_EQ(window.Processes()[size_t(nextMarked)].mark, kKnownTargetMark);

  // The process list's "Extensions" entry runs on the focused row's file.
  HMENU menu = window.ProcessMenu();
  HMENU extensions = nullptr;
  // The first entry that has a submenu is taken as the "Extensions" submenu.
  for (int i = 0; i < GetMenuItemCount(menu) && extensions == nullptr; ++i) extensions = GetSubMenu(menu, i);
  ASSERT_NE(extensions, nullptr);
  // It holds exactly the one extension given to SetExtensions.
  EXPECT_EQ(GetMenuItemCount(extensions), 1);
  EXPECT_EQ(GetMenuItemID(menu, 0), UINT(Tpprocwin::kExamineId));  // "Examine all" comes first
  // kProcessExtensionId plus tag 2 selects that extension, so the action gets tag 2 and the
  // focused row's file.
  Command(window, Tpprocwin::kProcessExtensionId + 2);
  ASSERT_EQ(actions.extensions.size(), 1u);
  EXPECT_EQ(actions.extensions[0], std::make_pair(2, OwnProgram()));

  // Terminating asks first; answered Cancel, nothing happens.
  SendMessageA(window.ControlAt(Tpprocwin::kTerminateId).Handle(), BM_CLICK, 0, 0);
  ASSERT_EQ(actions.questions.size(), 1u);
  // The question is the focused file's path, a CR LF, then the confirmation text.
  EXPECT_EQ(actions.questions[0], OwnProgram() + "\r\nAre you sure you want to terminate this process ?");
  // Ask answered false, so this program's window was not touched.
  EXPECT_TRUE(IsWindow(own[0]));

  // Without the progress window's tweak the examination shows none.
  actions.suppressed = true;
  // A suppressed progress window means neither OpenProgress nor CloseProgress is called again,
  // while the alert sound still plays.
  SendMessageA(window.ControlAt(Tpprocwin::kExamineId).Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(actions.progress.size(), 1u);
  EXPECT_EQ(actions.closes, 1);
  EXPECT_EQ(actions.sounds, 2);  // once more: a new command
}

TEST(ProcessWatchWindowTest, MarkedRowsPaintInTheirColours) {
  ASSERT_TRUE(InitControls());
  OwnWindows own({{"Painted window", true}});
  ASSERT_TRUE(own.Made());
  WatchActions actions;
  actions.target = OwnProgram();
  ColorSet colors(TextProgram::Scanner);
  // Colours of their own, so that none is taken for another.
  colors.Set(SkinColor::FontWarningState3, 0x0000A0);
  colors.Set(SkinColor::FontWarningState4, 0x0000FF);
  colors.Set(SkinColor::ListItemselectedFont, 0x703020);
  colors.Set(SkinColor::ListItemFont, 0x101010);
  Tpprocwin window(colors, actions);
  ASSERT_TRUE(window.Create(nullptr));
  window.Show();
  // One window of this program is taken for a target, then its module.
  actions.hitsLeft = 1;
  SendMessageA(window.ControlAt(Tpprocwin::kExamineId).Handle(), BM_CLICK, 0, 0);
  // Reset for the module examination, so only the first module of this program is marked.
  actions.hitsLeft = 1;
  // Adding kModuleMenuOffset turns a command id into the module list's menu entry instead of the
  // process list's.
  Command(window, Tpprocwin::kExamineModulesCommand + Tpprocwin::kModuleMenuOffset);
  const HWND processes = window.ProcessList().Handle(), modules = window.ModuleList().Handle();
  // The examination leaves the focus on its marked row, which is therefore also selected.
  const int marked = window.FocusedProcess();  // the marked row, selected
  ASSERT_GE(marked, 0);
  ASSERT_EQ(window.Processes()[size_t(marked)].mark, kKnownTargetMark);
  int plain = -1;
  // First unmarked process row, used as the plain case.
  for (size_t i = 0; i < window.Processes().size() && plain < 0; ++i)
    if (window.Processes()[i].mark == 0) plain = int(i);
  ASSERT_GE(plain, 0);
  int plainModule = -1;
  for (size_t i = 0; i < window.Modules().size() && plainModule < 0; ++i)
    if (window.Modules()[i].mark == 0) plainModule = int(i);
  ASSERT_GE(plainModule, 0);
  ASSERT_EQ(window.Modules()[0].mark, kKnownTargetMark);

  // Expected paint per case: marked process rows use FontWarningState3 in the normal font, and the
  // marked module row uses FontWarningState4 in bold. Unmarked, unselected rows use ListItemFont.
  const struct {
    int listId;
    HWND list;
    int row;
    COLORREF text;
    bool bold;
  } cases[] = {
      {Tpprocwin::kProcessListId, processes, marked, 0x0000A0, false},       // marked and selected
      {Tpprocwin::kProcessListId, processes, plain, 0x101010, false},        // neither
      {Tpprocwin::kModuleListId, modules, 0, 0x0000FF, true},                // marked and selected
      {Tpprocwin::kModuleListId, modules, plainModule, 0x101010, false},     // neither
  };
  for (const auto& c : cases) {
    const Painted painted = PaintRow(window, c.listId, c.list, c.row);
    EXPECT_EQ(painted.text, c.text) << c.listId << " row " << c.row;
    EXPECT_EQ(painted.bold, c.bold) << c.listId << " row " << c.row;
  }
  // A selected row that is not marked takes the selection's text colour.
  window.FocusProcess(plain);
  EXPECT_EQ(PaintRow(window, Tpprocwin::kProcessListId, processes, plain).text, COLORREF(0x703020));
  // A marked row keeps its warning colour whether selected or not.
  EXPECT_EQ(PaintRow(window, Tpprocwin::kProcessListId, processes, marked).text, COLORREF(0x0000A0));
}

TEST(ProcessWatchWindowTest, HeaderClicksSortBothListsInTurn) {
  ASSERT_TRUE(InitControls());
  // Three windows of one thread share its id.
  OwnWindows own({{"Sorted one", true}, {"Sorted two", true}, {"Sorted three", true}});
  ASSERT_TRUE(own.Made());
  WatchActions actions;
  actions.target = OwnProgram();
  Tpprocwin window(ColorSet(TextProgram::Scanner), actions);
  ASSERT_TRUE(window.Create(nullptr));
  window.Show();
  // The examination marks this program's rows, so the module marks below have something to keep
  // through sorting.
  SendMessageA(window.ControlAt(Tpprocwin::kExamineId).Handle(), BM_CLICK, 0, 0);
  window.FocusProcess(RowTitled(window, "Sorted two"));
  Command(window, Tpprocwin::kExamineModulesCommand + Tpprocwin::kModuleMenuOffset);
  ASSERT_EQ(window.Modules()[0].mark, kKnownTargetMark);
  const size_t moduleCount = window.Modules().size();
  const HWND list = window.ProcessList().Handle();
  // Reads one column's texts in the order the list shows its rows, not the order of Processes().
  const auto shownColumn = [&](int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < window.ProcessList().RowCount(); ++row)
      texts.push_back(window.ProcessList().CellTextShown(row, column));
    return texts;
  };

  // The first click sorts descending.
  ClickHeader(window, Tpprocwin::kProcessListId, list, 4);
  // The handles are kept to compare against the reversed order after the second click.
  const std::vector<std::string> ids = shownColumn(4), handles = shownColumn(1);
  // `_stricmp` compares without regard to case; equal texts are allowed, since the three windows
  // share one thread.
  for (size_t i = 1; i < ids.size(); ++i) EXPECT_GE(_stricmp(ids[i - 1].c_str(), ids[i].c_str()), 0) << i;
  // The focus stays with its window, and its modules with their marks.
  ASSERT_GE(window.FocusedProcess(), 0);
  // Sorting reorders rows but the focus follows the same window.
  EXPECT_EQ(window.Processes()[size_t(window.FocusedProcess())].title, "Sorted two");
  EXPECT_EQ(window.Modules().size(), moduleCount);
  EXPECT_EQ(window.Modules()[0].mark, kKnownTargetMark);
  // The second gives exactly the reverse, the windows of one thread too.
  ClickHeader(window, Tpprocwin::kProcessListId, list, 4);
  // The whole order reverses, tied rows included, so every window's handle comes back in exactly
  // the opposite order.
  EXPECT_EQ(shownColumn(1), std::vector<std::string>(handles.rbegin(), handles.rend()));
  EXPECT_EQ(window.Processes()[size_t(window.FocusedProcess())].title, "Sorted two");

  // The module list shares the direction: its first click sorts descending.
  ClickHeader(window, Tpprocwin::kModuleListId, window.ModuleList().Handle(), 0);
  for (int row = 1; row < window.ModuleList().RowCount(); ++row)
    EXPECT_GE(_stricmp(window.ModuleList().CellTextShown(row - 1, 0).c_str(),
                       window.ModuleList().CellTextShown(row, 0).c_str()),
              0);
  // After sorting, the module marks still go with the paths, not the positions.
  for (const ModuleRow& m : window.Modules()) EXPECT_EQ(m.mark, m.path == OwnProgram() ? kKnownTargetMark : 0);
}

TEST(ProcessWatchWindowTest, TextsHintsAndMenusFollowTheLanguage) {
  ASSERT_TRUE(InitControls());
  OwnWindows own({{"Captioned window", true}});
  ASSERT_TRUE(own.Made());
  WatchActions actions;
  // No target is set; this test only checks texts.
  Tpprocwin window(ColorSet(TextProgram::Scanner), actions);
  ASSERT_TRUE(window.Create(nullptr));
  // Both helpers read the live control texts, so they reflect the last ApplyTexts call.
  const auto caption = [&](int id) { return window.ControlAt(id).Text(); };
  const auto hint = [&](int id) { return window.HintOf(window.ControlAt(id)); };
  // The built-in texts before any language.
  EXPECT_EQ(caption(Tpprocwin::kHeaderId), "Orvane 6.0 Process-watch");
  EXPECT_EQ(hint(Tpprocwin::kRefreshId), "Refreshs the list");
  EXPECT_EQ(window.HintOf(window.ProcessList()), "Orvane 6 Process Snapshot");
  // Module-menu entries are looked up with false and the offset id, process-menu entries with true
  // and the plain id.
  EXPECT_EQ(window.MenuCaption(false, Tpprocwin::kManualCommand + Tpprocwin::kModuleMenuOffset), "Help...");

  // Two languages in turn show that a second ApplyTexts replaces every text the first one set.
  for (const char* language : {"de", "fr"}) {
    const std::string l = language;
    TextTable texts;
    // ProcessWatch ids: 100 header, 101 filter, 102 module examination, 103 examine, 104 refresh,
    // 105 terminate, 107 terminate question, 123 to 128 hints.
    for (int id : {100, 101, 102, 103, 104, 105, 107, 123, 124, 125, 126, 127, 128})
      texts.Set(TextSection::ProcessWatch, id, l + " watch " + std::to_string(id));
    // Core ids: 1258 the extensions submenu, 1263 to 1268 the properties, folder, HTML, text,
    // print and manual entries.
    for (int id : {1258, 1263, 1264, 1265, 1266, 1267, 1268})
      texts.Set(TextSection::Core, id, l + " core " + std::to_string(id));
    window.ApplyTexts(texts);
    const auto watch = [&](int id) { return l + " watch " + std::to_string(id); };
    const auto core = [&](int id) { return l + " core " + std::to_string(id); };
    EXPECT_EQ(caption(Tpprocwin::kHeaderId), watch(100));
    EXPECT_EQ(caption(Tpprocwin::kFilterId), watch(101));
    EXPECT_EQ(caption(Tpprocwin::kExamineId), watch(103));
    EXPECT_EQ(caption(Tpprocwin::kRefreshId), watch(104));
    EXPECT_EQ(caption(Tpprocwin::kTerminateId), watch(105));
    EXPECT_EQ(window.HintOf(window.ProcessList()), watch(123));
    EXPECT_EQ(window.HintOf(window.ModuleList()), watch(124));
    EXPECT_EQ(hint(Tpprocwin::kFilterId), watch(125));
    EXPECT_EQ(hint(Tpprocwin::kRefreshId), watch(126));
    EXPECT_EQ(hint(Tpprocwin::kExamineId), watch(127));
    EXPECT_EQ(hint(Tpprocwin::kTerminateId), watch(128));
    const int m = Tpprocwin::kModuleMenuOffset;
    const std::vector<std::pair<std::string, std::string>> entries = {
        {window.MenuCaption(true, Tpprocwin::kExamineId), watch(103)},
        {window.MenuCaption(true, Tpprocwin::kTerminateId), watch(105)},
        {window.MenuCaption(false, Tpprocwin::kExamineModulesCommand + m), watch(102)},
        {window.MenuCaption(false, Tpprocwin::kRefreshCommand + m), watch(104)},
        {window.MenuCaption(true, Tpprocwin::kPropertiesCommand), core(1263)},
        {window.MenuCaption(false, Tpprocwin::kFolderCommand + m), core(1264)},
        {window.MenuCaption(true, Tpprocwin::kHtmlCommand), core(1265)},
        {window.MenuCaption(false, Tpprocwin::kTextCommand + m), core(1266)},
        {window.MenuCaption(true, Tpprocwin::kPrintCommand), core(1267)},
        {window.MenuCaption(true, Tpprocwin::kManualCommand), core(1268)},
        {window.MenuCaption(false, 0), core(1258)},  // the "Extensions" submenu
    };
    for (const auto& entry : entries) EXPECT_EQ(entry.first, entry.second);
    // The question before terminating, too.
    window.ListWindows();
    window.FocusProcess(0);
    SendMessageA(window.ControlAt(Tpprocwin::kTerminateId).Handle(), BM_CLICK, 0, 0);
    ASSERT_FALSE(actions.questions.empty());
    // Only the text after the path and its CR LF comes from the language.
    EXPECT_EQ(actions.questions.back().substr(actions.questions.back().find("\r\n") + 2), watch(107));
  }
  // A language without a hint takes it away; the built-in texts bring it back.
  TextTable hintless;
  // An empty string in a table counts as a text and clears the hint, unlike an id left out.
  hintless.Set(TextSection::ProcessWatch, 126, "");
  window.ApplyTexts(hintless);
  EXPECT_EQ(hint(Tpprocwin::kRefreshId), "");
  // An empty table restores every built-in text, both hints and captions.
  window.ApplyTexts(TextTable());
  EXPECT_EQ(hint(Tpprocwin::kRefreshId), "Refreshs the list");
  EXPECT_EQ(caption(Tpprocwin::kHeaderId), "Orvane 6.0 Process-watch");
  // The column captions stay.
  EXPECT_EQ(window.ProcessList().ColumnCount(), 9);
  char text[32] = "";
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT;
  column.pszText = text;
  column.cchTextMax = sizeof text;
  // Column 0's caption is read back straight from the list control.
  SendMessageA(window.ProcessList().Handle(), LVM_GETCOLUMNA, 0, LPARAM(&column));
  EXPECT_STREQ(text, "Name");
}

TEST(ProcessWatchWindowTest, ExportsTheListsAndOpensTheManual) {
  ASSERT_TRUE(InitControls());
  // The title holds <, > and & so the HTML export has to escape all three.
  OwnWindows own({{"Exported <window> & co", true}});
  ASSERT_TRUE(own.Made());
  WatchActions actions;
  actions.target = OwnProgram();
  Tpprocwin window(ColorSet(TextProgram::Scanner), actions);
  ASSERT_TRUE(window.Create(nullptr));
  window.Show();
  const int row = RowTitled(window, "Exported <window> & co");
  ASSERT_GE(row, 0);
  window.FocusProcess(row);
  // The process id in the name keeps test runs at the same time from sharing a file.
  const std::string path = MachineFileSystem().TempFolder() + "watch-export-" + std::to_string(GetCurrentProcessId());
  window.SetExportPath(path);
  // Counted before exporting, since each export must hold one line per row.
  const size_t processes = window.Processes().size(), modules = window.Modules().size();
  ASSERT_GT(modules, 0u);

  Command(window, Tpprocwin::kHtmlCommand);
  std::vector<std::string> lines = Lines(ReadFile(path));
  // Six lines besides the rows: lines[0] is the title and lines[3] the column header row.
  ASSERT_EQ(lines.size(), processes + 6);
  const std::string head = "<BODY bgColor=#D4EAFC><h3><font face=\"Arial\"color=#0 size=3><b> Process Snapshot ";
  EXPECT_EQ(lines[0].substr(0, head.size()), head);
  EXPECT_EQ(lines[0].substr(lines[0].size() - 16), "</b></font></h3>");
  EXPECT_EQ(lines[3].substr(0, 32), "<tr><th>Name</th><th>HWND</th><t");
  bool escaped = false;
  // The raw title must appear escaped on some line.
  for (const std::string& line : lines) escaped = escaped || line.find("Exported &lt;window&gt; &amp; co") != std::string::npos;
  EXPECT_TRUE(escaped);

  Command(window, Tpprocwin::kHtmlCommand + Tpprocwin::kModuleMenuOffset);
  lines = Lines(ReadFile(path));
  ASSERT_EQ(lines.size(), modules + 6);
  // The module export names the focused process's program in its title.
  EXPECT_NE(lines[0].find("<b> Module Snapshot (" + OwnProgram() + ") "), std::string::npos) << lines[0];

  Command(window, Tpprocwin::kTextCommand);
  lines = Lines(ReadFile(path));
  // Three lines before the rows: the title, a line of 48 dashes, and the column names.
  ASSERT_EQ(lines.size(), processes + 3);
  EXPECT_EQ(lines[0].substr(0, 26), "Orvane 6 Process Snapshot ");
  EXPECT_EQ(lines[1], std::string(48, '-'));
  EXPECT_EQ(lines[2], "Name HWND ClassName Process ID Thread ID FileName Threads Parent Priority");
  Command(window, Tpprocwin::kTextCommand + Tpprocwin::kModuleMenuOffset);
  lines = Lines(ReadFile(path));
  ASSERT_EQ(lines.size(), modules + 3);
  EXPECT_EQ(lines[0].substr(0, 25), "Orvane 6 Module Snapshot ");
  // Every export wrote its file without a warning.
  EXPECT_TRUE(actions.warnings.empty());
  (void)MachineFileSystem().RemoveFile(path);

  Command(window, Tpprocwin::kManualCommand);
  Command(window, Tpprocwin::kManualCommand + Tpprocwin::kModuleMenuOffset);
  // Both the process and the module menu open the manual once each.
  EXPECT_EQ(actions.manuals, 2);
}

TEST(ProcessWatchWindowTest, ProgramIconsOnlyWhenSwitchedOn) {
  ASSERT_TRUE(InitControls());
  OwnWindows own({{"Window with an icon", true}});
  ASSERT_TRUE(own.Made());
  // Each pass builds a fresh window, so the setting is made before its first Show.
  for (bool icons : {false, true}) {
    WatchActions actions;
    Tpprocwin window(ColorSet(TextProgram::Scanner), actions);
    ASSERT_TRUE(window.Create(nullptr));
    // Must come before Show, which fills the list and its pictures.
    window.SetShowIcons(icons);
    window.Show();
    const HWND header = reinterpret_cast<HWND>(SendMessageA(window.ProcessList().Handle(), LVM_GETHEADER, 0, 0));
    const auto headerImages = reinterpret_cast<HIMAGELIST>(SendMessageA(header, HDM_GETIMAGELIST, 0, 0));
    HDITEMA first{};
    first.mask = HDI_FORMAT;
    // Only the format flags of the first column header are read.
    SendMessageA(header, HDM_GETITEMA, 0, LPARAM(&first));
    // The first header shows an image exactly when icons are on.
    EXPECT_EQ((first.fmt & HDF_IMAGE) != 0, icons);
    const int row = RowTitled(window, "Window with an icon");
    ASSERT_GE(row, 0);
    const int icon = window.Processes()[size_t(row)].icon;
    if (!icons) {
      // With icons off no image list exists, and neither the header nor the rows have one.
      EXPECT_EQ(window.Icons(), nullptr);
      EXPECT_EQ(headerImages, nullptr);
      EXPECT_EQ(window.ProcessList().RowImageShown(row), -1);
      continue;
    }
    ASSERT_NE(window.Icons(), nullptr);
    // The header and the rows share one image list.
    EXPECT_EQ(headerImages, window.Icons());
    // The default program icon first, then the programs' own.
    EXPECT_GE(ImageList_GetImageCount(window.Icons()), 2);
    EXPECT_GE(icon, 1);
    EXPECT_LT(icon, ImageList_GetImageCount(window.Icons()));
    EXPECT_EQ(window.ProcessList().RowImageShown(row), icon);
    // A refresh makes the pictures anew.
    window.ListWindows();
    // A refresh rebuilds the list: at most one picture per row plus the default, so no earlier
    // pictures are kept.
    EXPECT_LE(ImageList_GetImageCount(window.Icons()), int(window.Processes().size()) + 1);
  }
}

}  // namespace
}  // namespace orv::win
