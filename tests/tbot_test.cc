/*
 * Checks the tbot record and its list type tbotlist: default values, CopyTo, which fields make two
 * records the same object, ownership of records and their stable addresses, and the RecordText
 * field type. RecordText can point at bytes it does not own until it first changes, and then works
 * on a private copy. The last test covers the functions that turn numeric codes into names, and
 * what each returns for a code outside its table.
 */
#include "core/tbot.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/texttable.h"

namespace orv {
namespace {

// Every field is set away from its default except DataType and Flag, which stay 0, so copies and
// comparisons below can tell a filled record from a fresh one.
tbot Sample() {
  tbot t;
  t.ObjType = 2;
  t.Category = 1;
  t.Family = 3;
  t.RootKey = 1;
  t.Location = "Software\\Vendor";
  t.ValueName = "Start Page";
  t.DataType = 0;
  t.Match = "bad.test";
  t.Expected = "about:blank";
  t.Flag = 0;
  t.Comment = "hijack";
  t.Risk = 2;
  return t;
}

TEST(TbotTest, NewRecordIsAllZeroAndEmpty) {
  tbot t;
  EXPECT_EQ(0, t.ObjType + t.Category + t.Family + t.RootKey + t.DataType + t.Flag + t.Risk);
  EXPECT_TRUE(t.Location.empty() && t.ValueName.empty() && t.Match.empty() && t.Expected.empty() &&
              t.Comment.empty());
}

// Comment and Risk start out different in target, so the checks after CopyTo show that fields
// outside the identity are overwritten too.
TEST(TbotTest, CopyToOverwritesEveryFieldAndIgnoresAbsentOrSelf) {
  const tbot source = Sample();
  tbot target;
  target.Comment = "old";
  target.Risk = 1;
  // SameObject only covers the identifying fields, so the field-by-field checks that follow test
  // the rest.
  source.CopyTo(&target);
  EXPECT_TRUE(SameObject(source, target));
  EXPECT_EQ(source.Category, target.Category);
  EXPECT_EQ(source.Family, target.Family);
  EXPECT_EQ(source.DataType, target.DataType);
  EXPECT_EQ(source.Comment, target.Comment);
  EXPECT_EQ(source.Risk, target.Risk);

  tbot self = Sample();
  // Copying a record onto itself must leave its texts intact rather than clear them before reading
  // them.
  self.CopyTo(&self);
  EXPECT_EQ("hijack", self.Comment);
  EXPECT_EQ("Software\\Vendor", self.Location);
  source.CopyTo(nullptr);  // nothing happens
}

// Per the cases, ObjType, RootKey, ValueName, Expected and the exact length of Location count
// toward identity, with Location and Match compared without case; Comment, Family, Category,
// DataType, Flag and Risk do not count.
TEST(TbotTest, FindEqualComparesTheIdentifyingFieldsOnly) {
  struct Case {
    const char* name;
    void (*change)(tbot&);
    bool equal;
  };
  const Case cases[] = {
      {"location case", [](tbot& t) { t.Location = "SOFTWARE\\vendor"; }, true},
      {"match case", [](tbot& t) { t.Match = "BAD.Test"; }, true},
      {"comment", [](tbot& t) { t.Comment = "other"; }, true},
      {"family", [](tbot& t) { t.Family = 9; }, true},
      {"category, data type, flag, risk",
       [](tbot& t) { t.Category = 4, t.DataType = 3, t.Flag = 1, t.Risk = 0; }, true},
      {"type", [](tbot& t) { t.ObjType = 1; }, false},
      {"root", [](tbot& t) { t.RootKey = 2; }, false},
      {"value name", [](tbot& t) { t.ValueName = "Search Page"; }, false},
      {"expected", [](tbot& t) { t.Expected = "about:home"; }, false},
      {"trailing blank", [](tbot& t) { t.Location += " "; }, false},
  };
  for (const Case& c : cases) {
    // Index 0 holds a default record and index 1 the sample, so a match must return 1 and no match
    // -1; the default record must never match a changed sample.
    tbotlist list;
    list.AddCopy(tbot());
    list.AddCopy(Sample());
    tbot probe = Sample();
    c.change(probe);
    EXPECT_EQ(c.equal ? 1 : -1, list.FindEqual(probe)) << c.name;
  }
}

// Only ASCII letters are folded, so these two Latin-1 bytes stay different and the records are not
// the same object.
TEST(TbotTest, CaseFoldingTouchesOnlyAToZ) {
  tbot a = Sample(), b = Sample();
  a.Location = "Software\\\xC4rger";  // A with diaeresis, upper and lower in Latin-1
  b.Location = "Software\\\xE4rger";
  EXPECT_FALSE(SameObject(a, b));
}

// Add takes ownership and AddCopy stores a copy; both return the new index. IndexOf looks for this
// very record by address, so an equal record elsewhere gives -1.
TEST(TbotTest, ListOwnsRecordsAndKnowsThemByIdentity) {
  tbotlist list;
  EXPECT_EQ(0, list.Add(std::make_unique<tbot>(Sample())));
  EXPECT_EQ(1, list.AddCopy(Sample()));
  EXPECT_EQ(2, list.Count());
  EXPECT_EQ(1, list.IndexOf(list.Items(1)));
  const tbot copy = Sample();
  EXPECT_EQ(-1, list.IndexOf(&copy));  // equal, but not this very record
  list.Delete(0);
  EXPECT_EQ(1, list.Count());
  list.Clear();
  EXPECT_TRUE(list.Empty());
}

// A text that refers to bytes it does not own takes a copy before it changes,
// and every copy of it owns its bytes.
TEST(RecordTextTest, ReferringTextCopiesBeforeItChanges) {
  struct Case {
    const char* name;
    void (*change)(RecordText&);
    const char* expected;
  };
  const Case cases[] = {
      {"assign", [](RecordText& t) { t = "new"; }, "new"},
      {"append", [](RecordText& t) { t += "\\sub"; }, "Soft\\Ware\\sub"},
      {"append a char", [](RecordText& t) { t += '!'; }, "Soft\\Ware!"},
      {"append itself", [](RecordText& t) { t.append(t); }, "Soft\\WareSoft\\Ware"},
      {"erase inside", [](RecordText& t) { t.erase(4, 1); }, "SoftWare"},
      {"erase the end", [](RecordText& t) { t.erase(4); }, "Soft"},
      {"pop the last byte", [](RecordText& t) { t.pop_back(); }, "Soft\\War"},
      {"grow", [](RecordText& t) { t.resize(11, '.'); }, "Soft\\Ware.."},
      {"shrink", [](RecordText& t) { t.resize(2); }, "So"},
      {"clear", [](RecordText& t) { t.clear(); }, ""},
  };
  for (const Case& c : cases) {
    // A fresh byte array for each case, so every case starts from a text that is still referring.
    char bytes[] = "Soft\\Ware";
    RecordText text;
    text.Refer(bytes);
    EXPECT_TRUE(text.Referring());
    c.change(text);
    EXPECT_EQ(c.expected, text) << c.name;
    // The outside bytes are unchanged after each change, which shows every change went into the
    // text's own copy; "append itself" also needs the old bytes to be read before they are
    // replaced.
    EXPECT_STREQ("Soft\\Ware", bytes) << c.name;
  }
}

TEST(RecordTextTest, CopiesAndMovesOwnTheirBytes) {
  char bytes[] = "Software\\Vendor\\Component";
  RecordText referring;
  referring.Refer(bytes);

  RecordText copied(referring);
  RecordText assigned;
  assigned = referring;
  RecordText source;
  source.Refer(bytes);
  RecordText moved(std::move(source));
  RecordText fromReferring;
  {
    RecordText temporary;
    temporary.Refer(bytes);
    fromReferring = std::move(temporary);
  }
  // Changed after all four texts were made, so only a text still referring to the array can show
  // the new first byte.
  bytes[0] = 'X';  // only the referring text sees this
  for (const RecordText* t : {&copied, &assigned, &moved, &fromReferring}) {
    EXPECT_FALSE(t->Referring());
    EXPECT_EQ("Software\\Vendor\\Component", *t);
  }
  EXPECT_EQ("Xoftware\\Vendor\\Component", referring);

  RecordText owned("a long owned text of some length");
  const char* own = owned.data();
  RecordText stolen(std::move(owned));
  // The same data pointer after the move shows that an owned buffer is handed over, not copied.
  EXPECT_EQ(own, stolen.data());  // an owned text moves its bytes
  EXPECT_TRUE(owned.empty());
}

TEST(RecordTextTest, ReadsAndComparesAsTextsDo) {
  tbot t = Sample();
  const std::string asString = t.Location;
  const std::string_view asView = t.Location;
  EXPECT_EQ("Software\\Vendor", asString);
  EXPECT_EQ("Software\\Vendor", asView);
  EXPECT_EQ("Software\\Vendor\\Run", t.Location + "\\Run");
  EXPECT_EQ("HKCU\\Software\\Vendor", "HKCU\\" + t.Location);
  EXPECT_EQ("Software\\VendorStart Page", t.Location + t.ValueName);
  EXPECT_TRUE(t.Location == std::string("Software\\Vendor"));
  EXPECT_TRUE(t.Location != t.Match);
  // The comparison is by byte: 'S' is 0x53 and 'b' is 0x62, so "Software\\Vendor" sorts before
  // "bad.test".
  EXPECT_TRUE(t.Location < t.Match);
  EXPECT_EQ(8u, t.Location.find('\\'));
  EXPECT_EQ("Vendor", t.Location.substr(9));
  EXPECT_EQ('S', t.Location.front());
}

// Records the list makes live in its storage blocks: many of them, with texts
// of every length, stay where they are and keep their texts.
TEST(TbotTest, ListStorageKeepsManyRecordsInPlace) {
  tbotlist list;
  std::vector<const tbot*> where;
  // Location lengths run from 0 to 299 plus the digits of i, so both short and long texts are
  // stored; each record's address is kept to check later.
  for (int i = 0; i < 5000; ++i) {
    tbot t = Sample();
    t.Location = std::string(static_cast<size_t>(i % 300), 'k') + std::to_string(i);
    t.Comment = std::to_string(i);
    t.Risk = i % 3;
    list.AddCopy(t);
    where.push_back(list.Items(i));
  }
  for (int i = 0; i < 5000; ++i) {
    // Each record is still at the address it had right after it was added, so later additions
    // never move earlier records.
    ASSERT_EQ(where[static_cast<size_t>(i)], list.Items(i));
    ASSERT_EQ(std::string(static_cast<size_t>(i % 300), 'k') + std::to_string(i), list.Items(i)->Location);
    ASSERT_EQ(std::to_string(i), list.Items(i)->Comment);
    ASSERT_EQ(i % 3, list.Items(i)->Risk);
  }
  // A copy into the same list, and copies taken out, stay after the list is cleared.
  list.AddCopy(*list.Items(7));
  EXPECT_EQ(list.Items(7)->Location, list.Items(5000)->Location);
  const tbot out = *list.Items(12);
  tbotlist other;
  other.AddCopy(*list.Items(13));
  // The list is moved out and back; its count of 5001 shows nothing is lost on the way.
  tbotlist moved(std::move(list));
  list = std::move(moved);
  EXPECT_EQ(5001, list.Count());
  list.Clear();
  // These copies were taken before Clear and still hold their texts, so they do not point into the
  // list's storage.
  EXPECT_EQ(std::string(12, 'k') + "12", out.Location);
  EXPECT_EQ(std::string(13, 'k') + "13", other.Items(0)->Location);
}

TEST(CodeTablesTest, NamesOfCodes) {
  EXPECT_STREQ("Data Miner", CategoryName(0));
  EXPECT_STREQ("Misc", CategoryName(4));
  // Codes above and below the table both give the fallback text "Uknonwn".
  EXPECT_STREQ("Uknonwn", CategoryName(5));
  EXPECT_STREQ("Uknonwn", CategoryName(-1));
  EXPECT_STREQ("HKEY_CLASSES_ROOT", RootName(0));
  EXPECT_STREQ("HKEY_LOCAL_MACHINE", RootName(2));
  EXPECT_STREQ("HKEY_USERS", RootName(3));
  // Any root code above 3 gives the same name as code 3.
  EXPECT_STREQ("HKEY_USERS", RootName(77));
  EXPECT_EQ(1, RegistryKindOfDataType(0));
  EXPECT_EQ(4, RegistryKindOfDataType(2));
  EXPECT_EQ(-1, RegistryKindOfDataType(4));

  const std::vector<std::string> families = {"Alpha", "Beta", "Unknown"};
  EXPECT_EQ("Beta", FamilyName(families, 1));
  // An index equal to the number of families is already out of range and gives the fallback.
  EXPECT_EQ("Uknonwn", FamilyName(families, 3));  // index equal to the count
  EXPECT_EQ("Uknonwn", FamilyName(families, 1000));
  // The name lookup ignores case; an unknown name gives 2, which in this list is the position of
  // "Unknown".
  EXPECT_EQ(1, FamilyIndex(families, "BETA"));
  EXPECT_EQ(2, FamilyIndex(families, "Gamma"));

  const std::vector<std::string> types = TextTable().TypeNames();
  ASSERT_EQ(10u, types.size());
  EXPECT_EQ("RegKey", TypeDisplayName(types, 0));
  EXPECT_EQ("Process", TypeDisplayName(types, 5));
  EXPECT_EQ("CSS Hijack", TypeDisplayName(types, 8));
  EXPECT_EQ("Hosts file", TypeDisplayName(types, 9));
  // Index 10 is one past the ten type names and gives "Unknown".
  EXPECT_EQ("Unknown", TypeDisplayName(types, 10));
}

}  // namespace
}  // namespace orv
