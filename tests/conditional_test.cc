/*
 * Checks ConditionalScans, which looks up the conditional keys, values, folders, files and deep
 * folders only for families already present in the session result. The fixture loads a small
 * in-memory registry and fakes the folder lister and the deep walk with lambdas that record their
 * arguments. Tests can therefore check what was looked up as well as what was added, the counters,
 * the log and the progress bar.
 */
#include "scan/conditional.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/memory_registry.h"
#include "remedy/exregistry.h"
#include "tests/scan_fixture.h"

namespace orv {
namespace {

using test::Target;

class ProgressHost : public test::RecordingHost {
 public:
  // Records the part count and the number of steps; a part count of -1 shows that ProgressBarStart
  // was never called.
  void ProgressBarStart(int parts) override { barParts = parts; }
  void ProgressBarStep() override { ++barSteps; }
  int barParts = -1, barSteps = 0;
};

class ConditionalTest : public ::testing::Test, public test::SessionFixture {
 protected:
  ConditionalTest() {
    // A target's Family is an index into this list, so Alpha is 0 and Beta is 1.
    lists.families = {"Alpha", "Beta", "Unknown"};
    LoadRegistryText(registry,
                     "REGEDIT4\n\n"
                     "[HKEY_LOCAL_MACHINE\\Software\\Alpha]\n\"Tool\"=\"1\"\n\n"
                     "[HKEY_LOCAL_MACHINE\\Software\\Alpha\\Sub]\n\"Inner\"=\"1\"\n\n"
                     "[HKEY_CURRENT_USER\\Software\\Beta]\n\n"
                     "[HKEY_CLASSES_ROOT\\AlphaClass]\n\n");
    env.list = [this](const std::string& pattern) {
      listed.push_back(pattern);
      // Patterns with no canned entries list as empty, so they find nothing.
      auto at = entries.find(pattern);
      return at == entries.end() ? std::vector<FolderEntry>() : at->second;
    };
    env.deepWalk = [this](ScanSession&, const std::string& folder) { walked.push_back(folder); };
  }
  void Add(tbotlist& list, tbot t, int family) {
    t.Family = family;
    list.AddCopy(t);
  }
  void Found(int family) {
    // The match name carries the result count at the time of the call, so repeated calls add
    // distinct entries such as found0 and found1.
    tbot t = Target(kFile, 0, "c:\\x\\", "", "found" + std::to_string(lists.result.Count()));
    t.Family = family;
    lists.result.AddCopy(t);
  }
  std::vector<std::string> Results(int from) const {
    std::vector<std::string> out;
    // Starting at `from` skips the finds the test seeded itself.
    for (int i = from; i < lists.result.Count(); ++i) {
      const tbot* t = lists.result.Items(i);
      out.push_back(std::to_string(t->ObjType) + " " + t->Location + " | " + t->ValueName + " | " + t->Match);
    }
    return out;
  }
  static FolderEntry Entry(const std::string& name, bool folder = false) {
    FolderEntry e;
    e.name = name;
    e.attributes = folder ? kAttrDirectory : kAttrArchive;
    return e;
  }

  MemoryRegistry registry;
  ConditionalEnv env{registry, nullptr, nullptr};
  std::map<std::string, std::vector<FolderEntry>> entries;
  std::vector<std::string> listed, walked;
  ProgressHost bar;
};

TEST_F(ConditionalTest, EmptyResultWritesNothing) {
  Add(lists.condkeys, Target(5, 2, "Software\\Alpha"), 0);
  ConditionalScans(session, env);
  // With no result there is no found family, so nothing at all is logged, not even a header.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(0, lists.result.Count());
}

TEST_F(ConditionalTest, EveryKindOfTheFoundFamiliesOnly) {
  // Alpha (0) is found twice and Beta (1) not at all.
  Found(0);
  Found(0);
  Add(lists.condkeys, Target(5, 2, "Software\\Alpha"), 0);
  Add(lists.condkeys, Target(5, 0, "AlphaClass"), 0);
  Add(lists.condkeys, Target(5, 2, "Software\\Missing"), 0);
  Add(lists.condkeys, Target(5, 1, "Software\\Beta"), 1);
  // A value target after another of the same root is looked up from the root.
  Add(lists.condvalues, Target(6, 2, "Software\\Alpha", "Tool"), 0);
  Add(lists.condvalues, Target(6, 2, "Sub", "Inner"), 0);
  Add(lists.condvalues, Target(6, 2, "Software\\Alpha\\Sub", "Inner"), 0);
  Add(lists.condfolders, Target(9, 0, "c:\\program files\\alpha*"), 0);
  Add(lists.condfolders, Target(9, 0, "c:\\nothing\\*"), 0);
  Add(lists.condfiles, Target(8, 0, "c:\\windows\\al*.dll"), 0);
  Add(lists.conddeep, Target(10, 0, "c:\\alpha"), 0);
  Add(lists.conddeep, Target(10, 0, "c:\\beta"), 1);
  // Both folders are listed, yet only the first, AlphaOne, appears in the expected results.
  entries["c:\\program files\\alpha*"] = {Entry("AlphaOne", true), Entry("AlphaTwo", true)};
  entries["c:\\windows\\al*.dll"] = {Entry("al1.dll"), Entry("al2.dll"), Entry("al3.dll")};

  ConditionalScans(session, env);

  // Finds appear in list order: keys, values, folders, then files. Each file find keeps the folder
  // in Location and the file name in Match.
  const std::vector<std::string> expected = {
      "0 Software\\Alpha |  | ",
      "0 AlphaClass |  | ",
      "1 Software\\Alpha | Tool | ",
      "1 Software\\Alpha\\Sub | Inner | ",
      "4 c:\\program files\\AlphaOne |  | ",
      "3 c:\\windows\\ |  | al1.dll",
      "3 c:\\windows\\ |  | al2.dll",
      "3 c:\\windows\\ |  | al3.dll",
  };
  EXPECT_EQ(expected, Results(2));
  EXPECT_EQ(2, session.counters.KeysFound);
  EXPECT_EQ(2, session.counters.ValuesFound);
  EXPECT_EQ(1, session.counters.FoldersFound);
  EXPECT_EQ(3, session.counters.FilesFound);
  // The missing key, the value below the wrong key, the empty folder
  // pattern, and one per listed file.
  EXPECT_EQ(1 + 1 + 1 + 3, session.counters.ScannedCount);
  // c:\beta belongs to Beta, which was never found, so only Alpha's deep folder is walked.
  EXPECT_EQ(std::vector<std::string>{"c:\\alpha"}, walked);
  // The family's targets were looked up once, though it was found twice.
  EXPECT_EQ(3u, listed.size());

  const std::vector<std::string> tail = {"",
                                         "Conditional scan result:",
                                         SeparatorLine(),
                                         "New objects : 8",
                                         "Objects found so far: 10",
                                         ""};
  // Guards the slice of the last six lines and the read of log[2].
  ASSERT_GE(log.size(), tail.size() + 4);
  EXPECT_EQ(tail, std::vector<std::string>(log.end() - 6, log.end()));
  EXPECT_EQ("Performing conditional scans..", log[2]);
}

TEST_F(ConditionalTest, VisitsOnlyTheResultsPresentAtTheStartAndDrivesTheBar) {
  Found(0);
  Add(lists.condkeys, Target(5, 2, "Software\\Alpha"), 0);
  Add(lists.condkeys, Target(5, 2, "Software\\Alpha\\Sub"), 0);
  // Uses the same session members as the fixture except the host, which is the recording progress
  // bar.
  ScanSession withBar{run, lists, texts, bar, log, recorder, {}};
  ConditionalScans(withBar, env);
  // The seeded find plus the two Alpha keys; the keys added during the scan are not visited as
  // results themselves.
  EXPECT_EQ(3, lists.result.Count());
  // One part and one step for the single result present at the start.
  EXPECT_EQ(1, bar.barParts);
  EXPECT_EQ(1, bar.barSteps);
  EXPECT_EQ(std::vector<std::string>({"Busy...", "Scan complete"}), bar.progress);
}

}  // namespace
}  // namespace orv
