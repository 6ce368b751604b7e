/*
 * Runs ScanDriver over TestSections, whose section methods only record their name, the skipKb
 * option and the depth they see. A section can also add one folder find or raise the stop flag.
 * Each test sets the mode and options on the SessionFixture and calls RunScan, or EndOfScan or
 * ReanalyzeResults directly. It then checks the order of sections, the host calls, the log and the
 * statistics. The sections hold the same ScanOptions and RecordingHost as the driver, so option
 * changes the driver makes during a scan are visible from inside each section.
 */
#include "scan/driver.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/forced_family.h"
#include "tests/scan_fixture.h"

namespace orv {
namespace {

// Records which sections ran; each may add a find or stop the scan.
class TestSections : public ScanSections {
 public:
  TestSections(ScanOptions& o, test::RecordingHost& h) : options(o), host(h) {}
  void Memory(ScanSession& s) override { Ran("memory", s); }
  void Registry(ScanSession& s) override { Ran("registry", s); }
  void DeepRegistry(ScanSession& s) override { Ran("deepregistry", s); }
  void Disk(ScanSession& s) override { Ran("disk", s); }
  void Cookies(ScanSession& s) override { Ran("cookies", s); }
  void SystemFolder(ScanSession& s) override { Ran("systemfolder", s); }
  void HostsFile(ScanSession& s) override { Ran("hosts", s); }
  void Favorites(ScanSession& s) override { Ran("favorites", s); }
  void Conditional(ScanSession& s) override { Ran("conditional", s); }
  ScanLogHeader LogHeader() override { return header; }
  void SaveLog(const LogLines&) override { host.calls.push_back("save"); }
  // Appending "remove" lets UnattendedRunsAlwaysEnd tell whether the driver cleaned up after the
  // sections.
  bool RemoveAll(ScanSession& s) override {
    ran.push_back("remove");
    return true;
  }
  // Records the option values as they are at this moment, so a test can see what the driver
  // changed for the scan. The depth is recorded only when a state is attached.
  void Ran(const std::string& name, ScanSession& s) {
    ran.push_back(name);
    skipKbSeen.push_back(options.skipKb);
    if (s.state != nullptr) inDepthSeen.push_back(s.state->InDepth);
    if (name == findIn) {
      tbot t;
      t.ObjType = 4;
      t.Location = "C:\\bad";
      // The folder is counted only when Record returns zero or more, the same check a section
      // makes before counting a find.
      if (s.Record(t) >= 0) ++s.counters.FoldersFound;
    }
    // The flag is raised after the recording, so the stopping section still appears in ran.
    if (name == stopIn) s.run.StopFlag = 99;
  }
  ScanOptions& options;
  test::RecordingHost& host;
  ScanLogHeader header;
  std::vector<std::string> ran;
  std::vector<uint32_t> skipKbSeen;
  std::vector<bool> inDepthSeen;
  // Empty by default, which names no section: no find and no stop.
  std::string findIn, stopIn;
};

class DriverTest : public ::testing::Test, public test::SessionFixture {
 protected:
  // sections is declared before driver, so it is built first and the driver is handed a finished
  // object. session and host come from the fixture base, which is built before both.
  DriverTest() : sections(options, host), driver(session, clock, host, sections, options, statistics) {}
  test::FixedClock clock{MachineSystem()};
  ScanOptions options;
  ScanStatistics statistics;
  TestSections sections;
  ScanDriver driver;
};

TEST_F(DriverTest, SectionsRunInTheModesOrder) {
  struct Case {
    int mode;
    bool favorites;
    std::vector<std::string> sections;
  };
  const Case cases[] = {
      {1, true, {"memory", "registry", "deepregistry", "disk", "hosts", "conditional"}},
      {2, true, {"disk"}},
      {3, true, {"memory", "registry", "deepregistry", "cookies", "systemfolder", "hosts", "favorites", "conditional"}},
      {3, false, {"memory", "registry", "deepregistry", "cookies", "systemfolder", "hosts", "conditional"}},
      {4, true, {"disk"}},
      {5, true, {"memory", "registry", "deepregistry", "cookies", "hosts", "conditional"}},
      {6, true, {"memory", "registry", "deepregistry", "systemfolder", "cookies", "hosts", "favorites", "conditional"}},
      {7, true, {"disk"}},
      {8, true, {"disk"}},
  };
  // One driver runs all nine cases. The favorites option only adds or drops "favorites" in the
  // modes that scan favorites.
  for (const Case& c : cases) {
    sections.ran.clear();
    options.scanFavorites = c.favorites;
    run.ScanMode = static_cast<ScanMode>(c.mode);
    driver.RunScan();
    EXPECT_EQ(c.sections, sections.ran) << "mode " << c.mode;
  }
  // One count per RunScan above.
  EXPECT_EQ(9, statistics.scansTotal);

  // Modes 1 and 5 leave out what the options switch off.
  options.scanProcesses = options.deepScanRegistry = false;
  sections.ran.clear();
  run.ScanMode = ScanMode::kStartup;
  driver.RunScan();
  EXPECT_EQ((std::vector<std::string>{"registry", "cookies", "hosts", "conditional"}), sections.ran);
}

TEST_F(DriverTest, SmartModesBoundTheDiskWorkAndRestoreTheOptions) {
  options.skipKb = 99;
  options.scanArchives = true;
  run.ScanMode = ScanMode::kSmart;
  driver.RunScan();
  // Every section of the smart run sees 1800 whatever the option held. Afterwards the option is
  // back to 99 and archives are still on.
  for (uint32_t kb : sections.skipKbSeen) EXPECT_EQ(1800u, kb);
  EXPECT_EQ(99u, options.skipKb);
  EXPECT_TRUE(options.scanArchives);
  EXPECT_FALSE(options.skipNonExecutable);
  EXPECT_EQ(1, statistics.lastScanMode);
}

TEST_F(DriverTest, AbortDuringTheMemoryScanEndsTheScan) {
  sections.stopIn = "memory";
  run.ScanMode = ScanMode::kCustom;
  driver.RunScan();
  EXPECT_EQ((std::vector<std::string>{"memory"}), sections.ran);
  // Stopping in the first section means no later section runs. The host's heading and a log line
  // stamped by the fixed clock report the stop, and the driver is no longer busy.
  EXPECT_EQ("Scan aborted", host.headings.back());
  bool stoppedLine = false;
  for (const std::string& line : log) stoppedLine = stoppedLine || line == "10:00:09 Scan stopped by user.";
  EXPECT_TRUE(stoppedLine);
  EXPECT_FALSE(driver.state.ScanBusy);
}

// "Run scan as background process" lowers the priority for the scan's
// sections and gives it back at the end of a scan the program outlives.
TEST_F(DriverTest, TheBackgroundPriorityLastsForTheSections) {
  options.backgroundPriority = true;
  for (const int mode : {1, 2, 3, 5}) {
    clock.priorities.clear();
    run = RunState();
    run.ScanMode = static_cast<ScanMode>(mode);
    sections.findIn = mode == 5 ? "memory" : "disk";
    driver.RunScan();
    // The priority is lowered once before the sections and given back once after them, in that
    // order.
    EXPECT_EQ((std::vector<bool>{true, false}), clock.priorities) << "mode " << mode;
  }
  options.backgroundPriority = false;
  clock.priorities.clear();
  driver.RunScan();
  // With the option off, the driver never touches the priority.
  EXPECT_TRUE(clock.priorities.empty());
}

TEST_F(DriverTest, SummaryNeverShowsNegativeNewObjects) {
  run.ScanMode = ScanMode::kSelectedPaths;
  driver.RunScan();
  // Set after the run, so EndOfScan sees 3 identified and 5 ignored. New objects would come to -2,
  // and the summary shows 0.
  session.counters.KeysFound = 3;
  session.counters.IgnoredCount = 5;
  log.clear();
  driver.state.startTime = {2026, 12, 13, 1, 2, 3, 7};
  // The two times lie 1 h 2 min 6 s 443 ms apart (450 - 7 ms with 6 s between), logged as
  // "01:02:06:443".
  driver.state.endTime = {2026, 12, 13, 2, 4, 9, 450};
  driver.EndOfScan();
  const std::vector<std::string> tail(log.end() - 8, log.end());
  const std::vector<std::string> expected = {
      "",
      "Summary of this scan",
      SeparatorLine(),
      "Total scanning time :01:02:06:443",
      "Objects scanned : 0",
      "Objects identified : 3",
      "Objects ignored : 5",
      "New objects : 0",
  };
  EXPECT_EQ(expected, tail);
}

TEST_F(DriverTest, UnattendedRunsAlwaysEnd) {
  struct Case {
    int mode;
    bool silent, autoClean, autoClose, find;
    std::vector<std::string> calls;
    bool removed;
  };
  const Case cases[] = {
      {5, false, false, false, true, {"save", "results"}, false},
      {5, true, false, false, true, {"save", "results", "save", "close"}, false},
      {5, false, true, false, true, {"save", "results", "save", "status"}, true},
      {5, false, true, true, true, {"save", "results", "save", "status", "close"}, true},
      {5, false, false, false, false, {"save", "message No suspicious objects detected!", "close"}, false},
      {5, true, false, false, false, {"save", "close"}, false},
      {7, true, false, false, true, {"results", "save", "close"}, true},
      {7, true, false, false, false, {"results", "save", "close"}, false},
      {4, true, false, false, true, {"save", "results", "close"}, false},
  };
  // Silent runs end in "close", and so does a run that finds nothing. Auto-clean adds a save, a
  // status call and RemoveAll. Silent mode 7 removes whatever it finds even without auto-clean.
  for (const Case& c : cases) {
    host.calls.clear();
    sections.ran.clear();
    run = RunState();
    run.ScanMode = static_cast<ScanMode>(c.mode);
    run.Silent = c.silent;
    options.doAutoClean = c.autoClean;
    options.doAutoClose = c.autoClose;
    // Mode 5 finds in the memory section and the others in the disk section. An empty name gives
    // no find.
    sections.findIn = c.find ? (c.mode == 5 ? "memory" : "disk") : "";
    driver.RunScan();
    EXPECT_EQ(c.calls, host.calls) << "mode " << c.mode << " silent " << c.silent << " clean " << c.autoClean;
    // When the driver cleans, RemoveAll is the last call on the sections.
    const bool removed = !sections.ran.empty() && sections.ran.back() == "remove";
    EXPECT_EQ(c.removed, removed) << "mode " << c.mode;
  }
}

TEST_F(DriverTest, ReanalysisRemovesOptOutListsAndEmptyFolders) {
  auto add = [this](int type, const std::string& location, const std::string& match) {
    tbot t;
    t.ObjType = type;
    t.Location = location;
    t.Match = match;
    lists.result.AddCopy(t);
  };
  add(4, "C:\\Empty1", "");
  add(4, "C:\\Empty2\\", "");
  add(3, "C:\\Keep\\", "tool.exe");
  add(4, "c:\\keep", "");
  add(3, "C:\\Cookies\\", "@optout.txt");  // "opt" from the second character
  add(3, "C:\\Cookies\\", "Opt@x.TXT");
  add(3, "C:\\Cookies\\", "xxopt@x.txt");   // from the third: kept
  session.counters.FoldersFound = 3;
  session.counters.FilesFound = 4;
  driver.ReanalyzeResults();
  ASSERT_EQ(3, lists.result.Count());
  EXPECT_EQ("tool.exe", lists.result.Items(0)->Match);
  EXPECT_EQ("c:\\keep", lists.result.Items(1)->Location);
  EXPECT_EQ("xxopt@x.txt", lists.result.Items(2)->Match);
  // Folders drop from 3 to 1 and files from 4 to 2, one for each object removed. The four removals
  // are added to IgnoredCount.
  EXPECT_EQ(1, session.counters.FoldersFound);
  EXPECT_EQ(2, session.counters.FilesFound);
  EXPECT_EQ(4, session.counters.IgnoredCount);
  // Removed objects are listed as stored, location then name in their original case, indented by
  // two spaces.
  const std::vector<std::string> expected = {"", "Reanalyzing scan result", SeparatorLine(),
                                             "The following objects have been removed from the result list:",
                                             "  C:\\Empty1", "  C:\\Empty2\\", "  C:\\Cookies\\@optout.txt",
                                             "  C:\\Cookies\\Opt@x.TXT", ""};
  EXPECT_EQ(expected, log);
}

TEST_F(DriverTest, MonitorEventsCarryTheScanFigures) {
  options.logEvents = true;
  lists.referenceNumber = "R-9";
  run.ScanMode = ScanMode::kSelectedPaths;
  sections.findIn = "disk";
  driver.RunScan();
  // One event at the start of the scan and one at the end, each made of fields joined by "^".
  ASSERT_EQ(2u, host.events.size());
  EXPECT_EQ("Scan-mode:2^Using reference-file :R-9^-^Objects in ignore-list:0^ ^Orvane event (Started Scan)^",
            host.events[0]);
  EXPECT_EQ("Scan-mode:2^Using reference-file :R-9^Objects scanned :-1^Objects identified :1^Objects ignored :0^"
            "Orvane event (Scan finished)^New objects :1^",
            host.events[1]);
}

// The log's in-depth line tells the depth the scan ran with, whatever the
// stored setting says: mode 7 never, mode 8 always, the others as the scan
// page's check box.
TEST_F(DriverTest, TheLogNamesTheDepthTheScanUsed) {
  struct Case {
    int mode;
    bool checkBox, stored, deep;
  };
  const Case cases[] = {
      {7, true, true, false}, {8, false, false, true}, {4, false, true, false},
      {4, true, false, true},  {5, true, false, true},
  };
  // Asking for the basic settings makes the header log its settings lines, the in-depth one among
  // them.
  sections.header.includeBasicSettings = true;
  for (const Case& c : cases) {
    run = RunState();
    run.ScanMode = static_cast<ScanMode>(c.mode);
    options.inDepthCheckBox = c.checkBox;
    sections.header.basic.deepScan = c.stored;  // what the settings hold
    sections.inDepthSeen.clear();
    driver.RunScan();
    const bool logged = std::find(log.begin(), log.end(), "Set : Activate in-depth scan (Recommended)") != log.end();
    EXPECT_EQ(c.deep, logged) << "mode " << c.mode;
    ASSERT_FALSE(sections.inDepthSeen.empty());
    // The first section runs with the same depth the log names: off in mode 7, on in mode 8, and
    // otherwise the check box, whatever is stored.
    EXPECT_EQ(c.deep, sections.inDepthSeen.front()) << "mode " << c.mode;
  }
}

}  // namespace
}  // namespace orv
