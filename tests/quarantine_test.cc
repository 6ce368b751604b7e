/*
 * Tests quarantine archives, each made of an 8-byte header, a history text of the objects grouped
 * by family, and a zip of stored files, hosts lines and registry text, with XorBuffer applied to
 * both parts. WriteQuarantineArchive writes them; ListArchives, ViewArchive, RestoreArchive,
 * HandleQuarantineCommand and DeleteAllArchives read, show, restore and delete them. The
 * QuarantineTest fixture wires a memory file system and registry, FixedHelper, a fixed clock and
 * RecordingHost into one QuarantineContext. RecordingHost keeps the events, questions, shown lines
 * and files worked on. Failure tests build their own context so that writes, renames or read-back
 * can be broken.
 */
#include "remedy/quarantine.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/errors.h"
#include "core/cipher.h"
#include "core/zip/zipreader.h"
#include "core/zip/zipwriter.h"
#include "platform/memory_registry.h"
#include "remedy/exregistry.h"
#include "tests/support/fakes.h"
#include "tests/support/forced_family.h"
#include "tests/support/recording_host.h"
#include "tests/support/fakes.h"

namespace orv {
namespace {

// The program folder keeps its trailing backslash; finished archives go under Quarantine and
// working files under Cache, as the checks below show.
constexpr const char* kProgram = "C:\\Orvane\\";
constexpr const char* kQuarantine = "C:\\Orvane\\Quarantine\\";
constexpr const char* kHosts = "C:\\WINDOWS\\system32\\drivers\\etc\\hosts";

// FixedHelper gives a fixed protocol catalog name and reports nothing for file details, variables,
// names and existence, so archive content depends only on the memory file system and registry.
class FixedHelper : public HelperLibrary {
 public:
  bool IsOsNt() override { return true; }
  // The copy includes the terminating zero, and the returned length excludes it: 17 for the 18
  // bytes copied.
  int32_t GetProtocolCatalog(char* buffer, int32_t size) override {
    const char name[] = "Protocol_Catalog9";
    std::memcpy(buffer, name, sizeof name);
    return static_cast<int32_t>(sizeof name - 1);
  }
  int32_t GetFileDetails(const char*, char*, int32_t) override { return 0; }
  bool MoveTreeEx(const std::vector<std::string>&) override { return true; }
  int32_t ResolveEnvVar(const char*, char*, int32_t) override { return 0; }
  int32_t ResolveName(const char*, char*, int32_t) override { return 0; }
  bool FileExistsEx(const char*) override { return false; }
};

using test::RecordingHost;

// Builds a tbot from its fields; RootKey defaults to the current user, so only LSP and NSP cases
// name another root.
tbot Object(int32_t type, int32_t family, const std::string& location, const std::string& value = "",
            const std::string& match = "", int32_t root = kCurrentUser) {
  tbot t;
  t.ObjType = type;
  t.Family = family;
  t.Location = location;
  t.ValueName = value;
  t.Match = match;
  t.RootKey = root;
  return t;
}

class QuarantineTest : public ::testing::Test {
 protected:
  // The program folder must exist before any archive can be written below it.
  QuarantineTest() { fs.AddFolder(kProgram); }

  QuarantineContext& Ctx() { return ctx; }

  // The deciphered history and zip part of an archive in the quarantine folder.
  void Read(const std::string& fileName, std::string& history, std::string& zip) {
    std::string bytes;
    // ASSERT inside a void helper only leaves the helper, so callers go on with empty strings
    // after a failure.
    ASSERT_TRUE(fs.ReadWholeFile(kQuarantine + fileName, bytes)) << fileName;
    ASSERT_TRUE(SplitArchiveImage(bytes, history, zip));
  }
  std::vector<std::string> MemberNames(const std::string& zipBytes) {
    ZipReader zip;
    EXPECT_EQ(ZipOpenStatus::kOk, zip.Open(zipBytes));
    std::vector<std::string> names;
    for (const ZipMember& m : zip.Members()) names.push_back(m.name);
    return names;
  }
  // An archive file made of a history text and zip bytes.
  void PutArchive(const std::string& fileName, const std::string& history,
                  const std::string& zip = ZipWriter().Bytes()) {
    fs.Put(kQuarantine + fileName, BuildArchiveImage(history, zip));
  }

  test::MemoryFileSystem fs;
  MemoryRegistry registry;
  FixedHelper helper;
  TextTable texts;
  test::FixedClock clock{MachineSystem()};
  RecordingHost host;
  // host fills two roles in the context, and the family names are indexed by tbot::Family: 0 is
  // Foo, 1 is Bar and 2 is Unknown, as the history sections below show.
  QuarantineContext ctx{fs,   registry, helper, clock,  texts, host, host, kProgram, kHosts, false,
                        {"Foo", "Bar", "Unknown"}};
};

TEST_F(QuarantineTest, TheArchiveHoldsTheEncipheredHistoryAndTheZipOfFilesRegistryAndHostsLines) {
  // The catalog entry lives under Protocol_Catalog9, the name FixedHelper reports, which is how
  // the LSP object's entry ends up in the stored registry text.
  LoadRegistryText(registry,
                   "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Foo]\r\n\"Run\"=\"foo.exe\"\r\n"
                   "\r\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\WinSock2\\Parameters\\"
                   "Protocol_Catalog9\\Catalog_Entries\\000000000001]\r\n\"Packed\"=hex:01,02\r\n");
  fs.Put("C:\\Data\\foo.dll", "MZ library");
  fs.SetAttributes("C:\\Data\\foo.dll", kAttrArchive | kAttrHidden | kAttrReadOnly);
  fs.Put("C:\\Data\\Sub\\a.txt", "a");
  fs.Put("C:\\Data\\Sub\\Deep\\b.txt", "b");
  // This file lacks the archive attribute, yet it must still be stored.
  fs.Put("C:\\Data\\Sub\\unarchived.txt", "not marked for backup");
  fs.SetAttributes("C:\\Data\\Sub\\unarchived.txt", kAttrReadOnly);
  fs.Put("C:\\Data\\evil.css", "body{}");

  // Ten objects give TotalObjects=10, and each keeps its index in the history whichever family
  // section it falls in.
  tbotlist objects;
  objects.AddCopy(Object(kRegKey, 0, "Software\\Foo"));
  objects.AddCopy(Object(kProcess, 0, "C:\\Data\\", "", "foo.exe"));
  // Finds are recorded in lower case; members keep the names on disk.
  objects.AddCopy(Object(kFile, 1, "c:\\data\\", "", "foo.dll"));
  objects.AddCopy(Object(kFolder, 1, "c:\\data\\sub"));
  objects.AddCopy(Object(kRegValue, 0, "Software\\Foo", "Run"));
  // One stylesheet hijack becomes three history lines, obj[51/3] to obj[53/3]: index 5 followed by
  // parts 1 to 3 of 3, namely the stylesheet value, the Use My Stylesheet value and the css file.
  objects.AddCopy(Object(kCssHijack, 0, "Software\\Microsoft\\Internet Explorer\\Styles", "User Stylesheet",
                         "C:\\Data\\evil.css"));
  objects.AddCopy(Object(kLsp, 1, "MSAFD Tcpip [TCP/IP]", "{0}", "C:\\lsp.dll", kLocalMachine));
  objects.AddCopy(Object(kNsp, 1, "SYSTEM\\NS\\000000000001", "Bad Provider", "C:\\nsp.dll", kLocalMachine));
  objects.AddCopy(Object(kHostsFile, 0, "1.2.3.4 bad.test", "bad.test", "1.2.3.4"));
  // An absent file is still listed in the history under Unknown, but it is not in the returned
  // list of stored paths.
  objects.AddCopy(Object(kFile, 2, "C:\\Data\\", "", "missing.exe"));
  // The files stored, by their paths on disk; working files are not named.
  EXPECT_EQ((std::vector<std::string>{"C:\\Data\\foo.dll", "C:\\Data\\Sub\\a.txt", "C:\\Data\\Sub\\Deep\\b.txt",
                                      "C:\\Data\\Sub\\unarchived.txt", "C:\\Data\\evil.css"}),
            WriteQuarantineArchive(Ctx(), "first", objects));

  std::string bytes;
  ASSERT_TRUE(fs.ReadWholeFile("C:\\Orvane\\Quarantine\\first.bckp", bytes));
  const std::string history =
      "[ArchiveData]\r\nCreated=13.12.2026\r\nTotalObjects=10\r\n\r\n"
      "[Foo]\r\nobj[0]=RegKey : Software\\Foo\r\nobj[1]=Process : C:\\Data\\foo.exe\r\n"
      "obj[4]=RegValue : Software\\Foo\r\n"
      "obj[51/3]=RegData : Software\\Microsoft\\Internet Explorer\\Styles (User Stylesheet = C:\\Data\\evil.css)\r\n"
      "obj[52/3]=RegData : Software\\Microsoft\\Internet Explorer\\Styles (Use My Stylesheet = 1)\r\n"
      "obj[53/3]=File : C:\\Data\\evil.css\r\n"
      "obj[8]=Hosts file : 1.2.3.4    bad.test\r\n\r\n"
      "[Bar]\r\nobj[2]=File : c:\\data\\foo.dll\r\nobj[3]=Folder : c:\\data\\sub\r\n"
      "obj[6]=LSP : MSAFD Tcpip [TCP/IP] (C:\\lsp.dll)\r\nobj[7]=NSP : SYSTEM\\NS\\000000000001 (Bad Provider)\r\n\r\n"
      "[Unknown]\r\nobj[9]=File : C:\\Data\\missing.exe\r\n\r\n";
  // The header's first bytes give, little-endian, where the zip part starts: 8 plus the history
  // size. A 300-byte history would give 308, written as 0x34 then 0x01, with the other six bytes
  // zero.
  const uint32_t offset = 8 + static_cast<uint32_t>(history.size());
  ASSERT_GT(bytes.size(), offset);
  EXPECT_EQ(std::string({static_cast<char>(offset & 0xFF), static_cast<char>(offset >> 8), 0, 0, 0, 0, 0, 0}),
            bytes.substr(0, 8));
  std::string text = bytes.substr(8, history.size());
  // Applying XorBuffer again deciphers the history, because the key starts at the history's first
  // byte.
  XorBuffer(text);
  EXPECT_EQ(history, text);
  std::string zipBytes = bytes.substr(offset);
  XorBuffer(zipBytes);  // the key restarts at the zip part

  ZipReader zip;
  ASSERT_EQ(ZipOpenStatus::kOk, zip.Open(zipBytes));
  std::vector<std::string> names;
  // Member names use forward slashes and keep the drive, and the working files for hosts lines and
  // registry text come last, in that order.
  for (const ZipMember& m : zip.Members()) names.push_back(m.name);
  // A file without the archive attribute is stored like any other: removal
  // deletes it all the same.
  EXPECT_EQ((std::vector<std::string>{"C:/Data/foo.dll", "C:/Data/Sub/a.txt", "C:/Data/Sub/Deep/b.txt",
                                      "C:/Data/Sub/unarchived.txt", "C:/Data/evil.css",
                                      "C:/Orvane/Cache/orvbckhst.tmp", "C:/Orvane/Cache/orvbckprestore.reg"}),
            names);
  // A member's externalAttributes holds the file's attributes as they were on disk.
  EXPECT_EQ(uint32_t{kAttrArchive | kAttrHidden | kAttrReadOnly}, zip.Members()[0].externalAttributes);
  std::string data;
  EXPECT_EQ(uint32_t{kAttrReadOnly}, zip.Members()[3].externalAttributes);
  // Member 5 is the hosts working file; the stored line is padded differently from the history's
  // copy.
  ASSERT_EQ(ZipMemberStatus::kOk, zip.ExtractToMemory(5, 1000, data));
  EXPECT_EQ("1.2.3.4      bad.test\r\n", data);
  // Member 6, the registry text, starts with the export of the Foo key and also holds the catalog
  // entry.
  ASSERT_EQ(ZipMemberStatus::kOk, zip.ExtractToMemory(6, 100000, data));
  EXPECT_EQ(0u, data.find("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Foo]\r\n\"Run\"=\"foo.exe\"\r\n"))
      << data;
  EXPECT_NE(std::string::npos, data.find("Protocol_Catalog9\\Catalog_Entries\\000000000001]\r\n\"Packed\"=hex:01,02"));

  // The registry text is a working file only; the hosts lines stay until the
  // cache is next emptied; nothing else is left behind.
  EXPECT_FALSE(fs.FileExists("C:\\Orvane\\Cache\\orvbckprestore.reg"));
  EXPECT_TRUE(fs.FileExists("C:\\Orvane\\Cache\\orvbckhst.tmp"));
  EXPECT_FALSE(fs.FileExists("C:\\Orvane\\Cache\\first"));
  EXPECT_EQ(1u, host.archivesListed);
}

// A process's program file is stored, and the history names it so that a
// restore may put it back; a file that is gone leaves the zip part empty.
TEST_F(QuarantineTest, ProcessesWithoutTheirFilesGiveAnEmptyZipAndTheEventNamesTheArchive) {
  // With logEvents set, one event describing the new archive is sent to the host.
  ctx.logEvents = true;
  tbotlist objects;
  objects.AddCopy(Object(kProcess, 0, "C:\\x\\", "", "a.exe"));
  objects.AddCopy(Object(kProcess, 1, "C:\\x\\", "", "b.exe"));
  // A process with no known folder is left out of the history, yet TotalObjects still counts all
  // three.
  objects.AddCopy(Object(kProcess, 1, " ", "", "unknown.exe"));  // no folder known
  EXPECT_TRUE(WriteQuarantineArchive(Ctx(), "procs", objects).empty());

  std::string history, zip;
  Read("procs.bckp", history, zip);
  EXPECT_EQ("[ArchiveData]\r\nCreated=13.12.2026\r\nTotalObjects=3\r\n\r\n"
            "[Foo]\r\nobj[0]=Process : C:\\x\\a.exe\r\n\r\n[Bar]\r\nobj[1]=Process : C:\\x\\b.exe\r\n\r\n",
            history);
  // Neither program file exists, so the zip part equals an empty writer's bytes; with no hosts
  // objects no hosts working file is made.
  EXPECT_EQ(ZipWriter().Bytes(), zip);
  EXPECT_FALSE(fs.FileExists("C:\\Orvane\\Cache\\orvbckhst.tmp"));
  // The reported size is the whole archive: the 8-byte header, the history and the zip part.
  const size_t size = 8 + history.size() + zip.size();
  ASSERT_EQ(1u, host.events.size());
  EXPECT_EQ("Name: procs.bckp^Size : " + std::to_string(size) +
                " Bytes.^Objects Total : 3^Creation Date : 13.12.2026^^Orvane event (Objects Quarantined)^",
            host.events[0]);
}

// Each write stores only the given objects, so TotalObjects=2 proves the second write replaced the
// first despite its read-only attribute, and the listing still holds one archive.
TEST_F(QuarantineTest, AnArchiveOfTheSameNameIsReplacedEvenWhenReadOnly) {
  tbotlist one, two;
  one.AddCopy(Object(kProcess, 0, "C:\\x\\"));
  two.AddCopy(Object(kProcess, 0, "C:\\x\\"));
  two.AddCopy(Object(kProcess, 0, "C:\\y\\"));
  WriteQuarantineArchive(Ctx(), "same", one);
  fs.SetAttributes("C:\\Orvane\\Quarantine\\same.bckp", kAttrReadOnly);
  WriteQuarantineArchive(Ctx(), "same", two);
  std::string history, zip;
  Read("same.bckp", history, zip);
  EXPECT_NE(std::string::npos, history.find("TotalObjects=2"));
  EXPECT_EQ(1u, ListArchives(fs, kQuarantine).entries.size());
}

// With an empty name neither Cache nor Quarantine is created.
TEST_F(QuarantineTest, AnEmptyNameWritesNothing) {
  tbotlist objects;
  objects.AddCopy(Object(kProcess, 0, "C:\\x\\"));
  WriteQuarantineArchive(Ctx(), "", objects);
  EXPECT_FALSE(fs.DirectoryExists("C:\\Orvane\\Cache"));
  EXPECT_FALSE(fs.DirectoryExists(kQuarantine));
}

// A file system whose staged archive can be made to read back with one byte
// changed.
class CorruptingFileSystem : public test::MemoryFileSystem {
 public:
  // Only the staged copy Cache\next is altered, and bit 0 of byte 9 is flipped, inside the history
  // just past the 8-byte header, so the check made after writing sees a changed archive.
  bool ReadWholeFile(const std::string& path, std::string& out) const override {
    if (!MemoryFileSystem::ReadWholeFile(path, out)) return false;
    if (corrupt && SameText(path, "C:\\Orvane\\Cache\\next") && out.size() > 9) out[9] ^= 1;
    return true;
  }
  bool corrupt = false;
};

// Every case first writes a good archive named next, then changes the source file so that any
// successful replacement would show, then breaks one step. The second write must throw FileError,
// leave the old archive byte for byte, remove the staged file and send no event.
TEST(QuarantineFailureTest, AFailedWriteThrowsAndLeavesTheQuarantineAsItWas) {
  struct Case {
    const char* what;
    std::string name;
    void (*breakIt)(CorruptingFileSystem&);
  };
  const Case cases[] = {
      {"the disk is full", "next", [](CorruptingFileSystem& fs) { fs.FailWrites(); }},
      {"the rename fails", "next", [](CorruptingFileSystem& fs) { fs.FailRenames(); }},
      {"the archive reads back changed", "next", [](CorruptingFileSystem& fs) { fs.corrupt = true; }},
      {"the name leaves the folder", "..\\next", [](CorruptingFileSystem&) {}},
      {"the name holds a colon", "C:next", [](CorruptingFileSystem&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CorruptingFileSystem fs;
    MemoryRegistry registry;
    FixedHelper helper;
    TextTable texts;
    RecordingHost host;
    test::FixedClock clock{MachineSystem()};
    // logEvents is true here, so an empty event list shows that no event was sent.
    QuarantineContext ctx{fs, registry, helper, clock, texts, host, host, kProgram, kHosts, true, {"Unknown"}};
    fs.AddFolder(kProgram);
    fs.Put("C:\\Data\\x.dll", "x");
    tbotlist objects;
    objects.AddCopy(Object(kFile, 0, "C:\\Data\\", "", "x.dll"));
    WriteQuarantineArchive(ctx, "next", objects);  // an older archive of the same name
    std::string before;
    ASSERT_TRUE(fs.ReadWholeFile("C:\\Orvane\\Quarantine\\next.bckp", before));
    // With the content changed, a second archive would differ from the first.
    fs.Put("C:\\Data\\x.dll", "changed");
    host.events.clear();

    c.breakIt(fs);
    EXPECT_THROW(WriteQuarantineArchive(ctx, c.name, objects), FileError);
    std::string after;
    ASSERT_TRUE(fs.ReadWholeFile("C:\\Orvane\\Quarantine\\next.bckp", after));
    EXPECT_EQ(before, after);
    EXPECT_FALSE(fs.FileExists("C:\\Orvane\\Cache\\next"));
    EXPECT_EQ(1u, ListArchives(fs, kQuarantine).entries.size());
    EXPECT_TRUE(host.events.empty());
  }
}

// With a program folder that has no drive, paths are still joined with backslashes. A failed
// rename must leave no working file and no archive, and a successful write must restore both the
// hosts line and the registry key.
TEST(QuarantineFailureTest, ANativeProgramFolderWorksAndFailuresLeaveNoWorkingFile) {
  for (const bool failRename : {false, true}) {
    SCOPED_TRACE(failRename ? "the rename fails" : "written");
    test::MemoryFileSystem fs;
    MemoryRegistry registry;
    FixedHelper helper;
    TextTable texts;
    RecordingHost host;
    test::FixedClock clock{MachineSystem()};
    // A program folder without a drive, as on a POSIX machine.
    QuarantineContext ctx{fs,   registry,      helper,       clock, texts, host,
                          host, "/opt/orvane", "/etc/hosts", false, {"Unknown"}};
    fs.AddFolder("/opt/orvane");
    LoadRegistryText(registry, "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Foo]\n\"v\"=\"1\"\n");
    tbotlist objects;
    objects.AddCopy(Object(kHostsFile, 0, "1.2.3.4 x.test", "x.test", "1.2.3.4"));
    objects.AddCopy(Object(kRegKey, 0, "Software\\Foo"));
    if (failRename) fs.FailRenames();
    const std::string archive = "/opt/orvane\\Quarantine\\t.bckp";
    if (failRename) {
      EXPECT_THROW(WriteQuarantineArchive(ctx, "t", objects), FileError);
      for (const char* name : {"orvbckhst.tmp", "orvbckprestore.reg", "t"})
        EXPECT_FALSE(fs.FileExists(std::string("/opt/orvane\\Cache\\") + name)) << name;
      EXPECT_FALSE(fs.FileExists(archive));
      continue;
    }
    WriteQuarantineArchive(ctx, "t", objects);
    ASSERT_TRUE(fs.FileExists(archive));
    // The hosts file is rewritten with only localhost, so the check below sees the restored line
    // appended after it.
    fs.Put("/etc/hosts", "127.0.0.1 localhost\r\n");
    registry.DeleteKeyTree(RegRoot::CurrentUser, "Software\\Foo");
    EXPECT_TRUE(RestoreArchive(ctx, archive, "-"));
    std::string hosts;
    ASSERT_TRUE(fs.ReadWholeFile("/etc/hosts", hosts));
    EXPECT_EQ("127.0.0.1 localhost\r\n1.2.3.4      x.test\r\n", hosts);
    EXPECT_TRUE(registry.KeyExists(RegRoot::CurrentUser, "Software\\Foo"));
  }
}

// 9 February 2003, 08:07:06.
DateTime NameTime() {
  DateTime t;
  t.year = 2003;
  t.month = 2;
  t.day = 9;
  t.hour = 8;
  t.minute = 7;
  t.second = 6;
  return t;
}

// Day and month are written with two digits, the time uses hyphens in place of colons, and a space
// follows the prefix.
TEST(QuarantineNameTest, TheAutomaticNameCarriesDateAndTimeWithHyphens) {
  EXPECT_EQ("auto-quarantine- 09-02-2003 08-07-06", MakeAutoQuarantineName(NameTime()));
}

// The program folder works with or without a trailing backslash, and a clash adds a counter
// starting at (2), then (3).
TEST(QuarantineNameTest, AnAutomaticNameNeverReplacesAnArchiveOfTheSameSecond) {
  const DateTime t = NameTime();
  test::MemoryFileSystem fs;
  const std::string base = "auto-quarantine- 09-02-2003 08-07-06";
  EXPECT_EQ(base, UnusedAutoQuarantineName(t, fs, "C:\\Orv"));
  fs.Put("C:\\Orv\\Quarantine\\" + base + ".bckp", "x");
  EXPECT_EQ(base + " (2)", UnusedAutoQuarantineName(t, fs, "C:\\Orv\\"));
  fs.Put("C:\\Orv\\Quarantine\\" + base + " (2).bckp", "x");
  EXPECT_EQ(base + " (3)", UnusedAutoQuarantineName(t, fs, "C:\\Orv"));
}

// Sizes below 1024 stay in bytes; from 1024 up they are divided by 1024 and truncated, so 5000
// gives 4 kb and 1 MiB still reads 1024 kb.
TEST(QuarantineListTest, SizeTexts) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0 bytes"}, {1023, "1023 bytes"}, {1024, "1 kb"}, {5000, "4 kb"}, {1048576, "1024 kb"}};
  for (const auto& c : cases) EXPECT_EQ(c.second, ArchiveSizeText(c.first)) << c.first;
}

// Only .bckp files are listed, matched in any case; other files and folders are skipped. A
// TotalObjects that is absent or not a number adds nothing to the total, here 3 + 4 = 7. Archives
// whose header is short or whose offset points inside the header or past the end are marked
// damaged.
TEST_F(QuarantineTest, TheListingTotalsTheObjectsAndShowsDamagedArchivesWithoutDetails) {
  PutArchive("a.bckp", "[ArchiveData]\r\nCreated=01.02.2003\r\nTotalObjects=3\r\n");
  PutArchive("B.BCKP", "[ArchiveData]\r\nCreated=02.02.2003\r\nTotalObjects=4\r\n");
  PutArchive("c.bckp", "[ArchiveData]\r\nCreated=03.02.2003\r\n");   // no TotalObjects: adds 0
  PutArchive("d.bckp", "[ArchiveData]\r\nTotalObjects=many\r\n");     // not a number: adds 0
  // The offset 7 points inside the 8-byte header.
  fs.Put("C:\\Orvane\\Quarantine\\low.bckp", std::string("\x07\0\0\0\0\0\0\0", 8));
  // The offset 64 points past the end of this 11-byte file, which entries[5] reports as 11 bytes.
  fs.Put("C:\\Orvane\\Quarantine\\past.bckp", std::string("\x40\0\0\0\0\0\0\0xyz", 11));
  fs.Put("C:\\Orvane\\Quarantine\\short.bckp", "ab");
  fs.Put("C:\\Orvane\\Quarantine\\other.txt", "not an archive");
  fs.AddFolder("C:\\Orvane\\Quarantine\\folder.bckp");

  const ArchiveListing listing = ListArchives(fs, kQuarantine);
  std::vector<std::string> rows;
  for (const ArchiveEntry& e : listing.entries)
    rows.push_back(e.fileName + "|" + e.created + "|" + e.objects + "|" + (e.damaged ? "damaged" : "ok"));
  EXPECT_EQ((std::vector<std::string>{"a.bckp|01.02.2003|3|ok", "B.BCKP|02.02.2003|4|ok", "c.bckp|03.02.2003|0|ok",
                                      "d.bckp|-|many|ok", "low.bckp|-|0|damaged", "past.bckp|-|0|damaged",
                                      "short.bckp|-|0|damaged"}),
            rows);
  EXPECT_EQ(7, listing.total);
  EXPECT_EQ("11 bytes", listing.entries[5].sizeText);
}

// The view shows a title with the file name, a rule of 54 '=', then each family section as its
// name upper-cased over a rule of 38 0xAF bytes, its lines and a blank line; the host receives the
// title and file name once.
TEST_F(QuarantineTest, TheViewShowsArchiveDataThenEachFamilyInUpperCase) {
  PutArchive("name.bckp",
             "[ArchiveData]\r\nCreated=13.12.2026\r\nTotalObjects=2\r\n\r\n[Foo]\r\nobj[0]=RegKey : Software\\Foo\r\n"
             "\r\n[Bar]\r\nobj[1]=File : C:\\bar.exe\r\n\r\n");
  ASSERT_TRUE(ViewArchive(Ctx(), "C:\\Orvane\\Quarantine\\name.bckp"));
  const std::string macrons(38, '\xAF');
  EXPECT_EQ((std::vector<std::string>{"ArchiveData(name.bckp)", std::string(54, '='), "", "FOO", macrons,
                                      "obj[0]=RegKey : Software\\Foo", "", "BAR", macrons,
                                      "obj[1]=File : C:\\bar.exe", ""}),
            host.shownLines);
  EXPECT_EQ((std::vector<std::string>{"Quarantine Log|name.bckp"}), host.shown);

  // An archive whose header offset lies past its end, or one that does not exist, shows nothing
  // and returns false.
  fs.Put("C:\\Orvane\\Quarantine\\bad.bckp", std::string("\xff\xff\0\0\0\0\0\0", 8));
  EXPECT_FALSE(ViewArchive(Ctx(), "C:\\Orvane\\Quarantine\\bad.bckp"));
  EXPECT_FALSE(ViewArchive(Ctx(), "C:\\Orvane\\Quarantine\\gone.bckp"));
  EXPECT_EQ(1u, host.shown.size());
}

// Restore must bring back registry values with their kinds, file bytes that include a zero byte
// along with the file's attributes, a folder tree and hosts lines. It must overwrite a read-only
// impostor and append to a read-only hosts file, which stays read-only.
TEST_F(QuarantineTest, RestorePutsFilesRegistryAndHostsLinesBack) {
  ctx.logEvents = true;
  LoadRegistryText(registry,
                   "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Foo]\r\n\"Path\"=hex(2):25,00\r\n"
                   "\"Count\"=dword:00000007\r\n\"Blob\"=hex:00,ff\r\n");
  fs.Put("C:\\Data\\foo.dll", std::string("MZ\0\x01", 4));
  fs.SetAttributes("C:\\Data\\foo.dll", kAttrArchive | kAttrHidden | kAttrSystem);
  fs.Put("C:\\Data\\Sub\\Deep\\b.txt", "b");
  fs.Put(kHosts, "127.0.0.1       localhost\r\n");
  tbotlist objects;
  objects.AddCopy(Object(kRegKey, 0, "Software\\Foo"));
  objects.AddCopy(Object(kFile, 0, "C:\\Data\\", "", "foo.dll"));
  objects.AddCopy(Object(kFolder, 1, "C:\\Data\\Sub"));
  objects.AddCopy(Object(kHostsFile, 0, "1.2.3.4 bad.test", "bad.test", "1.2.3.4"));
  WriteQuarantineArchive(Ctx(), "round", objects);
  host.events.clear();

  // What removal does: everything is gone; something read-only took the file's place.
  ASSERT_EQ(kRegOk, registry.DeleteKeyTree(RegRoot::CurrentUser, "Software\\Foo"));
  ASSERT_TRUE(fs.RemoveFolderTree("C:\\Data"));
  fs.Put("C:\\Data\\foo.dll", "impostor");
  fs.SetAttributes("C:\\Data\\foo.dll", kAttrReadOnly);
  fs.SetAttributes(kHosts, kAttrReadOnly);

  // The date passed to the restore is the one reported in the event's Creation Date.
  ASSERT_TRUE(RestoreArchive(Ctx(), "C:\\Orvane\\Quarantine\\round.bckp", "13.12.2026"));
  std::string data;
  ASSERT_TRUE(fs.ReadWholeFile("C:\\Data\\foo.dll", data));
  EXPECT_EQ(std::string("MZ\0\x01", 4), data);
  uint32_t attributes = 0;
  ASSERT_TRUE(fs.GetAttributes("C:\\Data\\foo.dll", attributes));
  EXPECT_EQ(uint32_t{kAttrArchive | kAttrHidden | kAttrSystem}, attributes);
  ASSERT_TRUE(fs.ReadWholeFile("C:\\Data\\Sub\\Deep\\b.txt", data));
  EXPECT_EQ("b", data);
  ASSERT_TRUE(fs.ReadWholeFile(kHosts, data));
  EXPECT_EQ("127.0.0.1       localhost\r\n1.2.3.4      bad.test\r\n", data);
  ASSERT_TRUE(fs.GetAttributes(kHosts, attributes));
  EXPECT_TRUE(attributes & kAttrReadOnly);

  auto key = registry.OpenKey(RegRoot::CurrentUser, "Software\\Foo", kKeyRead, false);
  ASSERT_TRUE(key);
  const std::pair<const char*, std::pair<uint32_t, std::string>> values[] = {
      {"Path", {kRegExpandSz, std::string("%\0", 2)}},
      {"Count", {kRegDword, RegDwordData(7)}},
      {"Blob", {kRegBinary, std::string("\0\xff", 2)}}};
  for (const auto& v : values) {
    uint32_t kind = 0;
    std::string stored;
    ASSERT_EQ(kRegOk, key->QueryValue(v.first, kind, stored)) << v.first;
    EXPECT_EQ(v.second.first, kind) << v.first;
    EXPECT_EQ(v.second.second, stored) << v.first;
  }
  // Four members: two files, the hosts lines and the registry text.
  std::string history, zip;
  Read("round.bckp", history, zip);
  ASSERT_EQ(1u, host.events.size());
  EXPECT_EQ("Name: round.bckp^Size : " + std::to_string(8 + history.size() + zip.size()) +
                " Bytes.^Objects Total : 5^Creation Date : 13.12.2026^^Orvane event (Quarantined objects restored)^",
            host.events[0]);
  // The hosts working file is gone after a restore.
  EXPECT_FALSE(fs.FileExists("C:\\Orvane\\Cache\\orvbckhst.tmp"));
  // A hosts file that is there but cannot be read keeps its lines.
  fs.Lock(kHosts, true);
  (void)RestoreArchive(Ctx(), "C:\\Orvane\\Quarantine\\round.bckp", "13.12.2026");
  fs.Lock(kHosts, false);
  ASSERT_TRUE(fs.ReadWholeFile(kHosts, data));
  EXPECT_EQ("127.0.0.1       localhost\r\n1.2.3.4      bad.test\r\n", data);
}

// A host that follows the work closely hears each file stored and restored.
TEST_F(QuarantineTest, TheHostHearsEachFileStoredAndRestored) {
  fs.Put("C:\\Data\\foo.dll", "MZ");
  fs.Put("C:\\Data\\Sub\\a.txt", "a");
  fs.Put("C:\\Data\\Sub\\Deep\\b.txt", "b");
  tbotlist objects;
  objects.AddCopy(Object(kFile, 0, "C:\\Data\\", "", "foo.dll"));
  objects.AddCopy(Object(kFolder, 1, "C:\\Data\\Sub"));
  objects.AddCopy(Object(kHostsFile, 0, "1.2.3.4 bad.test", "bad.test", "1.2.3.4"));
  const std::vector<std::string> stored = WriteQuarantineArchive(Ctx(), "heard", objects);
  ASSERT_EQ(3u, stored.size());
  EXPECT_EQ(stored, host.workingOn);
  host.workingOn.clear();
  ASSERT_TRUE(fs.RemoveFolderTree("C:\\Data"));
  fs.Put(kHosts, "");
  ASSERT_TRUE(RestoreArchive(Ctx(), "C:\\Orvane\\Quarantine\\heard.bckp", "-"));
  EXPECT_EQ(stored, host.workingOn);
}

// Zip bytes whose member names are given as written, even names our writer
// refuses: each name is stored under a harmless one of the same length and
// then patched in place (names are not part of the checksum).
std::string ZipWithNames(const std::vector<std::string>& names) {
  ZipWriter writer;
  std::vector<std::string> placeholders;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string placeholder(names[i].size(), 'p');
    placeholder[0] = static_cast<char>('a' + i);
    placeholders.push_back(placeholder);
    EXPECT_TRUE(writer.Add(placeholder, "payload " + names[i]));
  }
  std::string bytes = writer.Bytes();
  for (size_t i = 0; i < names.size(); ++i)
    for (size_t at = bytes.find(placeholders[i]); at != std::string::npos; at = bytes.find(placeholders[i], at + 1))
      bytes.replace(at, names[i].size(), names[i]);
  return bytes;
}

// A member is written only when its path equals a file in the history or lies under a folder in
// it. Outside paths, climbing through .., relative or drive-relative names, a longer name that
// merely starts with a listed file and registry-like names are all refused, so the restore reports
// false.
TEST_F(QuarantineTest, RestoreWritesOnlyToTheFullPathsTheHistoryLists) {
  const std::string history =
      "[ArchiveData]\r\nTotalObjects=2\r\n\r\n[Foo]\r\nobj[0]=File : C:\\Data\\ok.txt\r\n"
      "obj[1]=Folder : C:\\Data\\Tree\\\r\nobj[2]=RegKey : Software\\Foo\r\n\r\n";
  PutArchive("mixed.bckp", history,
             ZipWithNames({"C:/Data/ok.txt", "C:/Data/Tree/inner/x.txt", "C:/Windows/evil.dll",
                           "C:/Data/Tree/../../Windows/up.dll", "../../climb.txt", "relative.txt",
                           "D:nodrive.txt", "C:/Data/ok.txt.more", "Software/Foo"}));
  EXPECT_FALSE(RestoreArchive(Ctx(), "C:\\Orvane\\Quarantine\\mixed.bckp", "-"));  // not everything came back
  EXPECT_TRUE(fs.FileExists("C:\\Data\\ok.txt"));
  EXPECT_TRUE(fs.FileExists("C:\\Data\\Tree\\inner\\x.txt"));
  for (const char* path : {"C:\\Windows\\evil.dll", "C:\\Windows\\up.dll", "C:\\climb.txt", "climb.txt",
                           "relative.txt", "C:\\Orvane\\Cache\\relative.txt", "D:nodrive.txt", "D:\\nodrive.txt",
                           "C:\\Data\\ok.txt.more", "Software\\Foo"})
    EXPECT_FALSE(fs.FileExists(path)) << path;
}

// The program's own Cache and Quarantine folders are refused even when the history lists them, in
// any case. Hosts lines over 1 MiB and registry text over registryTextLimit are refused too. In
// each case the other members are still restored and neither hosts nor registry changes.
TEST_F(QuarantineTest, RestoreRefusesTheProgramsOwnFoldersAndOversizedWorkingFiles) {
  fs.Put(kHosts, "127.0.0.1 localhost\r\n");
  struct Case {
    const char* what;
    std::string history;
    std::vector<std::pair<std::string, std::string>> members;
    const char* notWritten;
  };
  const std::string listed =
      "[ArchiveData]\r\nTotalObjects=2\r\n\r\n[Foo]\r\nobj[0]=File : C:\\Orvane\\Cache\\x.txt\r\n"
      "obj[1]=Folder : C:\\orvane\\quarantine\\\r\nobj[2]=File : C:\\Data\\ok.txt\r\n\r\n";
  const Case cases[] = {
      {"a file in Cache", listed, {{"C:/Orvane/Cache/x.txt", "x"}, {"C:/Data/ok.txt", "ok"}}, nullptr},
      {"a file in Quarantine", listed, {{"C:/Orvane/Quarantine/y.bckp", "y"}, {"C:/Data/ok.txt", "ok"}},
       "C:\\Orvane\\Quarantine\\y.bckp"},
      {"hosts lines of a decompression bomb", listed,
       {{"C:/Orvane/Cache/orvbckhst.tmp", std::string((1 << 20) + 1, '\n')}, {"C:/Data/ok.txt", "ok"}}, nullptr},
      {"registry text past its limit", listed,
       {{"C:/Orvane/Cache/orvbckprestore.reg", "REGEDIT4\r\n[HKEY_CURRENT_USER\\Big]\r\n" +
                                                  std::string(2000, '\n')},
        {"C:/Data/ok.txt", "ok"}},
       nullptr},
  };
  ctx.registryTextLimit = 2000;  // a test of the default would take 64 MiB
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipWriter zip;
    for (const auto& m : c.members) ASSERT_TRUE(zip.Add(m.first, m.second));
    PutArchive("hostile.bckp", c.history, zip.Bytes());
    // ok.txt is removed before each case so that its return is seen each time.
    fs.RemoveFile("C:\\Data\\ok.txt");
    EXPECT_FALSE(RestoreArchive(Ctx(), "C:\\Orvane\\Quarantine\\hostile.bckp", "-"));
    EXPECT_TRUE(fs.FileExists("C:\\Data\\ok.txt"));  // the rest still comes back
    if (c.notWritten) {
      EXPECT_FALSE(fs.FileExists(c.notWritten));
    }
    std::string hosts;
    ASSERT_TRUE(fs.ReadWholeFile(kHosts, hosts));
    EXPECT_EQ("127.0.0.1 localhost\r\n", hosts);
    EXPECT_FALSE(registry.KeyExists(RegRoot::CurrentUser, "Big"));
  }
}

// Three archives fail in different ways: an offset inside the header, a zip part that is no zip,
// and a changed byte in deflated data. Even with delete-after-restore set, none is deleted,
// nothing is restored and no success message is shown, though each sends an event.
TEST_F(QuarantineTest, DamagedArchivesRestoreNothingAndAreKept) {
  ctx.logEvents = true;
  ctx.deleteAfterRestore = true;
  ctx.safeMode = true;
  fs.Put("C:\\Orvane\\Quarantine\\low.bckp", std::string("\x04\0\0\0\0\0\0\0", 8));
  PutArchive("nozip.bckp", "[ArchiveData]\r\nTotalObjects=1\r\n", "this is no zip archive");
  PutArchive("badcrc.bckp", "[Foo]\r\nobj[0]=File : C:\\Data\\a.txt\r\n", [] {
    ZipWriter writer;
    writer.Add("C:/Data/a.txt", "stored data that is long enough to deflate deflate deflate");
    std::string bytes = writer.Bytes();
    bytes[50] ^= 0x55;  // inside the deflated data
    return bytes;
  }());
  fs.Put("C:\\Orvane\\Cache\\stale.tmp", "left by a crash");
  ArchiveListing listing = ListArchives(fs, kQuarantine);
  ASSERT_EQ(3u, listing.entries.size());
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(listing.entries[static_cast<size_t>(i)].fileName);
    listing = HandleQuarantineCommand(Ctx(), QuarantineCommand::kRestore, listing, i);
    ASSERT_EQ(3u, listing.entries.size());  // never deleted after a failed restore
  }
  EXPECT_FALSE(fs.FileExists("C:\\Data\\a.txt"));
  EXPECT_TRUE(host.informed.empty());
  EXPECT_EQ(3u, host.events.size());  // the event is sent for a failed restore too
  // The stale working file is gone, so the cache is emptied even when the restore fails.
  EXPECT_FALSE(fs.FileExists("C:\\Orvane\\Cache\\stale.tmp"));
}

// In safe mode each command first asks the host; a refusal leaves every archive in place but still
// refreshes the counter. After agreement, delete and restore act and return a refreshed listing.
TEST_F(QuarantineTest, CommandsAskInSafeModeAndRefreshTheList) {
  ctx.safeMode = true;
  ctx.deleteAfterRestore = true;
  PutArchive("one.bckp", "[ArchiveData]\r\nTotalObjects=1\r\n");
  PutArchive("two.bckp", "[ArchiveData]\r\nTotalObjects=2\r\n");
  ArchiveListing listing = ListArchives(fs, kQuarantine);

  host.answer = false;
  listing = HandleQuarantineCommand(Ctx(), QuarantineCommand::kDelete, listing, 0);
  EXPECT_EQ("one.bckp\r\nDelete this archive?", host.questions.back());
  EXPECT_EQ("2 items.", host.quarantineCounter);
  listing = HandleQuarantineCommand(Ctx(), QuarantineCommand::kRestore, listing, 0);
  EXPECT_EQ("one.bckp\r\nRestore quarantined objects from this archive?", host.questions.back());
  // Declining the question makes DeleteAllArchives return false.
  EXPECT_FALSE(DeleteAllArchives(Ctx()));
  EXPECT_EQ("Are you sure you want to delete all archives?", host.questions.back());
  EXPECT_EQ(2u, ListArchives(fs, kQuarantine).entries.size());

  host.answer = true;
  listing = HandleQuarantineCommand(Ctx(), QuarantineCommand::kDelete, listing, 0);
  EXPECT_EQ("1 items.", host.quarantineCounter);
  ASSERT_EQ(1u, listing.entries.size());
  // A sound archive is deleted after restoring when the setting says so.
  listing = HandleQuarantineCommand(Ctx(), QuarantineCommand::kRestore, listing, 0);
  EXPECT_TRUE(listing.entries.empty());
  EXPECT_EQ((std::vector<std::string>{"Objects have been restored."}), host.informed);
  // Out of range: nothing happens.
  EXPECT_TRUE(HandleQuarantineCommand(Ctx(), QuarantineCommand::kView, listing, 0).entries.empty());

  // A read-only hidden archive is still deleted by DeleteAllArchives, while the Quarantine folder
  // itself stays and the host's archive count falls to zero.
  PutArchive("three.bckp", "[ArchiveData]\r\n");
  fs.SetAttributes("C:\\Orvane\\Quarantine\\three.bckp", kAttrReadOnly | kAttrHidden);
  EXPECT_TRUE(DeleteAllArchives(Ctx()));
  EXPECT_TRUE(fs.DirectoryExists(kQuarantine));
  EXPECT_TRUE(ListArchives(fs, kQuarantine).entries.empty());
  EXPECT_EQ(0u, host.archivesListed);
}

// A failed delete is not reported as done.
TEST(DeleteArchiveTest, TrueOnlyWhenTheArchiveIsGone) {
  test::MemoryFileSystem fs;
  const std::string archive = "C:\\Q\\a.bckp";
  fs.Put(archive, "x");
  EXPECT_FALSE(DeleteArchive(fs, "C:\\Q\\missing.bckp"));
  ASSERT_TRUE(fs.SetAttributes(archive, kAttrReadOnly));
  EXPECT_FALSE(DeleteArchive(fs, archive));
  EXPECT_TRUE(fs.FileExists(archive));
  ASSERT_TRUE(fs.SetAttributes(archive, kAttrArchive));
  EXPECT_TRUE(DeleteArchive(fs, archive));
  EXPECT_FALSE(fs.FileExists(archive));
}

}  // namespace
}  // namespace orv
