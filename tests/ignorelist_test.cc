/*
 * Tests saving and loading the ignore list through an in-memory file system, removing checked rows
 * of the ignore view, and the event text that reports a removal. Families are stored by name, so a
 * load maps each entry onto the same name in the current family list, or onto Unknown. A damaged
 * file loads as an empty list with one error message, and saving an empty list deletes the file.
 */
#include "core/ignorelist.h"

#include <gtest/gtest.h>

#include "core/cipher.h"
#include "tests/support/fakes.h"

namespace orv {
namespace {

// The list's path is the folder given in Env plus this file name.
constexpr const char* kFile = "C:\\Orvane\\Ignorelst";

class IgnoreListTest : public ::testing::Test {
 protected:
  IgnoreListEnv Env() { return IgnoreListEnv{fs, messages, texts, "C:\\Orvane\\"}; }

  test::MemoryFileSystem fs;
  test::RecordingMessages messages;
  TextTable texts;
};

TEST_F(IgnoreListTest, ARoundTripKeepsTheEntryAndCarriesTheFamilyByName) {
  ObjectLists before;
  before.families = {"Alpha", "Beta", "Unknown"};
  tbot t;
  t.ObjType = 2;
  t.Category = 3;
  t.Family = 1;  // Beta
  t.RootKey = 1;
  t.Location = "Software\\Vendor";
  t.ValueName = "Start Page";
  t.DataType = 1;
  t.Match = "http://start.test/";
  t.Expected = "%SystemRoot%\\x";
  t.Flag = 7;
  t.Comment = kIgnoredComment;
  before.ignore.AddCopy(t);
  tbot orphan = t;
  orphan.Family = 0;  // Alpha: gone from the newer reference file
  before.ignore.AddCopy(orphan);
  SaveIgnoreList(before, Env());

  ObjectLists after;
  after.families = {"Beta", "Gamma", "Unknown"};
  ASSERT_EQ(ObjectListRead::Read, LoadIgnoreList(after, Env()));
  ASSERT_EQ(2, after.ignore.Count());
  const tbot& back = *after.ignore.Items(0);
  EXPECT_EQ(t.ObjType, back.ObjType);
  EXPECT_EQ(t.Category, back.Category);
  EXPECT_EQ(t.RootKey, back.RootKey);
  EXPECT_EQ(t.Location, back.Location);
  EXPECT_EQ(t.ValueName, back.ValueName);
  EXPECT_EQ(t.DataType, back.DataType);
  EXPECT_EQ(t.Match, back.Match);
  EXPECT_EQ(t.Expected, back.Expected);
  // Beta was index 1 when saved and is index 0 now. The orphan's Alpha is gone, so it maps to
  // Unknown, index 2. The stored comment and flag are not kept: a loaded entry gets (Ignored) and
  // flag 1.
  EXPECT_EQ(0, back.Family);  // Beta, by name
  EXPECT_EQ("(Ignored)", back.Comment);
  EXPECT_EQ(1, back.Flag);
  EXPECT_EQ(2, after.ignore.Items(1)->Family);  // Unknown
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(IgnoreListTest, TheFamilyComesFromTheStoredComment) {
  // The family index of the record names Alpha, but the comment says Beta:
  // the comment decides.
  std::string plain = std::string("Alpha\xFF" "Beta\xFF\xFE\xFE\xFE") +
                      "0\xFF" "0\xFF" "0\xFF" "0\xFF" "K\xFF\xFF" "0\xFF\xFF" "0\xFF\xFF" "1\xFF" +
                      "beta\xFE\xFE" + "\xFF\xFF\xFF\xFF";
  // The record goes through XorBuffer before it is stored, because the loader reads the file's
  // bytes in that form.
  XorBuffer(plain);
  fs.Put(kFile, plain);
  ObjectLists lists;
  lists.families = {"Beta", "Alpha", "Unknown"};
  ASSERT_EQ(ObjectListRead::Read, LoadIgnoreList(lists, Env()));
  ASSERT_EQ(1, lists.ignore.Count());
  // Index 0 is Beta in lists.families; Alpha would have been 1.
  EXPECT_EQ(0, lists.ignore.Items(0)->Family);
  EXPECT_EQ("K", lists.ignore.Items(0)->Location);
}

TEST_F(IgnoreListTest, AnEmptyListAtCloseDeletesTheFileAndADamagedOneLoadsEmpty) {
  fs.Put(kFile, "garbage");
  ObjectLists lists;
  lists.families = {"Unknown"};
  EXPECT_EQ(ObjectListRead::Damaged, LoadIgnoreList(lists, Env()));
  EXPECT_TRUE(lists.ignore.Empty());
  ASSERT_EQ(1u, messages.shown.size());
  EXPECT_EQ("Error reading object-list.", messages.shown[0].second);

  // Saving the empty list removes the file, so the next load reports Missing rather than Damaged.
  SaveIgnoreList(lists, Env());
  EXPECT_FALSE(fs.FileExists(kFile));
  EXPECT_EQ(ObjectListRead::Missing, LoadIgnoreList(lists, Env()));
}

class RemoveCheckedTest : public IgnoreListTest {
 protected:
  void SetUp() override {
    for (const char* name : {"a", "b", "c", "d", "e"}) {
      tbot t;
      t.Location = name;
      ignore.AddCopy(t);
    }
  }
  std::string Locations() const {
    std::string out;
    for (const auto& t : ignore) out += t->Location;
    return out;
  }
  tbotlist ignore;
};

TEST_F(RemoveCheckedTest, KeepsTheUncheckedEntriesInViewOrder) {
  // The view shows the list reversed, with b and d checked.
  const std::vector<IgnoreViewRow> rows = {
      {4, false}, {3, true}, {2, false}, {1, true}, {0, false}};
  // Each row pairs a list index with its check mark. The unchecked rows, taken in view order,
  // become the new list, so a, c, e read back as e, c, a. In safe mode, one question giving the
  // count comes first.
  const IgnoreRemoval r = RemoveCheckedIgnoreEntries(ignore, rows, true, messages, texts);
  EXPECT_TRUE(r.done);
  EXPECT_EQ(2, r.removed);
  EXPECT_EQ(3, r.left);
  EXPECT_EQ("eca", Locations());
  ASSERT_EQ(1u, messages.shown.size());
  EXPECT_EQ(MessageKind::Question, messages.shown[0].first);
  EXPECT_EQ("2 objects will be removed. Continue?", messages.shown[0].second);
}

TEST_F(RemoveCheckedTest, NothingChangesWithoutACheckOrAnOk) {
  struct Case {
    const char* what;
    std::vector<IgnoreViewRow> rows;
    bool safeMode;
    bool answer;
    const char* expected;
    size_t questions;
  } cases[] = {
      {"nothing checked", {{0, false}, {1, false}}, true, true, "abcde", 0},
      {"cancelled", {{0, true}}, true, false, "abcde", 1},
      {"rows out of range", {{-1, true}, {5, true}}, false, true, "abcde", 0},
      {"no safe mode: no question", {{0, true}, {4, true}}, false, false, "bcd", 0},
      {"every entry", {{0, true}, {1, true}, {2, true}, {3, true}, {4, true}}, false, true, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clear followed by SetUp refills a to e, so every case starts from the same five entries.
    ignore.Clear();
    SetUp();
    messages.shown.clear();
    messages.answer = c.answer;
    // Out-of-range indices are skipped. Without safe mode nothing is asked, so even a false answer
    // lets the removal go ahead.
    RemoveCheckedIgnoreEntries(ignore, c.rows, c.safeMode, messages, texts);
    EXPECT_EQ(c.expected, Locations());
    EXPECT_EQ(c.questions, messages.shown.size());
  }
}

TEST(IgnoreRemovalEventTest, NamesTheCounts) {
  TextTable texts;
  EXPECT_EQ(
      "Objects Total : 2^Objects in ignore-list:3^^^^Orvane event "
      "(Objects removed from ignore-list)^",
      IgnoreRemovalEventText(texts, 2, 3));
}

}  // namespace
}  // namespace orv
