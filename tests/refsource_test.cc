/*
 * Tests the reference source tool in both directions: ParseSignatureSource reads line-based text
 * into a RefImage and SerializeReference lays it out as reference bytes, while ParseReferenceBytes
 * and FormatSignatureSource turn bytes back into text. Built bytes are compared with
 * test::RefFile's layout and fed to LoadReferenceFile, dumps of unusual files must rebuild to the
 * same bytes, and bad sources or bad bytes must fail with an error naming the problem.
 */
#include "tools/refsource.h"

#include <gtest/gtest.h>

#include "core/cipher.h"
#include "core/refloader.h"
#include "tests/support/fakes.h"
#include "tests/support/ref_fixture.h"

namespace orv {
namespace {

const char kSource[] =
    "# sample\n"
    "reference \"R-1\"\n"
    "stamp 2026\n"
    "family \"Alpha Ads\"\n"
    "family \"Beta \\\"Quoted\\\"\"   # with quotes\n"
    "site \"ads.alpha.test\"\n"
    "\n"
    "object type=3 category=1 vendor=\"Beta \\\"Quoted\\\"\" match=\"bad[1].exe\" comment=\"x\\xFFy\"\n"
    "object type=0 family=0 root=2 location=\"Software\\\\Alpha\\\\\" expected=\"+u\"\n";

// EXPECT is used because gtest's ASSERT can't return from a function with a value; after a failed
// parse the partial image is still serialized, so the caller's comparison fails as well.
std::string Build(const std::string& source) {
  RefImage image;
  std::string error;
  EXPECT_TRUE(ParseSignatureSource(source, image, error)) << error;
  return SerializeReference(image);
}

TEST(RefSourceTest, BuildsTheLayoutByteForByte) {
  test::RefFile expected;
  expected.reference = "R-1";
  expected.stamp = "2026";
  expected.families = {"Alpha Ads", "Beta \"Quoted\""};
  expected.sites = {"ads.alpha.test"};
  // The fields start with type, category, family and root: vendor "Beta \"Quoted\"" becomes family
  // 1, the second name, and keys not given appear as "0" or as an empty text.
  expected.records = {
      {"3", "1", "1", "0", "", "", "0", "bad[1].exe", "", "", "0", "x\xFFy"},
      {"0", "0", "0", "2", "Software\\Alpha\\", "", "0", "", "", "+u", "0", ""},
  };
  EXPECT_EQ(expected.Bytes(), Build(kSource));
}

TEST(RefSourceTest, BuiltFileLoadsAsTheScannerReadsIt) {
  std::string bytes = Build(kSource);
  XorBuffer(bytes);
  test::MemoryFileSystem fs;
  fs.Put("C:\\r.ref", bytes);
  test::RecordingStatusSink status;
  TextTable texts;
  ObjectLists lists;
  ASSERT_TRUE(LoadReferenceFile("C:\\r.ref", lists, ReferenceLoadEnv{fs, status, texts, nullptr}));
  ASSERT_EQ(1, lists.processes.Count());
  // The by-name .exe file also becomes a process target, with '[' and ']' turned into '?'.
  EXPECT_EQ("bad?1?.exe", lists.processes.Items(0)->Match);
  EXPECT_EQ(1, lists.processes.Items(0)->Family);
  // The trailing backslash of the location is cut on loading.
  EXPECT_EQ("Software\\Alpha", lists.regkeys.Items(0)->Location);
}

// Dumping any well-laid-out file and building the dump gives the same bytes,
// including header bytes, list tails and number texts that a plain source
// would never produce.
TEST(RefSourceTest, DumpThenBuildReproducesTheFile) {
  std::vector<std::string> files;
  files.push_back(Build(kSource));

  test::RefFile odd;
  // The odd file has a family starting with 0xFF, a duplicate name, a site with bytes from several
  // ranges, number texts with leading zeros, a space or a sign, and a record whose family 99 lies
  // beyond the list.
  odd.families = {"\xFFstarts with FF", "Dup", "Dup"};
  odd.sites = {"\x01\x7F\x80\xFE"};
  odd.records = {{"007", " 1", "2", "-0", "loc", "v\xFE", "x", "m", "spare", "e", "+1", ""},
                 {"3", "0", "1", "0", "", "", "0", "a", "", "", "0", "tab\there"},
                 {"3", "0", "99", "0", "", "", "0", "a", "", "", "0", "c"}};
  std::string bytes = odd.Bytes();
  // Byte 0 comes before the A field at offset 2, and the loader does not read it.
  bytes[0] = '\x42';                         // an unread header byte
  bytes += "after the records";               // bytes past C
  files.push_back(bytes);

  test::RefFile tails;
  std::string t = tails.Bytes();
  // The last three bytes, the end marker, become the marker plus trailing text, and C is moved to
  // the new end, so that text lies between the marker and C.
  t.replace(t.size() - 3, 3, "\xFF\xFF\xFFgarbage");  // bytes between the marker and C
  test::PutU32(t, 16, static_cast<uint32_t>(t.size()));
  files.push_back(t);

  test::RefFile fortyRef;
  std::string f = fortyRef.Bytes();
  f.replace(24, 40, std::string(40, 'R'));  // reference number overlapping the stamp
  files.push_back(f);

  for (size_t i = 0; i < files.size(); ++i) {
    RefImage image;
    std::string error;
    // Each step must succeed and the rebuilt bytes must equal the input exactly.
    ASSERT_TRUE(ParseReferenceBytes(files[i], image, error)) << i << ": " << error;
    const std::string source = FormatSignatureSource(image);
    RefImage rebuilt;
    ASSERT_TRUE(ParseSignatureSource(source, rebuilt, error)) << i << ": " << error << "\n" << source;
    EXPECT_EQ(files[i], SerializeReference(rebuilt)) << i << "\n" << source;
  }
}

TEST(RefSourceTest, ErrorsNameTheLine) {
  struct Case {
    std::string source;
    std::string error;
  };
  // Each error begins with "line N:" for the one-based line; find returning 0 requires the
  // expected text at the start, with any further detail allowed after it. The 26-digit reference,
  // for example, exceeds the 25-byte limit.
  const Case cases[] = {
      {"family \"A\"\nbogus 1\n", "line 2: unknown keyword 'bogus'"},
      {"\n\nobject category=1\n", "line 3: an object needs a type"},
      {"object type=x\n", "line 1: 'x' is not a number for type"},
      {"object type=1 location=bare\n", "line 1: location takes a quoted text"},
      {"object type=1 colour=\"red\"\n", "line 1: unknown key 'colour'"},
      {"object type=1 type=2\n", "line 1: key 'type' given twice"},
      {"family \"A\"\nobject type=1 vendor=\"B\"\n", "line 2: no family named 'B'"},
      {"reference \"12345678901234567890123456\"\n", "line 1: the reference number is longer than 25 bytes"},
      {"stamp 12a\n", "line 1: a bare stamp must be decimal digits"},
      {"family \"\"\n", "line 1: a name must have at least one character"},
      {"family \"a\"\nfamily \"\\xFFb\"\n", "line 2: only the first name of a list may begin"},
      {"site \"open\n", "line 1: a quoted text is not closed"},
      {"site \"a\\q\"\n", "line 1: unknown escape"},
      {"object type=1 match=\"a\\xFFb\"\n", "line 1: match cannot contain the byte 0xFF"},
      {"object type=1 comment=\"\\xFE\"\n", "line 1: comment cannot contain the byte 0xFE"},
      {"object type=\"\" category=\"\" family=\"\"\n", "line 1: type, category and family cannot all be empty"},
      {"tail objects \"\\xFF\"\n", "line 1: the objects' tail must begin with the end marker"},
      {"tail sites \"\\xFF\"\n", "line 1: a list's tail must follow a name"},
      {"header \"short\"\n", "line 1: header takes a quoted text of exactly 64 bytes"},
  };
  for (const Case& c : cases) {
    RefImage image;
    std::string error;
    EXPECT_FALSE(ParseSignatureSource(c.source, image, error)) << c.source;
    EXPECT_EQ(0u, error.find(c.error)) << c.source << " gave: " << error;
  }
}

TEST(RefSourceTest, DumpRefusesBytesThatAreNotAReferenceFile) {
  test::RefFile file;
  std::string bytes = file.Bytes();
  RefImage image;
  std::string error;
  // 30 bytes are shorter than the 64-byte header.
  EXPECT_FALSE(ParseReferenceBytes(bytes.substr(0, 30), image, error));
  // C three bytes short of the end leaves the end marker outside the records, and the error must
  // mention it.
  test::PutU32(bytes, 16, static_cast<uint32_t>(bytes.size() - 3));
  EXPECT_FALSE(ParseReferenceBytes(bytes, image, error));
  EXPECT_NE(std::string::npos, error.find("end marker"));
}

}  // namespace
}  // namespace orv
