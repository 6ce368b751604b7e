/*
 * Exercises WizardModel, the page state machine behind the main window's wizard, along with the
 * free functions that go with it. Each test builds a model from a TextTable and drives it only
 * through ShowPage, the Press calls, SetListCount, the scan and removal notifications and
 * Retranslate. It then reads the resulting WizardView for page, header, help topic, button
 * captions, enabled flags and hint, and reads the WizardCommand each press asks the caller to
 * carry out. Expected strings are the captions a default-constructed TextTable yields. Mapping
 * helpers such as ScanRefusalText, PreselectedScanChoice and ClickStatusLink are checked as plain
 * tables.
 */
#include "ui/model/wizard.h"

#include "ui/model/mainbuttons.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Expected captions of the four wizard buttons, in view order; for every field, not just main, an
// empty string means the button must be hidden.
struct Buttons {
  const char* main;  // "" hidden
  const char* second;
  const char* third;
  const char* back;
};

// A button passes when it is visible exactly if its expected caption is non-empty; the caption is
// compared only for visible buttons, so a hidden button may carry any text. `where` and the button
// name label each failure.
void ExpectButtons(const WizardView& v, const Buttons& b, const std::string& where) {
  auto check = [&](const ButtonView& button, const char* caption, const char* name) {
    // `*caption != 0` tests only the first character, so "" is the hidden case and any other
    // caption means visible.
    EXPECT_EQ(*caption != 0, button.visible) << where << " " << name;
    if (*caption) {
      EXPECT_EQ(caption, button.caption) << where << " " << name;
    }
  };
  check(v.main, b.main, "main");
  check(v.second, b.second, "second");
  check(v.third, b.third, "third");
  check(v.back, b.back, "back");
}

// Prerequisites under which both Smart and SelectedPaths scans start (the tests below get
// StartScan with them); the values are positional in the order ScanPrerequisites declares its
// fields.
const ScanPrerequisites kCanScan{false, true, true, true, true, false};

TEST(WizardTest, PagesShowTheirHeadersTopicsAndButtons) {
  struct Case {
    MainPage page;
    const char* header;
    const char* topic;
    Buttons buttons;
  };
  // Each page is reached by ShowPage on a fresh model; list pages still show their captions here
  // even though their buttons start disabled.
  const Case cases[] = {
      {MainPage::Status, "Orvane 6 Status", "Status", {"Start", "", "", ""}},
      {MainPage::ScanMode, "Preparing system scan", "Prepare", {"Next", "", "", ""}},
      {MainPage::Plugins, "Plug-ins", "Plugins", {"Run Plugin", "", "", ""}},
      {MainPage::IgnoreList, "Viewing ignore-list", "Ignorelist", {"", "Remove", "", "Back"}},
      {MainPage::Details, "Initialization details", "Reffile", {"Back", "", "", ""}},
      {MainPage::Quarantine, "Quarantined Objects", "Quarantine",
       {"Restore", "Delete", "Contains..", ""}},
  };
  const TextTable texts;
  for (const Case& c : cases) {
    WizardModel wizard(texts);
    // ShowPage reports whether the model accepted the page; it answers false while a scan runs.
    ASSERT_TRUE(wizard.ShowPage(c.page));
    const WizardView& v = wizard.View();
    EXPECT_EQ(c.page, v.page);
    EXPECT_EQ(c.header, v.header) << c.topic;
    EXPECT_EQ(c.topic, v.helpTopic);
    ExpectButtons(v, c.buttons, c.topic);
    // These idle pages keep the main window's buttons usable and the normal cursor; the scanning
    // page flips both.
    EXPECT_TRUE(v.mainButtonsEnabled);
    EXPECT_FALSE(v.busyCursor);
  }
  // Results and Scanning are entered through the scan flow rather than ShowPage, so their help
  // topics are checked directly on PageHelpTopic.
  EXPECT_EQ(std::string("Resulst"), PageHelpTopic(MainPage::Results));
  EXPECT_EQ(std::string("ScanEnd"), PageHelpTopic(MainPage::Scanning));
}

TEST(WizardTest, ListPagesDisableTheirButtonsWhileTheListIsEmpty) {
  const TextTable texts;
  // Both list pages start with a count of zero, so all three action buttons are disabled, the main
  // press yields None and the hint reads "0 items.".
  for (MainPage page : {MainPage::Plugins, MainPage::Quarantine}) {
    WizardModel wizard(texts);
    wizard.ShowPage(page);
    EXPECT_FALSE(wizard.View().main.enabled);
    EXPECT_FALSE(wizard.View().second.enabled);
    EXPECT_FALSE(wizard.View().third.enabled);
    EXPECT_EQ("0 items.", wizard.View().hint);
    EXPECT_EQ(WizardCommand::None, wizard.PressMain(ScanChoice::Smart, kCanScan).command);
    // SetListCount updates the enabled flags and the "<count> items." hint in place, without
    // showing the page again.
    wizard.SetListCount(3);
    EXPECT_TRUE(wizard.View().main.enabled);
    EXPECT_TRUE(wizard.View().second.enabled);
    EXPECT_TRUE(wizard.View().third.enabled);
    EXPECT_EQ("3 items.", wizard.View().hint);
    // Leaving the list page drops the count hint and goes back to "Ready.".
    wizard.ShowPage(MainPage::Status);
    EXPECT_TRUE(wizard.View().main.enabled);
    EXPECT_EQ("Ready.", wizard.View().hint);
  }
  // The ignore list keeps its buttons; its back button always works.
  WizardModel wizard(texts);
  // The ignore list is checked at its initial zero count, with no SetListCount, and its buttons
  // are enabled anyway.
  wizard.ShowPage(MainPage::IgnoreList);
  EXPECT_TRUE(wizard.View().second.enabled);
  EXPECT_TRUE(wizard.View().back.enabled);
}

// Walks one model through Status, ScanMode, Scanning, the completion page, Results and back to
// Status. `v` is a reference into the model's view, so it reflects each later change without
// calling View() again.
TEST(WizardTest, AWholeScanWithResults) {
  const TextTable texts;
  WizardModel wizard(texts);
  // On the status page the main press only moves to the scan-mode page; the caller has nothing to
  // do yet.
  EXPECT_EQ(WizardCommand::None, wizard.PressMain(ScanChoice::Smart, kCanScan).command);
  EXPECT_EQ(MainPage::ScanMode, wizard.View().page);

  WizardStep step = wizard.PressMain(ScanChoice::SelectedPaths, kCanScan);
  EXPECT_EQ(WizardCommand::StartScan, step.command);
  // scanMode carries int(ScanChoice); SelectedPaths gives 2 here, and
  // RefusedScansStayOnTheScanModePage checks the same int(choice) rule for every choice.
  EXPECT_EQ(2, step.scanMode);
  const WizardView& v = wizard.View();
  EXPECT_EQ(MainPage::Scanning, v.page);
  EXPECT_EQ("Performing system scan", v.header);
  ExpectButtons(v, {"Abort", "", "", ""}, "scanning");
  EXPECT_EQ("Now scanning, click \"Abort\" to stop.", v.hint);
  EXPECT_FALSE(v.mainButtonsEnabled);
  EXPECT_TRUE(v.busyCursor);
  // Only the abort button is honoured while the scan runs.
  EXPECT_FALSE(wizard.ShowPage(MainPage::Status));
  EXPECT_EQ(WizardCommand::None, wizard.PressSecond().command);
  EXPECT_EQ(MainPage::Scanning, v.page);

  // ScanEnded(false, 4) reports a finished scan with 4 results; the count reappears later as "4
  // items." on the results page, and the cursor and main buttons are released.
  wizard.ScanEnded(false, 4);
  EXPECT_EQ("Scan complete", v.header);
  ExpectButtons(v, {"Next", "Show logfile", "", ""}, "after scan");
  EXPECT_TRUE(v.mainButtonsEnabled);
  EXPECT_FALSE(v.busyCursor);
  EXPECT_EQ("Ready.", v.hint);
  // Showing the log does not move the wizard; the following main press still advances to the
  // results.
  EXPECT_EQ(WizardCommand::ShowLog, wizard.PressSecond().command);

  // Entering Results asks the caller to fill the page's list.
  EXPECT_EQ(WizardCommand::FillPageList, wizard.PressMain(ScanChoice::Smart, kCanScan).command);
  EXPECT_EQ(MainPage::Results, v.page);
  EXPECT_EQ("Scanning results", v.header);
  ExpectButtons(v, {"Next", "Show logfile", "Quarantine", ""}, "results");
  EXPECT_EQ("4 items.", v.hint);
  // On Results the third button asks for quarantining, the second for the log and the main button
  // for removal of the checked items; none of these leaves the page.
  EXPECT_EQ(WizardCommand::QuarantineChecked, wizard.PressThird().command);
  EXPECT_EQ(WizardCommand::ShowLog, wizard.PressSecond().command);
  EXPECT_EQ(WizardCommand::RemoveChecked, wizard.PressMain(ScanChoice::Smart, kCanScan).command);

  // A failed removal stays on the results.
  EXPECT_FALSE(wizard.RemovalEnded(false, RunState(), false));
  EXPECT_EQ(MainPage::Results, v.page);
  EXPECT_FALSE(wizard.RemovalEnded(true, RunState(), true));
  EXPECT_EQ(MainPage::Status, v.page);
  ExpectButtons(v, {"Start", "", "", ""}, "reset");
}

TEST(WizardTest, AbortedScanWithoutResultsFinishesOnTheStatusPage) {
  const TextTable texts;
  WizardModel wizard(texts);
  wizard.ShowPage(MainPage::ScanMode);
  ASSERT_EQ(WizardCommand::StartScan, wizard.PressMain(ScanChoice::Smart, kCanScan).command);
  // On the scanning page the main button is Abort, so the first press asks for AbortScan.
  EXPECT_EQ(WizardCommand::AbortScan, wizard.PressMain(ScanChoice::Smart, kCanScan).command);
  // The stop is on its way; pressing again asks for nothing more.
  EXPECT_EQ(WizardCommand::None, wizard.PressMain(ScanChoice::Smart, kCanScan).command);
  // ScanEnded(true, 0) marks the scan as aborted with nothing found: header "Scan aborted" and a
  // Finish button.
  wizard.ScanEnded(true, 0);
  EXPECT_EQ("Scan aborted", wizard.View().header);
  ExpectButtons(wizard.View(), {"Finish", "Show logfile", "", ""}, "aborted");
  // Finish goes straight back to Status and asks for no list fill.
  EXPECT_EQ(WizardCommand::None, wizard.PressMain(ScanChoice::Smart, kCanScan).command);
  EXPECT_EQ(MainPage::Status, wizard.View().page);
  ExpectButtons(wizard.View(), {"Start", "", "", ""}, "status");
}

TEST(WizardTest, UnattendedScanShowsTheScanningPageThenTheResults) {
  const TextTable texts;
  WizardModel wizard(texts);
  // ScanStarted enters the scanning page directly, skipping the scan-mode page and PressMain;
  // ShowResults then ends the scan and lands on Results with its count.
  wizard.ScanStarted();
  EXPECT_EQ(MainPage::Scanning, wizard.View().page);
  EXPECT_TRUE(wizard.Scanning());
  EXPECT_EQ("Abort", wizard.View().main.caption);
  EXPECT_FALSE(wizard.View().mainButtonsEnabled);
  wizard.ShowResults(2);
  EXPECT_FALSE(wizard.Scanning());
  EXPECT_EQ(MainPage::Results, wizard.View().page);
  EXPECT_EQ("2 items.", wizard.View().hint);
  EXPECT_TRUE(wizard.View().mainButtonsEnabled);
}

// ScanRefusalText gives 0 when a choice may start and otherwise a text id; PressMain turns a
// non-zero id into ShowMessage carrying that id and keeps the wizard on the scan-mode page.
TEST(WizardTest, RefusedScansStayOnTheScanModePage) {
  struct Case {
    ScanChoice choice;
    ScanPrerequisites prerequisites;
    int refusal;
  };
  // Default-constructed prerequisites refuse Custom and SelectedPaths. Custom starts once any one
  // of registry, favorites or non-empty custom paths is present. SelectedPaths needs non-empty
  // selected paths, and custom paths do not help it. Smart is accepted even with nothing.
  ScanPrerequisites nothing;
  ScanPrerequisites onlyRegistry;
  onlyRegistry.scanRegistry = true;
  ScanPrerequisites onlyFavorites;
  onlyFavorites.scanFavorites = true;
  ScanPrerequisites customPaths;
  customPaths.customPathsEmpty = false;
  ScanPrerequisites selectedPaths;
  selectedPaths.selectedPathsEmpty = false;
  const Case cases[] = {
      {ScanChoice::Custom, nothing, 1249},       {ScanChoice::Custom, onlyRegistry, 0},
      {ScanChoice::Custom, onlyFavorites, 0},    {ScanChoice::Custom, customPaths, 0},
      {ScanChoice::SelectedPaths, nothing, 1245}, {ScanChoice::SelectedPaths, customPaths, 1245},
      {ScanChoice::SelectedPaths, selectedPaths, 0}, {ScanChoice::Smart, nothing, 0},
  };
  const TextTable texts;
  for (const Case& c : cases) {
    EXPECT_EQ(c.refusal, ScanRefusalText(c.choice, c.prerequisites)) << int(c.choice);
    WizardModel wizard(texts);
    wizard.ShowPage(MainPage::ScanMode);
    const WizardStep step = wizard.PressMain(c.choice, c.prerequisites);
    if (c.refusal) {
      EXPECT_EQ(WizardCommand::ShowMessage, step.command);
      EXPECT_EQ(c.refusal, step.text);
      EXPECT_EQ(MainPage::ScanMode, wizard.View().page);
      EXPECT_FALSE(wizard.Scanning());
    } else {
      EXPECT_EQ(WizardCommand::StartScan, step.command);
      EXPECT_EQ(int(c.choice), step.scanMode);
    }
  }
}

TEST(WizardTest, ScanModeIsPreselectedFromTheLastOne) {
  const std::pair<int, ScanChoice> cases[] = {
      {0, ScanChoice::Smart},        {1, ScanChoice::Smart},   {2, ScanChoice::Custom},
      {3, ScanChoice::SelectedPaths}, {-1, ScanChoice::Smart}, {9, ScanChoice::Smart},
  };
  // Stored values 2 and 3 preselect Custom and SelectedPaths; 0, 1, negative and out-of-range
  // values all fall back to Smart.
  for (const auto& [stored, choice] : cases) EXPECT_EQ(choice, PreselectedScanChoice(stored)) << stored;
}

TEST(WizardTest, OtherPagesButtons) {
  const TextTable texts;
  struct Case {
    MainPage page;
    int listCount;
    WizardCommand main, second, third;
    MainPage afterMain;
  };
  const Case cases[] = {
      {MainPage::Plugins, 1, WizardCommand::RunPlugin, WizardCommand::None, WizardCommand::None,
       MainPage::Plugins},
      {MainPage::Quarantine, 2, WizardCommand::RestoreArchive, WizardCommand::DeleteArchive,
       WizardCommand::ShowArchiveContents, MainPage::Quarantine},
      {MainPage::IgnoreList, 2, WizardCommand::None, WizardCommand::RemoveFromIgnoreList,
       WizardCommand::None, MainPage::IgnoreList},
      {MainPage::Details, 0, WizardCommand::None, WizardCommand::None, WizardCommand::None,
       MainPage::Status},
  };
  // Second and third are pressed before main because the main press on Details leaves the page for
  // Status; the non-zero list counts keep the list buttons enabled.
  for (const Case& c : cases) {
    WizardModel wizard(texts);
    wizard.ShowPage(c.page);
    wizard.SetListCount(size_t(c.listCount));
    EXPECT_EQ(c.second, wizard.PressSecond().command) << int(c.page);
    EXPECT_EQ(c.third, wizard.PressThird().command) << int(c.page);
    EXPECT_EQ(c.main, wizard.PressMain(ScanChoice::Smart, kCanScan).command) << int(c.page);
    EXPECT_EQ(c.afterMain, wizard.View().page) << int(c.page);
  }
  WizardModel wizard(texts);
  wizard.ShowPage(MainPage::IgnoreList);
  // Back on the ignore list returns to Status.
  wizard.PressBack();
  EXPECT_EQ(MainPage::Status, wizard.View().page);
}

TEST(WizardTest, CaptionsFollowTheLoadedLanguage) {
  TextTable texts;
  // The model is built before the texts are set, yet Retranslate picks up the new ones, so it
  // reads the very table it was given rather than a copy. Ids 1102 and 1098 are the ones feeding
  // the status page's main caption and hint, as asserted.
  WizardModel wizard(texts);
  texts.Set(TextSection::Core, 1102, "Los");
  texts.Set(TextSection::Core, 1098, "Bereit.");
  wizard.Retranslate();
  EXPECT_EQ("Los", wizard.View().main.caption);
  EXPECT_EQ("Bereit.", wizard.View().hint);
  // The page and the state of the wizard stay; only their texts change: an
  // aborted scan, a list page with its count.
  WizardModel scanned(texts);
  // This model ends on an aborted scan; after Retranslate it is still on the scanning page, with
  // only header and captions renewed.
  scanned.ShowPage(MainPage::ScanMode);
  (void)scanned.PressMain(ScanChoice::Smart, kCanScan);
  scanned.ScanEnded(true, 0);
  texts.Set(TextSection::Core, 1093, "Suche abgebrochen");
  texts.Set(TextSection::Core, 1105, "Fertig");
  texts.Set(TextSection::Core, 1112, "Protokoll");
  scanned.Retranslate();
  EXPECT_EQ(MainPage::Scanning, scanned.View().page);
  EXPECT_EQ("Suche abgebrochen", scanned.View().header);
  ExpectButtons(scanned.View(), {"Fertig", "Protokoll", "", ""}, "aborted scan");
  WizardModel list(texts);
  list.ShowPage(MainPage::Quarantine);
  list.SetListCount(3);
  // The list hint is built as the count, a space, and text 1100, giving "3 " followed by the new
  // text.
  texts.Set(TextSection::Core, 1100, "Eintr\xe4ge.");
  texts.Set(TextSection::Core, 1139, "Wiederherstellen");
  list.Retranslate();
  EXPECT_EQ("3 Eintr\xe4ge.", list.View().hint);
  EXPECT_EQ("Wiederherstellen", list.View().main.caption);
  // The enabled state from SetListCount survives Retranslate.
  EXPECT_TRUE(list.View().main.enabled);
}

TEST(WizardTest, RemovalClosesOnlyUnattendedRunsThatAskForIt) {
  struct Case {
    bool autoRun, startupScan, silent, doAutoClose, closes;
  };
  // Per the rows, a removal closes the program for an auto-run silent pass even without
  // auto-close, and for a startup scan with auto-close. It does not close for a non-silent
  // auto-run, a startup scan without auto-close, or an interactive run that asks for auto-close.
  const Case cases[] = {
      {false, false, true, true, false}, {true, false, false, false, false},
      {true, false, true, false, true},  {false, true, false, true, true},
      {true, true, false, false, false},
  };
  for (const Case& c : cases) {
    RunState run;
    run.AutoRun = c.autoRun;
    run.StartupScan = c.startupScan;
    run.Silent = c.silent;
    EXPECT_EQ(c.closes, CloseAfterRemoval(run, c.doAutoClose))
        << c.autoRun << c.startupScan << c.silent << c.doAutoClose;
  }
}

// Captions and hints come from a default TextTable; the process-watch button has an empty hint.
TEST(MainButtonsTest, CaptionsAndHints) {
  const TextTable texts;
  struct Case {
    MainButton button;
    const char* caption;
    const char* hint;
  };
  const Case cases[] = {
      {kStatusButton, "Status", "Show Orvane status"},
      {kScanButton, "Scan now", "Perform a system scan"},
      {kMonitorButton, "Kestrin", "Open Kestrin"},
      {kPluginsButton, "Plug-ins", "Show & execute installed plug-ins"},
      {kProcessWatchButton, "ProcWatch", ""},
      {kHelpButton, "Help", "Open the Orvane user manual"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.caption, MainButtonTexts(c.button, texts).caption);
    EXPECT_EQ(c.hint, MainButtonTexts(c.button, texts).hint);
  }
  const char* pictureHints[] = {"Open Kestrin", "Settings", "Objects in Quarantine",
                                "Open WebUpdate", "About Orvane 6"};
  // The loop reads pictureHints[i], so kMenuPictureCount must not exceed the array's five entries.
  for (int i = 0; i < kMenuPictureCount; ++i)
    EXPECT_EQ(pictureHints[i], MenuPictureTexts(MenuPicture(i), texts).hint);
}

TEST(MainButtonsTest, StatusPageLinks) {
  struct Case {
    StatusLink link;
    size_t ignored;
    LinkCommand command;
    int text;
  };
  // ClickStatusLink's second argument is the ignored count: with zero the ignore-list link only
  // shows an information text, with 2 it opens the page. `text` is non-zero only for steps that
  // show a message.
  const Case cases[] = {
      {StatusLink::Details, 0, LinkCommand::ShowDetailsPage, 0},
      {StatusLink::CheckForUpdates, 0, LinkCommand::OpenWebUpdate, 0},
      {StatusLink::OpenIgnoreList, 0, LinkCommand::ShowInformation, 1244},
      {StatusLink::OpenIgnoreList, 2, LinkCommand::ShowIgnoreListPage, 0},
      {StatusLink::OpenQuarantine, 0, LinkCommand::ShowQuarantinePage, 0},
      {StatusLink::Reset, 0, LinkCommand::AskReset, 1235},
  };
  for (const Case& c : cases) {
    const LinkStep step = ClickStatusLink(c.link, c.ignored);
    EXPECT_EQ(c.command, step.command) << int(c.link);
    EXPECT_EQ(c.text, step.text) << int(c.link);
  }
  // ResetMonitorCommand and InDepthCaptionColor are plain two-way choices on their flag.
  EXPECT_EQ(4, ResetMonitorCommand(true));
  EXPECT_EQ(5, ResetMonitorCommand(false));
  EXPECT_EQ(SkinColor::Fontregular, InDepthCaptionColor(true));
  EXPECT_EQ(SkinColor::Fontdeactivated, InDepthCaptionColor(false));
}

}  // namespace
}  // namespace orv
