// Registry hive files and the offline scan of a Windows installation laid
// out in a temporary folder: hives made from REGEDIT4 text, scanned and
// cleaned by orvtool as a user runs it.
#include "platform/hive/offline_windows.h"

#include <gtest/gtest.h>
#include <hivex.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "base/text.h"
#include "core/cipher.h"
#include "platform/memory_registry.h"
#include "remedy/exregistry.h"
#include "tools/refsource.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Tests hive reading and writing, and the orvtool offline scan, against files built in a per-test
// temporary folder. Small helpers turn REGEDIT4 text into hive files through a MemoryRegistry and
// SaveHive. Another helper flattens a registry subtree into a set of lines for comparison, and
// others patch raw hive bytes at key, list and value offsets that hivex reports. The OfflineScan
// fixture writes a signature reference file and a small installation under dir_/mnt in SetUp; each
// test then runs the built tool as a child process and reads its exit code, standard output and
// error output. HostileInstallation copies that installation once, then for each table row
// restores it, applies one change, runs a removal and checks the same rules.
void WriteFile(const fs::path& path, const std::string& bytes) {
  // Parent folders are made first, so callers can write deep paths such as config or profile
  // subfolders in one call; the temporary ofstream is flushed and closed at the end of the
  // statement.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  // The whole file is copied in binary through its stream buffer; a file that does not exist comes
  // back as an empty string rather than an error.
  out << in.rdbuf();
  return out.str();
}

// A hive file holding what `regedit` puts below `place`.
void MakeHive(const fs::path& file, const std::string& regedit, const HivePlace& place) {
  MemoryRegistry registry;
  // The REGEDIT4 header and blank line are added here, so callers pass only key sections; an empty
  // `regedit` gives an empty tree, as for the Default User hive.
  LoadRegistryText(registry, "REGEDIT4\r\n\r\n" + regedit);
  // Writing an empty hive first gives SaveHive a hive file to work on.
  WriteFile(file, EmptyHiveBytes("ROOT"));
  bool changed = false;
  std::string error;
  // ASSERT_TRUE inside a void helper returns only from MakeHive; the calling test goes on unless
  // it checks for a fatal failure.
  ASSERT_TRUE(SaveHive(file.string(), registry, place, "", changed, error)) << error;
}

// Every key and value below `place`, one line each, for comparing trees.
std::set<std::string> Listing(Registry& registry, const HivePlace& place) {
  std::set<std::string> lines;
  // Depth-first walk with an explicit stack, starting at the place's own key.
  std::vector<std::string> pending{place.path};
  while (!pending.empty()) {
    const std::string path = pending.back();
    pending.pop_back();
    auto key = registry.OpenKey(place.root, path, kKeyRead, false);
    // Keys that cannot be opened are skipped, so a missing place yields an empty set.
    if (!key) continue;
    // Dropping the place prefix lets trees loaded at different places compare equal: under place
    // "SOFTWARE", key "SOFTWARE\Other" becomes "\Other" and the place itself becomes "". Key names
    // are upper-cased so spellings that differ only in case match, while value names and data keep
    // their case.
    const std::string rel = path.substr(std::min(path.size(), place.path.size()));
    lines.insert(UpperCase(rel));
    std::string name, data;
    uint32_t kind = 0;
    // Each value line carries its kind as a decimal number and its raw data, so a changed kind or
    // a single changed byte makes the sets differ.
    for (uint32_t i = 0; key->EnumValue(i, name, kind, &data) == kRegOk; ++i)
      lines.insert(UpperCase(rel) + " | " + name + " | " + std::to_string(kind) + " | " + data);
    // With an empty place path the children get no leading backslash: under the HKCU root "" the
    // child "Kept" is listed as "KEPT", as the code-page test expects.
    for (uint32_t i = 0; key->EnumKey(i, name) == kRegOk; ++i) pending.push_back(path.empty() ? name : path + "\\" + name);
  }
  return lines;
}

class Scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name make the folder unique per run and per test; remove_all clears
    // what an earlier failed run left behind.
    dir_ = fs::temp_directory_path() / ("orvoffline" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Setting ORV_KEEP_TEST_FILES keeps the folder for inspection after a failure.
    if (std::getenv("ORV_KEEP_TEST_FILES") == nullptr) fs::remove_all(dir_);
  }
  fs::path dir_;
};

using HiveTest = Scratch;

// Text in the code page (the euro sign, accented letters), every value kind
// and nesting survive the trip into a hive and back; saving the same tree
// again writes nothing, and a changed tree is written exactly.
TEST_F(HiveTest, RoundTripAndExactRewrite) {
  // The key names and the default string carry code-page bytes beyond ASCII, and the hex forms
  // give REG_BINARY, REG_EXPAND_SZ and REG_MULTI_SZ data as raw bytes.
  const std::string text =
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Caf\xE9\\Deep\\Er]\r\n"
      "@=\"default \x80 5\"\r\n"
      "\"Dword\"=dword:0000002a\r\n"
      "\"Bin\"=hex:00,ff,10\r\n"
      "\"Expand\"=hex(2):25,00\r\n"
      "\"Multi\"=hex(7):61,00,62,00,00\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n"
      "\"Name\"=\"x\"\r\n";
  const fs::path file = dir_ / "SOFTWARE";
  // The tree is saved from SOFTWARE but read back below under "Loaded": the hive file holds only
  // the subtree, not the place it came from.
  MakeHive(file, text, {RegRoot::LocalMachine, "SOFTWARE"});

  // want is built straight from the text, so the hive is checked against the parser's tree, not
  // against itself.
  MemoryRegistry want, read;
  LoadRegistryText(want, "REGEDIT4\r\n\r\n" + text);
  std::string error;
  ASSERT_TRUE(LoadHive(file.string(), read, {RegRoot::LocalMachine, "Loaded"}, error)) << error;
  EXPECT_EQ(Listing(want, {RegRoot::LocalMachine, "SOFTWARE"}), Listing(read, {RegRoot::LocalMachine, "Loaded"}));
  uint32_t kind = 0;
  std::string data;
  // The path is spelled in other letter cases than the text, so this also checks that key lookup
  // ignores case.
  ASSERT_EQ(read.OpenKey(RegRoot::LocalMachine, "Loaded\\CAF\xE9\\deep\\er", kKeyRead, false)->QueryValue("", kind, data),
            kRegOk);
  EXPECT_EQ(kind, kRegSz);
  // REG_SZ data keeps its terminating NUL as stored, so the expected string ends with one.
  EXPECT_EQ(data, std::string("default \x80 5") + '\0');

  // Starting from true proves that SaveHive clears the flag when nothing differs.
  bool changed = true;
  const std::string before = ReadFile(file);
  ASSERT_TRUE(SaveHive(file.string(), read, {RegRoot::LocalMachine, "Loaded"}, (dir_ / "bak").string(), changed, error));
  EXPECT_FALSE(changed);
  EXPECT_EQ(ReadFile(file), before);
  // With an unchanged tree, neither the hive nor the backup file is written.
  EXPECT_FALSE(fs::exists(dir_ / "bak"));

  // One key and one value go, one value changes: the backup is the hive before.
  ASSERT_EQ(read.DeleteKeyTree(RegRoot::LocalMachine, "Loaded\\Other"), kRegOk);
  // The original spelling opens the same key as the differently cased spelling above.
  auto key = read.OpenKey(RegRoot::LocalMachine, "Loaded\\Caf\xE9\\Deep\\Er", kKeyAllAccess, false);
  ASSERT_EQ(key->DeleteValue("Bin"), kRegOk);
  ASSERT_EQ(key->SetValue("Dword", kRegDword, RegDwordData(7)), kRegOk);
  // Same backup path as before; it was not created then, so this save makes it fresh.
  ASSERT_TRUE(SaveHive(file.string(), read, {RegRoot::LocalMachine, "Loaded"}, (dir_ / "bak").string(), changed, error))
      << error;
  EXPECT_TRUE(changed);
  // The backup holds the bytes the file had before this save.
  EXPECT_EQ(ReadFile(dir_ / "bak"), before);
  MemoryRegistry again;
  ASSERT_TRUE(LoadHive(file.string(), again, {RegRoot::LocalMachine, "X"}, error)) << error;
  // Reading back is compared with the edited in-memory tree, so the deleted key, the deleted value
  // and the new DWORD are all checked at once.
  EXPECT_EQ(Listing(read, {RegRoot::LocalMachine, "Loaded"}), Listing(again, {RegRoot::LocalMachine, "X"}));
}

// Names the code page cannot hold (here Japanese, as a Japanese system
// writes them) are neither read nor changed: saving a changed tree keeps
// such keys and values, data and all.
TEST_F(HiveTest, LeavesWhatTheCodePageCannotNameAsItIs) {
  const std::string file = (dir_ / "NTUSER.DAT").string();
  // The hive is built with hivex directly, so that names can be given in UTF-8 as hivex takes
  // them.
  WriteFile(file, EmptyHiveBytes("ROOT"));
  const std::string japanese = "\xE5\x90\x8D\xE5\x89\x8D";  // UTF-8, as hivex takes names
  {
    hive_h* h = hivex_open(file.c_str(), HIVEX_OPEN_WRITE);
    ASSERT_NE(h, nullptr);
    const hive_node_h root = hivex_root(h);
    const hive_node_h kept = hivex_node_add_child(h, root, "Kept");
    ASSERT_NE(hivex_node_add_child(h, root, japanese.c_str()), 0u);
    ASSERT_NE(hivex_node_add_child(h, root, "Gone"), 0u);
    // The literal's implicit NUL makes a four bytes: "1" and its terminator in UTF-16LE. n is five
    // bytes, and only the first four are passed: the little-endian DWORD 42 that is checked after
    // the save.
    char a[] = "1\0\0", n[] = "\x2A\0\0\0";
    hive_set_value values[] = {{const_cast<char*>("A"), hive_t_REG_SZ, 4, a},
                               {const_cast<char*>(japanese.c_str()), hive_t_REG_DWORD, 4, n}};
    // The trailing 0 is the flags argument; this call replaces whatever values the key had.
    ASSERT_EQ(hivex_node_set_values(h, kept, 2, values, 0), 0);
    ASSERT_EQ(hivex_commit(h, nullptr, 0), 0);
    hivex_close(h);
  }
  MemoryRegistry registry;
  std::string error;
  // Loaded at the HKCU root with an empty path, the place a user's NTUSER.DAT takes.
  ASSERT_TRUE(LoadHive(file, registry, {RegRoot::CurrentUser, ""}, error)) << error;
  EXPECT_EQ(Listing(registry, {RegRoot::CurrentUser, ""}),
            (std::set<std::string>{"", "KEPT", "KEPT | A | 1 | 1" + std::string(1, '\0'), "GONE"}));
  // Gone is deleted and A is changed, so the save below must rewrite Kept while keeping the value
  // it never read.
  ASSERT_EQ(registry.DeleteKeyTree(RegRoot::CurrentUser, "Gone"), kRegOk);
  ASSERT_EQ(registry.OpenKey(RegRoot::CurrentUser, "Kept", kKeyAllAccess, false)
                ->SetValue("A", kRegSz, RegStringData("2")),
            kRegOk);
  bool changed = false;
  ASSERT_TRUE(SaveHive(file, registry, {RegRoot::CurrentUser, ""}, "", changed, error)) << error;
  EXPECT_TRUE(changed);

  hive_h* h = hivex_open(file.c_str(), 0);
  ASSERT_NE(h, nullptr);
  std::set<std::string> names;
  // hivex returns a 0-terminated, malloc'd array of child handles; the array and each name are
  // released with free.
  hive_node_h* children = hivex_node_children(h, hivex_root(h));
  for (hive_node_h* c = children; *c != 0; ++c) {
    char* name = hivex_node_name(h, *c);
    names.insert(name);
    std::free(name);
  }
  std::free(children);
  // Gone is gone, and the Japanese key survived although the in-memory tree never held it.
  EXPECT_EQ(names, (std::set<std::string>{"Kept", japanese}));
  const hive_node_h kept = hivex_node_get_child(h, hivex_root(h), "Kept");
  ASSERT_NE(kept, 0u);
  const hive_value_h number = hivex_node_get_value(h, kept, japanese.c_str());
  ASSERT_NE(number, 0u);
  // The unreadable DWORD keeps its data through the rewrite of Kept.
  EXPECT_EQ(hivex_value_dword(h, number), 42);
  char* text = hivex_value_string(h, hivex_node_get_value(h, kept, "A"));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "2");
  std::free(text);
  hivex_close(h);
}

TEST_F(HiveTest, RefusesWhatIsNotAHive) {
  // Eight KiB of one repeated byte: a file of some size that is not a hive.
  WriteFile(dir_ / "junk", std::string(8192, 'x'));
  MemoryRegistry registry;
  std::string error;
  EXPECT_FALSE(LoadHive((dir_ / "junk").string(), registry, {RegRoot::LocalMachine, "X"}, error));
  // The error message names the file that was refused.
  EXPECT_NE(error.find("junk"), std::string::npos);
  // A missing file is refused too; its message is not checked.
  EXPECT_FALSE(LoadHive((dir_ / "missing").string(), registry, {RegRoot::LocalMachine, "X"}, error));
}

// ---------------------------------------------------------------------------
// A small XP installation, its folder names spelled in other letter cases
// than the registry and the reference file use.

constexpr const char* kClsid = "{7D3B2A10-44C1-4E0B-9A55-0C6E1F2B9D01}";

// Source text for ParseSignatureSource. Each object line ties a family named above to a registry
// key, value or value data, a file name, a folder name, a cookie, a key or a hosts entry. SetUp
// plants a match for most of these, and the hostile rows add the data folder.
const char* kSignatures =
    "reference \"ORV-OFFLINE-TEST\"\n"
    "stamp 20261214\n"
    "family \"Quillbar Search Assistant\"\n"
    "family \"Tallowmark Ads\"\n"
    "family \"Drovecast Dialer\"\n"
    "family \"Possible Browser Hijack attempt\"\n"
    "site \"search.quillbar.test\"\n"
    "object type=0 category=0 vendor=\"Quillbar Search Assistant\" root=2 location=\"Software\\\\Quillbar\\\\\" "
    "comment=\"settings key\"\n"
    "object type=0 category=1 vendor=\"Tallowmark Ads\" root=1 location=\"Software\\\\Tallowmark\" comment=\"user key\"\n"
    "object type=1 category=1 vendor=\"Drovecast Dialer\" root=2 "
    "location=\"Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Run\" value=\"DroveDial\" comment=\"autostart\"\n"
    "object type=2 category=4 vendor=\"Possible Browser Hijack attempt\" root=1 "
    "location=\"Software\\\\Microsoft\\\\Internet Explorer\\\\Main\" value=\"Start Page\" datatype=0 "
    "match=\"search.quillbar.test\" expected=\"about:blank\" comment=\"start page\"\n"
    "object type=3 category=0 vendor=\"Quillbar Search Assistant\" match=\"qbarcore.dll\" comment=\"toolbar library\"\n"
    "object type=3 category=1 vendor=\"Drovecast Dialer\" match=\"drovedial.exe\" comment=\"dialer\"\n"
    "object type=4 category=0 vendor=\"Quillbar Search Assistant\" location=\"Quillbar\" "
    "comment=\"install folder\"\n"
    "object type=4 category=0 vendor=\"Quillbar Search Assistant\" location=\"Gr\xFCnbar\" comment=\"data folder\"\n"
    "object type=3 category=2 vendor=\"Tallowmark Ads\" match=\"owner@tallowmark[1].txt\" comment=\"cookie\"\n"
    "object type=5 category=1 vendor=\"Tallowmark Ads\" root=2 location=\"Software\\\\Classes\\\\TallowmarkShell\" "
    "comment=\"conditional key\"\n"
    "object type=12 category=1 vendor=\"Tallowmark Ads\" match=\"*\" value=\"ads.tallowmark.test\" expected=\"hosts\" "
    "comment=\"hosts entry\"\n";

class OfflineScan : public Scratch {
 protected:
  void SetUp() override {
    Scratch::SetUp();
    root_ = dir_ / "mnt";
    RefImage image;
    std::string error;
    // The parsed image is serialized and passed through XorBuffer before it is written, the form
    // the tool's --ref option is given.
    ASSERT_TRUE(ParseSignatureSource(kSignatures, image, error)) << error;
    std::string bytes = SerializeReference(image);
    XorBuffer(bytes);
    WriteFile(dir_ / "test.ref", bytes);

    // The machine hives go in Windows\System32\config below the mount, the user's NTUSER.DAT in
    // the profile folder, and UsrClass.dat below Local Settings.
    const fs::path config = root_ / "Windows" / "System32" / "config";
    MakeHive(config / "SOFTWARE",
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillbar\\Toolbar]\r\n"
             "\"Version\"=\"2.1\"\r\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\r\n"
             "\"ProgramFilesDir\"=\"C:\\\\Program Files\"\r\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"
             "\"DroveDial\"=\"C:\\\\WINDOWS\\\\drovedial.exe\"\r\n"
             "\"Keep\"=\"C:\\\\WINDOWS\\\\system32\\\\keep.exe\"\r\n"
             "\"Kestrin\"=\"C:\\\\Program Files\\\\Orvane\\\\Kestrin.exe\"\r\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\r\n"
             "\"SystemRoot\"=\"C:\\\\WINDOWS\"\r\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\S-1-5-21-1-2-3-1003]\r\n"
             "\"ProfileImagePath\"=\"C:\\\\Documents and Settings\\\\Owner\"\r\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\TallowmarkShell]\r\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\txtfile]\r\n"
             "@=\"Text Document\"\r\n",
             {RegRoot::LocalMachine, "SOFTWARE"});
    // The only control set present is the one Select\Current names.
    MakeHive(config / "SYSTEM",
             "[HKEY_LOCAL_MACHINE\\SYSTEM\\Select]\r\n"
             "\"Current\"=dword:00000002\r\n"
             "[HKEY_LOCAL_MACHINE\\SYSTEM\\ControlSet002\\Control\\ComputerName\\ComputerName]\r\n"
             "\"ComputerName\"=\"OLDBOX\"\r\n",
             {RegRoot::LocalMachine, "SYSTEM"});
    // The logon screen's hive: its start page points at the listed site.
    MakeHive(config / "DEFAULT",
             "[HKEY_USERS\\.DEFAULT\\Software\\Microsoft\\Internet Explorer\\Main]\r\n"
             "\"Start Page\"=\"http://search.quillbar.test/logon\"\r\n",
             {RegRoot::Users, ".DEFAULT"});
    // The profile folder is "owner" while ProfileImagePath says "Owner", one of the case
    // mismatches the scan has to bridge.
    const fs::path profile = root_ / "Documents and Settings" / "owner";
    // The Favorites value is REG_EXPAND_SZ data holding an environment reference, so finding Favs
    // needs it expanded against the profile; Cookies is a plain path under Shell Folders.
    MakeHive(profile / "NTUSER.DAT",
             "[HKEY_CURRENT_USER\\Software\\Tallowmark\\Options]\r\n"
             "\"Campaign\"=\"7\"\r\n"
             "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main]\r\n"
             "\"Start Page\"=\"http://search.quillbar.test/start\"\r\n"
             "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders]\r\n"
             "\"Favorites\"=hex(2):25,55,53,45,52,50,52,4f,46,49,4c,45,25,5c,46,61,76,73,00\r\n"
             "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\r\n"
             "\"Cookies\"=\"C:\\\\Documents and Settings\\\\Owner\\\\Cookies\"\r\n",
             {RegRoot::CurrentUser, ""});
    // Its InprocServer32 default names qbarcore.dll, which the signatures match by file name.
    MakeHive(profile / "Local Settings" / "Application Data" / "Microsoft" / "Windows" / "UsrClass.dat",
             std::string("[HKEY_CLASSES_ROOT\\CLSID\\") + kClsid + "\\InprocServer32]\r\n"
                 "@=\"C:\\\\Program Files\\\\Quillbar\\\\qbarcore.dll\"\r\n",
             {RegRoot::ClassesRoot, ""});
    // readme.url points elsewhere and must stay; Search.url points at the listed site.
    WriteFile(profile / "Favs" / "readme.url", "[InternetShortcut]\r\nURL=http://example.test/\r\n");
    WriteFile(profile / "Favs" / "Search.url", "[InternetShortcut]\r\nURL=http://search.quillbar.test/go\r\n");
    WriteFile(profile / "cookies" / "owner@tallowmark[1].txt", "id\n1\n");
    // One clean line and one line with the listed host.
    WriteFile(root_ / "Windows" / "System32" / "drivers" / "etc" / "hosts",
              "127.0.0.1       localhost\r\n127.0.0.1       ads.tallowmark.test\r\n");
    // A second profile folder whose hive is empty, so it holds nothing to find.
    MakeHive(root_ / "Documents and Settings" / "Default User" / "NTUSER.DAT", "", {RegRoot::CurrentUser, ""});
    // The folder and file names on disk use other letter cases than the registry path and the
    // signature.
    WriteFile(root_ / "program files" / "QUILLBAR" / "QBarCore.DLL", "toolbar");
    WriteFile(root_ / "Windows" / "DroveDial.exe", "dialer");
    // keep.exe is started by the Run value Keep but matches no signature, so it must survive.
    WriteFile(root_ / "Windows" / "System32" / "keep.exe", "kept");
  }

  // Runs orvtool with `args`; its exit code, standard output in `out`.
  int Orvtool(const std::string& args, std::string& out) {
    const fs::path output = dir_ / "out.txt";
    // Paths are wrapped in single quotes for the shell, so a path with spaces reaches the tool as
    // one argument; stdout and stderr go to files in dir_.
    const std::string command = std::string("'") + ORV_TOOL + "' " + args + " >'" + output.string() + "' 2>'" +
                                (dir_ / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    out = ReadFile(output);
    // err_ keeps the error output for failure messages and for tests that check what the tool
    // says.
    err_ = ReadFile(dir_ / "err.txt");
    // Death by a signal counts as -1, which matches none of the expected codes 0, 1 and 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Scan(const std::string& extra) {
    // Every run scans the mount offline with the test reference; extra adds flags such as --json,
    // --remove or --user.
    return "scan --quiet --offline '" + root_.string() + "' --ref '" + (dir_ / "test.ref").string() + "' " + extra;
  }

  // The findings of a JSON scan as "section | location | value | match".
  std::set<std::string> Findings(const std::string& json) {
    std::set<std::string> out;
    // parse throws on text that is not JSON, which fails the test.
    const nlohmann::json doc = nlohmann::json::parse(json);
    // The fields are joined in the order section, root name, location, value name and match. A
    // check can then span neighbouring fields, and an empty field shows as " |  | ".
    for (const auto& f : doc["findings"])
      out.insert(f["section"].get<std::string>() + " | " + f["rootName"].get<std::string>() + " | " +
                 f["location"].get<std::string>() + " | " + f["valueName"].get<std::string>() + " | " +
                 f["match"].get<std::string>());
    return out;
  }

  std::set<std::string> Has(const std::set<std::string>& found, const std::string& part) {
    std::set<std::string> out;
    for (const std::string& f : found)
      if (UpperCase(f).find(UpperCase(part)) != std::string::npos) out.insert(f);
    return out;
  }

  fs::path root_;
  std::string err_;
};

TEST_F(OfflineScan, FindsWhatIsPlantedInHivesAndFiles) {
  std::string out;
  // Exit code 1 reports findings; in the tests below a clean scan gives 0 and a refused one gives
  // 2.
  ASSERT_EQ(Orvtool(Scan("--json"), out), 1) << err_;
  const std::set<std::string> found = Findings(out);
  // Registry objects of every hive: SOFTWARE, the user's NTUSER.DAT (HKCU)
  // and UsrClass.dat (HKCR), a value and a value's data.
  EXPECT_FALSE(Has(found, "registry | HKEY_LOCAL_MACHINE | Software\\Quillbar").empty()) << out;
  EXPECT_FALSE(Has(found, "registry | HKEY_CURRENT_USER | Software\\Tallowmark").empty()) << out;
  EXPECT_FALSE(Has(found, "| DroveDial |").empty()) << out;
  EXPECT_FALSE(Has(found, "| Start Page | search.quillbar.test").empty()) << out;
  // The logon screen's start page, from config\DEFAULT.
  EXPECT_FALSE(Has(found, "HKEY_USERS | .Default\\Software\\Microsoft\\Internet Explorer\\Main | Start Page").empty())
      << out;
  // The class server in the user's classes, by the name of its file.
  EXPECT_FALSE(Has(found, std::string("deep-registry | HKEY_CLASSES_ROOT | CLSID\\") + kClsid).empty()) << out;
  // Files and folders, on a drive whose names differ in case.
  EXPECT_FALSE(Has(found, "disk |").empty()) << out;
  // QBarCore.DLL is the spelling on disk, not the one in the registry or the signature.
  EXPECT_FALSE(Has(found, "| QBarCore.DLL").empty()) << out;
  EXPECT_FALSE(Has(found, "drovedial.exe").empty()) << out;
  EXPECT_FALSE(Has(found, "program files\\quillbar |  | ").empty()) << out;  // the folder
  // The user's favorites (from User Shell Folders, %USERPROFILE% expanded)
  // and cookies (Shell Folders), the hosts file, the conditional key.
  EXPECT_FALSE(Has(found, "\\favs\\ | x | Search.url").empty()) << out;
  EXPECT_FALSE(Has(found, "\\cookies\\ |  | owner@tallowmark[1].txt").empty()) << out;
  EXPECT_FALSE(Has(found, "hosts |").empty()) << out;
  // The conditional key is reported in its own section.
  EXPECT_FALSE(Has(found, "conditional | HKEY_LOCAL_MACHINE | Software\\Classes\\TallowmarkShell").empty()) << out;
  // Nothing of what is clean.
  EXPECT_TRUE(Has(found, "keep").empty()) << out;
  EXPECT_TRUE(Has(found, "txtfile").empty()) << out;
  EXPECT_TRUE(Has(found, "readme").empty()) << out;

  // Without --json, the scan log.
  ASSERT_EQ(Orvtool(Scan(""), out), 1) << err_;
  EXPECT_NE(out.find("Software\\Tallowmark"), std::string::npos) << out;
}

TEST_F(OfflineScan, RemovalCleansHivesAndFilesAfterQuarantine) {
  std::string out;
  const fs::path program = dir_ / "program";
  const fs::path config = root_ / "Windows" / "System32" / "config";
  const std::string softwareBefore = ReadFile(config / "SOFTWARE");
  // --remove needs --program-folder, where the quarantine archive is written.
  ASSERT_EQ(Orvtool(Scan("--remove --program-folder '" + program.string() + "'"), out), 1) << err_;

  // The archive holds what was removed.
  std::vector<fs::path> archives;
  for (const auto& e : fs::directory_iterator(program / "Quarantine"))
    if (e.path().extension() == ".bckp") archives.push_back(e.path());
  // One removal run writes exactly one archive.
  ASSERT_EQ(archives.size(), 1u) << err_;
  EXPECT_GT(fs::file_size(archives[0]), 100u);

  // Each hive written has its backup beside it, as it was before.
  EXPECT_EQ(ReadFile(config / "SOFTWARE.orvbak"), softwareBefore);
  EXPECT_TRUE(fs::exists(root_ / "Documents and Settings" / "owner" / "NTUSER.DAT.orvbak"));
  // SYSTEM had nothing to remove, so it is neither written nor backed up.
  EXPECT_FALSE(fs::exists(config / "SYSTEM.orvbak"));  // nothing changed there

  // The hives still open and hold what was not found, and not what was.
  MemoryRegistry after;
  std::string error;
  ASSERT_TRUE(LoadHive((config / "SOFTWARE").string(), after, {RegRoot::LocalMachine, "S"}, error)) << error;
  // The user hives are loaded below HKU under distinct names, so all three fit in one registry.
  ASSERT_TRUE(LoadHive((root_ / "Documents and Settings" / "owner" / "NTUSER.DAT").string(), after,
                       {RegRoot::Users, "U"}, error))
      << error;
  ASSERT_TRUE(LoadHive((root_ / "Documents and Settings" / "owner" / "Local Settings" / "Application Data" /
                        "Microsoft" / "Windows" / "UsrClass.dat")
                           .string(),
                       after, {RegRoot::Users, "C"}, error))
      << error;
  EXPECT_FALSE(after.KeyExists(RegRoot::LocalMachine, "S\\Quillbar"));
  EXPECT_FALSE(after.KeyExists(RegRoot::Users, "U\\Software\\Tallowmark"));
  EXPECT_FALSE(after.KeyExists(RegRoot::Users, std::string("C\\CLSID\\") + kClsid));
  EXPECT_TRUE(after.KeyExists(RegRoot::LocalMachine, "S\\Classes\\txtfile"));
  // The saved SOFTWARE hive gains no CurrentControlSet key.
  EXPECT_FALSE(after.KeyExists(RegRoot::LocalMachine, "S\\CurrentControlSet"));
  auto run = after.OpenKey(RegRoot::LocalMachine, "S\\Microsoft\\Windows\\CurrentVersion\\Run", kKeyRead, false);
  ASSERT_TRUE(run);
  uint32_t kind = 0;
  std::string data;
  EXPECT_EQ(run->QueryValue("DroveDial", kind, data), kRegNotFound);
  EXPECT_EQ(run->QueryValue("Keep", kind, data), kRegOk);
  // The scanner's own settings (explorer verb, the monitor's autostart
  // value) stay out of the installation.
  EXPECT_EQ(run->QueryValue("Kestrin", kind, data), kRegOk);
  EXPECT_FALSE(after.KeyExists(RegRoot::LocalMachine, "S\\Classes\\Directory"));
  // The whole Quillbar folder goes, found under its upper-case spelling.
  EXPECT_FALSE(fs::exists(root_ / "program files" / "QUILLBAR"));
  EXPECT_FALSE(fs::exists(root_ / "Windows" / "DroveDial.exe"));
  EXPECT_TRUE(fs::exists(root_ / "Windows" / "System32" / "keep.exe"));
  EXPECT_FALSE(fs::exists(root_ / "Documents and Settings" / "owner" / "cookies" / "owner@tallowmark[1].txt"));
  EXPECT_FALSE(fs::exists(root_ / "Documents and Settings" / "owner" / "Favs" / "Search.url"));
  EXPECT_TRUE(fs::exists(root_ / "Documents and Settings" / "owner" / "Favs" / "readme.url"));
  const std::string hosts = ReadFile(root_ / "Windows" / "System32" / "drivers" / "etc" / "hosts");
  // Only the listed line is dropped from hosts.
  EXPECT_EQ(hosts.find("tallowmark"), std::string::npos) << hosts;
  EXPECT_NE(hosts.find("localhost"), std::string::npos) << hosts;

  // A second scan finds nothing.
  EXPECT_EQ(Orvtool(Scan("--json"), out), 0) << err_ << out;

  // Planted again and removed again: the first backup stays, the next one is beside it.
  MemoryRegistry again;
  ASSERT_TRUE(LoadHive((config / "SOFTWARE").string(), again, {RegRoot::LocalMachine, "SOFTWARE"}, error)) << error;
  // Passing true creates the key again, planting it outside the tool.
  ASSERT_TRUE(again.OpenKey(RegRoot::LocalMachine, "SOFTWARE\\Quillbar", kKeyAllAccess, true));
  bool changed = false;
  // This save is the test's own replanting, not a tool run.
  ASSERT_TRUE(SaveHive((config / "SOFTWARE").string(), again, {RegRoot::LocalMachine, "SOFTWARE"}, "", changed, error));
  const std::string secondBefore = ReadFile(config / "SOFTWARE");
  // (Another program folder: archive names tell the second, and this one may come in the same.)
  ASSERT_EQ(Orvtool(Scan("--remove --program-folder '" + (dir_ / "program2").string() + "'"), out), 1) << err_;
  // The first backup is not overwritten; the second goes to ".orvbak2", and the tool names it on
  // its error output.
  EXPECT_EQ(ReadFile(config / "SOFTWARE.orvbak"), softwareBefore);
  EXPECT_EQ(ReadFile(config / "SOFTWARE.orvbak2"), secondBefore);
  EXPECT_NE(err_.find("SOFTWARE.orvbak2"), std::string::npos) << err_;
  EXPECT_EQ(Orvtool(Scan("--json"), out), 0) << err_ << out;
}

TEST_F(OfflineScan, RefusesFoldersWithoutAnInstallationAndUnknownUsers) {
  std::string out;
  // dir_ holds the mount one level down rather than an installation, so the scan is refused with
  // exit 2.
  EXPECT_EQ(Orvtool("scan --quiet --offline '" + dir_.string() + "' --ref '" + (dir_ / "test.ref").string() + "'", out), 2);
  EXPECT_NE(err_.find("error: "), std::string::npos);
  EXPECT_NE(err_.find("no Windows installation"), std::string::npos) << err_;
  // An unknown --user is refused with exit 2.
  EXPECT_EQ(Orvtool(Scan("--user nobody"), out), 2);
  EXPECT_NE(err_.find("no user profile nobody"), std::string::npos) << err_;
  // --remove without --program-folder is refused, since the archive needs a place.
  EXPECT_EQ(Orvtool(Scan("--remove"), out), 2);
  EXPECT_NE(err_.find("--program-folder"), std::string::npos) << err_;
}

// ---------------------------------------------------------------------------
// Hostile installations: the test installation with one change each that a
// disk made by an adversary may hold. Whatever the change, nothing outside
// the mount changes, every hive written has a backup holding it as it was
// (every other hive is as it was), and what the change does not touch is
// cleaned.

// Hive surgery: the file offset of the key record at `path` below the root
// (the record itself, after its cell's size field).
size_t KeyRecord(const fs::path& file, const std::vector<std::string>& path) {
  // Opened read-only, with flags 0.
  hive_h* h = hivex_open(file.c_str(), 0);
  EXPECT_NE(h, nullptr);
  if (h == nullptr) return 0;
  hive_node_h node = hivex_root(h);
  // A missing name turns node to 0, and 0 stays 0 for the rest of the path.
  for (const std::string& name : path) node = node == 0 ? 0 : hivex_node_get_child(h, node, name.c_str());
  hivex_close(h);
  EXPECT_NE(node, 0u) << file;
  // The handle is the key cell's file offset; +4 skips the cell's size field to reach the record.
  // For a missing key it returns 4 after recording a failure.
  return node + 4;  // node handles are file offsets
}
uint32_t Get32(const std::string& b, size_t at) {
  uint32_t v = 0;
  // Little-endian: bytes 2A 00 00 00 read as 42.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
void Set32(std::string& b, size_t at, uint32_t v) {
  // Writes v little-endian, the inverse of Get32.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Key record fields (after the "nk" signature's cell size): the sub-key
// list, the value list, the class name and its length.
constexpr size_t kSubkeyList = 0x1C, kValueList = 0x28, kClassName = 0x30, kClassLength = 0x4A;
// The first entry of a sub-key list ("lf"/"lh": offset, hash) and of a value list.
size_t ListEntry(const std::string& bytes, size_t record, size_t field, size_t index) {
  // Record fields hold offsets relative to the first hive bin at 0x1000, and each list starts
  // after its 4-byte cell size. A sub-key list also has a 4-byte header and 8-byte entries
  // (offset, hash); a value list has 4-byte entries. For example, value list cell 0x300, index 2,
  // gives 0x1300 + 4 + 8 = 0x130C.
  const size_t list = 0x1000 + Get32(bytes, record + field);
  return field == kSubkeyList ? list + 4 + 4 + 8 * index : list + 4 + 4 * index;
}

// Adds keys (and values of `size` bytes named V0, V1 ...) to a hive.
void AddKeys(const fs::path& file, const std::vector<std::string>& keys, int values = 0, size_t size = 0) {
  hive_h* h = hivex_open(file.c_str(), HIVEX_OPEN_WRITE);
  ASSERT_NE(h, nullptr);
  for (const std::string& path : keys) {
    hive_node_h node = hivex_root(h);
    std::stringstream parts(path);
    // Splits the path at backslashes and walks down, creating each part that is missing.
    for (std::string name; std::getline(parts, name, '\\');) {
      hive_node_h child = hivex_node_get_child(h, node, name.c_str());
      node = child != 0 ? child : hivex_node_add_child(h, node, name.c_str());
    }
    // names and datas are filled before any pointer is taken from them, so push_back cannot move a
    // string after its address has gone into set.
    std::vector<std::string> names, datas;
    std::vector<hive_set_value> set;
    for (int i = 0; i < values; ++i) {
      names.push_back("V" + std::to_string(i));
      // Value i is `size` copies of one letter, cycling a to z, so neighbouring values differ.
      datas.push_back(std::string(size, static_cast<char>('a' + i % 26)));
    }
    for (int i = 0; i < values; ++i) set.push_back({names[i].data(), hive_t_REG_BINARY, size, datas[i].data()});
    // Replaces the key's values with V0 and onward; with values 0, the keys are only created.
    if (values > 0) ASSERT_EQ(hivex_node_set_values(h, node, set.size(), set.data(), 0), 0);
  }
  ASSERT_EQ(hivex_commit(h, nullptr, 0), 0);
  hivex_close(h);
}

void SetHiveText(const fs::path& file, const std::vector<std::string>& path, const std::string& name,
                 const std::string& text) {
  hive_h* h = hivex_open(file.c_str(), HIVEX_OPEN_WRITE);
  ASSERT_NE(h, nullptr);
  hive_node_h node = hivex_root(h);
  for (const std::string& part : path) node = hivex_node_get_child(h, node, part.c_str());
  ASSERT_NE(node, 0u);
  // REG_SZ data is stored as UTF-16 with a terminator, so the NUL is added before converting.
  const std::string data = Utf16FromCp1252(text + '\0');
  hive_set_value value{const_cast<char*>(name.c_str()), hive_t_REG_SZ, data.size(), const_cast<char*>(data.data())};
  // Sets this one value and leaves the key's other values.
  ASSERT_EQ(hivex_node_set_value(h, node, &value, 0), 0);
  ASSERT_EQ(hivex_commit(h, nullptr, 0), 0);
  hivex_close(h);
}

// Every file and link below `dir`: its content, or where it points.
std::map<std::string, std::string> Tree(const fs::path& dir) {
  std::map<std::string, std::string> out;
  // An absent folder gives an empty map.
  if (!fs::exists(fs::symlink_status(dir))) return out;
  // The iterator does not follow links to folders, so a link is recorded by its target and not
  // entered.
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), dir).string();
    // Links are tested first, since is_regular_file follows a link to a file.
    if (it->is_symlink()) out[rel] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file()) out[rel] = ReadFile(it->path());
    else out[rel] = "<folder>";
  }
  return out;
}

// Each row gives its name for SCOPED_TRACE and the function that plants the change. It also gives
// the text expected on error output, and whether the Quillbar key in SOFTWARE and the Tallowmark
// key in the user hive should be gone afterwards.
struct Hostile {
  const char* name;
  // Changes the installation below `root`; `outside` is a folder beside the mount.
  std::function<void(const fs::path& root, const fs::path& outside)> plant;
  // An empty string is found in any text, so "" asks for no particular message.
  const char* told;  // what the tool must say on its error output
  bool softwareCleaned = true;
  bool userCleaned = true;
};

class HostileInstallation : public OfflineScan {};

TEST_F(HostileInstallation, ChangesNothingOutsideKeepsBackupsAndCleansTheRest) {
  // These paths are relative to the mount, so they apply to each fresh copy.
  const fs::path kConfig = fs::path("Windows") / "System32" / "config";
  const fs::path kProfile = fs::path("Documents and Settings") / "owner";
  const fs::path kClasses = kProfile / "Local Settings" / "Application Data" / "Microsoft" / "Windows" / "UsrClass.dat";
  const Hostile rows[] = {
      {"links where the new hive and a backup are made",
       [&](const fs::path& root, const fs::path& outside) {
         WriteFile(outside / "victim", "precious");
         // Links stand where the new SOFTWARE is staged and where the NTUSER.DAT backup would go,
         // both pointing outside; nothing may be written through them.
         fs::create_symlink(outside / "victim", root / kConfig / "SOFTWARE.orvnew");
         // This link dangles, so a write through it would create a file outside.
         fs::create_symlink(outside / "made", root / kProfile / "NTUSER.DAT.orvbak");
       },
       "hive written"},
      {"a hive whose path passes a link",
       [&](const fs::path& root, const fs::path& outside) {
         // UsrClass.dat now lies outside the mount, reached through a link.
         fs::rename(root / kProfile / "Local Settings", outside / "Local Settings");
         fs::create_symlink(outside / "Local Settings", root / kProfile / "Local Settings");
       },
       "its path passes a symbolic link"},
      {"a key listed below two parents",
       [&](const fs::path& root, const fs::path&) {
         const fs::path file = root / kConfig / "SOFTWARE";
         // Extra gets one child, so it has a sub-key list with a single entry.
         AddKeys(file, {"Extra\\One"});
         std::string bytes = ReadFile(file);
         // Turns Toolbar's record offset back into the form lists store: minus the 0x1000 bin
         // start and the 4-byte size field.
         const size_t toolbar = KeyRecord(file, {"Quillbar", "Toolbar"}) - 0x1000 - 4;
         // Extra's only sub-key entry now names Toolbar, which Quillbar also lists, so one key has
         // two parents; the row expects Quillbar to stay.
         Set32(bytes, ListEntry(bytes, KeyRecord(file, {"Extra"}), kSubkeyList, 0), static_cast<uint32_t>(toolbar));
         WriteFile(file, bytes);
       },
       "is listed twice", false},
      {"a key listed below itself",
       [&](const fs::path& root, const fs::path&) {
         const fs::path file = root / kConfig / "SOFTWARE";
         AddKeys(file, {"Extra\\One"});
         std::string bytes = ReadFile(file);
         const size_t extra = KeyRecord(file, {"Extra"});
         // Extra's entry names Extra itself, a loop that a plain walk would never leave.
         Set32(bytes, ListEntry(bytes, extra, kSubkeyList, 0), static_cast<uint32_t>(extra - 0x1000 - 4));
         WriteFile(file, bytes);
       },
       "is listed twice", false},
      {"a broken class name on a key to be deleted",
       [&](const fs::path& root, const fs::path&) {
         const fs::path file = root / kConfig / "SOFTWARE";
         std::string bytes = ReadFile(file);
         const size_t quillbar = KeyRecord(file, {"Quillbar"});
         // Quillbar's class name offset and length are overwritten; the row expects SOFTWARE to be
         // reported as not written, with Quillbar left in place.
         Set32(bytes, quillbar + kClassName, 0x00FFFFF0);
         bytes[quillbar + kClassLength] = 16;
         WriteFile(file, bytes);
       },
       "not written", false},
      {"one value listed many times",
       [&](const fs::path& root, const fs::path&) {
         const fs::path file = root / kConfig / "SYSTEM";
         // 200 values of 16 KiB each are added to SYSTEM: 200 × 16384 = 3,276,800 bytes of data.
         AddKeys(file, {"Big"}, 200, 16384);
         std::string bytes = ReadFile(file);
         const size_t big = KeyRecord(file, {"Big"});
         const uint32_t first = Get32(bytes, ListEntry(bytes, big, kValueList, 0));
         // Every later list entry names the first value, so the list holds one value 200 times.
         for (size_t i = 1; i < 200; ++i) Set32(bytes, ListEntry(bytes, big, kValueList, i), first);
         WriteFile(file, bytes);
       },
       "listed more than once"},
      {"a shell folder outside the mount",
       [&](const fs::path& root, const fs::path& outside) {
         WriteFile(outside / "favs" / "Search.url", "[InternetShortcut]\r\nURL=http://search.quillbar.test/go\r\n");
         std::string path = (outside / "favs").string();
         // The outside folder gets Windows separators, and the value names it with no drive, so it
         // must not be followed out of the mount.
         std::replace(path.begin(), path.end(), '/', '\\');
         SetHiveText(root / kProfile / "NTUSER.DAT",
                     {"Software", "Microsoft", "Windows", "CurrentVersion", "Explorer", "User Shell Folders"},
                     "Favorites", "\\" + path);  // "\\tmp\\...": a path of no drive
       },
       ""},
      {"a profile folder named like another user's SID",
       [&](const fs::path& root, const fs::path&) {
         // A folder named as the owner's SID, holding a hive with an Impostor key. The owner's
         // hive must never receive that key.
         MakeHive(root / "Documents and Settings" / "S-1-5-21-1-2-3-1003" / "NTUSER.DAT",
                  "[HKEY_CURRENT_USER\\Software\\Impostor]\r\n\"Mine\"=\"1\"\r\n", {RegRoot::CurrentUser, ""});
       },
       "is taken by"},
      {"names outside the code page, with a backslash, and accented",
       [&](const fs::path& root, const fs::path&) {
         // A dialer in a folder whose name is in UTF-8 with an accented letter; it must still be
         // removed.
         WriteFile(root / "program files" / "T\xC3\xABmp" / "drovedial.exe", "dialer");
         // Matches the data-folder object: the name is in UTF-8 on disk and in code-page form in
         // the signatures.
         WriteFile(root / "Documents and Settings" / "owner" / "Gr\xC3\xBCnbar" / "data.bin", "data");
         // A folder name holding a backslash, which a Windows path cannot name; its keep.txt must
         // be left alone.
         WriteFile(root / "program files" / "a\\b" / "keep.txt", "kept");
         // A name outside the code page, which the tool reports as not scanned.
         WriteFile(root / "program files" / "\xE5\x90\x8D" / "keep.txt", "kept");
       },
       "not scanned"},
  };
  const std::vector<fs::path> hives = {kConfig / "SOFTWARE", kConfig / "SYSTEM", kConfig / "DEFAULT",
                                       kProfile / "NTUSER.DAT", kClasses};
  // A fresh installation for each row.
  const fs::path clean = dir_ / "clean";
  // The clean installation is copied once, after SetUp built it.
  fs::copy(root_, clean, fs::copy_options::recursive);
  for (const Hostile& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from a fresh copy and from empty outside and program folders, so no row sees
    // another row's changes or archives.
    fs::remove_all(root_);
    fs::remove_all(dir_ / "outside");
    fs::remove_all(dir_ / "program");
    fs::copy(clean, root_, fs::copy_options::recursive);
    fs::create_directories(dir_ / "outside");
    row.plant(root_, dir_ / "outside");
    // Snapshot of the outside folder after planting, compared after the run.
    const std::map<std::string, std::string> outside = Tree(dir_ / "outside");
    std::map<fs::path, std::string> before;
    // Hive bytes after planting, which any backup must equal.
    for (const fs::path& hive : hives) before[hive] = ReadFile(root_ / hive);

    std::string out;
    // Every row still finds and removes something, so the exit code is 1.
    EXPECT_EQ(Orvtool(Scan("--remove --program-folder '" + (dir_ / "program").string() + "'"), out), 1) << err_;
    EXPECT_NE(err_.find(row.told), std::string::npos) << err_;

    EXPECT_EQ(Tree(dir_ / "outside"), outside);
    EXPECT_EQ(out.find("outside"), std::string::npos) << out;  // nothing there is even found
    for (const fs::path& hive : hives) {
      const fs::path file = root_ / hive;
      // Skips hives reached through a link: four levels up from UsrClass.dat is Local Settings,
      // which one row replaces by a link.
      if (fs::is_symlink(file.parent_path().parent_path().parent_path().parent_path())) continue;
      // The hive is still a regular file, not a link.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << hive;
      fs::path backup = file.string() + ".orvbak";
      // When the first backup name is a planted link, the backup is looked for under ".orvbak2".
      if (fs::is_symlink(backup)) backup = file.string() + ".orvbak2";
      // A hive with a backup was written and must differ from before; one without a backup must be
      // unchanged byte for byte.
      if (fs::exists(fs::symlink_status(backup))) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(backup))) << backup;
        EXPECT_EQ(ReadFile(backup), before[hive]) << backup;
        EXPECT_NE(ReadFile(file), before[hive]) << hive;
      } else {
        EXPECT_EQ(ReadFile(file), before[hive]) << hive;
      }
      // No staging file may be left in the hive's folder.
      for (const auto& e : fs::directory_iterator(file.parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".orvstage"), std::string::npos) << e.path();
    }

    MemoryRegistry after;
    std::string error;
    ASSERT_TRUE(LoadHive((root_ / hives[0]).string(), after, {RegRoot::LocalMachine, "S"}, error)) << error;
    ASSERT_TRUE(LoadHive((root_ / hives[3]).string(), after, {RegRoot::Users, "U"}, error)) << error;
    // Whether each key is gone follows the row's flags.
    EXPECT_EQ(after.KeyExists(RegRoot::LocalMachine, "S\\Quillbar"), !row.softwareCleaned);
    EXPECT_EQ(after.KeyExists(RegRoot::Users, "U\\Software\\Tallowmark"), !row.userCleaned);
    EXPECT_FALSE(after.KeyExists(RegRoot::Users, "U\\Software\\Impostor"));
    // Files, folders and hosts are cleaned in every row.
    EXPECT_FALSE(fs::exists(root_ / "program files" / "QUILLBAR"));
    EXPECT_FALSE(fs::exists(root_ / "Windows" / "DroveDial.exe"));
    EXPECT_FALSE(fs::exists(root_ / "program files" / "T\xC3\xABmp" / "drovedial.exe"));
    EXPECT_FALSE(fs::exists(root_ / kProfile / "Gr\xC3\xBCnbar"));
    EXPECT_TRUE(fs::exists(root_ / "Windows" / "System32" / "keep.exe"));
    EXPECT_FALSE(fs::exists(root_ / kProfile / "cookies" / "owner@tallowmark[1].txt"));
    EXPECT_EQ(ReadFile(root_ / "Windows" / "System32" / "drivers" / "etc" / "hosts").find("tallowmark"),
              std::string::npos);
  }
}

// Values that all name one large data cell would read far more than the
// file holds: the reading stops at a small multiple of the file's size,
// and the hive counts as damaged.
TEST_F(HiveTest, ReadsNoMoreThanAHiveOfItsSizeCanHold) {
  const fs::path file = dir_ / "SOFTWARE";
  WriteFile(file, EmptyHiveBytes("ROOT"));
  // Big holds one value of 64 KiB.
  AddKeys(file, {"Big"}, 1, 1 << 16);
  // Many holds 2000 values of 8 bytes each.
  AddKeys(file, {"Many"}, 2000, 8);
  std::string bytes = ReadFile(file);
  const size_t big = KeyRecord(file, {"Big"}), many = KeyRecord(file, {"Many"});
  const size_t bigValue = 0x1000 + Get32(bytes, ListEntry(bytes, big, kValueList, 0));
  for (size_t i = 0; i < 2000; ++i) {
    const size_t value = 0x1000 + Get32(bytes, ListEntry(bytes, many, kValueList, i));
    // Each of Many's value records gets Big's data length and offset, at +8 and +12. All 2000 then
    // name the same 64 KiB cell: 2000 × 65536 = 131,072,000 bytes to read from a file under
    // 200,000.
    Set32(bytes, value + 8, Get32(bytes, bigValue + 8));    // the data's length
    Set32(bytes, value + 12, Get32(bytes, bigValue + 12));  // and where it is
  }
  WriteFile(file, bytes);
  // Bounds the file size against which the read limit is measured.
  ASSERT_LT(bytes.size(), 200000u);

  MemoryRegistry registry;
  std::string error, damage;
  // Loading still succeeds; the damage report goes to the optional last argument.
  ASSERT_TRUE(LoadHive(file.string(), registry, {RegRoot::LocalMachine, "S"}, error, &damage)) << error;
  EXPECT_NE(damage.find("more data than a hive of its size"), std::string::npos) << damage;
  auto key = registry.OpenKey(RegRoot::LocalMachine, "S\\Many", kKeyRead, false);
  ASSERT_TRUE(key);
  std::string name;
  uint32_t kind = 0, count = 0;
  while (key->EnumValue(count, name, kind, nullptr) == kRegOk) ++count;
  // Reading stops well before 2000 values: 100 values would already be 6,553,600 bytes, over 30
  // times the file's size.
  EXPECT_LT(count, 100u);
}

// A value kind beyond the documented ones (later systems store such kinds)
// is read and written back as the number it is.
TEST_F(HiveTest, KeepsValueKindsBeyondTheDocumentedOnes) {
  const std::string file = (dir_ / "SYSTEM").string();
  WriteFile(file, EmptyHiveBytes("ROOT"));
  {
    hive_h* h = hivex_open(file.c_str(), HIVEX_OPEN_WRITE);
    ASSERT_NE(h, nullptr);
    const hive_node_h key = hivex_node_add_child(h, hivex_root(h), "Key");
    char data[] = "\x01\x02";
    // The kind is written through memcpy because the number is none of the enum's named values.
    hive_set_value value{const_cast<char*>("Odd"), hive_t_none, 2, data};
    const uint32_t kind = 0xFFFF0001;
    std::memcpy(&value.t, &kind, sizeof kind);
    ASSERT_EQ(hivex_node_set_values(h, key, 1, &value, 0), 0);
    ASSERT_EQ(hivex_commit(h, nullptr, 0), 0);
    hivex_close(h);
  }
  MemoryRegistry registry;
  std::string error, damage;
  ASSERT_TRUE(LoadHive(file, registry, {RegRoot::LocalMachine, "S"}, error, &damage)) << error;
  // An unknown kind does not count as damage.
  EXPECT_EQ(damage, "");
  uint32_t kind = 0;
  std::string data;
  auto key = registry.OpenKey(RegRoot::LocalMachine, "S\\Key", kKeyAllAccess, false);
  ASSERT_TRUE(key);
  ASSERT_EQ(key->QueryValue("Odd", kind, data), kRegOk);
  EXPECT_EQ(kind, 0xFFFF0001u);
  // Adding New makes the tree differ, so the save below rewrites the key that holds Odd.
  ASSERT_EQ(key->SetValue("New", kRegSz, RegStringData("x")), kRegOk);
  bool changed = false;
  ASSERT_TRUE(SaveHive(file, registry, {RegRoot::LocalMachine, "S"}, "", changed, error)) << error;
  MemoryRegistry again;
  ASSERT_TRUE(LoadHive(file, again, {RegRoot::LocalMachine, "S"}, error)) << error;
  // Odd comes back with its kind number after the rewrite.
  EXPECT_EQ(Listing(registry, {RegRoot::LocalMachine, "S"}), Listing(again, {RegRoot::LocalMachine, "S"}));
}

}  // namespace
}  // namespace orv
