/*
 * Runs DiskScanner's entry points against a machine fixture backed by a real folder tree and
 * compares what each one stores. Those entry points are FileScan, DeepFileScan, FolderScan,
 * HostsScan, FavoritesScan, CookieScan and DiskScan. Each test fills the session's target lists
 * and writes files under drive-style paths. It runs one or more scans, then checks the result
 * list, the counters, the log lines and the host calls. SetUp ties the session to the fixture's
 * own state and options and points the scan environment at the fixture's file system and finder,
 * so tests steer the scanner only through those members. The result list and the counters keep
 * growing across scans in one test, so tests clear the results between scans where they need to.
 */
#include "scan/diskscan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/steplabel.h"
#include "core/zip/zipwriter.h"
#include "posix_machine.h"
#include "scan/findinfile.h"
#include "scan/fingerprint.h"
#include "scan_fixture.h"
#include "tests/support/fakes.h"

namespace orv {
namespace {

using test::Target;

class DiskScanTest : public test::PosixMachine {
 protected:
  // Every link must be in place before the first Scanner() call, because each scanner is built
  // from f.session and env. The cache folder lies under C:\prog so that Archives can check it is
  // gone after unpacking.
  void SetUp() override {
    PosixMachine::SetUp();
    MakeFolder("C:\\scan");
    MakeFolder("C:\\prog");
    f.session.state = &state;
    f.session.options = &options;
    env.fs = &fs;
    env.files = &finder;
    env.cacheFolder = "C:\\prog\\Cache";
    // Archive unpacking clears its cache through this hook. Here the hook removes the native
    // folder tree behind the mapped path.
    env.deleteFolderTree = [this](const std::string& folder) {
      std::filesystem::remove_all(fs.NativePath(folder));
    };
    f.lists.families = {"Quillbar", "Possible Browser Hijack attempt", "Unknown"};
  }
  // A file of `size` bytes (sparse beyond `data`).
  void Sized(const std::string& path, uint64_t size, const std::string& data = "x") {
    PutFile(path, data);
    // resize_file extends the file with zero bytes past the data, so a case can ask for a
    // multi-megabyte size with only a one-byte write.
    std::filesystem::resize_file(fs.NativePath(path), size);
  }
  void AddFile(const std::string& name, const std::string& comment = "") {
    // Each call appends, so two calls with the same name keep their order;
    // FirstTargetAndArchiveOrder relies on that.
    tbot t = Target(3, 0, "", "", name);
    t.Comment = comment;
    f.lists.files.AddCopy(t);
  }
  // Every result as its stored location and name.
  std::vector<std::string> Found() const {
    std::vector<std::string> out;
    // Folder results carry the folder path with an empty name, so they come out as the path alone,
    // as FolderWalk expects.
    for (const auto& r : f.lists.result) out.push_back(r->Location + r->Match);
    return out;
  }
  bool Logged(const std::string& line) const {
    return std::find(f.log.begin(), f.log.end(), line) != f.log.end();
  }
  // A fresh scanner per call, so only the fixture's lists, counters and log carry over from one
  // scan to the next.
  DiskScanner Scanner() { return DiskScanner(f.session, env); }

  test::SessionFixture f;
  ScanDriverState state;
  ScanOptions options;
  // The finder is declared after the fixture base, whose fs and system are constructed first, so
  // it can be built from them here.
  TACFindinfile finder{fs, system, [] {}, [] { return false; }};
  // SetUp fills env, and tests then switch its flags and paths per case.
  DiskScanEnv env;
};

using Strings = std::vector<std::string>;

// Which files the two checks examine: size limits, the option filters and the
// first file's own order of filters.
TEST_F(DiskScanTest, FiltersAndFirstFileRules) {
  struct File {
    const char* name;
    uint64_t size;
  };
  struct Case {
    const char* what;
    bool deep, skipNonExecutable, skipLarge;
    std::vector<File> files;  // in listing order
    Strings found;
  } cases[] = {
      {"between the limits: ordinary only", false, false, false, {{"big.dll", 3194305}}, {"big.dll"}},
      {"between the limits: deep skips", true, false, false, {{"big.dll", 3194305}}, {}},
      {"above 4194304 both skip", false, false, false, {{"big.dll", 4194305}}, {}},
      {"exactly 4194304 is examined", false, false, false, {{"big.dll", 4194304}}, {"big.dll"}},
      {".com passes only as the first file", false, true, false, {{"a.com", 10}, {"b.com", 10}},
       {"a.com"}},
      {"deep: .com never passes", true, true, false, {{"a.com", 10}}, {}},
      {"non-executables skipped", false, true, false, {{"a.exe", 10}, {"b.txt", 10}}, {"a.exe"}},
      {"size option", false, false, true, {{"a.exe", 1024}, {"b.exe", 1025}}, {"a.exe"}},
  };
  // All names are targets before any case runs, so what a case finds depends on the size and
  // option filters alone. b.txt is only in the text-file list.
  for (const char* n : {"big.dll", "a.com", "b.com", "a.exe", "b.exe"}) AddFile(n);
  f.lists.textfiles.AddCopy(Target(3, 0, "", "", "b.txt"));
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder C:\caseN, so earlier cases leave nothing to list and the
    // listing order is the case's own order.
    const std::string folder = "C:\\case" + std::to_string(++number) + "\\";
    MakeFolder(folder.substr(0, folder.size() - 1));
    for (const File& file : c.files) Sized(folder + file.name, file.size);
    f.lists.result.Clear();
    state.InDepth = c.deep;
    options.skipNonExecutable = c.skipNonExecutable;
    // skipKb of 1 puts the size option's limit at 1024 bytes. In the "size option" case, a.exe at
    // 1024 bytes is examined and b.exe at 1025 is not.
    options.skipKb = 1;
    env.skipLargeFiles = c.skipLarge;
    if (c.deep)
      Scanner().DeepFileScan(folder);
    else
      Scanner().FileScan(folder);
    Strings want;
    // The folder was made as "C:" but results store the location in lower case, hence "c:\caseN\".
    for (const std::string& name : c.found) want.push_back("c:\\case" + std::to_string(number) + "\\" + name);
    EXPECT_EQ(Found(), want);
  }
}

// The ordinary check stores the name as listed, the deep one in lower case
// (visible when the recorder keeps the letter case).
TEST_F(DiskScanTest, NameCase) {
  AddFile("qbarhelp.exe");
  PutFile("C:\\scan\\QBarHelp.EXE", "x");
  // With the recorder keeping letter case, Match shows the name exactly as each check handed it
  // over.
  f.recorder.settings.keepFileNameCase = true;
  Scanner().FileScan("C:\\scan");
  ASSERT_EQ(f.lists.result.Count(), 1);
  EXPECT_EQ(f.lists.result.Items(0)->Match, "QBarHelp.EXE");
  f.lists.result.Clear();
  Scanner().DeepFileScan("C:\\scan");
  ASSERT_EQ(f.lists.result.Count(), 1);
  EXPECT_EQ(f.lists.result.Items(0)->Match, "qbarhelp.exe");
  // Clear() empties only the result list. The counter keeps the first scan's find, so the two
  // scans give 2.
  EXPECT_EQ(f.session.counters.FilesFound, 2);
}

// The first target in list order wins; archives are opened before the size
// option except for the first file.
TEST_F(DiskScanTest, FirstTargetAndArchiveOrder) {
  // Both targets share the name and differ only in comment, so the stored comment shows which one
  // matched.
  AddFile("dup.exe", "first");
  AddFile("dup.exe", "second");
  PutFile("C:\\scan\\dup.exe", "x");
  Scanner().FileScan("C:\\scan");
  ASSERT_EQ(f.lists.result.Count(), 1);
  EXPECT_EQ(f.lists.result.Items(0)->Comment, "first");

  // Two archives above the size option: the first one is skipped by it, the
  // second is opened because the archive test comes first.
  MakeFolder("C:\\zips");
  ZipWriter zip;
  std::string noise(3000, '\0');
  uint32_t seed = 12345;
  // Pseudo-random bytes hardly compress, so each archive stays above the 1 KB size option set
  // below.
  for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 24);
  ASSERT_TRUE(zip.Add("inner.exe", "x"));
  ASSERT_TRUE(zip.Add("noise.bin", noise));
  // inner.exe becomes a target only after the dup.exe scan, so it plays no part in that one.
  AddFile("inner.exe");
  ASSERT_TRUE(zip.WriteTo(fs, "C:\\zips\\a.zip"));
  ASSERT_TRUE(zip.WriteTo(fs, "C:\\zips\\b.zip"));
  options.scanArchives = true;
  options.skipKb = 1;
  env.skipLargeFiles = true;
  Scanner().FileScan("C:\\zips");
  // dup.exe is still listed from the first scan. a.zip, the first file of C:\zips, is dropped by
  // the size option. b.zip is opened and reported under the archive's own path.
  EXPECT_EQ(Found(), (Strings{"c:\\scan\\dup.exe", "c:\\zips\\b.zip"}));
}

// Content targets: the deep check only, files above 4000 bytes, every match
// except in the first file of a folder.
TEST_F(DiskScanTest, ContentTargets) {
  std::string data(5000, '\0');
  // The bytes cycle but are not constant; byte 40, for instance, holds 280 mod 256 = 24.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  // The short print covers the first 1600 bytes and takes the full size as well. The long print
  // covers all 5000 bytes.
  const std::string shortPrint = ShortFingerprintOf(data.substr(0, 1600), data.size());
  const std::string longPrint = LongFingerprintOf(data, false);
  for (const char* comment : {"one", "two"}) {
    tbot t = Target(3, 0, "", shortPrint, longPrint, "5000");
    t.Flag = 1;
    t.Comment = comment;
    f.lists.contents.AddCopy(t);
  }
  AddFile("b.bin");  // no name check after a content match
  PutFile("C:\\scan\\a.bin", data);
  PutFile("C:\\scan\\b.bin", data);
  // The ordinary check does not use content targets, so only b.bin's name can match here.
  Scanner().FileScan("C:\\scan");
  EXPECT_TRUE(f.lists.result.Empty() == false);  // b.bin by name
  f.lists.result.Clear();
  Scanner().DeepFileScan("C:\\scan");
  Strings comments;
  for (const auto& r : f.lists.result) comments.push_back(r->Match + ":" + r->Comment);
  // a.bin, the folder's first file, reports only the first content target. b.bin reports both, and
  // its name target adds nothing after the content match.
  EXPECT_EQ(comments, (Strings{"a.bin:one", "b.bin:one", "b.bin:two"}));

  // A native folder outside the mapped drives tells letter case apart: the
  // deep check reads the file by its listed name and stores it in lower case.
  f.lists.result.Clear();
  MakeFolder("C:\\native");
  PutFile("C:\\native\\Engine.EXE", data);
  // The scan is given the native path rather than a drive-style one. The file is still read by its
  // listed name and stored as engine.exe.
  Scanner().DeepFileScan(fs.NativePath("C:\\native"));
  ASSERT_EQ(1, f.lists.result.Count());
  EXPECT_EQ("engine.exe", f.lists.result.Items(0)->Match);
}

TEST_F(DiskScanTest, FolderWalk) {
  // The folder target "quillbar" matches "QuillBar" on disk, so the comparison ignores letter
  // case.
  f.lists.folders.AddCopy(Target(4, 0, "quillbar"));
  AddFile("deep.exe");
  MakeFolder("C:\\scan\\a\\b\\QuillBar\\c");
  PutFile("C:\\scan\\a\\b\\QuillBar\\c\\deep.exe", "x");
  Scanner().FolderScan("C:\\scan");
  // The file inside is reported before the folder that holds it. The folder keeps its on-disk case
  // and has no trailing backslash.
  EXPECT_EQ(Found(), (Strings{"c:\\scan\\a\\b\\quillbar\\c\\deep.exe", "C:\\scan\\a\\b\\QuillBar"}));
  EXPECT_EQ(f.session.counters.FoldersFound, 1);
  EXPECT_EQ(f.session.counters.FilesFound, 1);
}

// The host hears every folder the walk enters and every archive it opens,
// with the objects scanned so far; the folders an archive is unpacked to are
// not named.
TEST_F(DiskScanTest, TheWalkNamesEachFolderAndArchiveItComesTo) {
  MakeFolder("C:\\scan\\a\\b");
  PutFile("C:\\scan\\a\\b\\x.exe", "x");
  ZipWriter zip;
  ASSERT_TRUE(zip.Add("inner\\y.exe", "y"));
  ASSERT_TRUE(zip.WriteTo(fs, "C:\\scan\\a\\pack.zip"));
  options.scanArchives = true;
  Scanner().FolderScan("C:\\scan");
  // Each entry pairs a path with the running count of scanned objects. The three folders count 1
  // to 3, and the archive's 5 includes what was scanned before it was reached. The folder the
  // archive unpacks to never appears.
  EXPECT_EQ(f.host.workingOn,
            (Strings{"C:\\scan\\ 1", "C:\\scan\\a\\ 2", "C:\\scan\\a\\b\\ 3", "C:\\scan\\a\\pack.zip 5"}));
}

TEST_F(DiskScanTest, Archives) {
  // plain.zip holds a member of the same name without MARK in it and yields nothing, so this
  // target needs more than the name.
  tbot member = Target(3, 0, "", "", "inner.exe", "<MARK");
  f.lists.files.AddCopy(member);
  AddFile("huge.exe");
  f.lists.folders.AddCopy(Target(4, 0, "quillbar"));
  ZipWriter good;
  ASSERT_TRUE(good.Add("sub\\inner.exe", "has MARK inside"));
  // huge.exe is one byte over 4194304, so it is not reported although its name is a target.
  ASSERT_TRUE(good.Add("huge.exe", std::string(4194305, 'h')));
  ASSERT_TRUE(good.AddFolder("Quillbar"));
  ZipWriter unmarked;
  ASSERT_TRUE(unmarked.Add("inner.exe", "plain"));
  ASSERT_TRUE(good.WriteTo(fs, "C:\\scan\\Good.zip"));
  ASSERT_TRUE(unmarked.WriteTo(fs, "C:\\scan\\plain.zip"));
  std::string bytes = good.Bytes();
  // cut.zip is Good.zip cut in half. The scan must go on past this broken archive and report
  // nothing for it.
  bytes.resize(bytes.size() / 2);
  PutFile("C:\\scan\\cut.zip", bytes);
  options.scanArchives = true;
  Scanner().FileScan("C:\\scan");

  Strings comments;
  for (const auto& r : f.lists.result) {
    EXPECT_EQ(r->ObjType, kFile);
    // Every find inside an archive is stored as the archive file itself, in lower case, with the
    // member named in the comment.
    EXPECT_EQ(r->Location + r->Match, "c:\\scan\\good.zip");
    EXPECT_EQ(r->Expected, "");
    comments.push_back(r->Comment);
  }
  EXPECT_EQ(comments, (Strings{"Object \"Quillbar\" found in this archive.",
                               "Object \"inner.exe\" found in this archive."}));
  // The folder and the member inside Good.zip count once each, as one folder and one file.
  EXPECT_EQ(f.session.counters.FilesFound, 1);
  EXPECT_EQ(f.session.counters.FoldersFound, 1);
  EXPECT_TRUE(Logged("Object \"inner.exe\" found in this archive."));
  EXPECT_FALSE(fs.DirectoryExists("C:\\prog\\Cache"));
}

TEST_F(DiskScanTest, HostsFile) {
  // The three rules are a host at any address, any host at one address, and an exact host and
  // address pair.
  f.lists.hostsentries.AddCopy(Target(12, 0, "", "ads.example.test", "*", "hosts"));
  f.lists.hostsentries.AddCopy(Target(12, 0, "", "*", "6.6.6.6", "hosts"));
  f.lists.hostsentries.AddCopy(Target(12, 0, "", "pair.test", "1.1.1.1", "hosts"));
  PutFile("C:\\hosts",
          "# comment line here\r\n127.0.0.1 localhost\r\n127.0.0.1 ADS.example.test\r\n"
          "127.0.0.1\tads.example.test\r\n6.6.6.6 anything.test\r\n1.1.1.1 pair.test\r\n"
          "1.1.1.1 other.test\r\n1.1.1 ab\r\n");
  env.hostsFile = "C:\\hosts";
  Scanner().HostsScan();
  EXPECT_TRUE(f.lists.result.Empty());  // the option is off
  env.scanHosts = true;
  Scanner().HostsScan();
  Strings found;
  for (const auto& r : f.lists.result) {
    EXPECT_EQ(r->ObjType, kHostsFile);
    found.push_back(r->Match + ":" + r->ValueName + "|" + r->Location);
  }
  // Host names match without regard to case, and each found line is kept as written. The
  // tab-separated ads line gives no second find. localhost, other.test, the comment and "1.1.1 ab"
  // match nothing.
  EXPECT_EQ(found, (Strings{"127.0.0.1:ads.example.test|127.0.0.1 ADS.example.test",
                            "6.6.6.6:anything.test|6.6.6.6 anything.test",
                            "1.1.1.1:pair.test|1.1.1.1 pair.test"}));
  EXPECT_TRUE(state.hostsFlag);
  EXPECT_EQ(f.session.counters.FilesFound, 3);
  // Of the eight lines, six count as scanned entries.
  EXPECT_EQ(f.session.counters.ScannedCount, 6);
  EXPECT_TRUE(Logged("Scanning Hosts file(C:\\hosts)"));
  // The any-host rule's find is also logged as a bad entry.
  EXPECT_TRUE(Logged("Bad hosts file entry:6.6.6.6:anything.test"));
  EXPECT_TRUE(Logged("6 entries scanned."));
  EXPECT_TRUE(Logged("New objects :3"));
  // One bar part per line, one step per entry, hidden at the end.
  EXPECT_EQ(f.host.bar, (Strings{"start 8", "step 6", "hide"}));
}

TEST_F(DiskScanTest, FavoritesAndCookies) {
  // Only the [InternetShortcut] section is read, the key matches "url" in lower case, and the
  // space after "=" is kept.
  EXPECT_EQ(ShortcutUrl("[Other]\r\nURL=no\r\n[InternetShortcut]\r\nurl = http://x.test/\r\n"), " http://x.test/");
  AddFile("base.exe", "base comment");
  // Both.url names one.test in its host and two.test in its query. h.url sits under .hidden and is
  // never reported, though its URL names a listed site.
  f.lists.sites = {"two.test", "one.test"};
  MakeFolder("C:\\fav\\sub");
  MakeFolder("C:\\fav\\.hidden");
  PutFile("C:\\fav\\sub\\Both.url", "[InternetShortcut]\r\nURL=http://One.test/?r=two.test\r\n");
  PutFile("C:\\fav\\clean.url", "[InternetShortcut]\r\nURL=http://fine.test/\r\n");
  PutFile("C:\\fav\\.hidden\\h.url", "[InternetShortcut]\r\nURL=http://one.test/\r\n");
  Scanner().FavoritesScan("C:\\fav");
  ASSERT_EQ(f.lists.result.Count(), 1);
  const tbot& r = *f.lists.result.Items(0);
  EXPECT_EQ(r.Location + r.Match, "c:\\fav\\sub\\both.url");
  EXPECT_EQ(r.Family, 1);
  EXPECT_EQ(r.Category, 4);
  EXPECT_EQ(r.ValueName, "x");
  EXPECT_EQ(r.Comment, "Item referrs to blacklisted Site: http://One.test/?r=two.test");
  // The scan leaves the current section reset to "-".
  EXPECT_EQ(CurrentSection(), "-");

  // Two masks fit "user@tracker.txt"; the one listed first wins, though the
  // name reaches the other one's piece first.
  for (const char* mask : {"*tracker*", "user@tr*", "*@nimble*.txt", "?"}) {
    // Each target's comment is its own mask, so the result shows which mask won.
    tbot t = Target(3, 0, "", "", mask);
    t.Comment = mask;
    f.lists.textfiles.AddCopy(t);
  }
  MakeFolder("C:\\cookies");
  PutFile("C:\\cookies\\user@tracker.txt", "c");
  PutFile("C:\\cookies\\user@nimble[2].txt", "c");
  PutFile("C:\\cookies\\user@other[1].txt", "c");
  PutFile("C:\\cookies\\user@nimble.dat", "c");
  env.cookiesFolder = "C:\\cookies";
  Scanner().CookieScan();
  Strings found;
  for (const auto& r : f.lists.result) found.push_back(r->Match + "|" + r->Comment);
  EXPECT_EQ(found, (Strings{"both.url|Item referrs to blacklisted Site: http://One.test/?r=two.test",
                            "user@nimble[2].txt|*@nimble*.txt", "user@tracker.txt|*tracker*"}));
  // Three files in all: the favorite and two cookies.
  EXPECT_EQ(f.session.counters.FilesFound, 3);
}

// The section: paths by mode and depth, headers and path results.
TEST_F(DiskScanTest, SectionByMode) {
  AddFile("bad.exe");
  MakeFolder("C:\\one");
  MakeFolder("C:\\two");
  PutFile("C:\\one\\bad.exe", "x");
  PutFile("C:\\two\\bad.exe", "x");
  // Custom mode scans each listed path. "C:\two\" already ends in a backslash and is logged the
  // same way as "C:\one" with one added.
  env.scanPaths = {"C:\\one", "C:\\two\\", "C"};
  f.run.ScanMode = ScanMode::kCustom;
  Scanner().DiskScan();
  const Strings want = {"", "", "Scanning and examining files (C:)"};
  // The section opens with two blank lines and one header for drive C:, although two paths lie on
  // it.
  EXPECT_EQ(Strings(f.log.begin(), f.log.begin() + 3), want);
  EXPECT_TRUE(Logged("Disk scan result for C:\\one\\"));
  EXPECT_TRUE(Logged("Disk scan result for C:\\two\\"));
  EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "New objects : 1"), 2);
  EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "Scanning and examining files (C:)"), 1);
  EXPECT_EQ(f.host.status.front(), "Scanning files on  C:");

  for (int mode : {7, 8}) {
    for (bool deep : {false, true}) {
      SCOPED_TRACE(std::to_string(mode) + (deep ? " deep" : ""));
      f.lists.result.Clear();
      f.run.ScanMode = static_cast<ScanMode>(mode);
      f.run.ScanTarget = "C:\\one";
      state.InDepth = deep;
      Scanner().DiskScan();
      // Called directly, the scanner uses whatever depth the state holds. Mode 7 finds only with
      // the ordinary check and mode 8 only with the deep one, so a find is expected exactly when
      // (mode == 8) equals deep.
      EXPECT_EQ(f.lists.result.Count(), (mode == 8) == deep ? 1 : 0);
    }
  }
}

// A command-line target that is empty or blank examines nothing: read as a
// path it would name the root of the working folder's drive.
TEST_F(DiskScanTest, NoTargetExaminesNothing) {
  // The file system records every folder listed, so the test proves that nothing was walked, not
  // just that nothing was found.
  class ListingFileSystem : public test::MemoryFileSystem {
   public:
    bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) const override {
      listed.push_back(folder);
      return MemoryFileSystem::ListFolder(folder, entries);
    }
    mutable Strings listed;
  } drive;
  // bad.exe sits at the drive root, where a blank target read as a path would lead.
  drive.Put("\\bad.exe", "x");
  env.fs = &drive;
  AddFile("bad.exe");
  for (const char* target : {"", "  "}) {
    for (int mode : {4, 7, 8}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " target \"" + target + "\"");
      f.log.clear();
      f.run.ScanMode = static_cast<ScanMode>(mode);
      f.run.ScanTarget = target;
      // Mode 8 runs with the deep state, as the driver sets it.
      state.InDepth = mode == 8;
      Scanner().DiskScan();
      EXPECT_TRUE(f.lists.result.Empty());
      EXPECT_EQ(drive.listed, Strings());
      EXPECT_EQ(std::count_if(f.log.begin(), f.log.end(),
                              [](const std::string& line) { return line.rfind("Disk scan result for", 0) == 0; }),
                0);
    }
  }
}

}  // namespace
}  // namespace orv
