/*
 * Runs LoadReferenceFile against reference files built in memory: each test lays out bytes with
 * test::RefFile, enciphers them with XorBuffer, stores them in a MemoryFileSystem and loads them
 * into ObjectLists through a ReferenceLoadEnv. The layout these tests rely on has a 64-byte header
 * whose 32-bit fields at offsets 2, 8 and 16 mark the ends A, B and C of the family names, the
 * site names and the records, and names end in 0xFF. The checks cover the status report, header
 * texts, name rules, the list each record type is copied into, reloading, and how missing or
 * malformed files fail. Resolvers derived from PlaceholderResolver expand folder placeholders
 * where records use them.
 */
#include "core/refloader.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "core/cipher.h"
#include "core/steplabel.h"
#include "tests/support/fakes.h"
#include "tests/support/ref_fixture.h"

namespace orv {
namespace {

using test::Fields;
using test::Obj;
using test::RefFile;

// The lists member persists across loads within one test, which the reload tests depend on; status
// collects each reported line with its style.
class RefLoaderTest : public ::testing::Test {
 protected:
  // Stores `plain` enciphered as the file "C:\ref\reflist.ref".
  void PutPlain(std::string plain) {
    // XorBuffer enciphers in place and the loader must undo it, so only enciphered bytes are ever
    // stored.
    XorBuffer(plain);
    fs.Put(kPath, plain);
  }
  bool Load() {
    // No placeholder resolver is passed, so records that need one can't be tested through this
    // helper.
    ReferenceLoadEnv env{fs, status, texts, nullptr};
    return LoadReferenceFile(kPath, lists, env);
  }
  std::vector<std::string> StatusTexts() const {
    std::vector<std::string> out;
    for (const auto& line : status.lines) out.push_back(line.second);
    return out;
  }

  static constexpr const char* kPath = "C:\\ref\\reflist.ref";
  test::MemoryFileSystem fs;
  test::RecordingStatusSink status;
  TextTable texts;
  ObjectLists lists;
};

TEST_F(RefLoaderTest, ReportsTheFileInOrder) {
  RefFile file;
  file.reference = "R-2026";
  file.stamp = "12345";
  file.sites = {"a.test", "b.test", "c.test"};
  for (int i = 0; i < 10; ++i) file.records.push_back(Obj("0", "Software\\K" + std::to_string(i)));
  const std::string plain = file.Bytes();
  PutPlain(plain);

  ASSERT_TRUE(Load());
  // Worked layout: the default families "Alpha" and "Beta" with their 0xFF take 6 + 5 bytes, so A
  // = 75; three sites of 7 bytes each ("a.test" plus 0xFF) give B = 96. The report then shows a
  // reference data size of B - 64 = 32 and a signature data size of the total minus 96.
  const uint32_t a = 64 + 6 + 5, b = a + 21;
  const std::vector<std::string> expected = {
      "Reference file loaded:",
      "Reference Number : R-2026",
      "Internal build : 12345",
      "File location : C:\\ref\\reflist.ref",
      "Total size : " + std::to_string(plain.size()) + " Bytes",
      "Signature data size : " + std::to_string(plain.size() - b) + " Bytes",
      "Reference data size : " + std::to_string(b - 64) + " Bytes",
      "Signatures total : 17",
      "Target categories : 10",
      "Target families : 3",
  };
  EXPECT_EQ(expected, StatusTexts());
  // Only the first line is a heading; every later line uses the normal style.
  EXPECT_EQ(StatusStyle::Heading, status.lines[0].first);
  for (size_t i = 1; i < status.lines.size(); ++i) EXPECT_EQ(StatusStyle::Normal, status.lines[i].first);
  EXPECT_EQ(0, lists.referenceFailed);
  // A successful load leaves the section label at "-", whereas a conversion failure leaves
  // "creatingobjectlist".
  EXPECT_EQ("-", CurrentSection());
  // The loader appends "Unknown" after the families read from the file.
  EXPECT_EQ((std::vector<std::string>{"Alpha", "Beta", "Unknown"}), lists.families);
  EXPECT_EQ(10, lists.regkeys.Count());
}

TEST_F(RefLoaderTest, SignatureTotalCutsTheFraction) {
  RefFile file;
  file.sites = {"x.test"};
  for (int i = 0; i < 7; ++i) file.records.push_back(Obj("7"));
  // With no site strings the site section is empty: A equals B.
  std::string plain = file.Bytes();
  const std::string site = "x.test\xFF";
  plain.erase(plain.find(site), site.size());
  // B moves to 64 + 11, the end of the default families, and C to the shortened length, so the
  // header agrees with the removed bytes.
  test::PutU32(plain, 8, 64 + 11);
  test::PutU32(plain, 16, static_cast<uint32_t>(plain.size()));
  PutPlain(plain);
  ASSERT_TRUE(Load());
  EXPECT_TRUE(lists.sites.empty());
  // Index 7 is the eighth status line, the signatures total.
  EXPECT_EQ("Signatures total : 9", StatusTexts()[7]);
}

TEST_F(RefLoaderTest, HeaderTextsFollowTheirRules) {
  struct Case {
    std::string stamp;
    uint32_t value;
  };
  // Only an all-digit stamp is read as a number: "12ab" and the empty text give 0, "4294967297" is
  // 2^32 + 1 and wraps to 1, and leading zeros are skipped, so "00000000000042" gives 42.
  for (const Case& c : {Case{"12345", 12345}, Case{"12ab", 0}, Case{"", 0},
                        Case{"4294967297", 1}, Case{"00000000000042", 42}}) {
    RefFile file;
    file.stamp = c.stamp;
    PutPlain(file.Bytes());
    ASSERT_TRUE(Load());
    EXPECT_EQ(c.value, lists.fileStamp) << c.stamp;
  }

  // A reference number of 40 characters without its 0xFF runs into the stamp
  // area and is taken whole.
  RefFile file;
  std::string plain = file.Bytes();
  const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
  // Bytes 24 to 63, up to the end of the header, are overwritten; with no 0xFF the reference
  // number runs to the header's end, and the stamp area now holds letters, which gives 0 as "12ab"
  // does.
  plain.replace(24, 40, forty);
  PutPlain(plain);
  ASSERT_TRUE(Load());
  EXPECT_EQ(forty, lists.referenceNumber);
  EXPECT_EQ(0u, lists.fileStamp);
}

TEST_F(RefLoaderTest, NamesAndCommentsFollowTheTerminatorRules) {
  RefFile file;
  file.families = {"\xFFlead", "Two"};  // the first byte of a name always belongs to it
  file.sites = {"UPPER.Test"};
  Fields f = Obj("3", "", "a.dll");
  // A 0xFF inside a comment does not end it.
  f[11] = "with \xFF inside";
  file.records.push_back(f);
  std::string plain = file.Bytes();
  PutPlain(plain);
  ASSERT_TRUE(Load());
  EXPECT_EQ((std::vector<std::string>{"\xFFlead", "Two", "Unknown"}), lists.families);
  // Site names are stored in lower case.
  EXPECT_EQ((std::vector<std::string>{"upper.test"}), lists.sites);
  ASSERT_EQ(1, lists.files.Count());
  EXPECT_EQ("with \xFF inside", lists.files.Items(0)->Comment);

  // An empty name (a second 0xFF) ends a list before its section does.
  file.families = {"One"};
  plain = file.Bytes();
  // After "One" and its 0xFF, four bytes past 64, the insert places an empty name and then "junk"
  // with its 0xFF; A is raised to 64 + 10 to span all of it, so the loader must stop at the empty
  // name and never take "junk".
  plain.insert(64 + 4, "\xFFjunk\xFF");
  test::PutU32(plain, 2, 64 + 10);
  test::PutU32(plain, 8, 64 + 10 + 11);  // "UPPER.Test" and its 0xFF
  test::PutU32(plain, 16, static_cast<uint32_t>(plain.size()));
  PutPlain(plain);
  ASSERT_TRUE(Load());
  EXPECT_EQ((std::vector<std::string>{"One", "Unknown"}), lists.families);
}

// Each case loads a file with one record and checks which named list receives it and with what
// Location, Match and ObjType; a nullptr list means no list may hold it.
TEST_F(RefLoaderTest, DistributesCopiesByType) {
  struct Case {
    Fields record;
    const char* list;  // nullptr: dropped
    std::string location = "", match = "";
    int type = 0;
  };
  // The cases show the rules: a trailing backslash is cut from keys and folders, a key with no
  // backslash is dropped, and file matches are lowercased with '[' and ']' turned into '?'. A file
  // record without a location goes to textfiles, or to contents when the fourth Obj argument is
  // "1". A drive root, a type 8 record with "1", and placeholder paths that fail or stay
  // unexpanded are dropped; provider matches keep their case, type 12 is split by the fifth
  // argument, and types outside 0 to 12 are dropped.
  const Case cases[] = {
      {Obj("0", "Software\\Bad\\"), "regkeys", "Software\\Bad", "", 0},
      {Obj("0", "abc"), nullptr},
      {Obj("1", "Soft\\"), "regvalues", "Soft", "", 1},
      {Obj("2", "K\\"), "regdata", "K", "", 2},
      {Obj("3", "C:\\X", "Tool[1].EXE"), "files", "C:\\X", "tool?1?.exe", 3},
      {Obj("3", "", "Read[Me].TXT"), "textfiles", "", "read?me?.txt", 3},
      {Obj("3", "", "ABCDEF", "1"), "contents", "", "abcdef", 3},
      {Obj("4", "C:\\Program Files\\Bad\\"), "folders", "c:\\program files\\bad", "", 4},
      {Obj("4", "C:\\"), nullptr},
      {Obj("5", "Software\\Cond\\"), "condkeys", "Software\\Cond", "", 5},
      {Obj("6", "Software\\Val\\"), "condvalues", "Software\\Val", "", 6},
      {Obj("7", "N\\"), "type7", "N", "", 7},
      {Obj("8", "%Windir%\\Web", "[x]*.CSS"), "condfiles", "c:\\windows\\web", "?x?*.css", 8},
      {Obj("8", "%windir%", "a.css", "1"), nullptr},
      {Obj("9", "%System%\\Drivers"), "condfolders", "c:\\windows\\system32\\drivers", "", 9},
      {Obj("9", "%a%"), nullptr},
      {Obj("9", "%gone%\\x"), nullptr},
      {Obj("10", "%windir%\\Deep\\"), "conddeep", "c:\\windows\\deep", "", 10},
      {Obj("8", "%gone%", "a.css"), nullptr},
      {Obj("11", "", "LSP*.DLL"), "providers", "", "LSP*.DLL", 11},
      {Obj("12", "", "h.css", "0", "CSS"), "stylesheets", "", "h.css", 12},
      {Obj("12", "", "ads.test", "0", "Hosts"), "hostsentries", "", "ads.test", 12},
      {Obj("12", "", "x", "0", "other"), nullptr},
      {Obj("13", "Software\\Nothing"), nullptr},
      {Obj("-1", "Software\\Nothing"), nullptr},
  };
  // Resolve refuses anything starting with "%gone%" and replaces the first occurrence of each
  // known placeholder, so "%Windir%\\Web" becomes "C:\\WINDOWS\\Web", which the loader then
  // lowercases to "c:\\windows\\web".
  struct Windir : PlaceholderResolver {
    bool Resolve(std::string& s) const override {
      if (StartsWithText(s, "%gone%")) return false;
      for (auto [from, to] : {std::pair<std::string, std::string>{"%windir%", "C:\\WINDOWS"},
                              {"%system%", "C:\\WINDOWS\\system32"}}) {
        // The search runs on a lowercased copy, so "%Windir%" and "%System%" match too.
        const size_t at = LowerCase(s).find(from);
        if (at != std::string::npos) s.replace(at, from.size(), to);
      }
      return true;
    }
  } windir;

  for (const Case& c : cases) {
    RefFile file;
    file.records = {c.record};
    PutPlain(file.Bytes());
    ObjectLists fresh;
    ReferenceLoadEnv env{fs, status, texts, &windir};
    ASSERT_TRUE(LoadReferenceFile(kPath, fresh, env)) << c.record[0] << " " << c.record[4];
    int total = 0;
    // Every reference list is reached through its pointer to member, and total counts all of them,
    // so a record that also lands in a second list is noticed.
    for (const auto& named : ObjectLists::ReferenceListNames()) {
      const tbotlist& list = fresh.*named.list;
      total += list.Count();
      if (c.list == nullptr || std::string(named.name) != c.list) continue;
      ASSERT_EQ(1, list.Count()) << named.name;
      EXPECT_EQ(c.location, list.Items(0)->Location) << named.name;
      EXPECT_EQ(c.match, list.Items(0)->Match) << named.name;
      EXPECT_EQ(c.type, list.Items(0)->ObjType) << named.name;
      EXPECT_EQ(0, list.Items(0)->Risk);
    }
    // A by-name ".exe" file also becomes a process target.
    const bool exe = c.list && std::string(c.list) == "files" && EndsWithText(c.match, ".exe");
    // The expected total is 0 for a dropped record, 2 for a by-name .exe file and 1 otherwise.
    EXPECT_EQ(c.list == nullptr ? 0 : exe ? 2 : 1, total) << c.record[0] << " " << c.record[4];
    if (exe) {
      ASSERT_EQ(1, fresh.processes.Count());
      EXPECT_EQ(5, fresh.processes.Items(0)->ObjType);
      EXPECT_EQ("tool?1?.exe", fresh.processes.Items(0)->Match);
    }
  }
}

// The first load fills regkeys and the second holds only a type-1 record, so an empty regkeys
// shows the reference lists are replaced, while the hand-added ignore and result entries persist.
TEST_F(RefLoaderTest, ReloadKeepsIgnoreListAndResult) {
  lists.ignore.AddCopy(tbot());
  lists.result.AddCopy(tbot());
  lists.result.AddCopy(tbot());
  RefFile file;
  file.records = {Obj("0", "Software\\One")};
  PutPlain(file.Bytes());
  ASSERT_TRUE(Load());
  file.records = {Obj("1", "Software\\Two")};
  PutPlain(file.Bytes());
  ASSERT_TRUE(Load());
  EXPECT_EQ(0, lists.regkeys.Count());
  EXPECT_EQ(1, lists.regvalues.Count());
  EXPECT_EQ(1, lists.ignore.Count());
  EXPECT_EQ(2, lists.result.Count());
}

// The lists' texts rest on the loaded file's bytes; every copy taken from
// them must stand on its own.
TEST_F(RefLoaderTest, CopiesOfLoadedRecordsStandOnTheirOwn) {
  RefFile file;
  file.records = {Obj("3", "C:\\Tools\\", "Tool.EXE"), Obj("0", "Software\\Bad\\Key")};
  PutPlain(file.Bytes());
  ASSERT_TRUE(Load());
  ASSERT_EQ(1, lists.files.Count());
  ASSERT_EQ(1, lists.processes.Count());

  // Changing one list's record leaves the other list's copy as it was.
  tbot& inFiles = *lists.files.Items(0);
  // Editing the files entry in place must not reach the processes entry made from the same record.
  inFiles.Match.erase(0, 1);
  inFiles.Location += "sub";
  EXPECT_EQ("ool.exe", inFiles.Match);
  EXPECT_EQ("C:\\Tools\\sub", inFiles.Location);
  EXPECT_EQ("tool.exe", lists.processes.Items(0)->Match);
  EXPECT_EQ("C:\\Tools\\", lists.processes.Items(0)->Location);

  // A finding copied from a reference record, and a scratch copy, outlive the
  // reference lists that a second load replaces.
  lists.result.AddCopy(*lists.regkeys.Items(0));
  // scratch is taken by value before the second load replaces the lists.
  const tbot scratch = *lists.processes.Items(0);
  file.records = {Obj("1", "Software\\Other")};
  PutPlain(file.Bytes());
  ASSERT_TRUE(Load());
  EXPECT_EQ(0, lists.regkeys.Count());
  ASSERT_EQ(1, lists.result.Count());
  EXPECT_EQ("Software\\Bad\\Key", lists.result.Items(0)->Location);
  EXPECT_EQ("tool.exe", scratch.Match);
  EXPECT_EQ("C:\\Tools\\", scratch.Location);
  EXPECT_EQ("Software\\Other", lists.regvalues.Items(0)->Location);
}

// Fields of every length, so that terminators fall on every position of the
// blocks the reader looks at, right up to the end of the section.
TEST_F(RefLoaderTest, FieldsOfEveryLengthAreReadWhole) {
  RefFile file;
  std::vector<Fields> want;
  // For n = 0 to 149 the location grows to "K" plus 149 'k', the match cycles through 0 to 69
  // characters and the value name through (n * 7) % 90, e.g. n = 13 gives 1; every fourth comment
  // holds two 0xFF bytes.
  for (size_t n = 0; n < 150; ++n) {
    Fields f = Obj("7", "K" + std::string(n, 'k'), std::string(n % 70, 'm'), "0", std::string(n % 3, 'e'));
    f[5] = std::string((n * 7) % 90, 'v');
    f[8] = std::string(n % 5, '9');
    // Comments may hold 0xFF bytes; only 0xFE ends them.
    f[11] = std::string(n % 80, 'c') + (n % 4 == 0 ? "\xFF\xFF" : "") + std::string(n % 9, 'd');
    file.records.push_back(f);
    want.push_back(f);
  }
  PutPlain(file.Bytes());
  ASSERT_TRUE(Load());
  ASSERT_EQ(150, lists.type7.Count());
  for (int i = 0; i < 150; ++i) {
    const tbot& t = *lists.type7.Items(i);
    const Fields& f = want[static_cast<size_t>(i)];
    EXPECT_EQ(f[4], t.Location) << i;
    EXPECT_EQ(f[5], t.ValueName) << i;
    EXPECT_EQ(f[7], t.Match) << i;
    EXPECT_EQ(f[9], t.Expected) << i;
    EXPECT_EQ(f[11], t.Comment) << i;
  }
}

// A missing path returns false and sets referenceFailed, yet the regkeys and families of the
// earlier load stay, unlike a malformed file, which clears the lists first.
TEST_F(RefLoaderTest, MissingFileChangesNothing) {
  RefFile file;
  file.records = {Obj("0", "Software\\One")};
  PutPlain(file.Bytes());
  ASSERT_TRUE(Load());
  ReferenceLoadEnv env{fs, status, texts, nullptr};
  EXPECT_FALSE(LoadReferenceFile("C:\\nowhere.ref", lists, env));
  EXPECT_EQ(1, lists.referenceFailed);
  EXPECT_EQ(1, lists.regkeys.Count());
  EXPECT_EQ(3u, lists.families.size());
}

TEST_F(RefLoaderTest, FilesOutsideTheFormatFailWithoutReadingPastTheEnd) {
  RefFile good;
  good.records = {Obj("0", "Software\\One"), Obj("3", "", "x.exe")};
  const std::string plain = good.Bytes();
  // a = 64 + 11 for the default families, b adds the 17 bytes of the default sites, and c is the
  // whole length; each case below breaks one bound.
  const uint32_t a = 64 + 11, b = a + 17, c = static_cast<uint32_t>(plain.size());
  struct Case {
    const char* name;
    std::string bytes;
  };
  auto withU32 = [&plain](size_t at, uint32_t v) {
    std::string s = plain;
    test::PutU32(s, at, v);
    return s;
  };
  // The cases: 19 bytes can't hold C at offsets 16 to 19, 40 bytes lack the rest of the 64-byte
  // header, offsets lie past the end, inside the header or out of order, A or B one byte short
  // leaves a name without its 0xFF, C three bytes short leaves out the end marker and one short
  // cuts it, C inside the first record, and C equal to B.
  const Case cases[] = {
      {"empty file", ""},
      {"header cut before C", plain.substr(0, 19)},
      {"header cut after C", plain.substr(0, 40)},
      {"C past the end", withU32(16, c + 1)},
      {"A past the end", withU32(2, c + 100)},
      {"A inside the header", withU32(2, 10)},
      {"B before A", withU32(8, a - 1)},
      {"C before B", withU32(16, b - 1)},
      {"huge offsets", withU32(2, 0xFFFFFFFFu)},
      {"family name without terminator", withU32(2, a - 1)},
      {"site without terminator", withU32(8, b - 1)},
      {"end marker missing", withU32(16, c - 3)},
      {"end marker cut short", withU32(16, c - 1)},
      {"record cut off", withU32(16, b + 10)},
      {"no records and no marker", withU32(16, b)},
  };
  for (const Case& k : cases) {
    ObjectLists fresh;
    fresh.regkeys.AddCopy(tbot());
    std::string enciphered = k.bytes;
    XorBuffer(enciphered);
    fs.Put(kPath, enciphered);
    ReferenceLoadEnv env{fs, status, texts, nullptr};
    EXPECT_FALSE(LoadReferenceFile(kPath, fresh, env)) << k.name;
    EXPECT_EQ(1, fresh.referenceFailed) << k.name;
    EXPECT_EQ(0, fresh.regkeys.Count()) << k.name;  // cleared before reading
  }
}

TEST_F(RefLoaderTest, NonNumericDecimalFieldRaisesAfterTheNamesWereRead) {
  // The decimal fields 0, 1, 2, 3, 6 and 10 each get an empty text, letters before or after a
  // digit, or 99999999999, which exceeds 32 bits.
  for (size_t field : {0u, 1u, 2u, 3u, 6u, 10u}) {
    for (const char* bad : {"", "x1", "1x", "99999999999"}) {
      RefFile file;
      Fields f = Obj("0", "Software\\One");
      f[field] = bad;
      // A valid type-1 record comes first, yet regvalues must stay empty after the throw.
      file.records = {Obj("1", "Software\\Ok"), f};
      PutPlain(file.Bytes());
      ObjectLists fresh;
      ReferenceLoadEnv env{fs, status, texts, nullptr};
      EXPECT_THROW(LoadReferenceFile(kPath, fresh, env), ConversionError) << field << bad;
      EXPECT_EQ("creatingobjectlist", CurrentSection());
      EXPECT_EQ(1, fresh.referenceFailed);
      // Names are read before the records: 3 families are the two defaults plus "Unknown", and 1
      // is the default site.
      EXPECT_EQ(3u, fresh.families.size());
      EXPECT_EQ(1u, fresh.sites.size());
      EXPECT_EQ(0, fresh.regvalues.Count());
    }
  }
}

TEST_F(RefLoaderTest, PlaceholderFoldersArePreparedOncePerLoad) {
  struct Counting : PlaceholderResolver {
    void PrepareFolders() override { ++prepared; }
    int prepared = 0;
  } counting;
  RefFile file;
  PutPlain(file.Bytes());
  ReferenceLoadEnv env{fs, status, texts, &counting};
  ASSERT_TRUE(LoadReferenceFile(kPath, lists, env));
  ASSERT_TRUE(LoadReferenceFile(kPath, lists, env));
  // Two loads with the same resolver give a count of 2.
  EXPECT_EQ(2, counting.prepared);
}

}  // namespace
}  // namespace orv
