/*
 * Drives the scanner's main-window wizard. WizardModel holds the page and scan state (scanning,
 * aborting, done, stopped, result and list counts) and, after every change, rebuilds one
 * WizardView of header, hint and four buttons. The Press methods are refused when their button is
 * hidden or disabled; otherwise they change the page themselves or return a WizardStep naming a
 * command for the window to carry out. A scan runs as PressMain on the scan-mode page, then
 * ScanEnded, or ShowResults once results are listed; RemovalEnded closes a removal.
 */
#include "ui/model/wizard.h"

namespace orv {
namespace {

// One row per MainPage, in the enum's order, since kPages is indexed with int(page).
struct PageRow {
  int header;
  const char* topic;
};

// Header texts and help topics by page index.
const PageRow kPages[kMainPageCount] = {
    {1089, "Status"},  {1090, "Prepare"},    {1091, "ScanEnd"}, {1094, "Resulst"},
    {1095, "Plugins"}, {1096, "Ignorelist"}, {1021, "Reffile"}, {1132, "Quarantine"},
};

}  // namespace

const char* PageHelpTopic(MainPage page) { return kPages[int(page)].topic; }

bool IsListPage(MainPage page) {
  return page == MainPage::Results || page == MainPage::Plugins ||
         page == MainPage::IgnoreList || page == MainPage::Quarantine;
}

// Scan modes 2 and 3 pick Custom and SelectedPaths; any other stored mode, including unknown ones,
// preselects Smart.
ScanChoice PreselectedScanChoice(int lastScanMode) {
  switch (lastScanMode) {
    case 2: return ScanChoice::Custom;
    case 3: return ScanChoice::SelectedPaths;
    default: return ScanChoice::Smart;
  }
}

// Returns the text number of the refusal message, or 0 when the scan may start. A custom scan is
// refused only when it has no paths and all four extra scan options are off.
int ScanRefusalText(ScanChoice choice, const ScanPrerequisites& p) {
  if (choice == ScanChoice::Custom && p.customPathsEmpty && !p.scanProcesses &&
      !p.scanRegistry && !p.deepScanRegistry && !p.scanFavorites)
    return 1249;
  if (choice == ScanChoice::SelectedPaths && p.selectedPathsEmpty) return 1245;
  return 0;
}

bool CloseAfterRemoval(const RunState& run, bool doAutoClose) {
  // Only an automatic or start-up scan may close the window, and then only when silent or when
  // auto-close is set.
  return (run.AutoRun || run.StartupScan) && (run.Silent || doAutoClose);
}

WizardModel::WizardModel(const TextTable& texts) : texts_(texts) { Build(); }

const std::string& WizardModel::T(int id) const { return texts_.Get(TextSection::Core, id); }

// Refused while scanning. Clears the list count, so a list page shows 0 until SetListCount is
// called after it is filled.
bool WizardModel::ShowPage(MainPage page) {
  if (scanning_) return false;
  view_.page = page;
  listCount_ = 0;
  if (page == MainPage::Status) scanDone_ = false;
  Build();
  return true;
}

void WizardModel::ResetToStatusPage() {
  scanning_ = aborting_ = scanDone_ = stopped_ = false;
  results_ = listCount_ = 0;
  view_.page = MainPage::Status;
  Build();
}

void WizardModel::SetListCount(size_t count) {
  listCount_ = count;
  Build();
}

void WizardModel::Retranslate() { Build(); }

// Captions, states and texts from the page and the scan state, as the page
// table gives them.
void WizardModel::Build() {
  WizardView& v = view_;
  const MainPage page = v.page;
  v.helpTopic = PageHelpTopic(page);
  v.header = T(kPages[int(page)].header);
  // After a scan the Scanning page's header tells a stopped scan (1093) from a finished one
  // (1092).
  if (page == MainPage::Scanning && scanDone_) v.header = T(stopped_ ? 1093 : 1092);
  // Every button starts hidden and disabled, so each page shows only what its case turns on.
  v.main = v.second = v.third = v.back = ButtonView();
  auto show = [this](ButtonView& b, int id) {
    b.visible = true;
    b.enabled = true;
    b.caption = T(id);
  };
  switch (page) {
    case MainPage::Status: show(v.main, 1102); break;
    case MainPage::ScanMode: show(v.main, 1103); break;
    case MainPage::Scanning:
      if (scanDone_) {
        // With results the main button leads on to them (1103); without, it returns to the start
        // (1105).
        show(v.main, results_ > 0 ? 1103 : 1105);
        show(v.second, 1112);
      } else {
        show(v.main, 1104);
      }
      break;
    case MainPage::Results:
      show(v.main, 1103);
      show(v.second, 1112);
      show(v.third, 1111);
      break;
    case MainPage::Plugins: show(v.main, 1109); break;
    case MainPage::IgnoreList:
      show(v.second, 1113);
      show(v.back, 1110);
      break;
    case MainPage::Details: show(v.main, 1027); break;
    case MainPage::Quarantine:
      show(v.main, 1139);
      show(v.second, 1138);
      show(v.third, 1137);
      break;
  }
  // With an empty list there is nothing for these buttons to act on.
  if (page == MainPage::Plugins || page == MainPage::Quarantine)
    v.main.enabled = v.second.enabled = v.third.enabled = listCount_ > 0;

  if (scanning_)
    v.hint = T(1099);
  else if (IsListPage(page))
    v.hint = std::to_string(listCount_) + " " + T(1100);
  else
    v.hint = T(1098);
  // The main-window buttons and the normal cursor are held off for the whole scan.
  v.mainButtonsEnabled = !scanning_;
  v.busyCursor = scanning_;
}

WizardStep WizardModel::PressMain(ScanChoice choice, const ScanPrerequisites& prerequisites) {
  WizardStep step;
  if (!view_.main.visible || !view_.main.enabled) return step;
  switch (view_.page) {
    case MainPage::Status:
      ShowPage(MainPage::ScanMode);
      break;
    case MainPage::ScanMode:
      if (int refusal = ScanRefusalText(choice, prerequisites)) {
        step.command = WizardCommand::ShowMessage;
        step.text = refusal;
        break;
      }
      ScanStarted();
      step.command = WizardCommand::StartScan;
      // The choice's enum value is passed on as the scan mode number.
      step.scanMode = int(choice);
      break;
    case MainPage::Scanning:
      // On the Scanning page the main button is the stop button while a scan runs; the earlier
      // guard does not check `scanning_` for this reason.
      if (scanning_) {
        // A second press while the stop is on its way does nothing more.
        if (!aborting_) {
          aborting_ = true;
          step.command = WizardCommand::AbortScan;
        }
      } else if (results_ > 0) {
        // Results are shown before the command, so FillPageList finds the Results page already
        // set.
        ShowResults(results_);
        step.command = WizardCommand::FillPageList;
      } else {
        ResetToStatusPage();
      }
      break;
    case MainPage::Results: step.command = WizardCommand::RemoveChecked; break;
    case MainPage::Plugins: step.command = WizardCommand::RunPlugin; break;
    case MainPage::IgnoreList: ResetToStatusPage(); break;
    case MainPage::Details: ShowPage(MainPage::Status); break;
    case MainPage::Quarantine: step.command = WizardCommand::RestoreArchive; break;
  }
  return step;
}

WizardStep WizardModel::PressSecond() {
  WizardStep step;
  // No secondary command is given while a scan runs, even for a button still marked visible.
  if (scanning_ || !view_.second.visible || !view_.second.enabled) return step;
  switch (view_.page) {
    case MainPage::Scanning:
    case MainPage::Results: step.command = WizardCommand::ShowLog; break;
    case MainPage::IgnoreList: step.command = WizardCommand::RemoveFromIgnoreList; break;
    case MainPage::Quarantine: step.command = WizardCommand::DeleteArchive; break;
    default: break;
  }
  return step;
}

WizardStep WizardModel::PressThird() {
  WizardStep step;
  if (scanning_ || !view_.third.visible || !view_.third.enabled) return step;
  if (view_.page == MainPage::Results) step.command = WizardCommand::QuarantineChecked;
  if (view_.page == MainPage::Quarantine) step.command = WizardCommand::ShowArchiveContents;
  return step;
}

WizardStep WizardModel::PressBack() {
  // Changes the page itself and never gives the window a command.
  if (!scanning_ && view_.back.visible &&
      (view_.page == MainPage::Results || view_.page == MainPage::IgnoreList))
    ShowPage(MainPage::Status);
  return WizardStep();
}

void WizardModel::ScanStarted() {
  view_.page = MainPage::Scanning;
  scanning_ = true;
  aborting_ = scanDone_ = stopped_ = false;
  // Clears the previous scan's results so that a new scan starts with none.
  results_ = 0;
  Build();
}

void WizardModel::ShowResults(size_t resultCount) {
  scanning_ = aborting_ = false;
  view_.page = MainPage::Results;
  // The list count starts equal to the result count, before the window lists the items.
  results_ = listCount_ = resultCount;
  Build();
}

void WizardModel::ScanEnded(bool stoppedByUser, size_t resultCount) {
  scanning_ = aborting_ = false;
  scanDone_ = true;
  stopped_ = stoppedByUser;
  results_ = resultCount;
  // Stays on, or returns to, the Scanning page, whose Build shows the end header and the results
  // or back button.
  view_.page = MainPage::Scanning;
  Build();
}

bool WizardModel::RemovalEnded(bool success, const RunState& run, bool doAutoClose) {
  // A failed removal stays on its page, but whether to close is decided the same way either way.
  if (success) ResetToStatusPage();
  return CloseAfterRemoval(run, doAutoClose);
}

}  // namespace orv
