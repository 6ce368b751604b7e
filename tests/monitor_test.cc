// The monitor's settings, switches, window placement, reference data and
// event log.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/errors.h"
#include "core/cipher.h"
#include "monitor/alarm.h"
#include "monitor/events.h"
#include "monitor/eventview.h"
#include "monitor/monitorlayout.h"
#include "monitor/monitorstate.h"
#include "monitor/pause.h"
#include "monitor/reference.h"
#include "monitor/settings.h"
#include "monitor/windowtexts.h"
#include "tests/support/fakes.h"
#include "tests/support/forced_family.h"
#include "tests/support/ref_fixture.h"

namespace orv {
namespace {

// Program folder: the defaults for the log folder, reference file and banned-sites file are built
// from it, and the auto-saved log falls back to it.
const char kFolder[] = "C:\\Kestrin\\";

// Each parameter is searched for a switch in any case and at any position, so "x+PREF:" counts;
// the value runs to the parameter's end with a trailing quote dropped, and the first "+pref:" wins
// over the second.
TEST(MonitorSwitchesTest, ASwitchIsFoundInAnyCaseAnywhereInAParameter) {
  const MonitorSwitches s =
      ReadMonitorSwitches({"x+PREF:C:\\a.ini", "+ref:D:\\r.ref\"", "+pref:C:\\second.ini", "+Log:E:\\logs"});
  EXPECT_EQ("C:\\a.ini", s.prefs);
  EXPECT_EQ("D:\\r.ref", s.reference);
  EXPECT_EQ("E:\\logs", s.logFolder);
  // Without the plus sign, or with a shortened name, nothing matches and every field stays empty.
  const MonitorSwitches none = ReadMonitorSwitches({"+pre:x", "ref:y"});
  EXPECT_EQ("", none.prefs);
  EXPECT_EQ("", none.reference);
  EXPECT_EQ("", none.logFolder);
}

// An empty ini file yields these defaults throughout.
TEST(MonitorSettingsTest, MissingKeysTakeTheMonitorsDefaults) {
  const MonitorSettings s = ReadMonitorSettings(IniFile(), kFolder, {});
  EXPECT_EQ(std::string(kFolder), s.logFolder);
  EXPECT_EQ(std::string(kFolder) + "reflist.ref", s.referenceFile);
  EXPECT_EQ(std::string(kFolder) + "sites.txt", s.bannedSitesFile);
  EXPECT_EQ("", s.ieDefaultsFile);
  EXPECT_EQ(97, s.restoreKey);
  EXPECT_EQ(98, s.minimizeKey);
  EXPECT_EQ(320, s.x);
  EXPECT_EQ(520, s.width);
  EXPECT_EQ(220, s.height);
  EXPECT_FALSE(s.startMinimized);  // the monitor's own default; the scanner's is true
  EXPECT_FALSE(s.autoBlock);
  EXPECT_FALSE(s.Pref(kMonitorGuardAutostart));
}

TEST(MonitorSettingsTest, FlagsCountOnlyAsOneAndTheLogSwitchWins) {
  IniFile ini;
  // UserPrefChain values of 2 and 257 leave their flags off, as does BLockIEcookies=2, while
  // LockBrowserSettings=5 reads as on and KSmode is taken as the number 2.
  ini.Parse("[UserPrefChain]\r\nc26=1\r\nc27=2\r\nc28=257\r\n[UserPrefChainEx]\r\nc25=1\r\n"
            "[Paths]\r\nlogfilepath=C:\\Logs\r\nBannedSites=C:\\b.txt\r\n"
            "[Custom]\r\nKSmode=2\r\nBLockIEcookies=2\r\nLockBrowserSettings=5\r\n"
            "[StartupPrefs]\r\nDoMinimizeKS=1\r\nDoAutoBlockKS=1\r\n");
  MonitorSettings s = ReadMonitorSettings(ini, kFolder, {});
  EXPECT_TRUE(s.Pref(kMonitorGuardAutostart));
  EXPECT_FALSE(s.Pref(kMonitorGuardBrowser));
  EXPECT_FALSE(s.Pref(kMonitorGuardProcesses));
  EXPECT_TRUE(s.Tweak(kMonitorSaveLogAtExit));
  EXPECT_EQ("C:\\Logs", s.logFolder);
  EXPECT_EQ("C:\\b.txt", s.bannedSitesFile);
  EXPECT_EQ(2, s.guardMode);
  EXPECT_FALSE(s.blockCookies);
  EXPECT_TRUE(s.lockBrowserSettings);
  EXPECT_TRUE(s.startMinimized);
  EXPECT_TRUE(s.autoBlock);
  // A log folder given on the command line replaces the ini's logfilepath.
  MonitorSwitches switches;
  switches.logFolder = "D:\\Elsewhere";
  EXPECT_EQ("D:\\Elsewhere", ReadMonitorSettings(ini, kFolder, switches).logFolder);
}

TEST(MonitorSettingsTest, MetricsAreWrittenOnlyWhenRememberedAndNotOverridden) {
  IniFile ini;
  // The ini's only entry turns on remembering the window's place, which the first successful write
  // below needs.
  ini.Parse("[UserPrefChainEx]\r\nc30=1\r\n");
  MonitorSettings s = ReadMonitorSettings(ini, kFolder, {});
  s.x = 11;
  s.accessBlocks = 5;
  MonitorSwitches prefs;
  prefs.prefs = "C:\\other.ini";
  // With a +pref switch given, the write returns false and the WindowMetrics section stays
  // unwritten.
  EXPECT_FALSE(WriteMonitorMetrics(s, prefs, ini));
  EXPECT_FALSE(ini.ValueExists("WindowMetrics", "ksx"));
  // Without switches both the window's x and the AccessBlocks count are written.
  EXPECT_TRUE(WriteMonitorMetrics(s, {}, ini));
  EXPECT_EQ(11, ini.ReadInteger("WindowMetrics", "ksx", 0));
  EXPECT_EQ(5, ini.ReadInteger("EngineStats", "AccessBlocks", 0));
  // With remembering turned off, the write is refused even into a fresh ini.
  s.prefChainEx[kMonitorRememberPlace] = 0;
  IniFile other;
  EXPECT_FALSE(WriteMonitorMetrics(s, {}, other));
}

TEST(MonitorSettingsTest, HotKeyModifiersAndGuardModes) {
  const uint32_t modifiers[] = {kModControl, kModAlt, kModControl, kModShift, kModWin, kModWin, kModWin, kModWin};
  // Codes 0 to 7 map through this table; -1, outside it, gives kModWin.
  for (int code = 0; code < 8; ++code) EXPECT_EQ(modifiers[code], HotKeyModifiers(code)) << code;
  EXPECT_EQ(kModWin, HotKeyModifiers(-1));
  // A higher guard mode gives a higher priority and a lower threshold: mode 0 gives 40, mode 1
  // gives 30, mode 2 gives 16.
  EXPECT_EQ(GuardPriority::Lowest, GuardModeOf(0).priority);
  EXPECT_EQ(40, GuardModeOf(0).threshold);
  EXPECT_EQ(GuardPriority::Normal, GuardModeOf(1).priority);
  EXPECT_EQ(30, GuardModeOf(1).threshold);
  EXPECT_EQ(GuardPriority::TimeCritical, GuardModeOf(2).priority);
  EXPECT_EQ(16, GuardModeOf(2).threshold);
}

TEST(MonitorWindowTest, PlacementAndSnapping) {
  MonitorSettings s;
  // Without a remembered place the default 530 x 200 window is centred: (1024 - 530) / 2 = 247 and
  // (768 - 200) / 2 = 284.
  WindowPlace p = MonitorWindowPlace(s, 1024, 768);
  EXPECT_EQ(530, p.width);
  EXPECT_EQ(200, p.height);
  EXPECT_EQ(247, p.x);
  EXPECT_EQ(284, p.y);
  s.prefChainEx[kMonitorRememberPlace] = 1;
  s.x = 900;
  s.y = -20;
  // A remembered place is pulled back onto the screen: x 900 would run off a 1024 wide screen, so
  // x becomes 1024 - 520 = 504, and y -20 becomes 0.
  p = MonitorWindowPlace(s, 1024, 768);
  EXPECT_EQ(1024 - 520, p.x);
  EXPECT_EQ(0, p.y);
  EXPECT_EQ(520, p.width);

  // The places are given as x, y, width, height. x 2 snaps to the work area's left edge; y 100 is
  // far from both edges and stays.
  const WindowPlace moved = SnapToWorkArea(WindowPlace{2, 100, 300, 200}, 0, 0, 1024, 740);
  EXPECT_EQ(0, moved.x);
  EXPECT_EQ(100, moved.y);
  // The right edge 722 + 300 = 1022 lies 2 short of 1024 and the bottom 538 + 200 = 738 lies 2
  // short of 740, so both snap: x 724, y 540.
  const WindowPlace corner = SnapToWorkArea(WindowPlace{722, 538, 300, 200}, 0, 0, 1024, 740);
  EXPECT_EQ(724, corner.x);
  EXPECT_EQ(540, corner.y);
  // A gap of 4 is too wide to snap.
  const WindowPlace free = SnapToWorkArea(WindowPlace{4, 4, 300, 200}, 0, 0, 1024, 740);
  EXPECT_EQ(4, free.x);
}

// LoadMonitorReference reads the file enciphered, so the fixture's plain bytes are passed through
// XorBuffer first.
std::string Enciphered(const test::RefFile& ref) {
  std::string bytes = ref.Bytes();
  XorBuffer(bytes);
  return bytes;
}

TEST(MonitorReferenceTest, ProcessSignaturesAndCookieMasksAreSortedOut) {
  test::RefFile ref;
  ref.records = {
      {"3", "2", "1", "0", "", "12345", "0", "678", "", "3000", "1", "adware"},
      test::Obj("3", "%cookies%", "User@Ads.Example[1].txt"),
      test::Obj("3", "", "readme.txt"),
      test::Obj("3", "", "user@x.dat"),
      test::Obj("4", "", "a@b.txt"),
  };
  test::MemoryFileSystem fs;
  fs.Put("C:\\r.ref", Enciphered(ref));
  MonitorReference m;
  ASSERT_TRUE(LoadMonitorReference(fs, "C:\\r.ref", m));
  EXPECT_EQ((std::vector<std::string>{"Alpha", "Beta", "Unknown"}), m.vendors);
  // Only the first record becomes a process signature; its fields land in Expected, ValueName,
  // Match, Category, Family and Comment as checked below.
  ASSERT_EQ(1, m.processSignatures.Count());
  const tbot& s = *m.processSignatures.Items(0);
  EXPECT_EQ("3000", std::string(s.Expected));
  EXPECT_EQ("12345", std::string(s.ValueName));
  EXPECT_EQ("678", std::string(s.Match));
  EXPECT_EQ(2, s.Category);
  EXPECT_EQ(1, s.Family);
  EXPECT_EQ("adware", std::string(s.Comment));
  EXPECT_EQ(std::vector<std::string>{"user@ads.example?1?.txt"}, m.cookieMasks);
}

TEST(MonitorReferenceTest, AFileThatDoesNotFitLoadsNothing) {
  test::MemoryFileSystem fs;
  MonitorReference m;
  m.cookieMasks = {"old"};
  // A file that cannot be read returns false and also empties the masks held from an earlier load.
  EXPECT_FALSE(LoadMonitorReference(fs, "C:\\missing.ref", m));
  EXPECT_TRUE(m.cookieMasks.empty());
  // A file of only twelve bytes fails to load.
  std::string shortFile(12, '\0');
  XorBuffer(shortFile);
  fs.Put("C:\\short.ref", shortFile);
  EXPECT_FALSE(LoadMonitorReference(fs, "C:\\short.ref", m));
  test::RefFile cut;
  cut.records = {test::Obj("3", "", "a@b.txt")};
  // Without its end marker the file is rejected and no vendors are kept.
  cut.endMarker = "";
  fs.Put("C:\\cut.ref", Enciphered(cut));
  EXPECT_FALSE(LoadMonitorReference(fs, "C:\\cut.ref", m));
  EXPECT_TRUE(m.vendors.empty());
  test::RefFile bad;
  // A non-numeric field, "x", makes the load throw ConversionError, and afterwards no vendors are
  // left loaded.
  bad.records = {test::Obj("3", "", "a@b.txt", "x")};
  fs.Put("C:\\bad.ref", Enciphered(bad));
  EXPECT_THROW(LoadMonitorReference(fs, "C:\\bad.ref", m), ConversionError);
  EXPECT_TRUE(m.vendors.empty());
}

class EventLogTest : public ::testing::Test {
 protected:
  // The fixed clock is built from MachineSystem; the tests below expect it to give 13.12.2026
  // 10:00:00.
  EventLogTest() : clock(MachineSystem()) {}
  test::MemoryFileSystem fs;
  test::FixedClock clock;
  TextTable texts;
  tkestrineventlist events;
};

TEST_F(EventLogTest, TheExportHoldsAHeadingAndTenLinesPerEvent) {
  events.Add(kEventCookie, CookieEvent(texts, "user@ads[1].txt", 120), "13.12.2026 10:00:01");
  // Of seven texts the sixth, "f", becomes the title, and a blank line stands in its place between
  // e and g.
  events.Add(kEventScanner, ScannerEvent({"a", "b", "c", "d", "e", "f", "g"}), "13.12.2026 10:00:02");
  // Each event takes ten lines: the title line "time - title", its text lines padded with blanks,
  // and a 47-character separator of '='; the heading takes three, so two events make 3 + 2 * 10 =
  // 23 lines.
  ASSERT_TRUE(ExportEventLog(fs, clock, texts, events, "C:\\out.txt"));
  std::string text;
  ASSERT_TRUE(fs.ReadWholeFile("C:\\out.txt", text));
  const std::string sep(47, '=');
  EXPECT_EQ("Kestrin Logfile, exported on 13.12.2026\r\n"
            "Total number of events:2\r\n" + sep + "\r\n"
            "13.12.2026 10:00:01 - Tracking cookie blocked.\r\n"
            "Name: user@ads[1].txt\r\nSize: 120 Bytes.\r\n\r\n\r\n\r\n\r\n\r\n\r\n" + sep + "\r\n"
            "13.12.2026 10:00:02 - f\r\na\r\nb\r\nc\r\nd\r\ne\r\n\r\ng\r\n\r\n" + sep + "\r\n",
            text);
  EXPECT_EQ(3u + 2 * 10, SplitLines(text).size());
  // Exporting leaves the first event collapsed.
  EXPECT_FALSE(events.Items(0).expanded);
  // A name holding CR or LF is shown escaped and forges no line.
  events.Add(kEventCookie, CookieEvent(texts, "a.txt\r\n13.12.2026 10:00:03 - forged", 1), "13.12.2026 10:00:03");
  ASSERT_TRUE(ExportEventLog(fs, clock, texts, events, "C:\\out.txt"));
  ASSERT_TRUE(fs.ReadWholeFile("C:\\out.txt", text));
  // CR and LF are written as <0D> and <0A>, so the forged date stays inside the Name line and the
  // export grows by exactly one event's ten lines.
  EXPECT_NE(text.find("Name: a.txt<0D><0A>13.12.2026 10:00:03 - forged\r\n"), std::string::npos) << text;
  EXPECT_EQ(3u + 3 * 10, SplitLines(text).size());
  EXPECT_EQ(kExpandedRowHeight, events.Items(0).expandedHeight);
}

TEST_F(EventLogTest, TheSaveAtExitNamesItsFileByTheDateAndDashesTheDate) {
  EXPECT_EQ("", SaveEventLogAtExit(fs, clock, texts, events, "C:\\Logs", kFolder));  // empty: no file
  events.Add(kEventRegistry, RegistryEvent(texts, "HKEY_CURRENT_USER", "Software\\X", "v", "old", "new",
                                           "Attempt to alter the autostart section", "(Blocked)"),
             "13.12.2026 10:00:03");
  // With the folder present the file goes there, named from the clock's date and time with dashes
  // in place of the dots and colons.
  fs.AddFolder("C:\\Logs");
  const std::string path = SaveEventLogAtExit(fs, clock, texts, events, "C:\\Logs", kFolder);
  EXPECT_EQ("C:\\Logs\\Kestrin Event-log 13-12-2026 10-00-00.txt", path);
  std::string text;
  ASSERT_TRUE(fs.ReadWholeFile(path, text));
  EXPECT_EQ("Kestrin Logfile, exported on 13-12-2026", SplitLines(text)[0]);
  EXPECT_EQ("Value:v", SplitLines(text)[6]);
  EXPECT_EQ("Attempt to alter the autostart section (Blocked)", SplitLines(text)[10]);

  const CivilTime t{2003, 12, 24, 14, 5, 33};
  // A folder that does not exist, and "C", which is none, fall back to the program folder; an
  // existing folder given with its trailing backslash gets no second one.
  EXPECT_EQ("C:\\Kestrin\\Kestrin Event-log 24-12-2003 14-05-33.txt",
            AutoSaveLogPath(fs, "C:\\Missing", kFolder, t));
  EXPECT_EQ("C:\\Kestrin\\Kestrin Event-log 24-12-2003 14-05-33.txt", AutoSaveLogPath(fs, "C", kFolder, t));
  EXPECT_EQ("C:\\Logs\\Kestrin Event-log 24-12-2003 14-05-33.txt", AutoSaveLogPath(fs, "C:\\Logs\\", kFolder, t));
  // Slashes become dashes; the order of the date's parts is kept.
  EXPECT_EQ("12-24-2003", DashedDate("12/24/2003"));
}

TEST_F(EventLogTest, EachSourceFillsItsLines) {
  // The caption appears in the title, quoted in the third line and quoted again in the detail line
  // after the time.
  const EventText web = WebInstallEvent("Security Warning", "iexplore.exe", "2496135364658010", 0x94C800C4,
                                        0x00010109, "#32770", "13.12.2026 10:00:00");
  EXPECT_EQ("Webinstallation blocked (Security Warning)", web.title);
  EXPECT_EQ("Parentprocess:iexplore.exe", web.lines[1]);
  EXPECT_EQ("\"Security Warning\"", web.lines[2]);
  EXPECT_EQ("Handle:2496135364658010 (2496201165)", web.lines[3]);
  EXPECT_EQ("Classname:#32770", web.lines[4]);
  EXPECT_EQ("13.12.2026 10:00:00: Webinstallation blocked: \"Security Warning\"", web.detail);
  const EventText pop = PopupEvent("http://bad.test/", "iexplore.exe", 0x94C00000, "IEFrame", "now");
  EXPECT_EQ("Popup blocked (http://bad.test/)", pop.title);
  EXPECT_EQ("Internet Explorer event", pop.lines[0]);
  // A popup's handle is shown in decimal: 0x94C00000 is 2495610880.
  EXPECT_EQ("Handle:2495610880", pop.lines[3]);
  EXPECT_EQ("now: Popup blocked: \"http://bad.test/\"", pop.detail);
  // With a single text there is no title; the text becomes the first line.
  const EventText few = ScannerEvent({"only"});
  EXPECT_EQ("only", few.lines[0]);
  EXPECT_EQ("", few.title);
  events.Add(kEventScanner, few, "t");
  events.Clear();
  EXPECT_EQ(0, events.Count());
}

TEST(EventLogViewTest, RowsCollapseAndExpand) {
  tkestrineventlist events;
  EventLogView view(events);
  TextTable texts;
  for (int i = 0; i < 2; ++i) {
    events.Add(kEventScanner, ScannerEvent({}), "t");
    view.EventAdded();
  }
  // The counter reads "<n> Events logged" from the count the view was told of through EventAdded.
  EXPECT_EQ("2 Events logged", view.CounterText(texts));
  // Rows are 24 high collapsed and 108 expanded; Toggle flips both the row's height and its
  // event's expanded flag.
  EXPECT_EQ(24, view.RowHeight(0));
  view.Toggle(1);
  EXPECT_EQ(108, view.RowHeight(1));
  EXPECT_TRUE(events.Items(1).expanded);
  view.Toggle(1);
  EXPECT_EQ(24, view.RowHeight(1));
  EXPECT_FALSE(events.Items(1).expanded);
  // After "Detailled event-log" a new event is collapsed, its row 108 high.
  view.DetailAll();
  events.Add(kEventCookie, ScannerEvent({}), "t");
  view.EventAdded();
  EXPECT_EQ(108, view.RowHeight(2));
  EXPECT_FALSE(events.Items(2).expanded);
  // DetailAll also raises the older rows to 108; CompactAll returns every row, and the default
  // height, to 24.
  EXPECT_EQ(108, view.RowHeight(0));
  view.CompactAll();
  EXPECT_EQ(24, view.RowHeight(2));
  EXPECT_EQ(24, view.DefaultHeight());
  // After the list is cleared, Cleared sets the view's count back to zero.
  events.Clear();
  view.Cleared();
  EXPECT_EQ("0 Events logged", view.CounterText(texts));
}

TEST(EventLogViewTest, ARowIsDrawnFromTilesIconTitleAndLines) {
  // The arguments are left, top, width, height and expanded, as the results show: the icon sits 4
  // right of and 4 below the row's corner (0, 48), the title starts at x 24, and tiles are 64
  // wide.
  const EventRowLayout collapsed = LayoutEventRow(0, 48, 200, 24, false);
  EXPECT_EQ((std::vector<int>{0, 64, 128, 192}), collapsed.tileLefts);  // 200 / 64 rounds to 3
  EXPECT_EQ(24, collapsed.tileHeight);
  EXPECT_EQ(4, collapsed.icon.x);
  EXPECT_EQ(52, collapsed.icon.y);
  EXPECT_EQ(24, collapsed.title.x);
  EXPECT_TRUE(collapsed.lines.empty());
  const EventRowLayout expanded = LayoutEventRow(0, 0, 100, 108, true);
  EXPECT_EQ(108, expanded.tileHeight);
  ASSERT_EQ(6u, expanded.lines.size());
  EXPECT_EQ(19, expanded.lines[0].y);
  EXPECT_EQ(89, expanded.lines[5].y);
}

// The alarm of a registry change names the attempt by its kind and shows
// the key's root and path; a program's alarm names category and vendor only
// when the signature's codes are known.
TEST(AlarmTest, TheAlarmsTextsComeFromTheChangeAndTheSignature) {
  TextTable texts;
  ChangeDescription change;
  change.found = true;
  change.kind = kValueDeleted;
  change.valueName = "Tray";
  change.oldData = "C:\\tray.exe";
  // Index 0 picks kGuardedKeys[0], whose root and path fill the first two rows; the value name and
  // old data follow, and the fifth row is empty for this change.
  const AlarmContent registry = RegistryAlarm(texts, 0, change, "12:00:01");
  EXPECT_EQ("(Attempt to delete a registry value)", registry.attempt);
  EXPECT_EQ("An attempt to alter a protected object has been detected.", registry.sentence);
  ASSERT_EQ(5u, registry.rows.size());
  EXPECT_EQ("Root:", registry.rows[0].label);
  // Only the leading part of SnapshotSection's text, as long as the row's value, is compared.
  EXPECT_EQ(SnapshotSection(kGuardedKeys[0].root, "").substr(0, registry.rows[0].value.size()), registry.rows[0].value);
  EXPECT_EQ(kGuardedKeys[0].path, registry.rows[1].value);
  EXPECT_EQ("Tray", registry.rows[2].value);
  EXPECT_EQ("C:\\tray.exe", registry.rows[3].value);
  EXPECT_EQ("", registry.rows[4].value);
  EXPECT_EQ("Block", registry.block);
  EXPECT_EQ("Accept", registry.accept);

  tbot signature;
  signature.Category = 1;
  signature.Family = 1;
  signature.Comment = "Dialer";
  const std::vector<std::string> vendors = {"Unknown", "Acme Dialers"};
  AlarmContent process = ProcessAlarmContent(texts, "C:\\Apps\\dial.exe", signature, vendors, "t");
  EXPECT_EQ("Harmful process identified.", process.sentence);
  EXPECT_EQ("(Object found in memory)", process.attempt);
  EXPECT_EQ("dial.exe", process.rows[0].value);
  EXPECT_EQ("C:\\Apps\\", process.rows[1].value);
  EXPECT_EQ(CategoryName(1), process.rows[2].value);
  EXPECT_EQ("Acme Dialers", process.rows[3].value);
  EXPECT_EQ("Dialer", process.rows[4].value);
  // Category 7 and a family past the two vendors are not known codes, so both rows stay empty.
  signature.Category = 7;
  signature.Family = 5;
  process = ProcessAlarmContent(texts, "C:\\Apps\\dial.exe", signature, vendors, "t");
  EXPECT_EQ("", process.rows[2].value);
  EXPECT_EQ("", process.rows[3].value);
}

// Values begin 12 pixels right of their own label; the buttons keep to the
// right edge (Block 140 pixels from it, Accept 130 left of Block); the
// window is never laid out smaller than its least size.
TEST(AlarmTest, TheLayoutFollowsTheLabelsAndTheRightEdge) {
  for (const int width : {300, 440, 800}) {
    const AlarmLayout l = LayOutAlarm(width, 300, {30, 50}, false);
    // The layout never goes below kAlarmMinWidth, so the buttons are checked against the larger of
    // the two widths.
    const int w = std::max(width, kAlarmMinWidth);
    ASSERT_EQ(2u, l.values.size());
    EXPECT_EQ(l.labels[0].left + 30 + kAlarmValueGap, l.values[0].left);
    EXPECT_EQ(l.labels[1].left + 50 + kAlarmValueGap, l.values[1].left);
    EXPECT_GT(l.values[1].top, l.values[0].top);
    EXPECT_EQ(w - 140, l.block.left) << width;
    EXPECT_EQ(l.block.left - 130, l.accept.left);
    EXPECT_LE(l.accept.left + l.accept.width, l.block.left);
    EXPECT_LE(l.values[1].top + l.values[1].height, l.bar.top) << "rows above the button bar";
  }
  // With an icon the warning text begins right of it.
  const AlarmLayout withIcon = LayOutAlarm(440, 300, {30}, true);
  EXPECT_GE(withIcon.warning.left, withIcon.icon.left + withIcon.icon.width);
  // A 10 x 10 window is laid out at the least height: the bar ends at kAlarmMinHeight.
  const AlarmLayout tiny = LayOutAlarm(10, 10, {30}, false);
  EXPECT_EQ(kAlarmMinHeight, tiny.bar.top + tiny.bar.height);
}

// The bottom bar's buttons and the help button keep to the right edge; a
// smaller window is laid out at the least size.
TEST(MonitorLayoutTest, TheButtonsFollowTheRightEdge) {
  const MonitorLayout l = LayOutMonitor(600, 324);
  // At 600 wide the help button starts 46 from the right edge, the filter button 140 and the
  // events button 269.
  EXPECT_EQ(554, l.help.left);
  EXPECT_EQ(460, l.filter.left);
  EXPECT_EQ(331, l.events.left);
  EXPECT_EQ(l.list.bottom, l.status.top);
  EXPECT_EQ(l.page.bottom, l.bar.top);
  // Below the least size the page is laid out 500 x 65.
  const MonitorLayout tiny = LayOutMonitor(100, 50);
  EXPECT_EQ(500, tiny.page.right - tiny.page.left);
  EXPECT_EQ(65, tiny.page.bottom - tiny.page.top);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A pause nobody ends runs out once, however the tick count wraps; a
// renewal starts the time again; a resume ends it at once.
TEST(MonitorPauseTest, APauseThatNoResumeFollowsRunsOut) {
  // The second start lies 1000 ms before the 32-bit tick count wraps, so the deadlines below pass
  // zero and must still compare right.
  for (const uint32_t start : {0u, 0xFFFFFFFFu - 1000u}) {
    PauseTimer pause;
    // A timer that was never paused does not run out.
    EXPECT_FALSE(pause.RunOut(start));
    pause.Pause(start);
    EXPECT_FALSE(pause.RunOut(start + kPauseLimitMs - 1)) << start;
    // The renewal moves the deadline to a full limit after it: still paused 6 ms past the first
    // deadline, run out at start + 2 * limit - 1.
    pause.Pause(start + kPauseLimitMs - 1);  // renewed
    EXPECT_FALSE(pause.RunOut(start + kPauseLimitMs + 5)) << start;
    // Running out ends the pause, so a later check reports nothing more.
    EXPECT_TRUE(pause.RunOut(start + 2 * kPauseLimitMs - 1)) << start;
    EXPECT_FALSE(pause.Paused());
    EXPECT_FALSE(pause.RunOut(start + 3 * kPauseLimitMs)) << start;
    // A resume ends the pause, and no run-out is reported after it.
    pause.Pause(start);
    pause.Resume();
    EXPECT_FALSE(pause.RunOut(start + kPauseLimitMs)) << start;
  }
  // The scanner renews well before the monitor gives up.
  EXPECT_LT(kPauseRenewMs * 2, kPauseLimitMs);
  // A renewal is due once kPauseRenewMs have passed, also when the tick count wraps between the
  // two times.
  EXPECT_FALSE(PauseDueForRenewal(10, 10 + kPauseRenewMs - 1));
  EXPECT_TRUE(PauseDueForRenewal(0xFFFFFFF0u, 0xFFFFFFF0u + kPauseRenewMs));
}

TEST(MonitorPauseTest, ThePauseShowsInTheTrayHintAndAsAnEvent) {
  const TextTable texts;
  // The arguments are whether monitoring is on and whether it is paused; off takes precedence over
  // paused.
  EXPECT_EQ("Kestrin Monitoring active", TrayHint(texts, true, false));
  EXPECT_EQ("Kestrin Monitoring paused by Orvane", TrayHint(texts, true, true));
  EXPECT_EQ("Kestrin Monitoring off", TrayHint(texts, false, true));
  EXPECT_EQ("Monitoring paused by Orvane", PausedEvent(texts).title);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// What the scanner's commands, the activity switch and the pause's clock do,
// step by step; each row continues the state the rows before it left.
TEST(MonitorStateTest, CommandsSwitchesAndThePausesClockGiveTheirSteps) {
  enum Input { kPause, kResume, kReload, kShow, kReset, kResetAll, kOff, kOn, kTick };
  // Each row gives an input, the tick time passed with it, the steps expected back as a bit set
  // and whether guards should then be wanted.
  struct Row {
    Input input;
    uint32_t at;
    uint32_t steps;
    bool guardsWanted;
  };
  // Pausing stops the guards, starts the pause clock, logs the paused event and refreshes the
  // tray; resuming stops the clock, refreshes the tray, retakes the snapshot and starts the
  // guards.
  const uint32_t paused = kStepStopGuards | kStepStartPauseClock | kStepPausedEvent | kStepRefreshTray;
  const uint32_t resumed = kStepStopPauseClock | kStepRefreshTray | kStepRetakeSnapshot | kStepStartGuards;
  // A second pause only renews the clock; a tick past the limit ends the pause by itself; while
  // monitoring is off a pause still stops guards and logs, but a resume neither retakes the
  // snapshot nor starts guards.
  const Row rows[] = {
      {kShow, 0, kStepBringToFront, true},
      {kPause, 0, paused, false},
      {kPause, 1000, kStepStopGuards | kStepStartPauseClock, false},  // renewed: told once
      {kTick, 1000 + kPauseLimitMs - 1, 0, false},
      {kResume, 1000 + kPauseLimitMs - 1, resumed, true},
      {kTick, 5 * kPauseLimitMs, 0, true},
      {kPause, 10, paused, false},
      {kTick, 10 + kPauseLimitMs, kStepStopPauseClock | kStepStartGuards | kStepRefreshTray, true},  // ran out
      {kTick, 10 + 2 * kPauseLimitMs, 0, true},
      {kOff, 0, kStepStopGuards | kStepRefreshTray, false},
      {kPause, 0, paused, false},
      {kResume, 0, kStepStopPauseClock | kStepRefreshTray, false},  // off: no snapshot, no guard
      {kOn, 0, kStepStartGuards | kStepRefreshTray, true},
      {kReload, 0, kStepStopGuards | kStepReloadSettings | kStepStartGuards | kStepRefreshTray | kStepStayOnTop, true},
      {kReset, 0, kStepResetCounter, true},
      {kResetAll, 0, kStepResetCounter | kStepClearEvents, true},
  };
  MonitorState state;
  int i = 0;
  for (const Row& row : rows) {
    uint32_t steps = 0;
    switch (row.input) {
      case kPause: steps = state.Command(MonitorCommand::kPause, row.at); break;
      case kResume: steps = state.Command(MonitorCommand::kResume, row.at); break;
      case kReload: steps = state.Command(MonitorCommand::kReload, row.at); break;
      case kShow: steps = state.Command(MonitorCommand::kShow, row.at); break;
      case kReset: steps = state.Command(MonitorCommand::kResetCounter, row.at); break;
      case kResetAll: steps = state.Command(MonitorCommand::kResetCounterAndEvents, row.at); break;
      case kOff: steps = state.SetActive(false); break;
      case kOn: steps = state.SetActive(true); break;
      case kTick: steps = state.Tick(row.at); break;
    }
    EXPECT_EQ(row.steps, steps) << "row " << i;
    // Whether guards are wanted is checked after every row, also where no steps come back.
    EXPECT_EQ(row.guardsWanted, state.GuardsWanted()) << "row " << i;
    ++i;
  }
  // A missing reference file turns guards off while monitoring stays on.
  state.ReferenceMissing();
  EXPECT_FALSE(state.GuardsWanted());
}

}  // namespace
}  // namespace orv
