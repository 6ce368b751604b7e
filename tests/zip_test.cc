/*
 * Tests zip member-name sanitising, the ZipWriter byte layout and its refusals, and ZipReader's
 * opening, per-member checks, size and ratio limits, piecewise I/O and extraction reports. All run
 * against in-memory file systems from the test fakes. HelloArchive gives a fixed byte image that
 * tests copy and patch at known offsets to produce each kind of damage; larger archives come from
 * ZipWriter and are patched at offsets found with find. Le32, Patch16 and Patch32 write
 * little-endian fields, the byte order the ZIP format uses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/zip/zipnames.h"
#include "core/zip/zipreader.h"
#include "core/zip/zipwriter.h"
#include "tests/support/fakes.h"

namespace orv {
namespace {

using test::MemoryFileSystem;

// Low byte first, so 5 becomes the four bytes 5, 0, 0, 0.
std::string Le32(uint32_t v) {
  return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
// Overwrites two bytes in place; `at + 1` must already lie inside `b`.
void Patch16(std::string& b, size_t at, uint16_t v) {
  b[at] = char(v);
  b[at + 1] = char(v >> 8);
}
// Replaces exactly four bytes, so the archive keeps its length and every other offset stays valid.
void Patch32(std::string& b, size_t at, uint32_t v) { b.replace(at, 4, Le32(v)); }
void ReplaceAll(std::string& b, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a `to` containing `from` is not rescanned; with
  // equal lengths, as HostileArchive uses, no offset in the archive moves.
  for (size_t at = b.find(from); at != std::string::npos; at = b.find(from, at + to.size()))
    b.replace(at, from.size(), to);
}

// The archive our writer makes of member "a.txt" holding "hello", modified
// 9 February 2003 08:07:06. Layout: local header at 0 (name at 30, data at
// 35), central record at 40, end record at 91.
std::string HelloArchive() {
  const std::string crc = Le32(0x3610A686);
  const std::string stamp("\xE3\x40\x49\x2E", 4);  // 08:07:06, 2003-02-09
  // Pieces follow the layout above: local header and name, the data, the central record, then the
  // end record. Its size 51 is 91 - 40, the length of the central record, and 40 is its offset.
  return std::string("PK\3\4\x0A\0\0\0\0\0", 10) + stamp + crc + Le32(5) + Le32(5) +
         std::string("\5\0\0\0", 4) + "a.txt" + "hello" +
         std::string("PK\1\2\x14\0\x0A\0\0\0\0\0", 12) + stamp + crc + Le32(5) + Le32(5) +
         std::string("\5\0\0\0\0\0\0\0\0\0", 10) + Le32(0x20) + Le32(0) + "a.txt" +
         std::string("PK\5\6\0\0\0\0\1\0\1\0", 12) + Le32(51) + Le32(40) + std::string("\0\0", 2);
}

// The same moment the stamp in HelloArchive encodes, so the writer's output can be compared byte
// for byte.
CivilTime HelloTime() {
  CivilTime t;
  t.year = 2003, t.month = 2, t.day = 9, t.hour = 8, t.minute = 7, t.second = 6;
  return t;
}

TEST(ZipNamesTest, MemberNamesBecomeSafePaths) {
  struct Case {
    const char* name;
    const char* relative;  // nullptr: refused
    const char* full;      // nullptr: refused
  };
  // Relative paths refuse drives, roots, UNC prefixes, any "..", odd dot segments, streams,
  // control and wildcard characters, and device names with or without an extension in any case,
  // while "console" and "com10" pass. Full paths accept only drive-letter absolute names. Both
  // accept either slash, drop "." and empty segments and a trailing separator, and emit
  // backslashes.
  const Case cases[] = {
      {"a.txt", "a.txt", nullptr},
      {"dir/sub\\file.exe", "dir\\sub\\file.exe", nullptr},
      {"dir/", "dir", nullptr},
      {"./a//b/.", "a\\b", nullptr},
      {"C:/Program Files/x.exe", nullptr, "C:\\Program Files\\x.exe"},
      {"c:\\dir\\", nullptr, "c:\\dir"},
      {"", nullptr, nullptr},
      {"/", nullptr, nullptr},
      {"..", nullptr, nullptr},
      {"../evil", nullptr, nullptr},
      {"a/../../evil", nullptr, nullptr},
      {"a\\..\\b", nullptr, nullptr},
      {"C:/a/../../evil", nullptr, nullptr},
      {"a/.. /b", nullptr, nullptr},
      {"a/.../b", nullptr, nullptr},
      {"/etc/passwd", nullptr, nullptr},
      {"\\evil", nullptr, nullptr},
      {"\\\\server\\share\\f", nullptr, nullptr},
      {"C:evil", nullptr, nullptr},
      {"C:", nullptr, nullptr},
      {"C:/", nullptr, nullptr},
      {"1:/a", nullptr, nullptr},
      {"a.txt:stream", nullptr, nullptr},
      {"C:/a.txt:stream", nullptr, nullptr},
      {"a\tb", nullptr, nullptr},
      {"a*b", nullptr, nullptr},
      {"dir/NUL", nullptr, nullptr},
      {"con.txt", nullptr, nullptr},
      {"C:/x/Com1", nullptr, nullptr},
      {"lpt9.log", nullptr, nullptr},
      {"console.txt", "console.txt", nullptr},
      {"com10", "com10", nullptr},
      {"caf\xE9.txt", "caf\xE9.txt", nullptr},
  };
  for (const Case& c : cases) {
    // Both outputs start as "unchanged" so each case also proves a refused name leaves its output
    // untouched.
    std::string relative = "unchanged", full = "unchanged";
    EXPECT_EQ(c.relative != nullptr, SafeRelativeMemberPath(c.name, relative)) << c.name;
    EXPECT_EQ(c.relative ? c.relative : "unchanged", relative) << c.name;
    EXPECT_EQ(c.full != nullptr, FullMemberPath(c.name, full)) << c.name;
    EXPECT_EQ(c.full ? c.full : "unchanged", full) << c.name;
  }
  // The reverse direction turns backslashes into forward slashes and keeps the drive.
  EXPECT_EQ("C:/dir/file.exe", MemberNameForPath("C:\\dir\\file.exe"));
}

TEST(ZipWriterTest, WritesTheLayoutByteForByte) {
  // An empty writer still produces a 22-byte end record: the signature followed by zeros.
  EXPECT_EQ(std::string("PK\5\6", 4) + std::string(18, '\0'), ZipWriter().Bytes());

  ZipWriter zip;
  // The explicit time makes the output reproducible for the byte comparison.
  ASSERT_TRUE(zip.Add("a.txt", "hello", HelloTime()));
  EXPECT_EQ(HelloArchive(), zip.Bytes());

  MemoryFileSystem fs;
  ASSERT_TRUE(zip.WriteTo(fs, "C:\\q\\a.zip"));
  std::string written;
  ASSERT_TRUE(fs.ReadWholeFile("C:\\q\\a.zip", written));
  EXPECT_EQ(HelloArchive(), written);
}

TEST(ZipWriterTest, RefusesNamesTheReaderWouldNotExtract) {
  MemoryFileSystem fs;
  fs.Put("C:\\dir\\f.exe", "MZ");
  fs.Put("dir\\rel.exe", "MZ");
  ZipWriter zip;
  // Each refused name leaves the writer unchanged; the final checks confirm nothing was added,
  // since the bytes remain the bare 22-byte end record.
  for (const char* name : {"", "../x", "dir/", "/abs", "C:", "C:rel", "a:b"})
    EXPECT_FALSE(zip.Add(name, "x")) << name;
  EXPECT_FALSE(zip.AddFolder("a/../.."));
  // AddFileWithFullPath needs a drive-letter path and an existing file; AddFile still refuses an
  // unsafe member name even when the source file exists.
  EXPECT_FALSE(zip.AddFileWithFullPath(fs, "dir\\rel.exe"));  // no drive
  EXPECT_FALSE(zip.AddFileWithFullPath(fs, "C:\\dir\\missing.exe"));
  EXPECT_FALSE(zip.AddFile(fs, "C:\\dir\\f.exe", "..\\f.exe"));
  EXPECT_EQ(0u, zip.Count());
  EXPECT_EQ(22u, zip.Bytes().size());
}

TEST(ZipWriterTest, RoundTripsThroughTheReader) {
  MemoryFileSystem fs;
  std::string text, noise;
  for (int i = 0; i < 500; ++i) text += "line " + std::to_string(i % 7) + "\r\n";
  uint32_t seed = 12345;
  // A fixed seed makes the noise identical on every run.
  for (int i = 0; i < 3000; ++i) noise += char((seed = seed * 1103515245 + 12345) >> 24);
  fs.Put("C:\\Program Files\\Quill\\qbar.dll", text);
  fs.Put("C:\\Program Files\\Quill\\noise.bin", noise);

  ZipWriter zip;
  ASSERT_TRUE(zip.AddFileWithFullPath(fs, "C:\\Program Files\\Quill\\qbar.dll"));
  ASSERT_TRUE(zip.AddFile(fs, "C:\\Program Files\\Quill\\noise.bin", "data\\noise.bin"));
  ASSERT_TRUE(zip.AddFolder("data\\empty"));
  ASSERT_TRUE(zip.Add("empty.txt", ""));

  ZipReader reader;
  ASSERT_EQ(ZipOpenStatus::kOk, reader.Open(zip.Bytes()));
  const std::vector<ZipMember>& m = reader.Members();
  // Members come back in the order they were added.
  ASSERT_EQ(4u, m.size());
  struct Want {
    const char* name;
    const std::string& data;
    uint16_t method;
    bool folder;
  };
  const std::string none;
  // Per the expected methods, the repetitive text is deflated (8) while the noise, the folder and
  // the empty file are stored (0); folder names end in '/'.
  const Want want[] = {{"C:/Program Files/Quill/qbar.dll", text, 8, false},
                       {"data/noise.bin", noise, 0, false},
                       {"data/empty/", none, 0, true},
                       {"empty.txt", none, 0, false}};
  for (size_t i = 0; i < m.size(); ++i) {
    EXPECT_EQ(want[i].name, m[i].name);
    EXPECT_EQ(want[i].method, m[i].method) << m[i].name;
    EXPECT_EQ(want[i].folder, m[i].folder) << m[i].name;
    EXPECT_EQ(want[i].data.size(), m[i].size) << m[i].name;
    std::string data;
    // Each member is extracted with a 1 MiB limit, well above every size here.
    EXPECT_EQ(ZipMemberStatus::kOk, reader.ExtractToMemory(i, 1 << 20, data)) << m[i].name;
    EXPECT_EQ(want[i].data, data) << m[i].name;
  }
  EXPECT_LT(m[0].compressedSize, text.size() / 10);
  EXPECT_EQ(2, m[0].flags & 6);  // marked as maximum compression
}

TEST(ZipReaderTest, DamagedDirectoriesAreRefusedAsAWhole) {
  struct Case {
    const char* what;
    size_t at;  // offset of a 16- or 32-bit field to patch
    int width;
    uint32_t value;
    ZipOpenStatus want;
  };
  // Every offset lies in the end record (bytes 91 to 112 of HelloArchive). Open rejects the whole
  // archive, and Members stays empty rather than partly listed.
  const Case cases[] = {
      {"directory offset inside a record", 107, 32, 41, ZipOpenStatus::kDamaged},
      {"directory size short of its record", 103, 32, 50, ZipOpenStatus::kDamaged},
      {"directory size past the end record", 103, 32, 0xFFFFFFFF, ZipOpenStatus::kDamaged},
      {"more entries than records", 99, 32, 0x00020002, ZipOpenStatus::kDamaged},
      {"a second disk", 95, 16, 1, ZipOpenStatus::kUnsupported},
      {"entries on this disk differ", 99, 16, 0, ZipOpenStatus::kUnsupported},
      {"comment past the end", 111, 16, 5, ZipOpenStatus::kNotAnArchive},
      {"no end record", 91, 32, 0, ZipOpenStatus::kNotAnArchive},
  };
  for (const Case& c : cases) {
    std::string bytes = HelloArchive();
    if (c.width == 16)
      Patch16(bytes, c.at, uint16_t(c.value));
    else
      Patch32(bytes, c.at, c.value);
    ZipReader reader;
    EXPECT_EQ(c.want, reader.Open(bytes)) << c.what;
    EXPECT_TRUE(reader.Members().empty()) << c.what;
  }

  ZipReader reader;
  // An empty input, a bare signature shorter than an end record, and an archive cut inside its end
  // record are not archives at all.
  for (const std::string& bytes : {std::string(), std::string("PK\5\6", 4), HelloArchive().substr(0, 100)})
    EXPECT_EQ(ZipOpenStatus::kNotAnArchive, reader.Open(bytes));
  std::string zip64 = HelloArchive();
  // A 20-byte block led by that signature, inserted just before the end record, turns a readable
  // archive into an unsupported one.
  zip64.insert(91, Le32(0x07064B50) + std::string(16, '\0'));
  EXPECT_EQ(ZipOpenStatus::kUnsupported, reader.Open(zip64));

  // A comment that holds an end-record signature does not hide the real one.
  std::string commented = HelloArchive();
  // The comment length is set to 22 and 22 bytes shaped like an end record are appended; Open
  // still finds the real record and its one member.
  Patch16(commented, 111, 22);
  commented += std::string("PK\5\6", 4) + std::string(18, '\x01');
  ASSERT_EQ(ZipOpenStatus::kOk, reader.Open(commented));
  EXPECT_EQ(1u, reader.Members().size());

  MemoryFileSystem fs;
  // A missing file is Unreadable, distinct from bytes that are not an archive.
  EXPECT_EQ(ZipOpenStatus::kUnreadable, reader.OpenFile(fs, "C:\\missing.zip"));
  fs.Put("C:\\a.zip", HelloArchive());
  EXPECT_EQ(ZipOpenStatus::kOk, reader.OpenFile(fs, "C:\\a.zip"));
}

TEST(ZipReaderTest, EachMemberIsCheckedOnItsOwn) {
  struct Case {
    const char* what;
    std::vector<std::pair<size_t, uint32_t>> patches32;
    std::vector<std::pair<size_t, uint16_t>> patches16;
    ZipMemberStatus want;
  };
  // Offsets below 40 patch the local header and 40 to 90 the central record. "unknown method"
  // patches both so they agree and only the method itself fails, whereas "methods differ" patches
  // just the local copy. Every archive still opens; each fault surfaces only at extraction.
  const Case cases[] = {
      {"sound", {}, {}, ZipMemberStatus::kOk},
      {"checksum", {{56, 0x3610A687}}, {}, ZipMemberStatus::kCrcMismatch},
      {"declared size differs from the data", {{64, 3}}, {}, ZipMemberStatus::kDamaged},
      {"data runs into the directory", {{60, 6}}, {}, ZipMemberStatus::kDamaged},
      {"local header not where recorded", {{82, 1}}, {}, ZipMemberStatus::kDamaged},
      {"local header past the file", {{82, 0xFFFFFFF0}}, {}, ZipMemberStatus::kDamaged},
      {"local signature", {{0, 0}}, {}, ZipMemberStatus::kDamaged},
      {"local name length past the directory", {}, {{26, 0xFFFF}}, ZipMemberStatus::kDamaged},
      {"methods differ", {}, {{8, 8}}, ZipMemberStatus::kDamaged},
      {"unknown method", {}, {{8, 99}, {50, 99}}, ZipMemberStatus::kUnsupportedMethod},
      {"encrypted in the directory", {}, {{48, 1}}, ZipMemberStatus::kEncrypted},
      {"encrypted in the local header", {}, {{6, 1}}, ZipMemberStatus::kEncrypted},
      {"zip64 sizes", {{60, 0xFFFFFFFF}}, {}, ZipMemberStatus::kZip64},
  };
  for (const Case& c : cases) {
    std::string bytes = HelloArchive();
    for (const auto& p : c.patches32) Patch32(bytes, p.first, p.second);
    for (const auto& p : c.patches16) Patch16(bytes, p.first, p.second);
    ZipReader reader;
    ASSERT_EQ(ZipOpenStatus::kOk, reader.Open(bytes)) << c.what;
    std::string data = "stale";
    EXPECT_EQ(c.want, reader.ExtractToMemory(0, 1000, data)) << c.what;
    // `data` starts as "stale" so each failed extraction is also shown to leave the output empty.
    EXPECT_EQ(c.want == ZipMemberStatus::kOk ? "hello" : "", data) << c.what;
  }
}

TEST(ZipReaderTest, SizesComeFromTheDataAndStopAtTheLimit) {
  ZipWriter zip;
  ASSERT_TRUE(zip.Add("zeros.bin", std::string(100000, '\0')));
  ASSERT_TRUE(zip.Add("b.txt", "hello"));
  const std::string bytes = zip.Bytes();
  ZipReader reader;
  ASSERT_EQ(ZipOpenStatus::kOk, reader.Open(bytes));
  ASSERT_EQ(8, reader.Members()[0].method);
  std::string data;
  // Limits are inclusive: 100000 zero bytes pass a limit of 100000 and fail at 99999, and "hello"
  // passes at 5 and fails at 4; a refused member leaves `data` empty.
  EXPECT_EQ(ZipMemberStatus::kTooLarge, reader.ExtractToMemory(0, 99999, data));
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(ZipMemberStatus::kOk, reader.ExtractToMemory(0, 100000, data));
  EXPECT_EQ(100000u, data.size());
  EXPECT_EQ(ZipMemberStatus::kTooLarge, reader.ExtractToMemory(1, 4, data));
  EXPECT_EQ(ZipMemberStatus::kOk, reader.ExtractToMemory(1, 5, data));

  // A member claiming to be small is cut off all the same.
  std::string lying = bytes;
  const size_t central = lying.find(std::string("PK\1\2", 4));
  // Sets the first member's recorded size to 10; the reader still counts the real output against
  // the 1000 limit and stops there.
  Patch32(lying, central + 24, 10);
  ASSERT_EQ(ZipOpenStatus::kOk, reader.Open(lying));
  EXPECT_EQ(ZipMemberStatus::kTooLarge, reader.ExtractToMemory(0, 1000, data));
  // Compressed data cut short is a damaged stream.
  std::string cut = bytes;
  // Members() still describes `lying`, opened above, whose compressed size was not patched; the
  // argument is read before Open(cut) replaces the listing.
  Patch32(cut, central + 20, reader.Members()[0].compressedSize - 10);
  ASSERT_EQ(ZipOpenStatus::kOk, reader.Open(cut));
  EXPECT_EQ(ZipMemberStatus::kDamaged, reader.ExtractToMemory(0, 1 << 20, data));
}

TEST(ZipReaderTest, MembersSharingDataAreDamaged) {
  ZipWriter zip;
  ASSERT_TRUE(zip.Add("a.txt", std::string(1000, 'a')));
  ASSERT_TRUE(zip.Add("b.txt", std::string(1000, 'b')));
  ASSERT_TRUE(zip.Add("c.txt", "c"));
  std::string bytes = zip.Bytes();
  // b's directory record points at a's local header.
  const size_t central = bytes.find(std::string("PK\1\2", 4));
  const size_t second = bytes.find(std::string("PK\1\2", 4), central + 1);
  // After the patch a and b both claim the local header at 0, so both are refused while c is
  // unaffected; index 3 does not exist and is reported as damaged rather than failing another way.
  Patch32(bytes, second + 42, 0);
  ZipReader reader;
  ASSERT_EQ(ZipOpenStatus::kOk, reader.Open(bytes));
  std::string data;
  EXPECT_EQ(ZipMemberStatus::kDamaged, reader.ExtractToMemory(0, 1 << 20, data));
  EXPECT_EQ(ZipMemberStatus::kDamaged, reader.ExtractToMemory(1, 1 << 20, data));
  EXPECT_EQ(ZipMemberStatus::kOk, reader.ExtractToMemory(2, 1 << 20, data));
  EXPECT_EQ(ZipMemberStatus::kDamaged, reader.ExtractToMemory(3, 1 << 20, data));  // no such member
}

// Names the writer refuses are planted by renaming members of equal length.
std::string HostileArchive() {
  ZipWriter zip;
  // A trailing '/' marks a folder; "xx/evil" has the same length as "../evil", so renaming it
  // afterwards keeps every offset valid.
  for (const char* name : {"dir/a.txt", "dir/sub/", "xx/evil", "C:/abs.txt", "b.txt"}) {
    if (name[std::string(name).size() - 1] == '/')
      zip.AddFolder(name);
    else
      zip.Add(name, std::string("data of ") + name);
  }
  std::string bytes = zip.Bytes();
  ReplaceAll(bytes, "xx/evil", "../evil");
  return bytes;
}

TEST(ZipReaderTest, ExtractsBelowTheFolderOnly) {
  ZipReader reader;
  ASSERT_EQ(ZipOpenStatus::kOk, reader.Open(HostileArchive()));
  MemoryFileSystem fs;
  // The trailing backslash on the target folder is accepted. The report lists every member in
  // order with an empty path for refused ones, and the drive-letter member is refused in relative
  // mode.
  const ZipExtractReport report = reader.ExtractAll(fs, "C:\\Cache\\", ZipExtractOptions(4194304));
  const ZipMemberStatus ok = ZipMemberStatus::kOk, unsafe = ZipMemberStatus::kUnsafeName;
  const std::vector<std::pair<ZipMemberStatus, std::string>> want = {
      {ok, "C:\\Cache\\dir\\a.txt"}, {ok, "C:\\Cache\\dir\\sub"}, {unsafe, ""}, {unsafe, ""},
      {ok, "C:\\Cache\\b.txt"}};
  ASSERT_EQ(want.size(), report.members.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(want[i].first, report.members[i].status) << i;
    EXPECT_EQ(want[i].second, report.members[i].path) << i;
  }
  EXPECT_FALSE(report.Complete());
  std::string data;
  ASSERT_TRUE(fs.ReadWholeFile("C:\\Cache\\dir\\a.txt", data));
  EXPECT_EQ("data of dir/a.txt", data);
  EXPECT_TRUE(fs.DirectoryExists("C:\\Cache\\dir\\sub"));
  EXPECT_FALSE(fs.FileExists("C:\\evil"));
  EXPECT_FALSE(fs.FileExists("C:\\Cache\\..\\evil"));
  EXPECT_FALSE(fs.FileExists("C:\\abs.txt"));

  // The same archive restored to full paths writes only the full-path member.
  MemoryFileSystem restored;
  ZipExtractOptions full(4194304);
  full.paths = ZipPaths::kFullPaths;
  // With full paths and an empty base only the drive-letter member is written; all the relative
  // members are refused in this mode.
  const ZipExtractReport back = reader.ExtractAll(restored, "", full);
  ASSERT_EQ(5u, back.members.size());
  EXPECT_EQ(ZipMemberStatus::kOk, back.members[3].status);
  EXPECT_EQ("C:\\abs.txt", back.members[3].path);
  ASSERT_TRUE(restored.ReadWholeFile("C:\\abs.txt", data));
  EXPECT_EQ("data of C:/abs.txt", data);
  for (size_t i : {0, 1, 2, 4}) EXPECT_EQ(unsafe, back.members[i].status) << i;
}

// Serves files only a piece at a time and notes the largest piece read and
// written: whole-file reads fail.
class PieceFileSystem : public MemoryFileSystem {
 public:
  class Watched : public ReadableFile {
   public:
    // Shares the file system's largestRead counter by reference, so it must not outlive the file
    // system.
    Watched(std::unique_ptr<ReadableFile> file, size_t& largest) : file_(std::move(file)), largest_(largest) {}
    uint64_t Size() const override { return file_->Size(); }
    bool ReadAt(uint64_t offset, size_t length, char* out) const override {
      largest_ = std::max(largest_, length);
      return file_->ReadAt(offset, length, out);
    }
   private:
    std::unique_ptr<ReadableFile> file_;
    size_t& largest_;
  };
  class Writer : public FileWriter {
   public:
    Writer(PieceFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
    // Buffers every piece and notes the largest; nothing reaches the file system until Commit.
    bool Write(const char* data, size_t length) override {
      fs_.largestWrite = std::max(fs_.largestWrite, length);
      data_.append(data, length);
      return true;
    }
    // Calls the base ReplaceFile explicitly because this class's own override always fails.
    bool Commit() override { return fs_.MemoryFileSystem::ReplaceFile(path_, data_); }
   private:
    PieceFileSystem& fs_;
    std::string path_, data_;
  };
  bool ReadWholeFile(const std::string&, std::string&) const override { return false; }
  bool ReplaceFile(const std::string&, const std::string&) override { return false; }
  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) const override {
    std::string bytes;
    if (!MemoryFileSystem::ReadWholeFile(path, bytes)) return nullptr;
    return std::make_unique<Watched>(ReadableBytes(std::move(bytes)), largestRead);
  }
  std::unique_ptr<FileWriter> CreateWriter(const std::string& path, bool) override {
    return std::make_unique<Writer>(*this, path);
  }
  // Mutable because OpenForReading is const yet passes this counter to the files it hands out.
  mutable size_t largestRead = 0;
  size_t largestWrite = 0;
};

TEST(ZipReaderTest, ArchivesAndMembersAreReadAndWrittenAPieceAtATime) {
  // 3 MiB of pseudo-random bytes, large next to the piece limits checked at the end.
  std::string big(3 << 20, '\0');
  uint32_t x = 1;
  for (char& c : big) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);  // incompressible
  ZipWriter zip;
  ASSERT_TRUE(zip.Add("big.bin", big));
  ASSERT_TRUE(zip.Add("small.txt", "small"));
  PieceFileSystem fs;
  fs.Put("C:\\a.zip", zip.Bytes());
  ZipReader reader;
  ASSERT_EQ(ZipOpenStatus::kOk, reader.OpenFile(fs, "C:\\a.zip"));
  const ZipExtractReport report = reader.ExtractAll(fs, "C:\\out", ZipExtractOptions(4 << 20));
  ASSERT_TRUE(report.Complete());
  std::string data;
  // Read through the base class, since this class's own ReadWholeFile refuses.
  ASSERT_TRUE(fs.MemoryFileSystem::ReadWholeFile("C:\\out\\big.bin", data));
  EXPECT_TRUE(data == big);
  // Reads stay at or under 128 KiB and writes at or under 64 KiB; at least one write happened.
  EXPECT_LE(fs.largestRead, size_t{128 << 10});
  EXPECT_LE(fs.largestWrite, size_t{64 << 10});
  EXPECT_GT(fs.largestWrite, 0u);
}

TEST(ZipReaderTest, BombsEndTheExtractionAtTheTotalOrTheRatioLimit) {
  ZipWriter zip;
  ASSERT_TRUE(zip.Add("text.txt", std::string(300, 't')));
  ASSERT_TRUE(zip.Add("zeros.bin", std::string(4 << 20, '\0')));  // shrinks about a thousandfold
  ASSERT_TRUE(zip.Add("after.txt", "after"));
  ZipReader reader;
  ASSERT_EQ(ZipOpenStatus::kOk, reader.Open(zip.Bytes()));
  struct Case {
    uint64_t total, ratio;
    ZipExtractEnd ended;
    size_t members;                // reported
    ZipMemberStatus lastStatus;
  };
  // A ratio limit of 0 applies no ratio check. Limit 100 stops at zeros.bin, which shrinks about a
  // thousandfold, while 2000 lets it through. A total of 1 MiB allows the 300-byte text but not 4
  // MiB of zeros, and 200 stops the very first member. The report ends at the member that tripped
  // the limit.
  const Case cases[] = {
      {UINT64_MAX, 0, ZipExtractEnd::kNone, 3, ZipMemberStatus::kOk},
      {UINT64_MAX, 100, ZipExtractEnd::kRatioLimit, 2, ZipMemberStatus::kRatioTooHigh},
      {UINT64_MAX, 2000, ZipExtractEnd::kNone, 3, ZipMemberStatus::kOk},
      {1 << 20, 0, ZipExtractEnd::kTotalLimit, 2, ZipMemberStatus::kTooLarge},
      {200, 0, ZipExtractEnd::kTotalLimit, 1, ZipMemberStatus::kTooLarge},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    // The per-member limit of 8 MiB sits above every member, so only the total and ratio limits
    // act.
    ZipExtractOptions options(8 << 20);
    options.totalLimit = c.total;
    options.ratioLimit = c.ratio;
    const ZipExtractReport report = reader.ExtractAll(fs, "C:\\t", options);
    EXPECT_EQ(c.ended, report.ended) << c.total << " " << c.ratio;
    EXPECT_EQ(c.ended != ZipExtractEnd::kNone, report.cancelled) << c.total << " " << c.ratio;
    ASSERT_EQ(c.members, report.members.size()) << c.total << " " << c.ratio;
    EXPECT_EQ(c.lastStatus, report.members.back().status) << c.total << " " << c.ratio;
    // A member cut off is not written, nor is anything after it.
    EXPECT_EQ(c.lastStatus == ZipMemberStatus::kOk, fs.FileExists("C:\\t\\after.txt"));
    if (c.members < 3) {
      EXPECT_FALSE(fs.FileExists(report.members.back().path));
    }
  }
}

TEST(ZipReaderTest, ExtractionStopsAndFailsAsTheCallerSays) {
  ZipWriter zip;
  for (const char* name : {"one", "two", "three"}) zip.Add(name, std::string(100, name[0]));
  ZipReader reader;
  ASSERT_EQ(ZipOpenStatus::kOk, reader.Open(zip.Bytes()));

  MemoryFileSystem fs;
  ZipExtractOptions budget(1000);
  budget.totalLimit = 250;
  // Two 100-byte members fit the 250 total; the third would make 300, so it is reported as too
  // large and not written.
  ZipExtractReport report = reader.ExtractAll(fs, "C:\\t", budget);
  ASSERT_EQ(3u, report.members.size());
  EXPECT_EQ(ZipMemberStatus::kOk, report.members[1].status);
  EXPECT_EQ(ZipMemberStatus::kTooLarge, report.members[2].status);
  EXPECT_FALSE(fs.FileExists("C:\\t\\three"));

  ZipExtractOptions stop(1000);
  int asked = 0;
  // The callback answers false the first time and true afterwards, so exactly one member is
  // reported before the run counts as cancelled.
  stop.stopRequested = [&asked] { return ++asked > 1; };
  report = reader.ExtractAll(fs, "C:\\s", stop);
  EXPECT_TRUE(report.cancelled);
  EXPECT_EQ(1u, report.members.size());
  EXPECT_FALSE(report.Complete());

  MemoryFileSystem full;
  full.FailWrites();
  // A failed write still reports the path it aimed at.
  const ZipExtracted one = reader.ExtractMember(1, full, "C:\\t", ZipExtractOptions(1000));
  EXPECT_EQ(ZipMemberStatus::kWriteFailed, one.status);
  EXPECT_EQ("C:\\t\\two", one.path);

  // The same reader extracts fully again after the cancelled and the limited runs.
  report = reader.ExtractAll(fs, "C:\\u", ZipExtractOptions(1000));
  EXPECT_TRUE(report.Complete());
  EXPECT_TRUE(fs.FileExists("C:\\u\\three"));
}

}  // namespace
}  // namespace orv
