/*
 * Checks PosixSystem's Windows-style calls on a PosixMachine scratch drive C. FullPathName
 * resolves names against a current folder the test sets, while ExpandEnvironment and FindFirst are
 * each fed a table or series of inputs with their expected results.
 */
#include "platform/posix/posix_system.h"

#include <gtest/gtest.h>

#include "tests/posix_machine.h"

namespace orv {
namespace {

using PosixSystemTest = test::PosixMachine;

TEST_F(PosixSystemTest, FullPathNameFollowsWindowsRules) {
  // This folder is never created on disk; it only serves to resolve relative names.
  system.SetCurrentFolder("C:\\Work\\Here");
  struct Row {
    const char* path;
    const char* full;
  };
  // A drive-relative name on C takes C's current folder, but D:rel.exe, on a drive without one,
  // goes to D's root; for a UNC path the share is the root that .. cannot climb past.
  const Row rows[] = {
      {"C:\\a\\b.txt", "C:\\a\\b.txt"},
      {"c:\\a\\.\\b\\..\\c.txt", "c:\\a\\c.txt"},
      {"C:/a//b/", "C:\\a\\b\\"},
      {"C:\\..\\..\\x", "C:\\x"},
      {"C:\\a\\..", "C:\\"},
      {"name.exe", "C:\\Work\\Here\\name.exe"},
      {"..\\up.exe", "C:\\Work\\up.exe"},
      {"\\root.exe", "C:\\root.exe"},
      {"C:rel.exe", "C:\\Work\\Here\\rel.exe"},
      {"D:rel.exe", "D:\\rel.exe"},
      {"\\\\server\\share\\a\\..\\b", "\\\\server\\share\\b"},
      {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(row.full, system.FullPathName(row.path)) << row.path;
}

TEST_F(PosixSystemTest, ExpandEnvironmentKeepsUnknownNames) {
  system.SetEnvironment("Alpha", "A");
  struct Row {
    const char* text;
    const char* expanded;
  };
  // Names match without case; a lone %, an empty %%, an unclosed %alpha and an unknown name all
  // stay as written.
  const Row rows[] = {
      {"%alpha%", "A"},       {"x%ALPHA%y%alpha%", "xAyA"}, {"%beta%", "%beta%"},
      {"50%", "50%"},         {"%%", "%%"},
      {"%alpha", "%alpha"},   {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(row.expanded, system.ExpandEnvironment(row.text)) << row.text;
}

TEST_F(PosixSystemTest, FindFirstTakesWildcardsAndIgnoresCase) {
  MakeFolder("C:\\Data\\Sub");
  // Ten bytes of content, so the size field can be checked.
  PutFile("C:\\Data\\Report.TXT", std::string(10, 'r'));
  PutFile("C:\\Data\\archive.zip", "z");
  FolderEntry entry;
  ASSERT_TRUE(system.FindFirst("c:\\data\\report.txt", entry));
  EXPECT_EQ("Report.TXT", entry.name);
  EXPECT_EQ(10u, entry.size);
  EXPECT_FALSE(entry.IsFolder());
  EXPECT_GT(entry.modified, 0u);
  ASSERT_TRUE(system.FindFirst("C:\\DATA\\*.zip", entry));
  EXPECT_EQ("archive.zip", entry.name);
  ASSERT_TRUE(system.FindFirst("C:\\Data\\s?b", entry));
  EXPECT_EQ("Sub", entry.name);
  EXPECT_TRUE(entry.IsFolder());
  EXPECT_FALSE(system.FindFirst("C:\\Data\\*.doc", entry));
  // A pattern that ends in a backslash names no entry, so nothing is found.
  EXPECT_FALSE(system.FindFirst("C:\\Data\\", entry));
  EXPECT_FALSE(system.FindFirst("Q:\\Data\\x", entry));
}

}  // namespace
}  // namespace orv
