/*
 * Checks how PathVariables turns Windows path texts into lower-case full paths, reads environment
 * values and shell folders, and takes replies from a helper's fixed-size buffer, then how
 * ReferencePlaceholders rewrites the Location of records loaded from a reference file. The fixture
 * builds a simulated machine, an in-memory registry, an in-process helper over them and the
 * PathVariables under test; each member is built from those declared before it, so their order
 * matters. After a test changes the machine, ResolveStartupFolders must run again before folder
 * getters or placeholder resolution see the change.
 */
#include "core/pathvars.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/cipher.h"
#include "helper/inprocess_helper.h"
#include "platform/memory_registry.h"
#include "tests/posix_machine.h"
#include "tests/support/fakes.h"
#include "tests/support/ref_fixture.h"

namespace orv {
namespace {

// The POSIX machine that also counts its shell folder look-ups.
class CountingSystem : public PosixSystem {
 public:
  using PosixSystem::PosixSystem;
  // Every call is counted, including those the shell answers with an empty folder, so a test can
  // prove a resolution never asked the shell.
  std::string SpecialFolder(int csidl) const override {
    ++lookups;
    return PosixSystem::SpecialFolder(csidl);
  }
  // Mutable because SpecialFolder is const; tests zero it just before the step they measure.
  mutable int lookups = 0;
};

class PathVariablesTest : public test::PosixMachine {
 protected:
  CountingSystem machine{fs};
  MemoryRegistry registry;
  InProcessHelper helper{machine, fs, registry};
  PathVariables vars{helper, machine, fs};
};

TEST_F(PathVariablesTest, ResolvePath) {
  machine.SetEnvironment("SystemRoot", "C:\\WINDOWS");
  // With APPDATA unset, "%appdata%\Tool" leaves "\Tool", which the full-path step roots on the
  // current drive, giving "C:\tool".
  machine.UnsetEnvironment("APPDATA");
  // Relative texts are joined to this folder, whose case is kept while the given text is
  // lower-cased, as "Sub\File.txt" shows.
  machine.SetCurrentFolder("C:\\Work");
  struct Row {
    const char* text;
    const char* resolved;
  };
  // Quotes go before the bare-name rule: "\"a\"" passes the three-character floor, loses its
  // quotes, and the lone "a" is placed in the system folder; a text with a backslash goes relative
  // to the current folder instead.
  const Row rows[] = {
      // A bare file name lies in the system folder.
      {"Notepad.EXE", "c:\\windows\\system32\\notepad.exe"},
      {"a.b", "c:\\windows\\system32\\a.b"},
      // Placeholder resolved, forward slashes turned.
      {"%SystemRoot%/System32/Drivers/ETC/Hosts", "c:\\windows\\system32\\drivers\\etc\\hosts"},
      // Double quotes all go.
      {"\"C:\\Program Files\\Quill Bar\\QB.exe\"", "c:\\program files\\quill bar\\qb.exe"},
      {"\"a\"", "c:\\windows\\system32\\a"},
      {"C:\\Odd\"Name\".dll", "c:\\oddname.dll"},
      // Made a full path: "." and ".." folded, relative to the current folder.
      {"%windir%\\System32\\..\\Temp\\.\\X.TMP", "c:\\windows\\temp\\x.tmp"},
      {"Sub\\File.txt", "C:\\Work\\sub\\file.txt"},
      // An unset variable is replaced by nothing.
      {"%appdata%\\Tool", "C:\\tool"},
      // Under three characters: nothing.
      {"ab", ""},
      {"a", ""},
      {"", ""},
  };
  // Streaming the input names the failing row in the report.
  for (const Row& row : rows) EXPECT_EQ(row.resolved, vars.ResolvePath(row.text)) << row.text;
}

TEST_F(PathVariablesTest, PathFileExists) {
  machine.SetEnvironment("SystemRoot", "C:\\WINDOWS");
  PutFile("C:\\WINDOWS\\system32\\Tool.dll", "t");
  // The three-character floor applies to the text, so "C:\ab" is found while the bare "ab" is not;
  // a folder never counts as a file, and "TOOL.DLL" matches "Tool.dll" regardless of case.
  PutFile("C:\\ab", "short name");
  struct Row {
    const char* text;
    bool exists;
  };
  const Row rows[] = {
      {"%SystemRoot%\\system32\\TOOL.DLL", true},
      {"C:\\WINDOWS\\system32\\tool.dll", true},
      {"%SystemRoot%\\system32", false},  // a folder
      {"%windir%\\system32\\tool.dll", false},
      {"C:\\ab", true},
      {"ab", false},
      {"", false},
  };
  for (const Row& row : rows) EXPECT_EQ(row.exists, vars.PathFileExists(row.text)) << row.text;
}

TEST_F(PathVariablesTest, EnvironmentAndExpansion) {
  machine.SetEnvironment("tm", "short");
  machine.SetEnvironment("Blank", "");
  EXPECT_EQ("C:\\Documents and Settings\\Owner\\Local Settings\\Temp", vars.EnvironmentValue("temp"));
  EXPECT_EQ("", vars.EnvironmentValue("tm")) << "names under three characters are not read";
  EXPECT_EQ("", vars.EnvironmentValue("nosuchvariable"));

  struct Row {
    const char* name;
    const char* expanded;
  };
  // The name may carry a percent sign on either side, both or neither; an unknown name comes back
  // wrapped in percent signs, while a variable set to empty gives empty.
  const Row rows[] = {
      {"programfiles", "C:\\Program Files"},  {"%ProgramFiles%", "C:\\Program Files"},
      {"%programfiles", "C:\\Program Files"}, {"programfiles%", "C:\\Program Files"},
      {"nosuch", "%nosuch%"},                  {"blank", ""},
      {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(row.expanded, vars.ExpandVariable(row.name)) << row.name;

  EXPECT_EQ("C:\\Documents and Settings\\Owner\\Favorites", vars.SpecialFolder(kCsidlFavorites));
  // An empty shell answer passes through as empty, with no fallback.
  machine.SetSpecialFolder(kCsidlFavorites, "");
  EXPECT_EQ("", vars.SpecialFolder(kCsidlFavorites));
}

TEST_F(PathVariablesTest, StartupFoldersAndHostsFile) {
  // The NT family looks for the hosts file under system32\drivers\etc, so it must exist for
  // HostsFile to be non-empty.
  PutFile("C:\\WINDOWS\\system32\\drivers\\etc\\hosts", "127.0.0.1 localhost\r\n");
  vars.ResolveStartupFolders();
  EXPECT_TRUE(vars.IsNt());
  EXPECT_EQ("C:\\WINDOWS\\system32", vars.SystemFolder());
  EXPECT_EQ("C:\\WINDOWS", vars.WindowsFolder());
  EXPECT_EQ("C:\\Documents and Settings\\Owner\\Local Settings\\Temp", vars.TempFolder());
  EXPECT_EQ("C:\\WINDOWS\\system32\\drivers\\etc\\hosts", vars.HostsFile());

  // The other family keeps its hosts file in the Windows folder.
  machine.SetNtFamily(false);
  vars.ResolveStartupFolders();
  EXPECT_FALSE(vars.IsNt());
  EXPECT_EQ("", vars.HostsFile()) << "no file there";
  PutFile("C:\\WINDOWS\\HOSTS", "127.0.0.1 localhost\r\n");
  vars.ResolveStartupFolders();
  // The file was written as "HOSTS" but is reported as "hosts", so the name is built by the code
  // and matched regardless of case.
  EXPECT_EQ("C:\\WINDOWS\\hosts", vars.HostsFile());

  // Folders the system cannot give are empty.
  machine.SetSystemFolder("");
  // With TEMP unset the temp folder comes back empty, so it follows that variable here.
  machine.UnsetEnvironment("TEMP");
  vars.ResolveStartupFolders();
  EXPECT_EQ("", vars.SystemFolder());
  EXPECT_EQ("", vars.TempFolder());
}

// A helper that answers with a chosen count, to check how the scanner reads
// the shared buffer.
class CountingHelper : public HelperLibrary {
 public:
  bool IsOsNt() override { return true; }
  int32_t GetProtocolCatalog(char* buffer, int32_t size) override { return Answer(buffer, size); }
  int32_t GetFileDetails(const char*, char* buffer, int32_t size) override {
    return Answer(buffer, size);
  }
  bool MoveTreeEx(const std::vector<std::string>& paths) override {
    moved = paths;
    return true;
  }
  int32_t ResolveEnvVar(const char*, char* buffer, int32_t size) override {
    return Answer(buffer, size);
  }
  int32_t ResolveName(const char*, char* buffer, int32_t size) override {
    return Answer(buffer, size);
  }
  bool FileExistsEx(const char*) override { return true; }

  // Fills the whole buffer with 'q' and copies the text over its start, then returns the chosen
  // count whatever the text length, so a count past the text exposes the fill and shows exactly
  // how many bytes the scanner takes.
  int32_t Answer(char* buffer, int32_t size) {
    sizes.push_back(size);
    std::memset(buffer, 'q', static_cast<size_t>(size));
    std::memcpy(buffer, text.data(), text.size());
    return count;
  }

  std::string text;
  int32_t count = 0;
  // Each requested buffer size, checked after the loop.
  std::vector<int32_t> sizes;
  std::vector<std::string> moved;
};

TEST(HelperExchange, TextIsTakenByItsCount) {
  PosixFileSystem fs;
  PosixSystem system(fs);
  CountingHelper helper;
  PathVariables vars(helper, system, fs);
  struct Row {
    std::string text;
    int32_t count;
    std::string taken;
  };
  // Bytes are taken by the count alone: five with an inner zero are all kept, 3 cuts "abcdef" to
  // "abc", and zero or negative gives empty. A count of 20000 is capped one byte short of the
  // buffer: "zz" plus kHelperBufferSize - 3 fill bytes, kHelperBufferSize - 1 in all.
  const Row rows[] = {
      {std::string("ab\0cd", 5), 5, std::string("ab\0cd", 5)},  // not cut at a zero byte
      {"abcdef", 3, "abc"},
      {"Protocol_Catalog9", -1, ""},
      {"x", 0, ""},
      // A count beyond the buffer never reads past it.
      {"zz", 20000, "zz" + std::string(PathVariables::kHelperBufferSize - 3, 'q')},
  };
  for (const Row& row : rows) {
    helper.text = row.text;
    helper.count = row.count;
    EXPECT_EQ(row.taken, vars.ProtocolCatalog()) << row.count;
    EXPECT_EQ(row.taken, vars.FileDetails("C:\\x.exe")) << row.count;
    EXPECT_EQ(row.taken, vars.EnvironmentValue("temp")) << row.count;
  }
  // All three calls offer the same full buffer size.
  for (int32_t size : helper.sizes) EXPECT_EQ(PathVariables::kHelperBufferSize, size);

  // The list reaches the helper's MoveTreeEx unchanged and in order.
  EXPECT_TRUE(vars.DeleteAtRestart({"C:\\a", "C:\\b"}));
  EXPECT_EQ((std::vector<std::string>{"C:\\a", "C:\\b"}), helper.moved);
}

// Reference objects of types 8, 9 and 10 loaded through the placeholders.
class ReferencePlaceholdersTest : public PathVariablesTest {
 protected:
  void SetUp() override {
    PathVariablesTest::SetUp();
    // The shell and registry give different Program Files folders, so each expected path shows
    // which source was used.
    machine.SetSpecialFolder(kCsidlProgramFiles, "C:\\Program Files");
    auto key = registry.OpenKey(RegRoot::LocalMachine,
                                "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", kKeyAllAccess, true);
    EXPECT_EQ(kRegOk, key->SetValue("ProgramFilesDir", kRegSz, RegStringData("D:\\Apps")));
    EXPECT_EQ(kRegOk, key->SetValue("CommonFilesDir", kRegSz, RegStringData("D:\\Apps\\Shared")));
  }

  // Loads one record and returns the Location it was filed with; "(dropped)"
  // when it went to no list.
  std::string Loaded(const std::string& type, const std::string& location) {
    // Run on every load so that changes to the family or folders made between calls take effect.
    vars.ResolveStartupFolders();
    test::RefFile file;
    file.records = {test::Obj(type, location, "x.css")};
    std::string bytes = file.Bytes();
    // Scrambled so the bytes are in the form LoadReferenceFile reads.
    XorBuffer(bytes);
    test::MemoryFileSystem refs;
    refs.Put("C:\\reflist.ref", bytes);
    test::RecordingStatusSink status;
    TextTable texts;
    ObjectLists lists;
    ReferencePlaceholders placeholders(vars, registry);
    ReferenceLoadEnv env{refs, status, texts, &placeholders};
    EXPECT_TRUE(LoadReferenceFile("C:\\reflist.ref", lists, env));
    // Lists are fresh per call, so whichever list holds the single record gives its rewritten
    // Location.
    for (const tbotlist* list : {&lists.condfiles, &lists.condfolders, &lists.conddeep})
      if (list->Count() == 1) return list->Items(0)->Location;
    return "(dropped)";
  }
};

TEST_F(ReferencePlaceholdersTest, ScannerTable) {
  // "%desktop%\Quill" then resolves to "\Quill", rooted as "c:\quill"; trailing backslashes are
  // dropped, as the "%autostart%\" and "%System%\Drivers\" rows show, and "%CommonProgramFiles%"
  // takes the registry value even on the NT family.
  machine.SetSpecialFolder(kCsidlDesktopDirectory, "");  // the shell cannot say
  struct Row {
    const char* type;
    const char* location;
    const char* resolved;
  };
  const Row rows[] = {
      {"8", "%ProgRAMfiles%\\Quill Bar\\Toolbar.DLL", "c:\\program files\\quill bar\\toolbar.dll"},
      {"8", "%CommonProgramFiles%\\Q", "d:\\apps\\shared\\q"},
      {"8", "%Favorites%\\Links", "c:\\documents and settings\\owner\\favorites\\links"},
      {"8", "%startmenu%\\Quill", "c:\\documents and settings\\owner\\start menu\\quill"},
      {"8", "%StartupPrograms%\\Quill",
       "c:\\documents and settings\\owner\\start menu\\programs\\quill"},
      {"9", "%autostart%\\", "c:\\documents and settings\\owner\\start menu\\programs\\startup"},
      {"9", "%AppData%\\Quill", "c:\\documents and settings\\owner\\application data\\quill"},
      {"9", "%desktop%\\Quill", "c:\\quill"},
      {"10", "%System%\\Drivers\\", "c:\\windows\\system32\\drivers"},
      {"10", "%windir%\\Web\\..\\Help", "c:\\windows\\help"},
      {"10", "%TEMP%\\qb", "c:\\documents and settings\\owner\\local settings\\temp\\qb"},
      // No placeholder: still normalised.
      {"10", "\"C:/Quill\"", "c:\\quill"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.resolved, Loaded(row.type, row.location)) << row.location;
}

TEST_F(ReferencePlaceholdersTest, ProgramFilesByFamily) {
  // The NT family asks the shell, whatever the registry says.
  EXPECT_EQ("c:\\program files\\q", Loaded("9", "%programfiles%\\Q"));
  // The other family reads the registry ...
  machine.SetNtFamily(false);
  EXPECT_EQ("d:\\apps\\q", Loaded("9", "%programfiles%\\Q"));
  // ... and falls back on the environment when the value is not a text.
  auto key = registry.OpenKey(RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                              kKeyAllAccess, false);
  // A DWORD is not text, so the registry value is passed over.
  EXPECT_EQ(kRegOk, key->SetValue("ProgramFilesDir", kRegDword, RegDwordData(1)));
  machine.SetEnvironment("ProgramFiles", "E:\\Progs");
  EXPECT_EQ("e:\\progs\\q", Loaded("9", "%programfiles%\\Q"));
  // No folder at all: the object is left out; others are unaffected.
  machine.SetEnvironment("ProgramFiles", "");
  // An empty environment value leaves no folder, and the record is left out even when it is only
  // the placeholder.
  EXPECT_EQ("(dropped)", Loaded("9", "%programfiles%\\Q"));
  EXPECT_EQ("(dropped)", Loaded("8", "%PROGRAMFILES%"));
  // Another placeholder in the same state still resolves.
  EXPECT_EQ("c:\\windows\\q", Loaded("9", "%windir%\\Q"));
}

TEST_F(ReferencePlaceholdersTest, FoldersAreReadOncePerLoadAndShellOnlyWhenNamed) {
  ReferencePlaceholders placeholders(vars, registry);
  // Without the key, PrepareFolders has to find both folders elsewhere.
  registry.DeleteKeyTree(RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
  placeholders.PrepareFolders();
  EXPECT_EQ("C:\\Program Files", placeholders.ProgramFilesFolder()) << "from the environment";
  EXPECT_EQ("C:\\Program Files\\Common Files", placeholders.CommonFilesFolder());

  vars.ResolveStartupFolders();
  // Reset after ResolveStartupFolders so that only the look-ups made by Resolve are counted.
  machine.lookups = 0;
  std::string pattern = "%windir%\\x";
  // Resolve rewrites the text in place and reports whether it kept it; "%windir%" needs no shell
  // look-up.
  EXPECT_TRUE(placeholders.Resolve(pattern));
  EXPECT_EQ(0, machine.lookups);
  pattern = "%favorites%\\x\\%favorites%";
  // Two "%favorites%" in one pattern cost a single shell look-up.
  EXPECT_TRUE(placeholders.Resolve(pattern));
  EXPECT_EQ(1, machine.lookups);
}

}  // namespace
}  // namespace orv
