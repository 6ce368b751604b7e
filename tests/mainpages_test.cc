// The status page, the scanning page's figures and the main window's layout.
#include <cstdlib>

#include <gtest/gtest.h>

#include "ui/model/mainlayout.h"
#include "ui/model/scanningpage.h"
#include "ui/model/statuspage.h"

namespace orv {
namespace {

// A default TextTable is used with reference number "4711". Ready and Outdated both show the
// number in the reference line; ReferenceFailed swaps in the warning line. Only Ready uses warning
// colour 1, the other two use colour 3.
TEST(StatusPageTest, ThreeFormsOfTheStatusDisplay) {
  const TextTable texts;
  struct Case {
    StatusForm form;
    const char* heading;
    SkinColor color;
    const char* text;
    const char* line;
  };
  const Case cases[] = {
      {StatusForm::Ready, "Status ok", SkinColor::FontWarningState1, "Orvane 6 initialized.",
       "Reference file 4711 loaded"},
      {StatusForm::ReferenceFailed, "Warning!", SkinColor::FontWarningState3,
       "Reference file not found or corrupted!", "Warning!Reference-file not loaded or invalid!"},
      {StatusForm::Outdated, "Warning!", SkinColor::FontWarningState3,
       "Your reference file is outdated!", "Reference file 4711 loaded"},
  };
  for (const Case& c : cases) {
    const StatusDisplay d = MakeStatusDisplay(c.form, texts, "4711");
    EXPECT_EQ(c.heading, d.heading);
    EXPECT_EQ(c.color, d.headingColor);
    EXPECT_EQ(c.text, d.text);
    EXPECT_EQ(c.line, d.referenceLine);
  }
  EXPECT_EQ("Reference file 12 loaded", ReferenceLine(false, texts, "12"));
  EXPECT_EQ("Warning!Reference-file not loaded or invalid!", ReferenceLine(true, texts, "12"));
}

TEST(StatusPageTest, FormAfterTheWebUpdateCheck) {
  struct Case {
    bool failed, newer, installed;
    StatusForm form;
  };
  // A failure gives ReferenceFailed whatever the other flags are. A newer file gives Outdated
  // unless it has been installed, which brings the form back to Ready.
  const Case cases[] = {
      {false, false, false, StatusForm::Ready},
      {false, true, false, StatusForm::Outdated},  // the download failed or was declined
      {false, true, true, StatusForm::Ready},      // the newer file is the loaded one now
      {true, true, false, StatusForm::ReferenceFailed},
      {true, false, false, StatusForm::ReferenceFailed},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.form, StatusFormOf(c.failed, c.newer, c.installed)) << c.failed << c.newer << c.installed;
}

TEST(StatusPageTest, StatisticsRowsAndTheirReset) {
  const TextTable texts;
  UsageStatistics stats;
  // Characters such as '%' and '<' must reach the row unchanged.
  stats.lastScan = "14-12-2026 01:00:00 %s<b>";  // shown as it is
  stats.objectsRemoved = 7;
  stats.scansTotal = 12;
  stats.ignoreListEntries = 3;
  stats.quarantinedObjects = 5;
  // Six rows in a fixed order. The last row reports the monitor as loaded or not, taken from
  // monitorRunning.
  std::vector<StatisticsRow> rows = StatisticsRows(stats, texts);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Last System scan", "14-12-2026 01:00:00 %s<b>"}, {"Objects removed total", "7"},
      {"Total Orvane scans", "12"},  {"Objects in ignore-list", "3"},
      {"Objects quarantined", "5"},  {"Kestrin status", "Not loaded"},
  };
  ASSERT_EQ(expected.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(expected[i].first, rows[i].label);
    EXPECT_EQ(expected[i].second, rows[i].value);
  }
  stats.monitorRunning = true;
  EXPECT_EQ("Loaded", StatisticsRows(stats, texts).back().value);
  // The reset sets the last scan to "-" and the removed and scan counts to 0, and keeps the
  // ignore-list count.
  ResetUsageStatistics(stats);
  EXPECT_EQ("-", stats.lastScan);
  EXPECT_EQ(0, stats.objectsRemoved);
  EXPECT_EQ(0, stats.scansTotal);
  EXPECT_EQ(3, stats.ignoreListEntries);
}

TEST(StatusPageTest, StatusLineStyles) {
  struct Case {
    int style;
    bool skinColored;
    SkinColor color;
    bool bold;
    int points;
    const char* text;
  };
  // Styles 0 to 4 each have their own look. Style 3 drops the skin colour, uses 8 points and
  // indents the text by three blanks. Unknown styles such as 5 and -1 fall back to the look of
  // style 2.
  const Case cases[] = {
      {0, true, SkinColor::Headerfont, false, 14, "x"},
      {1, true, SkinColor::FontSectionHeadline, true, 10, "x"},
      {2, true, SkinColor::Fontregular, false, 10, "x"},
      {3, false, SkinColor::Fontregular, false, 8, "   x"},
      {4, true, SkinColor::FontWarningState3, true, 10, "x"},
      {5, true, SkinColor::Fontregular, false, 10, "x"},
      {-1, true, SkinColor::Fontregular, false, 10, "x"},
  };
  for (const Case& c : cases) {
    const StatusLineFormat f = FormatStatusLine(c.style, "x");
    EXPECT_EQ(c.skinColored, f.skinColored) << c.style;
    // The colour is only compared when the line uses a skin colour.
    if (c.skinColored) {
      EXPECT_EQ(c.color, f.color) << c.style;
    }
    EXPECT_EQ(c.bold, f.bold) << c.style;
    EXPECT_EQ(c.points, f.points) << c.style;
    EXPECT_EQ(c.text, f.text) << c.style;
  }
}

TEST(ScanningPageTest, SummaryFiguresAndTheirHighlights) {
  const TextTable texts;
  ScanFigures f;
  f.scanned = 250;
  // Nine rows in all; the running-process count is still unknown on a fresh ScanFigures, so it
  // shows "?".
  std::vector<FigureRow> rows = SummaryRows(f, texts);
  ASSERT_EQ(9u, rows.size());
  EXPECT_EQ("Running processes", rows[0].label);
  EXPECT_EQ("?", rows[0].value);
  EXPECT_FALSE(rows[0].highlighted);
  EXPECT_EQ("250", ScannedFigure(f));

  f.runningProcesses = 31;
  f.processesFound = 1;
  f.keysFound = 1;
  f.filesFound = 1;
  f.ignored = 5;
  rows = SummaryRows(f, texts);
  struct Expect {
    const char* label;
    const char* value;
    bool highlighted;
  };
  // Objects recognized is 5 ignored plus 3 found (one process, one key, one file), giving 8, and
  // new objects is 8 - 5 = 3. Each row is highlighted when its figure is non-zero, except that New
  // objects is not highlighted here while 5 of 8 objects are ignored.
  const Expect expected[] = {
      {"Running processes", "31", true},      {"Objects recognized", "8", true},
      {"Objects ignored", "5", true},         {"New objects", "3", false},
      {"Processes identified", "1", true},    {"Registry keys identified", "1", true},
      {"Registry values identified", "0", false}, {"Files identified", "1", true},
      {"Folders identified", "0", false},
  };
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(expected[i].label, rows[i].label);
    EXPECT_EQ(expected[i].value, rows[i].value) << expected[i].label;
    EXPECT_EQ(expected[i].highlighted, rows[i].highlighted) << expected[i].label;
  }
  f.ignored = 0;
  // With nothing ignored, the three new objects are all of the recognized ones, and the row is
  // highlighted.
  EXPECT_TRUE(SummaryRows(f, texts)[3].highlighted);
}

TEST(MainLayoutTest, PartsKeepTheirDistancesFromTheEdges) {
  struct Case {
    int width, height;
  };
  // 692x394 is the smallest size, checked together with two larger ones.
  for (const Case& c : {Case{692, 394}, Case{800, 600}, Case{1280, 960}}) {
    const MainLayout l = LayoutMainWindow(c.width, c.height);
    const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height);
    // The rightmost picture sits at width - 64 and the pictures step 55 pixels apart. At 800 this
    // gives 736, 681, 626, 571 and 516.
    EXPECT_EQ(c.width - 64, l.menuPictures[4].left) << where;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(55, l.menuPictures[size_t(i) + 1].left - l.menuPictures[size_t(i)].left) << where;
    // The panel keeps 190 pixels of width and 102 of height for the parts around it.
    EXPECT_EQ(c.width - 190, l.panel.Width()) << where;
    EXPECT_EQ(c.height - 102, l.panel.Height()) << where;
    // The main wizard button starts 140 pixels left of the bar's right edge, and the next two
    // buttons each start 130 further left. The back button takes the main wizard button's place.
    EXPECT_EQ(l.bottomBar.right - 140, l.mainWizardButton.left) << where;
    EXPECT_EQ(130, l.mainWizardButton.left - l.secondButton.left) << where;
    EXPECT_EQ(130, l.secondButton.left - l.thirdButton.left) << where;
    EXPECT_EQ(l.mainWizardButton, l.backButton) << where;
    EXPECT_EQ(c.width - 13, l.versionLabel.right) << where;
    EXPECT_EQ(c.height - 22, l.versionLabel.top) << where;
    // These two main buttons keep fixed tops of 251 and 291 whatever the size.
    EXPECT_EQ(251, l.mainButtons[kProcessWatchButton].top);
    EXPECT_EQ(291, l.mainButtons[kHelpButton].top);
    // Centred panels, the progress bar taking the width that is left.
    EXPECT_EQ(l.choicePanel.left - l.pageArea.left, l.pageArea.right - l.choicePanel.right) << where;
    // The summary box may sit one pixel off centre when the spare width is odd.
    EXPECT_LE(std::abs((l.summaryBox.left - l.pageArea.left) - (l.pageArea.right - l.summaryBox.right)), 1)
        << where;
    EXPECT_EQ(l.pageArea.right - 20, l.progressBar.right) << where;
    // Nothing in the page area spills out of it at the minimum size or above.
    for (const PixelRect& r : {l.choicePanel, l.summaryBox, l.progressBar}) {
      EXPECT_GE(r.left, l.pageArea.left) << where;
      EXPECT_LE(r.right, l.pageArea.right) << where;
      EXPECT_GE(r.top, l.pageArea.top) << where;
      EXPECT_LE(r.bottom, l.pageArea.bottom) << where;
    }
    // The column of main buttons stays left of the panel; the pictures above it.
    EXPECT_LT(l.mainButtons[0].right, l.panel.left) << where;
    EXPECT_LE(l.menuPictures[4].bottom, l.panel.top) << where;
    EXPECT_GT(l.thirdButton.left, l.bottomBar.left) << where;
  }
  // The example of the window at 800 pixels: the rightmost picture at 736.
  EXPECT_EQ(736, LayoutMainWindow(800, 600).menuPictures[4].left);
}

TEST(MainLayoutTest, HintLineEndsBeforeTheButtonsShown) {
  const MainLayout l = LayoutMainWindow(800, 600);
  // The hint line ends 10 pixels before the leftmost button shown, or before the bar's edge when
  // no button is shown. The stored hintLine equals the three-button case.
  EXPECT_EQ(l.bottomBar.right - 10, HintLineFor(l, 0).right);
  EXPECT_EQ(l.mainWizardButton.left - 10, HintLineFor(l, 1).right);
  EXPECT_EQ(l.secondButton.left - 10, HintLineFor(l, 2).right);
  EXPECT_EQ(l.thirdButton.left - 10, HintLineFor(l, 3).right);
  EXPECT_EQ(l.hintLine, HintLineFor(l, 3));
}

TEST(MainLayoutTest, TinyClientAreasGiveNoNegativeSizes) {
  // These sizes lie below the minimum; every rectangle must clamp to a width and height of zero or
  // more.
  for (int w : {0, 10, 180, 300})
    for (int h : {0, 50, 170}) {
      const MainLayout l = LayoutMainWindow(w, h);
      for (const PixelRect& r : {l.panel, l.pageArea, l.header, l.bottomBar, l.hintLine, l.choicePanel,
                            l.summaryBox, l.progressBar}) {
        EXPECT_GE(r.Width(), 0) << w << "x" << h;
        EXPECT_GE(r.Height(), 0) << w << "x" << h;
      }
    }
}

TEST(MainLayoutTest, StartPlacementKeepsTheWindowOnTheScreen) {
  struct Row {
    bool remembered;
    WindowBounds stored, placed;
    const char* what;
  };
  // The screen is 1024x768. An unremembered window takes the minimum 700x428, centred at
  // (1024-700)/2 = 162 and (768-428)/2 = 170. A stored size below the minimum grows to 700x428 at
  // the stored place. A window past the edges is moved to 1024-760 = 264 and 768-480 = 288. One
  // larger than the screen goes to 0,0, and coordinates near the int32 limit clamp the same way
  // without overflow.
  const Row rows[] = {
      {false, {40, 30, 900, 600}, {162, 170, 700, 428}, "not remembered: the minimum size, centred"},
      {true, {40, 30, 760, 480}, {40, 30, 760, 480}, "remembered as stored"},
      {true, {40, 30, 500, 200}, {40, 30, 700, 428}, "a stored size below the minimum"},
      {true, {-50, -20, 760, 480}, {0, 0, 760, 480}, "negative left and top"},
      {true, {5000, 700, 760, 480}, {264, 288, 760, 480}, "past the right and bottom edges"},
      {true, {300, 100, 1200, 900}, {0, 0, 1200, 900}, "larger than the screen: the caption stays on it"},
      {true, {2147483000, 2147483000, 760, 480}, {264, 288, 760, 480}, "far out, no overflow"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(StartPlacement(row.remembered, row.stored, 1024, 768), row.placed) << row.what;
}

}  // namespace
}  // namespace orv
