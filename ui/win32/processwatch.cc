#include "ui/win32/processwatch.h"

#include <algorithm>

#include "platform/processes.h"

namespace orv::win {
namespace {

constexpr int kWidth = 920, kHeight = 600;

PixelRect At(int left, int top, int width, int height) { return PixelRect{left, top, left + width, top + height}; }

std::vector<ModuleEntry> ModuleSnapshot(uint32_t processId) { return MachineProcesses().Modules(processId); }

std::string ProcessExePath(uint32_t processId) {
  const std::vector<ModuleEntry> modules = ModuleSnapshot(processId);
  return modules.empty() ? std::string() : modules.front().path;
}

struct Collected {
  std::vector<TopWindow> windows;
  bool visibleOnly;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM data) {
  auto& c = *reinterpret_cast<Collected*>(data);
  TopWindow w;
  w.handle = uint64_t(reinterpret_cast<uintptr_t>(hwnd));
  const HWND owner = GetWindow(hwnd, GW_OWNER);
  w.ownerless = owner == nullptr || owner == GetDesktopWindow();
  w.visible = IsWindowVisible(hwnd) != FALSE;
  w.toolWindow = (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
  if (!TakenByProcessList(w, c.visibleOnly)) return TRUE;
  // Another process's title is read without a message, so that a window
  // that does not answer cannot stop the list.
  char text[129] = "";
  GetWindowTextA(hwnd, text, sizeof text);
  w.title = text;
  char className[256] = "";
  GetClassNameA(hwnd, className, sizeof className);
  w.className = className;
  DWORD processId = 0;
  w.threadId = GetWindowThreadProcessId(hwnd, &processId);
  w.processId = processId;
  c.windows.push_back(w);
  return TRUE;
}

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

int FocusedRow(const ListView& list) {
  return int(SendMessageA(list.Handle(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
}

void SelectRow(ListView& list, int row, bool focus) {
  LVITEMA item{};
  item.stateMask = LVIS_SELECTED | (focus ? LVIS_FOCUSED : 0);
  item.state = item.stateMask;
  SendMessageA(list.Handle(), LVM_SETITEMSTATE, WPARAM(row), LPARAM(&item));
  SendMessageA(list.Handle(), LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
}

}  // namespace

Tpprocwin::Tpprocwin(const ColorSet& colors, ProcessWatchActions& actions) : actions_(actions) {
  SetColors(colors);
  SetBackground(Rgb(colors[SkinColor::Frameback]));
}

Tpprocwin::~Tpprocwin() {
  // The submenus belong to the menus they are in only while the window lives.
  for (auto* menu : {processMenu_.get(), moduleMenu_.get()})
    if (menu) RemoveMenu(menu->Handle(), 0, MF_BYPOSITION);
  Destroy();
}

bool Tpprocwin::Create(HWND owner) {
  if (!CreateWindowAt("Process-watch", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, CentredOn(owner, kWidth, kHeight),
                      owner))
    return false;
  CreateControls();
  SetExtensions({});
  Layout();
  return true;
}

void Tpprocwin::CreateControls() {
  const Fonts& fonts = SharedFonts();
  const ColorSet& c = Colors();
  const COLORREF back = Rgb(c[SkinColor::Frameback]);
  auto& header = Add<Label>();
  header.Create(*this, kHeaderId, "Orvane 6.0 Process-watch", PixelRect{});
  header.SetFont(fonts.header);
  header.SetColors(Rgb(c[ColorOf(ScannerElement::SectionHeadline)]), back);
  auto& help = Add<Button>();
  help.Create(*this, kHelpId, "?", PixelRect{});
  filter_ = &Add<CheckBox>();
  filter_->Create(*this, kFilterId, "Filter Visible Windows", PixelRect{});
  filter_->SetColors(Rgb(c[ColorOf(ScannerElement::Label)]), back);
  filter_->SetChecked(true);
  Add<Button>().Create(*this, kRefreshId, "Refresh", PixelRect{});
  Add<Button>().Create(*this, kExamineId, "Examine all", PixelRect{});
  Add<Button>().Create(*this, kTerminateId, "Terminate", PixelRect{});
  processList_ = &Add<ListView>();
  processList_->Create(*this, kProcessListId, PixelRect{}, [this](int row, int column) {
    return row >= 0 && size_t(row) < processes_.size() ? processes_[size_t(row)].Cell(column) : std::string();
  });
  processList_->SetRowImage([this](int row) {
    return row >= 0 && size_t(row) < processes_.size() ? processes_[size_t(row)].mark : -1;
  });
  AddColumns(*processList_, ProcessColumns());
  moduleList_ = &Add<ListView>();
  moduleList_->Create(*this, kModuleListId, PixelRect{}, [this](int row, int column) {
    return row >= 0 && size_t(row) < modules_.size() ? modules_[size_t(row)].Cell(column) : std::string();
  });
  moduleList_->SetRowImage([this](int row) {
    return row >= 0 && size_t(row) < modules_.size() ? modules_[size_t(row)].mark : -1;
  });
  AddColumns(*moduleList_, ModuleColumns());
  for (ListView* list : {processList_, moduleList_})
    SendMessageA(list->Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, 0);

  OnCommand(kHelpId, [this] { actions_.ShowHelp("ProcessWatch"); });
  OnCommand(kFilterId, [this] { ListWindows(); });
  OnCommand(kRefreshId, [this] { ListWindows(); });
  OnCommand(kRefreshCommand, [this] { ListWindows(); });
  OnCommand(kExamineId, [this] { ExamineAll(); });
  OnCommand(kExamineModulesCommand, [this] {
    soundPlayed_ = false;
    ExamineModules();
  });
  OnCommand(kTerminateId, [this] { TerminateFocused(); });
  OnNotify(kProcessListId, [this](NMHDR& header) -> LRESULT {
    if (header.code == LVN_ITEMCHANGED) {
      const auto& change = reinterpret_cast<NMLISTVIEW&>(header);
      if ((change.uNewState & LVIS_FOCUSED) && !(change.uOldState & LVIS_FOCUSED)) ListModules(change.iItem);
    } else if (header.code == NM_RCLICK) {
      POINT p;
      GetCursorPos(&p);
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
    const int row = NextMarkedRow(marks, FocusedRow(list), key == 'N');
    if (row < 0) return;
    SelectRow(list, row, true);
    SetFocus(list.Handle());
  }
}

void Tpprocwin::SetExtensions(const std::vector<ExtensionEntry>& entries) {
  processExtensions_ = std::make_unique<OwnerDrawnMenu>();
  moduleExtensions_ = std::make_unique<OwnerDrawnMenu>();
  for (const ExtensionEntry& entry : entries) {
    const int tag = entry.tag;
    processExtensions_->Add(kProcessExtensionId + tag, entry.caption);
    moduleExtensions_->Add(kModuleExtensionId + tag, entry.caption);
    for (bool processList : {true, false})
      OnCommand((processList ? kProcessExtensionId : kModuleExtensionId) + tag, [this, tag, processList] {
        const std::string path = FocusedFile(processList);
        if (!path.empty()) actions_.RunExtension(tag, path);
      });
  }
  auto build = [](OwnerDrawnMenu& extensions, bool processList) {
    auto menu = std::make_unique<OwnerDrawnMenu>();
    AppendMenuA(menu->Handle(), MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(extensions.Handle()), "Extensions");
    menu->AddSeparator();
    menu->Add(processList ? int(kExamineId) : int(kExamineModulesCommand),
              processList ? "Examine all" : "Examine Modules");
    if (processList) menu->Add(kTerminateId, "Terminate");
    menu->Add(kRefreshCommand, "Refresh");
    menu->AddSeparator();
    menu->Add(kPropertiesCommand + (processList ? 0 : 100), "Show properties in explorer");
    menu->Add(kFolderCommand + (processList ? 0 : 100), "Open folder in explorer");
    return menu;
  };
  processMenu_ = build(*processExtensions_, true);
  moduleMenu_ = build(*moduleExtensions_, false);
  for (bool processList : {true, false}) {
    const int offset = processList ? 0 : 100;
    OnCommand(kPropertiesCommand + offset, [this, processList] {
      const std::string path = FocusedFile(processList);
      if (!path.empty()) actions_.ShowProperties(path);
    });
    OnCommand(kFolderCommand + offset, [this, processList] {
      const std::string path = FocusedFile(processList);
      if (!path.empty()) actions_.OpenFolder(path);
    });
  }
}

HMENU Tpprocwin::ProcessMenu() { return processMenu_->Handle(); }
HMENU Tpprocwin::ModuleMenu() { return moduleMenu_->Handle(); }

void Tpprocwin::PopupMenu(bool processList, int x, int y) {
  (processList ? processMenu_ : moduleMenu_)->Popup(hwnd_, x, y);
}

void Tpprocwin::Layout() {
  const SIZE client = ClientSize();
  const int w = client.cx - 20;
  ControlById(kHeaderId)->Move(At(10, 8, w - 40, 24));
  ControlById(kHelpId)->Move(At(client.cx - 36, 8, 26, 24));
  ControlById(kFilterId)->Move(At(10, 40, 220, 22));
  ControlById(kRefreshId)->Move(At(client.cx - 330, 38, 100, 26));
  ControlById(kExamineId)->Move(At(client.cx - 220, 38, 100, 26));
  ControlById(kTerminateId)->Move(At(client.cx - 110, 38, 100, 26));
  const int top = 72, spare = client.cy - top - 10;
  const int upper = spare * 3 / 5;
  processList_->Move(At(10, top, w, upper - 6));
  moduleList_->Move(At(10, top + upper, w, spare - upper));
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

void Tpprocwin::Show() {
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  if (firstShow_) {
    firstShow_ = false;
    ListWindows();
  }
}

void Tpprocwin::ListWindows() {
  HCURSOR old = SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
  Collected collected{{}, filter_->Checked()};
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&collected));
  const std::vector<ProcessEntry> entries = MachineProcesses().Snapshot();
  std::vector<SnapshotProcess> snapshot;
  for (const ProcessEntry& e : entries)
    snapshot.push_back({e.processId, e.threads, e.parentProcessId, e.basePriority, e.exePath});
  processes_.clear();
  for (const TopWindow& w : collected.windows)
    processes_.push_back(MakeProcessRow(w, snapshot, ProcessExePath(w.processId)));
  processList_->SetRowCount(int(processes_.size()));
  modules_.clear();
  moduleList_->SetRowCount(0);
  FitLastColumns();
  SetCursor(old);
}

void Tpprocwin::ListModules(int processRow) {
  modules_.clear();
  if (processRow >= 0 && size_t(processRow) < processes_.size())
    for (const ModuleEntry& m : ModuleSnapshot(processes_[size_t(processRow)].id)) modules_.push_back(MakeModuleRow(m));
  moduleList_->SetRowCount(int(modules_.size()));
  FitLastColumns();
  InvalidateRect(processList_->Handle(), nullptr, TRUE);
}

int Tpprocwin::FocusedProcess() const { return FocusedRow(*processList_); }

void Tpprocwin::FocusProcess(int row) {
  SelectRow(*processList_, row, true);
  SetFocus(processList_->Handle());
}

std::string Tpprocwin::FocusedFile(bool processList) const {
  if (processList) {
    const int row = FocusedRow(*processList_);
    if (row < 0 || size_t(row) >= processes_.size()) return std::string();
    return ProcessExePath(processes_[size_t(row)].id);
  }
  const int row = FocusedRow(*moduleList_);
  return row >= 0 && size_t(row) < modules_.size() ? modules_[size_t(row)].path : std::string();
}

int Tpprocwin::MarkedRowsFirst(bool processList) {
  std::vector<int> marks(processList ? processes_.size() : modules_.size());
  const auto pathOf = [&](int row) {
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

void Tpprocwin::ExamineAll() {
  soundPlayed_ = false;
  filter_->SetChecked(false);
  ListWindows();
  const int first = MarkedRowsFirst(true);
  if (first >= 0) {
    FocusProcess(first);
    ListModules(first);
  }
  InvalidateRect(processList_->Handle(), nullptr, TRUE);
  ExamineModules();
}

void Tpprocwin::ExamineModules() {
  const int first = MarkedRowsFirst(false);
  if (first >= 0) SelectRow(*moduleList_, first, false);
  InvalidateRect(moduleList_->Handle(), nullptr, TRUE);
}

void Tpprocwin::TerminateFocused() {
  const int row = FocusedRow(*processList_);
  if (row < 0 || size_t(row) >= processes_.size()) return;
  const ProcessRow& p = processes_[size_t(row)];
  if (!actions_.Ask(TerminateQuestion(p.path))) return;
  // The result is not shown: a process that survives stays in the list.
  orv::Processes& machine = MachineProcesses();
  if (!machine.TerminateNt(p.id)) (void)machine.TerminateLegacy(p.id);
  ListWindows();
  if (!processes_.empty()) FocusProcess(0);
}

LRESULT Tpprocwin::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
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
