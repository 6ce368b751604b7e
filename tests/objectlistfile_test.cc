/*
 * Exercises reading and writing the object-list file on an in-memory file system, with every
 * expected image built as plain bytes and passed through XorBuffer on its way in or out. The
 * layout is a header of family names each ended by 0xFF and closed by three 0xFE, then records of
 * eleven 0xFF-ended fields plus a 0xFE-ended comment and one extra byte, then a run of 0xFF bytes.
 * Reading maps stored family numbers through the header's names onto the current family list,
 * empties the list with one error message on any damage, and leaves it alone when the file is
 * missing. Writing leaves out what the layout cannot hold, deletes the file for an empty list and
 * keeps the old file when a write fails.
 */
#include "core/objectlistfile.h"

#include <gtest/gtest.h>

#include "core/cipher.h"
#include "core/steplabel.h"
#include "tests/support/fakes.h"

namespace orv {
namespace {

constexpr const char* kPath = "C:\\Orvane\\Ignorelst";

// One record's bytes straight from the layout: eleven fields ended by 0xFF,
// the comment ended by 0xFE, then the extra byte.
std::string Rec(const std::vector<std::string>& f, char after = '\xFE') {
  std::string out;
  for (size_t i = 0; i < 11; ++i) out += f[i] + '\xFF';
  return out + f[11] + '\xFE' + after;
}

// Field order, as the write test shows: ObjType, Category, Family, RootKey, Location, ValueName,
// DataType, Match, a spare number, Expected, Flag, Comment.
const std::vector<std::string> kRecordA = {"1", "2", "1", "2", "Software\\Run", "bar",
                                           "0", "bar.exe", "0", "C:\\bar.exe", "1", "Beta"};
// Four 0xFF bytes close the records here; other tests show three are enough and two are damage.
const std::string kEnd = "\xFF\xFF\xFF\xFF";

class ObjectListFileTest : public ::testing::Test {
 protected:
  // XorBuffer works in place; Plain() applies the same call to the stored bytes to get the plain
  // layout back.
  void PutPlain(std::string plain) {
    XorBuffer(plain);
    fs.Put(kPath, plain);
  }
  std::string Plain() {
    std::string data;
    fs.ReadWholeFile(kPath, data);
    XorBuffer(data);
    return data;
  }
  // Goes through the reader that reports damage as a message, unlike ReadObjectListFile used
  // further down.
  ObjectListRead Read(const std::vector<std::string>& families) {
    return ReadObjectList(fs, kPath, families, list, messages, texts);
  }

  test::MemoryFileSystem fs;
  test::RecordingMessages messages;
  TextTable texts;
  tbotlist list;
};

// Family 1 is written as "1" because it is an index into the header just written; Flag is always
// stored as "1", Risk is dropped and the spare field holds "0". The step label is left empty after
// the write.
TEST_F(ObjectListFileTest, WritesTheLayoutByteForByte) {
  tbot t;
  t.ObjType = 1;
  t.Category = 2;
  t.Family = 1;
  t.RootKey = 2;
  t.Location = "Software\\Run";
  t.ValueName = "bar";
  t.DataType = 0;
  t.Match = "bar.exe";
  t.Expected = "C:\\bar.exe";
  t.Flag = 0;  // always written as 1
  t.Comment = "Beta";
  t.Risk = 3;  // not stored
  list.AddCopy(t);
  ASSERT_TRUE(WriteObjectList(fs, kPath, {"Alpha", "Beta", "Unknown"}, list));
  EXPECT_EQ("Alpha\xFF" "Beta\xFF" "Unknown\xFF" "\xFE\xFE\xFE" + Rec(kRecordA) + kEnd, Plain());
  EXPECT_EQ("", CurrentSection());

  // The monitor's copy carries each record's own number in the spare field.
  const std::vector<int32_t> spare = {17};
  // An empty family list writes a header of only the three 0xFE bytes, and the spare vector's
  // value replaces field 8 of the record.
  ASSERT_TRUE(WriteObjectList(fs, kPath, {}, list, &spare));
  std::vector<std::string> fields = kRecordA;
  fields[8] = "17";
  EXPECT_EQ("\xFE\xFE\xFE" + Rec(fields) + kEnd, Plain());
}

// Each stored number names a header entry, and that name is looked up in the current list ignoring
// case: "1" is Beta, index 0; "2" is GAMMA, matching Gamma at 1; "0" is Alpha, absent, so Unknown
// at 2; -1, 3 and 99 lie outside the three header names and also give Unknown.
TEST_F(ObjectListFileTest, FamiliesAreTranslatedByName) {
  struct Case {
    const char* stored;
    int32_t expected;  // index in {"Beta", "Gamma", "Unknown"}
  } cases[] = {{"0", 2}, {"1", 0}, {"2", 1}, {"-1", 2}, {"3", 2}, {"99", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    std::vector<std::string> fields = kRecordA;
    fields[2] = c.stored;
    // Header: Alpha is not in the current list; Beta and GAMMA are (case ignored).
    PutPlain("Alpha\xFF" "Beta\xFF" "GAMMA\xFF" "\xFE\xFE\xFE" + Rec(fields) + kEnd);
    ASSERT_EQ(ObjectListRead::Read, Read({"Beta", "Gamma", "Unknown"}));
    ASSERT_EQ(1, list.Count());
    EXPECT_EQ(c.expected, list.Items(0)->Family);
  }
  // Translating families never produces a message, even for out-of-range numbers.
  EXPECT_TRUE(messages.shown.empty());
}

// The header name "Fam\xFE" shows that 0xFE inside a name does not close the header; the comment
// "Fam\xFFily" shows that only 0xFE ends the comment. Field 8 holds "junk" and the extra byte is
// 'Z', yet the record reads because without a spare vector both are skipped; the image ends with
// three 0xFF.
TEST_F(ObjectListFileTest, ReadsEveryFieldAndCommentsWithFFBytes) {
  std::vector<std::string> fields = {"3",  "4", "0", "1", "C:\\x", "v", "2", "m.dll", "junk",
                                     "e", "0", "Fam\xFFily"};
  PutPlain("Fam\xFE\xFF\xFE\xFE\xFE" + Rec(fields, 'Z') + Rec(kRecordA) + "\xFF\xFF\xFF");
  ASSERT_EQ(ObjectListRead::Read, Read({"Unknown"}));
  ASSERT_EQ(2, list.Count());
  const tbot& t = *list.Items(0);
  EXPECT_EQ(3, t.ObjType);
  EXPECT_EQ(4, t.Category);
  EXPECT_EQ(1, t.RootKey);
  EXPECT_EQ("C:\\x", t.Location);
  EXPECT_EQ("v", t.ValueName);
  EXPECT_EQ(2, t.DataType);
  EXPECT_EQ("m.dll", t.Match);
  EXPECT_EQ("e", t.Expected);
  EXPECT_EQ(0, t.Flag);
  EXPECT_EQ("Fam\xFFily", t.Comment);
  EXPECT_EQ("Beta", list.Items(1)->Comment);
}

// Every truncation point, a non-numeric field and an empty numeric field count as damage. After
// the loop the intact image reads again, so the failures come from the bytes and not from state
// left by earlier cases.
TEST_F(ObjectListFileTest, DamagedFilesEmptyTheListWithOneMessage) {
  const std::string header = "Beta\xFF\xFE\xFE\xFE";
  const std::string good = header + Rec(kRecordA) + kEnd;
  std::vector<std::string> badNumber = kRecordA;
  badNumber[1] = "two";
  std::vector<std::string> emptyNumber = kRecordA;
  emptyNumber[10] = "";
  struct Case {
    const char* what;
    std::string plain;
  } cases[] = {
      {"empty file", ""},
      {"header without its end", "Beta\xFF" "Gamma\xFF"},
      {"header cut inside a name", "Be"},
      {"header end cut short", "Beta\xFF\xFE\xFE"},
      {"no records and no end marker", header},
      {"record cut inside a field", good.substr(0, header.size() + 20)},
      {"record cut before its extra byte", header + Rec(kRecordA).substr(0, Rec(kRecordA).size() - 1)},
      {"no end marker after a record", header + Rec(kRecordA)},
      {"end marker cut short", header + Rec(kRecordA) + "\xFF\xFF"},
      {"category not a number", header + Rec(badNumber) + kEnd},
      {"empty flag", header + Rec(emptyNumber) + kEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list.Clear();
    list.AddCopy(tbot());  // what the list held before is gone too
    messages.shown.clear();
    PutPlain(c.plain);
    EXPECT_EQ(ObjectListRead::Damaged, Read({"Beta", "Unknown"}));
    EXPECT_TRUE(list.Empty());
    ASSERT_EQ(1u, messages.shown.size());
    EXPECT_EQ(MessageKind::Error, messages.shown[0].first);
    EXPECT_EQ("Error reading object-list.", messages.shown[0].second);
  }
  PutPlain(good);
  EXPECT_EQ(ObjectListRead::Read, Read({"Beta", "Unknown"}));
}

TEST_F(ObjectListFileTest, AMissingFileLeavesTheListAlone) {
  list.AddCopy(tbot());
  // Missing is a separate result from Damaged: no message and the old contents stay.
  EXPECT_EQ(ObjectListRead::Missing, Read({"Unknown"}));
  EXPECT_EQ(1, list.Count());
  EXPECT_TRUE(messages.shown.empty());
}

// An empty list deletes the file and counts as success whether or not a file existed; when
// deletion fails the call reports failure, since the old records would come back on the next read.
TEST_F(ObjectListFileTest, AnEmptyListDeletesTheFile) {
  fs.Put(kPath, "old");
  EXPECT_TRUE(WriteObjectList(fs, kPath, {"Unknown"}, list));
  EXPECT_FALSE(fs.FileExists(kPath));
  EXPECT_TRUE(WriteObjectList(fs, kPath, {"Unknown"}, list));  // and no file is fine
  // A file that cannot be deleted would bring the old list back: not done.
  fs.Put(kPath, "old");
  ASSERT_TRUE(fs.SetAttributes(kPath, kAttrReadOnly));
  EXPECT_FALSE(WriteObjectList(fs, kPath, {"Unknown"}, list));
}

// Of three records only the one without bad bytes is stored: an 0xFF in Expected or an 0xFE in the
// comment drops that record. A family name holding 0xFF, or one starting with three 0xFE, is
// written as an empty name, so the first 13 plain bytes are two 0xFF, "Unknown", 0xFF and the
// three 0xFE.
TEST_F(ObjectListFileTest, WhatCannotBeStoredIsLeftOutNotCorrupted) {
  tbot good;
  good.Match = "keep.exe";
  tbot ff = good;
  ff.Expected = "bin\xFF" "ary";  // would split the record
  tbot fe = good;
  fe.Comment = "a\xFE" "b";        // would end the comment early
  list.AddCopy(ff);
  list.AddCopy(good);
  list.AddCopy(fe);
  ASSERT_TRUE(WriteObjectList(fs, kPath, {"Bad\xFF" "Name", "\xFE\xFE\xFE" "x", "Unknown"}, list));
  tbotlist back;
  ASSERT_EQ(ObjectListRead::Read, ReadObjectListFile(fs, kPath, {"Unknown"}, back));
  ASSERT_EQ(1, back.Count());
  EXPECT_EQ("keep.exe", back.Items(0)->Match);
  // Names that cannot be stored are written empty.
  EXPECT_EQ("\xFF\xFF" "Unknown\xFF" "\xFE\xFE\xFE", Plain().substr(0, 13));
}

TEST_F(ObjectListFileTest, AFailedWriteKeepsTheOldFile) {
  fs.Put(kPath, "old");
  list.AddCopy(tbot());
  // Every write fails from here on; the old bytes must survive, so the new image is not put in
  // place by truncating the file first.
  fs.FailWrites();
  EXPECT_FALSE(WriteObjectList(fs, kPath, {"Unknown"}, list));
  std::string data;
  fs.ReadWholeFile(kPath, data);
  EXPECT_EQ("old", data);
}

// With a spare vector, field 8 is parsed as a number per record, and a non-number there is damage
// that empties the list. Without the vector the same image reads, since the field is then ignored.
TEST_F(ObjectListFileTest, SpareNumbersForTheMonitor) {
  std::vector<std::string> fields = kRecordA;
  fields[8] = "5";
  PutPlain("\xFE\xFE\xFE" + Rec(fields) + kEnd);
  std::vector<int32_t> spare;
  ASSERT_EQ(ObjectListRead::Read, ReadObjectListFile(fs, kPath, {"Unknown"}, list, &spare));
  EXPECT_EQ(std::vector<int32_t>{5}, spare);
  fields[8] = "five";
  PutPlain("\xFE\xFE\xFE" + Rec(fields) + kEnd);
  EXPECT_EQ(ObjectListRead::Damaged, ReadObjectListFile(fs, kPath, {"Unknown"}, list, &spare));
  EXPECT_TRUE(list.Empty());
  // The scanner drops the spare field, whatever it holds.
  EXPECT_EQ(ObjectListRead::Read, ReadObjectListFile(fs, kPath, {"Unknown"}, list));
}

// Header-only images with three or four 0xFF, empty header names, extra bytes of 0x00 and 0xFF,
// and bytes after the end marker all parse, and serializing gives the same bytes, so the image
// keeps every one of them.
TEST(ObjectListImageTest, ParseThenSerializeGivesTheSameBytes) {
  const std::string plains[] = {
      "\xFE\xFE\xFE\xFF\xFF\xFF",
      "\xFE\xFE\xFE\xFF\xFF\xFF\xFF",
      "A\xFF\xFF\xFE\xFE\xFE" + Rec(kRecordA, '\x00') + Rec(kRecordA, '\xFF') + kEnd + "trailing",
  };
  for (const std::string& plain : plains) {
    ObjectListImage image;
    std::string error;
    ASSERT_TRUE(ParseObjectListBytes(plain, image, error)) << error;
    EXPECT_TRUE(CheckObjectListImage(image, error)) << error;
    EXPECT_EQ(plain, SerializeObjectList(image));
  }
}

}  // namespace
}  // namespace orv
