/*
 * Checks PosixFileSystem, which maps Windows drive paths onto a native folder. Each test gets a
 * fresh folder under /tmp, mapped as drive C, with a Windows/Win.INI file in it. The tests call fs
 * with Windows-style paths and then check the native files with plain POSIX calls. They cover
 * lookup without regard to case, paths that climb above the drive root, refusal to act through
 * symbolic links (zip extraction included), attribute bits the native mode cannot hold, whole-file
 * and head-only reads, and creation and removal.
 */
#include "platform/posix/posix_filesystem.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/zip/zipreader.h"
#include "core/zip/zipwriter.h"

namespace orv {
namespace {

// Gives each test its own scratch drive, built in SetUp and removed in TearDown.
class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable array rather than
    // a string literal; root keeps a copy of the resulting name.
    char pattern[] = "/tmp/orvfsXXXXXX";
    root = mkdtemp(pattern);
    mkdir((root + "/Windows").c_str(), 0755);
    // The folder and file are created in mixed case (Windows, Win.INI) so the tests can look them
    // up under other spellings.
    std::ofstream(root + "/Windows/Win.INI") << "data";
    // The drive is mapped as lower-case c while the tests name it both C: and c:, so the drive
    // letter is matched without case as well.
    fs.MapDrive('c', root);
  }
  // Removes the whole scratch tree through the shell, together with any links and files the tests
  // left behind.
  void TearDown() override { std::system(("rm -rf " + root).c_str()); }
  // Native path of the scratch folder behind drive C.
  std::string root;
  PosixFileSystem fs;
};

TEST_F(PosixFileSystemTest, WindowsPathsResolveWithoutRegardToCase) {
  // NativePath gives the spelling found on disk, so C:\WINDOWS\win.ini resolves to
  // root/Windows/Win.INI.
  EXPECT_EQ(root + "/Windows/Win.INI", fs.NativePath("C:\\WINDOWS\\win.ini"));
  EXPECT_TRUE(fs.FileExists("c:\\windows\\WIN.ini"));
  EXPECT_FALSE(fs.FileExists("C:\\Windows"));  // a folder is no file
  EXPECT_FALSE(fs.FileExists("D:\\Windows\\win.ini"));  // unmapped drive
  // For a name not yet on disk, the existing folder takes the disk's spelling and the new last
  // part keeps the caller's.
  EXPECT_EQ(root + "/Windows/New.txt", fs.NativePath("C:\\windows\\New.txt"));
  // Each .. at the drive root is dropped, so C:\..\..\etc lands on root/etc and not on the
  // system's /etc.
  EXPECT_EQ(root + "/etc", fs.NativePath("C:\\..\\..\\etc"));  // never above the drive root
  std::string data;
  ASSERT_TRUE(fs.ReadWholeFile("C:\\Windows\\Win.ini", data));
  EXPECT_EQ("data", data);
}

// Reads a native file whole without going through fs, so the tests see what actually reached the
// disk.
std::string Contents(const std::string& native) {
  std::ifstream in(native);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(PosixFileSystemTest, NothingIsWrittenThroughALinkBelowTheDrive) {
  // outside sits beside Windows in the scratch root and holds victim, the file the links below
  // point at.
  mkdir((root + "/outside").c_str(), 0755);
  std::ofstream(root + "/outside/victim") << "victim";
  ASSERT_EQ(0, symlink((root + "/outside").c_str(), (root + "/Windows/Linked").c_str()));
  // A link named like the temporary file of a write.
  ASSERT_EQ(0, symlink((root + "/outside/victim").c_str(), (root + "/Windows/new.txt.tmp~").c_str()));
  ASSERT_EQ(0, symlink((root + "/outside/victim").c_str(), (root + "/Windows/alias").c_str()));
  // Pins victim's mode at 0644, so the stat check further down can tell whether an attribute call
  // reached it through alias.
  chmod((root + "/outside/victim").c_str(), 0644);

  // The write succeeds even though new.txt.tmp~ is a link, and it leaves a plain file holding new;
  // victim is checked as unchanged further down.
  EXPECT_TRUE(fs.ReplaceFile("C:\\Windows\\new.txt", "new"));
  EXPECT_EQ("new", Contents(root + "/Windows/new.txt"));
  // Both an existing file and a new name behind the folder link are refused.
  for (const char* path : {"C:\\Windows\\Linked\\victim", "C:\\Windows\\Linked\\fresh"})
    EXPECT_FALSE(fs.ReplaceFile(path, "through")) << path;
  EXPECT_FALSE(fs.CreateFolder("C:\\Windows\\Linked\\dir"));
  EXPECT_FALSE(fs.RemoveFile("C:\\Windows\\Linked\\victim"));
  EXPECT_FALSE(fs.RenameFile("C:\\Windows\\Win.ini", "C:\\Windows\\Linked\\victim"));
  EXPECT_FALSE(fs.SetAttributes("C:\\Windows\\Linked\\victim", kAttrReadOnly));
  // The mode of a link's target never changes.
  EXPECT_FALSE(fs.SetAttributes("C:\\Windows\\alias", kAttrReadOnly));
  EXPECT_FALSE(fs.ClearAttributes("C:\\Windows\\alias"));
  struct stat st;
  // Mode and contents of victim are read natively to show that none of the refused calls changed
  // them.
  ASSERT_EQ(0, stat((root + "/outside/victim").c_str(), &st));
  EXPECT_EQ(0644u, st.st_mode & 0777);
  EXPECT_EQ("victim", Contents(root + "/outside/victim"));
  EXPECT_FALSE(fs.DirectoryExists("C:\\outside\\dir"));
  uint32_t attributes = 0;
  // GetAttributes describes the link itself: a folder link reports as a directory that is also a
  // reparse point.
  ASSERT_TRUE(fs.GetAttributes("C:\\Windows\\Linked", attributes));
  EXPECT_EQ(uint32_t{kAttrDirectory | kAttrReparsePoint}, attributes);

  // Extraction below a folder with a link in it: the link is not followed,
  // whether the folder is a drive's or a native one.
  ZipWriter zip;
  // The first two members reach through Linked; only plain.txt lies in an ordinary folder.
  ASSERT_TRUE(zip.Add("Linked/victim", "from the archive"));
  ASSERT_TRUE(zip.Add("Linked/fresh", "from the archive"));
  ASSERT_TRUE(zip.Add("plain.txt", "plain"));
  ZipReader reader;
  ASSERT_EQ(ZipOpenStatus::kOk, reader.Open(zip.Bytes()));
  // The same archive is extracted twice, into the drive path and into the native path of the same
  // folder; plain.txt is written again the second time and still reports kOk.
  for (const std::string& folder : {std::string("C:\\Windows"), root + "/Windows"}) {
    const ZipExtractReport report = reader.ExtractAll(fs, folder, ZipExtractOptions(1000));
    // Members are reported in archive order, so indexes 0 and 1 are the linked ones and index 2 is
    // plain.txt.
    ASSERT_EQ(3u, report.members.size());
    EXPECT_EQ(ZipMemberStatus::kLinkInPath, report.members[0].status) << folder;
    EXPECT_EQ(ZipMemberStatus::kLinkInPath, report.members[1].status) << folder;
    EXPECT_EQ(ZipMemberStatus::kOk, report.members[2].status) << folder;
  }
  EXPECT_EQ("victim", Contents(root + "/outside/victim"));
  // A nonzero result from access shows that fresh was never created inside outside.
  EXPECT_NE(0, access((root + "/outside/fresh").c_str(), F_OK));
}

// Hidden and system, which a POSIX mode cannot hold, are kept by fs itself, while read-only is
// mapped onto the mode's write bits.
TEST_F(PosixFileSystemTest, RemembersTheBitsNativeFilesCannotHold) {
  std::ofstream(root + "/Windows/Other.txt") << "x";
  mkdir((root + "/Windows/Sub").c_str(), 0755);
  ASSERT_TRUE(fs.SetAttributes("C:\\Windows\\Win.ini", kAttrHidden | kAttrSystem | kAttrReadOnly));
  ASSERT_TRUE(fs.SetAttributes("C:\\Windows\\Sub", kAttrHidden));
  struct stat st;
  ASSERT_EQ(0, stat((root + "/Windows/Win.INI").c_str(), &st));
  // All three write bits are cleared, not only the owner's.
  EXPECT_EQ(0u, st.st_mode & 0222) << "read-only is held by the mode";

  // Read back under any spelling, with read-only from the mode; nobody's
  // file keeps the archive bit, a folder its folder bit.
  const struct {
    const char* path;
    uint32_t attributes;
  } cases[] = {
      {"c:\\WINDOWS\\win.INI", kAttrHidden | kAttrSystem | kAttrReadOnly},
      {"C:\\Windows\\Sub\\", kAttrDirectory | kAttrHidden},
      {"C:\\Windows\\Other.txt", kAttrArchive},
      {"C:\\Windows", kAttrDirectory},
  };
  // A plain file with no stored bits reports archive alone; a folder reports the directory bit
  // plus whatever bits were stored for it.
  for (const auto& c : cases) {
    uint32_t attributes = 0;
    ASSERT_TRUE(fs.GetAttributes(c.path, attributes)) << c.path;
    EXPECT_EQ(c.attributes, attributes) << c.path;
  }
  std::vector<FolderEntry> entries;
  // The checks below depend on the order Other.txt, Sub, Win.INI; a count of three means no . or
  // .. entries are listed.
  ASSERT_TRUE(fs.ListFolder("C:\\Windows", entries));
  ASSERT_EQ(3u, entries.size());
  EXPECT_EQ(kAttrArchive, entries[0].attributes) << entries[0].name;
  EXPECT_EQ(kAttrDirectory | kAttrHidden, entries[1].attributes) << entries[1].name;
  EXPECT_EQ(kAttrHidden | kAttrSystem | kAttrReadOnly, entries[2].attributes) << entries[2].name;

  // The mode alone, once the bits are cleared: read-only goes with it.
  ASSERT_TRUE(fs.ClearAttributes("C:\\Windows\\Win.ini"));
  uint32_t attributes = 0;
  ASSERT_TRUE(fs.GetAttributes("C:\\Windows\\Win.ini", attributes));
  EXPECT_EQ(kAttrArchive, attributes);

  // A renamed file takes its bits along; a removed one leaves none behind.
  ASSERT_TRUE(fs.SetAttributes("C:\\Windows\\Win.ini", kAttrHidden));
  ASSERT_TRUE(fs.RenameFile("C:\\Windows\\Win.ini", "C:\\Windows\\Moved.ini"));
  ASSERT_TRUE(fs.GetAttributes("C:\\Windows\\Moved.ini", attributes));
  EXPECT_EQ(kAttrHidden, attributes);
  // Removing the file and then recreating it under the same name yields archive alone, so the
  // stored hidden bit went away with the file and is not attached again by name.
  ASSERT_TRUE(fs.RemoveFile("C:\\Windows\\Moved.ini"));
  ASSERT_TRUE(fs.ReplaceFile("C:\\Windows\\Moved.ini", "again"));
  ASSERT_TRUE(fs.GetAttributes("C:\\Windows\\Moved.ini", attributes));
  EXPECT_EQ(kAttrArchive, attributes);
  // The same holds for a folder tree: Sub comes back without its hidden bit.
  ASSERT_TRUE(fs.RemoveFolderTree("C:\\Windows\\Sub"));
  ASSERT_TRUE(fs.CreateFolder("C:\\Windows\\Sub"));
  ASSERT_TRUE(fs.GetAttributes("C:\\Windows\\Sub", attributes));
  EXPECT_EQ(kAttrDirectory, attributes);
}

TEST_F(PosixFileSystemTest, ReplaceFileSwapsInTheNewContents) {
  // The lower-case name replaces the existing Win.INI rather than creating a second file, as the
  // read-back under the disk spelling shows.
  ASSERT_TRUE(fs.ReplaceFile("C:\\Windows\\win.ini", "new"));
  std::string data;
  ASSERT_TRUE(fs.ReadWholeFile("C:\\Windows\\Win.INI", data));
  EXPECT_EQ("new", data);
  EXPECT_FALSE(fs.ReplaceFile("C:\\NoFolder\\x.ini", "x"));
  std::string untouched = "keep";
  // A failed read leaves the output string as it was.
  EXPECT_FALSE(fs.ReadWholeFile("C:\\NoFolder\\x.ini", untouched));
  EXPECT_EQ("keep", untouched);
}

// The head of a large file is read without the rest; the size is the whole file's.
TEST_F(PosixFileSystemTest, ReadUnsharedReadsOnlyTheHead) {
  std::string bytes(5000, '\0');
  // Each byte holds i*7 cut down to char, so a short or shifted read would not match the expected
  // bytes.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  std::ofstream(root + "/Windows/Big.exe", std::ios::binary) << bytes;
  std::string head = "old";
  uint64_t size = 0;
  // Only the first 1600 bytes come back, while size still reports the whole 5000.
  ASSERT_TRUE(fs.ReadUnshared("C:\\windows\\big.EXE", 1600, head, size));
  EXPECT_EQ(bytes.substr(0, 1600), head);
  EXPECT_EQ(5000u, size);
  // A limit larger than the file returns the whole file.
  ASSERT_TRUE(fs.ReadUnshared("C:\\Windows\\Big.exe", 9000, head, size));
  EXPECT_EQ(bytes, head);
  // A zero limit yields an empty head but still fills in size.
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
  // Removing a file that is already gone counts as success.
  EXPECT_TRUE(fs.RemoveFile("C:\\Windows\\Win.INI"));  // already gone
  EXPECT_FALSE(fs.RemoveFile("C:\\Windows"));           // a folder is no file

  EXPECT_TRUE(fs.CreateFolder("C:\\Logs"));
  // A folder that already exists, under any case, also counts as created.
  EXPECT_TRUE(fs.CreateFolder("C:\\LOGS"));  // exists already
  struct stat st;
  EXPECT_EQ(0, stat((root + "/Logs").c_str(), &st));
  // Only the last level is created; a missing parent makes the call fail.
  EXPECT_FALSE(fs.CreateFolder("C:\\No\\Parent"));
  std::ofstream(root + "/plain") << "x";
  EXPECT_FALSE(fs.CreateFolder("C:\\plain"));  // a file of that name
}

}  // namespace
}  // namespace orv
