/*
 * Drives ProcessGuard through fakes: FakeProcesses plays the machine's process list, RecordingHost
 * plays the user and the event log, and an in-memory file system holds the programs whose size and
 * fingerprints GuardFingerprintReader reads. The fixture installs one signature built from the
 * "evil" program's size, short fingerprint and long fingerprint. Each test starts fake processes,
 * calls RefreshProcessList one or more times and checks what was terminated, asked, logged and
 * added to the allowed list. Further tests cover the saved filter list, the fingerprint reader,
 * and ProcessPathCache, which reads a process's path only when its id is new and counts list and
 * detail calls.
 */
#include "monitor/processguard.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/cipher.h"
#include "scan/fingerprint.h"
#include "tests/support/fakes.h"

namespace orv {
namespace {

// Running processes by id; termination ends them unless refused. Each
// start is a tick later than the one before, as a creation time.
class FakeProcesses : public Processes {
 public:
  // One fake process; created is the value of clock at Start, so each later start has a larger
  // creation time.
  struct Running {
    uint32_t id;
    std::string path;
    uint64_t created;
  };
  // The clock is incremented before use, so the first process gets creation time 1 and no process
  // gets 0.
  void Start(uint32_t id, const std::string& path) { running.push_back({id, path, ++clock}); }
  // Each list call is counted in lists, so tests can check what one refresh costs.
  std::vector<uint32_t> ProcessIds() override {
    ++lists;
    std::vector<uint32_t> ids;
    for (const auto& p : running) ids.push_back(p.id);
    return ids;
  }
  // With withTimes false the call goes to the base Processes implementation, and this override
  // adds nothing to lists itself.
  bool ProcessStamps(std::vector<ProcessStamp>& out) override {
    if (!withTimes) return Processes::ProcessStamps(out);
    ++lists;
    out.clear();
    for (const auto& p : running) out.push_back({p.id, p.created});
    return true;
  }
  // Every call is counted, failed ones too; the id held in unreadable fails as a program that
  // cannot be read yet. Only exePath is filled in.
  bool Details(uint32_t id, ProcessDetails& out) override {
    ++details;
    if (id == unreadable) return false;
    for (const auto& p : running)
      if (p.id == id) {
        out.exePath = p.path;
        return true;
      }
    return false;
  }
  // Walked when the environment's family flag is false; each entry carries only the id and the
  // path.
  std::vector<ProcessEntry> Snapshot() override {
    ++snapshots;
    std::vector<ProcessEntry> entries;
    for (const auto& p : running) {
      ProcessEntry e;
      e.processId = p.id;
      e.exePath = p.path;
      entries.push_back(e);
    }
    return entries;
  }
  // The id is recorded before the refuse check, so terminated lists every attempt, refused ones
  // included; only the first process with that id is removed.
  bool TerminateNt(uint32_t id) override {
    terminated.push_back(id);
    if (refuse) return false;
    for (auto it = running.begin(); it != running.end(); ++it)
      if (it->id == id) {
        running.erase(it);
        return true;
      }
    return false;
  }
  // Any call fails the test: the guard has to end processes through TerminateNt whatever the
  // family flag says.
  bool TerminateLegacy(uint32_t) override {
    ADD_FAILURE() << "the monitor terminates with -9 on both families";
    return false;
  }
  bool Run(const std::string&) override { return false; }

  std::vector<Running> running;
  std::vector<uint32_t> terminated;
  bool refuse = false;
  bool withTimes = true;  // false: a system whose list gives no creation times
  uint64_t clock = 0;
  int lists = 0;
  int snapshots = 0;
  int details = 0;
  uint32_t unreadable = 0;
};

// Hands out queued answers in order and Accept once the queue is empty, which is why a test that
// queues nothing ends with the program allowed; it also keeps every asked path, every event and
// the last count and text.
class RecordingHost : public ProcessGuardHost {
 public:
  AlarmAnswer AskAboutProcess(const std::string& path, const tbot& signature) override {
    asked.push_back(path);
    if (answers.empty()) return AlarmAnswer::Accept;
    const AlarmAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  void AddEvent(int32_t kind, const EventText& text) override { events.push_back(text); }
  void ProcessesChanged(int count, const std::string& text) override {
    this->count = count;
    this->text = text;
  }
  std::deque<AlarmAnswer> answers;
  std::vector<std::string> asked;
  std::vector<EventText> events;
  int count = -1;
  std::string text;
};

// Temporary copies go to a folder of their own, so the test sees them.
class TempFileSystem : public test::MemoryFileSystem {
 public:
  // A fixed folder lets a test list it afterwards and see whether the reader's temporary copies
  // were removed.
  std::string TempFolder() const override { return "C:\\Temp\\"; }
};

// Every seventh byte is overwritten with the low seven bits of its offset, so contents vary by
// position; for size 3000 offsets 0, 7, ..., 126 get 0, 7, ..., 126, then offset 133 gets 5.
std::string Program(char fill, size_t size) {
  std::string bytes(size, fill);
  for (size_t i = 0; i < size; i += 7) bytes[i] = char(i & 0x7F);
  return bytes;
}

class ProcessGuardTest : public ::testing::Test {
 protected:
  // The signature matches by size first, then both fingerprints: Expected holds the size as text,
  // "3000", ValueName the short fingerprint and Match the long one. state points at the fixture's
  // lists, so what the guard allows lands in allowed.
  ProcessGuardTest() {
    fs.Put("C:\\Bad\\Evil.exe", evil);
    fs.Put("C:\\Bad\\Other.exe", Program('b', 3000));
    fs.Put("C:\\Good\\Fine.exe", Program('f', 3000));
    tbot* s = signatures.New();
    s->ObjType = kFile;
    s->Flag = 1;
    s->Family = 1;
    s->Category = 2;
    s->Comment = "Shows adverts";
    s->Expected = std::to_string(evil.size());
    s->ValueName = ShortFingerprintOf(evil, evil.size(), 16);
    s->Match = LongFingerprintOf(evil, size_t(16));
    state.signatures = &signatures;
    state.vendors = &vendors;
    state.allowedList = &allowed;
  }
  void Refresh() { guard.RefreshProcessList(env, state); }

  const std::string evil = Program('e', 3000);
  TempFileSystem fs;
  FakeProcesses processes;
  GuardFingerprintReader reader{fs};
  TextTable texts;
  RecordingHost host;
  // env holds references to processes, reader, texts and host, which are declared above it and so
  // are built first; true picks the family that reads the id list rather than the snapshot.
  ProcessGuardEnv env{processes, true, reader, texts, host};
  tbotlist signatures, allowed;
  std::vector<std::string> vendors = {"Alpha", "Beta", "Unknown"};
  ProcessGuardState state;
  ProcessGuard guard;
};

TEST_F(ProcessGuardTest, ARecognisedProgramIsTerminatedAtOnceWithAutomaticBlocking) {
  processes.Start(1, "C:\\Good\\Fine.exe");
  // The path differs in case from the file put in the fixture and is still matched; the event and
  // the host text carry lowercased paths.
  processes.Start(2, "C:\\Bad\\EVIL.exe");
  state.autoBlock = true;
  Refresh();
  EXPECT_EQ(std::vector<uint32_t>{2}, processes.terminated);
  EXPECT_TRUE(host.asked.empty());
  ASSERT_EQ(1u, host.events.size());
  EXPECT_EQ("Harmfull process identified", host.events[0].title);
  EXPECT_EQ("Object:evil.exe", host.events[0].lines[0]);
  EXPECT_EQ("Path:c:\\bad\\", host.events[0].lines[1]);
  EXPECT_EQ("Category:", host.events[0].lines[2]);
  EXPECT_EQ("This object was found active in memory (Blocked)", host.events[0].detail);
  // After the termination only Fine.exe is left, so the host is told of one process and its
  // lowercased path.
  EXPECT_EQ(1, host.count);
  EXPECT_EQ("c:\\good\\fine.exe", host.text);
  EXPECT_FALSE(guard.AlarmOpen());
}

TEST_F(ProcessGuardTest, AnAcceptedProgramIsAllowedAlsoAfterARestart) {
  processes.Start(2, "C:\\Bad\\Evil.exe");
  // No answer is queued, so the host accepts; the new allowed entry takes the folder and name from
  // the path and the comment and family from the signature.
  Refresh();
  ASSERT_EQ(1u, host.asked.size());
  EXPECT_TRUE(processes.terminated.empty());
  ASSERT_EQ(1, allowed.Count());
  EXPECT_EQ("c:\\bad\\", std::string(allowed.Items(0)->Location));
  EXPECT_EQ("evil.exe", std::string(allowed.Items(0)->Match));
  EXPECT_EQ("Shows adverts", std::string(allowed.Items(0)->Comment));
  EXPECT_EQ(1, allowed.Items(0)->Family);
  EXPECT_EQ("This object was found active in memory (Accepted)", host.events[0].detail);
  processes.Start(3, "C:\\Bad\\Evil.exe");  // started again
  // A new id with an allowed path does not lead to a question: asked stays at one.
  Refresh();
  EXPECT_EQ(1u, host.asked.size());

  // The next run of the monitor reads the list back from "filters".
  ASSERT_TRUE(SaveFilterList(fs, "C:\\K\\filters", vendors, allowed));
  tbotlist reloaded;
  ASSERT_EQ(ObjectListRead::Read, LoadFilterList(fs, "C:\\K\\filters", vendors, reloaded));
  // A fresh guard given the reloaded list asks nothing, which shows the entry came through the
  // save and the load.
  ProcessGuard next;
  next.SetAllowed(reloaded);
  next.RefreshProcessList(env, state);
  EXPECT_EQ(1u, host.asked.size());
}

TEST_F(ProcessGuardTest, ProgramsAreMatchedBySizeThenBothFingerprints) {
  // Same folder as an allowed entry, other name: still reported.
  tbot* entry = allowed.New();
  entry->Location = "c:\\bad\\";
  entry->Match = "other.exe";
  guard.SetAllowed(allowed);
  std::string sameSize = evil;
  sameSize[0] = 'X';  // another short fingerprint
  fs.Put("C:\\Bad\\Twin.exe", sameSize);
  std::string lateDiff = evil;
  lateDiff[2000] = 'Y';  // the same short fingerprint, another long one
  fs.Put("C:\\Bad\\Late.exe", lateDiff);
  ASSERT_EQ(ShortFingerprintOf(evil, evil.size(), 16), ShortFingerprintOf(lateDiff, lateDiff.size(), 16));
  fs.Put("C:\\Other\\Evil.exe", evil);
  processes.Start(1, "C:\\Bad\\Twin.exe");
  processes.Start(2, "C:\\Bad\\Late.exe");
  processes.Start(3, "C:\\Bad\\Other.exe");
  processes.Start(4, "C:\\Other\\Evil.exe");
  // No file exists here; the reader gives size "0" for a missing file, so nothing can match.
  processes.Start(5, "C:\\Missing\\Gone.exe");
  state.autoBlock = true;
  Refresh();
  EXPECT_EQ(std::vector<uint32_t>{4}, processes.terminated);
  // The copies the reader made are gone.
  std::vector<FolderEntry> left;
  (void)fs.ListFolder("C:\\Temp", left);
  EXPECT_TRUE(left.empty());
}

TEST_F(ProcessGuardTest, AProgramGivenTheIdOfOneThatEndedIsStillChecked) {
  // Fine.exe gets creation time 1; after the clear, Evil.exe gets id 7 again with creation time 2,
  // and that difference makes the cache read the path anew.
  processes.Start(7, "C:\\Good\\Fine.exe");
  state.autoBlock = true;
  Refresh();
  Refresh();
  EXPECT_EQ(1, processes.details);  // read once, while it runs
  processes.running.clear();
  processes.Start(7, "C:\\Bad\\Evil.exe");
  Refresh();
  EXPECT_EQ(std::vector<uint32_t>{7}, processes.terminated);
  ASSERT_EQ(1u, host.events.size());
  // The only process was terminated, so the host is told of none and an empty text.
  EXPECT_EQ(0, host.count);
  EXPECT_EQ("", host.text);
}

// The guard thread hands a check over only when the processes changed or the
// last check was not settled: a program that cannot be read yet, or an
// unanswered alarm, keeps it unsettled.
TEST_F(ProcessGuardTest, ALookIsSettledOnceEveryProgramIsReadOrGivenUpAndHandled) {
  EXPECT_FALSE(guard.Settled());  // nothing looked at yet
  processes.Start(1, "C:\\Good\\Fine.exe");
  Refresh();
  EXPECT_TRUE(guard.Settled());
  processes.unreadable = 3;
  processes.Start(3, "C:\\Good\\Fine.exe");
  // Process 3 is first tried on the next refresh, so the loop leaves one attempt short of
  // kReadAttempts and the look stays unsettled.
  for (int i = 1; i < ProcessPathCache::kReadAttempts; ++i) {
    Refresh();
    EXPECT_FALSE(guard.Settled()) << i;
  }
  // This refresh uses the last attempt; the program is given up and the look is settled.
  Refresh();
  EXPECT_TRUE(guard.Settled());  // given up
  processes.Start(4, "C:\\Bad\\Evil.exe");
  host.answers = {AlarmAnswer::Unanswered};
  Refresh();
  EXPECT_FALSE(guard.Settled());
  // The queue is empty by now, so the repeated question is accepted.
  Refresh();  // asked again, accepted
  EXPECT_TRUE(guard.Settled());
}

TEST_F(ProcessGuardTest, AProgramThatWillNotEndIsReportedOnce) {
  processes.refuse = true;
  processes.Start(2, "C:\\Bad\\Evil.exe");
  state.autoBlock = true;
  Refresh();
  // The second refresh neither retries the termination nor adds an event, and the refused process
  // keeps running.
  Refresh();
  EXPECT_EQ(1u, host.events.size());
  EXPECT_EQ(1u, processes.running.size());
}

TEST_F(ProcessGuardTest, AGuardStartedAnewLooksAtRunningProgramsAgain) {
  processes.refuse = true;
  processes.Start(2, "C:\\Bad\\Evil.exe");
  state.autoBlock = true;
  Refresh();
  // The guard forgets the processes it has seen, so the same refusing program is reported a second
  // time.
  guard.LookAtEveryProcessAgain();
  Refresh();
  EXPECT_EQ(2u, host.events.size());
}

TEST_F(ProcessGuardTest, ABlockInTheAlarmCountsAndTerminates) {
  processes.Start(2, "C:\\Bad\\Evil.exe");
  host.answers = {AlarmAnswer::Block};
  Refresh();
  EXPECT_EQ(1, state.accessBlocks);
  EXPECT_TRUE(processes.running.empty());
  EXPECT_EQ(0, allowed.Count());
  // A direct call with a null signature returns kAlarmNotAsked.
  EXPECT_EQ(kAlarmNotAsked, guard.ProcessAlarm(env, state, "c:\\x.exe", nullptr));
}

// The host replaces the reference data while the question is open (the
// scanner's reload); the answer still works on what was asked.
class ReloadingHost : public RecordingHost {
 public:
  // The answer is recorded first, then the signature list is emptied while the question is still
  // being handled.
  AlarmAnswer AskAboutProcess(const std::string& path, const tbot& signature) override {
    const AlarmAnswer answer = RecordingHost::AskAboutProcess(path, signature);
    if (reload) *reload = tbotlist();
    return answer;
  }
  tbotlist* reload = nullptr;
};

// The allowed entry still gets the signature's comment and family, although the list no longer
// holds the signature once the question returns.
TEST_F(ProcessGuardTest, AReloadDuringTheAlarmLeavesTheAnswerItsSignature) {
  ReloadingHost reloading;
  reloading.reload = &signatures;
  ProcessGuardEnv reloadingEnv{processes, true, reader, texts, reloading};
  processes.Start(2, "C:\\Bad\\Evil.exe");
  guard.RefreshProcessList(reloadingEnv, state);
  ASSERT_EQ(1u, reloading.asked.size());
  ASSERT_EQ(1, allowed.Count());
  EXPECT_EQ("Shows adverts", std::string(allowed.Items(0)->Comment));
  EXPECT_EQ(1, allowed.Items(0)->Family);
}

TEST_F(ProcessGuardTest, AnUnansweredAlarmAllowsNothingAndAsksAgain) {
  processes.Start(2, "C:\\Bad\\Evil.exe");
  host.answers = {AlarmAnswer::Unanswered};
  Refresh();
  EXPECT_EQ(1u, host.asked.size());
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(0, allowed.Count());
  EXPECT_TRUE(processes.terminated.empty());
  // AlarmOpen is false once RefreshProcessList returns, so nothing keeps the unanswered question
  // pending; the next refresh asks again.
  EXPECT_FALSE(guard.AlarmOpen());
  host.answers = {AlarmAnswer::Block};
  Refresh();
  EXPECT_EQ(2u, host.asked.size());
  EXPECT_EQ(std::vector<uint32_t>{2}, processes.terminated);
}

TEST_F(ProcessGuardTest, TheOtherFamilyWalksTheSnapshot) {
  // With the family flag false the guard walks Snapshot; the termination still goes through
  // TerminateNt, since TerminateLegacy fails the test.
  ProcessGuardEnv legacy{processes, false, reader, texts, host};
  processes.Start(2, "C:\\Bad\\Evil.exe");
  state.autoBlock = true;
  guard.RefreshProcessList(legacy, state);
  EXPECT_EQ(std::vector<uint32_t>{2}, processes.terminated);
  EXPECT_GE(processes.snapshots, 1);
  // With the program already ended, KillProcessByPath on the same lowercased path returns 0.
  EXPECT_EQ(0, KillProcessByPath(processes, false, "c:\\bad\\evil.exe"));
}

TEST(GuardFingerprintTest, OnlyFilesOfSixteenBytesOrLessHaveNone) {
  test::MemoryFileSystem fs;
  // Twenty bytes give fingerprints; sixteen bytes is the largest size that gets none.
  fs.Put("C:\\a.exe", std::string(20, 'A'));
  fs.Put("C:\\b.exe", std::string(16, 'A'));
  GuardFingerprintReader reader(fs);
  // Offsets 0: 65 + 0; then the size.
  EXPECT_EQ("6520", reader.ShortFingerprint("C:\\a.exe"));
  // 10 x 65 + (0 + 2 + ... + 18), then 5 x 65 + (10 + ... + 18); the middle
  // byte, the fourth from the end, the size.
  EXPECT_EQ("1135656520", reader.LongFingerprint("C:\\a.exe"));
  EXPECT_EQ("20", reader.SizeText("C:\\a.exe"));
  EXPECT_EQ("", reader.ShortFingerprint("C:\\b.exe"));
  EXPECT_EQ("", reader.LongFingerprint("C:\\b.exe"));
  // A missing file gives size "0" and an empty short fingerprint.
  EXPECT_EQ("0", reader.SizeText("C:\\none.exe"));
  EXPECT_EQ("", reader.ShortFingerprint("C:\\none.exe"));
}

TEST(FilterListTest, AnEmptyListDeletesTheFileAndADamagedOneEmptiesTheList) {
  test::MemoryFileSystem fs;
  const std::vector<std::string> vendors = {"Alpha", "Beta", "Unknown"};
  tbotlist list;
  for (const char* name : {"a.exe", "b.exe"}) {
    tbot* e = list.New();
    e->ObjType = kFile;
    e->Location = "c:\\x\\";
    e->Match = name;
    e->Family = 1;
  }
  // Family 1 is "Beta" in the list the file is saved with.
  ASSERT_TRUE(SaveFilterList(fs, "C:\\filters", vendors, list));
  // Read against a vendor list without "Beta": the family becomes "Unknown".
  tbotlist back;
  // Family 1 is still 1 after the read, because "Unknown" sits at index 1 of the shorter vendor
  // list.
  ASSERT_EQ(ObjectListRead::Read, LoadFilterList(fs, "C:\\filters", {"Alpha", "Unknown"}, back));
  ASSERT_EQ(2, back.Count());
  EXPECT_EQ(1, back.Items(0)->Family);
  EXPECT_EQ(1, back.Items(1)->Flag);
  ObjectListImage image;
  std::string bytes, error;
  ASSERT_TRUE(fs.ReadWholeFile("C:\\filters", bytes));
  // The file's bytes go through XorBuffer before ParseObjectListBytes can read them.
  XorBuffer(bytes);
  ASSERT_TRUE(ParseObjectListBytes(bytes, image, error)) << error;
  EXPECT_EQ(vendors, image.families);
  EXPECT_EQ("0", image.records[0].field[reflayout::kFieldSpare]);
  EXPECT_EQ("1", image.records[1].field[reflayout::kFieldSpare]);

  // A damaged file reports Damaged and empties back, although back held two entries before the
  // call.
  fs.Put("C:\\filters", "damaged");
  EXPECT_EQ(ObjectListRead::Damaged, LoadFilterList(fs, "C:\\filters", vendors, back));
  EXPECT_EQ(0, back.Count());
  // Saving an empty list removes the file rather than writing an empty one.
  ASSERT_TRUE(SaveFilterList(fs, "C:\\filters", vendors, tbotlist()));
  EXPECT_FALSE(fs.FileExists("C:\\filters"));
}

TEST(FilterListTest, RemovingCheckedEntriesKeepsTheOthersInOrder) {
  tbotlist list;
  for (const char* name : {"a", "b", "c", "d", "e"}) list.New()->Match = name;
  // The flags line up with the entries by index; entries flagged true are removed and the rest
  // keep their order.
  RemoveChecked(list, {false, true, false, true, false});
  ASSERT_EQ(3, list.Count());
  EXPECT_EQ("a", std::string(list.Items(0)->Match));
  EXPECT_EQ("c", std::string(list.Items(1)->Match));
  EXPECT_EQ("e", std::string(list.Items(2)->Match));
}

TEST(ProcessPathCacheTest, OnlyProcessesNotSeenBeforeAreRead) {
  FakeProcesses processes;
  processes.Start(1, "C:\\A.exe");
  processes.Start(2, "C:\\B.exe");
  processes.unreadable = 3;
  processes.Start(3, "C:\\Starting.exe");
  ProcessPathCache cache;
  // The first call reads all three ids (three detail calls); the unreadable one is left out and
  // the paths come back lowercased.
  EXPECT_EQ((std::vector<std::string>{"c:\\a.exe", "c:\\b.exe"}), cache.Running(processes, true));
  EXPECT_EQ(3, processes.details);
  // Unchanged: only the one that could not be read is tried again.
  EXPECT_EQ(2u, cache.Running(processes, true).size());
  EXPECT_EQ(4, processes.details);
  // Id 1 ends, id 4 starts and id 3 becomes readable: only ids 3 and 4 are read, giving six detail
  // calls; the paths follow the order of the process list.
  processes.unreadable = 0;
  processes.running.erase(processes.running.begin());
  processes.Start(4, "C:\\D.exe");
  EXPECT_EQ((std::vector<std::string>{"c:\\b.exe", "c:\\starting.exe", "c:\\d.exe"}),
            cache.Running(processes, true));
  EXPECT_EQ(6, processes.details);

  // One that stays unreadable is given up after a few attempts: an idle
  // system costs one list of ids per check.
  processes.unreadable = 5;
  processes.Start(5, "C:\\System.exe");
  // Process 5 is read exactly kReadAttempts times over these calls and then given up, while the
  // three readable paths are still returned.
  for (int i = 0; i < ProcessPathCache::kReadAttempts + 3; ++i) (void)cache.Running(processes, true);
  EXPECT_EQ(6 + ProcessPathCache::kReadAttempts, processes.details);
  EXPECT_EQ(3u, cache.Running(processes, true).size());
}

TEST(ProcessPathCacheTest, AnUnchangedSystemCostsOneListAndNoRead) {
  FakeProcesses processes;
  processes.Start(1, "C:\\A.exe");
  processes.Start(2, "C:\\B.exe");
  ProcessPathCache cache;
  // One list and two detail calls; Changed is true after the first look.
  const std::vector<std::string> first = cache.Running(processes, true);
  EXPECT_TRUE(cache.Changed());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(first, cache.Running(processes, true));
    EXPECT_FALSE(cache.Changed());
  }
  EXPECT_EQ(2, processes.details);
  // Four calls cost four lists and no further reads.
  EXPECT_EQ(4, processes.lists);
  processes.Start(3, "C:\\C.exe");
  EXPECT_EQ(3u, cache.Running(processes, true).size());
  EXPECT_TRUE(cache.Changed());
  EXPECT_EQ(3, processes.details);
}

// An id is handed to a new program once the old one has ended: the creation
// time tells them apart where the system gives it.
TEST(ProcessPathCacheTest, AReusedIdIsReadAgainWhenItsCreationTimeDiffers) {
  const struct {
    bool withTimes;
    const char* expected;
  } cases[] = {{true, "c:\\new.exe"}, {false, "c:\\old.exe"}};
  for (const auto& c : cases) {
    FakeProcesses processes;
    processes.withTimes = c.withTimes;
    processes.Start(9, "C:\\Old.exe");
    ProcessPathCache cache;
    (void)cache.Running(processes, true);
    processes.running.clear();
    processes.Start(9, "C:\\New.exe");
    // With creation times the reused id 9 is read again and Changed is true; without them the
    // cache cannot tell the programs apart and keeps the old path.
    EXPECT_EQ(std::vector<std::string>{c.expected}, cache.Running(processes, true)) << c.withTimes;
    EXPECT_EQ(c.withTimes, cache.Changed()) << c.withTimes;
  }
}

}  // namespace
}  // namespace orv
