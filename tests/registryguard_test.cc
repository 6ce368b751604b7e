/*
 * Tests the registry guard with a memory registry and a memory file system. Each test takes a
 * snapshot, alters guarded values and checks one key index. It then looks at the count that
 * CheckKey returns, the registry contents afterwards, the questions put to the host and the events
 * logged. RecordingHost answers from a queue and records every event. Further tests cover
 * DecideUndo's choice for each kind of change and GuardPacer's timing arithmetic.
 */
#include "monitor/registryguard.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "monitor/settings.h"
#include "platform/memory_registry.h"
#include "tests/support/fakes.h"

namespace orv {
namespace {

const char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const char kMain[] = "Software\\Microsoft\\Internet Explorer\\Main";
// The key indices CheckKey takes: the tests pair kRun with 0, kRunOnce with 1 and kMain with 8.
constexpr int kRunIndex = 0, kRunOnceIndex = 1, kMainIndex = 8;
const char kFolder[] = "C:\\Kestrin\\";

class RecordingHost : public RegistryGuardHost {
 public:
  AlarmAnswer AskAboutChange(int keyIndex, const ChangeDescription& change) override {
    asked.push_back(change);
    // An empty queue answers Accept, so a test that sets no answers accepts every question.
    if (answers.empty()) return AlarmAnswer::Accept;
    const AlarmAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  void AddEvent(int32_t kind, const EventText& text) override {
    kinds.push_back(kind);
    events.push_back(text);
  }
  void Animate() override { ++animations; }
  std::deque<AlarmAnswer> answers;
  std::vector<ChangeDescription> asked;
  std::vector<int32_t> kinds;
  std::vector<EventText> events;
  int animations = 0;
};

class RegistryGuardTest : public ::testing::Test {
 protected:
  RegistryGuardTest() {
    // Guard groups 0 to 2 start on so that the checked keys are guarded; one test turns group 0
    // off to show the opposite.
    state.guardGroup[0] = state.guardGroup[1] = state.guardGroup[2] = true;
  }
  void Set(RegRoot root, const std::string& path, const std::string& name, uint32_t kind,
           const std::string& data) {
    auto key = registry.OpenKey(root, path, kKeyAllAccess, true);
    ASSERT_TRUE(key);
    ASSERT_EQ(kRegOk, key->SetValue(name, kind, data));
  }
  void SetText(const std::string& path, const std::string& name, const std::string& text,
               uint32_t kind = kRegSz, RegRoot root = RegRoot::CurrentUser) {
    Set(root, path, name, kind, RegStringData(text));
  }
  void Delete(const std::string& path, const std::string& name, RegRoot root = RegRoot::CurrentUser) {
    auto key = registry.OpenKey(root, path, kKeyAllAccess, false);
    ASSERT_TRUE(key);
    ASSERT_EQ(kRegOk, key->DeleteValue(name));
  }
  // The value's kind and data; kind kRegNone when it is missing.
  std::pair<uint32_t, std::string> Value(const std::string& path, const std::string& name,
                                         RegRoot root = RegRoot::CurrentUser) {
    auto key = registry.OpenKey(root, path, kKeyRead, false);
    uint32_t kind = kRegNone;
    std::string data;
    if (!key || key->QueryValue(name, kind, data) != kRegOk) return {kRegNone, ""};
    return {kind, data};
  }
  // Returns the number of differences CheckKey handled in that key, which is what the tests
  // compare.
  int Check(int index) { return CheckKey(env, state, snapshot, index); }
  std::string Detail(size_t i) const { return host.events.at(i).detail; }
  // The snapshot as the file holds it.
  SnapshotDocument Saved() {
    std::string bytes;
    // Reads the file "mp" in kFolder, decodes it and parses it. EXPECT is used, not ASSERT, so a
    // missing file gives an empty document plus a recorded failure.
    EXPECT_TRUE(fs.ReadWholeFile(std::string(kFolder) + "mp", bytes));
    SnapshotDocument doc;
    doc.Parse(DecodeSnapshotFile(bytes));
    return doc;
  }

  MemoryRegistry registry;
  test::MemoryFileSystem fs;
  TextTable texts;
  RecordingHost host;
  RegistryGuardEnv env{registry, fs, texts, kFolder, host};
  RegistryGuardState state;
  GuardSnapshot snapshot;
};

TEST_F(RegistryGuardTest, ANewRunValueIsDeletedAtOnceWithAutomaticBlocking) {
  SetText(kRun, "Tray", "tray.exe");
  TakeSnapshot(registry, snapshot);
  state.autoBlock = true;
  SetText(kRun, "Intruder", "C:\\x\\intruder.exe");
  // With automatic blocking on, the new value is deleted without asking the host, and the deletion
  // counts as one access block.
  EXPECT_EQ(1, Check(kRunIndex));
  EXPECT_EQ(kRegNone, Value(kRun, "Intruder").first);
  EXPECT_EQ(kRegSz, Value(kRun, "Tray").first);
  EXPECT_TRUE(host.asked.empty());
  EXPECT_EQ(1, state.accessBlocks);
  ASSERT_EQ(1u, host.events.size());
  EXPECT_EQ(kEventRegistry, host.kinds[0]);
  const EventText& e = host.events[0];
  EXPECT_EQ("Registry modification detected", e.title);
  EXPECT_EQ("Root:HKEY_CURRENT_USER", e.lines[0]);
  EXPECT_EQ(std::string("Key:") + kRun, e.lines[1]);
  EXPECT_EQ("Value:Intruder", e.lines[2]);
  // "Data:" is empty because the value did not exist in the snapshot.
  EXPECT_EQ("Data:", e.lines[3]);
  EXPECT_EQ("New Data:C:\\x\\intruder.exe", e.lines[4]);
  EXPECT_EQ("Attempt to alter the autostart section (Blocked)", e.detail);
  EXPECT_EQ(0, Check(kRunIndex));  // nothing left to undo
}

// An alarm that ends without an answer (the guard stopped, the program or
// the session ended) never counts as Accept: the change stays out of the
// snapshot, gives no event, and is asked again, also after the scanner's
// resume has taken a new snapshot.
TEST_F(RegistryGuardTest, AnUnansweredAlarmLeavesTheChangeUnacceptedAndAsksAgain) {
  SetText(kRun, "Tray", "tray.exe");
  TakeSnapshot(registry, snapshot);
  SetText(kRun, "Intruder", "C:\\x\\intruder.exe");
  SetText(kRun, "Tray", "other.exe");
  host.answers = {AlarmAnswer::Unanswered};
  // Two values differ, yet the count is 0 and only one question was asked, so Tray's change is not
  // handled in this pass.
  EXPECT_EQ(0, Check(kRunIndex));
  EXPECT_EQ(1u, host.asked.size());  // the question ended the check
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(kRegSz, Value(kRun, "Intruder").first);
  const std::string section = std::string("HKEY_CURRENT_USER\\") + kRun;
  EXPECT_EQ(nullptr, snapshot.document.Find(section, "Intruder"));
  // The unanswered change is kept in state.unanswered, which is what RetakeSnapshot is given
  // below.
  ASSERT_EQ(1u, state.unanswered.size());
  EXPECT_EQ("Intruder", state.unanswered[0].valueName);

  // The resume's new snapshot keeps the old view of the unanswered value
  // only; the other change is taken as the scanner left it.
  RetakeSnapshot(registry, snapshot, state.unanswered);
  EXPECT_EQ(nullptr, snapshot.document.Find(section, "Intruder"));
  ASSERT_NE(nullptr, snapshot.document.Find(section, "Tray"));
  EXPECT_EQ("other.exe", *snapshot.document.Find(section, "Tray"));

  host.answers = {AlarmAnswer::Block};
  // On the next check the same value is asked about again; blocking it deletes the value and
  // empties state.unanswered.
  EXPECT_EQ(1, Check(kRunIndex));
  EXPECT_EQ(2u, host.asked.size());
  EXPECT_EQ("Intruder", host.asked[1].valueName);
  EXPECT_EQ(kRegNone, Value(kRun, "Intruder").first);
  EXPECT_TRUE(state.unanswered.empty());
}

// A 64-bit monitor guards the 32-bit view too: a value a 32-bit program
// writes to HKLM\...\Run lands under Wow6432Node and is undone there; a
// changed start page there is a browser change like any other.
TEST_F(RegistryGuardTest, The32BitViewIsGuardedInA64BitProgram) {
  if (sizeof(void*) < 8) GTEST_SKIP() << "a 32-bit program sees one view";
  const std::string run32 = "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
  const std::string main32 = "Software\\Wow6432Node\\Microsoft\\Internet Explorer\\Main";
  int run32Index = -1, main32Index = -1;
  for (int i = 0; i < MonitorGuardedKeyCount(); ++i) {
    if (MonitorGuardedKeys()[size_t(i)].path == run32) run32Index = i;
    if (MonitorGuardedKeys()[size_t(i)].path == main32) main32Index = i;
  }
  // The keys of the 32-bit view sit after the first kGuardedKeyCount entries in the monitor's
  // list.
  ASSERT_GE(run32Index, int(kGuardedKeyCount));
  ASSERT_GE(main32Index, int(kGuardedKeyCount));
  for (int i = 0; i < MonitorGuardedKeyCount(); ++i)  // one key in both views
    EXPECT_EQ(std::string::npos, std::string(MonitorGuardedKeys()[size_t(i)].path).find("Wow6432Node\\Classes"));
  SetText(main32, "Start Page", "http://home.example/", kRegSz, RegRoot::LocalMachine);
  SetText(main32, "Other", "x", kRegSz, RegRoot::LocalMachine);
  TakeSnapshot(registry, snapshot);
  state.autoBlock = true;
  SetText(run32, "Intruder32", "C:\\x.exe", kRegSz, RegRoot::LocalMachine);
  SetText(main32, "Start Page", "http://hijack.example/", kRegSz, RegRoot::LocalMachine);
  SetText(main32, "Other", "y", kRegSz, RegRoot::LocalMachine);  // not a watched browser value
  // With automatic blocking, the value added in the 32-bit Run key is deleted there.
  EXPECT_EQ(1, Check(run32Index));
  EXPECT_EQ(kRegNone, Value(run32, "Intruder32", RegRoot::LocalMachine).first);
  EXPECT_EQ("Attempt to alter the autostart section (Blocked)", Detail(0));
  // Only Start Page is watched, so the changed "Other" adds nothing to the count, and the old
  // start page is written back.
  EXPECT_EQ(1, Check(main32Index));
  EXPECT_EQ(std::make_pair(kRegSz, RegStringData("http://home.example/")),
            Value(main32, "Start Page", RegRoot::LocalMachine));
  EXPECT_EQ("Possible browser hijack attempt (Blocked)", Detail(1));
}

// Undoing writes each value back in its own kind; data the snapshot does not
// hold is reported and never overwritten with its placeholder.
TEST_F(RegistryGuardTest, ADeletedValueComesBackInItsOwnKind) {
  // 4000000000 exceeds the signed 32-bit range, so restoring it needs the full unsigned DWORD
  // range.
  Set(RegRoot::CurrentUser, kRun, "Count", kRegDword, RegDwordData(4000000000u));
  SetText(kRun, "Path", "%WINDIR%\\a.exe", kRegExpandSz);
  SetText(kRun, "Plain", "p.exe");
  Set(RegRoot::CurrentUser, kRun, "Blob", kRegBinary, std::string("\x01\x02", 2));
  TakeSnapshot(registry, snapshot);
  state.autoBlock = true;
  for (const char* name : {"Count", "Path", "Plain", "Blob"}) Delete(kRun, name);
  // All four deletions are counted, but only three values come back. Blob's binary data is only
  // reported, so accessBlocks counts three.
  EXPECT_EQ(4, Check(kRunIndex));
  EXPECT_EQ(std::make_pair(kRegDword, RegDwordData(4000000000u)), Value(kRun, "Count"));
  EXPECT_EQ(std::make_pair(kRegExpandSz, RegStringData("%WINDIR%\\a.exe")), Value(kRun, "Path"));
  EXPECT_EQ(std::make_pair(kRegSz, RegStringData("p.exe")), Value(kRun, "Plain"));
  EXPECT_EQ(kRegNone, Value(kRun, "Blob").first);
  EXPECT_EQ(3, state.accessBlocks);
  ASSERT_EQ(4u, host.events.size());
  EXPECT_EQ("Value:Blob", host.events[3].lines[2]);
  EXPECT_EQ("Attempt to alter the autostart section (Reported, not restored)", Detail(3));
  // Reported once: the snapshot now holds the key as it is.
  EXPECT_EQ(0, Check(kRunIndex));
  // After the report the saved file no longer lists Blob, so it is reported once and never again.
  EXPECT_EQ(nullptr, Saved().Find(std::string("HKEY_CURRENT_USER\\") + kRun, "Blob"));
}

TEST_F(RegistryGuardTest, AValueOfUnknownKindIsReportedNotWritten) {
  // The snapshot file was saved by an earlier run; the value changed its kind
  // before this run started, so its old kind is not known.
  SetText(kRun, "Count", "12");
  TakeSnapshot(registry, snapshot);
  ASSERT_TRUE(SaveSnapshot(fs, kFolder, snapshot));
  Delete(kRun, "Count");
  SetText(kRun, "Count", "evil.exe");
  GuardSnapshot loaded;
  ASSERT_TRUE(LoadSnapshot(registry, fs, kFolder, loaded));
  // At load time Count reads "evil.exe", not the saved "12", so no kind is learned for it and the
  // undo can only report.
  EXPECT_EQ(kRegNone, loaded.kinds.Kind(std::string("HKEY_CURRENT_USER\\") + kRun, "Count"));
  state.autoBlock = true;
  EXPECT_EQ(1, CheckKey(env, state, loaded, kRunIndex));
  EXPECT_EQ(std::make_pair(kRegSz, RegStringData("evil.exe")), Value(kRun, "Count"));
  EXPECT_EQ("Attempt to alter the autostart section (Reported, not restored)", Detail(0));
  // A report without a restore is not counted as an access block.
  EXPECT_EQ(0, state.accessBlocks);
}

TEST_F(RegistryGuardTest, KindsAreLearnedFromValuesThatStillReadAsTheSnapshot) {
  Set(RegRoot::CurrentUser, kRun, "Count", kRegDword, RegDwordData(7));
  TakeSnapshot(registry, snapshot);
  ASSERT_TRUE(SaveSnapshot(fs, kFolder, snapshot));
  GuardSnapshot loaded;
  ASSERT_TRUE(LoadSnapshot(registry, fs, kFolder, loaded));
  Delete(kRun, "Count");
  state.autoBlock = true;
  // Count still held its saved data when the snapshot was loaded, so its DWORD kind was learned
  // and the deletion is undone as the DWORD 7.
  EXPECT_EQ(1, CheckKey(env, state, loaded, kRunIndex));
  EXPECT_EQ(std::make_pair(kRegDword, RegDwordData(7)), Value(kRun, "Count"));
}

TEST_F(RegistryGuardTest, NumbersAndBinariesAreNeverReportedAsAdded) {
  TakeSnapshot(registry, snapshot);
  state.autoBlock = true;
  Set(RegRoot::CurrentUser, kRun, "Count", kRegDword, RegDwordData(1));
  Set(RegRoot::CurrentUser, kRun, "Blob", kRegBinary, "x");
  // The new DWORD and binary values give a count of 0 and stay in place, even with automatic
  // blocking on.
  EXPECT_EQ(0, Check(kRunIndex));
  EXPECT_EQ(kRegDword, Value(kRun, "Count").first);
}

TEST_F(RegistryGuardTest, ADeletedRunOnceValueOnlyLeavesTheSnapshot) {
  SetText(kRunOnce, "Setup", "setup.exe");
  SetText(kRunOnce, "Other", "other.exe");
  TakeSnapshot(registry, snapshot);
  Delete(kRunOnce, "Setup");
  Delete(kRunOnce, "Other");
  // No question is asked and nothing is restored. The deleted RunOnce values only leave the
  // snapshot, and the saved section ends up empty.
  EXPECT_EQ(0, Check(kRunOnceIndex));
  EXPECT_TRUE(host.asked.empty());
  EXPECT_EQ(kRegNone, Value(kRunOnce, "Setup").first);
  EXPECT_TRUE(Saved().SectionEntries(std::string("HKEY_CURRENT_USER\\") + kRunOnce).empty());
}

TEST_F(RegistryGuardTest, OnlyTheWatchedBrowserValuesCountUnlessSettingsAreLocked) {
  SetText(kMain, "Start Page", "http://home.test/");
  SetText(kMain, "Anchor Underline", "yes");
  TakeSnapshot(registry, snapshot);
  SetText(kMain, "Anchor Underline", "no");
  SetText(kMain, "Extra", "x");
  // The changed Anchor Underline and the new Extra are not watched browser values, so nothing is
  // handled.
  EXPECT_EQ(0, Check(kMainIndex));
  // An unwatched difference does not hide a watched one behind it.
  SetText(kMain, "Start Page", "http://hijack.test/");
  host.answers = {AlarmAnswer::Block};
  EXPECT_EQ(1, Check(kMainIndex));
  ASSERT_EQ(1u, host.asked.size());
  EXPECT_EQ("Start Page", host.asked[0].valueName);
  EXPECT_EQ(kValueChanged, host.asked[0].kind);
  // Blocking writes the old start page back as a string.
  EXPECT_EQ(RegStringData("http://home.test/"), Value(kMain, "Start Page").second);
  EXPECT_EQ("Possible browser hijack attempt (Blocked)", Detail(0));
  EXPECT_EQ(1, state.accessBlocks);

  state.lockBrowserSettings = true;
  host.answers = {AlarmAnswer::Accept, AlarmAnswer::Accept};
  EXPECT_EQ(3, Check(kMainIndex));  // Extra added; Anchor Underline changed, then added
}

TEST_F(RegistryGuardTest, IsWatchedBrowserValueIsExactCase) {
  // The empty name, the key's default value, is a watched value.
  EXPECT_TRUE(IsWatchedBrowserValue(""));
  EXPECT_TRUE(IsWatchedBrowserValue("Start Page"));
  EXPECT_TRUE(IsWatchedBrowserValue("Default_Search_URL"));
  EXPECT_FALSE(IsWatchedBrowserValue("start page"));
  EXPECT_FALSE(IsWatchedBrowserValue("Window Title"));
}

TEST_F(RegistryGuardTest, TheIeDefaultsStoreProtectsItsValuesAndLeavesTheRestToTheSnapshot) {
  SetText(kMain, "Start Page", "http://changed.test/");
  SetText(kRun, "Tray", "tray.exe");
  SetText(kRun, "Gone", "gone.exe");
  TakeSnapshot(registry, snapshot);
  fs.Put("C:\\ie.ini", "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main]\r\n"
                       "Start Page=http://home.test/\r\n");
  // The store file gives Start Page's default. Reading the file sets ieDefaultsInUse, and a
  // missing file clears it again, as the last lines show.
  LoadIeDefaults(fs, "C:\\ie.ini", snapshot);
  ASSERT_TRUE(snapshot.ieDefaultsInUse);
  // Written back without asking, though automatic blocking is off.
  EXPECT_EQ(1, Check(kMainIndex));
  EXPECT_TRUE(host.asked.empty());
  EXPECT_EQ(std::make_pair(kRegSz, RegStringData("http://home.test/")), Value(kMain, "Start Page"));
  // With the store in use, the autostart keys are still compared with the
  // snapshot, and a deleted value comes back with its own data.
  SetText(kRun, "Tray", "evil.exe");
  Delete(kRun, "Gone");
  host.answers = {AlarmAnswer::Block, AlarmAnswer::Block};
  // With the store in use, the two Run differences are still asked about, and each is blocked and
  // restored.
  EXPECT_EQ(2, Check(kRunIndex));
  ASSERT_EQ(2u, host.asked.size());
  EXPECT_EQ(std::make_pair(kRegSz, RegStringData("gone.exe")), Value(kRun, "Gone"));
  EXPECT_EQ(std::make_pair(kRegSz, RegStringData("tray.exe")), Value(kRun, "Tray"));

  LoadIeDefaults(fs, "C:\\missing.ini", snapshot);
  EXPECT_FALSE(snapshot.ieDefaultsInUse);
}

TEST_F(RegistryGuardTest, AcceptingAChangedValueAsksOnceMoreAsAnAddedOne) {
  SetText(kRun, "Tray", "tray.exe");
  TakeSnapshot(registry, snapshot);
  SetText(kRun, "Tray", "tray2.exe");
  // One change brings two questions: accepting it as changed leads to a second question about it
  // as an added value. The second answer is logged as Accepted, and the saved file then holds
  // tray2.exe.
  EXPECT_EQ(2, Check(kRunIndex));
  ASSERT_EQ(2u, host.asked.size());
  EXPECT_EQ(kValueChanged, host.asked[0].kind);
  EXPECT_EQ("tray.exe", host.asked[0].oldData);
  EXPECT_EQ(kValueAdded, host.asked[1].kind);
  EXPECT_EQ("Attempt to alter the autostart section (Accepted)", Detail(1));
  EXPECT_EQ("tray2.exe", *Saved().Find(std::string("HKEY_CURRENT_USER\\") + kRun, "Tray"));
  EXPECT_EQ(0, Check(kRunIndex));
  EXPECT_EQ(0, state.accessBlocks);
}

TEST_F(RegistryGuardTest, ADifferenceThatCannotBeUndoneIsHandledOnce) {
  SetText(kRun, "Tray", "tray.exe");
  TakeSnapshot(registry, snapshot);
  SetText(kRun, "Intruder", "x.exe");
  SetText(kRun, "a=b", "y.exe");  // a name the snapshot cannot hold
  registry.DenyWrites(RegRoot::CurrentUser, kRun);
  state.autoBlock = true;
  // Both differences are handled once and reported. Writes to the key are denied, so nothing is
  // restored and no access block is counted.
  EXPECT_EQ(2, Check(kRunIndex));
  EXPECT_EQ(0, state.accessBlocks);
  EXPECT_EQ("Attempt to alter the autostart section (Reported, not restored)", Detail(0));
  EXPECT_EQ(kRegSz, Value(kRun, "Intruder").first);
}

TEST_F(RegistryGuardTest, AcceptingANameTheSnapshotCannotHoldEnds) {
  TakeSnapshot(registry, snapshot);
  SetText(kRun, "a=b", "y.exe");
  // Accepting the name the snapshot cannot hold gives a count of 1 after a single question.
  EXPECT_EQ(1, Check(kRunIndex));
  EXPECT_EQ(1u, host.asked.size());
}

TEST_F(RegistryGuardTest, TextsCompareInTheFormTheSnapshotFileKeeps) {
  // The two trailing spaces never count as a change. After blocking, the value written back is
  // "tray.exe" without them, so the snapshot keeps the text in that form and compares the current
  // value the same way.
  SetText(kRun, "Tray", "tray.exe  ");
  TakeSnapshot(registry, snapshot);
  ASSERT_TRUE(SaveSnapshot(fs, kFolder, snapshot));
  GuardSnapshot loaded;
  ASSERT_TRUE(LoadSnapshot(registry, fs, kFolder, loaded));
  EXPECT_EQ(0, CheckKey(env, state, loaded, kRunIndex));
  SetText(kRun, "Tray", "Tray.exe");  // letter case counts
  host.answers = {AlarmAnswer::Block};
  EXPECT_EQ(1, CheckKey(env, state, loaded, kRunIndex));
  EXPECT_EQ(RegStringData("tray.exe"), Value(kRun, "Tray").second);
}

TEST_F(RegistryGuardTest, NothingHappensWhileMonitoringIsOffOrTheGroupUnguarded) {
  TakeSnapshot(registry, snapshot);
  SetText(kRun, "Intruder", "x.exe");
  state.active = false;
  // While monitoring is off, the check handles nothing.
  EXPECT_EQ(0, Check(kRunIndex));
  state.active = true;
  state.guardGroup[0] = false;
  // With group 0 unguarded, checking all keys logs no event for the Run key.
  CheckAllKeys(env, state, snapshot);
  EXPECT_TRUE(host.events.empty());
  state.guardGroup[0] = true;
  int asked = 0;
  CheckAllKeys(env, state, snapshot, [&asked] { return ++asked > 1; });  // stops after key 0
  EXPECT_EQ(1u, host.events.size());
}

TEST(UndoDecisionTest, EachKindHasItsUndo) {
  const struct {
    int change;
    bool isProtected;
    uint32_t oldKind;
    std::string oldData;
    UndoAction action;
    uint32_t kind;
    std::string data;
  } cases[] = {
      {kValueAdded, false, kRegNone, "", UndoAction::DeleteValue, kRegNone, ""},
      {kValueDeleted, false, kRegSz, "a", UndoAction::WriteValue, kRegSz, RegStringData("a")},
      {kValueChanged, false, kRegExpandSz, "%x%", UndoAction::WriteValue, kRegExpandSz, RegStringData("%x%")},
      {kValueDeleted, false, kRegDword, "4294967295", UndoAction::WriteValue, kRegDword, RegDwordData(0xFFFFFFFFu)},
      {kValueChanged, false, kRegDword, "4294967296", UndoAction::Report, kRegNone, ""},
      {kValueChanged, false, kRegDword, "x1", UndoAction::Report, kRegNone, ""},
      {kValueDeleted, false, kRegBinary, "1", UndoAction::Report, kRegNone, ""},
      {kValueDeleted, false, kRegNone, "a", UndoAction::Report, kRegNone, ""},
      {kValueDeleted, false, kRegMultiSz, "a", UndoAction::Report, kRegNone, ""},
      {kValueChanged, true, kRegNone, "http://h/", UndoAction::WriteValue, kRegSz, RegStringData("http://h/")},
      {kValueChanged, true, kRegExpandSz, "h", UndoAction::WriteValue, kRegExpandSz, RegStringData("h")},
  };
  for (const auto& c : cases) {
    ChangeDescription change;
    // found is set so that DecideUndo treats each row as a real difference.
    change.found = true;
    change.kind = c.change;
    change.isProtected = c.isProtected;
    change.oldData = c.oldData;
    const UndoStep step = DecideUndo(change, c.oldKind);
    EXPECT_EQ(c.action, step.action) << c.change << " " << c.oldKind << " " << c.oldData;
    EXPECT_EQ(c.kind, step.kind) << c.oldData;
    EXPECT_EQ(c.data, step.data) << c.oldData;
  }
}

// The process checks keep the pace of the twenty 1 ms waits they replace.
TEST(GuardPacerTest, TheProcessCheckComesEveryThresholdLoops) {
  const struct {
    int mode;
    uint32_t interval;
  } modes[] = {{0, 800}, {1, 600}, {2, 320}, {7, 800}};
  // The interval is the threshold times 20 ms: modes 0 and 7 give 800, mode 1 gives 600, mode 2
  // gives 320, and the default gives 640.
  for (const auto& m : modes) EXPECT_EQ(m.interval, GuardPacer(GuardModeOf(m.mode).threshold).Interval());
  EXPECT_EQ(640u, GuardPacer().Interval());

  // Threshold 30 gives a 600 ms interval counted from time 1000, so the first check is due at
  // 1600.
  GuardPacer pacer(30, 1000);
  // When no process check is wanted, the wait has no limit.
  EXPECT_EQ(GuardPacer::kWaitForever, pacer.WaitMilliseconds(1000, false));
  EXPECT_EQ(600u, pacer.WaitMilliseconds(1000, true));
  // At 1000 there are 600 ms left, and at 1500 there are 100.
  EXPECT_EQ(100u, pacer.WaitMilliseconds(1500, true));
  EXPECT_FALSE(pacer.TakeDue(1599, true));
  // Asking with false at 1600 does not use up the due check, so the next call with true still
  // takes it.
  EXPECT_FALSE(pacer.TakeDue(1600, false));
  EXPECT_TRUE(pacer.TakeDue(1600, true));
  // Taking the check restarts the interval, so it is not due again at 1601.
  EXPECT_FALSE(pacer.TakeDue(1601, true));
  // The next check was due 600 ms after 1600, so at 2300 it is already past and the wait is 0.
  EXPECT_EQ(0u, pacer.WaitMilliseconds(2300, true));
  pacer.SetThreshold(16, 2300);
  // SetThreshold restarts from 2300 with 16 times 20, which is 320 ms.
  EXPECT_EQ(320u, pacer.WaitMilliseconds(2300, true));
}

}  // namespace
}  // namespace orv
