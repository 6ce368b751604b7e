/*
 * Shows the top-level windows' processes in one list and the focused process's modules in a second
 * list, with buttons, popup menus and keyboard shortcuts to refresh, examine, export and
 * terminate. ListWindows enumerates the top-level windows, filters them, joins each one with a
 * process snapshot into processes_, reloads the icons and empties the module list. Focusing a
 * process row fills modules_ through ListModules, and modulesOf_ records which process row the
 * module list belongs to. Both list views draw their cells, pictures, bold rows and colours by row
 * index from processes_ and modules_, so SetRowCount follows every rebuild of those vectors.
 * Closing the window only hides it.
 */
#include "ui/win32/processwatch.h"

#include <shellapi.h>

#include <algorithm>

#include "platform/processes.h"
#include "platform/system.h"
#include "ui/win32/listpages.h"

namespace orv::win {
namespace {

// The starting size, centred on the owner by Create; after that Layout follows whatever client
// size the window has.
constexpr int kWidth = 920, kHeight = 600;

std::vector<ModuleEntry> ModuleSnapshot(uint32_t processId) { return MachineProcesses().Modules(processId); }

// The first module of the snapshot is taken as the program file; the result is an empty string
// when the snapshot lists no modules.
std::string ProcessExePath(uint32_t processId) {
  const std::vector<ModuleEntry> modules = ModuleSnapshot(processId);
  return modules.empty() ? std::string() : modules.front().path;
}

// Passed to CollectWindow through EnumWindows' LPARAM; visibleOnly is the filter check box's state
// at the moment of listing.
struct Collected {
  std::vector<TopWindow> windows;
  bool visibleOnly;
};

// Runs once per top-level window. The owner, visibility and tool-window flags are filled first so
// that TakenByProcessList can reject a window before its title, class and process are read. It
// returns TRUE in every case, so the enumeration goes on past rejected windows.
BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM data) {
  auto& c = *reinterpret_cast<Collected*>(data);
  TopWindow w;
  w.handle = uint64_t(reinterpret_cast<uintptr_t>(hwnd));
  const HWND owner = GetWindow(hwnd, GW_OWNER);
  // An owner that is the desktop window counts the same as no owner.
  w.ownerless = owner == nullptr || owner == GetDesktopWindow();
  w.visible = IsWindowVisible(hwnd) != FALSE;
  w.toolWindow = (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
  if (!TakenByProcessList(w, c.visibleOnly)) return TRUE;
  // Another process's title is read without a message, so that a window
  // that does not answer cannot stop the list.
  char text[129] = "";
  // The buffer holds 128 characters and the terminator, so a longer title is cut short.
  GetWindowTextA(hwnd, text, sizeof text);
  w.title = text;
  char className[256] = "";
  GetClassNameA(hwnd, className, sizeof className);
  w.className = className;
  DWORD processId = 0;
  // The return value is the thread id; the process id comes back through the out parameter.
  w.threadId = GetWindowThreadProcessId(hwnd, &processId);
  w.processId = processId;
  c.windows.push_back(w);
  return TRUE;
}

// All columns are added first, then only the flagged ones get centred. Index i is used as the list
// column of columns[i], so the columns must go in in order. The mask names only the format, so
// captions and widths stay as added.
void AddColumns(ListView& list, const std::vector<WatchColumn>& columns) {
  for (const WatchColumn& column : columns) list.AddColumn(column.caption, column.width);
  for (size_t i = 0; i < columns.size(); ++i) {
    if (!columns[i].centred) continue;
    LVCOLUMNA c{};
    c.mask = LVCF_FMT;
    c.fmt = LVCFMT_CENTER;
    SendMessageA(list.Handle(), LVM_SETCOLUMNA, WPARAM(i), LPARAM(&c));
  }
}

// The search starts before the first row; the result is -1 when no row has the focus.
int FocusedRow(const ListView& list) {
  return int(SendMessageA(list.Handle(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
}

// Only the bits in `mask` change; row -1 applies the change to every row of the list.
void SetRowState(ListView& list, int row, UINT state, UINT mask) {
  LVITEMA item{};
  item.stateMask = mask;
  item.state = state;
  SendMessageA(list.Handle(), LVM_SETITEMSTATE, WPARAM(row), LPARAM(&item));
}

// `row` becomes the one selected row, and with `focus` the focused one.
void SelectRow(ListView& list, int row, bool focus) {
  // The selection is cleared from every row first, so `row` ends as the only selected one.
  SetRowState(list, -1, 0, LVIS_SELECTED);
  // The same bits serve as state and mask, so they are set. Without `focus` the focus stays on the
  // row that had it.
  const UINT mask = LVIS_SELECTED | (focus ? LVIS_FOCUSED : 0);
  SetRowState(list, row, mask, mask);
  // FALSE asks for the whole row to be visible, not just part of it.
  SendMessageA(list.Handle(), LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
}

// Scrolls `row` into the middle of the view, as far as the list goes.
void CentreRow(ListView& list, int row) {
  HWND h = list.Handle();
  SendMessageA(h, LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
  RECT r{};
  r.left = LVIR_BOUNDS;
  // The row's rectangle gives the line height; a row that does not exist leaves the view as it is.
  if (!SendMessageA(h, LVM_GETITEMRECT, WPARAM(row), LPARAM(&r))) return;
  const int top = int(SendMessageA(h, LVM_GETTOPINDEX, 0, 0));
  const int perPage = int(SendMessageA(h, LVM_GETCOUNTPERPAGE, 0, 0));
  // Example: 20 rows per page, row 30 brought to the bottom so the top is 11: 30 - 11 - 10 = 9
  // lines, scrolled as 9 line heights in pixels, which puts the top at 20 and row 30 at the tenth
  // place. The list stops scrolling at its ends.
  const int lines = row - top - perPage / 2;
  if (lines != 0) SendMessageA(h, LVM_SCROLL, 0, LPARAM(lines * (r.bottom - r.top)));
}

// Each call searches after the row found last, so the rows come in ascending order and the loop
// ends at -1.
std::vector<int> SelectedRows(const ListView& list) {
  std::vector<int> rows;
  for (int row = -1;;) {
    row = int(SendMessageA(list.Handle(), LVM_GETNEXTITEM, WPARAM(row), LVNI_SELECTED));
    if (row < 0) return rows;
    rows.push_back(row);
  }
}

// The small icon of a program file: the shell's on the NT family, the
// file's first icon where the shell has none and on the other family. Null
// when there is none; the caller destroys it.
HICON ProgramIcon(const std::string& path, bool ntFamily) {
  if (ntFamily) {
    SHFILEINFOA info{};
    // A non-zero result with an icon handle counts as success; that icon belongs to the caller.
    if (SHGetFileInfoA(path.c_str(), 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON) != 0 &&
        info.hIcon != nullptr)
      return info.hIcon;
  }
  // Index 0 asks for the file's first icon; a null result means the file has none.
  HICON icon = ExtractIconA(Instance(), path.c_str(), 0);
  // 1: the file is no program, library or icon file.
  return icon == reinterpret_cast<HICON>(1) ? nullptr : icon;
}

// The program's own "ORVANE" icon at 16 by 16, else the system's application icon. Both are loaded
// shared, so the caller must not destroy them.
HICON DefaultProgramIcon() {
  auto icon = static_cast<HICON>(LoadImageA(Instance(), "ORVANE", IMAGE_ICON, 16, 16, LR_SHARED));
  if (icon == nullptr)
    icon = static_cast<HICON>(
        LoadImageA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION), IMAGE_ICON, 16, 16, LR_SHARED));
  return icon;
}

}  // namespace

// The texts start from a default-constructed table until ApplyTexts. The colours are set before
// Create, so the window's background already has the frame colour.
Tpprocwin::Tpprocwin(const ColorSet& colors, ProcessWatchActions& actions)
    : actions_(actions), texts_(WatchTextsOf(TextTable())) {
  SetColors(colors);
  SetBackground(Rgb(colors[SkinColor::Frameback]));
}

Tpprocwin::~Tpprocwin() {
  // The menus go before the submenus they hold; the list lets go of the
  // pictures, which are the window's.
  processMenu_.reset();
  moduleMenu_.reset();
  if (processList_ != nullptr && processList_->Handle() != nullptr) processList_->SetImages(nullptr);
  Destroy();
  // The image list goes only after the window and the list have let go of it.
  if (icons_ != nullptr) ImageList_Destroy(icons_);
}

// The order matters: the controls exist before the hints are created, ShowTexts gives them
// captions, hints and the menus, and Layout then positions them. When the window cannot be made,
// no control is created.
bool Tpprocwin::Create(HWND owner) {
  if (!CreateWindowAt("Process-watch", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, CentredOn(owner, kWidth, kHeight),
                      owner))
    return false;
  CreateControls();
  hints_.Create(hwnd_);
  ShowTexts();
  Layout();
  return true;
}

// Every control starts with an empty rectangle and most with no caption; Layout and ShowTexts fill
// both in later. The filter starts checked.
void Tpprocwin::CreateControls() {
  const Fonts& fonts = SharedFonts();
  const ColorSet& c = Colors();
  const COLORREF back = Rgb(c[SkinColor::Frameback]);
  auto& header = Add<Label>();
  header.Create(*this, kHeaderId, "", PixelRect{});
  header.SetFont(fonts.header);
  header.SetColors(Rgb(c[ColorOf(ScannerElement::SectionHeadline)]), back);
  auto& help = Add<Button>();
  help.Create(*this, kHelpId, "?", PixelRect{});
  filter_ = &Add<CheckBox>();
  filter_->Create(*this, kFilterId, "", PixelRect{});
  filter_->SetColors(Rgb(c[ColorOf(ScannerElement::Label)]), back);
  filter_->SetChecked(true);
  Add<Button>().Create(*this, kRefreshId, "", PixelRect{});
  Add<Button>().Create(*this, kExamineId, "", PixelRect{});
  Add<Button>().Create(*this, kTerminateId, "", PixelRect{});

  processList_ = &Add<ListView>();
  // Rows outside processes_ give an empty cell.
  processList_->Create(*this, kProcessListId, PixelRect{}, [this](int row, int column) {
    return row >= 0 && size_t(row) < processes_.size() ? processes_[size_t(row)].Cell(column) : std::string();
  });
  AddColumns(*processList_, ProcessColumns());
  ListView::Handlers processHandlers;
  processHandlers.sort = [this](int column) { SortList(true, column); };
  // -1 means no picture: icons are off or the row is outside processes_. Otherwise the value
  // indexes the image list built by LoadIcons.
  processHandlers.image = [this](int row) {
    return showIcons_ && row >= 0 && size_t(row) < processes_.size() ? processes_[size_t(row)].icon : -1;
  };
  processHandlers.textColor = [this](int row, bool selected) { return RowColor(true, row, selected); };
  processList_->SetHandlers(std::move(processHandlers));

  moduleList_ = &Add<ListView>();
  moduleList_->Create(*this, kModuleListId, PixelRect{}, [this](int row, int column) {
    return row >= 0 && size_t(row) < modules_.size() ? modules_[size_t(row)].Cell(column) : std::string();
  });
  AddColumns(*moduleList_, ModuleColumns());
  ListView::Handlers moduleHandlers;
  moduleHandlers.sort = [this](int column) { SortList(false, column); };
  // Boldness comes from the row's mark as for an unselected row.
  moduleHandlers.bold = [this](int row) {
    return row >= 0 && size_t(row) < modules_.size() && RowLook(false, modules_[size_t(row)].mark, false).bold;
  };
  moduleHandlers.textColor = [this](int row, bool selected) { return RowColor(false, row, selected); };
  moduleList_->SetHandlers(std::move(moduleHandlers));

  OnCommand(kHelpId, [this] { actions_.ShowHelp("ProcessWatch"); });
  OnCommand(kFilterId, [this] { ListWindows(); });
  OnCommand(kRefreshId, [this] { ListWindows(); });
  OnCommand(kExamineId, [this] { ExamineAll(); });
  OnCommand(kTerminateId, [this] { TerminateFocused(); });
  // Examining modules from the module menu clears soundPlayed_, so this run can play the alert
  // again.
  OnCommand(kExamineModulesCommand + kModuleMenuOffset, [this] {
    soundPlayed_ = false;
    ExamineModules();
  });
  // Both lists register the same commands, the module list's shifted by kModuleMenuOffset. Each
  // lambda captures processList by value, so it acts on its own list.
  for (bool processList : {true, false}) {
    const int offset = processList ? 0 : kModuleMenuOffset;
    OnCommand(kRefreshCommand + offset, [this] { ListWindows(); });
    OnCommand(kPropertiesCommand + offset, [this, processList] {
      const std::string path = FocusedFile(processList);
      if (!path.empty()) actions_.ShowProperties(path);
    });
    OnCommand(kFolderCommand + offset, [this, processList] {
      const std::string path = FocusedFile(processList);
      if (!path.empty()) actions_.OpenFolder(path);
    });
    OnCommand(kHtmlCommand + offset, [this, processList] { Export(processList, WatchExport::Html); });
    OnCommand(kTextCommand + offset, [this, processList] { Export(processList, WatchExport::Text); });
    OnCommand(kPrintCommand + offset, [this, processList] { Export(processList, WatchExport::Print); });
    OnCommand(kManualCommand + offset, [this] { actions_.OpenManual(); });
  }
  OnNotify(kProcessListId, [this](NMHDR& header) -> LRESULT {
    if (header.code == LVN_ITEMCHANGED) {
      // A row newly focused lists its modules (not the same process's row
      // again after sorting).
      const auto& change = reinterpret_cast<NMLISTVIEW&>(header);
      if ((change.uNewState & LVIS_FOCUSED) && !(change.uOldState & LVIS_FOCUSED) && change.iItem != modulesOf_)
        ListModules(change.iItem);
    } else if (header.code == NM_RCLICK) {
      POINT p;
      GetCursorPos(&p);
      // The menu opens at the cursor, in screen coordinates.
      PopupMenu(true, p.x, p.y);
    } else if (header.code == LVN_KEYDOWN) {
      KeyDown(true, reinterpret_cast<NMLVKEYDOWN&>(header).wVKey);
    }
    return 0;
  });
  OnNotify(kModuleListId, [this](NMHDR& header) -> LRESULT {
    if (header.code == NM_RCLICK) {
      POINT p;
      GetCursorPos(&p);
      PopupMenu(false, p.x, p.y);
    } else if (header.code == LVN_KEYDOWN) {
      KeyDown(false, reinterpret_cast<NMLVKEYDOWN&>(header).wVKey);
    }
    return 0;
  });
}

// Rows outside the vectors give CLR_DEFAULT. Other rows take the text colour RowLook picks for
// their mark and selection, looked up in the colour set.
COLORREF Tpprocwin::RowColor(bool processList, int row, bool selected) const {
  const size_t count = processList ? processes_.size() : modules_.size();
  if (row < 0 || size_t(row) >= count) return CLR_DEFAULT;
  const int mark = processList ? processes_[size_t(row)].mark : modules_[size_t(row)].mark;
  return Rgb(Colors()[RowLook(processList, mark, selected).text]);
}

// The texts are stored at any time; the controls change only once the window exists, because
// Create calls ShowTexts itself.
void Tpprocwin::ApplyTexts(const TextTable& texts) {
  texts_ = WatchTextsOf(texts);
  if (hwnd_ != nullptr) ShowTexts();
}

// Ends by rebuilding the menus, whose captions are read from texts_.
void Tpprocwin::ShowTexts() {
  const WatchTexts& t = texts_;
  ControlById(kHeaderId)->SetText(t.header);
  filter_->SetText(t.filter);
  ControlById(kRefreshId)->SetText(t.refresh);
  ControlById(kExamineId)->SetText(t.examineAll);
  ControlById(kTerminateId)->SetText(t.terminate);
  hints_.Set(processList_->Handle(), t.processSnapshot);
  hints_.Set(moduleList_->Handle(), t.moduleSnapshot);
  hints_.Set(filter_->Handle(), t.filterHint);
  hints_.Set(ControlById(kRefreshId)->Handle(), t.refreshHint);
  hints_.Set(ControlById(kExamineId)->Handle(), t.examineHint);
  hints_.Set(ControlById(kTerminateId)->Handle(), t.terminateHint);
  BuildMenus();
}

// The Ctrl key's state is read as it is when the key message is handled. F5 and Ctrl+T do the same
// from either list, so Ctrl+T in the module list still terminates the focused process.
void Tpprocwin::KeyDown(bool processList, WORD key) {
  const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  if (key == VK_F5) {
    ListWindows();
  } else if (control && key == 'T') {
    TerminateFocused();
  } else if (control && (key == 'N' || key == 'P')) {
    // The next or previous marked row of that list gets the focus.
    ListView& list = processList ? *processList_ : *moduleList_;
    std::vector<int> marks;
    if (processList)
      for (const ProcessRow& row : processes_) marks.push_back(row.mark);
    else
      for (const ModuleRow& row : modules_) marks.push_back(row.mark);
    // The marks are copied into plain ints in row order; a negative answer means there is no
    // marked row in that direction and nothing changes.
    const int row = NextMarkedRow(marks, FocusedRow(list), key == 'N');
    if (row < 0) return;
    SelectRow(list, row, true);
    SetFocus(list.Handle());
  }
}

// Each entry gets one command per list, at kProcessExtensionId or kModuleExtensionId plus its tag.
// Before the window exists, the menus are left for Create to build.
void Tpprocwin::SetExtensions(const std::vector<ExtensionEntry>& entries) {
  extensions_ = entries;
  for (const ExtensionEntry& entry : entries) {
    const int tag = entry.tag;
    for (bool processList : {true, false})
      OnCommand((processList ? kProcessExtensionId : kModuleExtensionId) + tag, [this, tag, processList] {
        const std::string path = FocusedFile(processList);
        if (!path.empty()) actions_.RunExtension(tag, path);
      });
  }
  if (hwnd_ != nullptr) BuildMenus();
}

// The main menus are dropped before the extension submenus are replaced, because the main menus
// hold those submenus.
void Tpprocwin::BuildMenus() {
  processMenu_.reset();
  moduleMenu_.reset();
  processExtensions_ = std::make_unique<OwnerDrawnMenu>();
  moduleExtensions_ = std::make_unique<OwnerDrawnMenu>();
  for (const ExtensionEntry& entry : extensions_) {
    processExtensions_->Add(kProcessExtensionId + entry.tag, entry.caption);
    moduleExtensions_->Add(kModuleExtensionId + entry.tag, entry.caption);
  }
  const WatchTexts& t = texts_;
  auto build = [&](OwnerDrawnMenu& extensions, bool processList) {
    const int offset = processList ? 0 : kModuleMenuOffset;
    auto menu = std::make_unique<OwnerDrawnMenu>();
    if (processList) {
      // The process menu uses the buttons' own ids, so a menu item runs the same handler as its
      // button.
      menu->Add(kExamineId, t.examineAll);
      menu->Add(kTerminateId, t.terminate);
    } else {
      menu->Add(kExamineModulesCommand + offset, t.examineModules);
    }
    menu->Add(kRefreshCommand + offset, t.refresh);
    menu->AddSeparator();
    // The third argument says whether there are any extensions.
    menu->AddSubmenu(t.extensions, extensions.Handle(), !extensions_.empty());
    menu->Add(kPropertiesCommand + offset, t.properties);
    menu->Add(kFolderCommand + offset, t.folder);
    menu->AddSeparator();
    menu->Add(kHtmlCommand + offset, t.html);
    menu->Add(kTextCommand + offset, t.text);
    menu->Add(kPrintCommand + offset, t.print);
    menu->AddSeparator();
    menu->Add(kManualCommand + offset, t.help);
    return menu;
  };
  processMenu_ = build(*processExtensions_, true);
  moduleMenu_ = build(*moduleExtensions_, false);
}

std::string Tpprocwin::MenuCaption(bool processList, int command) const {
  const OwnerDrawnMenu& menu = processList ? *processMenu_ : *moduleMenu_;
  return menu.Caption(command);
}

void Tpprocwin::PopupMenu(bool processList, int x, int y) {
  (processList ? processMenu_ : moduleMenu_)->Popup(hwnd_, x, y);
}

// LayOutProcessWatch computes every rectangle from the client size; the last columns are fitted
// after the lists have their new sizes.
void Tpprocwin::Layout() {
  const SIZE client = ClientSize();
  const WatchLayout l = LayOutProcessWatch(client.cx, client.cy);
  ControlById(kHeaderId)->Move(l.header);
  ControlById(kHelpId)->Move(l.help);
  ControlById(kFilterId)->Move(l.filter);
  ControlById(kRefreshId)->Move(l.refresh);
  ControlById(kExamineId)->Move(l.examine);
  ControlById(kTerminateId)->Move(l.terminate);
  processList_->Move(l.processList);
  moduleList_->Move(l.moduleList);
  FitLastColumns();
}

void Tpprocwin::FitLastColumns() {
  // The last column of each list takes the spare width (less a scroll bar's
  // when the rows need one).
  SendMessageA(processList_->Handle(), LVM_SETCOLUMNWIDTH, WPARAM(ProcessColumns().size() - 1),
               LVSCW_AUTOSIZE_USEHEADER);
  SendMessageA(moduleList_->Handle(), LVM_SETCOLUMNWIDTH, WPARAM(ModuleColumns().size() - 1),
               LVSCW_AUTOSIZE_USEHEADER);
}

// Only the first showing lists the windows, with the filter checked, and focuses row 0. Later
// showings bring the window forward with the lists as they were left.
void Tpprocwin::Show() {
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  if (!firstShow_) return;
  firstShow_ = false;
  filter_->SetChecked(true);
  ListWindows();
  if (!processes_.empty()) FocusProcess(0);
}

void Tpprocwin::ListWindows() {
  HCURSOR old = SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
  // The filter's state is read once, so a whole listing uses the same rule.
  Collected collected{{}, filter_->Checked()};
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&collected));
  const std::vector<ProcessEntry> entries = MachineProcesses().Snapshot();
  std::vector<SnapshotProcess> snapshot;
  for (const ProcessEntry& e : entries)
    snapshot.push_back({e.processId, e.threads, e.parentProcessId, e.basePriority, e.exePath});
  processes_.clear();
  for (const TopWindow& w : collected.windows)
    processes_.push_back(MakeProcessRow(w, snapshot, ProcessExePath(w.processId)));
  LoadIcons();
  // The new rows start with no focus and no selection.
  SetRowState(*processList_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  // The row count is set only after processes_ and the icon indexes are complete, because the list
  // reads both by row.
  processList_->SetRowCount(int(processes_.size()));
  modules_.clear();
  modulesOf_ = -1;
  // The module list is emptied and modulesOf_ is reset to -1, so the next focused row lists its
  // modules even if it has the same index as before.
  moduleList_->SetRowCount(0);
  FitLastColumns();
  SetCursor(old);
}

void Tpprocwin::LoadIcons() {
  if (!showIcons_) return;
  // Emptied by making it anew: the list and its header show the new one.
  HIMAGELIST fresh = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, int(processes_.size()) + 1, 16);
  if (fresh == nullptr) return;
  processList_->SetImages(fresh);
  const HWND header = ListView_GetHeader(processList_->Handle());
  SendMessageA(header, HDM_SETIMAGELIST, 0, LPARAM(fresh));
  if (icons_ != nullptr) {
    // The old list is destroyed only after the list view and its header have the new one.
    ImageList_Destroy(icons_);
  } else {
    // The first column's header shows the default program icon.
    HDITEMA item{};
    item.mask = HDI_FORMAT;
    SendMessageA(header, HDM_GETITEMA, 0, LPARAM(&item));
    item.mask = HDI_FORMAT | HDI_IMAGE;
    item.fmt |= HDF_IMAGE;
    item.iImage = 0;
    SendMessageA(header, HDM_SETITEMA, 0, LPARAM(&item));
  }
  icons_ = fresh;
  // Appended first, so it gets index 0, which serves both as the rows' fallback and as the
  // header's picture.
  ImageList_ReplaceIcon(icons_, -1, DefaultProgramIcon());
  const bool nt = MachineSystem().IsNtFamily();
  for (ProcessRow& row : processes_) {
    row.icon = 0;
    if (row.path.empty() || row.path == "??") continue;
    HICON icon = ProgramIcon(row.path, nt);
    if (icon == nullptr) continue;
    // -1 appends the icon; a failed append returns -1 and the row falls back to the default icon.
    row.icon = ImageList_ReplaceIcon(icons_, -1, icon);
    if (row.icon < 0) row.icon = 0;
    // The image list keeps its own copy, so the extracted icon is destroyed at once.
    DestroyIcon(icon);
  }
}

// modulesOf_ is set even for a row outside processes_; the module list is then empty. The process
// list is repainted afterwards.
void Tpprocwin::ListModules(int processRow) {
  modules_.clear();
  modulesOf_ = processRow;
  // The snapshot is read whole before the rows are made, so making them
  // needs no pause for other messages.
  if (processRow >= 0 && size_t(processRow) < processes_.size())
    for (const ModuleEntry& m : ModuleSnapshot(processes_[size_t(processRow)].id)) modules_.push_back(MakeModuleRow(m));
  SetRowState(*moduleList_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  moduleList_->SetRowCount(int(modules_.size()));
  FitLastColumns();
  InvalidateRect(processList_->Handle(), nullptr, TRUE);
}

int Tpprocwin::FocusedProcess() const { return FocusedRow(*processList_); }

void Tpprocwin::FocusProcess(int row) {
  SelectRow(*processList_, row, true);
  SetFocus(processList_->Handle());
  // Focusing the row that had the focus already lists nothing by itself.
  if (modulesOf_ != row) ListModules(row);
}

// A process's path is read again from its module snapshot at the time of the call; a module's
// comes from its row.
std::string Tpprocwin::FocusedFile(bool processList) const {
  if (processList) {
    const int row = FocusedRow(*processList_);
    if (row < 0 || size_t(row) >= processes_.size()) return std::string();
    return ProcessExePath(processes_[size_t(row)].id);
  }
  const int row = FocusedRow(*moduleList_);
  return row >= 0 && size_t(row) < modules_.size() ? modules_[size_t(row)].path : std::string();
}

// Only the process list shows progress, and only when the actions allow it. Each path lookup steps
// the progress once. ExamineRows fills one mark per row and returns the first marked row or a
// negative value. The alert sound plays at most once until soundPlayed_ is cleared.
int Tpprocwin::MarkedRowsFirst(bool processList) {
  const bool progress = processList && !actions_.ProgressSuppressed();
  if (progress) actions_.OpenProgress(ExaminationParts(processes_.size()), texts_.scanning);
  // The progress window goes whatever happens to the examination.
  struct Closer {
    ProcessWatchActions* actions;
    ~Closer() {
      if (actions != nullptr) actions->CloseProgress();
    }
  } closer{progress ? &actions_ : nullptr};
  // Sized to the current rows, so mark i belongs to row i of processes_ or modules_.
  std::vector<int> marks(processList ? processes_.size() : modules_.size());
  const auto pathOf = [&](int row) {
    if (progress) actions_.StepProgress();
    return processList ? ProcessExePath(processes_[size_t(row)].id) : modules_[size_t(row)].path;
  };
  const int first = ExamineRows(marks, pathOf, [this](const std::string& path) {
    return !path.empty() && actions_.IsKnownTarget(path);
  });
  for (size_t i = 0; i < marks.size(); ++i) {
    if (processList)
      processes_[i].mark = marks[i];
    else
      modules_[i].mark = marks[i];
  }
  if (first >= 0 && !soundPlayed_) {
    (void)actions_.PlayAlertSound();
    soundPlayed_ = true;
  }
  return first;
}

// With the filter unchecked, ListWindows lists hidden windows' processes too. ExamineProcesses
// ends by focusing the first marked process, which lists its modules. When no process is marked,
// the module list stays empty and ExamineModules finds nothing.
void Tpprocwin::ExamineAll() {
  soundPlayed_ = false;
  filter_->SetChecked(false);
  ExamineProcesses();
  ExamineModules();
}

// The windows are listed again first, so the marks land on fresh rows.
void Tpprocwin::ExamineProcesses() {
  HCURSOR old = SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
  ListWindows();
  const int first = MarkedRowsFirst(true);
  if (first >= 0) {
    CentreRow(*processList_, first);
    FocusProcess(first);
  }
  InvalidateRect(processList_->Handle(), nullptr, TRUE);
  SetCursor(old);
}

// The first marked module is selected but not focused, so the focus stays where it was.
void Tpprocwin::ExamineModules() {
  const int first = MarkedRowsFirst(false);
  if (first >= 0) {
    CentreRow(*moduleList_, first);
    SelectRow(*moduleList_, first, false);
  }
  InvalidateRect(moduleList_->Handle(), nullptr, TRUE);
}

// Example: order {2, 0, 1} gives moved {1, 2, 0}, so a row focused at 0 is focused at 1 after the
// sort. sort_ is shared by both lists.
void Tpprocwin::SortList(bool processList, int column) {
  ListView& list = processList ? *processList_ : *moduleList_;
  const int focused = FocusedRow(list);
  const std::vector<int> selected = SelectedRows(list);
  const std::vector<size_t> order =
      processList ? SortByColumn(processes_, column, sort_) : SortByColumn(modules_, column, sort_);
  // Focus and selection stay with their rows; the module list stays with its process.
  std::vector<int> moved(order.size());
  for (size_t to = 0; to < order.size(); ++to) moved[order[to]] = int(to);
  const auto movedRow = [&](int row) { return row >= 0 && size_t(row) < moved.size() ? moved[size_t(row)] : -1; };
  if (processList) modulesOf_ = movedRow(modulesOf_);
  SetRowState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  for (int row : selected)
    if (movedRow(row) >= 0) SetRowState(list, movedRow(row), LVIS_SELECTED, LVIS_SELECTED);
  if (movedRow(focused) >= 0) SetRowState(list, movedRow(focused), LVIS_FOCUSED, LVIS_FOCUSED);
  InvalidateRect(list.Handle(), nullptr, TRUE);
}

// An empty table exports nothing. Printing reports its failure as a warning. Otherwise exportPath_
// is used when set, else the user is asked, and a cancelled dialog ends the export. The title
// carries the focused process's module snapshot path and the current time.
void Tpprocwin::Export(bool processList, WatchExport kind) {
  const ReportTable table = processList ? ProcessReportTable(processes_) : ModuleReportTable(modules_);
  if (table.rows.empty()) return;
  const std::string title =
      SnapshotTitle(kind, processList, texts_, ModuleSnapshotPath(processes_, FocusedProcess()), NowText());
  const std::vector<std::string> lines = SnapshotReportLines(kind, table, title);
  if (kind == WatchExport::Print) {
    if (!PrintLines(hwnd_, title, lines)) actions_.ShowWarning(texts_.printError);
    return;
  }
  std::string path = exportPath_;
  if (path.empty())
    path = kind == WatchExport::Html
               ? AskSaveFile(hwnd_, "Export", "HyperText markup language document (*.htm)\0*.HTM\0", "htm")
               : AskSaveFile(hwnd_, "Export formatted report", "Text document (*.txt)\0*.TXT\0", "txt");
  if (path.empty()) return;
  if (!WriteWholeFile(path, ReportFileBytes(lines))) actions_.ShowWarning("Cannot write " + path);
}

// Nothing happens without a focused process or without the user's yes. The NT way is tried first
// and the legacy way only when it fails; the list is then rebuilt and row 0 focused either way.
void Tpprocwin::TerminateFocused() {
  const int row = FocusedRow(*processList_);
  if (row < 0 || size_t(row) >= processes_.size()) return;
  const ProcessRow& p = processes_[size_t(row)];
  if (!actions_.Ask(TerminateQuestion(p.path, texts_.terminateQuestion))) return;
  // The result is not shown: a process that survives stays in the list.
  orv::Processes& machine = MachineProcesses();
  if (!machine.TerminateNt(p.id)) (void)machine.TerminateLegacy(p.id);
  ListWindows();
  if (!processes_.empty()) FocusProcess(0);
}

LRESULT Tpprocwin::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // Sizes that arrive before the controls exist are ignored.
      if (processList_ != nullptr) Layout();
      return 0;
    case WM_CLOSE:
      // The window is kept for the next showing.
      ShowWindow(hwnd_, SW_HIDE);
      return 0;
    default:
      return Window::OnMessage(message, wParam, lParam);
  }
}

}  // namespace orv::win
