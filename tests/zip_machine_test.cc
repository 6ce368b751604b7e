// Zip extraction onto the native file system, with drive C mapped onto a
// scratch folder: folders created on the way, full paths restored, files
// replaced, and a file standing where a folder must go.
#include <gtest/gtest.h>

#include "core/zip/zipreader.h"
#include "core/zip/zipwriter.h"
#include "tests/posix_machine.h"

namespace orv {
namespace {

using ZipMachineTest = test::PosixMachine;

TEST_F(ZipMachineTest, RestoresFullPathsAndExtractsIntoFolders) {
  ZipWriter zip;
  ASSERT_TRUE(zip.Add("C:\\Program Files\\Quill\\bin\\qbar.dll", "MZ quill"));
  ASSERT_TRUE(zip.Add("C:\\WINDOWS\\hosts.sav", "127.0.0.1 quill.test"));
  ZipReader reader;
  ASSERT_EQ(ZipOpenStatus::kOk, reader.Open(zip.Bytes()));
  PutFile("C:\\WINDOWS\\hosts.sav", "older");

  ZipExtractOptions full(4194304);
  full.paths = ZipPaths::kFullPaths;
  EXPECT_TRUE(reader.ExtractAll(fs, "", full).Complete());
  std::string data;
  ASSERT_TRUE(fs.ReadWholeFile("C:\\program files\\quill\\BIN\\qbar.dll", data));
  EXPECT_EQ("MZ quill", data);
  ASSERT_TRUE(fs.ReadWholeFile("C:\\WINDOWS\\hosts.sav", data));
  EXPECT_EQ("127.0.0.1 quill.test", data);

  // Into a folder that does not exist yet; then with a file in the way of a folder.
  ZipWriter relative;
  ASSERT_TRUE(relative.Add("a\\b\\c.txt", "deep"));
  ASSERT_TRUE(relative.Add("Blocked\\x.txt", "x"));
  ASSERT_EQ(ZipOpenStatus::kOk, reader.Open(relative.Bytes()));
  EXPECT_EQ(ZipMemberStatus::kOk,
            reader.ExtractMember(0, fs, "C:\\Cache", ZipExtractOptions(100)).status);
  ASSERT_TRUE(fs.ReadWholeFile("C:\\Cache\\a\\b\\c.txt", data));
  EXPECT_EQ("deep", data);
  PutFile("C:\\WINDOWS\\Blocked", "a file");
  EXPECT_EQ(ZipMemberStatus::kWriteFailed,
            reader.ExtractMember(1, fs, "C:\\WINDOWS", ZipExtractOptions(100)).status);
}

}  // namespace
}  // namespace orv
