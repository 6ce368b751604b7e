// The scanner main window's pages and its wizard: which page shows, its
// header and help topic, the captions and states of the wizard buttons, the
// hint line, and what a press of each button asks the window to do. The
// window shows a WizardView and carries out the returned commands with the
// engine; it reports back when a scan or a removal has ended.
#pragma once

#include <cstddef>
#include <string>

#include "core/runstate.h"
#include "core/texttable.h"

namespace orv {

enum class MainPage {
  Status = 0,
  ScanMode = 1,
  Scanning = 2,
  Results = 3,
  Plugins = 4,
  IgnoreList = 5,
  Details = 6,
  Quarantine = 7,
};
constexpr int kMainPageCount = 8;

// The help topic of the page in the ".det" help file ("Status", "Prepare" ...).
const char* PageHelpTopic(MainPage page);

// Pages that show a list and count its entries in the hint line.
bool IsListPage(MainPage page);

// The three choices of the scan-mode page, by the ScanMode they give.
enum class ScanChoice { Custom = 1, SelectedPaths = 2, Smart = 3 };

// The choice preselected from Custom/LastScanMode: 0 or 1 the smart scan,
// 2 the custom options, 3 the selected paths; any other stored number the
// smart scan.
ScanChoice PreselectedScanChoice(int lastScanMode);

// What a custom or a path scan needs before it may start.
struct ScanPrerequisites {
  bool customPathsEmpty = true;  // the custom scan-path list
  bool scanProcesses = false;    // "Scan active processes"
  bool scanRegistry = false;     // "Scan registry"
  bool deepScanRegistry = false; // "Deep scan registry"
  bool scanFavorites = false;    // "Scan my IE Favorites for banned URLs"
  bool selectedPathsEmpty = true;
};

// 0 when the mode may start, else the number of the message ("Orvane Core")
// that refuses it: 1249 for custom options that scan nothing, 1245 for a
// path scan without paths.
int ScanRefusalText(ScanChoice choice, const ScanPrerequisites& prerequisites);

struct ButtonView {
  bool visible = false;
  bool enabled = true;
  std::string caption;
};

struct WizardView {
  MainPage page = MainPage::Status;
  std::string header;
  std::string helpTopic;
  ButtonView main, second, third, back;
  std::string hint;
  // The main buttons of the left column and the menu pictures.
  bool mainButtonsEnabled = true;
  // The hourglass over the window (the main wizard button keeps the arrow).
  bool busyCursor = false;
};

// What the window is asked to do after a button press.
enum class WizardCommand {
  None,
  ShowMessage,          // an error message, `text` from "Orvane Core"
  StartScan,            // RunScan with `scanMode`; report ScanEnded afterwards
  AbortScan,            // StopFlag := 99, stop the content searcher, pump, delete "Cache"
  RemoveChecked,        // pause the monitor, remove, report RemovalEnded, resume the monitor
  RunPlugin,            // run the selected plug-in
  RestoreArchive,       // restore from the selected archive
  ShowLog,              // open the log window
  QuarantineChecked,    // quarantine the checked results
  RemoveFromIgnoreList, // remove the checked ignore-list entries
  DeleteArchive,        // delete the selected archive
  ShowArchiveContents,  // list the selected archive
  FillPageList,         // the page was shown: fill its list, then report ListCount
};

struct WizardStep {
  WizardCommand command = WizardCommand::None;
  int scanMode = 0;
  int text = 0;
};

class WizardModel {
 public:
  // `texts` must outlive the model; after loading a language call Retranslate.
  explicit WizardModel(const TextTable& texts);

  const WizardView& View() const { return view_; }
  bool Scanning() const { return scanning_; }

  // The page switches of the left column, the menu pictures and the status
  // page's links. Refused (false, nothing changes) while a scan runs.
  bool ShowPage(MainPage page);

  // After a scan or a removal, and from the ignore-list page: main buttons
  // enabled, second and third buttons hidden, main button "Start", status page.
  void ResetToStatusPage();

  WizardStep PressMain(ScanChoice choice, const ScanPrerequisites& prerequisites);
  WizardStep PressSecond();
  WizardStep PressThird();
  WizardStep PressBack();

  // The number of entries of the shown list page's list.
  void SetListCount(size_t count);

  // A scan begins without the wizard: an unattended run or a forwarded path
  // scan. The scanning page shows as after the main button.
  void ScanStarted();
  // The result page with `resultCount` results (the automatic end of an
  // unattended scan shows it directly).
  void ShowResults(size_t resultCount);

  // RunScan returned: whether the user stopped it and how many results it left.
  void ScanEnded(bool stoppedByUser, size_t resultCount);
  // Removal of the checked results returned. True when the program is to
  // close now (see CloseAfterRemoval).
  bool RemovalEnded(bool success, const RunState& run, bool doAutoClose);

  // Texts changed (a language file was loaded): captions read again.
  void Retranslate();

 private:
  const std::string& T(int id) const;
  void Build();

  const TextTable& texts_;
  WizardView view_;
  bool scanning_ = false;
  bool aborting_ = false;
  bool scanDone_ = false;
  bool stopped_ = false;
  size_t results_ = 0;
  size_t listCount_ = 0;
};

// A finished removal closes the program when the run was unattended
// (AutoRun or StartupScan) and Silent or "DoAutoClose" is on.
bool CloseAfterRemoval(const RunState& run, bool doAutoClose);

}  // namespace orv
