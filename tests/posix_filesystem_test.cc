#include "platform/posix/posix_filesystem.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

namespace orv {
namespace {

class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvfsXXXXXX";
    root = mkdtemp(pattern);
    mkdir((root + "/Windows").c_str(), 0755);
    std::ofstream(root + "/Windows/Win.INI") << "data";
    fs.MapDrive('c', root);
  }
  void TearDown() override { std::system(("rm -rf " + root).c_str()); }
  std::string root;
  PosixFileSystem fs;
};

TEST_F(PosixFileSystemTest, WindowsPathsResolveWithoutRegardToCase) {
  EXPECT_EQ(root + "/Windows/Win.INI", fs.NativePath("C:\\WINDOWS\\win.ini"));
  EXPECT_TRUE(fs.FileExists("c:\\windows\\WIN.ini"));
  EXPECT_FALSE(fs.FileExists("C:\\Windows"));  // a folder is no file
  EXPECT_FALSE(fs.FileExists("D:\\Windows\\win.ini"));  // unmapped drive
  EXPECT_EQ(root + "/Windows/New.txt", fs.NativePath("C:\\windows\\New.txt"));
  EXPECT_EQ(root + "/etc", fs.NativePath("C:\\..\\..\\etc"));  // never above the drive root
  std::string data;
  ASSERT_TRUE(fs.ReadWholeFile("C:\\Windows\\Win.ini", data));
  EXPECT_EQ("data", data);
}

TEST_F(PosixFileSystemTest, ReplaceFileSwapsInTheNewContents) {
  ASSERT_TRUE(fs.ReplaceFile("C:\\Windows\\win.ini", "new"));
  std::string data;
  ASSERT_TRUE(fs.ReadWholeFile("C:\\Windows\\Win.INI", data));
  EXPECT_EQ("new", data);
  EXPECT_FALSE(fs.ReplaceFile("C:\\NoFolder\\x.ini", "x"));
  std::string untouched = "keep";
  EXPECT_FALSE(fs.ReadWholeFile("C:\\NoFolder\\x.ini", untouched));
  EXPECT_EQ("keep", untouched);
}

// The head of a large file is read without the rest; the size is the whole file's.
TEST_F(PosixFileSystemTest, ReadUnsharedReadsOnlyTheHead) {
  std::string bytes(5000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  std::ofstream(root + "/Windows/Big.exe", std::ios::binary) << bytes;
  std::string head = "old";
  uint64_t size = 0;
  ASSERT_TRUE(fs.ReadUnshared("C:\\windows\\big.EXE", 1600, head, size));
  EXPECT_EQ(bytes.substr(0, 1600), head);
  EXPECT_EQ(5000u, size);
  ASSERT_TRUE(fs.ReadUnshared("C:\\Windows\\Big.exe", 9000, head, size));
  EXPECT_EQ(bytes, head);
  ASSERT_TRUE(fs.ReadUnshared("C:\\Windows\\Big.exe", 0, head, size));
  EXPECT_EQ("", head);
  EXPECT_EQ(5000u, size);
  head = "keep";
  EXPECT_FALSE(fs.ReadUnshared("C:\\Windows\\None.exe", 1600, head, size));
  EXPECT_FALSE(fs.ReadUnshared("C:\\Windows", 1600, head, size));  // a folder is no file
  EXPECT_EQ("keep", head);
}

TEST_F(PosixFileSystemTest, RemovesFilesAndCreatesFolders) {
  EXPECT_TRUE(fs.RemoveFile("C:\\windows\\WIN.INI"));
  EXPECT_FALSE(fs.FileExists("C:\\Windows\\Win.INI"));
  EXPECT_TRUE(fs.RemoveFile("C:\\Windows\\Win.INI"));  // already gone
  EXPECT_FALSE(fs.RemoveFile("C:\\Windows"));           // a folder is no file

  EXPECT_TRUE(fs.CreateFolder("C:\\Logs"));
  EXPECT_TRUE(fs.CreateFolder("C:\\LOGS"));  // exists already
  struct stat st;
  EXPECT_EQ(0, stat((root + "/Logs").c_str(), &st));
  EXPECT_FALSE(fs.CreateFolder("C:\\No\\Parent"));
  std::ofstream(root + "/plain") << "x";
  EXPECT_FALSE(fs.CreateFolder("C:\\plain"));  // a file of that name
}

}  // namespace
}  // namespace orv
