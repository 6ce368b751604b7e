/*
 * Exercises the memory scan against fake process and file services. FakeProcesses reports a fixed
 * process list plus one id it cannot describe, records each termination request and can refuse one
 * id. FakeFiles answers sizes from a map, builds both fingerprints by prefixing the path, and
 * counts how often the long one is taken. The fixture fills the session's lists with family names,
 * content targets built to agree with exactly one path, and name targets. Each test runs
 * MemoryScan and checks the recorded findings, counters, terminations and log lines; the last test
 * drives the standalone termination and shell helpers.
 */
#include "scan/memoryscan.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/scan_fixture.h"

namespace orv {
namespace {

class FakeProcesses : public Processes {
 public:
  std::vector<uint32_t> ProcessIds() override {
    std::vector<uint32_t> ids;
    for (const auto& p : list) ids.push_back(p.processId);
    ids.push_back(999);  // a process that cannot be opened
    return ids;
  }
  // Each listed process reports the same priority class and creation time; any other id, 999
  // included, fails and leaves out untouched.
  bool Details(uint32_t id, ProcessDetails& out) override {
    for (const auto& p : list)
      if (p.processId == id) {
        out.exePath = p.exePath;
        out.priorityClass = 32;
        out.creationTime = 5;
        return true;
      }
    return false;
  }
  std::vector<ProcessEntry> Snapshot() override { return list; }
  bool TerminateNt(uint32_t id) override { return Kill(id); }
  bool TerminateLegacy(uint32_t id) override { return Kill(id); }
  bool Run(const std::string&) override { return false; }
  // Both termination methods end here, so terminated records every attempt in call order, refused
  // ones included; only refuseKill fails, and with its default of 0 no listed process is refused.
  bool Kill(uint32_t id) {
    terminated.push_back(id);
    return id != refuseKill;
  }
  std::vector<ProcessEntry> list;
  std::vector<uint32_t> terminated;
  uint32_t refuseKill = 0;
};

class FakeFiles : public FileIdentifier {
 public:
  // Only paths put in sizes have a size; the fixture gives none for D:\Other\Spy.EXE, so its size
  // lookup fails.
  bool FileSize(const std::string& path, uint64_t& size) override {
    auto it = sizes.find(path);
    if (it == sizes.end()) return false;
    size = it->second;
    return true;
  }
  // Both fingerprints are the path behind a one-letter prefix, the same strings AddContentTarget
  // stores, so a content target agrees only with the path it was built from.
  std::string ShortFingerprint(const std::string& path) override { return "S" + path; }
  std::string LongFingerprint(const std::string& path) override {
    // Counted so a test can see how often the costlier print is taken.
    ++longPrints;
    return "L" + path;
  }
  bool ContentCheck(const std::string&, const std::string&) override { return false; }
  void Abort() override {}
  std::map<std::string, uint64_t> sizes;
  int longPrints = 0;
};

class MemoryScanTest : public ::testing::Test, public test::SessionFixture {
 protected:
  MemoryScanTest() {
    lists.families = {"Alpha", "Beta", "Unknown"};
    // Id 20 is the process the content targets are built for; id 30 shares its file name in other
    // case under another folder, and Explorer has the same size 4096 but other fingerprints.
    processes.list = {{10, 0, 3, 8, "C:\\WINDOWS\\Explorer.EXE"},
                      {20, 0, 1, 13, "C:\\Tools\\Spy.exe"},
                      {30, 0, 1, 4, "D:\\Other\\Spy.EXE"}};
    files.sizes = {{"C:\\Tools\\Spy.exe", 4096}, {"C:\\WINDOWS\\Explorer.EXE", 4096}};
  }
  // Expected holds the size as text, ValueName and Match hold FakeFiles' short and long prints for
  // path. Traced for Explorer: its size 4096 equals Expected, but its short print
  // "SC:\WINDOWS\Explorer.EXE" differs from "SC:\Tools\Spy.exe", and the first test expects only
  // one long print in the whole scan.
  void AddContentTarget(int family, const std::string& path) {
    tbot t;
    t.ObjType = 3;
    t.Family = family;
    t.Expected = "4096";
    t.ValueName = "S" + path;
    t.Match = "L" + path;
    t.Flag = 1;
    lists.contents.AddCopy(t);
  }
  void AddProcessTarget(int family, const std::string& match) {
    tbot t;
    t.ObjType = 5;
    t.Family = family;
    t.Match = match;
    lists.processes.AddCopy(t);
  }
  FakeProcesses processes;
  FakeFiles files;
  MemoryScanOptions options;
};

TEST_F(MemoryScanTest, FingerprintThenNameMatching) {
  AddContentTarget(0, "C:\\Tools\\Spy.exe");
  AddContentTarget(1, "C:\\Tools\\Spy.exe");  // a second family: a second finding
  AddProcessTarget(0, "spy.exe");
  MemoryScan(session, processes, files, options);

  // Expected order: families 0 and 1 from the two fingerprint targets on id 20, then the name
  // target on id 30; id 20 gets no name finding once a fingerprint matched it.
  ASSERT_EQ(3, lists.result.Count());
  const tbot& first = *lists.result.Items(0);
  EXPECT_EQ(5, first.ObjType);
  EXPECT_EQ("c:\\tools\\", first.Location);  // stored in lower case by the recorder
  EXPECT_EQ(2, first.Risk);
  EXPECT_EQ(1, lists.result.Items(1)->Family);
  // The other Spy.EXE matches by name only, folder not compared, name in lower case.
  EXPECT_EQ("d:\\other\\", lists.result.Items(2)->Location);
  EXPECT_EQ("spy.exe", lists.result.Items(2)->Match);
  EXPECT_EQ(3, session.counters.ProcessesFound);
  EXPECT_EQ(3, session.counters.RunningProcesses);  // the one that could not be opened is not counted
  EXPECT_EQ(3, session.counters.ScannedCount);
  EXPECT_EQ(1, files.longPrints);  // computed once, only for the file whose size and short print agree
  EXPECT_TRUE(processes.terminated.empty());

  // Each process is logged after a blank line as "#:n [name]", numbered in listing order with the
  // name lower-cased; the warning takes the family's name from lists.families by index (family 0
  // is Alpha) and keeps the path's case.
  const std::vector<std::string> expectedStart = {"", "Listing running processes", SeparatorLine(), "",
                                                  "#:1 [explorer.exe]", "", "#:2 [spy.exe]",
                                                  "Warning! Alpha object found in memory(C:\\Tools\\Spy.exe)"};
  EXPECT_EQ(expectedStart, std::vector<std::string>(log.begin(), log.begin() + 8));
  // Counted from the end, so the lines between the summary heading and the new-objects count,
  // which the test leaves unchecked, may vary.
  EXPECT_EQ("Memory scan result :", log[log.size() - 4]);
  EXPECT_EQ("New objects : 3", log[log.size() - 2]);
}

TEST_F(MemoryScanTest, IgnoredFingerprintMatchStillWarnsAndFallsBackToTheName) {
  AddContentTarget(0, "C:\\Tools\\Spy.exe");
  AddProcessTarget(1, "SPY.exe");
  // Dropping id 30 leaves C:\Tools\Spy.exe as the only process the name target can match.
  processes.list.resize(2);
  MemoryScan(session, processes, files, options);
  ASSERT_EQ(1, lists.result.Count());  // the fingerprint match, so no name match
  // The user ignores that finding; the next scan warns, counts it as ignored,
  // records the name match instead and terminates the process.
  lists.ignore.AddCopy(*lists.result.Items(0));
  // Clearing the result, log and counters keeps the first scan's output out of the second scan's
  // checks.
  lists.result.Clear();
  log.clear();
  session.counters = ScanCounters();
  options.unloadRecognized = true;
  MemoryScan(session, processes, files, options);
  EXPECT_EQ(1, session.counters.IgnoredCount);
  ASSERT_EQ(1, lists.result.Count());
  EXPECT_EQ(1, lists.result.Items(0)->Family);
  // With unloadRecognized set, id 20 is expected to be terminated twice in this scan, alongside
  // the two warnings counted below.
  EXPECT_EQ((std::vector<uint32_t>{20, 20}), processes.terminated);
  int warnings = 0;
  // rfind with position 0 looks for the prefix only at the start of the line; each true adds 1.
  for (const std::string& line : log) warnings += line.rfind("Warning! ", 0) == 0;
  EXPECT_EQ(2, warnings);
}

TEST_F(MemoryScanTest, TerminationLinesAndTheOtherFamily) {
  AddProcessTarget(0, "spy.exe");
  options.unloadRecognized = true;
  options.ntFamily = false;
  options.processInformation = true;
  // Refusing id 30 makes the second termination fail, so both the success line and the failure
  // line must appear.
  processes.refuseKill = 30;
  MemoryScan(session, processes, files, options);
  EXPECT_EQ((std::vector<uint32_t>{20, 30}), processes.terminated);
  // The other family keeps the file name as listed.
  EXPECT_EQ("spy.exe", lists.result.Items(0)->Match);  // lower-cased by the recorder
  bool success = false, failure = false, info = false;
  for (const std::string& line : log) {
    success = success || line == "\"spy.exe\"Process terminated successfully.";
    failure = failure || line == "Warning! \"spy.exe\"Process could not be terminated!";
    // The process information is one log entry whose fields are joined by CRLF; FilePath shows the
    // folder only.
    info = info || line == "    FilePath           : C:\\Tools\\\r\n    ProcessID          : 20\r\n"
                           "    Threads            : 1\r\n    Priority           : High";
  }
  EXPECT_TRUE(success);
  EXPECT_TRUE(failure);
  EXPECT_TRUE(info);
}

TEST_F(MemoryScanTest, TerminateByPathAndShell) {
  processes.list.push_back({40, 0, 1, 8, "C:\\WINDOWS\\system32\\RUNDLL32.exe"});
  // Paths match regardless of case: each argument differs in case from its listed path, and each
  // call terminates exactly one process.
  EXPECT_EQ(1, TerminateByPath(processes, true, "c:\\tools\\spy.EXE"));
  EXPECT_EQ(1, TerminateByPath(processes, false, "d:\\other\\spy.exe"));
  // Explorer and the added RUNDLL32 process are the two the shell stop terminates, in listing
  // order 10 then 40.
  EXPECT_EQ(2, StopShellProcesses(processes));
  EXPECT_EQ((std::vector<uint32_t>{20, 30, 10, 40}), processes.terminated);
  EXPECT_STREQ("Realtime", PriorityName(256));

  // The other family's shell is asked to quit through its task bar window.
  struct TrayDesktop : Desktop {
    // The fake finds only the tray class, as handle 7, accepts messages only for that handle,
    // records every message sent and sums all pauses.
    WindowHandle FindTopLevelWindow(const std::string& c) override { return c == "Shell_TrayWnd" ? 7 : 0; }
    bool SendCopyData(WindowHandle, WindowHandle, uintptr_t, const std::string&) override { return false; }
    bool WorkArea(ScreenRect&) const override { return false; }
    void Pause(uint32_t ms) override { paused += ms; }
    int32_t ScreenWidth() const override { return 0; }
    int32_t ScreenHeight() const override { return 0; }
    bool SendPlainMessage(WindowHandle target, uint32_t message) override {
      sent.push_back(message);
      return target == 7;
    }
    std::vector<uint32_t> sent;
    uint32_t paused = 0;
  } desktop;
  processes.terminated.clear();
  StopShell(processes, desktop, false);
  // Stopping the other family's shell sends these two messages in this order and terminates no
  // process.
  EXPECT_EQ((std::vector<uint32_t>{0x12, 0x02}), desktop.sent);
  EXPECT_TRUE(processes.terminated.empty());
  StartShell(processes, desktop);
  // StartShell's waits, summed by the fake, come to 255 ms.
  EXPECT_EQ(255u, desktop.paused);
  EXPECT_STREQ("?", PriorityName(5));
}

}  // namespace
}  // namespace orv
