// The scanner's main window `TORVCore`: the menu pictures, the left column
// of main buttons, the panel with the header, the eight pages and the bottom
// bar with the hint line and the wizard buttons. It shows what WizardModel
// says and forwards every click to it; what a click asks of the program
// (start a scan, open another window) goes to CoreActions.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/texttable.h"
#include "ui/model/mainbuttons.h"
#include "ui/model/mainlayout.h"
#include "ui/model/scanningpage.h"
#include "ui/model/skin.h"
#include "ui/model/smallwindows.h"
#include "ui/model/statuspage.h"
#include "ui/model/wizard.h"
#include "ui/kit/smallwindows.h"
#include "ui/model/objectviews.h"
#include "ui/kit/window.h"

namespace orv::win {

// What the main window asks of the program around it.
class CoreActions {
 public:
  virtual ~CoreActions() = default;
  virtual void StartScan(int scanMode) = 0;
  virtual void AbortScan() = 0;
  // The other commands of the wizard (log window, removal, plug-ins ...).
  virtual void Perform(WizardCommand command) {}
  virtual void OpenMonitor() {}
  virtual void OpenSettings() {}
  // The settings on one page of the preferences window.
  virtual void OpenSettingsPage(int page) { OpenSettings(); }
  virtual void OpenWebUpdate() {}
  virtual void OpenProcessWatch() {}
  virtual void OpenManual() {}
  virtual void ShowHelp(const std::string& topic) {}
  virtual void SelectFolders() {}
  // A message of the main window the program handles itself (its timers,
  // its own messages, WM_COPYDATA from other programs); true when handled.
  virtual bool WindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return false;
  }
  // The window is asked to close; false keeps it open (a running scan is
  // stopped first and the program closes once it has returned).
  virtual bool AllowClose() { return true; }
  // The window is being destroyed; its place can still be read.
  virtual void WindowClosing() {}
  // Whether a move of the window snaps to the work area's edges now.
  virtual bool SnapToWorkArea() { return false; }
  // Statistics were reset; `monitorCommand` is the command for the monitor.
  virtual void StatisticsReset(int monitorCommand) {}
  // The message window; tests answer without a window.
  virtual MessageResult Ask(HWND owner, MessageKind kind, const std::string& text,
                            const TextTable& texts, const ColorSet& colors) {
    return ShowMessageWindow(owner, kind, text, texts, colors);
  }
  // The about window.
  virtual void ShowAbout(HWND owner, const TextTable& texts, const ColorSet& colors,
                         const std::string& skinBanner) {
    ShowAboutWindow(owner, texts, colors, skinBanner);
  }
};

// What the main window's list pages (results, ignore list, quarantine,
// plug-ins) ask of the program around it.
class ListPageActions {
 public:
  virtual ~ListPageActions() = default;
  // The rows of a list page and the text of one of its cells.
  virtual size_t ListCount(MainPage page) { return 0; }
  virtual std::string CellText(MainPage page, int row, int column) { return std::string(); }
  // A list page is about to show (its rows may be built again).
  virtual void BuildList(MainPage page) {}
  // Rows of the list pages: check marks, header clicks, double clicks,
  // hover hints and bold rows.
  virtual bool RowChecked(MainPage page, int row) { return false; }
  virtual void ToggleRow(MainPage page, int row) {}
  virtual void SortList(MainPage page, int column) {}
  virtual void OpenRow(MainPage page, int row) {}
  virtual std::string RowHint(MainPage page, int row) { return std::string(); }
  virtual bool RowBold(MainPage page, int row) { return false; }
  // The row's picture (its image kind; the plug-ins page's mark), -1: none.
  virtual int RowImage(MainPage page, int row) { return -1; }
  // The context menu of a list page at a screen point, and a command chosen
  // from it (ListMenuCommand), with the row that has the focus (-1: none).
  virtual void ListMenu(MainPage page, int focused, int x, int y) {}
  virtual void ListCommand(MainPage page, int command, int focused) {}
  // A click on the "Extensions" entry with `tag` while result row `row` is selected.
  virtual void RunExtension(int tag, int row) {}
};

// The commands of the list pages' context menus; they reach the main window
// as WM_COMMAND.
enum ListMenuCommand : int {
  kMenuDetails = 800, kMenuSelectAll, kMenuDeselectAll, kMenuInvert, kMenuCheckFamily,
  kMenuUncheckFamily, kMenuCheckType, kMenuUncheckType, kMenuExtensions, kMenuQuarantine,
  kMenuIgnore, kMenuJumpToKey, kMenuBookmarks, kMenuProperties, kMenuExplore, kMenuHtml,
  kMenuText, kMenuPrint, kMenuHelp, kMenuRemoveFromIgnore, kMenuArchiveContents, kMenuRestore,
  kMenuDeleteArchive, kMenuDeleteAllArchives,
  kMenuFirst = kMenuDetails, kMenuLast = kMenuDeleteAllArchives,
};

// What the status and scan-mode pages show.
struct CoreState {
  StatusForm statusForm = StatusForm::Ready;
  std::string referenceNumber;
  UsageStatistics statistics;
  bool keepSessionEventLog = false;
  int lastScanMode = 0;      // Custom/LastScanMode
  bool lastDeepScan = true;  // EngineStats/lastDeepScn
  ScanPrerequisites prerequisites;
};

class TORVCore : public Window {
 public:
  // Control ids.
  enum : int {
    kMainButtonId = 100,      // + MainButton
    kMenuPictureId = 120,     // + MenuPicture
    kWizardMainId = 201, kWizardSecondId, kWizardThirdId, kWizardBackId, kHelpButtonId,
    kHintLineId, kHeaderId, kVersionId,
    // Status page.
    kInitHeadingId = 300, kStatusHeadingId, kStatusTextId, kReferenceLineId, kDetailsLinkId,
    kUpdateLinkId, kStatisticsHeadingId, kIgnoreLinkId, kQuarantineLinkId, kResetLinkId,
    kStatisticsLabelId = 320,  // + row
    kStatisticsValueId = 340,  // + row
    // Scan-mode page.
    kCustomChoiceId = 400, kCustomizeLinkId, kSelectedChoiceId, kSelectLinkId, kSmartChoiceId,
    kInDepthId,
    // Scanning page.
    kScanStatusId = 500, kOperationId, kProgressId, kScannedId, kSummaryHeadingId,
    kFigureLabelId = 520,  // + row
    kFigureValueId = 540,  // + row
    // The list of a list page: + MainPage; the details page's text box.
    kPageListId = 600, kDetailsTextId = 700,
    // The "Extensions" menu's entries: + tag (after the list menus' commands).
    kExtensionCommandId = 900,
  };

  // `lists` serves the list pages.
  TORVCore(const TextTable& texts, const ScannerSkin& skin, CoreActions& actions,
           ListPageActions& lists);
  ~TORVCore() override;

  // Creates the window (hidden) of class "TORVCORE" with the given outer
  // size, centred on the screen.
  bool Create(int width, int height);

  // Closing the window ends the program's message loop (WM_QUIT).
  void EndProgramOnClose(bool end) { endProgramOnClose_ = end; }

  // The status page's and the scan-mode page's content; refreshes the status page.
  void SetState(const CoreState& state);
  const CoreState& State() const { return state_; }

  // The scanning page while a scan runs.
  void SetScanStatus(const std::string& status);
  void SetOperation(const std::string& operation);
  // A section that knows its total shows the bar; total 0 hides it.
  void SetScanProgress(int position, int total);
  void SetFigures(const ScanFigures& figures);
  // The scan returned: stopped by the user or not, and its result count.
  void ScanEnded(bool stoppedByUser, size_t resultCount);
  // A scan that began without the wizard (unattended, forwarded paths).
  void ScanStarted();
  // The result page directly, as the end of an unattended scan shows it.
  void ShowResults(size_t resultCount);
  // After a scan or a removal: the status page with the main button "Start".
  void ResetToStatusPage();
  // The shown list page asks its rows again (the list changed).
  void RefreshList();
  // The selected row of a list page, -1 when none is; the focused row.
  int SelectedRow(MainPage page) const;
  int FocusedRow(MainPage page) const;
  // The "Extensions" menu's entries, caption and tag, as built at start-up.
  struct ExtensionEntry {
    std::string caption;
    int tag;
  };
  void SetExtensions(const std::vector<ExtensionEntry>& entries);
  // The menu, for the result view's context menu, its entries enabled only
  // while a result row is selected. Its commands reach this window.
  HMENU ExtensionsMenu();
  // A click on the entry with `tag`: runs it on the selected result row;
  // nothing without one.
  void ChooseExtension(int tag);
  // While a list operation (removal, quarantine, ignore list, archives)
  // runs, `enabled` false: the wizard's buttons, the page buttons and
  // closing are disabled, so that nothing starts another operation inside
  // it; true gives them back as the page has them.
  void EnableListButtons(bool enabled);
  bool ListBusy() const { return listBusy_; }
  // Removal of the checked results returned; true when the program is to close.
  bool RemovalEnded(bool success, const RunState& run, bool doAutoClose);

  // A line of the initialization-details box in one of its styles.
  void WriteStatusLine(int style, const std::string& text);

  // The texts changed (a language file was loaded): every caption, hint,
  // column header, the header and hint line and the wizard buttons are read
  // from the table again, on every page.
  void ApplyTexts();

  // Switches page as the left column does; false while a scan runs.
  bool ShowPage(MainPage page);
  MainPage PageShown() const { return wizard_.View().page; }
  const WizardModel& Wizard() const { return wizard_; }

  // F1 anywhere in the window: the message loop hands key presses here first.
  bool PreTranslate(const MSG& msg);

  // The controls, for the program's tests; a page not shown yet is made first.
  Control& ControlAt(int id);
  ListView& PageList(MainPage page);
  RichEdit& DetailsText();
  const ToolTips& Hints() const { return hints_; }
  // The scanning page's result picture: which one, and whether it shows now
  // (a blinking picture is hidden every other tick).
  ResultPictureState ResultShown() const { return result_; }
  bool ResultPictureVisible() const { return result_.picture != ResultPicture::Hidden && resultOn_; }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PaintBackground(HDC dc, const RECT& client) override;

 private:
  struct PageControls {
    std::vector<Control*> controls;
  };

  void CreateControls();
  // Makes the page's controls unless they exist: the status page at once,
  // the others when first shown or asked for.
  void EnsurePage(MainPage page);
  void CreateStatusPage();
  void CreateScanModePage();
  void CreateScanningPage();
  void CreateDetailsPage();
  void Relayout();
  void LayoutPage(MainPage page);
  void LayoutStatusPage();
  void LayoutScanModePage();
  void LayoutScanningPage();
  void LayoutListPage(MainPage page);  // a list page or the details page
  void RefreshScanChoice();
  void ShowFigures();
  void ApplyView();
  void RefreshStatusPage();
  void FillList();
  void CreateList(MainPage page);
  void SetResultPicture(const ResultPictureState& state);
  PixelRect ResultPictureRect() const;
  void FitObjectColumn();
  void RunStep(const WizardStep& step);
  void OnLink(StatusLink link);
  void SnapMove(WINDOWPOS& pos);
  ScanChoice Choice() const;
  Label& MakeLabel(int page, int id, const std::string& text, HFONT font, SkinColor color,
                   COLORREF back, bool notify = false, bool wrap = false);

  const TextTable& texts_;
  ScannerSkin skin_;
  CoreActions& actions_;
  ListPageActions& listActions_;
  WizardModel wizard_;
  CoreState state_;
  ScanFigures figures_;
  std::string operation_;  // what the progress line names after its caption
  MainLayout layout_;
  SIZE laidOut_{-1, -1};  // the client size of the last layout
  std::array<PageControls, kMainPageCount> pages_;
  std::array<bool, kMainPageCount> made_{};
  std::array<Button*, kMainButtonCount> mainButtons_{};
  std::array<PictureButton*, kMenuPictureCount> pictures_{};
  std::vector<HBITMAP> bitmaps_;
  HBITMAP headerPicture_ = nullptr;
  HIMAGELIST typePictures_ = nullptr;  // the object kinds' pictures of the result and ignore-list views
  HIMAGELIST pluginPictures_ = nullptr;  // the plug-ins page's marks (the list keeps them)
  ResultPictureState result_;
  bool resultOn_ = true;  // the blinking picture's phase
  Button *wizardMain_ = nullptr, *wizardSecond_ = nullptr, *wizardThird_ = nullptr,
         *wizardBack_ = nullptr, *help_ = nullptr;
  Label *hint_ = nullptr, *header_ = nullptr, *version_ = nullptr;
  std::array<ListView*, kMainPageCount> lists_{};
  RichEdit* details_ = nullptr;
  ProgressBar* progress_ = nullptr;
  RadioButton *custom_ = nullptr, *selected_ = nullptr, *smart_ = nullptr;
  CheckBox* inDepth_ = nullptr;
  bool endProgramOnClose_ = false;
  bool listBusy_ = false;
  ToolTips hints_;
  std::unique_ptr<OwnerDrawnMenu> extensions_;
  std::vector<ExtensionEntry> extensionEntries_;
};

}  // namespace orv::win
