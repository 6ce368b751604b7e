#include "scanner/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "base/text.h"
#include "core/autostartsnapshot.h"
#include "core/cipher.h"
#include "core/ipcmessage.h"
#include "core/registration.h"
#include "scanner/unattended.h"
#include "helper/inprocess_helper.h"
#include "platform/memory_registry.h"
#include "posix_machine.h"
#include "remedy/exregistry.h"
#include "tests/support/forced_family.h"
#include "tests/support/ref_fixture.h"
#include "tests/support/forced_family.h"
#include "systemtools/systemtools.h"

namespace orv {
namespace {

constexpr const char* kProgram = "C:\\Program Files\\Orvane\\Orvane.exe";

// Processes by id, as the NT family's first module and as the other family's
// tool-help entry would name their program files.
class FakeProcesses : public Processes {
 public:
  std::vector<uint32_t> ProcessIds() override {
    std::vector<uint32_t> ids;
    for (const auto& p : nt) ids.push_back(p.first);
    return ids;
  }
  bool Details(uint32_t id, ProcessDetails& out) override {
    auto at = nt.find(id);
    if (at == nt.end()) return false;
    out.exePath = at->second;
    return true;
  }
  std::vector<ProcessEntry> Snapshot() override { return snapshot; }
  bool TerminateNt(uint32_t) override { return false; }
  bool TerminateLegacy(uint32_t) override { return false; }
  bool Run(const std::string&) override { return false; }
  std::map<uint32_t, std::string> nt;
  std::vector<ProcessEntry> snapshot;
};

// The machine's own system with the Windows family forced, and a directory
// lookup that knows the short names of the program's folders.
class ShortNames : public test::ForcedFamily {
 public:
  using ForcedFamily::ForcedFamily;
  bool IsNtFamily() const override { return nt; }
  bool FindFirst(const std::string& path, FolderEntry& entry) const override {
    auto at = names.find(UpperCase(path));
    if (at == names.end()) return false;
    entry = FolderEntry();
    entry.name = at->second;
    return true;
  }
  std::map<std::string, std::string> names;  // upper-case path -> the entry's long name
  bool nt = true;
};

// An unattended host that lets a test act while the scan processes events.
class PumpingHost : public UnattendedHost {
 public:
  bool ProcessEvents() override {
    if (onPump) onPump();
    return false;
  }
  std::function<void()> onPump;
};

class ScannerTest : public test::PosixMachine {
 protected:
  void SetUp() override {
    PosixMachine::SetUp();
    MakeFolder("C:\\Program Files\\Orvane");
  }
  // A scanner of this machine, started with `params`.
  Scanner& Start(const std::vector<std::string>& params) {
    helper = std::make_unique<InProcessHelper>(family, fs, registry);
    ScannerMachine machine{fs, registry, family, processes, *helper, nullptr};
    StartupFacts facts{"C:\\Program Files\\Orvane\\", kProgram, "C:\\WINDOWS"};
    scanner = std::make_unique<Scanner>(machine, facts, host, host);
    scanner->ApplyCommandLine(params);
    started = scanner->StartUp();
    return *scanner;
  }

  MemoryRegistry registry;
  FakeProcesses processes;
  ShortNames family{system, true, "C:\\WINDOWS"};
  PumpingHost host;
  std::unique_ptr<InProcessHelper> helper;
  std::unique_ptr<Scanner> scanner;
  bool started = false;
};

// The first start writes the autostart snapshot the monitor compares with; a
// later start reads it back and writes it again.
TEST_F(ScannerTest, TheFirstStartWritesTheAutostartSnapshot) {
  LoadRegistryText(registry,
                   "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"
                   "\"Tray\"=\"C:\\\\tray.exe\"\r\n");
  const std::string mp = "C:\\Program Files\\Orvane\\mp";
  Start({});
  std::string bytes;
  ASSERT_TRUE(fs.ReadWholeFile(mp, bytes));
  SnapshotDocument written;
  written.Parse(DecodeSnapshotFile(bytes));
  const std::string* tray =
      written.Find("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Tray");
  ASSERT_NE(nullptr, tray);
  EXPECT_EQ("C:\\tray.exe", *tray);

  // The next start keeps what the file holds, not what the registry holds now.
  EXPECT_EQ(kRegOk, registry.OpenKey(RegRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", kKeyAllAccess, false)
      ->SetValue("Other", kRegSz, RegStringData("C:\\other.exe")));
  Start({});
  EXPECT_NE(nullptr, scanner->snapshot().Find("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                            "Tray"));
  EXPECT_EQ(nullptr, scanner->snapshot().Find("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                            "Other"));
}

// "+c" with the start-up mode 0 scans nothing: no scan session runs, no scan
// is counted. The switches that do scan still start one.
TEST_F(ScannerTest, OnlyAStartThatScansStartsAScanSession) {
  const struct {
    std::vector<std::string> params;
    bool pending;
  } cases[] = {
      {{}, false},
      {{"+c"}, false},
      {{"+b1"}, true},
      {{"C:\\x", "+a"}, true},
  };
  for (const auto& c : cases) {
    Start(c.params);
    ASSERT_TRUE(started);
    EXPECT_EQ(c.pending, scanner->ScanPending()) << (c.params.empty() ? "no switch" : c.params[0]);
  }
}

// A reference file that does not load leaves its mark in the status lines,
// which the log's reference block repeats.
TEST_F(ScannerTest, AFailedReferenceLoadIsNamedInTheLog) {
  Scanner& s = Start({"+p:C:\\none.ini", "+r:C:\\missing.ref"});
  ASSERT_TRUE(started);
  ASSERT_EQ(2u, s.referenceReport().size());
  EXPECT_TRUE(EndsWithText(s.referenceReport()[0], " - Reference-file not loaded or invalid!")) << s.referenceReport()[0];
  EXPECT_EQ("", s.referenceReport()[1]);

  Settings settings = s.settings();
  settings.options.pref[kPrefEnvironmentInfo] = true;
  s.ApplySettings(settings);
  s.Scan(ScanMode::kNone);
  const LogLines& log = s.log();
  const auto block = std::find(log.begin(), log.end(), "Reffile status:");
  ASSERT_NE(log.end(), block);
  ASSERT_LT(block + 2, log.end());
  EXPECT_EQ(s.referenceReport()[0], *(block + 2));
}

// The "Cache" folder of the program folder goes with everything in it when
// the program closes, through the machine's file system (its drive mapping).
TEST_F(ScannerTest, ClosingDeletesTheCacheFolder) {
  Scanner& s = Start({});
  ASSERT_TRUE(started);
  MakeFolder("C:\\Program Files\\Orvane\\Cache\\unpacked");
  PutFile("C:\\Program Files\\Orvane\\Cache\\unpacked\\a.exe", "x");
  s.Close();
  EXPECT_FALSE(fs.DirectoryExists("C:\\Program Files\\Orvane\\Cache"));
  EXPECT_TRUE(fs.DirectoryExists("C:\\Program Files\\Orvane"));
}

// A forwarded path scan is taken only when its text is one and no scan runs.
TEST_F(ScannerTest, AForwardedPathScanStartsAPathScan) {
  Scanner& s = Start({});
  ASSERT_TRUE(started);
  EXPECT_EQ(1, s.HandleCopyData(kForwardedCommandLine + 1, "@C:\\x^_nil^_nil^_nil^"));
  EXPECT_EQ(ScanMode::kNone, s.run().ScanMode);
  EXPECT_EQ(1, s.HandleCopyData(kForwardedCommandLine, "@C:\\x^_nil^_nil^_nil^"));
  EXPECT_EQ(ScanMode::kPath, s.run().ScanMode);
  EXPECT_EQ("C:\\x", s.run().ScanTarget);
  EXPECT_TRUE(s.run().Forwarded);
  EXPECT_FALSE(s.run().PrefsOverride.on);
  EXPECT_FALSE(s.run().RefOverride.on);
  EXPECT_FALSE(s.run().LogOverride.on);
}

// A path forwarded while a scan runs arrives in that scan's event pump; it is
// refused, and the running scan goes on as it was.
TEST_F(ScannerTest, APathForwardedDuringAScanIsRefused) {
  MakeFolder("C:\\data");
  for (int i = 0; i < 5; ++i) PutFile("C:\\data\\f" + std::to_string(i) + ".exe", "x");
  Scanner& s = Start({});
  ASSERT_TRUE(started);
  Settings settings = s.settings();
  settings.singleScanPaths = {"C:\\data"};
  s.ApplySettings(settings);
  int forwarded = 0;
  host.onPump = [&] {
    if (forwarded++ == 0) {
      EXPECT_EQ(1, s.HandleCopyData(kForwardedCommandLine, "@C:\\other^_nil^_nil^_nil^"));
    }
  };
  EXPECT_FALSE(s.scanBusy());
  s.Scan(ScanMode::kSelectedPaths);
  host.onPump = nullptr;
  EXPECT_GT(forwarded, 0);
  EXPECT_FALSE(s.scanBusy());
  EXPECT_EQ(ScanMode::kSelectedPaths, s.run().ScanMode);
  EXPECT_EQ("", s.run().ScanTarget);
  EXPECT_FALSE(s.run().Forwarded);
  EXPECT_EQ(1, std::count(s.log().begin(), s.log().end(), "Summary of this scan"));
}

// The scan-mode page's in-depth box decides the depth of the scan it starts,
// and the log's settings line follows it; a run that never shows the page
// scans in depth.
TEST_F(ScannerTest, TheInDepthBoxDecidesTheDepthOfTheScan) {
  MakeFolder("C:\\data");
  for (int box : {-1, 1, 0}) {
    Scanner& s = Start({});
    ASSERT_TRUE(started);
    Settings settings = s.settings();
    settings.options.tweak[kTweakLogBasicSettings] = true;
    settings.singleScanPaths = {"C:\\data"};
    s.ApplySettings(settings);
    if (box >= 0) s.SetInDepthBox(box == 1);
    s.Scan(ScanMode::kSelectedPaths);
    const bool deep = std::any_of(s.log().begin(), s.log().end(), [](const std::string& line) {
      return line.find("Activate in-depth scan (Recommended)") != std::string::npos;
    });
    EXPECT_EQ(box != 0, deep) << "box " << box;
  }
}

// The result page's check marks live in the scanner: the checked result
// moves to the ignore list, the unchecked one stays, and the marks go with
// the rebuilt result list.
TEST_F(ScannerTest, AListOperationWorksOnTheCheckedResults) {
  test::RefFile ref;
  ref.records = {test::Obj("3", "", "evil.exe"), test::Obj("3", "", "worse.exe")};
  std::string bytes = ref.Bytes();
  XorBuffer(bytes);
  PutFile("C:\\Program Files\\Orvane\\reflist.ref", bytes);
  MakeFolder("C:\\bad");
  PutFile("C:\\bad\\evil.exe", "x");
  PutFile("C:\\bad\\worse.exe", "y");
  Scanner& s = Start({"C:\\bad", "+SD"});
  ASSERT_TRUE(started);
  ASSERT_TRUE(s.ScanPending());
  s.StartScan();
  ASSERT_EQ(2, s.lists().result.Count());
  const int evil = s.lists().result.Items(0)->Match == "evil.exe" ? 0 : 1;
  s.SetResultChecked(evil, true);
  EXPECT_TRUE(s.ResultChecked(evil));
  EXPECT_FALSE(s.ResultChecked(1 - evil));
  ASSERT_TRUE(s.RunListOperation(ListOperation::kIgnore));
  ASSERT_EQ(1, s.lists().ignore.Count());
  EXPECT_EQ("evil.exe", s.lists().ignore.Items(0)->Match);
  ASSERT_EQ(1, s.lists().result.Count());
  EXPECT_EQ("worse.exe", s.lists().result.Items(0)->Match);
  EXPECT_FALSE(s.ResultChecked(0));
}

// Commands are taken only from our own program: on the NT family the
// sender's first module names it, on the other family its tool-help entry;
// a short and a long form of the path are the same program.
TEST_F(ScannerTest, TheSenderIsKnownByItsProgramFileOnBothFamilies) {
  family.names = {{"C:\\PROGRAM FILES", "Program Files"},
                  {"C:\\PROGRA~1", "Program Files"},
                  {"C:\\PROGRAM FILES\\ORVANE", "Orvane"},
                  {"C:\\PROGRAM FILES\\ORVANE\\ORVANE.EXE", "Orvane.exe"}};
  EXPECT_EQ("c:\\Program Files\\Orvane\\Orvane.exe", LongPathName(family, "c:\\PROGRA~1\\orvane\\ORVANE.EXE"));
  EXPECT_EQ("C:\\Program Files\\missing\\x.exe", LongPathName(family, "C:\\PROGRA~1\\missing\\x.exe"));
  EXPECT_EQ("relative\\x.exe", LongPathName(family, "relative\\x.exe"));

  processes.nt = {{10, kProgram}, {11, "C:\\PROGRA~1\\ORVANE\\ORVANE.EXE"}, {12, "C:\\Other\\Orvane.exe"}};
  processes.snapshot = {{20, 0, 1, 8, "C:\\PROGRA~1\\ORVANE\\ORVANE.EXE"}, {21, 0, 1, 8, "C:\\Other\\Orvane.exe"}};
  const struct {
    bool nt;
    uint32_t id;
    bool own;
  } cases[] = {
      {true, 10, true},   {true, 11, true},  {true, 12, false}, {true, 20, false},
      {false, 20, true},  {false, 21, false}, {false, 10, false},
  };
  for (const auto& c : cases) {
    family.nt = c.nt;
    Start({});
    EXPECT_EQ(c.own, scanner->IsOwnProgram(c.id)) << (c.nt ? "NT " : "9x ") << c.id;
  }
}

// The monitor as the preferences reach it: the commands in the order sent.
class RecordingMonitor : public MonitorLink {
 public:
  bool Running() override { return running; }
  void Pause() override { commands += "pause "; }
  void Resume() override { commands += "resume "; }
  void Reload() override { commands += "reload "; }
  bool running = false;
  std::string commands;
};

// "Proceed": the Run values are written with the monitor paused around each,
// the settings saved with the explorer verb, the tweak flags in force; with
// no monitor the snapshot is taken again, with one it reloads instead.
TEST_F(ScannerTest, ConfirmedPreferencesReachTheFileTheRegistryAndTheMonitor) {
  const std::string run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  ASSERT_EQ(kRegOk, registry.OpenKey(RegRoot::LocalMachine, run, kKeyAllAccess, true)
                        ->SetValue("Tray", kRegSz, RegStringData("C:\\tray.exe")));
  Start({});
  const std::string mp = "C:\\Program Files\\Orvane\\mp";
  ASSERT_TRUE(fs.FileExists(mp));
  Settings edited = scanner->settings();
  edited.options.monitorAutostart = true;
  edited.options.pref[kPrefRunAtStartup] = true;
  edited.options.pref[kPrefRecycleBin] = true;
  edited.options.shellExtension = false;
  edited.tweakMarks[kTweakAlertSound] = false;
  edited.tweakMarks[kTweakSnapWindows] = true;
  RecordingMonitor monitor;
  scanner->ConfirmPreferences(edited, monitor);
  EXPECT_EQ("pause resume pause resume ", monitor.commands);

  auto key = registry.OpenKey(RegRoot::LocalMachine, run, kKeyRead, false);
  ASSERT_TRUE(key);
  uint32_t kind = 0;
  std::string data;
  ASSERT_EQ(kRegOk, key->QueryValue("Kestrin", kind, data));
  EXPECT_EQ("\"C:\\Program Files\\Orvane\\Kestrin.exe\"", RegDataText(data));
  ASSERT_EQ(kRegOk, key->QueryValue("Orvane", kind, data));
  EXPECT_EQ("\"C:\\Program Files\\Orvane\\Orvane.exe\" +c", RegDataText(data));
  EXPECT_FALSE(registry.KeyExists(RegRoot::LocalMachine, kFolderVerbKey));
  EXPECT_TRUE(scanner->settings().options.Tweak(kTweakSnapWindows));
  EXPECT_FALSE(scanner->settings().options.Tweak(kTweakAlertSound));
  std::string prefs;
  ASSERT_TRUE(fs.ReadWholeFile("C:\\Program Files\\Orvane\\prefs.ini", prefs));
  EXPECT_NE(std::string::npos, prefs.find("c13=1"));
  EXPECT_NE(std::string::npos, prefs.find("c10=1"));
  // The new Run values are in the snapshot the monitor will compare with.
  EXPECT_NE(nullptr, scanner->snapshot().Find("HKEY_LOCAL_MACHINE\\" + run, "Kestrin"));
  std::string bytes;
  ASSERT_TRUE(fs.ReadWholeFile(mp, bytes));
  EXPECT_NE(std::string::npos, DecodeSnapshotFile(bytes).find("Kestrin="));

  // With a monitor running: paused and resumed, then told to reload; the
  // snapshot is the monitor's to take.
  monitor.running = true;
  monitor.commands.clear();
  edited.options.monitorAutostart = false;
  scanner->ConfirmPreferences(edited, monitor);
  EXPECT_EQ("pause resume pause resume reload ", monitor.commands);
  EXPECT_NE(kRegOk, registry.OpenKey(RegRoot::LocalMachine, run, kKeyRead, false)->QueryValue("Kestrin", kind, data));
  EXPECT_NE(nullptr, scanner->snapshot().Find("HKEY_LOCAL_MACHINE\\" + run, "Kestrin"));
}

// A reference file picked in the window is loaded only when it is another one.
TEST_F(ScannerTest, PickingTheSameReferenceFileLoadsNothing) {
  Start({});
  const std::string current = scanner->settings().refFile;
  EXPECT_FALSE(scanner->ChangeReferenceFile(current));
  EXPECT_TRUE(scanner->ChangeReferenceFile("C:\\Other\\other.ref"));
  EXPECT_EQ("C:\\Other\\other.ref", scanner->settings().refFile);
}

// The monitor's messages are taken only from Kestrin.exe of our program
// folder, whichever form of the path names it; the forwarded scan only from
// our own program.
TEST_F(ScannerTest, TheMonitorsMessagesComeOnlyFromTheMonitorBesideUs) {
  family.names = {{"C:\\PROGRAM FILES", "Program Files"},
                  {"C:\\PROGRA~1", "Program Files"},
                  {"C:\\PROGRAM FILES\\ORVANE", "Orvane"},
                  {"C:\\PROGRAM FILES\\ORVANE\\KESTRIN.EXE", "Kestrin.exe"}};
  processes.nt = {{10, kProgram},
                  {11, "C:\\PROGRA~1\\ORVANE\\KESTRIN.EXE"},
                  {12, "C:\\Other\\Kestrin.exe"},
                  {13, "C:\\Program Files\\Orvane\\tool.exe"}};
  Scanner& s = Start({});
  const struct {
    uint32_t identifier, id;
    bool trusted;
  } cases[] = {
      {kScannerCommandBase, 11, true},       {kScannerCommandBase + 2, 11, true}, {kAccessBlockCount, 11, true},
      {kScannerCommandBase, 12, false},      {kScannerCommandBase, 13, false},    {kScannerCommandBase, 10, false},
      {kScannerCommandBase, 99, false},      {kForwardedCommandLine, 10, true},   {kForwardedCommandLine, 11, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.trusted, s.TrustsSender(c.identifier, c.id)) << c.identifier << " " << c.id;
}

// The monitor's access-block count replaces the settings' copy when it is a
// number; anything else leaves it.
TEST_F(ScannerTest, TheAccessBlockCountReplacesTheSettingsCopy) {
  Scanner& s = Start({});
  EXPECT_EQ(1, s.HandleCopyData(kAccessBlockCount, "@42"));
  EXPECT_EQ(42, s.settings().accessBlocks);
  EXPECT_EQ(1, s.HandleCopyData(kAccessBlockCount, "@many"));
  EXPECT_EQ(1, s.HandleCopyData(kAccessBlockCount, "7"));
  EXPECT_EQ(42, s.settings().accessBlocks);
  EXPECT_EQ(ScanMode::kNone, s.run().ScanMode);
}

// A removal from the result page pauses the monitor before and resumes it
// after, also when it fails; the other list operations leave it alone.
TEST_F(ScannerTest, ARemovalPausesTheMonitor) {
  struct Recording : MonitorPause {
    void Pause() override { calls += "P"; }
    void Resume() override { calls += "R"; }
    std::string calls;
  } monitor;
  test::RefFile ref;
  ref.records = {test::Obj("3", "", "evil.exe")};
  std::string bytes = ref.Bytes();
  XorBuffer(bytes);
  PutFile("C:\\Program Files\\Orvane\\reflist.ref", bytes);
  MakeFolder("C:\\bad");
  PutFile("C:\\bad\\evil.exe", "x");
  Scanner& s = Start({"C:\\bad", "+SD"});
  s.SetMonitor(&monitor);
  s.SetRemoveAfterScan(false);
  s.StartScan();
  ASSERT_EQ(1, s.lists().result.Count());
  s.SetResultChecked(0, true);
  (void)s.RunListOperation(ListOperation::kIgnore);
  EXPECT_EQ("", monitor.calls);
  (void)s.RunListOperation(ListOperation::kRemove);
  EXPECT_EQ("PR", monitor.calls);
}

}  // namespace
}  // namespace orv
