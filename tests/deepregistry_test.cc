/*
 * Checks DeepRegistryScan against an in-memory registry, a map of fake files and a fake Winsock
 * catalog. Each test loads registry text through Reg, fills the session's target lists, calls Run,
 * and compares the finds formatted by Found along with counters and log lines. FakeFiles
 * fingerprints its contents with the real ShortFingerprintOf and LongFingerprintOf, so a content
 * target built by ContentTarget from the same bytes matches the file. The fixture's state carries
 * the InDepth flag, which fingerprint finds need, and the proxy flag that the scan sets.
 */
#include "scan/deepregistry.h"

#include <gtest/gtest.h>

#include <map>

#include "base/text.h"
#include "base/wildcard.h"
#include "core/steplabel.h"
#include "platform/memory_registry.h"
#include "platform/system.h"
#include "remedy/exregistry.h"
#include "scan/fingerprint.h"
#include "tests/scan_fixture.h"

namespace orv {
namespace {

using test::Target;

// Files by lower-case path, identified by the real fingerprint functions.
class FakeFiles : public FileIdentifier {
 public:
  // Lookups lower-case the path, so C:\Bad\Named.dll from the registry reaches the file stored as
  // c:\bad\named.dll. A return of false means there is no such file.
  bool FileSize(const std::string& path, uint64_t& size) override {
    auto at = files.find(LowerCase(path));
    if (at == files.end()) return false;
    size = at->second.size();
    return true;
  }
  std::string ShortFingerprint(const std::string& path) override {
    auto at = files.find(LowerCase(path));
    // Uses the same inputs as ContentTarget: the first kShortFingerprintBytes bytes plus the full
    // size. An unknown file gives an empty fingerprint.
    return at == files.end() ? "" : ShortFingerprintOf(at->second.substr(0, kShortFingerprintBytes), at->second.size());
  }
  std::string LongFingerprint(const std::string& path) override {
    auto at = files.find(LowerCase(path));
    return at == files.end() ? "" : LongFingerprintOf(at->second, false);
  }
  bool ContentCheck(const std::string& path, const std::string& pattern) override {
    auto at = files.find(LowerCase(path));
    // Any nonzero position from FindPatternBackwards counts as found.
    return at != files.end() && FindPatternBackwards(at->second, pattern) != 0;
  }
  void Abort() override {}
  std::map<std::string, std::string> files;
};

class FakeCatalog : public WinsockCatalog {
 public:
  bool Protocols(std::vector<WinsockProtocol>& out) override {
    // Entries are copied even when the catalog is unreadable; only the return value reports the
    // failure.
    out = entries;
    return readable;
  }
  bool ProviderPath(const ProviderId& id, std::string& path) override {
    auto at = paths.find(id);
    // An identifier with no path gives false and leaves `path` untouched.
    if (at == paths.end()) return false;
    path = at->second;
    return true;
  }
  bool readable = true;
  std::vector<WinsockProtocol> entries;
  std::map<ProviderId, std::string> paths;
};

// A file of `size` bytes whose content depends on `seed`.
std::string Bytes(size_t size, char seed) {
  std::string data(size, '\0');
  // The modulo binds to i * 7 only, so byte i is seed + (i * 7 % 251); at i = 40 that is seed +
  // 29. Different seeds give different bytes, and so different fingerprints.
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(seed + i * 7 % 251);
  return data;
}

class DeepRegistryTest : public ::testing::Test, public test::SessionFixture {
 protected:
  DeepRegistryTest() {
    // Family 1 is the family that site finds report, as StartPageWithAListedSite expects.
    lists.families = {"Family", "Possible Browser Hijack attempt", "Unknown"};
    // Fingerprint finds require InDepth; the tests that clear it check what still runs without it.
    state.InDepth = true;
    session.state = &state;
    // Routes content checks made through the recorder to the fake file contents.
    recorder.contentCheck = [this](const std::string& path, const std::string& pattern) {
      return files.ContentCheck(path, pattern);
    };
  }
  void Reg(const std::string& text) { LoadRegistryText(registry, "REGEDIT4\n\n" + text); }
  void Run() {
    DeepRegistryEnv env{registry, files,
                        [](const std::string& text) {
                          std::string t = LowerCase(text);
                          t.erase(std::remove(t.begin(), t.end(), '"'), t.end());
                          std::replace(t.begin(), t.end(), '/', '\\');
                          return text.size() < 3 ? std::string() : Trim(t);
                        },
                        [this](const std::string& text) { return files.files.count(LowerCase(text)) != 0; },
                        &catalog};
    DeepRegistryScan(session, env);
  }
  std::vector<std::string> Found() const {
    std::vector<std::string> out;
    // Gives one line per find: object type, root, location, value name, match and comment,
    // separated by " | ".
    for (const auto& t : lists.result)
      out.push_back(std::to_string(t->ObjType) + " " + std::to_string(t->RootKey) + " " + t->Location + " | " +
                    t->ValueName + " | " + t->Match + " | " + t->Comment);
    return out;
  }
  // A content target for the file's bytes.
  tbot ContentTarget(const std::string& bytes, const std::string& comment) {
    // The short fingerprint goes in ValueName and the long one in Match, followed by the size as
    // text.
    tbot t = Target(3, 0, "", ShortFingerprintOf(bytes.substr(0, kShortFingerprintBytes), bytes.size()),
                    LongFingerprintOf(bytes, false), std::to_string(bytes.size()));
    t.Comment = comment;
    return t;
  }

  ScanDriverState state;
  MemoryRegistry registry;
  FakeFiles files;
  FakeCatalog catalog;
};

TEST_F(DeepRegistryTest, StartPageWithAListedSite) {
  // The site is compared without regard to letter case. The stored lower-case text is found in the
  // mixed-case Start Page, while Search Bar names no listed site.
  lists.sites = {"bad-search.example"};
  Reg("[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main]\n"
      "\"Start Page\"=\"http://Bad-Search.EXAMPLE/home\"\n"
      "\"Search Bar\"=\"http://elsewhere.example/\"\n");
  Run();
  ASSERT_EQ(1, lists.result.Count());
  const tbot& f = *lists.result.Items(0);
  EXPECT_EQ(kRegData, f.ObjType);
  EXPECT_EQ(1, f.Family);
  EXPECT_EQ(1, f.RootKey);
  EXPECT_EQ("Software\\Microsoft\\Internet Explorer\\Main", f.Location);
  EXPECT_EQ("Start Page", f.ValueName);
  // Match keeps the value data in quotes; Expected is the default page for that value.
  EXPECT_EQ("\"http://Bad-Search.EXAMPLE/home\"", f.Match);
  EXPECT_EQ("http://www.home.example.test/isapi/redir.dll?prd={SUB_PRD}&clcid={SUB_CLSID}&pver={SUB_PVER}&ar=home",
            f.Expected);
  EXPECT_EQ("Possible browser hijack attempt", f.Comment);
  EXPECT_EQ(1, session.counters.ValuesFound);
  // The log line runs the key, value name and site together with no separators.
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "Possible browser hijack attempt : Software\\Microsoft\\Internet Explorer\\MainStart "
                      "Pagebad-search.example"),
            log.end());
  EXPECT_EQ("New objects : 1", log[log.size() - 2]);
  EXPECT_EQ("Objects found so far: 1", log.back());
  EXPECT_EQ("Started deep registry scan", log[2]);
  // A finished scan leaves the section marker at "-"; StopDuringClassServers sees "-dr3" instead.
  EXPECT_EQ("-", CurrentSection());
}

TEST_F(DeepRegistryTest, DefaultTableOrderAndEmptySiteList) {
  const auto& table = BrowserDefaultTable();
  // Rows are spot-checked by index, so inserting or reordering rows breaks these checks.
  ASSERT_EQ(57u, table.size());
  EXPECT_EQ("Software\\Microsoft\\Windows\\CurrentVersion\\URL\\DefaultPrefix", table[0].key);
  EXPECT_EQ("Search Page", table[4].valueName);
  EXPECT_EQ(2, table[19].root);
  EXPECT_EQ("Search Page", table[19].valueName);
  EXPECT_EQ("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\URL\\Prefixes", table[36].key);
  EXPECT_EQ(".Default\\Software\\Microsoft\\Internet Explorer\\Main", table[38].key);
  for (const BrowserDefault& row : table) {
    // Every default page that is a URL points under .example.test.
    if (row.defaultText.size() > 7 && row.defaultText.find("://") != std::string::npos) {
      EXPECT_NE(std::string::npos, row.defaultText.find(".example.test/")) << row.defaultText;
    }
  }

  // No site strings: the default pages are not counted.
  state.InDepth = false;
  Run();
  EXPECT_EQ(0, session.counters.ScannedCount);
  lists.sites = {"a.example", "b.example"};
  // Counters are not reset between runs, so 42 is the count of this run alone only because the
  // first run added nothing.
  Run();
  EXPECT_EQ(42, session.counters.ScannedCount);
}

TEST_F(DeepRegistryTest, TrustedZones) {
  lists.sites = {"bad.example"};
  Reg("[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap\\Domains\\a.bad.example]\n"
      "\"*\"=dword:00000002\n\n"
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap\\Domains\\b.bad.example]\n"
      "\"*\"=dword:00000004\n\"http\"=dword:00000002\n\n"
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap\\Domains\\b.bad.example\\www]\n"
      "\"http\"=dword:00000002\n\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap\\Domains\\c.bad.example]\n"
      "\"http\"=dword:00000001\n\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap\\Domains\\d.bad.example]\n"
      "\"*\"=\"2\"\n\"http\"=dword:00000002\n\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap\\Domains\\good.example]\n"
      "\"*\"=dword:00000002\n");
  Run();
  const std::string d = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap\\Domains\\";
  const std::vector<std::string> expected = {
      "0 1 " + d + "a.bad.example |  |  | Trusted zone presumably compromised : a.bad.example",
      "0 1 " + d + "b.bad.example\\www |  |  | Trusted zone presumably compromised : b.bad.example\\www",
      "0 2 " + d + "c.bad.example |  |  | Trusted zone presumably compromised : c.bad.example",
  };
  // b.bad.example and d.bad.example are not found, though each holds an http value of dword 2,
  // while the subkey b.bad.example\www is found. The finds keep root 1 for the current user and 2
  // for the local machine.
  EXPECT_EQ(expected, Found());
  EXPECT_EQ(3, lists.result.Items(0)->Category);
  EXPECT_EQ(3, session.counters.KeysFound);

  // A site string beginning with "." finds the domain key without the dot.
  lists.result = tbotlist();
  lists.sites = {".bad.example"};
  Run();
  // Three domain keys are found again, as with the site written without the dot.
  EXPECT_EQ(3, lists.result.Count());
}

TEST_F(DeepRegistryTest, SiteChecksInTheOtherPlaces) {
  lists.sites = {"bad.example"};
  // The target names a key and value that hold a stylesheet path, and the file contains the
  // target's text. The find is reported with type 8 under the value name User Stylesheet.
  lists.stylesheets.AddCopy(Target(12, 1, "Software\\Sheets", "Sheet", "evil-rule"));
  files.files["c:\\sheets\\x.css"] = "body { evil-rule: 1 }";
  lists.regdata.AddCopy(Target(2, 2, "Software\\Toolbars", "", "BadBar", "+s"));
  Reg("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Internet Explorer\\Styles]\n"
      "\"User Stylesheet\"=\"C:\\\\Bad.Example\\\\s.css\"\n\n"
      "[HKEY_CURRENT_USER\\Software\\Sheets]\n\"Sheet\"=\"c:\\\\sheets\\\\x.css\"\n\n"
      "[HKEY_CURRENT_USER\\Software\\Vendor]\n\"Home\"=\"http://BAD.example/\"\n\"Bin\"=hex:41,42\n\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Vendor]\n\"Url\"=\"bad.example\"\n\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Toolbars\\One]\n\"a\"=dword:00000001\n\"b\"=\"has badbar in\"\n\"c\"=\"BADBAR\"\n\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Toolbars\\Two]\n\"a\"=\"clean\"\n\n"
      "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\{I1}]\n"
      "\"domain\"=\"bad.example\"\n\n"
      "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\{I2}]\n"
      "\"domain\"=\"BAD.EXAMPLE\"\n\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Code Store Database\\Distribution Units\\{U1}\\DownloadInformation]\n"
      "\"CODEBASE\"=\"http://Bad.Example/x.cab\"\n\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings]\n"
      "\"AutoConfigUrl\"=\"http://bad.example/proxy.pac\"\n");
  Run();
  const std::string hijack = "Possible browser hijack attempt";
  // The binary Bin value, the Two subkey and the {I2} interface, whose domain differs from the
  // site only in letter case, add nothing. Toolbar One gives a single find, for value b. The
  // current-user Vendor find names its value, while the local-machine one puts the key and value
  // name into Match.
  const std::vector<std::string> expected = {
      "2 2 SOFTWARE\\Microsoft\\Internet Explorer\\Styles | User Stylesheet | \"c:\\bad.example\\s.css\" | " + hijack,
      "8 1 Software\\Sheets | User Stylesheet | c:\\sheets\\x.css | ",
      "0 1 Software\\Vendor | Home | Home=\"http://BAD.example/\" | " + hijack,
      "0 2 Software\\Vendor |  | Software\\Vendor \"Url\" | " + hijack,
      "0 2 Software\\Toolbars\\One | b | BadBar | ",
      "2 2 Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings | AutoConfigUrl | "
      "\"http://bad.example/proxy.pac\" | " + hijack,
      "2 2 SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\{I1} | domain |  | " + hijack +
          " : bad.example",
      "0 2 SOFTWARE\\Microsoft\\Code Store Database\\Distribution Units\\{U1} |  |  | " + hijack +
          " : http://Bad.Example/x.cab",
  };
  EXPECT_EQ(expected, Found());
  EXPECT_TRUE(state.proxyFlag);
}

// An empty site, an empty "+s" match and an empty class identifier are
// contained in nothing: each would otherwise make every value a find.
TEST_F(DeepRegistryTest, AnEmptyTextIsContainedInNothing) {
  lists.sites = {""};
  lists.regdata.AddCopy(Target(2, 2, "Software\\Toolbars", "", "", "+s"));
  lists.files.AddCopy(Target(3, 0, "", "", "named.dll"));
  lists.files.AddCopy(Target(3, 0, "", "", ""));
  files.files["c:\\bad\\named.dll"] = "library";
  // Each key holds data that an empty text would be contained in, so any find beyond the class
  // server would show that the empty text matched.
  Reg("[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main]\n\"Start Page\"=\"http://home.test/\"\n\n"
      "[HKEY_CURRENT_USER\\Software\\Vendor]\n\"Home\"=\"http://home.test/\"\n\n"
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap\\Domains\\home.test]\n"
      "\"*\"=dword:00000002\n\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Toolbars\\One]\n\"b\"=\"any text at all\"\n\n"
      "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\{I1}]\n"
      "\"domain\"=\"home.test\"\n\n"
      "[HKEY_CURRENT_USER\\Software\\Netscape\\Netscape Navigator\\User Trusted External Applications]\n"
      "\"c:\\\\apps\\\\viewer.exe\"=\"\"\n\n"
      "[HKEY_CLASSES_ROOT\\CLSID\\{AAAA}\\InprocServer32]\n@=\"C:\\\\Bad\\\\Named.dll\"\n\n"
      "[HKEY_CLASSES_ROOT\\PROTOCOLS\\Filter\\text/plain]\n\"CLSID\"=\"\"\n\n"
      "[HKEY_CLASSES_ROOT\\PROTOCOLS\\Handler\\about]\n\"CLSID\"=\"\"\n");
  Run();
  // Only the class server named by a file-name target is found.
  const std::vector<std::string> expected = {
      "0 0 CLSID\\{AAAA} |  |  | named.dll",
      "3 0 c:\\bad\\ |  | named.dll | ",
  };
  EXPECT_EQ(expected, Found());
}

TEST_F(DeepRegistryTest, ClassServersByNameAndByFingerprint) {
  const std::string printed = Bytes(12000, 'p');
  files.files["c:\\bad\\printed.dll"] = printed;
  files.files["c:\\bad\\named.dll"] = "small but with MARK inside";
  lists.contents.AddCopy(ContentTarget(printed, "printed"));
  tbot named = Target(3, 0, "", "", "named.dll", "<MARK");
  named.Comment = "named";
  lists.files.AddCopy(named);
  // {CCCC} holds binary data and yields nothing. Bad.Object names {aaaa} in lower case yet is
  // still found, with that identifier in its comment.
  Reg("[HKEY_CLASSES_ROOT\\CLSID\\{AAAA}\\InprocServer32]\n@=\"C:\\\\Bad\\\\Named.dll\"\n\n"
      "[HKEY_CLASSES_ROOT\\CLSID\\{BBBB}\\InprocServer32]\n@=\"C:\\\\Bad\\\\Printed.dll\"\n\n"
      "[HKEY_CLASSES_ROOT\\CLSID\\{CCCC}\\InprocServer32]\n@=hex:00\n\n"
      "[HKEY_CLASSES_ROOT\\Bad.Object\\CLSID]\n@=\"{aaaa}\"\n\n"
      "[HKEY_CLASSES_ROOT\\PROTOCOLS\\Filter\\text/bad]\n\"CLSID\"=\"{BBBB}\"\n\n"
      "[HKEY_CLASSES_ROOT\\PROTOCOLS\\Handler\\badproto]\n\"CLSID\"=\"{bbbb}\"\n\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar]\n\"{AAAA}\"=hex:00\n\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\{AAAA}]\n");
  Run();
  const std::vector<std::string> expected = {
      "0 0 CLSID\\{AAAA} |  |  | named.dll",
      "3 0 c:\\bad\\ |  | named.dll | ",
      // The copy keeps the content target's short fingerprint as its value name.
      "0 0 CLSID\\{BBBB} | " + lists.contents.Items(0)->ValueName + " |  | c:\\bad\\printed.dll",
      "3 0 c:\\bad\\ |  | printed.dll | ",
      "0 0 Bad.Object |  |  | ({aaaa})",
      "1 2 SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar | {AAAA} |  | ({AAAA})",
      // The handler's identifier differs in letter case: not found.
      "0 0 PROTOCOLS\\Filter\\text/bad | " + lists.contents.Items(0)->ValueName + " |  | c:\\bad\\printed.dll",
      "0 2 SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\{AAAA} |  |  | named.dll",
  };
  EXPECT_EQ(expected, Found());
  // Two classes, three top-level keys, one remembered-class lookup and so on.
  EXPECT_EQ(5, session.counters.KeysFound);
  EXPECT_EQ(1, session.counters.ValuesFound);
  EXPECT_EQ(2, session.counters.FilesFound);
}

TEST_F(DeepRegistryTest, TypeLibrariesModulesSharedLibrariesAndDynamicKeys) {
  const std::string printed = Bytes(12000, 'q');
  files.files["c:\\lib\\shared.dll"] = printed;
  lists.contents.AddCopy(ContentTarget(printed, "shared"));
  tbot whole = Target(3, 0, "", "", "c:\\lib\\bad.tlb");
  whole.Comment = "library";
  lists.files.AddCopy(whole);
  lists.files.AddCopy(Target(3, 0, "", "", "bare.tlb"));
  lists.files.AddCopy(Target(3, 0, "", "", "module.dll"));
  // {T3} has no Win32 path and yields nothing. The ModuleUsage key names its module with forward
  // slashes, and the file find shows it as c:\mods\module.dll.
  Reg("[HKEY_CLASSES_ROOT\\Typelib\\{T1}\\1.0\\0\\Win32]\n@=\"C:\\\\Lib\\\\Bad.tlb\"\n\n"
      "[HKEY_CLASSES_ROOT\\Typelib\\{T2}\\1.0\\0\\Win32]\n@=\"c:\\\\lib\\\\bare.tlb\"\n\n"
      "[HKEY_CLASSES_ROOT\\Typelib\\{T3}]\n\n"
      "[HKEY_CLASSES_ROOT\\Bad\\CLSID]\n@=\"{T1}\"\n\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ModuleUsage\\C:/Mods/Module.dll]\n\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs]\n"
      "\"C:\\\\Lib\\\\Shared.dll\"=dword:00000001\n");
  Run();
  const std::string sharedKey = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
  const std::vector<std::string> expected = {
      // By name the whole path counts; "bare.tlb" alone never matches.
      "0 0 TYPELIB\\{T1} |  | c:\\lib\\bad.tlb | library",
      "3 0 c:\\lib\\ |  | bad.tlb | ",
      "0 2 Software\\microsoft\\windows\\currentversion\\moduleusage\\C:/Mods/Module.dll |  |  | ",
      "3 0 c:\\mods\\ |  | module.dll | ",
      "1 2 " + sharedKey + " | C:\\Lib\\Shared.dll | c:\\lib\\shared.dll | shared",
      // Three letters are too short for the remembered-class step, not for
      // the dynamically created keys; the value name is kept there.
      "0 0 Bad |  |  | ({T1})",
  };
  // The shared library is found by fingerprint and reported as a value of SharedDLLs, with the
  // cleaned path as Match.
  EXPECT_EQ(expected, Found());
}

TEST_F(DeepRegistryTest, FingerprintsNeedTheInDepthFlag) {
  const std::string printed = Bytes(12000, 'p');
  files.files["c:\\bad\\printed.dll"] = printed;
  lists.contents.AddCopy(ContentTarget(printed, "printed"));
  Reg("[HKEY_CLASSES_ROOT\\CLSID\\{BBBB}\\InprocServer32]\n@=\"C:\\\\Bad\\\\Printed.dll\"\n");
  // This is the same file and target as the {BBBB} case in ClassServersByNameAndByFingerprint,
  // which is found there with InDepth set.
  state.InDepth = false;
  Run();
  EXPECT_EQ(0, lists.result.Count());
}

TEST_F(DeepRegistryTest, AutostartCommandPaths) {
  tbot tool = Target(3, 0, "", "", "tool.exe");
  tool.Comment = "tool";
  lists.files.AddCopy(tool);
  lists.files.AddCopy(Target(3, 0, "", "", "both.exe"));
  lists.files.AddCopy(Target(3, 0, "", "", "expand.exe"));
  // The Binary value yields nothing, while the expandable string Expand is read as text. RunOnce
  // finds come before Run finds in the results.
  Reg("[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\n"
      "\"Starter\"=\"\\\"C:\\\\Bad Place\\\\Tool.exe\\\" /start\"\n"
      "\"Binary\"=hex:74,6f,6f,6c,2e,65,78,65\n"
      "\"Expand\"=hex(2):63,3a,5c,65,78,70,61,6e,64,2e,65,78,65,00\n\n"
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce]\n"
      "\"Once\"=\"c:\\\\x\\\\both.exe c:\\\\y\\\\lib.dll\"\n");
  Run();
  const std::vector<std::string> expected = {
      "1 1 Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce | Once | both.exe | ",
      "3 0 c:\\x\\ |  | both.exe | ",
      "1 1 Software\\Microsoft\\Windows\\CurrentVersion\\Run | Starter |  | \"Starter\"",
      "3 0 c:\\bad place\\ |  | tool.exe | ",
      "1 1 Software\\Microsoft\\Windows\\CurrentVersion\\Run | Expand |  | \"Expand\"",
      "3 0 c:\\ |  | expand.exe | ",
  };
  EXPECT_EQ(expected, Found());
  // The first find, from RunOnce, carries risk 2.
  EXPECT_EQ(2, lists.result.Items(0)->Risk);
  // The cleaner lower-cases and drops the arguments: a quoted path ends at its closing quote, and
  // an unquoted one at the first space.
  EXPECT_EQ("c:\\bad place\\tool.exe", CleanCommandPath("\"C:\\Bad Place\\Tool.exe\" /start"));
  EXPECT_EQ("c:\\x\\both.exe", CleanCommandPath("c:\\x\\both.exe c:\\y\\lib.dll"));
  // Leading and trailing spaces are trimmed, and the text after .reg is dropped.
  EXPECT_EQ("c:\\a.reg", CleanCommandPath("  c:\\a.reg.exe "));
}

TEST_F(DeepRegistryTest, MenuExtensionsCountAndFind) {
  files.files["c:\\bad\\menu.htm"] = "<script>MARK</script>";
  lists.files.AddCopy(Target(3, 0, "", "", "menu.htm", "<MARK"));
  // A holds a path to a file containing MARK, B holds a number, and C names a missing file.
  Reg("[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\MenuExt\\A]\n@=\"c:\\\\bad\\\\menu.htm\"\n\n"
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\MenuExt\\B]\n@=dword:00000001\n\n"
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\MenuExt\\C]\n@=\"c:\\\\missing.htm\"\n");
  state.InDepth = false;
  Run();
  // InDepth is off, yet A is still found by the file-name target.
  EXPECT_EQ(0 + 1 + 2, session.counters.ScannedCount);
  EXPECT_EQ(std::vector<std::string>{"0 1 Software\\Microsoft\\Internet Explorer\\MenuExt\\A | A | c:\\bad\\menu.htm | "
                                     "\"c:\\bad\\menu.htm\""},
            Found());
}

TEST_F(DeepRegistryTest, WinsockProviders) {
  lists.providers.AddCopy(Target(11, 0, "", "", "BADLSP*.DLL"));
  // This target also carries a content pattern, which c:\ns1.dll cannot satisfy because it is
  // absent from the fake files, so ns*.dll is the target that can match.
  lists.providers.AddCopy(Target(11, 0, "", "", "ns?.dll", "<NEVER"));
  lists.providers.AddCopy(Target(11, 0, "", "", "ns*.dll"));
  const ProviderId bad{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
  const ProviderId good{{0xAA}};
  // Bad TCP and Bad UDP share one identifier. Each entry is found, but the file find appears once,
  // after the first.
  catalog.entries = {{"Bad TCP", bad}, {"Good", good}, {"Bad UDP", bad}};
  // The path keeps its environment variable and is lower-cased in the finds.
  catalog.paths[bad] = "%SystemRoot%\\system32\\badlsp2.dll";
  catalog.paths[good] = "c:\\windows\\system32\\mswsock.dll";
  Reg("[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\WinSock2\\Parameters\\NameSpace_Catalog5\\"
      "Catalog_Entries\\000000000001]\n\"LibraryPath\"=\"c:\\\\ns1.dll\"\n\"DisplayString\"=hex:00\n");
  Run();
  // The first three groups print their bytes in reverse order, so bytes 01 02 03 04 become
  // 04030201; the last eight bytes keep their order.
  const std::string id = "{04030201-0605-0807-090A-0B0C0D0E0F10}";
  const std::vector<std::string> expected = {
      "7 2 SYSTEM\\CurrentControlSet\\Services\\WinSock2\\Parameters\\NameSpace_Catalog5\\Catalog_Entries\\"
      "000000000001 | UNDEFINED | c:\\ns1.dll | NameSpace Provider",
      "3 2 c:\\ | UNDEFINED | ns1.dll | NameSpace Provider",
      "6 2 Bad TCP | " + id + " | %systemroot%\\system32\\badlsp2.dll | Layered Service Provider",
      "3 2 %systemroot%\\system32\\ | " + id + " | badlsp2.dll | Layered Service Provider",
      "6 2 Bad UDP | " + id + " | %systemroot%\\system32\\badlsp2.dll | Layered Service Provider",
  };
  EXPECT_EQ(expected, Found());
  EXPECT_EQ(3, session.counters.KeysFound);
  EXPECT_EQ(2, session.counters.FilesFound);

  // A catalog that cannot be read finds nothing.
  lists.result = tbotlist();
  catalog.readable = false;
  Run();
  // Only the two namespace finds remain, since that catalog is read from the registry and not from
  // the Winsock catalog.
  EXPECT_EQ(2, lists.result.Count());
}

TEST_F(DeepRegistryTest, StopDuringClassServers) {
  Reg("[HKEY_CLASSES_ROOT\\CLSID\\{A}]\n\n[HKEY_CLASSES_ROOT\\CLSID\\{B}]\n");
  host.stopAfterPumps = 2;  // the pump after the default pages, then the first class
  Run();
  EXPECT_EQ("Started deep registry scan", log[2]);
  EXPECT_EQ(std::find(log.begin(), log.end(), "Deep registry scan result :"), log.end());
  // The stop leaves the section marker at the class-server step rather than resetting it to "-".
  EXPECT_EQ("-dr3", CurrentSection());
  EXPECT_EQ(2, host.pumps);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST(WinsockCatalogText, ProviderIdAndWildcards) {
  const ProviderId id{{0xE7, 0x0F, 0x1A, 0x9D, 0xAB, 0xB6, 0xD0, 0x11, 0x8C, 0x5C, 0x00, 0xC0, 0x4F, 0xAD, 0x34, 0xF2}};
  // Bytes E7 0F 1A 9D print as 9D1A0FE7 and AB B6 as B6AB.
  EXPECT_EQ("{9D1A0FE7-B6AB-11D0-8C5C-00C04FAD34F2}", ProviderIdText(id));
  const struct {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"badlsp2.dll", "BADLSP*.DLL", true}, {"badlsp.dll", "badlsp?.dll", false}, {"ns1.dll", "ns?.dll", true},
      {"a.dll", "*", true},                 {"", "*", true},                      {"abc", "a*c*", true},
      {"abd", "a*c", false},                {"mswsock.dll", "ms*sock.exe", false},
  };
  // "?" stands for exactly one character and the masks ignore letter case; "*" also matches the
  // empty name.
  for (const auto& c : cases) EXPECT_EQ(c.match, MatchesMask(c.name, c.mask)) << c.name << " " << c.mask;
}

}  // namespace
}  // namespace orv
