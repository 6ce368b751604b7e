#include "core/tbot.h"

#include <gtest/gtest.h>

#include "core/texttable.h"

namespace orv {
namespace {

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

TEST(TbotTest, CopyToOverwritesEveryFieldAndIgnoresAbsentOrSelf) {
  const tbot source = Sample();
  tbot target;
  target.Comment = "old";
  target.Risk = 1;
  source.CopyTo(&target);
  EXPECT_TRUE(SameObject(source, target));
  EXPECT_EQ(source.Category, target.Category);
  EXPECT_EQ(source.Family, target.Family);
  EXPECT_EQ(source.DataType, target.DataType);
  EXPECT_EQ(source.Comment, target.Comment);
  EXPECT_EQ(source.Risk, target.Risk);

  tbot self = Sample();
  self.CopyTo(&self);
  EXPECT_EQ("hijack", self.Comment);
  EXPECT_EQ("Software\\Vendor", self.Location);
  source.CopyTo(nullptr);  // nothing happens
}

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
    tbotlist list;
    list.AddCopy(tbot());
    list.AddCopy(Sample());
    tbot probe = Sample();
    c.change(probe);
    EXPECT_EQ(c.equal ? 1 : -1, list.FindEqual(probe)) << c.name;
  }
}

TEST(TbotTest, CaseFoldingTouchesOnlyAToZ) {
  tbot a = Sample(), b = Sample();
  a.Location = "Software\\\xC4rger";  // A with diaeresis, upper and lower in Latin-1
  b.Location = "Software\\\xE4rger";
  EXPECT_FALSE(SameObject(a, b));
}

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

TEST(CodeTablesTest, NamesOfCodes) {
  EXPECT_STREQ("Data Miner", CategoryName(0));
  EXPECT_STREQ("Misc", CategoryName(4));
  EXPECT_STREQ("Uknonwn", CategoryName(5));
  EXPECT_STREQ("Uknonwn", CategoryName(-1));
  EXPECT_STREQ("HKEY_CLASSES_ROOT", RootName(0));
  EXPECT_STREQ("HKEY_LOCAL_MACHINE", RootName(2));
  EXPECT_STREQ("HKEY_USERS", RootName(3));
  EXPECT_STREQ("HKEY_USERS", RootName(77));
  EXPECT_EQ(1, RegistryKindOfDataType(0));
  EXPECT_EQ(4, RegistryKindOfDataType(2));
  EXPECT_EQ(-1, RegistryKindOfDataType(4));

  const std::vector<std::string> families = {"Alpha", "Beta", "Unknown"};
  EXPECT_EQ("Beta", FamilyName(families, 1));
  EXPECT_EQ("Uknonwn", FamilyName(families, 3));  // index equal to the count
  EXPECT_EQ("Uknonwn", FamilyName(families, 1000));
  EXPECT_EQ(1, FamilyIndex(families, "BETA"));
  EXPECT_EQ(2, FamilyIndex(families, "Gamma"));

  const std::vector<std::string> types = TextTable().TypeNames();
  ASSERT_EQ(10u, types.size());
  EXPECT_EQ("RegKey", TypeDisplayName(types, 0));
  EXPECT_EQ("Process", TypeDisplayName(types, 5));
  EXPECT_EQ("CSS Hijack", TypeDisplayName(types, 8));
  EXPECT_EQ("Hosts file", TypeDisplayName(types, 9));
  EXPECT_EQ("Unknown", TypeDisplayName(types, 10));
}

}  // namespace
}  // namespace orv
