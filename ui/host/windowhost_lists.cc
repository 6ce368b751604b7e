// The list pages of the main window: the result, ignore-list and quarantine
// views built on their models, their context menus, the list operations they
// start, the report exports, printing and the shell commands on an object.
#include "ui/host/windowhost.h"

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <unordered_map>

#include "core/ipcmessage.h"
#include "report/reportexport.h"

namespace orv::win {
namespace {

constexpr const char* kRegistryViewerClass = "TRegViewForm";
constexpr const char* kReportDialogTitle = "Export formatted report";

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : "\r\n") + line;
  return out;
}

// The user's short date and long time, as report titles and bookmarks show them.
std::string NowText() {
  char date[80] = "", time[80] = "";
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, sizeof date);
  GetTimeFormatA(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, time, sizeof time);
  return std::string(date) + " " + time;
}

// Sends a command to the monitor when one runs; nothing otherwise.
void SendMonitorCommand(MonitorCommand command) {
  HWND monitor = FindWindowA(kMonitorWindowClass, nullptr);
  if (monitor == nullptr) return;
  IpcMessage message = MonitorCommandMessage(command);
  COPYDATASTRUCT data{};
  data.dwData = message.identifier;
  data.cbData = DWORD(message.text.size() + 1);
  data.lpData = &message.text[0];
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(monitor, WM_COPYDATA, 0, LPARAM(&data), SMTO_NORMAL, 5000, &answer);
  if (command == MonitorCommand::kPause) Sleep(10);
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
  CloseHandle(file);
  return ok;
}

// Prints `lines` on the printer the user picks, one line under the other in
// the printer's default font, starting a new page when one is full.
// False when printing failed (a cancelled dialog is no failure).
bool PrintLines(HWND owner, const std::string& title, const std::vector<std::string>& lines) {
  PRINTDLGA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;
  if (!PrintDlgA(&dialog)) return CommDlgExtendedError() == 0;
  HDC dc = dialog.hDC;
  if (dc == nullptr) return false;
  bool ok = true;
  DOCINFOA doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = title.c_str();
  if (StartDocA(dc, &doc) > 0) {
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    const int lineHeight = std::max<int>(1, metrics.tmHeight + metrics.tmExternalLeading);
    const int margin = GetDeviceCaps(dc, LOGPIXELSY) / 2;
    const int bottom = GetDeviceCaps(dc, VERTRES) - margin;
    int y = bottom;  // starts a page at the first line
    bool pageOpen = false;
    for (const std::string& line : lines) {
      if (y + lineHeight > bottom) {
        if (pageOpen && EndPage(dc) <= 0) ok = false;
        if (!ok || StartPage(dc) <= 0) {
          ok = false;
          break;
        }
        pageOpen = true;
        y = margin;
      }
      TextOutA(dc, margin, y, line.c_str(), int(line.size()));
      y += lineHeight;
    }
    if (ok && pageOpen && EndPage(dc) <= 0) ok = false;
    if (ok) EndDoc(dc);
    else AbortDoc(dc);
  } else {
    ok = false;
  }
  DeleteDC(dc);
  if (dialog.hDevMode != nullptr) GlobalFree(dialog.hDevMode);
  if (dialog.hDevNames != nullptr) GlobalFree(dialog.hDevNames);
  return ok;
}

// The shell's verb on one path; the path is the file the verb acts on, never
// part of a command line a name could extend.
void ShellVerb(HWND owner, const char* verb, const std::string& path) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_FLAG_NO_UI;
  info.hwnd = owner;
  info.lpVerb = verb;
  info.lpFile = path.c_str();
  info.nShow = SW_SHOWNORMAL;
  ShellExecuteExA(&info);
}

// `Location` followed by `Match`, with a backslash between them unless
// `Location` already ends with one.
std::string ObjectPath(const tbot& object) {
  std::string path = object.Location.str();
  const std::string match = object.Match.str();
  if (!match.empty()) {
    if (!path.empty() && path.back() != '\\') path += '\\';
    path += match;
  }
  return path;
}

}  // namespace

void WindowHost::BuildResults() {
  const ObjectLists& lists = scanner_->lists();
  // "Automatically mark all objects in result list", or the automatic
  // clean-up pass of an unattended run, marks every result.
  const bool markAll = scanner_->settings().options.Tweak(kTweakMarkAll) ||
                       (scanner_->run().AutoRun && scanner_->settings().doAutoClean);
  results_.BuildResultView(lists.result, lists.families, scanner_->texts().TypeNames(), markAll);
}

ObjectView* WindowHost::ObjectViewOf(MainPage page) {
  if (page == MainPage::Results) return &results_;
  if (page == MainPage::IgnoreList) return &ignoreView_;
  return nullptr;
}

void WindowHost::BuildList(MainPage page) {
  if (page != MainPage::IgnoreList) return;
  // The ignore list is shown as it is each time its page opens.
  HCURSOR old = SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
  ignoreView_.BuildIgnoreListView(scanner_->lists().ignore, scanner_->lists().families,
                                  scanner_->texts().TypeNames());
  SetCursor(old);
}

size_t WindowHost::ListCount(MainPage page) {
  if (page == MainPage::Quarantine) return size_t(quarantineView_.RowCount());
  const ObjectView* view = ObjectViewOf(page);
  return view == nullptr ? 0 : size_t(view->RowCount());
}

std::string WindowHost::CellText(MainPage page, int row, int column) {
  if (page == MainPage::Quarantine) {
    if (row < 0 || row >= quarantineView_.RowCount()) return std::string();
    return quarantineView_.CellText(row, column);
  }
  const ObjectView* view = ObjectViewOf(page);
  if (view == nullptr || row < 0 || row >= view->RowCount()) return std::string();
  return std::string(view->CellText(row, column));
}

bool WindowHost::RowChecked(MainPage page, int row) {
  const ObjectView* view = ObjectViewOf(page);
  return view != nullptr && row >= 0 && row < view->RowCount() && view->Checked(row);
}

void WindowHost::ToggleRow(MainPage page, int row) {
  ObjectView* view = ObjectViewOf(page);
  if (view != nullptr && row >= 0 && row < view->RowCount()) view->SetChecked(row, !view->Checked(row));
}

void WindowHost::SortList(MainPage page, int column) {
  if (page == MainPage::Quarantine) quarantineView_.Sort(column, sharedSort_);
  else if (page == MainPage::Results) results_.Sort(column, resultSort_);
  else if (page == MainPage::IgnoreList) ignoreView_.Sort(column, sharedSort_);
}

void WindowHost::OpenRow(MainPage page, int row) {
  if (page == MainPage::Quarantine) QuarantineCommandOn(QuarantineCommand::kView, row);
  else ShowDetails(page, row);
}

std::string WindowHost::RowHint(MainPage page, int row) {
  const TextTable& texts = scanner_->texts();
  if (page == MainPage::Quarantine)
    return row >= 0 && row < quarantineView_.RowCount() ? Joined(quarantineView_.HoverHint(row, texts)) : "";
  const ObjectView* view = ObjectViewOf(page);
  if (view == nullptr || row < 0 || row >= view->RowCount()) return std::string();
  return Joined(view->HoverHint(row, texts));
}

bool WindowHost::RowBold(MainPage page, int row) {
  const ObjectView* view = ObjectViewOf(page);
  return view != nullptr && row >= 0 && row < view->RowCount() && view->Row(row).imageKind == 6;
}

void WindowHost::ListMenu(MainPage page, int focused, int x, int y) {
  const TextTable& t = scanner_->texts();
  const auto text = [&t](int id) { return t.Get(TextSection::Core, id); };
  OwnerDrawnMenu menu;
  const auto item = [&](int command, const std::string& caption, bool enabled) {
    menu.Add(command, caption);
    if (!enabled) EnableMenuItem(menu.Handle(), UINT(command), MF_BYCOMMAND | MF_GRAYED);
  };
  if (page == MainPage::Quarantine) {
    const bool rows = quarantineView_.RowCount() > 0;
    const bool selected = core_->SelectedRow(page) >= 0;
    item(kMenuArchiveContents, text(1252), selected);
    menu.AddSeparator();
    item(kMenuRestore, text(1272), selected);
    item(kMenuDeleteArchive, text(1273), selected);
    item(kMenuDeleteAllArchives, text(1274), rows);
    menu.AddSeparator();
    item(kMenuHelp, text(1268), true);
    menu.Popup(MainWindow(), x, y);
    return;
  }
  const ObjectView* view = ObjectViewOf(page);
  if (view == nullptr) return;
  const bool ignorePage = page == MainPage::IgnoreList;
  lastMenu_ = ObjectContextMenu(*view, focused, ignorePage, t);
  const ObjectMenuState& m = lastMenu_;
  item(kMenuDetails, text(1252), m.details);
  menu.AddSeparator();
  item(kMenuSelectAll, text(1253), m.rowItems);
  item(kMenuDeselectAll, text(1254), m.rowItems);
  item(kMenuInvert, text(1255), m.rowItems);
  menu.AddSeparator();
  item(kMenuCheckFamily, m.checkFamily, m.familyTypeItems && m.details);
  item(kMenuUncheckFamily, m.uncheckFamily, m.familyTypeItems && m.details);
  item(kMenuCheckType, m.checkType, m.familyTypeItems && m.details);
  item(kMenuUncheckType, m.uncheckType, m.familyTypeItems && m.details);
  menu.AddSeparator();
  if (ignorePage) {
    item(kMenuRemoveFromIgnore, text(1271), m.rowItems);
  } else {
    // The extensions' own items come with the plug-ins.
    item(kMenuExtensions, text(1258), false);
    item(kMenuQuarantine, text(1259), m.rowItems);
    item(kMenuIgnore, text(1260), m.rowItems);
  }
  menu.AddSeparator();
  item(kMenuJumpToKey, text(1261), m.jumpToKey);
  item(kMenuBookmarks, text(1262), m.rowItems);
  if (!ignorePage) {
    item(kMenuProperties, text(1263), m.explorer);
    item(kMenuExplore, text(1264), m.explorer);
  }
  menu.AddSeparator();
  item(kMenuHtml, text(1265), m.rowItems);
  item(kMenuText, text(1266), m.rowItems);
  item(kMenuPrint, text(1267), m.rowItems);
  menu.AddSeparator();
  item(kMenuHelp, text(1268), true);
  menu.Popup(MainWindow(), x, y);
}

void WindowHost::ListCommand(MainPage page, int command, int focused) {
  if (command == kMenuHelp) {
    OpenManual();
    return;
  }
  if (page == MainPage::Quarantine) {
    const int selected = core_->SelectedRow(page);
    switch (command) {
      case kMenuArchiveContents: QuarantineCommandOn(QuarantineCommand::kView, selected); break;
      case kMenuRestore: QuarantineCommandOn(QuarantineCommand::kRestore, selected); break;
      case kMenuDeleteArchive: QuarantineCommandOn(QuarantineCommand::kDelete, selected); break;
      case kMenuDeleteAllArchives:
        if (scanner_->DeleteAllArchives()) QuarantineListChanged(scanner_->ListQuarantine());
        break;
      default: break;
    }
    return;
  }
  ObjectView* view = ObjectViewOf(page);
  if (view == nullptr) return;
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
    case kMenuQuarantine:
      if (page == MainPage::Results) (void)RunResultOperation(ListOperation::kQuarantine);
      break;
    case kMenuIgnore:
      if (page == MainPage::Results) {
        (void)RunResultOperation(ListOperation::kIgnore);
        RefreshState();
      }
      break;
    case kMenuRemoveFromIgnore:
      if (page == MainPage::IgnoreList) RemoveCheckedIgnoreEntries();
      break;
    case kMenuJumpToKey:
      if (hasFocus && view->Row(focused).imageKind < 3) JumpToKey(view->Row(focused));
      break;
    case kMenuProperties:
    case kMenuExplore:
      if (hasFocus && view->Row(focused).imageKind > 2) {
        const std::string path = ObjectPath(*view->Row(focused).object);
        if (command == kMenuProperties) {
          ShellVerb(MainWindow(), "properties", path);
        } else {
          const size_t slash = path.find_last_of('\\');
          ShellVerb(MainWindow(), "explore", slash == std::string::npos ? path : path.substr(0, slash + 1));
        }
      }
      break;
    case kMenuBookmarks: ExportBookmarks(page); break;
    case kMenuHtml:
    case kMenuText:
    case kMenuPrint: ExportReport(page, command); break;
    default: break;
  }
  if (core_) InvalidateRect(core_->PageList(page).Handle(), nullptr, TRUE);
}

void WindowHost::PassChecks() {
  const tbotlist& result = scanner_->lists().result;
  std::unordered_map<const tbot*, int> index;
  for (int i = 0; i < result.Count(); ++i) {
    index[result.Items(i)] = i;
    scanner_->SetResultChecked(i, false);
  }
  for (const tbot* object : results_.CheckedObjects()) {
    auto found = index.find(object);
    if (found != index.end()) scanner_->SetResultChecked(found->second, true);
  }
}

bool WindowHost::RunResultOperation(ListOperation operation) {
  PassChecks();
  const bool remove = operation == ListOperation::kRemove;
  if (remove) SendMonitorCommand(MonitorCommand::kPause);
  bool done = false;
  try {
    done = scanner_->RunListOperation(operation);
  } catch (...) {
    if (remove) SendMonitorCommand(MonitorCommand::kResume);
    BuildResults();
    throw;
  }
  if (remove) SendMonitorCommand(MonitorCommand::kResume);
  // The rows refer to the result list's records: built again before any paints.
  BuildResults();
  QuarantineListChanged(scanner_->ListQuarantine());
  if (core_) core_->RefreshList();
  return done;
}

void WindowHost::RemoveCheckedIgnoreEntries() {
  // The view's rows in build order are the ignore list's entries in order.
  const tbotlist& ignore = scanner_->lists().ignore;
  std::unordered_map<const tbot*, int> index;
  for (int i = 0; i < ignore.Count(); ++i) index[ignore.Items(i)] = i;
  std::vector<IgnoreViewRow> rows;
  for (int i = 0; i < ignore.Count(); ++i) rows.push_back({i, false});
  for (const tbot* object : ignoreView_.CheckedObjects()) {
    auto found = index.find(object);
    if (found != index.end()) rows[size_t(found->second)].checked = true;
  }
  (void)scanner_->RemoveFromIgnoreList(rows);
  BuildList(MainPage::IgnoreList);
  RefreshState();
  core_->RefreshList();
}

void WindowHost::QuarantineCommandOn(QuarantineCommand command, int shown) {
  if (shown < 0 || shown >= quarantineView_.RowCount()) return;
  // The shown row names the archive; the listing holds it by file name.
  const std::string name = quarantineView_.Row(shown).fileName;
  int entry = -1;
  for (size_t i = 0; i < quarantine_.entries.size(); ++i)
    if (quarantine_.entries[i].fileName == name) entry = int(i);
  const ArchiveListing listing = scanner_->QuarantineAction(command, quarantine_, entry);
  QuarantineListChanged(listing);
}

void WindowHost::ShowDetails(MainPage page, int row) {
  const ObjectView* view = ObjectViewOf(page);
  if (view == nullptr || row < 0 || row >= view->RowCount() || NobodyWatches()) return;
  const tbot& object = *view->Row(row).object;
  ObjectDetailValues values;
  values.vendor = std::string(view->Family(row));
  values.category = std::string(view->Category(row));
  values.objectType = std::string(view->Type(row));
  values.size = "-";
  values.lastActivity = "-";
  values.comment = std::string(view->Comment(row));
  values.objType = object.ObjType;
  values.location = object.Location.str();
  values.valueName = object.ValueName.str();
  values.match = object.Match.str();
  values.risk = object.Risk;
  values.description = ObjectDescription{"No Detail Information Available.", ""};
  details_ = std::make_unique<DetailWindow>(
      scanner_->texts(), skin_.colors, [this](const std::string& topic) { ShowHelp(topic); },
      [this](const std::string& address) {
        ShellExecuteA(MainWindow(), "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      });
  if (!details_->Open(MainWindow(), values)) details_.reset();
}

std::string WindowHost::AskSavePath(const char* title, const char* filter, const char* extension) {
  if (!exportPath_.empty()) return exportPath_;
  char file[MAX_PATH] = "";
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = MainWindow();
  dialog.lpstrTitle = title;
  dialog.lpstrFilter = filter;
  dialog.lpstrFile = file;
  dialog.nMaxFile = sizeof file;
  dialog.lpstrDefExt = extension;
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  return GetSaveFileNameA(&dialog) ? std::string(file) : std::string();
}

void WindowHost::ExportReport(MainPage page, int command) {
  const ObjectView* view = ObjectViewOf(page);
  if (view == nullptr || view->RowCount() == 0) return;
  const TextTable& t = scanner_->texts();
  std::vector<std::string> captions;
  for (int id = 1126; id <= 1131; ++id) captions.push_back(t.Get(TextSection::Core, id));
  if (page == MainPage::IgnoreList) captions.push_back("Date Added");
  const std::string title =
      ReportTitle(t.Get(TextSection::Core, page == MainPage::Results ? 1250 : 1251), NowText());
  const ReportTable table = view->AsReportTable(captions);
  if (command == kMenuPrint) {
    if (!PrintLines(MainWindow(), title, TextReportLines(table, title)))
      ShowMessage(MessageKind::Warning, "Error printing Orvane log-file.");
    return;
  }
  const bool html = command == kMenuHtml;
  const std::string path =
      html ? AskSavePath(kReportDialogTitle, "HyperText markup language document (*.htm)\0*.HTM\0", "htm")
           : AskSavePath(kReportDialogTitle, "Text document (*.txt)\0*.TXT\0", "txt");
  if (path.empty()) return;
  const std::vector<std::string> lines = html ? HtmlReportLines(table, title) : TextReportLines(table, title);
  if (!WriteWholeFile(path, ReportFileBytes(lines)))
    ShowMessage(MessageKind::Error, "Cannot write " + path);
}

void WindowHost::ExportBookmarks(MainPage page) {
  const ObjectView* view = ObjectViewOf(page);
  if (view == nullptr) return;
  const BookmarkLines bookmarks = RegistryBookmarkLines(view->BookmarkRows(), NowText());
  if (bookmarks.lines.empty()) {
    ShowMessage(MessageKind::Warning,
                "No registry keys selected.<br>To export a registry-bookmark file, select at least one "
                "registry key or value.");
    return;
  }
  const std::string path =
      AskSavePath("Export registry bookmarkfile", "Keyvista Registrybookmarkfile (*.BKM)\0*.bkm\0", "bkm");
  if (path.empty()) return;
  if (!WriteWholeFile(path, ReportFileBytes(bookmarks.lines)))
    ShowMessage(MessageKind::Error, "Cannot write " + path);
}

void WindowHost::JumpToKey(const ObjectRow& row) {
  HWND viewer = FindWindowA(kRegistryViewerClass, nullptr);
  const std::string& program = scanner_->settings().kvPath;
  if (viewer == nullptr && !program.empty()) {
    // The configured viewer is the program started; "/orvcall" its one parameter.
    ShellExecuteA(MainWindow(), "open", program.c_str(), "/orvcall", nullptr, SW_SHOWNORMAL);
    Sleep(10);
    viewer = FindWindowA(kRegistryViewerClass, nullptr);
  }
  if (viewer == nullptr) return;
  std::string key = std::string(RootName(row.object->RootKey)) + "\\" + row.object->Location.str();
  COPYDATASTRUCT data{};
  data.dwData = 0;
  data.cbData = DWORD(key.size() + 1);
  data.lpData = &key[0];
  SendMessageA(viewer, WM_COPYDATA, WPARAM(MainWindow()), LPARAM(&data));
}

}  // namespace orv::win
