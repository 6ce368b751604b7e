/*
 * Exercises Removal's list operations and its Winsock catalog repair against in-memory fakes of
 * the file system, registry, shell, system, processes, desktop and machine operations. Every fake
 * appends to one shared Log, so tests can check both what changed and the order of deletions,
 * registry deletions, shell calls and hidden commands. Each test plants files, loads registry
 * text, adds result objects and sets check marks. It then calls Run, which builds a fresh Removal
 * from the current options and marks. The quarantine seam records the archive name, the archived
 * object types and the log length at archive time, and reports every planted file as stored.
 */
#include "remedy/removal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <stdexcept>

#include "base/text.h"
#include "platform/memory_registry.h"
#include "remedy/exregistry.h"
#include "remedy/quarantine.h"
#include "tests/support/fakes.h"
#include "tests/support/recording_host.h"
#include "tests/support/fakes.h"

namespace orv {
namespace {

using Log = std::vector<std::string>;

// Files in memory; deletions are logged, and locked files refuse them.
class RecordingFs : public test::MemoryFileSystem {
 public:
  explicit RecordingFs(Log& log) : log_(log) {}
  // The attempt is logged before the lock check, so refused deletions also appear in the log.
  // Lookups in locked use the upper-cased path, so locks match regardless of case.
  bool RemoveFile(const std::string& path) override {
    log_.push_back("delete " + path);
    if (locked.count(UpperCase(path))) return false;
    return MemoryFileSystem::RemoveFile(path);
  }
  bool ReadWholeFile(const std::string& path, std::string& out) const override {
    return !unreadable.count(UpperCase(path)) && MemoryFileSystem::ReadWholeFile(path, out);
  }
  std::set<std::string> locked;      // upper case
  std::set<std::string> unreadable;  // upper case: in use by another program

 private:
  Log& log_;
};

// Logs each key tree deletion as "regdel" followed by the path, without its root, then deletes
// through the memory registry.
class RecordingRegistry : public MemoryRegistry {
 public:
  explicit RecordingRegistry(Log& log) : log_(log) {}
  long DeleteKeyTree(RegRoot root, const std::string& path) override {
    log_.push_back("regdel " + path);
    return MemoryRegistry::DeleteKeyTree(root, path);
  }

 private:
  Log& log_;
};

// The shell deletes a planted file, or every planted file below a folder.
class FakeShell : public Shell {
 public:
  FakeShell(RecordingFs& fs, std::vector<std::string>& planted, Log& log) : fs_(fs), planted_(planted), log_(log) {}
  // Matches planted paths ignoring case, taking the path itself and everything below it as a
  // folder. It calls the base RemoveFile directly, so these removals skip RecordingFs's "delete"
  // log line, and it applies the lock set itself. Files put into fs without Plant are never
  // removed here. The call returns true whether or not anything was removed.
  bool DeletePath(const std::string& path, bool toRecycleBin) override {
    log_.push_back(std::string(toRecycleBin ? "recycle " : "shell ") + path);
    for (const std::string& file : planted_)
      if (SameText(file, path) || StartsWithText(file, path + "\\")) {
        if (fs_.locked.count(UpperCase(file))) continue;
        fs_.MemoryFileSystem::RemoveFile(file);
      }
    return true;
  }
  bool Execute(const std::string&, const std::string&, const std::string&) override { return false; }
  bool ShowProperties(const std::string&) override { return false; }

 private:
  RecordingFs& fs_;
  std::vector<std::string>& planted_;
  Log& log_;
};

// Reports an NT system with fixed Windows and system folders. Expansion and full path names return
// their input unchanged, so a path such as "C:\\PROGRA~1\\..\\WINDOWS\\" reaches Removal as
// written. Deletion at restart always fails.
class FakeSystem : public System {
 public:
  bool IsNtFamily() const override { return true; }
  std::string WindowsFolder() const override { return "C:\\WINDOWS"; }
  std::string SystemFolder() const override { return "C:\\WINDOWS\\system32"; }
  std::string SpecialFolder(int) const override { return std::string(); }
  bool EnvironmentVariable(const std::string&, std::string&) const override { return false; }
  std::string ExpandEnvironment(const std::string& text) const override { return text; }
  std::string FullPathName(const std::string& path) const override { return path; }
  bool FindFirst(const std::string&, FolderEntry&) const override { return false; }
  std::unique_ptr<VersionResource> ReadVersionResource(const std::string&) const override { return nullptr; }
  std::string ShortDateText(const CivilTime&) const override { return std::string(); }
  std::string LongTimeText(const CivilTime&) const override { return std::string(); }
  bool DeleteAtRestart(const std::string&) override { return false; }
};

// An empty process list in which every termination and launch fails.
class NoProcesses : public Processes {
 public:
  std::vector<uint32_t> ProcessIds() override { return {}; }
  bool Details(uint32_t, ProcessDetails&) override { return false; }
  std::vector<ProcessEntry> Snapshot() override { return {}; }
  bool TerminateNt(uint32_t) override { return false; }
  bool TerminateLegacy(uint32_t) override { return false; }
  bool Run(const std::string&) override { return false; }
};

// No windows can be found and no messages can be sent; the screen is fixed at 1024 by 768.
class NoDesktop : public Desktop {
 public:
  WindowHandle FindTopLevelWindow(const std::string&) override { return 0; }
  bool SendCopyData(WindowHandle, WindowHandle, uintptr_t, const std::string&) override { return false; }
  bool WorkArea(ScreenRect&) const override { return false; }
  void Pause(uint32_t) override {}
  int32_t ScreenWidth() const override { return 1024; }
  int32_t ScreenHeight() const override { return 768; }
};

// Each operation is logged with a verb ("rmdir", "hidden", "unregister", "deinstall") and reported
// as successful. ShortPathName returns shortName for every path, and it is empty unless a test
// sets it.
class FakeOps : public RemedyOps {
 public:
  explicit FakeOps(Log& log) : log_(log) {}
  bool RemoveFolder(const std::string& path) override {
    log_.push_back("rmdir " + path);
    return true;
  }
  std::string ShortPathName(const std::string& path) override { return shortName; }
  bool RunHidden(const std::string& command) override {
    log_.push_back("hidden " + command);
    return true;
  }
  bool CallUnregisterServer(const std::string& path) override {
    log_.push_back("unregister " + path);
    return true;
  }
  bool DeinstallProvider(const ProviderId& id) override {
    log_.push_back("deinstall " + ProviderIdText(id));
    return true;
  }
  std::string shortName;

 private:
  Log& log_;
};

// GetProtocolCatalog copies "Protocol_Catalog9" with its terminating zero into the buffer and
// returns its length, 17. MoveTreeEx appends every path it is given to delayed and reports
// failure, so tests can read what was handed over for delayed handling.
class FakeHelper : public HelperLibrary {
 public:
  bool IsOsNt() override { return true; }
  int32_t GetProtocolCatalog(char* buffer, int32_t size) override {
    const std::string name = "Protocol_Catalog9";
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return static_cast<int32_t>(name.size());
  }
  int32_t GetFileDetails(const char*, char*, int32_t) override { return -1; }
  bool MoveTreeEx(const std::vector<std::string>& paths) override {
    delayed.insert(delayed.end(), paths.begin(), paths.end());
    return false;
  }
  int32_t ResolveEnvVar(const char*, char*, int32_t) override { return 0; }
  int32_t ResolveName(const char*, char*, int32_t) override { return 0; }
  bool FileExistsEx(const char*) override { return false; }
  std::vector<std::string> delayed;
};

// Builds a result object from the fields the tests vary; every other field keeps its default.
tbot Object(int32_t type, int32_t root, const std::string& location, const std::string& name = "",
            const std::string& match = "") {
  tbot o;
  o.ObjType = type;
  o.RootKey = root;
  o.Location = location;
  o.ValueName = name;
  o.Match = match;
  return o;
}

class RemovalTest : public ::testing::Test {
 protected:
  // Members are built in declaration order. log and planted come before the fakes that hold
  // references to them, and vars comes before machine, which holds references to all the parts.
  // Moving these declarations below their users would hand out references to members not yet
  // built.
  RemovalTest()
      : fs(log),
        registry(log),
        shell(fs, planted, log),
        ops(log),
        vars(helper, system, fs),
        machine{registry, fs, system, shell, processes, desktop, ops, vars} {
    options.programPath = "C:\\Orvane\\Orvane.exe";
    // The archive holds every planted file.
    seam.writeArchive = [this](const std::string& name, const tbotlist& objects) {
      // Records how many log entries existed when the archive was written, so 0 means no deletion
      // of any kind came before it.
      archiveLogSize = log.size();
      archiveName = name;
      for (const auto& o : objects) archived.push_back(o->ObjType);
      // Every planted file is reported as stored, so under automatic quarantine nothing is held
      // back for being absent from the archive.
      return planted;
    };
    seam.autoArchiveName = [] { return std::string("auto-quarantine- 09-02-2003 08-07-06"); };
  }

  // Adds the file to the file system and to planted. Both are needed: the shell and the archive
  // writer only know files listed in planted.
  void Plant(const std::string& path, const std::string& data = "x") {
    fs.Put(path, data);
    planted.push_back(path);
  }
  // The attribute bits of an existing file; 0xFFFF when it has none to tell.
  uint32_t AttributesOf(const std::string& path) const {
    uint32_t attributes = 0xFFFF;
    return fs.GetAttributes(path, attributes) ? attributes : 0xFFFF;
  }
  void LoadReg(const std::string& text) { LoadRegistryText(registry, "REGEDIT4\r\n\r\n" + text); }
  int Result(const tbot& object) { return lists.result.AddCopy(object); }
  void CheckAll() {
    for (int i = 0; i < lists.result.Count(); ++i) checked.insert(i);
  }
  // A new Removal is built on every call, so changes to options, checked or run between calls take
  // effect. host is passed for both of its roles.
  bool Run(ListOperation code) {
    Removal removal(machine, host, host, lists, run, texts, Marked(), seam, removed);
    return removal.RunListOperation(code);
  }
  // The options with the check marks of `checked`.
  RemovalOptions Marked() const {
    RemovalOptions marked = options;
    for (int i : checked) {
      // The vector grows only as far as the highest mark, and every index without a mark stays
      // false. For example, checked {1} gives {false, true}.
      if (marked.checked.size() <= static_cast<size_t>(i)) marked.checked.resize(i + 1);
      marked.checked[i] = true;
    }
    return marked;
  }
  bool KeyExists(RegRoot root, const std::string& path) { return registry.KeyExists(root, path); }
  bool Value(RegRoot root, const std::string& key, const std::string& name, uint32_t& kind, std::string& data) {
    auto k = registry.OpenKey(root, key, kKeyRead, false);
    return k && k->QueryValue(name, kind, data) == kRegOk;
  }
  // Returns the first matching position, or log.size() when the entry is absent.
  // EXPECT_LT(IndexIn(x), log.size()) therefore asserts that x was logged.
  size_t IndexIn(const std::string& entry) {
    for (size_t i = 0; i < log.size(); ++i)
      if (log[i] == entry) return i;
    return log.size();
  }

  Log log;
  std::vector<std::string> planted;
  RecordingFs fs;
  RecordingRegistry registry;
  FakeShell shell;
  FakeSystem system;
  NoProcesses processes;
  NoDesktop desktop;
  FakeOps ops;
  FakeHelper helper;
  PathVariables vars;
  RemovalMachine machine;
  test::RecordingHost host;
  std::set<int> checked;  // the result view's check marks
  ObjectLists lists;
  RunState run;
  TextTable texts;
  RemovalOptions options;
  QuarantineSeam seam;
  // Passed by reference into each Removal, which adds its count of removed objects here.
  int32_t removed = 0;
  size_t archiveLogSize = 0;
  std::string archiveName;
  std::vector<int32_t> archived;
};

// What a reference file names for deletion never takes the system with it:
// the system's folders, network files and structural keys are kept, listed
// with the results as kept and not counted; the rest goes as ever.
TEST_F(RemovalTest, ProtectedLocationsAreKeptWhateverTheReferenceSays) {
  LoadReg("[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n\"Dial\"=\"x\"\r\n\r\n"
          "[HKEY_LOCAL_MACHINE\\Software\\Quillbar]\r\n\"v\"=\"1\"\r\n");
  Plant("C:\\WINDOWS\\system32\\drivers\\etc\\hosts");
  Plant("C:\\WINDOWS\\system32\\drivers\\etc\\services");
  Plant("C:\\WINDOWS\\system32\\drivers\\planted.sys");
  // A lower-case spelling of the etc folder is still recognised as protected.
  Result(Object(kFolder, 0, "c:\\windows\\system32\\drivers\\etc"));
  Result(Object(kFile, 0, "C:\\WINDOWS\\system32\\drivers\\etc\\", "", "hosts"));
  Result(Object(kRegKey, 2, "Software\\Microsoft\\Windows\\CurrentVersion\\Run"));
  Result(Object(kRegValue, 2, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Dial"));
  Result(Object(kFile, 0, "C:\\WINDOWS\\system32\\drivers\\", "", "planted.sys"));
  Result(Object(kFolder, 0, "C:\\PROGRA~1\\..\\WINDOWS\\"));
  Result(Object(kRegKey, 2, "Software\\Quillbar"));
  options.autoQuarantine = true;
  CheckAll();
  // Four objects are kept: the etc folder, the hosts file, the Run key and the folder path that
  // climbs back into WINDOWS. The Dial value, planted.sys and the Quillbar key are the three that
  // are removed.
  int kept = 0;
  {
    Removal removal(machine, host, host, lists, run, texts, Marked(), seam, removed);
    EXPECT_TRUE(removal.RunListOperation(ListOperation::kRemove));
    kept = removal.Kept().Count();
  }
  // Kept is read before the Removal goes out of scope.
  EXPECT_EQ(4, kept);
  EXPECT_TRUE(fs.FileExists("C:\\WINDOWS\\system32\\drivers\\etc\\hosts"));
  EXPECT_TRUE(fs.FileExists("C:\\WINDOWS\\system32\\drivers\\etc\\services"));
  EXPECT_FALSE(fs.FileExists("C:\\WINDOWS\\system32\\drivers\\planted.sys"));
  EXPECT_TRUE(KeyExists(RegRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run"));
  uint32_t kind = 0;
  std::string data;
  EXPECT_FALSE(Value(RegRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Dial", kind, data));
  EXPECT_FALSE(KeyExists(RegRoot::LocalMachine, "Software\\Quillbar"));
  // Neither archived nor touched: no shell deletion, no attribute change below.
  EXPECT_EQ(3u, archived.size());
  // The check is case-blind, so no delete, shell or attribute entry may name anything under etc in
  // any spelling.
  for (const std::string& entry : log) EXPECT_EQ(std::string::npos, UpperCase(entry).find("ETC")) << entry;
  EXPECT_EQ(3, removed);
  ASSERT_EQ(4, lists.result.Count());
  // After the removal, only the four kept objects remain in the result list, each commented with
  // kKeptProtected.
  for (const auto& object : lists.result) EXPECT_EQ(std::string(kKeptProtected), std::string(object->Comment));
}

TEST_F(RemovalTest, AutomaticQuarantineArchivesEverythingBeforeTheFirstDeletion) {
  LoadReg("[HKEY_LOCAL_MACHINE\\Software\\Bad]\r\n\"v\"=\"1\"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Run]\r\n\"Bad\"=\"x\"\r\n");
  Plant("C:\\bad\\a.exe");
  Plant("C:\\bad\\b.dll");
  Plant("C:\\badfolder\\inner\\c.txt");
  Result(Object(kRegKey, 2, "Software\\Bad"));
  Result(Object(kFile, 0, "C:\\bad\\", "", "a.exe"));
  Result(Object(kRegValue, 1, "Software\\Run", "Bad"));
  Result(Object(kFile, 0, "C:\\bad\\", "", "b.dll"));
  Result(Object(kFolder, 0, "C:\\badfolder"));
  CheckAll();
  options.autoQuarantine = true;

  ASSERT_TRUE(Run(ListOperation::kRemove));
  EXPECT_EQ("auto-quarantine- 09-02-2003 08-07-06", archiveName);
  // Non-file objects first, then the files, all before anything was deleted.
  EXPECT_EQ((std::vector<int32_t>{kRegKey, kRegValue, kFolder, kFile, kFile}), archived);
  // The log was still empty when the archive was written, so no file, shell or registry deletion
  // came before it.
  EXPECT_EQ(0u, archiveLogSize);
  EXPECT_FALSE(fs.FileExists("C:\\bad\\a.exe"));
  EXPECT_FALSE(fs.FileExists("C:\\bad\\b.dll"));
  EXPECT_FALSE(fs.FileExists("C:\\badfolder\\inner\\c.txt"));
  EXPECT_FALSE(KeyExists(RegRoot::LocalMachine, "Software\\Bad"));
  uint32_t kind;
  std::string data;
  EXPECT_FALSE(Value(RegRoot::CurrentUser, "Software\\Run", "Bad", kind, data));
  EXPECT_EQ(5, removed);
  // Every removed object leaves the result list, so nothing remains to show.
  EXPECT_TRUE(lists.result.Empty());
}

// With automatic quarantine, removal deletes only what the archive holds.
// A recognised program and a file without the archive attribute are stored
// and deleted; a file that cannot be read stays, as does a process's program
// file or a folder holding such a file, and all three are listed as not
// removed.
TEST_F(RemovalTest, AutomaticQuarantineDeletesOnlyWhatTheArchiveHolds) {
  test::RecordingHost quarantineHost;
  // A separate recording host is given to the quarantine code, so its prompts and lists stay apart
  // from the removal host's.
  QuarantineContext ctx{fs,    registry,       helper,         system,         texts,
                        quarantineHost, quarantineHost, "C:\\Orvane\\", "", false, {"Unknown"}};
  std::vector<std::string> stored;
  seam.writeArchive = [&](const std::string& name, const tbotlist& objects) {
    // Keeps the list of files the real archive writer reports as stored, for comparison below.
    stored = WriteQuarantineArchive(ctx, name, objects);
    return stored;
  };
  const char* unreadable[] = {"C:\\bad\\locked.exe", "C:\\bad\\lockedproc.exe", "C:\\badfolder\\in use.dat"};
  for (const char* path : unreadable) {
    Plant(path);
    fs.unreadable.insert(UpperCase(path));
  }
  Plant("C:\\bad\\proc.exe");
  Plant("C:\\bad\\hidden.dll");
  ASSERT_TRUE(fs.SetAttributes("C:\\bad\\hidden.dll", kAttrHidden));  // no archive attribute
  Plant("C:\\badfolder\\a.txt");
  Plant("C:\\goodfolder\\b.txt");
  Result(Object(kProcess, 0, "C:\\bad\\", "", "proc.exe"));
  Result(Object(kFile, 0, "C:\\bad\\", "", "hidden.dll"));
  Result(Object(kFile, 0, "C:\\bad\\", "", "locked.exe"));
  Result(Object(kProcess, 0, "C:\\bad\\", "", "lockedproc.exe"));
  Result(Object(kFolder, 0, "C:\\badfolder"));
  Result(Object(kFolder, 0, "C:\\goodfolder\\"));
  CheckAll();
  options.autoQuarantine = true;
  run.AutoRun = true;

  Removal removal(machine, host, host, lists, run, texts, Marked(), seam, removed);
  ASSERT_TRUE(removal.RunListOperation(ListOperation::kRemove));
  // The process file and the files from both folders come first and hidden.dll comes last,
  // following the order of non-file objects first and files after. The three unreadable files are
  // absent.
  EXPECT_EQ((std::vector<std::string>{"C:\\bad\\proc.exe", "C:\\badfolder\\a.txt", "C:\\goodfolder\\b.txt",
                                      "C:\\bad\\hidden.dll"}),
            stored);
  for (const char* gone : {"C:\\bad\\proc.exe", "C:\\bad\\hidden.dll", "C:\\goodfolder\\b.txt"})
    EXPECT_FALSE(fs.FileExists(gone)) << gone;
  // a.txt was archived but stays, because its folder also holds the unreadable "in use.dat", so
  // the folder is not deleted.
  for (const char* kept : {"C:\\bad\\locked.exe", "C:\\bad\\lockedproc.exe", "C:\\badfolder\\in use.dat",
                           "C:\\badfolder\\a.txt"})
    EXPECT_TRUE(fs.FileExists(kept)) << kept;
  EXPECT_EQ((std::vector<std::string>{"C:\\bad\\locked.exe", "C:\\bad\\lockedproc.exe", "C:\\badfolder"}),
            removal.Survivors());
  // proc.exe, hidden.dll and goodfolder are counted. The two unreadable files and badfolder are
  // not.
  EXPECT_EQ(3, removed);
}

TEST_F(RemovalTest, WithoutQuarantineFilesAreDeletedBeforeEverythingElse) {
  LoadReg("[HKEY_LOCAL_MACHINE\\Software\\Bad]\r\n");
  Plant("C:\\bad\\a.exe");
  Plant("C:\\bad\\b.exe");
  Result(Object(kRegKey, 2, "Software\\Bad"));
  Result(Object(kFile, 0, "C:\\bad\\", "", "a.exe"));
  // The folder was never planted, yet its shell deletion is still logged, which makes its position
  // available for the order checks.
  Result(Object(kFolder, 0, "C:\\emptyfolder"));
  Result(Object(kFile, 0, "C:\\bad\\", "", "b.exe"));
  CheckAll();

  ASSERT_TRUE(Run(ListOperation::kRemove));
  EXPECT_TRUE(archived.empty());
  const size_t firstKey = IndexIn("regdel Software\\Bad");
  const size_t folder = IndexIn("shell C:\\emptyfolder");
  ASSERT_LT(firstKey, log.size());
  ASSERT_LT(folder, log.size());
  // Both file deletions come before the key deletion and the folder deletion, and a.exe before
  // b.exe, following their order in the result list.
  EXPECT_LT(IndexIn("shell C:\\bad\\b.exe"), firstKey);
  EXPECT_LT(IndexIn("shell C:\\bad\\b.exe"), folder);
  EXPECT_LT(IndexIn("shell C:\\bad\\a.exe"), IndexIn("shell C:\\bad\\b.exe"));
  // The second pass deletes the key once more.
  EXPECT_LT(IndexIn("regdel Software\\Bad"), log.size());
  EXPECT_EQ(2, std::count(log.begin(), log.end(), "regdel Software\\Bad"));
}

TEST_F(RemovalTest, AFailingArchiveStopsTheRemovalBeforeAnythingIsDeleted) {
  struct Case {
    const char* name;
    std::function<std::vector<std::string>(const std::string&, const tbotlist&)> writer;
    std::function<std::string()> autoName;
  };
  // The three ways an automatic archive can fail: the writer throws, no writer is set, or the
  // automatic name is empty.
  const Case cases[] = {
      {"writer throws",
       [](const std::string&, const tbotlist&) -> std::vector<std::string> { throw std::runtime_error("disk full"); },
       [] { return std::string("auto"); }},
      {"no writer", nullptr, [] { return std::string("auto"); }},
      {"no name", [](const std::string&, const tbotlist&) { return std::vector<std::string>(); },
       [] { return std::string(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lists.result.Clear();
    LoadReg("[HKEY_LOCAL_MACHINE\\Software\\Bad]\r\n");
    Plant("C:\\bad\\a.exe");
    Result(Object(kRegKey, 2, "Software\\Bad"));
    Result(Object(kFile, 0, "C:\\bad\\", "", "a.exe"));
    CheckAll();
    options.autoQuarantine = true;
    seam.writeArchive = c.writer;
    seam.autoArchiveName = c.autoName;
    // The fixture lives through all cases, so the counter and the log are reset for each one.
    removed = 0;
    log.clear();

    EXPECT_ANY_THROW(Run(ListOperation::kRemove));
    EXPECT_TRUE(fs.FileExists("C:\\bad\\a.exe"));
    EXPECT_TRUE(KeyExists(RegRoot::LocalMachine, "Software\\Bad"));
    // gtest evaluates the streamed message only when the check fails, so log.front() is reached
    // only on a non-empty log.
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(2, lists.result.Count());
    EXPECT_EQ(0, removed);
  }
}

// A text replacement keeps the text kind the value has: the deep registry
// scan records every browser value with kind 1, whether it is stored as
// plain or as expandable text. The find's kind counts only when the value
// is no longer text.
TEST_F(RemovalTest, RegDataGetsItsReplacementByKind) {
  struct Case {
    int32_t dataType;
    const char* replacement;
    uint32_t stored;  // the kind of the value before the removal
    uint32_t kind;
    std::string data;
  };
  // Tracing two rows: an expandable replacement over a value stored as plain text stays kRegSz.
  // The same replacement over a DWORD becomes kRegExpandSz. A DWORD replacement parses its text,
  // so "17" gives 17 and "abc" gives 0.
  const Case cases[] = {
      {kDataString, "about:blank", kRegSz, kRegSz, RegStringData("about:blank")},
      {kDataExpandString, "http://home.example.test/", kRegSz, kRegSz, RegStringData("http://home.example.test/")},
      {kDataExpandString, "%windir%\\a.css", kRegExpandSz, kRegExpandSz, RegStringData("%windir%\\a.css")},
      {kDataString, "%windir%\\b.css", kRegExpandSz, kRegExpandSz, RegStringData("%windir%\\b.css")},
      {kDataExpandString, "%windir%\\c.css", kRegDword, kRegExpandSz, RegStringData("%windir%\\c.css")},
      {kDataString, "about:home", kRegBinary, kRegSz, RegStringData("about:home")},
      {kDataDword, "abc", kRegSz, kRegDword, RegDwordData(0)},
      {kDataDword, "17", kRegSz, kRegDword, RegDwordData(17)},
      {kDataBinary, "00", kRegSz, kRegSz, RegStringData("bad")},  // other kinds are left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replacement);
    lists.result.Clear();
    LoadReg("[HKEY_CURRENT_USER\\Software\\Page]\r\n");
    EXPECT_EQ(kRegOk, registry.OpenKey(RegRoot::CurrentUser, "Software\\Page", kKeyRead | kKeyWrite, false)
        ->SetValue("Start", c.stored, c.stored == kRegDword ? RegDwordData(1) : RegStringData("bad")));
    tbot o = Object(kRegData, 1, "Software\\Page", "Start", "bad");
    o.DataType = c.dataType;
    o.Expected = c.replacement;
    Result(o);
    // Names a value that does not exist, to check that the replacement does not create it.
    Result(Object(kRegData, 1, "Software\\Page", "Missing", "bad"));
    CheckAll();
    ASSERT_TRUE(Run(ListOperation::kRemove));
    uint32_t kind = 0;
    std::string data;
    ASSERT_TRUE(Value(RegRoot::CurrentUser, "Software\\Page", "Start", kind, data));
    EXPECT_EQ(c.kind, kind);
    EXPECT_EQ(c.data, data);
    // A value that is not there is not created.
    EXPECT_FALSE(Value(RegRoot::CurrentUser, "Software\\Page", "Missing", kind, data));
  }
}

TEST_F(RemovalTest, CssHijackCountsThreeAndResetsANumericUseMyStylesheet) {
  struct Case {
    const char* useMine;  // REGEDIT4 data of "Use My Stylesheet"
    uint32_t kind;
    std::string data;
  };
  // A DWORD "Use My Stylesheet" of 1 is reset to 0, while a text value "1" is left as it was.
  const Case cases[] = {
      {"dword:00000001", kRegDword, RegDwordData(0)},
      {"\"1\"", kRegSz, RegStringData("1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.useMine);
    lists.result.Clear();
    removed = 0;
    // Backslashes are doubled in REGEDIT4 text, so the stored value reads c:\x\evil.css.
    LoadReg(std::string("[HKEY_CURRENT_USER\\Software\\Styles]\r\n\"User Stylesheet\"=\"c:\\\\x\\\\evil.css\"\r\n") +
             "\"Use My Stylesheet\"=" + c.useMine + "\r\n");
    Plant("c:\\x\\evil.css");
    // Read-only and hidden: only the archive bit given before the deletion lets it go.
    ASSERT_TRUE(fs.SetAttributes("c:\\x\\evil.css", kAttrReadOnly | kAttrHidden));
    Result(Object(kCssHijack, 1, "Software\\Styles", "User Stylesheet", "c:\\x\\evil.css"));
    // Its key does not exist, so this object changes nothing.
    Result(Object(kCssHijack, 1, "Software\\NoSuchKey", "User Stylesheet", "c:\\x\\other.css"));
    CheckAll();
    ASSERT_TRUE(Run(ListOperation::kRemove));
    EXPECT_EQ(3, removed);  // the object whose key does not open counts nothing
    uint32_t kind = 0;
    std::string data;
    EXPECT_FALSE(Value(RegRoot::CurrentUser, "Software\\Styles", "User Stylesheet", kind, data));
    ASSERT_TRUE(Value(RegRoot::CurrentUser, "Software\\Styles", "Use My Stylesheet", kind, data));
    EXPECT_EQ(c.kind, kind);
    EXPECT_EQ(c.data, data);
    EXPECT_FALSE(fs.FileExists("c:\\x\\evil.css"));
  }
}

TEST_F(RemovalTest, CnsminUnregistersThroughRunDll32AndIsAlwaysDelayed) {
  Plant("C:\\Program Files\\Cn\\CNSMIN.DLL");
  Plant("C:\\Program Files\\Cn\\other.dll");
  Result(Object(kFile, 0, "C:\\Program Files\\Cn\\", "", "CNSMIN.DLL"));
  Result(Object(kFile, 0, "C:\\Program Files\\Cn\\", "", "other.dll"));
  CheckAll();
  // The fake reports this short name for every path; the command below uses it as the library's
  // folder.
  ops.shortName = "C:\\PROGRA~1\\Cn\\";

  ASSERT_TRUE(Run(ListOperation::kRemove));
  // The command spells the library as CnSmin.dll whatever the case of the found file, here
  // CNSMIN.DLL.
  EXPECT_LT(IndexIn("hidden RunDll32.exe C:\\PROGRA~1\\Cn\\CnSmin.dll,DllUnregisterServer"), log.size());
  // The library is handed over for delayed handling even though it is also deleted now.
  EXPECT_EQ(std::vector<std::string>{"C:\\Program Files\\Cn\\CNSMIN.DLL"}, helper.delayed);
  EXPECT_FALSE(fs.FileExists("C:\\Program Files\\Cn\\CNSMIN.DLL"));
  // other.dll gets no hidden command; only the library triggers one.
  EXPECT_EQ(1, std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("hidden", 0) == 0; }));

  // Without a short name the long path is quoted, so its blanks stay inside it.
  log.clear();
  helper.delayed.clear();
  Plant("C:\\Program Files\\Cn\\CnSmin.dll");
  lists.result.Clear();
  Result(Object(kFile, 0, "C:\\Program Files\\Cn\\", "", "cnsmin.dll"));
  CheckAll();
  ops.shortName.clear();
  // With removal at reboot set, the library is handed over a second time through that option.
  options.removeAtReboot = true;
  ASSERT_TRUE(Run(ListOperation::kRemove));
  EXPECT_LT(IndexIn("hidden RunDll32.exe \"C:\\Program Files\\Cn\\CnSmin.dll\",DllUnregisterServer"), log.size());
  EXPECT_EQ(2u, helper.delayed.size());  // the library's own entry and the reboot option's
}

TEST_F(RemovalTest, HostsFileIsRewrittenReadOnly) {
  const std::string hosts = "C:\\WINDOWS\\system32\\drivers\\etc\\hosts";
  // The hosts handling runs only with this flag set and a hosts path given.
  options.hostsFlag = true;
  options.hostsFile = hosts;
  LoadReg("[HKEY_LOCAL_MACHINE\\Software\\Bad]\r\n");

  // An entry selected: the first equal line goes, its twin and the rest stay.
  fs.Put(hosts, "127.0.0.1 localhost\n6.6.6.6 ads.test\r\n# note\n6.6.6.6 ads.test\n");
  tbot entry = Object(kHostsFile, 0, "6.6.6.6 ads.test", "ads.test", "6.6.6.6");
  Result(entry);
  // An entry that is not in the file leaves the file unchanged.
  Result(Object(kHostsFile, 0, "1.1.1.1 gone.test", "gone.test", "1.1.1.1"));
  CheckAll();
  ASSERT_TRUE(Run(ListOperation::kRemove));
  std::string text;
  ASSERT_TRUE(fs.ReadWholeFile(hosts, text));
  EXPECT_EQ("127.0.0.1 localhost\r\n# note\r\n6.6.6.6 ads.test\r\n", text);
  // After the rewrite the file holds read-only and no other attribute.
  EXPECT_EQ(kAttrReadOnly, AttributesOf(hosts));
  EXPECT_EQ(0, removed);  // hosts entries do not count

  // No entry selected: the file is still rewritten and left read-only.
  fs.Put(hosts, "127.0.0.1 localhost");
  // Hidden is set first so the check below can show that the attributes are replaced by read-only
  // alone.
  ASSERT_TRUE(fs.SetAttributes(hosts, kAttrHidden));
  lists.result.Clear();
  checked.clear();
  Result(Object(kRegKey, 2, "Software\\Bad"));
  CheckAll();
  ASSERT_TRUE(Run(ListOperation::kRemove));
  ASSERT_TRUE(fs.ReadWholeFile(hosts, text));
  // The single line without a break comes back with a trailing CRLF.
  EXPECT_EQ("127.0.0.1 localhost\r\n", text);
  EXPECT_EQ(kAttrReadOnly, AttributesOf(hosts));

  // A hosts file that cannot be rewritten is named with the survivors.
  fs.Put(hosts, "6.6.6.6 ads.test\n");
  // From here on, writes fail, so the file keeps its text.
  fs.FailWrites();
  lists.result.Clear();
  host.questions.clear();
  Result(entry);
  CheckAll();
  ASSERT_TRUE(Run(ListOperation::kRemove));
  ASSERT_TRUE(fs.ReadWholeFile(hosts, text));
  EXPECT_EQ("6.6.6.6 ads.test\n", text);
  // The unwritable hosts file is the only path listed, and one question is asked.
  EXPECT_EQ(std::vector<std::string>{hosts}, host.listed);
  EXPECT_EQ(1u, host.questions.size());

  // A hosts file that cannot be read is not replaced by an empty one.
  ASSERT_TRUE(fs.ClearAttributes(hosts));  // left read-only above
  // The file is now gone, so the run below has nothing to read.
  ASSERT_TRUE(fs.RemoveFile(hosts));
  lists.result.Clear();
  Result(entry);
  ASSERT_TRUE(Run(ListOperation::kRemove));
  // A hosts file that cannot be read is not created anew.
  EXPECT_FALSE(fs.FileExists(hosts));
}

TEST_F(RemovalTest, WinsockCatalogsAreRenumbered) {
  const std::string params = "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\WinSock2\\Parameters";
  // Protocol entries 1, 2 and 5 give a gap. Entry 5 has a default value, a subkey and a count of
  // 5. The name-space catalog holds only entry 2 and has no count value.
  LoadReg(params + "\\Protocol_Catalog9\\Catalog_Entries\\000000000001]\r\n\"PackedCatalogItem\"=hex:01\r\n\r\n" +
           params + "\\Protocol_Catalog9\\Catalog_Entries\\000000000002]\r\n\"PackedCatalogItem\"=hex:02\r\n\r\n" +
           params + "\\Protocol_Catalog9\\Catalog_Entries\\000000000005]\r\n@=\"old\"\r\n\"PackedCatalogItem\"=hex:05\r\n\r\n" +
           params + "\\Protocol_Catalog9\\Catalog_Entries\\000000000005\\Sub]\r\n\"x\"=dword:00000007\r\n\r\n" +
           params + "\\Protocol_Catalog9]\r\n\"Num_Catalog_Entries\"=dword:00000005\r\n\r\n" +
           params + "\\NameSpace_Catalog5\\Catalog_Entries\\000000000002]\r\n\"LibraryPath\"=\"ns.dll\"\r\n\r\n" +
           params + "\\NameSpace_Catalog5]\r\n");
  Removal removal(machine, host, host, lists, run, texts, Marked(), seam, removed);
  removal.RepairWinsockCatalogs();

  const std::string entries = std::string(kWinsockParameters) + "\\Protocol_Catalog9\\Catalog_Entries\\";
  uint32_t kind = 0;
  std::string data;
  // The entries are renumbered into an unbroken run from 1. Entry 5 becomes entry 3, and its old
  // key is removed.
  for (const char* name : {"000000000001", "000000000002", "000000000003"})
    EXPECT_TRUE(KeyExists(RegRoot::LocalMachine, entries + name)) << name;
  EXPECT_FALSE(KeyExists(RegRoot::LocalMachine, entries + "000000000005"));
  ASSERT_TRUE(Value(RegRoot::LocalMachine, entries + "000000000003", "PackedCatalogItem", kind, data));
  EXPECT_EQ(std::string("\x05", 1), data);
  // The Sub subkey moves along with its entry, but the default value "old" is not carried over.
  EXPECT_TRUE(Value(RegRoot::LocalMachine, entries + "000000000003\\Sub", "x", kind, data));
  EXPECT_FALSE(Value(RegRoot::LocalMachine, entries + "000000000003", "", kind, data));
  ASSERT_TRUE(Value(RegRoot::LocalMachine, std::string(kWinsockParameters) + "\\Protocol_Catalog9",
                    "Num_Catalog_Entries", kind, data));
  // The count follows the number of entries, 5 becoming 3.
  EXPECT_EQ(RegDwordData(3), data);

  const std::string names = std::string(kWinsockParameters) + "\\NameSpace_Catalog5";
  // The single name-space entry 2 becomes entry 1, and a count of 1 is written although the key
  // had no count before.
  EXPECT_TRUE(Value(RegRoot::LocalMachine, names + "\\Catalog_Entries\\000000000001", "LibraryPath", kind, data));
  ASSERT_TRUE(Value(RegRoot::LocalMachine, names, "Num_Catalog_Entries", kind, data));
  EXPECT_EQ(RegDwordData(1), data);
}

TEST_F(RemovalTest, ACatalogWithoutEntriesIsNotTouched) {
  // There is no Catalog_Entries key under the name-space catalog, so its count of 4 must survive
  // the repair.
  LoadReg("[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\WinSock2\\Parameters\\NameSpace_Catalog5]\r\n"
           "\"Num_Catalog_Entries\"=dword:00000004\r\n");
  Removal removal(machine, host, host, lists, run, texts, Marked(), seam, removed);
  removal.RepairWinsockCatalogs();
  uint32_t kind = 0;
  std::string data;
  ASSERT_TRUE(Value(RegRoot::LocalMachine, std::string(kWinsockParameters) + "\\NameSpace_Catalog5",
                    "Num_Catalog_Entries", kind, data));
  EXPECT_EQ(RegDwordData(4), data);
}

TEST_F(RemovalTest, ProxyRepairFollowsEveryCodeAndCreatesNoKeys) {
  const std::string settings = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
  // The proxy repair is expected for removal, quarantine and ignore alike. The registry is
  // reloaded for each code.
  for (ListOperation code : {ListOperation::kRemove, ListOperation::kQuarantine, ListOperation::kIgnore}) {
    SCOPED_TRACE(static_cast<int>(code));
    LoadReg("[HKEY_CURRENT_USER\\" + settings + "]\r\n\"ProxyEnable\"=dword:00000001\r\n" +
             "\"EnableAutoproxyResultCache\"=dword:00000001\r\n\r\n[HKEY_CURRENT_USER\\" + settings +
             "\\ZoneMap]\r\n\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\International]\r\n");
    lists.result.Clear();
    // This object points at a key that does not exist, so only the proxy repair changes the
    // registry.
    Result(Object(kRegValue, 1, "Software\\Nothing", "x"));
    CheckAll();
    options.proxyFlag = true;
    ASSERT_TRUE(Run(code));
    uint32_t kind = 0;
    std::string data;
    ASSERT_TRUE(Value(RegRoot::CurrentUser, settings, "ProxyEnable", kind, data));
    // ProxyEnable is set to 0 and ProxyHttp1.1 is written as 0. The result-cache value is deleted,
    // ZoneMap receives ProxyByPass 1, and AcceptLanguage is set to "en-us".
    EXPECT_EQ(RegDwordData(0), data);
    ASSERT_TRUE(Value(RegRoot::CurrentUser, settings, "ProxyHttp1.1", kind, data));
    EXPECT_EQ(RegDwordData(0), data);
    EXPECT_FALSE(Value(RegRoot::CurrentUser, settings, "EnableAutoproxyResultCache", kind, data));
    ASSERT_TRUE(Value(RegRoot::CurrentUser, settings + "\\ZoneMap", "ProxyByPass", kind, data));
    EXPECT_EQ(RegDwordData(1), data);
    ASSERT_TRUE(Value(RegRoot::CurrentUser, "Software\\Microsoft\\Internet Explorer\\International",
                      "AcceptLanguage", kind, data));
    EXPECT_EQ(RegStringData("en-us"), data);
    // The repair writes only under CurrentUser: no ZoneMap key appears under LocalMachine.
    EXPECT_FALSE(KeyExists(RegRoot::LocalMachine, settings + "\\ZoneMap"));
  }
}

TEST_F(RemovalTest, AnAutomaticRunAsksNothing) {
  Plant("C:\\bad\\locked.exe");
  fs.locked.insert(UpperCase("C:\\bad\\locked.exe"));
  Result(Object(kFile, 0, "C:\\bad\\", "", "locked.exe"));
  Result(Object(kRegKey, 2, "Software\\Bad"));
  CheckAll();
  options.safeMode = true;
  // Safe mode would normally ask, but an automatic run overrides it.
  run.AutoRun = true;

  ASSERT_TRUE(Run(ListOperation::kQuarantine));
  // The quarantine takes the automatic name instead of asking the host for one.
  EXPECT_EQ("auto-quarantine- 09-02-2003 08-07-06", archiveName);
  ASSERT_TRUE(Run(ListOperation::kRemove));
  EXPECT_TRUE(host.questions.empty());
  // The locked file stays, and neither the confirmation nor the survivor question is asked.
  EXPECT_TRUE(fs.FileExists("C:\\bad\\locked.exe"));
}

TEST_F(RemovalTest, SafeModeAsksAndACancelChangesNothing) {
  Plant("C:\\bad\\a.exe");
  Result(Object(kFile, 0, "C:\\bad\\", "", "a.exe"));
  Result(Object(kRegKey, 2, "Software\\Bad"));
  Result(Object(kRegKey, 2, "Software\\Kept"));
  // Two of the three results are marked, so the question counts 2.
  checked = {0, 1};
  options.safeMode = true;
  host.answer = false;

  EXPECT_FALSE(Run(ListOperation::kRemove));
  EXPECT_EQ(std::vector<std::string>{"2 objects will be removed. Continue?"}, host.questions);
  EXPECT_TRUE(fs.FileExists("C:\\bad\\a.exe"));
  EXPECT_EQ((std::vector<bool>{false, true}), host.buttons);
  // The result counter still covers all three objects, because the cancel removed nothing.
  EXPECT_EQ("3 items.", host.resultCounter);

  host.questions.clear();
  EXPECT_FALSE(Run(ListOperation::kIgnore));
  EXPECT_EQ(std::vector<std::string>{"2 objects will be moved to your ignore-list. Continue?"}, host.questions);
  // Cancelling the ignore question leaves the ignore list empty.
  EXPECT_TRUE(lists.ignore.Empty());

  // Nothing checked: the question is whether to go on without a selection.
  host.questions.clear();
  checked.clear();
  host.answer = true;
  EXPECT_TRUE(Run(ListOperation::kRemove));
  EXPECT_EQ(std::vector<std::string>{"No objects selected for removal. Continue?"}, host.questions);
  EXPECT_EQ(3, lists.result.Count());

  // A cancelled file-name dialog cancels a quarantine.
  checked = {0};
  // With no archive name given, the quarantine is cancelled and nothing is written.
  host.archiveName.clear();
  EXPECT_FALSE(Run(ListOperation::kQuarantine));
  EXPECT_TRUE(archived.empty());
}

TEST_F(RemovalTest, SurvivorsAreOfferedASecondPassAfterRestart) {
  LoadReg("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce]\r\n");
  Plant("C:\\bad\\locked.exe");
  Plant("C:\\bad\\gone.exe");
  fs.locked.insert(UpperCase("C:\\bad\\locked.exe"));
  Result(Object(kFile, 0, "C:\\bad\\", "", "locked.exe"));
  Result(Object(kFile, 0, "C:\\bad\\", "", "gone.exe"));
  CheckAll();

  ASSERT_TRUE(Run(ListOperation::kRemove));
  ASSERT_EQ(1u, host.questions.size());
  // One question comes from the core text table, with its line breaks expanded, and the locked
  // file is listed as a survivor.
  EXPECT_EQ(ExpandLineBreaks(texts.Get(TextSection::Core, 1317)), host.questions[0]);
  EXPECT_EQ(std::vector<std::string>{"C:\\bad\\locked.exe"}, host.listed);
  uint32_t kind = 0;
  std::string data;
  ASSERT_TRUE(Value(RegRoot::LocalMachine, kRunOnceKey, "Orvane", kind, data));
  // The second pass is registered in RunOnce as the quoted programPath followed by the quoted
  // "+b1".
  EXPECT_EQ(RegStringData("\"C:\\Orvane\\Orvane.exe\" \"+b1\""), data);

  // Suppressed, or in an automatic run: no question, no RunOnce value.
  registry.DeleteKeyTree(RegRoot::LocalMachine, kRunOnceKey);
  LoadReg("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce]\r\n");
  for (int i = 0; i < 2; ++i) {
    host.questions.clear();
    lists.result.Clear();
    Result(Object(kFile, 0, "C:\\bad\\", "", "locked.exe"));
    CheckAll();
    // The first pass sets only noRemovalWarning, and the second sets only AutoRun.
    options.noRemovalWarning = i == 0;
    run.AutoRun = i == 1;
    ASSERT_TRUE(Run(ListOperation::kRemove));
    EXPECT_TRUE(host.questions.empty());
    EXPECT_FALSE(Value(RegRoot::LocalMachine, kRunOnceKey, "Orvane", kind, data));
  }
}

TEST_F(RemovalTest, UncheckedResultsStayAndTheMonitorHearsTheOutcome) {
  LoadReg("[HKEY_LOCAL_MACHINE\\Software\\Bad]\r\n");
  Result(Object(kRegKey, 2, "Software\\Bad"));
  Result(Object(kRegKey, 2, "Software\\Kept"));
  Result(Object(kRegKey, 2, "Software\\Ignored"));
  checked = {0};
  options.logEvents = true;

  ASSERT_TRUE(Run(ListOperation::kRemove));
  ASSERT_EQ(2, lists.result.Count());
  EXPECT_EQ("Software\\Kept", lists.result.Items(0)->Location);
  // One key is removed, and the event text reports a total of 1 as deleted.
  EXPECT_EQ(std::vector<std::string>{"Objects Total : 1^^^^^Orvane event (Objects Deleted)^"}, host.events);

  // After the removal the list holds Kept at 0 and Ignored at 1, so mark 1 selects Ignored.
  checked = {1};
  ASSERT_TRUE(Run(ListOperation::kIgnore));
  ASSERT_EQ(1, lists.ignore.Count());
  EXPECT_EQ("Software\\Ignored", lists.ignore.Items(0)->Location);
  // An ignored object moves to the ignore list with the comment "(Ignored)".
  EXPECT_EQ("(Ignored)", lists.ignore.Items(0)->Comment);
  ASSERT_EQ(1, lists.result.Count());
  EXPECT_EQ("Orvane event (Objects Ignored)^", host.events.back().substr(host.events.back().find("Orvane")));
  EXPECT_TRUE(KeyExists(RegRoot::LocalMachine, "Software\\Bad") == false);

  // A quarantine leaves the result list as it was.
  checked = {0};
  ASSERT_TRUE(Run(ListOperation::kQuarantine));
  // The name "chosen" comes from the recording host's answer to the file-name dialog.
  EXPECT_EQ("chosen", archiveName);
  EXPECT_EQ(1, lists.result.Count());
}

TEST_F(RemovalTest, LayeredProviderIsUninstalledByItsGuid) {
  ProviderId id{};
  // Fills each byte with 0x10 plus seven times its index, so every byte differs and the round trip
  // can be checked exactly.
  for (size_t i = 0; i < id.size(); ++i) id[i] = static_cast<uint8_t>(0x10 + i * 7);
  const std::string text = ProviderIdText(id);
  ProviderId back{};
  // Lower-case text parses back to the same identifier.
  ASSERT_TRUE(ProviderIdFromText(LowerCase(text), back));
  EXPECT_EQ(id, back);
  // The empty text, empty braces, a non-hex digit, missing braces and a wrong separator are all
  // rejected.
  for (const char* bad : {"", "{}", "{00000000-0000-0000-0000-00000000000G}", "00000000-0000-0000-0000-000000000000",
                          "{00000000+0000-0000-0000-000000000000}"})
    EXPECT_FALSE(ProviderIdFromText(bad, back)) << bad;

  // The provider's identifier text goes in the value name.
  Result(Object(kLsp, 2, "MSAFD Tcpip [TCP/IP]", text));
  Result(Object(kLsp, 2, "broken", "not a guid"));
  CheckAll();
  ASSERT_TRUE(Run(ListOperation::kRemove));
  // Only the object with a valid identifier is deinstalled, and just once.
  EXPECT_EQ(1, std::count(log.begin(), log.end(), "deinstall " + text));
  // Both provider objects are counted, including the one whose text is not an identifier.
  EXPECT_EQ(2, removed);
}

}  // namespace
}  // namespace orv
