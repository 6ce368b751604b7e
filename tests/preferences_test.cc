/*
 * Checks the preferences model: the table of check boxes and how option flags and other targets
 * map onto it, page data and page selection, the guard slider's mapping, parsing of the skip-size
 * field, the round trip between Settings and the dialog's PrefValues, and the rows of the tweak
 * tree. PrefCheckIndex links these parts: the tests find a box's slot through it and then use that
 * slot to index both kPrefChecks and PrefValues::checks, which the round-trip test shows to be the
 * same length.
 */
#include "ui/model/preferences.h"

#include <gtest/gtest.h>

#include <set>

namespace orv {
namespace {

// Looks up a box's index and adds a test failure when the target has none (-1), returning the
// index either way.
int Check(PrefTarget target, int flag = -1) {
  const int index = PrefCheckIndex(target, flag);
  EXPECT_GE(index, 0);
  return index;
}

// Every option flag the window offers has exactly one box, on its page; the
// flags no option sets (c15 … c25, c32) have none.
TEST(PreferencesTest, EveryOptionFlagHasOneBoxOnItsPage) {
  // Each row holds a flag, the page its box must sit on, and its caption number in the Core text
  // section.
  const struct {
    int flag;
    PrefPage page;
    int caption;
  } kRows[] = {
      {kPrefProcessDetails, PrefPage::Advanced, 1177}, {kPrefFileDetails, PrefPage::Advanced, 1178},
      {kPrefEnvironmentInfo, PrefPage::Advanced, 1179}, {kPrefObjectDetails, PrefPage::Advanced, 1180},
      {kPrefScanProcesses, PrefPage::Scanning, 1167}, {kPrefScanRegistry, PrefPage::Scanning, 1168},
      {kPrefDeepScanRegistry, PrefPage::Scanning, 1169}, {kPrefSkipLargeFiles, PrefPage::Scanning, 1165},
      {kPrefExecutablesOnly, PrefPage::Scanning, 1164}, {kPrefScanArchives, PrefPage::Scanning, 1170},
      {kPrefAutoSaveLog, PrefPage::General, 1158}, {kPrefAutoQuarantine, PrefPage::General, 1159},
      {kPrefRecycleBin, PrefPage::Advanced, 1175}, {kPrefSafeMode, PrefPage::General, 1161},
      {kPrefLockStartup, PrefPage::Kestrin, 1190}, {kPrefLockFileAssociations, PrefPage::Kestrin, 1193},
      {kPrefBlockProcesses, PrefPage::Kestrin, 1192}, {kPrefBlockHijack, PrefPage::Kestrin, 1191},
      {kPrefMonitorOnTop, PrefPage::Kestrin, 1186}, {kPrefScanFavorites, PrefPage::Scanning, 1160},
  };
  std::set<int> flags;
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.flag);
    const PrefCheck& check = kPrefChecks[size_t(Check(PrefTarget::PrefFlag, row.flag))];
    EXPECT_EQ(row.page, check.page);
    EXPECT_EQ(TextSection::Core, check.caption.section);
    EXPECT_EQ(row.caption, check.caption.number);
    flags.insert(row.flag);
  }
  // Unlike the rows above, the hosts box takes its caption from the Additional section, number
  // 100.
  const PrefCheck& hosts = kPrefChecks[size_t(Check(PrefTarget::PrefFlag, kPrefScanHosts))];
  EXPECT_EQ(TextSection::Additional, hosts.caption.section);
  EXPECT_EQ(100, hosts.caption.number);
  for (int flag = 15; flag <= 25; ++flag) EXPECT_EQ(-1, PrefCheckIndex(PrefTarget::PrefFlag, flag));
  EXPECT_EQ(-1, PrefCheckIndex(PrefTarget::PrefFlag, kPrefStartupScanMode));
  EXPECT_EQ(-1, PrefCheckIndex(PrefTarget::PrefFlag, kPrefRunAtStartup));  // the autostart box holds it
}

TEST(PreferencesTest, PagesButtonsAndSelection) {
  // WebUpdate has a help topic but no title text, which shows as 0.
  EXPECT_EQ(1146, PageInfo(PrefPage::General).buttonText);
  EXPECT_EQ(1144, PageInfo(PrefPage::Tweak).titleText);
  EXPECT_STREQ("KestrinPrefs", PageInfo(PrefPage::Kestrin).helpTopic);
  EXPECT_STREQ("WebUpdate", PageInfo(PrefPage::WebUpdate).helpTopic);
  EXPECT_EQ(0, PageInfo(PrefPage::WebUpdate).titleText);
  EXPECT_EQ(PrefPage::Tweak, kPageButtonOrder.back());
  EXPECT_EQ(PrefPage::Automation, kPageButtonOrder[4]);
  // Index 3 selects Kestrin whatever the current page is, while 7 and -1 leave the current page as
  // it is.
  EXPECT_EQ(PrefPage::Kestrin, SelectPreferencePage(3, PrefPage::General));
  EXPECT_EQ(PrefPage::Scanning, SelectPreferencePage(7, PrefPage::Scanning));
  EXPECT_EQ(PrefPage::Scanning, SelectPreferencePage(-1, PrefPage::Scanning));
}

TEST(PreferencesTest, SliderPositionsGiveGuardLevels) {
  // The range 0 to 100 splits at thirds: 0 to 33 is level 0, 34 to 66 level 1, and 67 to 100 level
  // 2.
  const int kCases[][2] = {{0, 0}, {33, 0}, {34, 1}, {66, 1}, {67, 2}, {100, 2}};
  for (const auto& c : kCases) EXPECT_EQ(c[1], GuardLevelOfSlider(c[0])) << c[0];
  EXPECT_EQ(0, SliderOfGuardLevel(0));
  // Going back, level 1 gives 50, and both 5 and -1, which lie outside 0 to 2, give 100.
  EXPECT_EQ(50, SliderOfGuardLevel(1));
  EXPECT_EQ(100, SliderOfGuardLevel(5));
  EXPECT_EQ(100, SliderOfGuardLevel(-1));
  // SliderOfGuardLevel(5) is 100, so the bold label is 2, the top one.
  EXPECT_EQ(2, BoldLevelLabel(SliderOfGuardLevel(5)));
}

TEST(PreferencesTest, SizeFieldTakesWholeNumbersOnly) {
  // Only whole decimal numbers parse, negatives included; a leading space, a unit, a fraction or a
  // value too large for int all give the fall-back 255.
  EXPECT_EQ(4096, SkipKbFromText("4096"));
  EXPECT_EQ(-5, SkipKbFromText("-5"));
  for (const char* bad : {"", "12kb", "abc", " 12", "1.5", "99999999999"})
    EXPECT_EQ(255, SkipKbFromText(bad)) << bad;
}

// Settings with non-default values in the fields the dialog touches, shared by the two round-trip
// tests.
Settings StoredSettings() {
  Settings s;
  s.logFilePath = "C:\\Logs";
  s.refFile = "C:\\Orvane\\reflist.ref";
  s.kvPath = "C:\\Tools\\Keyvista.exe";
  s.skipKb = 4096;
  s.ksMode = 5;
  s.startupMode = 7;
  s.options.pref[kPrefSafeMode] = true;
  s.options.pref[kPrefScanHosts] = true;
  s.options.pref[kPrefRunAtStartup] = true;
  s.options.monitorAutostart = true;
  s.doMinimizeKS = true;
  s.prefChainEx[kTweakSplash] = 1;
  s.prefChainEx[kTweakUpdateLog] = 2;  // only exactly 1 counts
  // A value that is neither 0 nor 1.
  s.prefChainEx[kTweakUnused40] = 9;
  return s;
}

// Filling and reading back without a change keeps every setting; the
// guard level is the slider's own and is never read on "Proceed".
TEST(PreferencesTest, FillAndReadBackKeepTheSettings) {
  const Settings stored = StoredSettings();
  // FillPreferences turns Settings into control states: one check per kPrefChecks entry, the size
  // as text, and a tweak mark only where prefChainEx is exactly 1.
  const PrefValues v = FillPreferences(stored);
  ASSERT_EQ(kPrefChecks.size(), v.checks.size());
  EXPECT_TRUE(v.checks[size_t(Check(PrefTarget::PrefFlag, kPrefSafeMode))]);
  // The scanner-autostart box shows kPrefRunAtStartup, the flag that has no box of its own.
  EXPECT_TRUE(v.checks[size_t(Check(PrefTarget::ScannerAutostart))]);
  EXPECT_TRUE(v.checks[size_t(Check(PrefTarget::MonitorAutostart))]);
  EXPECT_FALSE(v.checks[size_t(Check(PrefTarget::ShellExtension))]);
  EXPECT_TRUE(v.checks[size_t(Check(PrefTarget::MinimizeMonitor))]);
  EXPECT_EQ("4096", v.skipKbText);
  // ksMode 5 puts the slider at 100, as SliderOfGuardLevel(5) does, and startupMode 7 shows as
  // choice 2.
  EXPECT_EQ(2, v.startupChoice);
  EXPECT_EQ(100, v.sliderPosition);
  EXPECT_TRUE(v.tweakMarks[kTweakSplash]);
  EXPECT_FALSE(v.tweakMarks[kTweakUpdateLog]);

  Settings read = stored;
  // With true as the second argument the log path is kept (C:\Logs); the next test passes false
  // and gets the third argument in its place.
  ReadPreferences(v, true, "C:\\Orvane\\", read);
  EXPECT_EQ("C:\\Logs", read.logFilePath);
  EXPECT_EQ(4096, read.skipKb);
  EXPECT_EQ(5, read.ksMode);
  // startupMode comes back as the choice, 2, not the stored 7.
  EXPECT_EQ(2, read.startupMode);
  EXPECT_EQ(stored.options.pref, read.options.pref);
  EXPECT_TRUE(read.options.monitorAutostart);
  EXPECT_TRUE(read.tweakMarks[kTweakSplash]);
}

// What the user changed reaches the settings it is bound to; the failure
// forms store their fall-backs.
TEST(PreferencesTest, ChangedControlsReachTheirSettings) {
  Settings s = StoredSettings();
  PrefValues v = FillPreferences(s);
  v.checks[size_t(Check(PrefTarget::PrefFlag, kPrefSafeMode))] = false;
  v.checks[size_t(Check(PrefTarget::PrefFlag, kPrefRecycleBin))] = true;
  v.checks[size_t(Check(PrefTarget::ShellExtension))] = true;
  v.checks[size_t(Check(PrefTarget::ScannerAutostart))] = false;
  v.checks[size_t(Check(PrefTarget::AutoClose))] = true;
  v.skipKbText = "lots";
  v.startupChoice = 1;
  v.logFolder = "C:\\Nowhere";
  v.refFile = "C:\\typed.ref";  // typed, never read
  v.tweakMarks[kTweakBackupReference] = true;
  v.tweakMarks[0] = true;  // a heading is never marked
  ReadPreferences(v, false, "C:\\Orvane\\", s);
  EXPECT_FALSE(s.options.pref[kPrefSafeMode]);
  EXPECT_TRUE(s.options.pref[kPrefRecycleBin]);
  EXPECT_TRUE(s.options.shellExtension);
  // Unchecking the scanner-autostart box clears kPrefRunAtStartup.
  EXPECT_FALSE(s.options.pref[kPrefRunAtStartup]);
  EXPECT_TRUE(s.doAutoClose);
  EXPECT_EQ(255, s.skipKb);
  EXPECT_EQ(1, s.startupMode);
  EXPECT_EQ("C:\\Orvane\\", s.logFilePath);
  EXPECT_EQ("C:\\Orvane\\reflist.ref", s.refFile);
  EXPECT_TRUE(s.backupReferenceBox);
  EXPECT_FALSE(s.quietUpdateBox);
  EXPECT_FALSE(s.tweakMarks[0]);
}

TEST(PreferencesTest, TweakTreeHasSixGroupsOfForty) {
  TextTable texts;
  // A 200-character text for entry 105, which row 5 shows cut to 128 characters.
  texts.Set(TextSection::TweakOptions, 105, std::string(200, 'x'));
  std::array<bool, kTweakFlagCount> marks{};
  marks[kTweakAlertSound] = true;
  marks[10] = true;  // heading: no check mark
  // Headings sit at rows 0, 10, 18, 28, 32 and 37 with images 0 to 5; headings have parent -1,
  // while rows 17 and 38 have the heading above them as parent and no image (-1).
  const std::vector<TweakRow> rows = BuildTweakRows(texts, marks);
  ASSERT_EQ(size_t(kTweakRows), rows.size());
  std::vector<int> headings, images;
  for (const TweakRow& row : rows)
    if (row.heading) headings.push_back(row.entry), images.push_back(row.image);
  EXPECT_EQ((std::vector<int>{0, 10, 18, 28, 32, 37}), headings);
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), images);
  EXPECT_EQ("Scanning Engine", rows[0].caption);
  EXPECT_EQ("Play sound if scan produced a result", rows[39].caption);
  EXPECT_EQ(128u, rows[5].caption.size());
  EXPECT_EQ(-1, rows[10].parent);
  EXPECT_EQ(10, rows[17].parent);
  EXPECT_EQ(37, rows[38].parent);
  EXPECT_EQ(-1, rows[38].image);
  // The mark on heading row 10 is ignored, while row 39, marked as kTweakAlertSound, is checked.
  EXPECT_TRUE(rows[39].checked);
  EXPECT_FALSE(rows[10].checked);

  // Headings and checked rows use the list font whatever the second argument is; an unchecked row
  // uses the regular font when it is true and the deactivated font otherwise.
  EXPECT_EQ(SkinColor::ListItemFont, TweakRowColor(rows[0], false));
  EXPECT_EQ(SkinColor::ListItemFont, TweakRowColor(rows[39], false));
  EXPECT_EQ(SkinColor::Fontregular, TweakRowColor(rows[38], true));
  EXPECT_EQ(SkinColor::Fontdeactivated, TweakRowColor(rows[38], false));
  // A caption is drawn regular only when both arguments are true.
  EXPECT_EQ(SkinColor::Fontregular, CheckCaptionColor(true, true));
  EXPECT_EQ(SkinColor::Fontdeactivated, CheckCaptionColor(true, false));
  EXPECT_EQ(SkinColor::Fontdeactivated, CheckCaptionColor(false, true));
}

}  // namespace
}  // namespace orv
