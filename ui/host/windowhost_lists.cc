// The list pages' operations that need the scanner: removal, quarantine and
// ignoring of the checked results (removal pauses a running monitor around
// it), removal from the ignore list and the quarantine page's commands.
#include "ui/host/windowhost.h"

#include <unordered_map>


namespace orv::win {

void WindowHost::BuildResults() {
  const ObjectLists& lists = scanner_->lists();
  // "Automatically mark all objects in result list", or the automatic
  // clean-up pass of an unattended run, marks every result.
  const bool markAll = scanner_->settings().options.Tweak(kTweakMarkAll) ||
                       (scanner_->run().AutoRun && scanner_->settings().doAutoClean);
  pages_->BuildResults(lists.result, lists.families, markAll);
}

void WindowHost::BuildIgnoreList() {
  pages_->BuildIgnoreList(scanner_->lists().ignore, scanner_->lists().families);
}

// What the main window's list pages ask of the program: their rows from the
// list pages' views (the plug-ins page's from the plug-in list), their menus
// and commands, the extensions on a result.
class WindowHost::ListPagesLink : public ListPageActions {
 public:
  explicit ListPagesLink(WindowHost& host) : host_(host) {}

  size_t ListCount(MainPage page) override {
    return page == MainPage::Plugins ? host_.pluginPage_.Count() : host_.pages_->Count(page);
  }
  std::string CellText(MainPage page, int row, int column) override {
    return page == MainPage::Plugins ? host_.pluginPage_.Cell(row, column) : host_.pages_->Cell(page, row, column);
  }
  void BuildList(MainPage page) override {
    if (page == MainPage::IgnoreList) host_.BuildIgnoreList();
  }
  bool RowChecked(MainPage page, int row) override { return host_.pages_->Checked(page, row); }
  void ToggleRow(MainPage page, int row) override { host_.pages_->Toggle(page, row); }
  void SortList(MainPage page, int column) override { host_.pages_->Sort(page, column); }
  void OpenRow(MainPage page, int row) override {
    if (page == MainPage::Quarantine) host_.QuarantineCommandOn(QuarantineCommand::kView, row);
    else if (!host_.NobodySees()) host_.pages_->ShowDetails(page, row);
  }
  std::string RowHint(MainPage page, int row) override { return host_.pages_->Hint(page, row); }
  bool RowBold(MainPage page, int row) override { return host_.pages_->Bold(page, row); }
  int RowImage(MainPage page, int row) override {
    return page == MainPage::Plugins ? host_.pluginPage_.Mark(row) : host_.pages_->Image(page, row);
  }
  void ListMenu(MainPage page, int focused, int x, int y) override {
    ListPages& pages = PagesForMenu();
    pages.Menu(page, focused, host_.core_->SelectedRow(page), x, y);
  }
  void ListCommand(MainPage page, int command, int focused) override {
    ListPages& pages = PagesForMenu();
    pages.Command(page, command, focused);
    if (host_.core_) InvalidateRect(host_.core_->PageList(page).Handle(), nullptr, TRUE);
  }
  void RunExtension(int tag, int row) override {
    // The row as the result view shows it, sorted or not.
    const ObjectView& view = host_.pages_->Results();
    if (row < 0 || row >= view.RowCount()) return;
    (void)orv::RunExtension(host_.plugins_, tag, MachineLibraryLoader(), view.Row(row).object);
  }

 private:
  // The list pages with the owner and the key viewer their menus use now.
  ListPages& PagesForMenu() {
    ListPages& pages = *host_.pages_;
    pages.SetOwner(host_.MainWindow());
    pages.SetViewerPath(host_.scanner_->settings().kvPath);
    return pages;
  }

  WindowHost& host_;
};

void WindowHost::DropListPagesLink::operator()(ListPagesLink* link) const { delete link; }

ListPageActions& WindowHost::ListPagesActions() {
  if (!listsLink_) listsLink_.reset(new ListPagesLink(*this));
  return *listsLink_;
}

void WindowHost::ListOperationCommand(MainPage page, int command) {
  switch (command) {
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
    case kMenuArchiveContents:
      QuarantineCommandOn(QuarantineCommand::kView, core_->SelectedRow(MainPage::Quarantine));
      break;
    case kMenuRestore:
      QuarantineCommandOn(QuarantineCommand::kRestore, core_->SelectedRow(MainPage::Quarantine));
      break;
    case kMenuDeleteArchive:
      QuarantineCommandOn(QuarantineCommand::kDelete, core_->SelectedRow(MainPage::Quarantine));
      break;
    case kMenuDeleteAllArchives:
      if (scanner_->DeleteAllArchives()) QuarantineListChanged(scanner_->ListQuarantine());
      break;
    default:
      break;
  }
}

void WindowHost::PassChecks() {
  const tbotlist& result = scanner_->lists().result;
  std::unordered_map<const tbot*, int> index;
  for (int i = 0; i < result.Count(); ++i) {
    index[result.Items(i)] = i;
    scanner_->SetResultChecked(i, false);
  }
  for (const tbot* object : pages_->Results().CheckedObjects()) {
    auto found = index.find(object);
    if (found != index.end()) scanner_->SetResultChecked(found->second, true);
  }
}

namespace {

// Disables the main window's list buttons for the time of one list
// operation, also when it ends by an exception.
class ListOperationScope {
 public:
  explicit ListOperationScope(TORVCore* core) : core_(core) {
    if (core_ != nullptr) core_->EnableListButtons(false);
  }
  ~ListOperationScope() {
    if (core_ != nullptr) core_->EnableListButtons(true);
  }
  ListOperationScope(const ListOperationScope&) = delete;
  ListOperationScope& operator=(const ListOperationScope&) = delete;

 private:
  TORVCore* core_;
};

}  // namespace

bool WindowHost::ListOperationRunning() const { return core_ != nullptr && core_->ListBusy(); }

bool WindowHost::RunResultOperation(ListOperation operation) {
  // Events handled inside an operation cannot start another one.
  if (ListOperationRunning()) return false;
  ListOperationScope scope(core_.get());
  PassChecks();
  // The scanner pauses a running monitor around a removal.
  bool done = false;
  try {
    done = scanner_->RunListOperation(operation);
  } catch (...) {
    BuildResults();
    throw;
  }
  // The rows refer to the result list's records: built again before any paints.
  BuildResults();
  QuarantineListChanged(scanner_->ListQuarantine());
  if (core_) core_->RefreshList();
  return done;
}

void WindowHost::RemoveCheckedIgnoreEntries() {
  if (ListOperationRunning()) return;
  ListOperationScope scope(core_.get());
  const tbotlist& ignore = scanner_->lists().ignore;
  std::unordered_map<const tbot*, int> index;
  for (int i = 0; i < ignore.Count(); ++i) index[ignore.Items(i)] = i;
  std::vector<IgnoreViewRow> rows;
  for (int i = 0; i < ignore.Count(); ++i) rows.push_back({i, false});
  for (const tbot* object : pages_->IgnoreList().CheckedObjects()) {
    auto found = index.find(object);
    if (found != index.end()) rows[size_t(found->second)].checked = true;
  }
  (void)scanner_->RemoveFromIgnoreList(rows);
  BuildIgnoreList();
  RefreshState();
  if (core_) core_->RefreshList();
}

void WindowHost::QuarantineCommandOn(QuarantineCommand command, int shown) {
  if (ListOperationRunning()) return;
  ListOperationScope scope(core_.get());
  const QuarantineView& view = pages_->Quarantine();
  if (shown < 0 || shown >= view.RowCount()) return;
  // The shown row names the archive; the listing holds it by file name.
  const std::string name = view.Row(shown).fileName;
  int entry = -1;
  for (size_t i = 0; i < quarantine_.entries.size(); ++i)
    if (quarantine_.entries[i].fileName == name) entry = int(i);
  QuarantineListChanged(scanner_->QuarantineAction(command, quarantine_, entry));
}

}  // namespace orv::win
