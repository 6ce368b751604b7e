// The scanner's windows as real windows: created in the test process and
// driven with window messages (button clicks, menu commands), their
// captions, enabled states, pages and list texts read back.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ui/win32/mainwindow.h"
#include "ui/win32/preferences.h"
#include "ui/win32/splash.h"

namespace orv::win {
namespace {

// Reads at most 1023 characters plus the terminator; the buffer starts empty, so a failed read
// gives "".
std::string WindowText(HWND hwnd) {
  char buffer[1024] = "";
  GetWindowTextA(hwnd, buffer, sizeof(buffer));
  return buffer;
}

// IsWindowVisible is true only when the window and all its parents carry WS_VISIBLE, so a control
// on a hidden page reads as not shown even if it was never hidden itself.
bool ShownOnScreen(HWND hwnd) { return IsWindowVisible(hwnd) != FALSE; }

// Every English text of the table, as the built-in texts give them.
std::set<std::string> EnglishTexts() {
  const TextTable english;
  std::set<std::string> texts;
  // The set keeps a single copy of a text that several ids share.
  for (size_t i = 0; i < kDefaultTextCount; ++i)
    texts.insert(english.Get(kDefaultTexts[i].section, kDefaultTexts[i].id));
  return texts;
}

// Every text of the table changed, as loading a language file changes it:
// "~" before the English text.
void TranslateAll(TextTable& texts) {
  const TextTable english;
  for (size_t i = 0; i < kDefaultTextCount; ++i) {
    const DefaultText& d = kDefaultTexts[i];
    // The '~' prefix keeps every new text apart from its English one. A control still holding
    // English is found by exact comparison, and a translated one is recognized by its first
    // character.
    texts.Set(d.section, d.id, "~" + english.Get(d.section, d.id));
  }
}

// The controls of `window`, shown or not, that still show an English text of
// the table: their ids and texts.
struct EnglishSearch {
  // Built once per search and then compared against every child window.
  std::set<std::string> english = EnglishTexts();
  std::vector<std::pair<int, std::string>> found;
};

// EnumChildWindows visits every descendant, hidden ones too, and returning TRUE keeps it going; a
// text counts only when it equals an English text as a whole.
BOOL CALLBACK FindEnglish(HWND child, LPARAM data) {
  auto& search = *reinterpret_cast<EnglishSearch*>(data);
  const std::string text = WindowText(child);
  if (search.english.count(text) != 0) search.found.emplace_back(GetDlgCtrlID(child), text);
  return TRUE;
}

std::vector<std::pair<int, std::string>> EnglishLeftIn(HWND window) {
  EnglishSearch search;
  // The search lives on this stack frame and is passed through the LPARAM; EnumChildWindows makes
  // all its callbacks before it returns, so the pointer stays valid.
  EnumChildWindows(window, FindEnglish, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Handles what is waiting, then keeps pumping until `done` or a time limit.
template <class Done>
bool PumpUntil(Done done, int milliseconds = 5000) {
  // done() is checked before the first pump, so a condition already met returns true without
  // pumping at all. GetTickCount is unsigned, so the subtraction stays correct across its
  // wrap-around. Sleep(5) keeps the loop from spinning, and it returns false once the limit has
  // passed.
  const DWORD start = GetTickCount();
  while (!done()) {
    ProcessEvents();
    if (GetTickCount() - start > DWORD(milliseconds)) return false;
    Sleep(5);
  }
  return true;
}

// Records each call the main window makes and answers from fields that a test sets beforehand:
// `answer` for every question, `rows` for every page's row count, and `allowClose` for closing.
class FakeActions : public CoreActions, public ListPageActions {
 public:
  std::vector<int> scans;
  int aborts = 0, manuals = 0, monitorCommand = -1, abouts = 0;
  std::vector<WizardCommand> performed;
  struct Asked {
    MessageKind kind;
    std::string text;
  };
  std::vector<Asked> asked;
  MessageResult answer = MessageResult::Ok;
  size_t rows = 0;

  void StartScan(int mode) override { scans.push_back(mode); }
  void AbortScan() override { ++aborts; }
  void Perform(WizardCommand command) override { performed.push_back(command); }
  void OpenManual() override { ++manuals; }
  void StatisticsReset(int command) override { monitorCommand = command; }
  size_t ListCount(MainPage) override { return rows; }
  // The cell text names the row, the column and the page number, so a test can see which page
  // asked for which cell: Results reads as page 3 and Quarantine as page 7.
  std::string CellText(MainPage page, int row, int column) override {
    return "row " + std::to_string(row) + " column " + std::to_string(column) + " page " +
           std::to_string(int(page));
  }
  MessageResult Ask(HWND, MessageKind kind, const std::string& text, const TextTable&,
                    const ColorSet&) override {
    asked.push_back({kind, text});
    return answer;
  }
  void ShowAbout(HWND, const TextTable&, const ColorSet&, const std::string&) override { ++abouts; }
  bool allowClose = true;
  int closeAsks = 0;
  bool AllowClose() override {
    ++closeAsks;
    return allowClose;
  }
  std::vector<UINT> messages;
  std::string copied;
  // Every message handed to the program is recorded, but only WM_COPYDATA is taken. Its bytes are
  // copied by their count, since they need not end in NUL, and 7 is set as the result the sender
  // gets back. Returning false leaves the message to the window.
  bool WindowMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result) override {
    messages.push_back(message);
    if (message != WM_COPYDATA) return false;
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    copied.assign(static_cast<const char*>(data->lpData), data->cbData);
    result = 7;
    return true;
  }
};

class MainWindowTest : public ::testing::Test {
 protected:
  // Each test starts on the status page of a shown 760 by 540 main window with reference 4217,
  // statistics of 9 scans and 4 removals, and last scan mode 3.
  void SetUp() override {
    ASSERT_TRUE(InitControls());
    // actions_ is passed twice, once as the core's actions and once as the list pages' source of
    // rows.
    core_ = std::make_unique<TORVCore>(texts_, skin_, actions_, actions_);
    ASSERT_TRUE(core_->Create(760, 540));
    CoreState state;
    state.referenceNumber = "4217";
    state.statistics.lastScan = "01.12.2026";
    state.statistics.scansTotal = 9;
    state.statistics.objectsRemoved = 4;
    state.lastScanMode = 3;
    state.prerequisites.scanRegistry = true;
    core_->SetState(state);
    // Showing the window and then pumping lets visibility and pending messages settle before any
    // test reads the window.
    ShowWindow(core_->Handle(), SW_SHOW);
    ProcessEvents();
  }

  Control& At(int id) { return core_->ControlAt(id); }
  void Click(int id) {
    // BM_CLICK is sent, and the pump then handles whatever the click posted.
    SendMessageA(At(id).Handle(), BM_CLICK, 0, 0);
    ProcessEvents();
  }

  // The window shows what the wizard model says: header, hint and each
  // wizard button's caption, visibility and enabled state, and the page.
  void ExpectShowsModel() {
    const WizardView& v = core_->Wizard().View();
    EXPECT_EQ(WindowText(At(TORVCore::kHeaderId).Handle()), v.header);
    EXPECT_EQ(WindowText(At(TORVCore::kHintLineId).Handle()), v.hint);
    const struct {
      int id;
      const ButtonView& view;
    } buttons[] = {{TORVCore::kWizardMainId, v.main},
                   {TORVCore::kWizardSecondId, v.second},
                   {TORVCore::kWizardThirdId, v.third},
                   {TORVCore::kWizardBackId, v.back}};
    // SCOPED_TRACE adds the button id to any failure inside the loop. A hidden button's caption
    // and enabled state are not compared.
    for (const auto& b : buttons) {
      SCOPED_TRACE("button " + std::to_string(b.id));
      HWND h = At(b.id).Handle();
      EXPECT_EQ(ShownOnScreen(h), b.view.visible);
      if (b.view.visible) {
        EXPECT_EQ(WindowText(h), b.view.caption);
        EXPECT_EQ(IsWindowEnabled(h) != FALSE, b.view.enabled);
      }
    }
    // The whole left column follows a single enabled flag of the model.
    for (int i = 0; i < kMainButtonCount; ++i)
      EXPECT_EQ(IsWindowEnabled(At(TORVCore::kMainButtonId + i).Handle()) != FALSE,
                v.mainButtonsEnabled);
    // Only the page shown has its controls on screen.
    EXPECT_EQ(ShownOnScreen(At(TORVCore::kStatusHeadingId).Handle()), v.page == MainPage::Status);
    EXPECT_EQ(ShownOnScreen(At(TORVCore::kSmartChoiceId).Handle()), v.page == MainPage::ScanMode);
    EXPECT_EQ(ShownOnScreen(At(TORVCore::kSummaryHeadingId).Handle()), v.page == MainPage::Scanning);
    EXPECT_EQ(ShownOnScreen(At(TORVCore::kDetailsTextId).Handle()), v.page == MainPage::Details);
  }

  TextTable texts_;
  ScannerSkin skin_;
  FakeActions actions_;
  // core_ is declared last and so destroyed first, while the texts, skin and actions it was given
  // still exist.
  std::unique_ptr<TORVCore> core_;
};

TEST_F(MainWindowTest, StatusPageShowsTheStateAndStatistics) {
  EXPECT_EQ(core_->PageShown(), MainPage::Status);
  ExpectShowsModel();
  EXPECT_EQ(WindowText(At(TORVCore::kHeaderId).Handle()), "Orvane 6 Status");
  EXPECT_EQ(WindowText(At(TORVCore::kWizardMainId).Handle()), "Start");
  EXPECT_EQ(WindowText(At(TORVCore::kStatusHeadingId).Handle()), "Status ok");
  EXPECT_EQ(WindowText(At(TORVCore::kReferenceLineId).Handle()), "Reference file 4217 loaded");
  EXPECT_EQ(WindowText(At(TORVCore::kStatisticsLabelId).Handle()), "Last System scan");
  EXPECT_EQ(WindowText(At(TORVCore::kStatisticsValueId).Handle()), "01.12.2026");
  // The statistics values sit at consecutive ids from kStatisticsValueId: +0 shows the last scan
  // and +2 the total number of scans.
  EXPECT_EQ(WindowText(At(TORVCore::kStatisticsValueId + 2).Handle()), "9");
  EXPECT_EQ(WindowText(At(TORVCore::kStatisticsValueId + 5).Handle()), "Not loaded");
  EXPECT_EQ(WindowText(At(TORVCore::kMainButtonId + kScanButton).Handle()), "Scan now");
  // The hints of the left column and the menu pictures.
  for (int i = 0; i < kMainButtonCount; ++i)
    EXPECT_EQ(core_->Hints().TextOf(At(TORVCore::kMainButtonId + i).Handle()),
              MainButtonTexts(MainButton(i), texts_).hint);
  for (int i = 0; i < kMenuPictureCount; ++i)
    EXPECT_EQ(core_->Hints().TextOf(At(TORVCore::kMenuPictureId + i).Handle()),
              MenuPictureTexts(MenuPicture(i), texts_).hint);
  EXPECT_EQ(core_->Hints().TextOf(At(TORVCore::kMenuPictureId + kAboutPicture).Handle()),
            "About Orvane 6");
}

// A language loaded while the window is open: no control on any page keeps
// an English text of the table; the column headers, the hints, the header,
// the hint line and the wizard buttons take the new texts, and the page and
// its state stay.
TEST_F(MainWindowTest, ALoadedLanguageReachesEveryPageAtOnce) {
  // Scan leads to the scan mode page, so the change is applied while a page other than status is
  // shown.
  Click(TORVCore::kMainButtonId + kScanButton);
  ASSERT_EQ(core_->PageShown(), MainPage::ScanMode);
  // Every page made before the change (a page made later takes the texts then).
  At(TORVCore::kSummaryHeadingId);
  for (MainPage page : {MainPage::Results, MainPage::Plugins, MainPage::IgnoreList, MainPage::Quarantine})
    core_->PageList(page);
  // English must be found before the change, or finding none afterwards would prove nothing.
  ASSERT_FALSE(EnglishLeftIn(core_->Handle()).empty());
  TranslateAll(texts_);
  // ApplyTexts rereads the table for the controls made so far.
  core_->ApplyTexts();
  for (const auto& control : EnglishLeftIn(core_->Handle()))
    ADD_FAILURE() << "control " << control.first << " still shows \"" << control.second << "\"";
  EXPECT_EQ(core_->PageShown(), MainPage::ScanMode);
  // The selected-paths radio button keeps its check through the change.
  EXPECT_EQ(SendMessageA(At(TORVCore::kSelectedChoiceId).Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(WindowText(At(TORVCore::kHeaderId).Handle()), "~Preparing system scan");
  EXPECT_EQ(WindowText(At(TORVCore::kWizardMainId).Handle()), "~Next");
  EXPECT_EQ(WindowText(At(TORVCore::kHintLineId).Handle()), "~Ready.");
  EXPECT_EQ(WindowText(At(TORVCore::kSelectedChoiceId).Handle()), "~Select drives\\folders to scan");
  EXPECT_EQ(WindowText(At(TORVCore::kStatisticsLabelId + 1).Handle()), "~Objects removed total");
  EXPECT_EQ(WindowText(At(TORVCore::kOperationId).Handle()), "~Current operation");
  EXPECT_EQ(WindowText(At(TORVCore::kFigureLabelId).Handle()), "~Running processes");
  EXPECT_EQ(WindowText(At(TORVCore::kMainButtonId + kProcessWatchButton).Handle()), "~ProcWatch");
  EXPECT_EQ(core_->Hints().TextOf(At(TORVCore::kMainButtonId + kScanButton).Handle()), "~Perform a system scan");
  EXPECT_EQ(core_->Hints().TextOf(At(TORVCore::kMenuPictureId + kSettingsPicture).Handle()), "~Settings");
  const struct {
    MainPage page;
    int column;
    const char* caption;
  } kColumns[] = {{MainPage::Results, 1, "~Vendor"},        {MainPage::Results, 5, "~Comment"},
                  {MainPage::IgnoreList, 2, "~Type"},       {MainPage::Quarantine, 0, "~File Name"},
                  {MainPage::Quarantine, 3, "~Objects Total"}};
  for (const auto& c : kColumns)
    EXPECT_EQ(core_->PageList(c.page).ColumnCaption(c.column), c.caption) << int(c.page) << "/" << c.column;
  // The next page switch keeps the new texts.
  Click(TORVCore::kMainButtonId + kStatusButton);
  EXPECT_EQ(WindowText(At(TORVCore::kHeaderId).Handle()), "~Orvane 6 Status");
  EXPECT_EQ(WindowText(At(TORVCore::kWizardMainId).Handle()), "~Start");
}

TEST_F(MainWindowTest, WizardRunsThroughAScanAndItsAbort) {
  Click(TORVCore::kWizardMainId);  // Start
  EXPECT_EQ(core_->PageShown(), MainPage::ScanMode);
  ExpectShowsModel();
  EXPECT_EQ(WindowText(At(TORVCore::kWizardMainId).Handle()), "Next");
  // LastScanMode 3 preselects the selected paths, which has none: refused.
  EXPECT_EQ(SendMessageA(At(TORVCore::kSelectedChoiceId).Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  Click(TORVCore::kWizardMainId);
  ASSERT_EQ(actions_.asked.size(), 1u);
  // The refusal goes through Ask with table text 1245; no scan is started and the page does not
  // change.
  EXPECT_EQ(actions_.asked[0].text, texts_.Get(TextSection::Core, 1245));
  EXPECT_EQ(core_->PageShown(), MainPage::ScanMode);
  EXPECT_TRUE(actions_.scans.empty());

  Click(TORVCore::kSmartChoiceId);
  Click(TORVCore::kWizardMainId);  // Next: the smart scan starts
  ASSERT_EQ(actions_.scans, std::vector<int>{3});
  EXPECT_EQ(core_->PageShown(), MainPage::Scanning);
  ExpectShowsModel();
  EXPECT_EQ(WindowText(At(TORVCore::kWizardMainId).Handle()), "Abort");
  EXPECT_FALSE(IsWindowEnabled(At(TORVCore::kMainButtonId).Handle()));
  // The hourglass over the window, the arrow over the button that stops the scan.
  const LPARAM move = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
  EXPECT_EQ(SendMessageA(core_->Handle(), WM_SETCURSOR, WPARAM(core_->Handle()), move), TRUE);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
  SendMessageA(core_->Handle(), WM_SETCURSOR, WPARAM(At(TORVCore::kWizardMainId).Handle()), move);
  EXPECT_NE(GetCursor(), LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
  // The left column is refused while the scan runs.
  Click(TORVCore::kMainButtonId + kStatusButton);
  EXPECT_EQ(core_->PageShown(), MainPage::Scanning);

  ScanFigures figures;
  figures.runningProcesses = 12;
  figures.filesFound = 2;
  figures.scanned = 500;
  core_->SetFigures(figures);
  // 40 of 100 puts the bar at position 40.
  core_->SetScanProgress(40, 100);
  EXPECT_TRUE(ShownOnScreen(At(TORVCore::kProgressId).Handle()));
  EXPECT_EQ(SendMessageA(At(TORVCore::kProgressId).Handle(), PBM_GETPOS, 0, 0), 40);
  // SummaryRows gives the label and value rows in the order of the consecutive figure ids.
  const std::vector<FigureRow> rows = SummaryRows(figures, texts_);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(WindowText(At(TORVCore::kFigureLabelId + int(i)).Handle()), rows[i].label);
    EXPECT_EQ(WindowText(At(TORVCore::kFigureValueId + int(i)).Handle()), rows[i].value);
  }
  // The scanned line is text 1043, a space, then ScannedFigure of the same figures.
  EXPECT_EQ(WindowText(At(TORVCore::kScannedId).Handle()),
            texts_.Get(TextSection::Core, 1043) + " " + ScannedFigure(figures));

  Click(TORVCore::kWizardMainId);  // Abort
  EXPECT_EQ(actions_.aborts, 1);
  // Abort only reaches AbortScan. ScanEnded(true, 0) then reports a stopped scan with no results,
  // after which the progress bar hides and the left column is enabled again.
  core_->ScanEnded(true, 0);
  ProcessEvents();
  ExpectShowsModel();
  EXPECT_EQ(WindowText(At(TORVCore::kScanStatusId).Handle()), "Scan stopped by user.");
  EXPECT_FALSE(ShownOnScreen(At(TORVCore::kProgressId).Handle()));
  EXPECT_TRUE(IsWindowEnabled(At(TORVCore::kMainButtonId).Handle()));
  Click(TORVCore::kWizardSecondId);  // Show logfile
  ASSERT_EQ(actions_.performed.size(), 1u);
  EXPECT_EQ(actions_.performed[0], WizardCommand::ShowLog);
  Click(TORVCore::kWizardMainId);  // no results: back to the status page
  EXPECT_EQ(core_->PageShown(), MainPage::Status);
  ExpectShowsModel();
}

TEST_F(MainWindowTest, ListPagesAskTheirRowsAndCountThem) {
  actions_.rows = 3;
  // actions_.rows is read when the page fills, so it is set before the click.
  Click(TORVCore::kMenuPictureId + kQuarantinePicture);
  EXPECT_EQ(core_->PageShown(), MainPage::Quarantine);
  ExpectShowsModel();
  ListView& list = core_->PageList(MainPage::Quarantine);
  EXPECT_TRUE(ShownOnScreen(list.Handle()));
  EXPECT_EQ(list.RowCount(), 3);
  EXPECT_EQ(list.CellTextShown(2, 1), "row 2 column 1 page 7");
  EXPECT_EQ(WindowText(At(TORVCore::kHintLineId).Handle()), "3 items.");
  // The main wizard button is enabled only while the list has rows, as the empty Plugins page
  // below shows.
  EXPECT_TRUE(IsWindowEnabled(At(TORVCore::kWizardMainId).Handle()));

  actions_.rows = 0;
  Click(TORVCore::kMainButtonId + kPluginsButton);
  EXPECT_EQ(core_->PageShown(), MainPage::Plugins);
  ExpectShowsModel();
  EXPECT_EQ(core_->PageList(MainPage::Plugins).RowCount(), 0);
  EXPECT_FALSE(IsWindowEnabled(At(TORVCore::kWizardMainId).Handle()));
}

TEST_F(MainWindowTest, UnattendedScanShowsResultsAndRemovalReturnsToStatus) {
  // ScanStarted switches pages without any wizard click, as an unattended scan does.
  core_->ScanStarted();
  EXPECT_EQ(core_->PageShown(), MainPage::Scanning);
  ExpectShowsModel();
  actions_.rows = 4;
  core_->ShowResults(4);
  EXPECT_EQ(core_->PageShown(), MainPage::Results);
  ExpectShowsModel();
  EXPECT_EQ(core_->PageList(MainPage::Results).RowCount(), 4);
  EXPECT_EQ(core_->PageList(MainPage::Results).CellTextShown(3, 0), "row 3 column 0 page 3");
  Click(TORVCore::kWizardThirdId);  // Quarantine
  Click(TORVCore::kWizardMainId);   // remove the checked results
  EXPECT_EQ(actions_.performed, (std::vector<WizardCommand>{WizardCommand::QuarantineChecked,
                                                          WizardCommand::RemoveChecked}));
  RunState run;
  // RemovalEnded gives false for this run state and returns the window to the status page.
  EXPECT_FALSE(core_->RemovalEnded(true, run, false));
  EXPECT_EQ(core_->PageShown(), MainPage::Status);
  ExpectShowsModel();
}

TEST_F(MainWindowTest, StatusLinksAskAndReset) {
  // An empty ignore list informs instead of showing its page.
  SendMessageA(core_->Handle(), WM_COMMAND, MAKEWPARAM(TORVCore::kIgnoreLinkId, STN_CLICKED),
               LPARAM(At(TORVCore::kIgnoreLinkId).Handle()));
  // The link is clicked the way a notifying static control reports it: WM_COMMAND with STN_CLICKED
  // and the control's id, and its handle in lParam. actions_.rows is 0, so the window informs
  // instead of showing the page.
  ASSERT_EQ(actions_.asked.size(), 1u);
  EXPECT_EQ(actions_.asked[0].kind, MessageKind::Information);
  EXPECT_EQ(actions_.asked[0].text, texts_.Get(TextSection::Core, 1244));
  EXPECT_EQ(core_->PageShown(), MainPage::Status);

  // With the answer Cancel no reset takes place: StatisticsReset is never called and the totals
  // stay.
  actions_.answer = MessageResult::Cancel;
  SendMessageA(core_->Handle(), WM_COMMAND, MAKEWPARAM(TORVCore::kResetLinkId, STN_CLICKED),
               LPARAM(At(TORVCore::kResetLinkId).Handle()));
  EXPECT_EQ(actions_.monitorCommand, -1);
  EXPECT_EQ(WindowText(At(TORVCore::kStatisticsValueId + 2).Handle()), "9");

  actions_.answer = MessageResult::Ok;
  SendMessageA(core_->Handle(), WM_COMMAND, MAKEWPARAM(TORVCore::kResetLinkId, STN_CLICKED),
               LPARAM(At(TORVCore::kResetLinkId).Handle()));
  EXPECT_EQ(actions_.asked.back().text, texts_.Get(TextSection::Core, 1235));
  // Confirmed with Ok after text 1235, StatisticsReset gets command 5, and the shown values drop
  // to "-", "0" and "0".
  EXPECT_EQ(actions_.monitorCommand, 5);
  EXPECT_EQ(WindowText(At(TORVCore::kStatisticsValueId).Handle()), "-");
  EXPECT_EQ(WindowText(At(TORVCore::kStatisticsValueId + 1).Handle()), "0");
  EXPECT_EQ(WindowText(At(TORVCore::kStatisticsValueId + 2).Handle()), "0");

  SendMessageA(core_->Handle(), WM_COMMAND, MAKEWPARAM(TORVCore::kDetailsLinkId, STN_CLICKED),
               LPARAM(At(TORVCore::kDetailsLinkId).Handle()));
  EXPECT_EQ(core_->PageShown(), MainPage::Details);
  ExpectShowsModel();
  Click(TORVCore::kWizardMainId);  // Back
  EXPECT_EQ(core_->PageShown(), MainPage::Status);
}

TEST_F(MainWindowTest, AboutPictureF1AndDetailsBox) {
  Click(TORVCore::kMenuPictureId + kAboutPicture);
  EXPECT_EQ(actions_.abouts, 1);
  // The picture under the cursor shows its mouse-over state, the others not.
  auto& about = static_cast<PictureButton&>(At(TORVCore::kMenuPictureId + kAboutPicture));
  auto& settings = static_cast<PictureButton&>(At(TORVCore::kMenuPictureId + kSettingsPicture));
  SendMessageA(core_->Handle(), WM_SETCURSOR, WPARAM(about.Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_TRUE(about.Hot());
  EXPECT_FALSE(settings.Hot());
  SendMessageA(core_->Handle(), WM_SETCURSOR, WPARAM(core_->Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_FALSE(about.Hot());

  MSG f1{};
  f1.hwnd = At(TORVCore::kWizardMainId).Handle();
  f1.message = WM_KEYDOWN;
  f1.wParam = VK_F1;
  // An F1 pressed in a child control is caught by PreTranslate, which reports it as handled and
  // opens the manual.
  EXPECT_TRUE(core_->PreTranslate(f1));
  EXPECT_EQ(actions_.manuals, 1);

  core_->WriteStatusLine(0, "Heading");
  // Style 3 lines are written with three leading spaces. "%s" and the tags come through unchanged,
  // so the text is neither used as a format string nor parsed as markup.
  core_->WriteStatusLine(3, "small %s <b>not markup</b>");
  const std::string text = core_->DetailsText().AllText();
  EXPECT_NE(text.find("Heading"), std::string::npos);
  // The small style is indented; the text stays as it is.
  EXPECT_NE(text.find("   small %s <b>not markup</b>"), std::string::npos);
}

// Other programs find the main window by its class and send it copy data;
// closing asks the program first.
TEST_F(MainWindowTest, FoundByClassTakesCopyDataAndAsksBeforeClosing) {
  EXPECT_EQ(FindWindowA("TORVCORE", nullptr), core_->Handle());
  const std::string text = "@C:\\folder^_nil^_nil^_nil^";
  // The structure holds dwData 4777, the byte count and the data pointer. The text is sent without
  // its terminator, which FakeActions handles by copying cbData bytes.
  COPYDATASTRUCT data{4777, DWORD(text.size()), const_cast<char*>(text.data())};
  // SendMessage returns the 7 that FakeActions set as the result.
  EXPECT_EQ(SendMessageA(core_->Handle(), WM_COPYDATA, 0, LPARAM(&data)), 7);
  EXPECT_EQ(actions_.copied, text);
  // Timers reach the program too; one it does not handle is left alone.
  SendMessageA(core_->Handle(), WM_TIMER, 55, 0);
  // The timer message went to FakeActions, which returns false for it and so leaves it to the
  // window.
  EXPECT_EQ(actions_.messages.back(), UINT(WM_TIMER));

  actions_.allowClose = false;
  SendMessageA(core_->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(actions_.closeAsks, 1);
  // AllowClose is asked on each WM_CLOSE; false keeps the window alive.
  EXPECT_TRUE(IsWindow(core_->Handle()));
  actions_.allowClose = true;
  // The handle is kept before the close, because the close destroys the window and only the old
  // value can then be checked with IsWindow.
  HWND window = core_->Handle();
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
}

// The splash: borderless, on top, its status text replaced as loading goes
// on; on an NT system from version 5 it fades in to fully opaque, and its
// close timer frees it.
TEST(SplashTest, FadesInShowsItsStatusAndClosesItself) {
  ASSERT_TRUE(InitControls());
  ColorSet colors(TextProgram::Scanner);
  Torv6splash splash(colors, std::string());
  ASSERT_TRUE(splash.Create());
  const LONG style = GetWindowLongA(splash.Handle(), GWL_STYLE);
  const LONG exStyle = GetWindowLongA(splash.Handle(), GWL_EXSTYLE);
  // WS_CAPTION is WS_BORDER together with WS_DLGFRAME, so this check means the border bit is set
  // and the dialog frame bit is not.
  EXPECT_EQ(style & WS_CAPTION, WS_BORDER);  // a border, no title bar
  EXPECT_NE(exStyle & WS_EX_TOPMOST, 0);
  RECT r{};
  GetWindowRect(splash.Handle(), &r);
  EXPECT_EQ(r.right - r.left, Torv6splash::kWidth);
  // The middle of the window, taken by integer halves, meets the middle of the screen.
  EXPECT_EQ((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2);

  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof(version);
  ASSERT_TRUE(GetVersionExA(&version));
  // A fade is expected only on an NT platform of major version 5 or later; elsewhere the splash
  // counts as faded from the start.
  const bool layered = version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 5;
  EXPECT_EQ(splash.Layered(), layered);
  EXPECT_EQ(splash.FadeFinished(), !layered);
  if (layered) {
    EXPECT_EQ(splash.Percent(), 0);
    BYTE alpha = 255;
    DWORD flags = 0;
    // GetLayeredWindowAttributes is only called for a layered window; alpha starts at 0, which is
    // fully transparent.
    ASSERT_TRUE(GetLayeredWindowAttributes(splash.Handle(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 0);
  }
  splash.Show();
  EXPECT_TRUE(ShownOnScreen(splash.Handle()));
  // The fade goes on while messages are pumped and has to reach alpha 255 within the five-second
  // limit.
  EXPECT_TRUE(PumpUntil([&] { return splash.FadeFinished(); }));
  if (layered) {
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(splash.Handle(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 255);
  }

  splash.SetStatus("Loading reference-file..");
  EXPECT_EQ(WindowText(GetDlgItem(splash.Handle(), Torv6splash::kStatusId)), "Loading reference-file..");
  splash.StartCloseTimer();
  EXPECT_FALSE(splash.Closed());
  // StartCloseTimer does not close the splash at once; pumping lets the timer fire and the splash
  // free itself.
  EXPECT_TRUE(PumpUntil([&] { return splash.Closed(); }));
}

TEST_F(MainWindowTest, ResizingMovesControlsToTheLayout) {
  SetWindowPos(core_->Handle(), nullptr, 0, 0, 900, 600, SWP_NOZORDER | SWP_NOMOVE);
  ProcessEvents();
  RECT client{};
  GetClientRect(core_->Handle(), &client);
  // LayoutMainWindow, given the new client size, yields the rectangle each control is expected to
  // hold.
  const MainLayout l = LayoutMainWindow(client.right, client.bottom);
  auto placed = [&](int id) {
    RECT r{};
    GetWindowRect(At(id).Handle(), &r);
    // MapWindowPoints turns the two screen corners of r into client coordinates of the main
    // window, the frame that LayoutMainWindow uses.
    MapWindowPoints(nullptr, core_->Handle(), reinterpret_cast<POINT*>(&r), 2);
    return PixelRect{r.left, r.top, r.right, r.bottom};
  };
  EXPECT_EQ(placed(TORVCore::kWizardMainId), l.mainWizardButton);
  EXPECT_EQ(placed(TORVCore::kMenuPictureId + kAboutPicture), l.menuPictures[4]);
  EXPECT_EQ(placed(TORVCore::kMainButtonId + kHelpButton), l.mainButtons[kHelpButton]);
  EXPECT_EQ(placed(TORVCore::kVersionId), l.versionLabel);
  // A page is made when it is first asked for: after the resize, where the
  // layout of the new size puts it, and hidden while another page shows.
  const PixelRect& a = l.pageArea;
  const HWND quarantine = At(TORVCore::kPageListId + int(MainPage::Quarantine)).Handle();
  // The list fills the page area less 8 pixels on each side: an area from 200 to 700 across gives
  // a list from 208 to 692.
  EXPECT_EQ(placed(TORVCore::kPageListId + int(MainPage::Quarantine)),
            (PixelRect{a.left + 8, a.top + 8, a.right - 8, a.bottom - 8}));
  EXPECT_FALSE(ShownOnScreen(quarantine));
  EXPECT_EQ(placed(TORVCore::kProgressId), l.progressBar);
  ASSERT_TRUE(core_->ShowPage(MainPage::Quarantine));
  EXPECT_TRUE(ShownOnScreen(quarantine));
  // The minimum size holds.
  SetWindowPos(core_->Handle(), nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOMOVE);
  RECT outer{};
  GetWindowRect(core_->Handle(), &outer);
  EXPECT_GE(outer.right - outer.left, kMainMinWidth);
  EXPECT_GE(outer.bottom - outer.top, kMainMinHeight);
}

TEST(MenuTest, OwnerDrawnMenuCommandsReachTheirHandler) {
  ASSERT_TRUE(InitControls());
  Window window;
  ASSERT_TRUE(window.CreateWindowAt("menu", WS_OVERLAPPEDWINDOW, 0, PixelRect{0, 0, 300, 200},
                                    nullptr));
  OwnerDrawnMenu menu;
  // The separator counts as a menu item, so two commands and one separator make three.
  menu.Add(41, "Item details...");
  menu.AddSeparator();
  menu.Add(42, "100% & <b>plain</b>");
  EXPECT_EQ(GetMenuItemCount(menu.Handle()), 3);
  // Caption returns the text as given, with '%', '&' and tags included.
  EXPECT_EQ(menu.Caption(42), "100% & <b>plain</b>");
  std::vector<int> chosen;
  window.OnCommand(41, [&] { chosen.push_back(41); });
  window.OnCommand(42, [&] { chosen.push_back(42); });
  // The commands are sent in reverse order, which shows that each id reaches only its own handler.
  SendMessageA(window.Handle(), WM_COMMAND, MAKEWPARAM(42, 0), 0);
  SendMessageA(window.Handle(), WM_COMMAND, MAKEWPARAM(41, 0), 0);
  EXPECT_EQ(chosen, (std::vector<int>{42, 41}));
  MEASUREITEMSTRUCT measure{};
  measure.CtlType = ODT_MENU;
  measure.itemID = 42;
  MENUITEMINFOA info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_DATA;
  // The item's data is fetched with MIIM_DATA and put into the measure request, because Measure is
  // given only this structure and no menu handle.
  ASSERT_TRUE(GetMenuItemInfoA(menu.Handle(), 42, FALSE, &info));
  measure.itemData = info.dwItemData;
  EXPECT_TRUE(OwnerDrawnMenu::Measure(measure));
  EXPECT_GT(measure.itemWidth, 32u);
}

TEST(ControlsTest, ExceptionsStopAtTheWindowProcedure) {
  ASSERT_TRUE(InitControls());
  Window window;
  ASSERT_TRUE(window.CreateWindowAt("throws", WS_OVERLAPPEDWINDOW, 0, PixelRect{0, 0, 200, 100},
                                    nullptr));
  // The handler throws from inside a WM_COMMAND; the window procedure catches the exception rather
  // than letting it leave the message handling.
  window.OnCommand(7, [] { throw std::runtime_error("handler failed"); });
  int reported = 0;
  std::string what;
  // The handler runs while the exception is being handled, so the bare throw rethrows it and its
  // message can be read.
  SetWindowExceptionHandler([&] {
    ++reported;
    try {
      throw;
    } catch (const std::exception& e) {
      what = e.what();
    }
  });
  SendMessageA(window.Handle(), WM_COMMAND, MAKEWPARAM(7, 0), 0);
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(what, "handler failed");
  SetWindowExceptionHandler(nullptr);
  SendMessageA(window.Handle(), WM_COMMAND, MAKEWPARAM(7, 0), 0);  // dropped, no crash
  EXPECT_EQ(reported, 1);
}

TEST(ControlsTest, TextsArePlainAndTreeAndTrackBarWork) {
  ASSERT_TRUE(InitControls());
  Window window;
  ASSERT_TRUE(window.CreateWindowAt("controls", WS_OVERLAPPEDWINDOW, 0, PixelRect{0, 0, 400, 300},
                                    nullptr));
  auto& label = window.Add<Label>();
  // The label keeps '%', '&' and tags as they are, and SS_NOPREFIX keeps '&' from marking a
  // mnemonic.
  ASSERT_TRUE(label.Create(window, 10, "50% %s %n &Amp <br>", PixelRect{0, 0, 200, 16}));
  EXPECT_EQ(WindowText(label.Handle()), "50% %s %n &Amp <br>");
  EXPECT_TRUE(GetWindowLongA(label.Handle(), GWL_STYLE) & SS_NOPREFIX);
  auto& button = window.Add<Button>();
  ASSERT_TRUE(button.Create(window, 11, "Save & close", PixelRect{0, 20, 100, 44}));
  // The '&' shows as itself, not as a mnemonic.
  EXPECT_EQ(WindowText(button.Handle()), "Save && close");
  // Text() gives back the caption as passed, without the doubled '&'.
  EXPECT_EQ(button.Text(), "Save & close");
  int clicks = 0;
  window.OnCommand(11, [&] { ++clicks; });
  button.Click();
  EXPECT_EQ(clicks, 1);
  button.Enable(false);
  EXPECT_FALSE(button.Enabled());

  auto& tree = window.Add<TreeView>();
  ASSERT_TRUE(tree.Create(window, 12, PixelRect{0, 50, 200, 200}, true));
  HTREEITEM drive = tree.Add(nullptr, "C:\\");
  HTREEITEM folder = tree.Add(drive, "Program Files");
  tree.SetItemChecked(folder, true);
  EXPECT_EQ(tree.ItemText(folder), "Program Files");
  EXPECT_TRUE(tree.ItemChecked(folder));
  EXPECT_FALSE(tree.ItemChecked(drive));

  auto& track = window.Add<TrackBar>();
  // The range is 0 to 10; 7 lies inside it and is read back unchanged.
  ASSERT_TRUE(track.Create(window, 13, PixelRect{210, 50, 380, 80}, 0, 10));
  track.SetPosition(7);
  EXPECT_EQ(track.Position(), 7);
  auto& check = window.Add<CheckBox>();
  ASSERT_TRUE(check.Create(window, 14, "Deep", PixelRect{210, 90, 380, 110}));
  check.Click();
  EXPECT_TRUE(check.Checked());
}

TEST(MessageWindowTest, KindsButtonsAndAnswers) {
  ASSERT_TRUE(InitControls());
  TextTable texts;
  ColorSet colors(TextProgram::Scanner);
  {
    MessageWindow question(texts, colors);
    // "<br>" becomes \r\n in any letter case, so "<BR>" is converted too.
    ASSERT_TRUE(question.Open(nullptr, MessageKind::Question, "one<br>two<BR>three"));
    EXPECT_EQ(WindowText(question.Handle()), "Orvane 6");
    EXPECT_EQ(WindowText(question.MessageText().Handle()), "one\r\ntwo\r\nthree");
    EXPECT_TRUE(ShownOnScreen(question.Ok().Handle()));
    EXPECT_TRUE(ShownOnScreen(question.Cancel().Handle()));
    EXPECT_EQ(WindowText(question.Ok().Handle()), "OK");
    EXPECT_EQ(WindowText(question.Cancel().Handle()), "Cancel");
    RECT outer{};
    GetWindowRect(question.Handle(), &outer);
    EXPECT_EQ(outer.right - outer.left, kMessageWidth);
    // The question's client area is 115 pixels high; the list question below is taller than 125.
    EXPECT_EQ(question.ClientSize().cy, 115);
    question.Cancel().Click();
    EXPECT_TRUE(question.Answered());
    EXPECT_EQ(question.Result(), MessageResult::Cancel);
    // Answering closes the window, after which Handle() gives null while Result() still holds the
    // answer.
    EXPECT_EQ(question.Handle(), nullptr);
  }
  {
    MessageWindow information(texts, colors);
    ASSERT_TRUE(information.Open(nullptr, MessageKind::Information, "Zero objects"));
    // An information message shows OK only; Cancel is hidden.
    EXPECT_FALSE(ShownOnScreen(information.Cancel().Handle()));
    information.Ok().Click();
    EXPECT_EQ(information.Result(), MessageResult::Ok);
  }
  {
    // Closed by its title bar: Cancel.
    MessageWindow warning(texts, colors);
    ASSERT_TRUE(warning.Open(nullptr, MessageKind::Warning, "Careful"));
    SendMessageA(warning.Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(warning.Answered());
    EXPECT_EQ(warning.Result(), MessageResult::Cancel);
  }
  {
    MessageWindow list(texts, colors);
    ASSERT_TRUE(list.Open(nullptr, MessageKind::ListQuestion, "Locked files", "a.dll<br>b.dll"));
    HWND question = GetDlgItem(list.Handle(), MessageWindow::kQuestionId);
    // The list question adds a question line of its own, taken from text 105 of the Additional
    // section.
    EXPECT_EQ(WindowText(question), texts.Get(TextSection::Additional, 105));
    EXPECT_GT(list.ClientSize().cy, 125);
    list.Ok().Click();
    EXPECT_EQ(list.Result(), MessageResult::Ok);
  }
}

TEST(SmallWindowsTest, ProgressAboutAndHint) {
  ASSERT_TRUE(InitControls());
  TextTable texts;
  ColorSet colors(TextProgram::Scanner);

  ProgressWindow progress(colors);
  ASSERT_TRUE(progress.Create(nullptr));
  progress.SetTotal(5);
  progress.SetHeader("Quarantining objects");
  progress.Show();
  // Seven steps against a total of 5 stop at 5, both in the count and in the bar.
  for (int i = 0; i < 7; ++i) progress.Advance();
  EXPECT_EQ(progress.Completed(), 5);
  EXPECT_EQ(SendMessageA(GetDlgItem(progress.Handle(), ProgressWindow::kBarId), PBM_GETPOS, 0, 0), 5);
  progress.Show();  // showing again starts from nothing
  EXPECT_EQ(progress.Completed(), 0);
  RECT r{};
  GetWindowRect(progress.Handle(), &r);
  EXPECT_EQ(r.right - r.left, ProgressWindow::kWidth);
  EXPECT_EQ(r.bottom - r.top, ProgressWindow::kHeight);

  AboutWindow about(texts, colors, std::string());
  ASSERT_TRUE(about.Open(nullptr));
  EXPECT_EQ(WindowText(about.Handle()), "About..");
  EXPECT_EQ(WindowText(GetDlgItem(about.Handle(), AboutWindow::kProductId)), "Orvane 6.0");
  EXPECT_EQ(WindowText(GetDlgItem(about.Handle(), AboutWindow::kBuildId)), "Build 6.181.");
  GetWindowRect(about.Handle(), &r);
  EXPECT_EQ(r.right - r.left, AboutWindow::kWidth);
  EXPECT_EQ(r.bottom - r.top, AboutWindow::kHeight);
  about.Ok().Click();
  EXPECT_TRUE(about.Closed());

  HintWindow hint(colors, 0);
  ASSERT_TRUE(hint.Create());
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  // The hint is asked for 100 pixels from the right screen edge but is kept inside the screen,
  // with its right edge 8 pixels short of that edge. On a 1920-pixel screen it ends at 1912 and
  // starts kHintWidth before that.
  hint.ShowText("First line\r\nSecond line", screenWidth - 100, 10, nullptr);
  EXPECT_TRUE(ShownOnScreen(hint.Handle()));
  EXPECT_EQ(WindowText(hint.TextLabel().Handle()), "First line\r\nSecond line");
  GetWindowRect(hint.Handle(), &r);
  EXPECT_EQ(r.right, screenWidth - 8);
  EXPECT_EQ(r.right - r.left, kHintWidth);
  // With MoveHints 0 the hint leaves on the first tick of its closing movement.
  hint.StartClosing();
  // The closing runs on messages, so the pump waits until the hint is no longer shown.
  EXPECT_TRUE(PumpUntil([&] { return !ShownOnScreen(hint.Handle()); }));
}

}  // namespace
}  // namespace orv::win

namespace orv::win {
namespace {

TEST(DetailWindowTest, RowsLinkClipboardAndSize) {
  ASSERT_TRUE(InitControls());
  TextTable texts;
  ColorSet colors(TextProgram::Scanner);
  std::vector<std::string> topics, links;
  ObjectDetailValues values;
  values.vendor = "Sample Family";
  values.category = "Adware";
  values.objectType = "RegData";
  values.size = "-";
  values.lastActivity = "14.12.2026";
  values.comment = "planted %s";
  values.objType = 2;
  values.location = "HKEY_LOCAL_MACHINE\\Software\\Sample";
  values.valueName = "Run";
  values.match = "x.exe";
  values.risk = 2;
  values.description = {"First\r\nSecond", "http://www.example.test/info"};
  struct Case {
    const char* name;
    bool withLink;
  } cases[] = {{"with link", true}, {"without link", false}};
  // The cases run in order and share `values`; the second clears the link, which the first still
  // needs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.withLink) values.description.link.clear();
    // The two callbacks record the help topics asked for and the links opened.
    DetailWindow window(texts, colors, [&](const std::string& t) { topics.push_back(t); },
                        [&](const std::string& l) { links.push_back(l); });
    ASSERT_TRUE(window.Open(nullptr, values));
    auto text = [&](int id) { return WindowText(GetDlgItem(window.Handle(), id)); };
    EXPECT_EQ(text(DetailWindow::kHeaderId), "Object Details");
    EXPECT_EQ(text(DetailWindow::kRowLabelId), "Vendor:");
    EXPECT_EQ(text(DetailWindow::kRowValueId), "Sample Family");
    // The location row joins the location, the value name in quotes and the match in parentheses.
    EXPECT_EQ(text(DetailWindow::kRowValueId + 4),
              "HKEY_LOCAL_MACHINE\\Software\\Sample \"Run\" (x.exe)");
    EXPECT_EQ(text(DetailWindow::kRowValueId + 6), "High");
    EXPECT_EQ(text(DetailWindow::kRowValueId + 7), "planted %s");
    EXPECT_EQ(text(DetailWindow::kDescriptionId), "First\r\nSecond");
    EXPECT_EQ(ShownOnScreen(GetDlgItem(window.Handle(), DetailWindow::kLinkId)), c.withLink);
    EXPECT_EQ(text(DetailWindow::kClipboardId), "To Cliboard");
    // The clipboard text gives each row as label and value with no space between, ended by \r\n;
    // "Vendor:Sample Family\r\n" is 22 characters.
    EXPECT_EQ(window.ClipboardText().substr(0, 22), "Vendor:Sample Family\r\n");
    EXPECT_NE(window.ClipboardText().find("Description:First\r\nSecond\r\n"), std::string::npos);
    if (c.withLink) {
      SendMessageA(window.Handle(), WM_COMMAND, MAKEWPARAM(DetailWindow::kLinkId, STN_CLICKED),
                   LPARAM(GetDlgItem(window.Handle(), DetailWindow::kLinkId)));
      EXPECT_EQ(links, std::vector<std::string>{"http://www.example.test/info"});
    }
    SendMessageA(GetDlgItem(window.Handle(), DetailWindow::kHelpId), BM_CLICK, 0, 0);
    EXPECT_EQ(topics.back(), "Objectdetails");
    // Resizing keeps "Close" 140 pixels from the right end; never below the minimum.
    SetWindowPos(window.Handle(), nullptr, 0, 0, 200, 200, SWP_NOZORDER | SWP_NOMOVE);
    RECT r{};
    GetWindowRect(window.Handle(), &r);
    EXPECT_EQ(r.right - r.left, DetailWindow::kMinWidth);
    EXPECT_EQ(r.bottom - r.top, DetailWindow::kMinHeight);
    RECT close{};
    GetWindowRect(GetDlgItem(window.Handle(), DetailWindow::kCloseId), &close);
    MapWindowPoints(nullptr, window.Handle(), reinterpret_cast<POINT*>(&close), 2);
    // Close's left edge is measured in client coordinates and compared with the client width less
    // 140.
    EXPECT_EQ(close.left, window.ClientSize().cx - 140);
    SendMessageA(GetDlgItem(window.Handle(), DetailWindow::kCloseId), BM_CLICK, 0, 0);
    EXPECT_TRUE(window.Closed());
  }
}

TEST(DetailWindowTest, LongPathsAreShortenedKeepingTheFileName) {
  ASSERT_TRUE(InitControls());
  const std::string path =
      "C:\\Program Files\\A very long folder name\\Another very long folder name\\"
      "And one more folder\\sample.dll";
  // ShortenPath fits the path to kLocationWidth. The long path loses folders to "..." but still
  // ends in its 10-character file name, and a short path is returned as it is.
  const std::string shortened = ShortenPath(path, DetailWindow::kLocationWidth);
  EXPECT_LT(shortened.size(), path.size());
  EXPECT_NE(shortened.find("..."), std::string::npos);
  EXPECT_EQ(shortened.substr(shortened.size() - 10), "sample.dll");
  EXPECT_EQ(ShortenPath("C:\\a.dll", DetailWindow::kLocationWidth), "C:\\a.dll");
}

}  // namespace
}  // namespace orv::win

namespace orv::win {
namespace {

TEST(FolderWindowTest, TicksTheListAndProceedReplacesIt) {
  ASSERT_TRUE(InitControls());
  TextTable texts;
  ColorSet colors(TextProgram::Scanner);
  char windows[MAX_PATH] = "";
  // The folders come from this machine's real Windows folder, so the tree has real entries to
  // find.
  GetWindowsDirectoryA(windows, sizeof(windows));
  const std::string system = std::string(windows) + "\\system32";
  {
    // The second folder does not exist; it stays in the list when the window closes without
    // Proceed.
    std::vector<std::string> folders{system, "Q:\\no such folder"};
    FolderWindow window(texts, colors, folders);
    ASSERT_TRUE(window.Open(nullptr));
    EXPECT_EQ(WindowText(GetDlgItem(window.Handle(), FolderWindow::kHeaderId)),
              "Select folders to scan");
    EXPECT_EQ(WindowText(GetDlgItem(window.Handle(), FolderWindow::kProceedId)), "Proceed");
    // Find looks a folder up in the tree by its path; a folder from the list comes up ticked, its
    // parent does not.
    HTREEITEM ticked = window.Find(system);
    ASSERT_NE(ticked, nullptr);
    EXPECT_TRUE(window.Tree().ItemChecked(ticked));
    HTREEITEM parent = window.Find(windows);
    ASSERT_NE(parent, nullptr);
    EXPECT_FALSE(window.Tree().ItemChecked(parent));
    window.Tree().SetItemChecked(parent, true);
    // Closing without "Proceed" keeps the list.
    SendMessageA(window.Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(window.Closed());
    // The window holds `folders` and leaves it untouched when it closes without Proceed.
    EXPECT_EQ(folders.size(), 2u);
  }
  {
    std::vector<std::string> folders{system};
    FolderWindow window(texts, colors, folders);
    ASSERT_TRUE(window.Open(nullptr));
    HTREEITEM parent = window.Find(windows);
    ASSERT_NE(parent, nullptr);
    window.Tree().SetItemChecked(parent, true);
    // With the Windows folder ticked and system32 unticked, Proceed replaces the list with the one
    // ticked folder.
    window.Tree().SetItemChecked(window.Find(system), false);
    SendMessageA(GetDlgItem(window.Handle(), FolderWindow::kProceedId), BM_CLICK, 0, 0);
    EXPECT_TRUE(window.Closed());
    ASSERT_EQ(folders.size(), 1u);
    // lstrcmpiA compares without letter case, since the stored path may differ in case from what
    // GetWindowsDirectoryA returned.
    EXPECT_EQ(lstrcmpiA(folders[0].c_str(), windows), 0);
  }
}

// The preferences window's program side, answering without dialogs.
class FakePrefActions : public PrefActions {
 public:
  int applied = 0;
  PrefValues values;
  std::string language;
  std::vector<int> levels;
  std::string pickedFile = "C:\\refs\\other.ref", referencePicked;
  // Apply counts its calls and keeps the values and language item of the last Proceed, so a close
  // without Proceed shows as applied staying 0.
  void Apply(const PrefValues& v, const std::string& item) override {
    ++applied;
    values = v;
    language = item;
  }
  void GuardLevelChanged(int level) override { levels.push_back(level); }
  void ReferencePicked(const std::string& path) override { referencePicked = path; }
  // PickFile always returns the same path, which the browse button passes on to ReferencePicked.
  std::string PickFile(HWND, const std::string&, const std::string&) override { return pickedFile; }
};

void Click(Tprefform& form, int id) { static_cast<Button&>(form.ControlAt(id)).Click(); }
bool Checked(Tprefform& form, int id) { return static_cast<CheckBox&>(form.ControlAt(id)).Checked(); }
// A check box id is the base id plus PrefCheckIndex of the target and, for a PrefFlag, of the
// flag; the default -1 is used for targets called without a flag.
int CheckId(PrefTarget target, int flag = -1) { return Tprefform::kCheckId + PrefCheckIndex(target, flag); }

// A language loaded while the window is open ("Proceed" loads it before the
// window hides): every page's captions and the tweak rows take the new texts;
// the boxes keep their marks.
TEST(PreferencesWindowTest, ALoadedLanguageReachesEveryPage) {
  TextTable texts;
  ColorSet colors(TextProgram::Scanner);
  FakePrefActions actions;
  Tprefform form(texts, colors, actions);
  ASSERT_TRUE(form.Create(nullptr));
  Settings s;
  s.options.pref[kPrefSafeMode] = true;
  // The 1 selects "Deutsch" in the list of two languages, and the later test expects that item to
  // come with Apply.
  form.FillPreferences(s, {"(English Default)", "Deutsch"}, 1, "C:\\Orvane\\Lang\\");
  form.SelectPreferencePage(int(PrefPage::Kestrin));
  TranslateAll(texts);
  // ApplyTexts runs while the Kestrin page shows, and the search below finds no English on any
  // page, shown or hidden.
  form.ApplyTexts();
  for (const auto& control : EnglishLeftIn(form.Handle()))
    ADD_FAILURE() << "control " << control.first << " still shows \"" << control.second << "\"";
  EXPECT_EQ("~Kestrin Settings", form.ControlAt(Tprefform::kTitleId).Text());
  EXPECT_EQ("~Basic", WindowText(form.ControlAt(Tprefform::kLevelLabelId).Handle()));
  EXPECT_EQ("~Scanning Engine", form.TweakTree().ItemText(form.TweakItem(0)));
  EXPECT_EQ("~Snap windows to desktop border", form.TweakTree().ItemText(form.TweakItem(31)));
  EXPECT_TRUE(Checked(form, CheckId(PrefTarget::PrefFlag, kPrefSafeMode)));
  EXPECT_EQ(PrefPage::Kestrin, form.PageShown());
}

// Every page shows its own controls; the boxes show the settings and the
// registry states; a click, the slider, the size field, the tree and the
// browse button reach the values "Proceed" hands on; closing stores nothing.
TEST(PreferencesWindowTest, PagesBindingsAndProceed) {
  TextTable texts;
  ColorSet colors(TextProgram::Scanner);
  FakePrefActions actions;
  Tprefform form(texts, colors, actions);
  ASSERT_TRUE(form.Create(nullptr));
  Settings s;
  s.options.pref[kPrefSafeMode] = true;
  s.options.monitorAutostart = true;
  s.skipKb = 64;
  s.ksMode = 5;
  s.refFile = "C:\\Orvane\\reflist.ref";
  s.prefChainEx[kTweakAlertSound] = 1;
  form.FillPreferences(s, {"(English Default)", "Deutsch"}, 1, "C:\\Orvane\\Lang\\");
  ShowWindow(form.Handle(), SW_SHOW);
  EXPECT_EQ("Brennic Orvane 6.0", WindowText(form.Handle()));
  EXPECT_EQ(PrefPage::General, form.PageShown());
  EXPECT_EQ("General Options", form.ControlAt(Tprefform::kTitleId).Text());
  EXPECT_TRUE(Checked(form, CheckId(PrefTarget::PrefFlag, kPrefSafeMode)));
  EXPECT_TRUE(Checked(form, CheckId(PrefTarget::MonitorAutostart)));
  EXPECT_FALSE(Checked(form, CheckId(PrefTarget::ShellExtension)));
  // A checked box's caption is drawn in the regular font colour; after unchecking, it turns to the
  // deactivated colour.
  EXPECT_EQ(SkinColor::Fontregular, form.CaptionColor(PrefCheckIndex(PrefTarget::PrefFlag, kPrefSafeMode)));
  EXPECT_EQ(2, form.BoldLevel());
  EXPECT_FALSE(ShownOnScreen(form.ControlAt(CheckId(PrefTarget::UseProxy)).Handle()));

  // Page buttons: each shows its page and title; the hidden button's page
  // has no title; a value that is no page changes nothing.
  Click(form, Tprefform::kPageButtonId + int(PrefPage::Kestrin));
  EXPECT_EQ("Kestrin Settings", form.ControlAt(Tprefform::kTitleId).Text());
  EXPECT_TRUE(ShownOnScreen(form.ControlAt(Tprefform::kSliderId).Handle()));
  EXPECT_FALSE(ShownOnScreen(form.ControlAt(Tprefform::kLanguageListId).Handle()));
  form.SelectPreferencePage(9);
  EXPECT_EQ(PrefPage::Kestrin, form.PageShown());
  EXPECT_FALSE(ShownOnScreen(form.ControlAt(Tprefform::kPageButtonId + int(PrefPage::WebUpdate)).Handle()));
  Click(form, Tprefform::kPageButtonId);
  EXPECT_EQ(PrefPage::General, form.PageShown());
  // "Customize" beside the autostart box opens the start-up page.
  SendMessageA(form.Handle(), WM_COMMAND, MAKEWPARAM(Tprefform::kGeneralCustomizeId, STN_CLICKED),
               LPARAM(form.ControlAt(Tprefform::kGeneralCustomizeId).Handle()));
  EXPECT_EQ(PrefPage::Automation, form.PageShown());

  // The slider sets the level as it moves.
  auto& slider = static_cast<TrackBar&>(form.ControlAt(Tprefform::kSliderId));
  slider.SetPosition(34);
  // The slider is set to 34 and the WM_HSCROLL it would send is sent by hand, which reports level
  // 1 to GuardLevelChanged once and makes level 1 the bold one.
  SendMessageA(form.Handle(), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 34), LPARAM(slider.Handle()));
  EXPECT_EQ(std::vector<int>{1}, actions.levels);
  EXPECT_EQ(1, form.BoldLevel());

  // Changes, then the close box: nothing is stored, the boxes keep them.
  Click(form, CheckId(PrefTarget::PrefFlag, kPrefSafeMode));
  EXPECT_EQ(SkinColor::Fontdeactivated, form.CaptionColor(PrefCheckIndex(PrefTarget::PrefFlag, kPrefSafeMode)));
  Click(form, CheckId(PrefTarget::ShellExtension));
  // WM_CLOSE only hides the form: Apply is not called, and the kPrefSafeMode box keeps its changed
  // state for the next showing.
  SendMessageA(form.Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(ShownOnScreen(form.Handle()));
  EXPECT_EQ(0, actions.applied);
  EXPECT_FALSE(Checked(form, CheckId(PrefTarget::PrefFlag, kPrefSafeMode)));
  ShowWindow(form.Handle(), SW_SHOW);

  // "Skip files larger than" drives the size field.
  const int skip = CheckId(PrefTarget::PrefFlag, kPrefSkipLargeFiles);
  // The size field is enabled only while the skip box is ticked.
  EXPECT_FALSE(form.ControlAt(Tprefform::kSkipKbId).Enabled());
  Click(form, skip);
  EXPECT_TRUE(form.ControlAt(Tprefform::kSkipKbId).Enabled());
  SetWindowTextA(form.ControlAt(Tprefform::kSkipKbId).Handle(), "2048");
  // The tweak tree: forty rows, headings without a tick box.
  TreeView& tree = form.TweakTree();
  EXPECT_EQ("Misc Settings", tree.ItemText(form.TweakItem(37)));
  EXPECT_TRUE(tree.ItemChecked(form.TweakItem(kTweakAlertSound)));
  tree.SetItemChecked(form.TweakItem(kTweakAlertSound), false);
  tree.SetItemChecked(form.TweakItem(kTweakSplash), true);
  // The reference file's browse button: the pick is in force at once.
  Click(form, Tprefform::kRefBrowseId);
  EXPECT_EQ("C:\\refs\\other.ref", actions.referencePicked);
  SetWindowTextA(form.ControlAt(Tprefform::kLogFolderId).Handle(), "C:\\MyLogs");

  Click(form, Tprefform::kProceedId);
  ASSERT_EQ(1, actions.applied);
  const PrefValues& v = actions.values;
  // The values Proceed hands on follow the boxes as they stand: kPrefSafeMode off after the click,
  // the shell extension and skip boxes on, the typed size and log folder as text, the tweak marks
  // as changed, and row 0, a heading, unmarked.
  EXPECT_FALSE(v.checks[size_t(PrefCheckIndex(PrefTarget::PrefFlag, kPrefSafeMode))]);
  EXPECT_TRUE(v.checks[size_t(PrefCheckIndex(PrefTarget::ShellExtension))]);
  EXPECT_TRUE(v.checks[size_t(PrefCheckIndex(PrefTarget::PrefFlag, kPrefSkipLargeFiles))]);
  EXPECT_EQ("2048", v.skipKbText);
  EXPECT_EQ("C:\\MyLogs", v.logFolder);
  EXPECT_FALSE(v.tweakMarks[kTweakAlertSound]);
  EXPECT_TRUE(v.tweakMarks[kTweakSplash]);
  EXPECT_FALSE(v.tweakMarks[0]);
  // The selected language item comes with Apply, together with a startup choice of 0.
  EXPECT_EQ("Deutsch", actions.language);
  EXPECT_EQ(0, v.startupChoice);
}

}  // namespace
}  // namespace orv::win
