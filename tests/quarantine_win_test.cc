// Quarantine archives against the real system: a file with attributes, values
// of several kinds and a hosts line go into an archive, are deleted and come
// back. Files live in a scratch folder below the temporary folder, registry
// values below HKEY_CURRENT_USER\Software\OrvaneTest\<unique>; both are
// deleted afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/zip/zipreader.h"
#include "helper/inprocess_helper.h"
#include "platform/system.h"
#include "remedy/exregistry.h"
#include "remedy/quarantine.h"
#include "tests/support/recording_host.h"

namespace orv {
namespace {

// Each test gets its own registry key and scratch folder, named from the process id and the tick
// count (for example "quarantine-4120-98765"), so that overlapping runs or remnants of earlier
// ones don't meet. A failed ASSERT in SetUp stops the test before its body runs.
class RealQuarantineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string unique = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
    key = "Software\\OrvaneTest\\quarantine-" + unique;
    // The folder ends with a backslash, so every path below is built by plain appending, as in
    // folder + "Data\\guard.dll".
    folder = fs.TempFolder() + "orvquarantine-" + unique + "\\";
    ASSERT_TRUE(fs.CreateFolder(folder));
    ASSERT_TRUE(fs.CreateFolder(folder + "Orvane"));
    ASSERT_TRUE(fs.CreateFolder(folder + "Data"));
  }
  // Results are ignored because a test may already have removed either one, or failed before
  // making it.
  void TearDown() override {
    // Clean-up: whatever stays is made anew by the next run.
    (void)registry.DeleteKeyTree(RegRoot::CurrentUser, key);
    (void)fs.RemoveFolderTree(folder);
  }

  // Both refer to the real machine, so every step below touches the live temporary folder and the
  // current user's registry hive.
  FileSystem& fs = MachineFileSystem();
  Registry& registry = MachineRegistry();
  std::string key, folder;
};

TEST_F(RealQuarantineTest, FilesValuesAndHostsLinesComeBackAsTheyWere) {
  const std::string file = folder + "Data\\guard.dll";
  const std::string nested = folder + "Data\\Sub\\Deep\\inner.dat";
  const std::string unarchived = folder + "Data\\Sub\\notarchived.txt";
  const std::string hosts = folder + "hosts";
  std::string bytes;
  // The byte at position i is (i * 7919) & 0xFF, e.g. i = 1 gives 239, so the 3000 bytes cover
  // many values instead of one repeated character.
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>((i * 7919) & 0xFF);
  ASSERT_TRUE(fs.ReplaceFile(file, bytes));
  ASSERT_TRUE(fs.CreateFolder(folder + "Data\\Sub"));
  ASSERT_TRUE(fs.CreateFolder(folder + "Data\\Sub\\Deep"));
  // The explicit length of 3 keeps the leading zero byte, where a plain C string would end.
  ASSERT_TRUE(fs.ReplaceFile(nested, std::string("\0\x01\x02", 3)));
  // A file without the archive attribute is stored like any other.
  ASSERT_TRUE(fs.ReplaceFile(unarchived, "stored all the same"));
  ASSERT_TRUE(fs.SetAttributes(unarchived, kAttrReadOnly));
  ASSERT_TRUE(fs.ReplaceFile(hosts, "127.0.0.1       localhost\r\n"));
  // The same four-bit mask is applied when the restored attributes are read back, so bits outside
  // it don't affect the comparison.
  const uint32_t attributes = kAttrArchive | kAttrHidden | kAttrSystem | kAttrReadOnly;
  ASSERT_TRUE(fs.SetAttributes(file, attributes));

  // The final true lets OpenKey create the missing test key; the reopen after restore passes false
  // with read access, so it only succeeds if restore recreated the key.
  auto k = registry.OpenKey(RegRoot::CurrentUser, key, kKeyAllAccess, true);
  ASSERT_TRUE(k);
  // 19 bytes are the 18 visible characters plus the terminating zero, so the round trip also
  // checks that the terminator is kept.
  const std::string expand("%SystemRoot%\\x.dll\0", 19);
  const std::string binary("\0\xff\x10\x80", 4);
  ASSERT_EQ(kRegOk, k->SetValue("Expand", kRegExpandSz, expand));
  ASSERT_EQ(kRegOk, k->SetValue("Binary", kRegBinary, binary));
  ASSERT_EQ(kRegOk, k->SetValue("Number", kRegDword, RegDwordData(0x12345678)));
  // Closing the handle here means the test holds no open handle on the key while it is archived
  // and later deleted with DeleteKeyTree.
  k.reset();

  InProcessHelper helper(MachineSystem(), fs, registry);
  test::RecordingHost host;
  TextTable texts;
  // The hosts path is the scratch copy made above, so restore appends to that file and not to the
  // system's own hosts file; the archive lands in "Quarantine" below the "Orvane" root given here.
  QuarantineContext ctx{fs,   registry,          helper, MachineSystem(), texts, host,
                        host, folder + "Orvane", hosts,  false,           {"Unknown"}};
  // Four targets: guard.dll named directly; the Sub folder, which brings Deep\\inner.dat and the
  // read-only notarchived.txt along; the registry key with its three values; and one hosts line.
  tbotlist objects;
  tbot t;
  t.ObjType = kFile;
  t.Location = folder + "Data\\";
  t.Match = "guard.dll";
  objects.AddCopy(t);
  t = tbot();
  t.ObjType = kFolder;
  t.Location = folder + "Data\\Sub";
  objects.AddCopy(t);
  t = tbot();
  t.ObjType = kRegKey;
  t.RootKey = kCurrentUser;
  t.Location = key;
  objects.AddCopy(t);
  t = tbot();
  // Location holds the line with a single space, while the line expected after restore is more
  // widely spaced, so restore writes the line in its own layout rather than copying Location back.
  t.ObjType = kHostsFile;
  t.Location = "10.0.0.9 tracker.test";
  t.ValueName = "tracker.test";
  t.Match = "10.0.0.9";
  objects.AddCopy(t);
  WriteQuarantineArchive(ctx, "auto-quarantine- 13-12-2026 18-00-00", objects);
  const std::string archive = folder + "Orvane\\Quarantine\\auto-quarantine- 13-12-2026 18-00-00.bckp";
  ASSERT_TRUE(fs.FileExists(archive));

  // What removal does.
  ASSERT_TRUE(fs.ClearAttributes(file));
  // Read-only attributes are cleared first so that removing the tree is not blocked by read-only
  // files.
  ASSERT_TRUE(fs.ClearAttributes(unarchived));
  ASSERT_TRUE(fs.RemoveFolderTree(folder + "Data"));
  ASSERT_FALSE(fs.FileExists(file));
  ASSERT_EQ(kRegOk, registry.DeleteKeyTree(RegRoot::CurrentUser, key));
  // The hosts file is put back to its single line and made read-only, so restore has to append
  // despite the attribute, which must still be set afterwards.
  ASSERT_TRUE(fs.ReplaceFile(hosts, "127.0.0.1       localhost\r\n"));
  ASSERT_TRUE(fs.SetAttributes(hosts, kAttrReadOnly));

  ASSERT_TRUE(RestoreArchive(ctx, archive, "13.12.2026"));
  std::string back;
  ASSERT_TRUE(fs.ReadWholeFile(file, back));
  EXPECT_EQ(bytes, back);
  uint32_t now = 0;
  ASSERT_TRUE(fs.GetAttributes(file, now));
  EXPECT_EQ(attributes, now & (kAttrArchive | kAttrHidden | kAttrSystem | kAttrReadOnly));
  ASSERT_TRUE(fs.ReadWholeFile(nested, back));
  EXPECT_EQ(std::string("\0\x01\x02", 3), back);
  ASSERT_TRUE(fs.ReadWholeFile(unarchived, back));
  EXPECT_EQ("stored all the same", back);
  ASSERT_TRUE(fs.ReadWholeFile(hosts, back));
  // The restored line comes after the existing one and ends in CRLF like it.
  EXPECT_EQ("127.0.0.1       localhost\r\n10.0.0.9      tracker.test\r\n", back);
  ASSERT_TRUE(fs.GetAttributes(hosts, now));
  EXPECT_TRUE(now & kAttrReadOnly);

  k = registry.OpenKey(RegRoot::CurrentUser, key, kKeyRead, false);
  ASSERT_TRUE(k);
  // Each value is checked for kind and exact bytes, including the expand string's terminator and
  // the zero and high bytes of the binary value.
  const std::pair<const char*, std::pair<uint32_t, std::string>> values[] = {
      {"Expand", {kRegExpandSz, expand}},
      {"Binary", {kRegBinary, binary}},
      {"Number", {kRegDword, RegDwordData(0x12345678)}}};
  for (const auto& v : values) {
    uint32_t kind = 0;
    std::string data;
    ASSERT_EQ(kRegOk, k->QueryValue(v.first, kind, data)) << v.first;
    EXPECT_EQ(v.second.first, kind) << v.first;
    EXPECT_EQ(v.second.second, data) << v.first;
  }
  k.reset();
  // Clean-up: the tear-down deletes them.
  (void)fs.ClearAttributes(file);
  (void)fs.ClearAttributes(hosts);
}

// A folder holds the archive's target name, so the final move fails; the call must throw, and
// afterwards no entry named blocked may exist under Orvane\\Cache and no archive may be listed.
TEST_F(RealQuarantineTest, AnArchiveThatCannotBeMovedIntoPlaceIsNotLeftHalfWritten) {
  InProcessHelper helper(MachineSystem(), fs, registry);
  test::RecordingHost host;
  TextTable texts;
  // An empty hosts path is enough here, since only a file is archived.
  QuarantineContext ctx{fs, registry, helper, MachineSystem(), texts, host, host, folder + "Orvane", "", false, {"Unknown"}};
  ASSERT_TRUE(fs.ReplaceFile(folder + "Data\\x.txt", "x"));
  tbotlist objects;
  tbot t;
  t.ObjType = kFile;
  t.Location = folder + "Data\\";
  t.Match = "x.txt";
  objects.AddCopy(t);
  // A folder where the archive should go: the rename cannot replace it.
  ASSERT_TRUE(fs.CreateFolder(folder + "Orvane\\Quarantine"));
  ASSERT_TRUE(fs.CreateFolder(folder + "Orvane\\Quarantine\\blocked.bckp"));
  EXPECT_THROW(WriteQuarantineArchive(ctx, "blocked", objects), std::exception);
  EXPECT_FALSE(fs.FileExists(folder + "Orvane\\Cache\\blocked"));
  // The blocking folder itself is not counted as an archive.
  EXPECT_TRUE(ListArchives(fs, folder + "Orvane\\Quarantine").entries.empty());
}

}  // namespace
}  // namespace orv
