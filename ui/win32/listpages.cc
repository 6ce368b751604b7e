/*
 * Routes each request from the main window's list pages by page. Results and IgnoreList go to
 * their ObjectView and Quarantine to its QuarantineView; for any other page the answer is empty
 * text, 0, false, -1 or no menu. Every row access checks the row against the view's RowCount
 * first, so a row index the list control gives out of range yields an empty answer and the view is
 * not touched. Context menus are built from ObjectContextMenu's state. Their commands either run
 * here (selection, details, exports, shell verbs, jump to key) or go to the operation hook.
 */
#include "ui/win32/listpages.h"

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>

#include "report/reportexport.h"
#include "ui/win32/mainwindow.h"

namespace orv::win {
namespace {

// FindWindowA looks for this window class when jumping to a key; a viewer window of this class
// receives the key by WM_COPYDATA.
constexpr const char* kRegistryViewerClass = "TRegViewForm";
constexpr const char* kReportDialogTitle = "Export formatted report";
// The seventh column caption of the ignore-list report is fixed and not read from the text table,
// so a language change leaves it as it is.
constexpr const char* kDateAddedCaption = "Date Added";

// Lines are joined with CRLF between them and none after the last: {"a", "b"} gives "a\r\nb", and
// an empty vector gives an empty string.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  // The separator depends on out.empty(), so leading empty lines add nothing: {"", "b"} gives "b"
  // with no break before it.
  for (const std::string& line : lines) out += (out.empty() ? "" : "\r\n") + line;
  return out;
}

}  // namespace

namespace {

// `Location` followed by `Match`, with a backslash between them unless
// `Location` already ends with one.
std::string ObjectPath(const tbot& object) {
  // Examples: Location "C:\Dir" with Match "x.exe" gives "C:\Dir\x.exe". "C:\Dir\" gets no second
  // backslash. An empty Match gives Location alone, and an empty Location gives Match alone.
  std::string path = object.Location.str();
  const std::string match = object.Match.str();
  if (!match.empty()) {
    if (!path.empty() && path.back() != '\\') path += '\\';
    path += match;
  }
  return path;
}

}  // namespace

// texts and colors are held by reference, so both must outlive the pages and every DetailWindow
// made from them.
ListPages::ListPages(const TextTable& texts, const ColorSet& colors, Hooks hooks)
    : texts_(texts), colors_(colors), hooks_(std::move(hooks)) {}

ListPages::~ListPages() = default;

// The view takes the type names as they stand in the text table now; ApplyTexts refreshes them
// later without rebuilding the rows.
void ListPages::BuildResults(const tbotlist& result, const std::vector<std::string>& families, bool markAll) {
  results_.BuildResultView(result, families, texts_.TypeNames(), markAll);
}

void ListPages::BuildIgnoreList(const tbotlist& ignore, const std::vector<std::string>& families) {
  // The ignore list is shown as it is each time its page opens.
  HCURSOR old = SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
  // The rebuild runs under the wait cursor, and the cursor that was set before is put back
  // afterwards.
  ignore_.BuildIgnoreListView(ignore, families, texts_.TypeNames());
  SetCursor(old);
}

void ListPages::FillQuarantine(std::vector<QuarantineRow> rows) { quarantine_.Fill(std::move(rows)); }

void ListPages::ApplyTexts() {
  results_.SetTypeNames(texts_.TypeNames());
  ignore_.SetTypeNames(texts_.TypeNames());
}

// Only Results and IgnoreList have an ObjectView. Quarantine and every other page give nullptr,
// which each caller below treats as nothing to do.
ObjectView* ListPages::ObjectViewOf(MainPage page) {
  if (page == MainPage::Results) return &results_;
  if (page == MainPage::IgnoreList) return &ignore_;
  return nullptr;
}

size_t ListPages::Count(MainPage page) {
  // Quarantine is tested before ObjectViewOf because it has no ObjectView and would otherwise
  // count as 0.
  if (page == MainPage::Quarantine) return size_t(quarantine_.RowCount());
  const ObjectView* view = ObjectViewOf(page);
  return view == nullptr ? 0 : size_t(view->RowCount());
}

std::string ListPages::Cell(MainPage page, int row, int column) {
  if (page == MainPage::Quarantine)
    return row >= 0 && row < quarantine_.RowCount() ? quarantine_.CellText(row, column) : std::string();
  const ObjectView* view = ObjectViewOf(page);
  if (view == nullptr || row < 0 || row >= view->RowCount()) return std::string();
  // The view's cell text is copied into a std::string so the caller does not hold onto the view's
  // storage.
  return std::string(view->CellText(row, column));
}

bool ListPages::Checked(MainPage page, int row) {
  const ObjectView* view = ObjectViewOf(page);
  return view != nullptr && row >= 0 && row < view->RowCount() && view->Checked(row);
}

void ListPages::Toggle(MainPage page, int row) {
  ObjectView* view = ObjectViewOf(page);
  // Flips the row's check mark; rows out of range and pages without an ObjectView are left alone.
  if (view != nullptr && row >= 0 && row < view->RowCount()) view->SetChecked(row, !view->Checked(row));
}

void ListPages::Sort(MainPage page, int column) {
  // The result view sorts with its own resultSort_; the quarantine and ignore-list views are both
  // handed the same sharedSort_ object.
  if (page == MainPage::Quarantine) quarantine_.Sort(column, sharedSort_);
  else if (page == MainPage::Results) results_.Sort(column, resultSort_);
  else if (page == MainPage::IgnoreList) ignore_.Sort(column, sharedSort_);
}

std::string ListPages::Hint(MainPage page, int row) {
  if (page == MainPage::Quarantine)
    return row >= 0 && row < quarantine_.RowCount() ? Joined(quarantine_.HoverHint(row, texts_)) : "";
  const ObjectView* view = ObjectViewOf(page);
  if (view == nullptr || row < 0 || row >= view->RowCount()) return std::string();
  return Joined(view->HoverHint(row, texts_));
}

bool ListPages::Bold(MainPage page, int row) {
  const ObjectView* view = ObjectViewOf(page);
  // A row is drawn bold only when its imageKind is 6.
  return view != nullptr && row >= 0 && row < view->RowCount() && view->Row(row).imageKind == 6;
}

int ListPages::Image(MainPage page, int row) {
  const ObjectView* view = ObjectViewOf(page);
  if (view == nullptr || row < 0 || row >= view->RowCount()) return -1;
  const int kind = view->Row(row).imageKind;
  // Kinds 0 to 7 are passed on as picture indices; any other kind gives -1, meaning no picture.
  return kind >= 0 && kind <= 7 ? kind : -1;
}

std::unique_ptr<OwnerDrawnMenu> ListPages::MakeMenu(MainPage page, int focused, int selected) {
  // Menu captions come from the Core section of the text table, so they follow the loaded language
  // each time a menu is built.
  const auto text = [this](int id) { return texts_.Get(TextSection::Core, id); };
  auto menu = std::make_unique<OwnerDrawnMenu>();
  // Every item is always added; a disabled one is greyed by its command id and keeps its place.
  const auto item = [&](int command, const std::string& caption, bool enabled) {
    menu->Add(command, caption);
    if (!enabled) EnableMenuItem(menu->Handle(), UINT(command), MF_BYCOMMAND | MF_GRAYED);
  };
  if (page == MainPage::Quarantine) {
    // Items that act on a single archive need a selected row in range; "delete all" only needs at
    // least one row.
    const bool hasSelection = selected >= 0 && selected < quarantine_.RowCount();
    item(kMenuArchiveContents, text(1252), hasSelection);
    menu->AddSeparator();
    item(kMenuRestore, text(1272), hasSelection);
    item(kMenuDeleteArchive, text(1273), hasSelection);
    item(kMenuDeleteAllArchives, text(1274), quarantine_.RowCount() > 0);
    menu->AddSeparator();
    item(kMenuHelp, text(1268), true);
    return menu;
  }
  const ObjectView* view = ObjectViewOf(page);
  // A page with no list view gets no menu, and Menu then shows nothing.
  if (view == nullptr) return nullptr;
  const bool ignorePage = page == MainPage::IgnoreList;
  // ObjectContextMenu decides from the focused row which groups are enabled and supplies the
  // family and type captions.
  const ObjectMenuState m = ObjectContextMenu(*view, focused, ignorePage, texts_);
  item(kMenuDetails, text(1252), m.details);
  menu->AddSeparator();
  item(kMenuSelectAll, text(1253), m.rowItems);
  item(kMenuDeselectAll, text(1254), m.rowItems);
  item(kMenuInvert, text(1255), m.rowItems);
  menu->AddSeparator();
  item(kMenuCheckFamily, m.checkFamily, m.familyTypeItems);
  item(kMenuUncheckFamily, m.uncheckFamily, m.familyTypeItems);
  item(kMenuCheckType, m.checkType, m.familyTypeItems);
  item(kMenuUncheckType, m.uncheckType, m.familyTypeItems);
  menu->AddSeparator();
  // On the ignore-list page a single remove-from-ignore-list item replaces the extensions,
  // quarantine and ignore items.
  if (ignorePage) {
    item(kMenuRemoveFromIgnore, text(1271), m.rowItems);
  } else {
    // The submenu is attached only when the hook yields a menu with at least one item; otherwise a
    // disabled plain item keeps its place.
    HMENU extensions = hooks_.extensions ? hooks_.extensions() : nullptr;
    if (extensions != nullptr && GetMenuItemCount(extensions) > 0)
      menu->AddSubmenu(text(1258), extensions, m.rowItems);
    else
      item(kMenuExtensions, text(1258), false);
    item(kMenuQuarantine, text(1259), m.rowItems);
    item(kMenuIgnore, text(1260), m.rowItems);
  }
  menu->AddSeparator();
  item(kMenuJumpToKey, text(1261), m.jumpToKey);
  item(kMenuBookmarks, text(1262), m.rowItems);
  // Properties and Explore are left out of the ignore-list menu.
  if (!ignorePage) {
    item(kMenuProperties, text(1263), m.explorer);
    item(kMenuExplore, text(1264), m.explorer);
  }
  menu->AddSeparator();
  item(kMenuHtml, text(1265), m.rowItems);
  item(kMenuText, text(1266), m.rowItems);
  item(kMenuPrint, text(1267), m.rowItems);
  menu->AddSeparator();
  item(kMenuHelp, text(1268), true);
  return menu;
}

void ListPages::Menu(MainPage page, int focused, int selected, int x, int y) {
  std::unique_ptr<OwnerDrawnMenu> menu = MakeMenu(page, focused, selected);
  if (menu) menu->Popup(owner_, x, y);
}

// Help is handled first, so it works on every page, including those with no list.
void ListPages::Command(MainPage page, int command, int focused) {
  if (command == kMenuHelp) {
    if (hooks_.manual) hooks_.manual();
    return;
  }
  ObjectView* view = ObjectViewOf(page);
  // All quarantine commands go to the operation hook. A command for any other page without an
  // ObjectView is dropped.
  if (page == MainPage::Quarantine || view == nullptr) {
    if (page == MainPage::Quarantine && hooks_.operation) hooks_.operation(page, command, focused);
    return;
  }
  // hasFocus guards the commands that read the focused row; the selection commands receive the
  // focused row as it is.
  const bool hasFocus = focused >= 0 && focused < view->RowCount();
  switch (command) {
    case kMenuDetails: ShowDetails(page, focused); break;
    case kMenuSelectAll: view->SelectRows(kCheckAll, focused); break;
    case kMenuDeselectAll: view->SelectRows(kUncheckAll, focused); break;
    case kMenuInvert: view->SelectRows(kInvert, focused); break;
    case kMenuCheckFamily: view->SelectRows(kCheckFamily, focused); break;
    case kMenuUncheckFamily: view->SelectRows(kUncheckFamily, focused); break;
    case kMenuCheckType: view->SelectRows(kCheckType, focused); break;
    case kMenuUncheckType: view->SelectRows(kUncheckType, focused); break;
    case kMenuJumpToKey:
      // Only rows whose imageKind is below 3 jump to a key. Properties and Explore take the rows
      // above 2, so the two groups never overlap.
      if (hasFocus && view->Row(focused).imageKind < 3) JumpToKey(view->Row(focused));
      break;
    case kMenuProperties:
    case kMenuExplore:
      if (hasFocus && view->Row(focused).imageKind > 2) {
        const std::string path = ObjectPath(*view->Row(focused).object);
        if (command == kMenuProperties) {
          ShellVerb(owner_, "properties", path);
        } else {
          // Explore opens the containing folder, the path cut just after its last backslash:
          // "C:\Dir\x.exe" opens "C:\Dir\", and a path without a backslash is passed whole.
          const size_t slash = path.find_last_of('\\');
          ShellVerb(owner_, "explore", slash == std::string::npos ? path : path.substr(0, slash + 1));
        }
      }
      break;
    case kMenuBookmarks: ExportBookmarks(page, NowText()); break;
    case kMenuHtml:
    case kMenuText:
    case kMenuPrint: ExportReport(page, command, NowText()); break;
    default:
      // The remaining commands, such as quarantine, ignore and remove from the ignore list, are
      // carried out by the program through the hook.
      if (hooks_.operation) hooks_.operation(page, command, focused);
      break;
  }
}

void ListPages::ShowDetails(MainPage page, int row) {
  const ObjectView* view = ObjectViewOf(page);
  if (view == nullptr || row < 0 || row >= view->RowCount()) return;
  const tbot& object = *view->Row(row).object;
  ObjectDetailValues values;
  values.vendor = std::string(view->Family(row));
  values.category = std::string(view->Category(row));
  values.objectType = std::string(view->Type(row));
  // These placeholders stand only when no objectFacts hook is set; a set hook replaces size, last
  // activity and description together.
  values.size = "-";
  values.lastActivity = "-";
  values.description = ObjectDescription{"No Detail Information Available.", ""};
  if (hooks_.objectFacts) {
    ObjectFacts facts = hooks_.objectFacts(object, values.vendor);
    values.size = std::move(facts.size);
    values.lastActivity = std::move(facts.lastActivity);
    values.description = std::move(facts.description);
  }
  values.comment = std::string(view->Comment(row));
  values.objType = object.ObjType;
  values.location = object.Location.str();
  values.valueName = object.ValueName.str();
  values.match = object.Match.str();
  values.risk = object.Risk;
  // Assigning details_ destroys the previous DetailWindow object, so only one detail window object
  // is kept at a time.
  details_ = std::make_unique<DetailWindow>(
      texts_, colors_,
      [this](const std::string& topic) {
        if (hooks_.help) hooks_.help(topic);
      },
      [this](const std::string& address) {
        // Addresses shown in the detail window are opened with the shell's "open" verb on the
        // owner window.
        ShellExecuteA(owner_, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      });
  // A window that fails to open is released at once instead of being kept.
  if (!details_->Open(owner_, values)) details_.reset();
}

std::string ListPages::AskSavePath(const char* title, const char* filter, const char* extension) {
  // A set export path is returned for every export type without a dialog. An empty result from the
  // dialog cancels the export.
  return exportPath_.empty() ? AskSaveFile(owner_, title, filter, extension) : exportPath_;
}

void ListPages::ExportReport(MainPage page, int command, const std::string& when) {
  const ObjectView* view = ObjectViewOf(page);
  // An empty list exports and prints nothing, and gives no message.
  if (view == nullptr || view->RowCount() == 0) return;
  std::vector<std::string> captions;
  // Captions come from the consecutive text ids 1126 to 1131, the same ids the list headers use.
  for (int id = 1126; id <= 1131; ++id) captions.push_back(texts_.Get(TextSection::Core, id));
  if (page == MainPage::IgnoreList) captions.push_back(kDateAddedCaption);
  const std::string title =
      ReportTitle(texts_.Get(TextSection::Core, page == MainPage::Results ? 1250 : 1251), when);
  const ReportTable table = view->AsReportTable(captions);
  // Printing uses the text-report lines and needs no file; a failed print gives the warning text
  // 1247.
  if (command == kMenuPrint) {
    if (!PrintLines(owner_, title, TextReportLines(table, title)) && hooks_.message)
      hooks_.message(MessageKind::Warning, texts_.Get(TextSection::Core, 1247));
    return;
  }
  const bool html = command == kMenuHtml;
  // The filters are nul-separated description and pattern pairs, as the common save dialog reads
  // them.
  const std::string path =
      html ? AskSavePath(kReportDialogTitle, "HyperText markup language document (*.htm)\0*.HTM\0", "htm")
           : AskSavePath(kReportDialogTitle, "Text document (*.txt)\0*.TXT\0", "txt");
  if (path.empty()) return;
  const std::vector<std::string> lines = html ? HtmlReportLines(table, title) : TextReportLines(table, title);
  // A failed write reports the path in a fixed English message instead of one from the text table.
  if (!WriteWholeFile(path, ReportFileBytes(lines)) && hooks_.message)
    hooks_.message(MessageKind::Error, "Cannot write " + path);
}

void ListPages::ExportBookmarks(MainPage page, const std::string& when) {
  const ObjectView* view = ObjectViewOf(page);
  if (view == nullptr) return;
  const BookmarkLines bookmarks = RegistryBookmarkLines(view->BookmarkRows(), when);
  // With no bookmark lines, warning text 1316 is shown instead of the save dialog.
  if (bookmarks.lines.empty()) {
    if (hooks_.message)
      hooks_.message(MessageKind::Warning, texts_.Get(TextSection::Core, 1316));
    return;
  }
  const std::string path =
      AskSavePath("Export registry bookmarkfile", "Keyvista Registrybookmarkfile (*.BKM)\0*.bkm\0", "bkm");
  if (path.empty()) return;
  if (!WriteWholeFile(path, ReportFileBytes(bookmarks.lines)) && hooks_.message)
    hooks_.message(MessageKind::Error, "Cannot write " + path);
}

void ListPages::JumpToKey(const ObjectRow& row) {
  HWND viewer = FindWindowA(kRegistryViewerClass, nullptr);
  if (viewer == nullptr && !viewerPath_.empty()) {
    // The configured viewer is the program started; "/orvcall" its one parameter.
    ShellExecuteA(owner_, "open", viewerPath_.c_str(), "/orvcall", nullptr, SW_SHOWNORMAL);
    // After starting the viewer, the window is looked for again only once, 10 ms later. If it is
    // not there by then, nothing is sent.
    Sleep(10);
    viewer = FindWindowA(kRegistryViewerClass, nullptr);
  }
  if (viewer == nullptr) return;
  // The key is the root's name, a backslash, then Location.
  std::string key = std::string(RootName(row.object->RootKey)) + "\\" + row.object->Location.str();
  COPYDATASTRUCT data{};
  data.dwData = 0;
  // cbData counts the terminating nul, so the viewer receives a nul-terminated string.
  // SendMessageA returns only after the viewer has handled the message, so the local key stays
  // valid for the copy.
  data.cbData = DWORD(key.size() + 1);
  data.lpData = &key[0];
  SendMessageA(viewer, WM_COPYDATA, WPARAM(owner_), LPARAM(&data));
}

}  // namespace orv::win
