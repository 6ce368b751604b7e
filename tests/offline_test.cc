// Registry hive files and the offline scan of a Windows installation laid
// out in a temporary folder: hives made from REGEDIT4 text, scanned and
// cleaned by orvtool as a user runs it.
#include "platform/hive/offline_windows.h"

#include <gtest/gtest.h>
#include <hivex.h>

#include <cstdio>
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

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A hive file holding what `regedit` puts below `place`.
void MakeHive(const fs::path& file, const std::string& regedit, const HivePlace& place) {
  MemoryRegistry registry;
  LoadRegistryText(registry, "REGEDIT4\r\n\r\n" + regedit);
  WriteFile(file, EmptyHiveBytes("ROOT"));
  bool changed = false;
  std::string error;
  ASSERT_TRUE(SaveHive(file.string(), registry, place, "", changed, error)) << error;
}

// Every key and value below `place`, one line each, for comparing trees.
std::set<std::string> Listing(Registry& registry, const HivePlace& place) {
  std::set<std::string> lines;
  std::vector<std::string> pending{place.path};
  while (!pending.empty()) {
    const std::string path = pending.back();
    pending.pop_back();
    auto key = registry.OpenKey(place.root, path, kKeyRead, false);
    if (!key) continue;
    const std::string rel = path.substr(std::min(path.size(), place.path.size()));
    lines.insert(UpperCase(rel));
    std::string name, data;
    uint32_t kind = 0;
    for (uint32_t i = 0; key->EnumValue(i, name, kind, &data) == kRegOk; ++i)
      lines.insert(UpperCase(rel) + " | " + name + " | " + std::to_string(kind) + " | " + data);
    for (uint32_t i = 0; key->EnumKey(i, name) == kRegOk; ++i) pending.push_back(path.empty() ? name : path + "\\" + name);
  }
  return lines;
}

class Scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("orvoffline" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (std::getenv("ORV_KEEP_TEST_FILES") == nullptr) fs::remove_all(dir_);
  }
  fs::path dir_;
};

using HiveTest = Scratch;

// Text in the code page (the euro sign, accented letters), every value kind
// and nesting survive the trip into a hive and back; saving the same tree
// again writes nothing, and a changed tree is written exactly.
TEST_F(HiveTest, RoundTripAndExactRewrite) {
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
  MakeHive(file, text, {RegRoot::LocalMachine, "SOFTWARE"});

  MemoryRegistry want, read;
  LoadRegistryText(want, "REGEDIT4\r\n\r\n" + text);
  std::string error;
  ASSERT_TRUE(LoadHive(file.string(), read, {RegRoot::LocalMachine, "Loaded"}, error)) << error;
  EXPECT_EQ(Listing(want, {RegRoot::LocalMachine, "SOFTWARE"}), Listing(read, {RegRoot::LocalMachine, "Loaded"}));
  uint32_t kind = 0;
  std::string data;
  ASSERT_EQ(read.OpenKey(RegRoot::LocalMachine, "Loaded\\CAF\xE9\\deep\\er", kKeyRead, false)->QueryValue("", kind, data),
            kRegOk);
  EXPECT_EQ(kind, kRegSz);
  EXPECT_EQ(data, std::string("default \x80 5") + '\0');

  bool changed = true;
  const std::string before = ReadFile(file);
  ASSERT_TRUE(SaveHive(file.string(), read, {RegRoot::LocalMachine, "Loaded"}, (dir_ / "bak").string(), changed, error));
  EXPECT_FALSE(changed);
  EXPECT_EQ(ReadFile(file), before);
  EXPECT_FALSE(fs::exists(dir_ / "bak"));

  // One key and one value go, one value changes: the backup is the hive before.
  ASSERT_EQ(read.DeleteKeyTree(RegRoot::LocalMachine, "Loaded\\Other"), kRegOk);
  auto key = read.OpenKey(RegRoot::LocalMachine, "Loaded\\Caf\xE9\\Deep\\Er", kKeyAllAccess, false);
  ASSERT_EQ(key->DeleteValue("Bin"), kRegOk);
  ASSERT_EQ(key->SetValue("Dword", kRegDword, RegDwordData(7)), kRegOk);
  ASSERT_TRUE(SaveHive(file.string(), read, {RegRoot::LocalMachine, "Loaded"}, (dir_ / "bak").string(), changed, error))
      << error;
  EXPECT_TRUE(changed);
  EXPECT_EQ(ReadFile(dir_ / "bak"), before);
  MemoryRegistry again;
  ASSERT_TRUE(LoadHive(file.string(), again, {RegRoot::LocalMachine, "X"}, error)) << error;
  EXPECT_EQ(Listing(read, {RegRoot::LocalMachine, "Loaded"}), Listing(again, {RegRoot::LocalMachine, "X"}));
}

// Names the code page cannot hold (here Japanese, as a Japanese system
// writes them) are neither read nor changed: saving a changed tree keeps
// such keys and values, data and all.
TEST_F(HiveTest, LeavesWhatTheCodePageCannotNameAsItIs) {
  const std::string file = (dir_ / "NTUSER.DAT").string();
  WriteFile(file, EmptyHiveBytes("ROOT"));
  const std::string japanese = "\xE5\x90\x8D\xE5\x89\x8D";  // UTF-8, as hivex takes names
  {
    hive_h* h = hivex_open(file.c_str(), HIVEX_OPEN_WRITE);
    ASSERT_NE(h, nullptr);
    const hive_node_h root = hivex_root(h);
    const hive_node_h kept = hivex_node_add_child(h, root, "Kept");
    ASSERT_NE(hivex_node_add_child(h, root, japanese.c_str()), 0u);
    ASSERT_NE(hivex_node_add_child(h, root, "Gone"), 0u);
    char a[] = "1\0\0", n[] = "\x2A\0\0\0";
    hive_set_value values[] = {{const_cast<char*>("A"), hive_t_REG_SZ, 4, a},
                               {const_cast<char*>(japanese.c_str()), hive_t_REG_DWORD, 4, n}};
    ASSERT_EQ(hivex_node_set_values(h, kept, 2, values, 0), 0);
    ASSERT_EQ(hivex_commit(h, nullptr, 0), 0);
    hivex_close(h);
  }
  MemoryRegistry registry;
  std::string error;
  ASSERT_TRUE(LoadHive(file, registry, {RegRoot::CurrentUser, ""}, error)) << error;
  EXPECT_EQ(Listing(registry, {RegRoot::CurrentUser, ""}),
            (std::set<std::string>{"", "KEPT", "KEPT | A | 1 | 1" + std::string(1, '\0'), "GONE"}));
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
  hive_node_h* children = hivex_node_children(h, hivex_root(h));
  for (hive_node_h* c = children; *c != 0; ++c) {
    char* name = hivex_node_name(h, *c);
    names.insert(name);
    std::free(name);
  }
  std::free(children);
  EXPECT_EQ(names, (std::set<std::string>{"Kept", japanese}));
  const hive_node_h kept = hivex_node_get_child(h, hivex_root(h), "Kept");
  ASSERT_NE(kept, 0u);
  const hive_value_h number = hivex_node_get_value(h, kept, japanese.c_str());
  ASSERT_NE(number, 0u);
  EXPECT_EQ(hivex_value_dword(h, number), 42);
  char* text = hivex_value_string(h, hivex_node_get_value(h, kept, "A"));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "2");
  std::free(text);
  hivex_close(h);
}

TEST_F(HiveTest, RefusesWhatIsNotAHive) {
  WriteFile(dir_ / "junk", std::string(8192, 'x'));
  MemoryRegistry registry;
  std::string error;
  EXPECT_FALSE(LoadHive((dir_ / "junk").string(), registry, {RegRoot::LocalMachine, "X"}, error));
  EXPECT_NE(error.find("junk"), std::string::npos);
  EXPECT_FALSE(LoadHive((dir_ / "missing").string(), registry, {RegRoot::LocalMachine, "X"}, error));
}

// ---------------------------------------------------------------------------
// A small XP installation, its folder names spelled in other letter cases
// than the registry and the reference file use.

constexpr const char* kClsid = "{7D3B2A10-44C1-4E0B-9A55-0C6E1F2B9D01}";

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
    ASSERT_TRUE(ParseSignatureSource(kSignatures, image, error)) << error;
    std::string bytes = SerializeReference(image);
    XorBuffer(bytes);
    WriteFile(dir_ / "test.ref", bytes);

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
    MakeHive(config / "SYSTEM",
             "[HKEY_LOCAL_MACHINE\\SYSTEM\\Select]\r\n"
             "\"Current\"=dword:00000002\r\n"
             "[HKEY_LOCAL_MACHINE\\SYSTEM\\ControlSet002\\Control\\ComputerName\\ComputerName]\r\n"
             "\"ComputerName\"=\"OLDBOX\"\r\n",
             {RegRoot::LocalMachine, "SYSTEM"});
    MakeHive(config / "DEFAULT",
             "[HKEY_USERS\\.DEFAULT\\Software\\Microsoft\\Internet Explorer\\Main]\r\n"
             "\"Start Page\"=\"http://search.quillbar.test/logon\"\r\n",
             {RegRoot::Users, ".DEFAULT"});
    const fs::path profile = root_ / "Documents and Settings" / "owner";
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
    MakeHive(profile / "Local Settings" / "Application Data" / "Microsoft" / "Windows" / "UsrClass.dat",
             std::string("[HKEY_CLASSES_ROOT\\CLSID\\") + kClsid + "\\InprocServer32]\r\n"
                 "@=\"C:\\\\Program Files\\\\Quillbar\\\\qbarcore.dll\"\r\n",
             {RegRoot::ClassesRoot, ""});
    WriteFile(profile / "Favs" / "readme.url", "[InternetShortcut]\r\nURL=http://example.test/\r\n");
    WriteFile(profile / "Favs" / "Search.url", "[InternetShortcut]\r\nURL=http://search.quillbar.test/go\r\n");
    WriteFile(profile / "cookies" / "owner@tallowmark[1].txt", "id\n1\n");
    WriteFile(root_ / "Windows" / "System32" / "drivers" / "etc" / "hosts",
              "127.0.0.1       localhost\r\n127.0.0.1       ads.tallowmark.test\r\n");
    MakeHive(root_ / "Documents and Settings" / "Default User" / "NTUSER.DAT", "", {RegRoot::CurrentUser, ""});
    WriteFile(root_ / "program files" / "QUILLBAR" / "QBarCore.DLL", "toolbar");
    WriteFile(root_ / "Windows" / "DroveDial.exe", "dialer");
    WriteFile(root_ / "Windows" / "System32" / "keep.exe", "kept");
  }

  // Runs orvtool with `args`; its exit code, standard output in `out`.
  int Orvtool(const std::string& args, std::string& out) {
    const fs::path output = dir_ / "out.txt";
    const std::string command = std::string("'") + ORV_TOOL + "' " + args + " >'" + output.string() + "' 2>'" +
                                (dir_ / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    out = ReadFile(output);
    err_ = ReadFile(dir_ / "err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Scan(const std::string& extra) {
    return "scan --quiet --offline '" + root_.string() + "' --ref '" + (dir_ / "test.ref").string() + "' " + extra;
  }

  // The findings of a JSON scan as "section | location | value | match".
  std::set<std::string> Findings(const std::string& json) {
    std::set<std::string> out;
    const nlohmann::json doc = nlohmann::json::parse(json);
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
  EXPECT_FALSE(Has(found, "| QBarCore.DLL").empty()) << out;
  EXPECT_FALSE(Has(found, "drovedial.exe").empty()) << out;
  EXPECT_FALSE(Has(found, "program files\\quillbar |  | ").empty()) << out;  // the folder
  // The user's favorites (from User Shell Folders, %USERPROFILE% expanded)
  // and cookies (Shell Folders), the hosts file, the conditional key.
  EXPECT_FALSE(Has(found, "\\favs\\ | x | Search.url").empty()) << out;
  EXPECT_FALSE(Has(found, "\\cookies\\ |  | owner@tallowmark[1].txt").empty()) << out;
  EXPECT_FALSE(Has(found, "hosts |").empty()) << out;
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
  ASSERT_EQ(Orvtool(Scan("--remove --program-folder '" + program.string() + "'"), out), 1) << err_;

  // The archive holds what was removed.
  std::vector<fs::path> archives;
  for (const auto& e : fs::directory_iterator(program / "Quarantine"))
    if (e.path().extension() == ".bckp") archives.push_back(e.path());
  ASSERT_EQ(archives.size(), 1u) << err_;
  EXPECT_GT(fs::file_size(archives[0]), 100u);

  // Each hive written has its backup beside it, as it was before.
  EXPECT_EQ(ReadFile(config / "SOFTWARE.orvbak"), softwareBefore);
  EXPECT_TRUE(fs::exists(root_ / "Documents and Settings" / "owner" / "NTUSER.DAT.orvbak"));
  EXPECT_FALSE(fs::exists(config / "SYSTEM.orvbak"));  // nothing changed there

  // The hives still open and hold what was not found, and not what was.
  MemoryRegistry after;
  std::string error;
  ASSERT_TRUE(LoadHive((config / "SOFTWARE").string(), after, {RegRoot::LocalMachine, "S"}, error)) << error;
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
  EXPECT_FALSE(fs::exists(root_ / "program files" / "QUILLBAR"));
  EXPECT_FALSE(fs::exists(root_ / "Windows" / "DroveDial.exe"));
  EXPECT_TRUE(fs::exists(root_ / "Windows" / "System32" / "keep.exe"));
  EXPECT_FALSE(fs::exists(root_ / "Documents and Settings" / "owner" / "cookies" / "owner@tallowmark[1].txt"));
  EXPECT_FALSE(fs::exists(root_ / "Documents and Settings" / "owner" / "Favs" / "Search.url"));
  EXPECT_TRUE(fs::exists(root_ / "Documents and Settings" / "owner" / "Favs" / "readme.url"));
  const std::string hosts = ReadFile(root_ / "Windows" / "System32" / "drivers" / "etc" / "hosts");
  EXPECT_EQ(hosts.find("tallowmark"), std::string::npos) << hosts;
  EXPECT_NE(hosts.find("localhost"), std::string::npos) << hosts;

  // A second scan finds nothing.
  EXPECT_EQ(Orvtool(Scan("--json"), out), 0) << err_ << out;

  // Planted again and removed again: the first backup stays, the next one is beside it.
  MemoryRegistry again;
  ASSERT_TRUE(LoadHive((config / "SOFTWARE").string(), again, {RegRoot::LocalMachine, "SOFTWARE"}, error)) << error;
  ASSERT_TRUE(again.OpenKey(RegRoot::LocalMachine, "SOFTWARE\\Quillbar", kKeyAllAccess, true));
  bool changed = false;
  ASSERT_TRUE(SaveHive((config / "SOFTWARE").string(), again, {RegRoot::LocalMachine, "SOFTWARE"}, "", changed, error));
  const std::string secondBefore = ReadFile(config / "SOFTWARE");
  // (Another program folder: archive names tell the second, and this one may come in the same.)
  ASSERT_EQ(Orvtool(Scan("--remove --program-folder '" + (dir_ / "program2").string() + "'"), out), 1) << err_;
  EXPECT_EQ(ReadFile(config / "SOFTWARE.orvbak"), softwareBefore);
  EXPECT_EQ(ReadFile(config / "SOFTWARE.orvbak2"), secondBefore);
  EXPECT_NE(err_.find("SOFTWARE.orvbak2"), std::string::npos) << err_;
  EXPECT_EQ(Orvtool(Scan("--json"), out), 0) << err_ << out;
}

TEST_F(OfflineScan, RefusesFoldersWithoutAnInstallationAndUnknownUsers) {
  std::string out;
  EXPECT_EQ(Orvtool("scan --quiet --offline '" + dir_.string() + "' --ref '" + (dir_ / "test.ref").string() + "'", out), 2);
  EXPECT_NE(err_.find("error: "), std::string::npos);
  EXPECT_NE(err_.find("no Windows installation"), std::string::npos) << err_;
  EXPECT_EQ(Orvtool(Scan("--user nobody"), out), 2);
  EXPECT_NE(err_.find("no user profile nobody"), std::string::npos) << err_;
  EXPECT_EQ(Orvtool(Scan("--remove"), out), 2);
  EXPECT_NE(err_.find("--program-folder"), std::string::npos) << err_;
}

}  // namespace
}  // namespace orv
