/*
 * Tests TACFindinfile on a real temporary folder mapped as drive C, using a file system whose
 * unshared read fails for any path listed in inUse. Fingerprints, size and content search are
 * compared with what a direct read gives. A fingerprint of an in-use file comes from a copy, which
 * LongFingerprintOf treats differently, and no copy may be left in the temporary folder. The stop
 * callback reads stopFlag, so setting the flag makes a search give up.
 */
#include "scan/findinfile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "platform/posix/posix_filesystem.h"
#include "platform/posix/posix_system.h"
#include "scan/fingerprint.h"

namespace orv {
namespace {

// Files listed as in use refuse the unshared open, as a running program's do.
class InUseFileSystem : public PosixFileSystem {
 public:
  bool ReadUnshared(const std::string& path, size_t maxBytes, std::string& out, uint64_t& size) const override {
    // Paths are compared as passed in, in drive-letter form, so entries must be spelled exactly as
    // the finder is called.
    if (inUse.count(path)) return false;
    return PosixFileSystem::ReadUnshared(path, maxBytes, out, size);
  }
  std::set<std::string> inUse;
};

class FindInFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the X's in place, so the pattern must be a writable array rather than a
    // literal.
    char pattern[] = "/tmp/orvfindXXXXXX";
    root = mkdtemp(pattern);
    fs.MapDrive('C', root);
  }
  // Removes the whole tree, including anything the finder left there.
  void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }
  void Put(const std::string& name, const std::string& data) {
    std::ofstream(root + "/" + name, std::ios::binary) << data;
  }
  std::string root;
  InUseFileSystem fs;
  PosixSystem system{fs};
  int stopFlag = 0;
  // Declared after fs and system, so both are constructed before the finder takes them.
  TACFindinfile finder{fs, system, nullptr, [this] { return stopFlag != 0; }};
};

TEST_F(FindInFileTest, FilesInUseAreReadThroughACopy) {
  const std::string small(100, 'x');
  Put("small.exe", small);
  // Read directly, a 100-byte file is too small for a long fingerprint. The same file read through
  // a copy yields one.
  EXPECT_EQ("", finder.LongFingerprint("C:\\small.exe"));  // read directly: too small
  fs.inUse.insert("C:\\small.exe");
  EXPECT_EQ(LongFingerprintOf(small, true), finder.LongFingerprint("C:\\small.exe"));
  EXPECT_NE("", finder.LongFingerprint("C:\\small.exe"));
  EXPECT_FALSE(finder.Busy());

  std::string big(2000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  Put("big.exe", big);
  EXPECT_EQ(ShortFingerprintOf(big, 2000), finder.ShortFingerprint("C:\\big.exe"));
  fs.inUse.insert("C:\\big.exe");
  EXPECT_EQ(ShortFingerprintOf(big, 2000), finder.ShortFingerprint("C:\\big.exe"));
  EXPECT_EQ("", finder.ShortFingerprint("C:\\missing.exe"));

  uint64_t size = 0;
  ASSERT_TRUE(finder.FileSize("C:\\big.exe", size));
  EXPECT_EQ(2000u, size);
  EXPECT_FALSE(finder.FileSize("C:\\missing.exe", size));

  // No copies are left behind in the temporary folder.
  const std::string temp = fs.TempFolder();
  // Copies are recognised by the orv1 name prefix; grep -q exits nonzero when no such name is
  // listed.
  const std::string command = "ls '" + temp + "' | grep -q '^orv1'";
  EXPECT_NE(0, std::system(command.c_str()));
}

TEST_F(FindInFileTest, ContentCheck) {
  Put("page.htm", "<html><script src=evil.js></script>");
  EXPECT_TRUE(finder.ContentCheck("C:\\page.htm", "evil.js>"));
  // The position is just past the match: "evil.js>" starts at offset 18 and is 8 bytes long, which
  // gives 26.
  EXPECT_EQ(26u, finder.FoundPosition());
  EXPECT_TRUE(finder.ContentCheck("C:\\page.htm", "<html"));
  EXPECT_FALSE(finder.ContentCheck("C:\\page.htm", "absent"));
  fs.inUse.insert("C:\\page.htm");
  EXPECT_FALSE(finder.ContentCheck("C:\\page.htm", "<html"));  // a file in use is not searched
  fs.inUse.clear();
  // Any nonzero value stops the search, which then reports no match.
  stopFlag = 99;
  EXPECT_FALSE(finder.ContentCheck("C:\\page.htm", "<html"));
}

}  // namespace
}  // namespace orv
