/*
 * Checks three helper routines without touching the real system: copying text into a caller's
 * sized buffer, reading a catalog name from an in-memory registry, and placing NUL= entries into
 * the lines of an INI-style file. Each test is table driven and compares exact bytes or strings.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "helper/helperservices.h"
#include "platform/memory_registry.h"

namespace orv {
namespace {

// The buffer is filled with '#' so the checks see exactly which bytes were written. The count
// excludes the zero, and a size of 1 leaves room for the zero alone. A size of 0 or below, or a
// null buffer, writes nothing and gives 0.
TEST(OutputText, WritesWhatFitsAndAZeroByte) {
  struct Row {
    std::string text;
    int32_t size;
    int32_t count;
    std::string written;  // the buffer's bytes up to and including the zero
  };
  const Row rows[] = {
      {"Protocol_Catalog9", 10, 9, std::string("Protocol_\0", 10)},
      {"abc", 4, 3, std::string("abc\0", 4)},
      {"abc", 100, 3, std::string("abc\0", 4)},
      {"abc", 1, 0, std::string("\0", 1)},
      {"", 5, 0, std::string("\0", 1)},
      {"abc", 0, 0, ""},
      {"abc", -7, 0, ""},
  };
  for (const Row& row : rows) {
    char buffer[128];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(row.count, PutOutputText(row.text, buffer, row.size)) << row.text << " " << row.size;
    EXPECT_EQ(row.written, std::string(buffer, row.written.size()));
    EXPECT_EQ('#', buffer[row.written.size()]) << "nothing written past the count";
  }
  EXPECT_EQ(0, PutOutputText("abc", nullptr, 10));
}

// ReadCatalogName succeeds with an empty name when the key or value is missing, or when the value
// is not REG_SZ, REG_EXPAND_SZ included. CatalogNameFromQuery fails on an access-denied status and
// leaves the name as it was.
TEST(CatalogNames, OnlyATextValueNamesACatalog) {
  MemoryRegistry registry;
  auto key = registry.OpenKey(RegRoot::LocalMachine, kWinsockParametersKey, kKeyAllAccess, true);
  ASSERT_NE(nullptr, key);
  std::string name = "stale";
  EXPECT_TRUE(ReadCatalogName(registry, kProtocolCatalogValue, name));
  EXPECT_EQ("", name) << "missing value";

  EXPECT_EQ(kRegOk, key->SetValue(kProtocolCatalogValue, kRegSz, RegStringData("Protocol_Catalog9")));
  EXPECT_EQ(kRegOk, key->SetValue(kNameSpaceCatalogValue, kRegDword, RegDwordData(5)));
  EXPECT_TRUE(ReadCatalogName(registry, kProtocolCatalogValue, name));
  EXPECT_EQ("Protocol_Catalog9", name);
  EXPECT_TRUE(ReadCatalogName(registry, kNameSpaceCatalogValue, name));
  EXPECT_EQ("", name) << "not a text";
  EXPECT_EQ(kRegOk, key->SetValue(kNameSpaceCatalogValue, kRegExpandSz, RegStringData("NameSpace_Catalog5")));
  EXPECT_TRUE(ReadCatalogName(registry, kNameSpaceCatalogValue, name));
  EXPECT_EQ("", name) << "only REG_SZ counts";

  MemoryRegistry empty;
  name = "stale";
  EXPECT_TRUE(ReadCatalogName(empty, kProtocolCatalogValue, name));
  EXPECT_EQ("", name) << "missing key";

  name = "kept";
  EXPECT_FALSE(CatalogNameFromQuery(kRegAccessDenied, kRegSz, RegStringData("x"), name));
  EXPECT_EQ("kept", name);
}

// Each path goes right after the first line equal to [RENAME] in upper case without trimming, and
// each lands on top, so B ends up above A. With no such header, one [Rename] header is appended,
// even for no paths. Lone CR and LF line ends come back as CRLF.
TEST(RenameFile, EntriesGoDirectlyBelowTheFirstRenameHeader) {
  struct Row {
    const char* file;
    std::vector<std::string> paths;
    const char* written;
  };
  const Row rows[] = {
      {"", {"C:\\A.DLL", "C:\\B.DLL"}, "[Rename]\r\nNUL=C:\\B.DLL\r\nNUL=C:\\A.DLL\r\n"},
      {"[rename]\r\nNUL=C:\\OLD.DLL\r\n",
       {"C:\\A.DLL", "C:\\B.DLL"},
       "[rename]\r\nNUL=C:\\B.DLL\r\nNUL=C:\\A.DLL\r\nNUL=C:\\OLD.DLL\r\n"},
      // Compared in upper case but not trimmed; the first header counts.
      {"[other]\nx=1\n [rename]\n[ReNaMe]\n[RENAME]\n", {"C:\\A.DLL"},
       "[other]\r\nx=1\r\n [rename]\r\n[ReNaMe]\r\nNUL=C:\\A.DLL\r\n[RENAME]\r\n"},
      {"[boot]\rshell=x", {"C:\\A.DLL"}, "[boot]\r\nshell=x\r\n[Rename]\r\nNUL=C:\\A.DLL\r\n"},
      {"[boot]\r\n\r\n", {}, "[boot]\r\n\r\n[Rename]\r\n"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> lines = SplitLines(row.file);
    AddRenameEntries(lines, row.paths);
    EXPECT_EQ(row.written, JoinLinesCrLf(lines)) << row.file;
  }
}

}  // namespace
}  // namespace orv
