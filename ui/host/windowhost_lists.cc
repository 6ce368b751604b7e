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

void WindowHost::BuildList(MainPage page) {
  if (page == MainPage::IgnoreList) pages_->BuildIgnoreList(scanner_->lists().ignore, scanner_->lists().families);
}

size_t WindowHost::ListCount(MainPage page) {
  return page == MainPage::Plugins ? pluginPage_.Count() : pages_->Count(page);
}
std::string WindowHost::CellText(MainPage page, int row, int column) {
  return page == MainPage::Plugins ? pluginPage_.Cell(row, column) : pages_->Cell(page, row, column);
}
bool WindowHost::RowChecked(MainPage page, int row) { return pages_->Checked(page, row); }
void WindowHost::ToggleRow(MainPage page, int row) { pages_->Toggle(page, row); }
void WindowHost::SortList(MainPage page, int column) { pages_->Sort(page, column); }
std::string WindowHost::RowHint(MainPage page, int row) { return pages_->Hint(page, row); }
bool WindowHost::RowBold(MainPage page, int row) { return pages_->Bold(page, row); }
int WindowHost::RowImage(MainPage page, int row) {
  return page == MainPage::Plugins ? pluginPage_.Mark(row) : pages_->Image(page, row);
}

void WindowHost::OpenRow(MainPage page, int row) {
  if (page == MainPage::Quarantine) QuarantineCommandOn(QuarantineCommand::kView, row);
  else if (!NobodySees()) pages_->ShowDetails(page, row);
}

void WindowHost::ListMenu(MainPage page, int focused, int x, int y) {
  pages_->SetOwner(MainWindow());
  pages_->SetViewerPath(scanner_->settings().kvPath);
  pages_->Menu(page, focused, core_->SelectedRow(page), x, y);
}

void WindowHost::ListCommand(MainPage page, int command, int focused) {
  pages_->SetOwner(MainWindow());
  pages_->SetViewerPath(scanner_->settings().kvPath);
  pages_->Command(page, command, focused);
  if (core_) InvalidateRect(core_->PageList(page).Handle(), nullptr, TRUE);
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
  BuildList(MainPage::IgnoreList);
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
