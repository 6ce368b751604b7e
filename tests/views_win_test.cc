// The result, ignore-list and quarantine pages as real list views: filled
// from object lists, then driven by header clicks, menu commands and check
// box clicks as a user drives them, their rows read back through the list.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ui/win32/listpages.h"
#include "ui/win32/mainwindow.h"

namespace orv::win {
namespace {

// Handles every message already queued for this thread without waiting for new ones, so that
// updates queued by a show or a command are done before the lists are read.
void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// The main window's list callbacks answered by the list pages, as the
// scanner's window host answers them.
class PagesActions : public CoreActions, public ListPageActions {
 public:
  explicit PagesActions(ListPages& pages) : pages_(pages) {}
  void StartScan(int) override {}
  void AbortScan() override {}
  // Each callback passes the same page, row and column to the ListPages method of the same
  // meaning, so the window shows just what the pages hold.
  size_t ListCount(MainPage page) override { return pages_.Count(page); }
  std::string CellText(MainPage page, int row, int column) override { return pages_.Cell(page, row, column); }
  bool RowChecked(MainPage page, int row) override { return pages_.Checked(page, row); }
  void ToggleRow(MainPage page, int row) override { pages_.Toggle(page, row); }
  void SortList(MainPage page, int column) override { pages_.Sort(page, column); }
  std::string RowHint(MainPage page, int row) override { return pages_.Hint(page, row); }
  bool RowBold(MainPage page, int row) override { return pages_.Bold(page, row); }
  int RowImage(MainPage page, int row) override { return pages_.Image(page, row); }
  void ListCommand(MainPage page, int command, int focused) override { pages_.Command(page, command, focused); }

 private:
  ListPages& pages_;
};

// Category is always 1. The object is only a template: callers copy it with AddCopy, and the
// unique_ptr frees it at the end of that statement.
std::unique_ptr<tbot> Record(int32_t type, int32_t root, const char* location, const char* valueName,
                             const char* match, int32_t family, const char* comment) {
  auto o = std::make_unique<tbot>();
  o->ObjType = type;
  o->RootKey = root;
  o->Location = location;
  o->ValueName = valueName;
  o->Match = match;
  o->Family = family;
  o->Category = 1;
  o->Comment = comment;
  return o;
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class ViewsTest : public ::testing::Test {
 protected:
  // The objects are built in dependency order: pages use the texts and skin colours, actions wrap
  // the pages, and the core uses the texts, the skin and both action interfaces.
  void SetUp() override {
    ASSERT_TRUE(InitControls());
    ListPages::Hooks hooks;
    // The hooks only record what they receive, for the later tests to compare.
    hooks.operation = [this](MainPage page, int command, int) { operations_.push_back(command); };
    hooks.message = [this](MessageKind, const std::string& text) { messages_.push_back(text); };
    pages_ = std::make_unique<ListPages>(texts_, skin_.colors, std::move(hooks));
    actions_ = std::make_unique<PagesActions>(*pages_);
    core_ = std::make_unique<TORVCore>(texts_, skin_, *actions_, *actions_);
    ASSERT_TRUE(core_->Create(760, 540));
    // The owner handle exists only after Create has succeeded.
    pages_->SetOwner(core_->Handle());
    ShowWindow(core_->Handle(), SW_SHOW);
    // A scan's result list: registry key, value and value data, a file, a
    // layered provider and a hosts entry, two families.
    result_.AddCopy(*Record(0, 2, "Software\\Adco", "", "", 0, "key <b>bold</b>"));
    // Family indexes families_: 0 is "Adco" and 1 is "barware". Root 2 is shown as
    // HKEY_LOCAL_MACHINE and root 1 as HKEY_CURRENT_USER.
    result_.AddCopy(*Record(1, 1, "Software\\Run", "adco", "", 0, "value"));
    result_.AddCopy(*Record(2, 1, "Software\\IE", "Start Page", "bad.test", 1, "data"));
    result_.AddCopy(*Record(3, 0, "C:\\Program Files\\Bar", "", "bar.dll", 1, "file"));
    result_.AddCopy(*Record(6, 0, "Protocol_Catalog9", "", "lsp.dll", 0, "provider"));
    result_.AddCopy(*Record(9, 0, "", "hosts", "127.0.0.1", 1, "hosts"));
    pages_->BuildResults(result_, families_, false);
    core_->ShowResults(size_t(result_.Count()));
    // Pump lets the list handle the updates queued by ShowResults before any test reads it.
    Pump();
  }

  ListView& List(MainPage page) { return core_->PageList(page); }
  // Reads the check box from the list control itself, not from the pages, so the tests check what
  // is actually shown.
  bool CheckShown(MainPage page, int row) {
    return ListView_GetCheckState(List(page).Handle(), row) != 0;
  }
  std::vector<std::string> Column(MainPage page, int column) {
    std::vector<std::string> out;
    for (int row = 0; row < List(page).RowCount(); ++row) out.push_back(List(page).CellTextShown(row, column));
    return out;
  }
  // A click on a column header, as the list reports it to the window.
  void ClickHeader(MainPage page, int column) {
    // The window finds the page from idFrom, which is kPageListId plus the page index. iItem -1
    // marks a click on the header, not on a row.
    NMLISTVIEW click{};
    click.hdr.hwndFrom = List(page).Handle();
    click.hdr.idFrom = UINT_PTR(TORVCore::kPageListId + int(page));
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = column;
    // SendMessage returns only after the window has handled the notification, so the sort is done
    // when this returns.
    SendMessageA(core_->Handle(), WM_NOTIFY, click.hdr.idFrom, LPARAM(&click));
  }
  void Focus(MainPage page, int row) {
    // The row is both focused and selected, and the menu commands act on the focused row.
    ListView_SetItemState(List(page).Handle(), row, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  }
  void Menu(int command) {
    // A command id in wParam with lParam 0 is how a menu choice reaches the window.
    SendMessageA(core_->Handle(), WM_COMMAND, WPARAM(command), 0);
    Pump();
  }
  static bool Enabled(const OwnerDrawnMenu& menu, int command) {
    // A command counts as enabled when its MF_GRAYED bit is clear.
    return (GetMenuState(menu.Handle(), UINT(command), MF_BYCOMMAND) & MF_GRAYED) == 0;
  }

  TextTable texts_;
  ScannerSkin skin_;
  std::vector<std::string> families_{"Adco", "barware"};
  tbotlist result_, ignore_;
  std::vector<int> operations_;
  std::vector<std::string> messages_;
  std::unique_ptr<ListPages> pages_;
  std::unique_ptr<PagesActions> actions_;
  // Members are destroyed in reverse order, so the core goes first, then the actions, then the
  // pages it refers to.
  std::unique_ptr<TORVCore> core_;
};

TEST_F(ViewsTest, ResultRowsShowLocationsByTypeAndMarkOnlyProviders) {
  ASSERT_EQ(core_->PageShown(), MainPage::Results);
  ASSERT_EQ(List(MainPage::Results).RowCount(), 6);
  // Each type has its own format. A key ends with a backslash. Value data adds the quoted value
  // name and its match in parentheses. A file joins folder and match, a provider adds its match in
  // parentheses, and a hosts entry is shown as "match:name".
  EXPECT_EQ(Column(MainPage::Results, kColumnLocation),
            (std::vector<std::string>{"HKEY_LOCAL_MACHINE:Software\\Adco\\", "HKEY_CURRENT_USER:Software\\Run\\",
                                      "HKEY_CURRENT_USER:Software\\IE\"Start Page\"  (bad.test)",
                                      "C:\\Program Files\\Bar\\bar.dll", "Protocol_Catalog9 (lsp.dll)",
                                      "127.0.0.1:hosts"}));
  EXPECT_EQ(Column(MainPage::Results, kColumnVendor),
            (std::vector<std::string>{"Adco", "Adco", "barware", "barware", "Adco", "barware"}));
  // The comment's markup is shown as plain text in the list.
  EXPECT_EQ(List(MainPage::Results).CellTextShown(0, kColumnComment), "key <b>bold</b>");
  // "Automatically mark all objects" off: only the layered provider is checked.
  for (int row = 0; row < 6; ++row) EXPECT_EQ(CheckShown(MainPage::Results, row), row == 4) << row;
  // The first column's picture is the image kind: hosts entries share the style-sheet picture.
  EXPECT_EQ(pages_->Image(MainPage::Results, 3), 3);
  EXPECT_EQ(pages_->Image(MainPage::Results, 5), 7);
  EXPECT_TRUE(pages_->Bold(MainPage::Results, 4));
  EXPECT_FALSE(pages_->Bold(MainPage::Results, 3));
  const std::string hint = pages_->Hint(MainPage::Results, 3);
  // The first line of the hint counts rows from one: row 3 of six rows is "4/6".
  EXPECT_EQ(hint.substr(0, hint.find('\r')), "Obj. : 4/6");
  EXPECT_NE(hint.find("Object : C:\\Program Files\\Bar\\bar.dll"), std::string::npos);
}

TEST_F(ViewsTest, HeaderClicksSortAndReverseTheDirection) {
  // An ascending sort orders by character code, where '1' comes before 'C', 'H' and 'P'. So the
  // hosts row is first and the provider row last.
  ClickHeader(MainPage::Results, kColumnLocation);
  EXPECT_EQ(List(MainPage::Results).CellTextShown(0, kColumnLocation), "127.0.0.1:hosts");
  EXPECT_EQ(List(MainPage::Results).CellTextShown(5, kColumnLocation), "Protocol_Catalog9 (lsp.dll)");
  // A second click on the same column reverses the order.
  ClickHeader(MainPage::Results, kColumnLocation);
  EXPECT_EQ(List(MainPage::Results).CellTextShown(0, kColumnLocation), "Protocol_Catalog9 (lsp.dll)");
  // The first column groups by type picture: registry rows first.
  ClickHeader(MainPage::Results, kColumnObject);
  EXPECT_EQ(List(MainPage::Results).CellTextShown(0, kColumnLocation), "HKEY_LOCAL_MACHINE:Software\\Adco\\");
  EXPECT_EQ(List(MainPage::Results).CellTextShown(5, kColumnLocation), "127.0.0.1:hosts");
  // The check marks follow their rows through the sort.
  EXPECT_TRUE(CheckShown(MainPage::Results, 4));

  // The quarantine view sorts sizes as numbers; its direction flag is the
  // ignore-list view's too.
  pages_->FillQuarantine({{"a.bckp", "1200 bytes", "02.12.2026", "3"},
                          {"b.bckp", "900 bytes", "01.12.2026", "12"},
                          {"c.bckp", "four", "03.12.2026", "2"}});
  core_->ShowPage(MainPage::Quarantine);
  Pump();
  ClickHeader(MainPage::Quarantine, kColumnSize);
  // Sizes sort as numbers, because 900 comes before 1200, the reverse of their text order. The
  // text "four" comes before both.
  EXPECT_EQ(Column(MainPage::Quarantine, kColumnFileName), (std::vector<std::string>{"c.bckp", "b.bckp", "a.bckp"}));
  ClickHeader(MainPage::Quarantine, kColumnObjects);
  // This click on another column flips the shared direction flag to descending, so the object
  // counts run 12, 3, 2.
  EXPECT_EQ(Column(MainPage::Quarantine, kColumnFileName), (std::vector<std::string>{"b.bckp", "a.bckp", "c.bckp"}));
  ignore_.AddCopy(*Record(3, 0, "C:\\b", "", "x.exe", 0, ""));
  ignore_.AddCopy(*Record(3, 0, "C:\\a", "", "y.exe", 0, ""));
  pages_->BuildIgnoreList(ignore_, families_);
  core_->ShowPage(MainPage::IgnoreList);
  Pump();
  ASSERT_EQ(List(MainPage::IgnoreList).RowCount(), 2);
  EXPECT_EQ(List(MainPage::IgnoreList).ColumnCount(), 7);
  // The two quarantine clicks flipped the shared flag twice, so this click sorts ascending.
  ClickHeader(MainPage::IgnoreList, kColumnLocation);  // ascending again after the two quarantine clicks
  EXPECT_EQ(Column(MainPage::IgnoreList, kColumnLocation), (std::vector<std::string>{"C:\\a\\y.exe", "C:\\b\\x.exe"}));
}

TEST_F(ViewsTest, MenuCommandsSelectRowsInEveryMode) {
  // One character per result row: '1' for a checked row and '0' for an unchecked one.
  const auto checks = [&] {
    std::string out;
    for (int row = 0; row < 6; ++row) out += CheckShown(MainPage::Results, row) ? '1' : '0';
    return out;
  };
  Focus(MainPage::Results, 3);  // family "barware", type File
  Menu(kMenuSelectAll);
  EXPECT_EQ(checks(), "111111");
  Menu(kMenuDeselectAll);
  EXPECT_EQ(checks(), "000000");
  Menu(kMenuCheckFamily);
  // The focused row's family "barware" owns rows 2, 3 and 5.
  EXPECT_EQ(checks(), "001101");
  Menu(kMenuInvert);
  EXPECT_EQ(checks(), "110010");
  Menu(kMenuUncheckFamily);
  // The barware rows are already unchecked, so nothing changes.
  EXPECT_EQ(checks(), "110010");
  Focus(MainPage::Results, 0);
  Menu(kMenuUncheckFamily);
  // Row 0's family "Adco" owns rows 0, 1 and 4, which were the only checked rows.
  EXPECT_EQ(checks(), "000000");
  Focus(MainPage::Results, 3);
  Menu(kMenuCheckType);
  EXPECT_EQ(checks(), "000100");
  Menu(kMenuSelectAll);
  Menu(kMenuUncheckType);
  // Only row 3 has the File type, so it is the only row cleared.
  EXPECT_EQ(checks(), "111011");
  // The space key toggles the focused row.
  NMLVKEYDOWN key{};
  key.hdr.hwndFrom = List(MainPage::Results).Handle();
  key.hdr.idFrom = UINT_PTR(TORVCore::kPageListId + int(MainPage::Results));
  key.hdr.code = LVN_KEYDOWN;
  key.wVKey = VK_SPACE;
  // The space key toggles focused row 3 from unchecked to checked, so every row is then checked.
  SendMessageA(core_->Handle(), WM_NOTIFY, key.hdr.idFrom, LPARAM(&key));
  EXPECT_EQ(checks(), "111111");
  // The list operations go to the program with the view's marks in place.
  Menu(kMenuQuarantine);
  Menu(kMenuIgnore);
  // Each command reaches the operation hook once, in the order sent.
  EXPECT_EQ(operations_, (std::vector<int>{kMenuQuarantine, kMenuIgnore}));
  EXPECT_EQ(pages_->Results().CheckedObjects().size(), 6u);
}

TEST_F(ViewsTest, ContextMenusEnableByFocusAndObjectType) {
  struct Case {
    int focused;
    bool details, jump, explorer;
    std::string family;
  } cases[] = {
      {-1, false, false, false, "No objects selected"},
      {0, true, true, false, "Select all \"Adco\" objects"},
      {3, true, false, true, "Select all \"barware\" objects"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focused);
    auto menu = pages_->MakeMenu(MainPage::Results, c.focused, c.focused);
    EXPECT_EQ(Enabled(*menu, kMenuDetails), c.details);
    EXPECT_EQ(Enabled(*menu, kMenuJumpToKey), c.jump);
    EXPECT_EQ(Enabled(*menu, kMenuProperties), c.explorer);
    EXPECT_EQ(Enabled(*menu, kMenuExplore), c.explorer);
    // In the result view the family and type items need rows only.
    EXPECT_TRUE(Enabled(*menu, kMenuCheckFamily));
    EXPECT_TRUE(Enabled(*menu, kMenuSelectAll));
    EXPECT_TRUE(Enabled(*menu, kMenuHtml));
    EXPECT_EQ(menu->Caption(kMenuCheckFamily), c.family);
  }
  // The type items are captioned with the focused row's type name.
  EXPECT_EQ(pages_->MakeMenu(MainPage::Results, 3, 3)->Caption(kMenuUncheckType), "Deselect all File objects");

  // An empty ignore list: only help is enabled.
  pages_->BuildIgnoreList(ignore_, families_);
  auto ignoreMenu = pages_->MakeMenu(MainPage::IgnoreList, -1, -1);
  for (int command : {kMenuDetails, kMenuSelectAll, kMenuCheckFamily, kMenuRemoveFromIgnore, kMenuBookmarks,
                      kMenuHtml, kMenuPrint})
    EXPECT_FALSE(Enabled(*ignoreMenu, command)) << command;
  EXPECT_TRUE(Enabled(*ignoreMenu, kMenuHelp));

  // The quarantine menu needs a selected archive for all but deleting all.
  pages_->FillQuarantine({{"a.bckp", "1 kb", "-", "1"}});
  auto none = pages_->MakeMenu(MainPage::Quarantine, -1, -1);
  EXPECT_FALSE(Enabled(*none, kMenuRestore));
  EXPECT_FALSE(Enabled(*none, kMenuArchiveContents));
  EXPECT_TRUE(Enabled(*none, kMenuDeleteAllArchives));
  EXPECT_TRUE(Enabled(*pages_->MakeMenu(MainPage::Quarantine, 0, 0), kMenuRestore));
}

TEST_F(ViewsTest, ExportsWriteTheShownRows) {
  char folder[MAX_PATH] = "";
  // GetTempPathA returns the folder with a trailing backslash, so the name can be appended
  // directly.
  GetTempPathA(sizeof folder, folder);
  const std::string path = std::string(folder) + "orv_views_export.tmp";
  pages_->SetExportPath(path);

  pages_->ExportReport(MainPage::Results, kMenuHtml, "14.12.2026 10:00:00");
  const std::string html = ReadFile(path);
  // A result of 0 means the export starts with this header.
  EXPECT_EQ(html.find("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\r\n"
                      "<BODY bgColor=#D4EAFC>"),
            0u);
  EXPECT_NE(html.find("Orvane 6 Scanning Result, 14.12.2026 10:00:00"), std::string::npos);
  EXPECT_NE(html.find("key &lt;b&gt;bold&lt;/b&gt;"), std::string::npos);
  // The comment's markup is written escaped, never raw.
  EXPECT_EQ(html.find("<b>bold"), std::string::npos);

  pages_->ExportReport(MainPage::Results, kMenuText, "14.12.2026 10:00:00");
  const std::string text = ReadFile(path);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "Orvane 6 Scanning Result, 14.12.2026 10:00:00");
  // The text export separates its parts with a line of 48 dashes.
  EXPECT_NE(text.find("\r\n" + std::string(48, '-') + "\r\n"), std::string::npos);

  // Bookmarks: the three registry rows, in the order shown.
  pages_->ExportBookmarks(MainPage::Results, "14.12.2026 10:00:00");
  const char sep = kBookmarkSeparator;
  // Only the key, value and value-data rows are written, each as its key path without the value
  // name, with the date and family joined by kBookmarkSeparator and a CRLF at the end.
  EXPECT_EQ(ReadFile(path), std::string("HKEY_LOCAL_MACHINE\\Software\\Adco") + sep + "14.12.2026 10:00:00" + sep +
                                "Adco\r\nHKEY_CURRENT_USER\\Software\\Run" + sep + "14.12.2026 10:00:00" + sep +
                                "Adco\r\nHKEY_CURRENT_USER\\Software\\IE" + sep + "14.12.2026 10:00:00" + sep +
                                "barware\r\n");
  // A list without registry rows writes nothing and warns.
  std::remove(path.c_str());
  ignore_.AddCopy(*Record(3, 0, "C:\\a", "", "y.exe", 0, ""));
  pages_->BuildIgnoreList(ignore_, families_);
  pages_->ExportBookmarks(MainPage::IgnoreList, "now");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].substr(0, 26), "No registry keys selected.");
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
  // The warning is the language file's.
  texts_.Set(TextSection::Core, 1316, "Kein Registrierungsobjekt gew\xe4hlt.");
  pages_->ExportBookmarks(MainPage::IgnoreList, "now");
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[1], "Kein Registrierungsobjekt gew\xe4hlt.");
}

}  // namespace
}  // namespace orv::win
