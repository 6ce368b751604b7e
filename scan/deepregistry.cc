/*
 * Runs the deep registry scan, a fixed chain of steps over browser settings, class and type
 * library registrations, autostart lists, shared libraries, menu extensions, protocol handlers,
 * helper objects and Winsock providers, each compared with the session's reference lists.
 * DeepRegistryScan builds one Deep and runs it once. Run labels each step with SetSection and
 * returns early once the session is stopped. Every find goes through Record, which bumps a counter
 * and refreshes the display. ClassServers and TypeLibraries fill remembered_, the sorted list of
 * matched ids, which the class-user, toolbar and dynamic-key steps read later, so the step order
 * matters.
 */
#include "scan/deepregistry.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/text.h"
#include "base/wildcard.h"
#include "core/steplabel.h"
#include "core/textids.h"
#include "platform/system.h"
#include "scan/registryscan.h"

namespace orv {

namespace {

// Key paths below a root; BuildTable puts ".Default\" before them for the users root.
const char kIeMain[] = "Software\\Microsoft\\Internet Explorer\\Main";
const char kIeSearch[] = "Software\\Microsoft\\Internet Explorer\\Search";
const char kIeSearchUrl[] = "Software\\Microsoft\\Internet Explorer\\SearchURL";
const char kIe[] = "Software\\Microsoft\\Internet Explorer";
const char kPrefixKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\URL\\Prefixes";
const char kDefaultPrefixKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\URL\\DefaultPrefix";
const char kStyles[] = "SOFTWARE\\Microsoft\\Internet Explorer\\Styles";
const char kDomains[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap\\Domains";
const char kNameSpaceCatalog[] =
    "SYSTEM\\CurrentControlSet\\Services\\WinSock2\\Parameters\\NameSpace_Catalog5\\Catalog_Entries";

// Our own stand-ins for the browser maker's default addresses.
const char kWebServer[] = "http://www.home.example.test";
const char kPortalServer[] = "http://portal.home.example.test";
const char kSearchServer[] = "http://search.home.example.test";

// These addresses become the Expected text of a browser-value find; the "{SUB_...}" parts stay
// literal.
std::string SearchRedirect() { return std::string(kWebServer) + "/isapi/redir.dll?prd=ie&ar=iesearch"; }
std::string HomeRedirect() {
  return std::string(kWebServer) + "/isapi/redir.dll?prd={SUB_PRD}&clcid={SUB_CLSID}&pver={SUB_PVER}&ar=home";
}
std::string PortalRedirect() { return std::string(kWebServer) + "/isapi/redir.dll?prd=ie&pver=6&ar=msnhome"; }
std::string PortalHome() { return std::string(kPortalServer) + "/"; }
std::string SearchAssistant() { return std::string(kSearchServer) + "/{SUB_RFC1766}/srchasst/srchasst.htm"; }
std::string SearchCustomise() { return std::string(kSearchServer) + "/{SUB_RFC1766}/srchasst/srchcust.htm"; }

// Roots 1, 2 and 3 map through BrowserRoot to current user, local machine and users. Each root
// gives 4 prefix rows and 15 value rows, so the table holds 57 rows. For root 1 the prefix rows
// come before the value rows; for roots 2 and 3 they follow them.
std::vector<BrowserDefault> BuildTable() {
  std::vector<BrowserDefault> table;
  for (int root = 1; root <= 3; ++root) {
    const std::string pre = root == 3 ? ".Default\\" : "";
    std::vector<BrowserDefault> prefixes = {
        {root, pre + kDefaultPrefixKey, "", "http://"},
        {root, pre + kPrefixKey, "ftp", "ftp://"},
        {root, pre + (root == 2 ? std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\URL\\Prefixes") : kPrefixKey),
         "www", "http://"},
        {root, pre + kPrefixKey, "home", "http://"},
    };
    std::vector<BrowserDefault> rows = {
        {root, pre + kIeMain, "Search Page", SearchRedirect()},
        {root, pre + kIeMain, "Start Page", root == 1 ? HomeRedirect() : PortalHome()},
        {root, pre + kIeMain, "Search Bar", ""},
        {root, pre + kIeMain, "Default_Search_URL", SearchRedirect()},
        {root, pre + kIeMain, "Default_Page_URL", root == 1 ? PortalRedirect() : PortalHome()},
        {root, pre + kIeMain, "Local Page", "%SystemRoot%\\system32\\blank.htm"},
        {root, pre + kIeSearch, "SearchAssistant", SearchAssistant()},
        {root, pre + kIeSearch, "CustomizeSearch", SearchCustomise()},
        {root, pre + kIeSearch, "", ""},
        {root, pre + kIeSearchUrl, "", ""},
        {root, pre + kIeSearchUrl, "Provider", ""},
        {root, pre + kIe, "SearchAssistant", SearchAssistant()},
        {root, pre + kIe, "CustomizeSearch", SearchCustomise()},
        {root, pre + kIe, "SearchURL", SearchAssistant()},
        {root, pre + kIe, "Search", SearchAssistant()},
    };
    if (root == 1) table.insert(table.end(), prefixes.begin(), prefixes.end());
    table.insert(table.end(), rows.begin(), rows.end());
    if (root != 1) table.insert(table.end(), prefixes.begin(), prefixes.end());
  }
  return table;
}

// Plain text and expandable text kinds both count as text.
bool IsText(uint32_t kind) { return kind == kRegSz || kind == kRegExpandSz; }

// Whether `text` contains `part`. An empty part is contained in nothing: an
// empty site, match or class would otherwise make every value a find, and
// removal would then delete keys that have nothing to do with it.
bool Contains(const std::string& text, const std::string& part) {
  return !part.empty() && text.find(part) != std::string::npos;
}

// "c:\a\b.dll" gives "b.dll"; a path without a backslash is returned whole.
std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
// Keeps the trailing backslash: "c:\a\b.dll" gives "c:\a\"; a path without a backslash gives an
// empty folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The content pattern a file-name target carries in `Expected` after a "<".
bool ContentPattern(const tbot& target, std::string& pattern) {
  // Expected "<abc" gives the pattern "abc"; a lone "<", or any text not starting with "<",
  // carries no pattern.
  if (target.Expected.size() < 2 || target.Expected[0] != '<') return false;
  pattern = target.Expected.substr(1);
  return true;
}

std::vector<std::string> SubKeys(const RegistryKey* key) { return SubKeyNames(key); }

struct ValueEntry {
  std::string name;
  uint32_t kind;
  std::string data;
};
// Enumerates by index until the first call that fails; a null key gives an empty list. The one
// entry is reused and copied into the list on each push.
std::vector<ValueEntry> Values(const RegistryKey* key) {
  std::vector<ValueEntry> values;
  if (key == nullptr) return values;
  ValueEntry v;
  for (uint32_t i = 0; key->EnumValue(i, v.name, v.kind, &v.data) == kRegOk; ++i) values.push_back(v);
  return values;
}

// The text of a value of a text kind (plain only when `plainOnly`).
bool ReadText(const RegistryKey* key, const std::string& name, std::string& text, bool plainOnly) {
  uint32_t kind = 0;
  std::string data;
  if (key == nullptr || key->QueryValue(name, kind, data) != kRegOk) return false;
  // With plainOnly only the plain text kind is accepted; otherwise plain or expandable. The data
  // is then turned into text by RegDataText.
  if (plainOnly ? kind != kRegSz : !IsText(kind)) return false;
  text = RegDataText(data);
  return true;
}

// The ordering used to keep remembered_ sorted without regard to letter case.
bool ClassLess(const std::string& a, const std::string& b) { return LowerCase(a) < LowerCase(b); }

class Deep {
 public:
  Deep(ScanSession& s, DeepRegistryEnv& env) : s_(s), env_(env) {
    // The hijack family is looked up by name once, and every built hijack find carries it.
    hijackFamily_ = FamilyIndex(s_.lists.families, "Possible Browser Hijack attempt");
    // Without a scan state the scan is not in depth, which skips several steps and makes rule A
    // refuse every file.
    inDepth_ = s_.state != nullptr && s_.state->InDepth;
  }

  void Run() {
    s_.Log("");
    s_.Log("");
    s_.Log(s_.Text(kTextStartedDeepRegistryScan));
    s_.Log(SeparatorLine());
    // The summary reports the keys and values found since this point; file finds are not included.
    const int baseline = s_.counters.KeysFound + s_.counters.ValuesFound;
    SetSection("startingdeepregscan");
    StyleSheetCheck();
    // The style sheet check runs before the first stop test.
    if (s_.Stopped()) return;
    SetSection("-dr1");
    s_.observer.StatusLine(s_.Text(kTextDeepScanningRegistry));
    s_.observer.ProgressLine("Software\\Microsoft\\Internet Explorer...");
    // Each site is checked against the whole default table.
    for (const std::string& site : s_.lists.sites) DefaultPagesCheck(site);
    s_.Pump();
    if (s_.Stopped()) return;
    if (inDepth_) SoftwareValues();
    if (s_.Stopped()) return;
    SetSection("-dr2");
    // DataTargets returns false only when stopped, and then the summary is skipped.
    if (inDepth_ && !DataTargets()) return;
    if (s_.Stopped()) return;
    SetSection("-dr3");
    if (!ClassServers()) return;
    if (s_.Stopped()) return;
    SetSection("-dr4");
    if (!TypeLibraries()) return;
    if (s_.Stopped()) return;
    SetSection("-dr5");
    RememberedClassUsers();
    if (s_.Stopped()) return;
    SetSection("-dr6");
    ProxyAndZones();
    if (s_.Stopped()) return;
    SetSection("-dr7");
    InterfaceDomains();
    if (s_.Stopped()) return;
    SetSection("-dr8");
    ModuleUsage();
    if (s_.Stopped()) return;
    SetSection("-dr9");
    DownloadUnits();
    if (s_.Stopped()) return;
    SetSection("-drnce");
    // The two autostart keys run back to back with no stop test between them.
    Autostart("Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", true);
    SetSection("-dra");
    Autostart("Software\\Microsoft\\Windows\\CurrentVersion\\Run", false);
    if (s_.Stopped()) return;
    SetSection("-drb");
    SharedLibraries();
    if (s_.Stopped()) return;
    SetSection("-drcx1");
    MenuExtensions();
    if (s_.Stopped()) return;
    SetSection("-drc");
    ProtocolFilters();
    if (s_.Stopped()) return;
    SetSection("-drd");
    // Dynamic keys are checked only when ClassServers or TypeLibraries remembered at least one id.
    if (inDepth_ && !remembered_.empty()) DynamicKeys();
    if (s_.Stopped()) return;
    SetSection("-dre");
    if (inDepth_) HelperObjects();
    if (s_.Stopped()) return;
    s_.RefreshCounters();
    SetSection("-extendedregscanslv1");
    NamespaceProviderCheck();
    SetSection("-extendedregscanslv2");
    LayeredProviderCheck();
    SetSection("-");
    if (s_.Stopped()) return;
    s_.Log("");
    s_.Log(s_.Text(kTextDeepRegistryScanResult));
    s_.Log(SeparatorLine());
    s_.Log(s_.Text(kTextNewObjects) + " " + std::to_string(s_.counters.KeysFound + s_.counters.ValuesFound - baseline));
    s_.Log(s_.Text(kTextObjectsFoundSoFar) + " " + std::to_string(s_.lists.result.Count()));
    SetSection("-");
  }

 private:
  using KeyPtr = std::unique_ptr<RegistryKey>;

  const std::string& Hijack() const { return s_.Text(kTextBrowserHijack); }
  const std::string& ZoneText() const { return s_.Text(kTextTrustedZoneCompromised); }

  KeyPtr Open(RegRoot root, const std::string& path) {
    // Keys are opened with full access here, while ZoneCheck opens read-only.
    return env_.registry.OpenKey(root, path, kKeyAllAccess, false);
  }
  static RegRoot BrowserRoot(int root) {
    // 2 maps to local machine, 3 to users, and any other code to current user.
    return root == 2 ? RegRoot::LocalMachine : root == 3 ? RegRoot::Users : RegRoot::CurrentUser;
  }

  // Hands a find to the recorder; true when it was recorded.
  bool Record(const tbot& finding, int& counter) {
    const bool recorded = s_.Record(finding) >= 0;
    if (recorded) ++counter;
    s_.RefreshCounters();
    return recorded;
  }

  // A find built from nothing: the fields a step does not name are neutral.
  tbot HijackFinding(int root, const std::string& location) const {
    // Starts from a default tbot, so only the family, root and location are set here.
    tbot f;
    f.Family = hijackFamily_;
    f.RootKey = root;
    f.Location = location;
    return f;
  }

  // The file find that follows a registry find for the file at `path`.
  void Companion(tbot finding, const std::string& path) {
    // The file find is lower-cased and neutral: "C:\X\a.DLL" becomes Location "c:\x\" and Match
    // "a.dll", with root, value name, comment, data type and risk cleared. It counts in
    // FilesFound.
    finding.Location = LowerCase(FolderOf(path));
    finding.Match = LowerCase(FileNameOf(path));
    finding.ObjType = kFile;
    finding.RootKey = 0;
    finding.ValueName.clear();
    finding.Comment.clear();
    finding.DataType = 0;
    finding.Risk = 0;
    Record(finding, s_.counters.FilesFound);
  }

  // ---- file identification ----

  // Rule A, fingerprint part: the first content target whose size text and
  // both fingerprints agree with the file; null when none does.
  const tbot* FingerprintsA(const std::string& path, bool nonZeroRule) {
    // Needs in-depth mode and an existing file. A size below 4000, or one that cannot be read,
    // counts as 0. With nonZeroRule only the text "0" is refused; otherwise any text under five
    // digits is refused, so 9999 gives null while 12000 goes on to ByContent.
    if (!inDepth_ || !env_.pathFileExists(path)) return nullptr;
    uint64_t size = 0;
    if (!env_.files.FileSize(path, size) || size < 4000) size = 0;
    const std::string sizeText = std::to_string(size);
    if (nonZeroRule ? sizeText == "0" : sizeText.size() < 5) return nullptr;
    return ByContent(path, sizeText);
  }

  // The content targets against a file's size text and fingerprints.
  const tbot* ByContent(const std::string& path, const std::string& sizeText) {
    // Each fingerprint is computed at most once, and only after a target with the same size text
    // turns up; an empty fingerprint matches no target.
    std::string shortPrint, longPrint;
    bool haveShort = false, haveLong = false;
    for (const auto& entry : s_.lists.contents) {
      const tbot& t = *entry;
      if (t.Expected != sizeText) continue;
      if (!haveShort) shortPrint = env_.files.ShortFingerprint(path), haveShort = true;
      if (shortPrint.empty() || t.ValueName != shortPrint) continue;
      if (!haveLong) longPrint = env_.files.LongFingerprint(path), haveLong = true;
      if (longPrint.empty() || t.Match != longPrint) continue;
      return &t;
    }
    return nullptr;
  }

  // Rule B: the first content target with the file's short fingerprint decides.
  const tbot* FingerprintsB(const std::string& path) {
    // No size test here. The first target carrying the short print decides alone: if its long
    // print differs, the result is null even when a later target matches both.
    const std::string shortPrint = env_.files.ShortFingerprint(path);
    if (shortPrint.empty()) return nullptr;
    for (const auto& entry : s_.lists.contents) {
      if (entry->ValueName != shortPrint) continue;
      const std::string longPrint = env_.files.LongFingerprint(path);
      return !longPrint.empty() && entry->Match == longPrint ? entry.get() : nullptr;
    }
    return nullptr;
  }

  // True when the target carries no content pattern or the file holds it.
  bool PatternFound(const tbot& target, const std::string& file) {
    std::string pattern;
    // A target without a pattern passes; otherwise the file must contain the pattern.
    return !ContentPattern(target, pattern) || env_.files.ContentCheck(file, pattern);
  }

  // Rule A, name part: the first file-name target equal to `name`; null when
  // none is, or when its content pattern is not in `patternFile`.
  const tbot* ByName(const std::string& name, const std::string& patternFile) {
    // The comparison is exact, letter case included. Only the first target with the name is tried,
    // so a missing pattern there gives null without trying later targets.
    for (const auto& entry : s_.lists.files) {
      if (entry->Match != name) continue;
      return PatternFound(*entry, patternFile) ? entry.get() : nullptr;
    }
    return nullptr;
  }

  void Remember(const std::string& id, const tbot& target) {
    // Inserts in sorted place; an id already present, letter case ignored, keeps its first target.
    auto at = std::lower_bound(remembered_.begin(), remembered_.end(), id,
                               [](const Remembered& r, const std::string& key) { return ClassLess(r.id, key); });
    if (at != remembered_.end() && SameText(at->id, id)) return;
    remembered_.insert(at, Remembered{id, target});
  }
  const tbot* Lookup(const std::string& id) const {
    auto at = std::lower_bound(remembered_.begin(), remembered_.end(), id,
                               [](const Remembered& r, const std::string& key) { return ClassLess(r.id, key); });
    // Binary search with the same ordering, so lookups ignore letter case.
    return at != remembered_.end() && SameText(at->id, id) ? &at->target : nullptr;
  }

  // ---- browser values ----

  bool BrowserValueCheck(int root, const std::string& key, const std::string& valueName,
                         const std::string& defaultText, const std::string& site) {
    std::string text;
    // The value's text is lower-cased before the search, so a site matches only as its letters
    // stand in lower case.
    if (!ReadText(Open(BrowserRoot(root), key).get(), valueName, text, false)) return false;
    if (!Contains(LowerCase(text), site)) return false;
    // Key, value name and site are joined with no separator between them.
    s_.Log(Hijack() + " : " + key + valueName + site);
    tbot f = HijackFinding(root, key);
    f.ValueName = valueName;
    f.Match = "\"" + text + "\"";
    f.ObjType = kRegData;
    f.DataType = 1;
    f.Risk = 1;
    f.Comment = Hijack();
    f.Expected = defaultText;
    return Record(f, s_.counters.ValuesFound);
  }

  void DefaultPagesCheck(const std::string& site) {
    s_.counters.ScannedCount += 21;
    for (const BrowserDefault& row : BrowserDefaultTable())
      BrowserValueCheck(row.root, row.key, row.valueName, row.defaultText, site);
  }

  bool ZoneCheck(int root, const std::string& key) {
    // Root 1 opens under current user and any other root under local machine, read-only.
    auto k = env_.registry.OpenKey(root == 1 ? RegRoot::CurrentUser : RegRoot::LocalMachine, key, kKeyRead, false);
    if (!k) return false;
    uint32_t kind = 0;
    std::string data;
    // A "*" value decides on its own: a DWORD other than 4 is a find, and any other kind returns
    // false without looking at "http". Only without "*" does an "http" DWORD other than 4 count.
    if (k->QueryValue("*", kind, data) == kRegOk) return kind == kRegDword && RegDataDword(data) != 4;
    if (k->QueryValue("http", kind, data) == kRegOk && kind == kRegDword) return RegDataDword(data) != 4;
    return false;
  }

  void StyleSheetCheck() {
    // Local machine first, then current user; each site contained in the style sheet text gives
    // its own find.
    for (int root : {2, 1}) {
      std::string text;
      if (!ReadText(Open(BrowserRoot(root), kStyles).get(), "User Stylesheet", text, false)) continue;
      text = LowerCase(text);
      for (const std::string& site : s_.lists.sites) {
        if (!Contains(text, site)) continue;
        s_.Log(Hijack() + " : " + kStyles + " \"" + text + "\"");
        tbot f = HijackFinding(root, kStyles);
        f.ValueName = "User Stylesheet";
        f.Match = "\"" + text + "\"";
        f.ObjType = kRegData;
        f.DataType = 1;
        f.Risk = 1;
        f.Comment = Hijack();
        Record(f, s_.counters.ValuesFound);
      }
    }
    for (const auto& entry : s_.lists.stylesheets) {
      const tbot& t = *entry;
      std::string text;
      // Each style sheet target's value is read where the target says, its path resolved, and the
      // file must contain the target's Match.
      if (!ReadText(Open(RootOfCode(t.RootKey), t.Location).get(), t.ValueName, text, false)) continue;
      const std::string path = env_.resolvePath(text);
      if (!env_.files.ContentCheck(path, t.Match)) continue;
      s_.Log(Hijack() + " : " + kStyles + " \"" + path + "\"");
      tbot f = t;
      f.ValueName = "User Stylesheet";
      f.Match = path;
      f.ObjType = kCssHijack;
      f.DataType = 1;
      f.Risk = 1;
      Record(f, s_.counters.ValuesFound);
    }
  }

  // ---- the steps ----

  void SoftwareValues() {
    // Under each root, every value of each direct subkey of Software is searched, plain text kind
    // only, once per site. Root 1 finds keep the value name and match on name="text"; root 2 finds
    // keep the key and the quoted value name.
    for (int root : {1, 2}) {
      auto software = Open(root == 1 ? RegRoot::CurrentUser : RegRoot::LocalMachine, "Software");
      const std::vector<std::string> keys = SubKeys(software.get());
      s_.counters.ScannedCount += static_cast<int>(keys.size());
      int n = 0;
      for (const std::string& k : keys) {
        // Counters are refreshed on every seventh key only, to keep display updates down.
        if (++n % 7 == 0) s_.RefreshCounters();
        const std::vector<ValueEntry> values =
            Values(Open(root == 1 ? RegRoot::CurrentUser : RegRoot::LocalMachine, "Software\\" + k).get());
        s_.counters.ScannedCount += static_cast<int>(values.size());
        for (const ValueEntry& v : values) {
          if (v.kind != kRegSz) continue;
          const std::string text = RegDataText(v.data);
          const std::string lower = LowerCase(text);
          for (const std::string& site : s_.lists.sites) {
            if (!Contains(lower, site)) continue;
            tbot f = HijackFinding(root, "Software\\" + k);
            f.ObjType = kRegKey;
            f.DataType = 1;
            f.Comment = Hijack();
            if (root == 1) {
              f.ValueName = v.name;
              f.Match = v.name + "=\"" + text + "\"";
            } else {
              f.Match = "Software\\" + k + " \"" + v.name + "\"";
            }
            Record(f, s_.counters.KeysFound);
          }
        }
      }
    }
  }

  // Only targets whose Expected is "+s" are used. Under each subkey of the target's key, the first
  // text value containing the lower-cased Match gives one find, so a key with subkeys "x" and "y"
  // gives at most two finds.
  bool DataTargets() {
    s_.counters.ScannedCount += s_.lists.regdata.Count();
    int n = 0;
    for (const auto& entry : s_.lists.regdata) {
      // Checked per target so that a stop ends the step early; the false return then ends Run.
      if (s_.Stopped()) return false;
      const tbot& t = *entry;
      if (++n % 7 == 0) {
        s_.observer.ProgressLine(t.Location);
        s_.RefreshCounters();
      }
      if (t.Expected != "+s") continue;
      const std::string match = LowerCase(t.Match);
      for (const std::string& sub : SubKeys(Open(RootOfCode(t.RootKey), t.Location).get())) {
        for (const ValueEntry& v : Values(Open(RootOfCode(t.RootKey), t.Location + "\\" + sub).get())) {
          if (!IsText(v.kind) || !Contains(LowerCase(RegDataText(v.data)), match)) continue;
          tbot f = t;
          f.Location = t.Location + "\\" + sub;
          f.ValueName = v.name;
          f.ObjType = kRegKey;
          Record(f, s_.counters.KeysFound);
          break;
        }
      }
    }
    return true;
  }

  bool ClassServers() {
    // For each class, the plain default value of its InprocServer32 key names the server file. The
    // fingerprint rule is tried first and the name rule only when no fingerprint find was
    // recorded. A matched id is remembered even when its find is not recorded.
    const std::vector<std::string> classes = SubKeys(Open(RegRoot::ClassesRoot, "CLSID").get());
    s_.counters.ScannedCount += static_cast<int>(classes.size());
    int n = 0;
    for (const std::string& c : classes) {
      if (s_.PumpAndCheckStop()) return false;
      std::string stored;
      if (!ReadText(Open(RegRoot::ClassesRoot, "CLSID\\" + c + "\\InprocServer32").get(), "", stored, true))
        continue;
      // Classes with a server value are counted again, on top of the bulk count above.
      ++s_.counters.ScannedCount;
      if (++n % 7 == 0) s_.observer.ProgressLine("CLSID\\" + c);
      const std::string path = env_.resolvePath(stored);
      const std::string location = "CLSID\\" + c;
      bool recorded = false;
      if (const tbot* t = FingerprintsA(path, false)) {
        Remember(c, *t);
        tbot f = *t;
        f.Location = location;
        f.Match.clear();
        f.ObjType = kRegKey;
        f.RootKey = 0;
        f.Comment = path;
        f.Risk = 0;
        if ((recorded = Record(f, s_.counters.KeysFound))) Companion(f, path);
      }
      if (recorded) continue;
      // Matches the resolved file name as it stands, while the content pattern is looked for in
      // the stored, unresolved path.
      if (const tbot* t = ByName(FileNameOf(path), stored)) {
        Remember(c, *t);
        tbot f = *t;
        f.Location = location;
        f.ObjType = kRegKey;
        f.RootKey = 0;
        f.Match.clear();
        f.ValueName.clear();
        f.Comment = FileNameOf(path);
        if (Record(f, s_.counters.KeysFound)) Companion(f, path);
      }
    }
    return true;
  }

  bool TypeLibraries() {
    const std::vector<std::string> libraries = SubKeys(Open(RegRoot::ClassesRoot, "Typelib").get());
    for (const std::string& lib : libraries) {
      if (s_.PumpAndCheckStop()) return false;
      ++s_.counters.ScannedCount;
      // Only the first listed version subkey is read, through its "0\Win32" plain default value.
      const std::vector<std::string> versions = SubKeys(Open(RegRoot::ClassesRoot, "Typelib\\" + lib).get());
      if (versions.empty()) continue;
      std::string stored;
      if (!ReadText(Open(RegRoot::ClassesRoot, "Typelib\\" + lib + "\\" + versions.front() + "\\0\\Win32").get(),
                    "", stored, true))
        continue;
      const std::string path = env_.resolvePath(stored);
      const std::string location = "TYPELIB\\" + lib;
      bool recorded = false;
      if (const tbot* t = FingerprintsA(path, false)) {
        Remember(lib, *t);
        tbot f = *t;
        f.Location = location;
        f.Match = path;
        f.ObjType = kRegKey;
        f.RootKey = 0;
        f.Risk = 0;
        if ((recorded = Record(f, s_.counters.ValuesFound))) Companion(f, path);
      }
      if (recorded) continue;
      // Here the whole lower-cased path is compared, not just the file name, so a file target
      // matches only when its Match holds the full path.
      if (const tbot* t = ByName(LowerCase(path), stored)) {
        Remember(lib, *t);
        tbot f = *t;
        f.Location = location;
        f.ObjType = kRegKey;
        f.RootKey = 0;
        f.ValueName.clear();
        f.Risk = 0;
        if (Record(f, s_.counters.KeysFound)) Companion(f, path);
      }
    }
    return true;
  }

  // The direct subkeys of the classes root itself.
  std::vector<std::string> TopLevelKeys() { return SubKeys(Open(RegRoot::ClassesRoot, "").get()); }

  // A copy of a remembered class's target for the key `name` naming it.
  void ClassUser(const std::string& name, bool keepValueName) {
    std::string id;
    uint32_t kind = 0;
    std::string data;
    auto key = Open(RegRoot::ClassesRoot, name + "\\CLSID");
    // A default value that is not plain text names no class: passed over.
    if (!key || key->QueryValue("", kind, data) != kRegOk || kind != kRegSz) return;
    id = RegDataText(data);
    const tbot* t = Lookup(id);
    if (t == nullptr) return;
    tbot f = *t;
    f.Location = name;
    f.ObjType = kRegKey;
    f.RootKey = 0;
    if (!keepValueName) f.ValueName.clear();
    f.Match.clear();
    f.Comment = "(" + id + ")";
    Record(f, s_.counters.KeysFound);
  }

  void RememberedClassUsers() {
    const std::vector<std::string> top = TopLevelKeys();
    for (const std::string& name : top)
      if (name.size() >= 4 && name[0] != '.') ClassUser(name, false);
    s_.counters.ScannedCount += static_cast<int>(top.size());

    const char toolbar[] = "SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar";
    // Each remembered id that exists as a value name under the toolbar key gives a value find
    // under root 2.
    auto key = Open(RegRoot::LocalMachine, toolbar);
    for (const Remembered& r : remembered_) {
      uint32_t kind = 0;
      std::string data;
      if (!key || key->QueryValue(r.id, kind, data) != kRegOk) continue;
      tbot f = r.target;
      f.Location = toolbar;
      f.ObjType = kRegValue;
      f.RootKey = 2;
      f.ValueName = r.id;
      f.Match.clear();
      f.Comment = "(" + r.id + ")";
      Record(f, s_.counters.ValuesFound);
    }
    s_.counters.ScannedCount += static_cast<int>(remembered_.size());

    const char trusted[] = "Software\\Netscape\\Netscape Navigator\\User Trusted External Applications";
    TrustedApplications(1, RegRoot::CurrentUser, std::string(trusted), std::string(trusted));
    // The lower-case path is opened, while finds show the upper-case ".DEFAULT" form.
    TrustedApplications(3, RegRoot::Users, std::string(".default\\") + trusted, std::string(".DEFAULT\\") + trusted);
  }

  void TrustedApplications(int root, RegRoot rootKey, const std::string& path, const std::string& location) {
    // Value names are program paths. Rule B is tried on the resolved path first; otherwise every
    // file target whose Match appears in the lower-cased name and whose pattern the file holds
    // gives a find, so one value can give several.
    for (const ValueEntry& v : Values(Open(rootKey, path).get())) {
      ++s_.counters.ScannedCount;
      s_.observer.ProgressLine("Software\\..\\Netscape Navigator\\User Trusted External Applications:" + v.name);
      const std::string resolved = env_.resolvePath(v.name);
      auto finding = [&](const tbot& t) {
        tbot f = t;
        f.Location = location;
        f.ValueName = v.name;
        f.Match = ":" + v.name;
        f.ObjType = kRegValue;
        f.RootKey = root;
        return f;
      };
      bool recorded = false;
      if (const tbot* t = FingerprintsB(resolved)) {
        const tbot f = finding(*t);
        if ((recorded = Record(f, s_.counters.ValuesFound))) Companion(f, resolved);
      }
      if (recorded) continue;
      const std::string lower = LowerCase(v.name);
      for (const auto& entry : s_.lists.files) {
        if (!Contains(lower, entry->Match)) continue;
        if (!PatternFound(*entry, v.name)) continue;
        const tbot f = finding(*entry);
        if (Record(f, s_.counters.ValuesFound)) Companion(f, v.name);
      }
    }
  }

  void ProxyAndZones() {
    for (const std::string& site : s_.lists.sites)
      BrowserValueCheck(2, "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters", "Domain", "", site);
    bool proxy = false;
    const char settings[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    for (const std::string& site : s_.lists.sites) {
      // The flag is true when either root's AutoConfigUrl contains any site. With a state it is
      // always written, so a clean run stores false.
      if (BrowserValueCheck(1, settings, "AutoConfigUrl", "", site)) proxy = true;
      if (BrowserValueCheck(2, settings, "AutoConfigUrl", "", site)) proxy = true;
    }
    if (s_.state != nullptr) s_.state->proxyFlag = proxy;

    for (int root : {1, 2}) {
      const std::vector<std::string> domains =
          SubKeys(Open(root == 1 ? RegRoot::CurrentUser : RegRoot::LocalMachine, kDomains).get());
      s_.counters.ScannedCount += static_cast<int>(domains.size());
      for (const std::string& site : s_.lists.sites) {
        for (const std::string& d : domains) {
          const std::string lower = LowerCase(d);
          // Matching also against a dot-led form lets site ".abc" match the domain key "abc".
          if (!Contains(lower, site) && !Contains("." + lower, site)) continue;
          const std::string key = std::string(kDomains) + "\\" + d;
          // The domain key is checked, and so is each of its direct subkeys, shown as
          // domain\subkey.
          ZoneFinding(root, key, d, d);
          for (const std::string& sub :
               SubKeys(Open(root == 1 ? RegRoot::CurrentUser : RegRoot::LocalMachine, key).get()))
            ZoneFinding(root, key + "\\" + sub, d, d + "\\" + sub);
        }
      }
    }
  }

  void ZoneFinding(int root, const std::string& key, const std::string& domain, const std::string& shown) {
    if (!ZoneCheck(root, key)) return;
    s_.Log(ZoneText() + " : " + domain);
    tbot f = HijackFinding(root, key);
    f.Category = 3;
    f.ObjType = kRegKey;
    f.Risk = 1;
    f.Comment = ZoneText() + " : " + shown;
    Record(f, s_.counters.KeysFound);
  }

  void InterfaceDomains() {
    const std::string base = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces";
    for (const std::string& i : SubKeys(Open(RegRoot::LocalMachine, base).get())) {
      std::string text;
      // This text is searched as stored, without lower-casing.
      if (!ReadText(Open(RegRoot::LocalMachine, base + "\\" + i).get(), "domain", text, true)) continue;
      for (const std::string& site : s_.lists.sites) {
        if (!Contains(text, site)) continue;
        s_.Log(ZoneText() + " : " + text);
        tbot f = HijackFinding(2, base + "\\" + i);
        f.Category = 3;
        f.ValueName = "domain";
        f.DataType = 1;
        f.ObjType = kRegData;
        f.Risk = 1;
        f.Comment = Hijack() + " : " + text;
        Record(f, s_.counters.ValuesFound);
      }
    }
  }

  void ModuleUsage() {
    s_.observer.ProgressLine("Software\\microsoft\\windows\\currentversion\\moduleusage...");
    for (const std::string& m :
         SubKeys(Open(RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ModuleUsage").get())) {
      // Subkey names here are module paths, resolved and lower-cased. Rule A with nonZeroRule
      // accepts any size from 4000 up, and the name rule uses the file name.
      const std::string path = LowerCase(env_.resolvePath(m));
      auto finding = [&](const tbot& t) {
        tbot f = t;
        f.Location = "Software\\microsoft\\windows\\currentversion\\moduleusage\\" + m;
        f.Match.clear();
        f.ObjType = kRegKey;
        f.RootKey = 2;
        return f;
      };
      bool recorded = false;
      if (const tbot* t = FingerprintsA(path, true)) {
        const tbot f = finding(*t);
        if ((recorded = Record(f, s_.counters.KeysFound))) Companion(f, path);
      }
      if (recorded) continue;
      if (const tbot* t = ByName(FileNameOf(path), path)) {
        const tbot f = finding(*t);
        if (Record(f, s_.counters.KeysFound)) Companion(f, path);
      }
    }
  }

  void DownloadUnits() {
    const std::string base = "SOFTWARE\\Microsoft\\Code Store Database\\Distribution Units";
    const std::vector<std::string> units = SubKeys(Open(RegRoot::LocalMachine, base).get());
    s_.counters.ScannedCount += 2 * static_cast<int>(units.size());
    for (const std::string& u : units) {
      std::string text;
      // The CODEBASE plain text under Downloadinformation is what gets searched for sites.
      if (!ReadText(Open(RegRoot::LocalMachine, base + "\\" + u + "\\Downloadinformation").get(), "CODEBASE", text,
                    true))
        continue;
      const std::string lower = LowerCase(text);
      for (const std::string& site : s_.lists.sites) {
        if (!Contains(lower, site)) continue;
        s_.Log(Hijack() + " : " + u + " (" + text + ")");
        tbot f = HijackFinding(2, base + "\\" + u);
        f.Category = 3;
        f.ObjType = kRegKey;
        f.Comment = Hijack() + " : " + text;
        Record(f, s_.counters.KeysFound);
      }
    }
  }

  void Autostart(const std::string& key, bool runOnce) {
    for (int root : {1, 2}) {
      const RegRoot rootKey = root == 1 ? RegRoot::CurrentUser : RegRoot::LocalMachine;
      for (const ValueEntry& v : Values(Open(rootKey, key).get())) {
        if (!IsText(v.kind)) continue;
        ++s_.counters.ScannedCount;
        s_.observer.ProgressLine(key + ":" + v.name);
        // The lower-cased data is resolved, then cut to a path by CleanCommandPath.
        const std::string path = CleanCommandPath(env_.resolvePath(LowerCase(RegDataText(v.data))));
        auto finding = [&](const tbot& t, bool byPrint) {
          tbot f = t;
          f.Location = key;
          f.ValueName = v.name;
          f.ObjType = kRegValue;
          f.RootKey = root;
          f.Risk = 2;
          // Run finds drop Match and quote the value name as Comment; RunOnce fingerprint finds
          // take the path as Match, and RunOnce name finds keep the target's Match.
          if (!runOnce) {
            f.Match.clear();
            f.Comment = "\"" + v.name + "\"";
          } else if (byPrint) {
            f.Match = path;
          }
          return f;
        };
        bool recorded = false;
        // Current user entries try rule B even for a missing file; local machine entries only when
        // the file exists.
        if (root == 1 || env_.pathFileExists(path)) {
          if (const tbot* t = FingerprintsB(path)) {
            const tbot f = finding(*t, true);
            if ((recorded = Record(f, s_.counters.ValuesFound))) Companion(f, path);
          }
        }
        if (recorded) continue;
        const std::string name = LowerCase(FileNameOf(path));
        // Every file target with an equal name and a found pattern is recorded, so one entry can
        // give several finds.
        for (const auto& entry : s_.lists.files) {
          if (entry->Match != name || !PatternFound(*entry, path)) continue;
          const tbot f = finding(*entry, false);
          if (Record(f, s_.counters.ValuesFound)) Companion(f, path);
        }
      }
    }
  }

  void SharedLibraries() {
    const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
    s_.observer.ProgressLine(key + "...");
    for (const ValueEntry& v : Values(Open(RegRoot::LocalMachine, key).get())) {
      ++s_.counters.ScannedCount;
      // The value names of this key are library paths.
      const std::string path = env_.resolvePath(v.name);
      tbot f;
      bool recorded = false;
      if (const tbot* t = FingerprintsA(path, false)) {
        f = *t;
        f.Location = key;
        f.ValueName = v.name;
        f.ObjType = kRegValue;
        f.RootKey = 2;
        f.Match = path;
        f.Risk = 0;
        recorded = Record(f, s_.counters.ValuesFound);
      }
      if (recorded) continue;
      // The name rule compares the lower-cased file name and looks for the pattern in the
      // unresolved value name.
      if (const tbot* t = ByName(LowerCase(FileNameOf(path)), v.name)) {
        f = *t;
        f.Location = key;
        f.ValueName = v.name;
        f.ObjType = kRegValue;
        f.RootKey = 2;
        Record(f, s_.counters.ValuesFound);
      }
    }
  }

  void MenuExtensions() {
    const std::string menu = "Software\\Microsoft\\Internet Explorer\\MenuExt";
    const struct {
      int root;
      RegRoot rootKey;
      std::string key;
    } places[] = {{3, RegRoot::Users, ".default\\" + menu}, {1, RegRoot::CurrentUser, menu}};
    for (const auto& place : places) {
      int position = 0;
      for (const std::string& m : SubKeys(Open(place.rootKey, place.key).get())) {
        // The count rises by the subkey's position, so 4 subkeys add 0+1+2+3, that is 6.
        s_.counters.ScannedCount += position++;
        std::string file;
        // A default value that is not text names no file: passed over.
        if (!ReadText(Open(place.rootKey, place.key + "\\" + m).get(), "", file, false)) continue;
        // The file must exist at the stored path, unresolved.
        if (!env_.pathFileExists(file)) continue;
        auto finding = [&](const tbot& t) {
          tbot f = t;
          f.Location = place.key + "\\" + m;
          f.ValueName = m;
          f.Match = file;
          f.ObjType = kRegKey;
          f.RootKey = place.root;
          f.Risk = 0;
          f.Comment = "\"" + file + "\"";
          return f;
        };
        uint64_t size = 0;
        // Unlike rule A, no in-depth or five-digit test applies: any size is compared, with sizes
        // under 4000 taken as "0".
        if (!env_.files.FileSize(file, size) || size < 4000) size = 0;
        if (const tbot* t = ByContent(file, std::to_string(size))) {
          // A recorded content find ends the entry; otherwise the name rule is tried.
          if (Record(finding(*t), s_.counters.KeysFound)) continue;
        }
        if (const tbot* t = ByName(FileNameOf(file), file)) Record(finding(*t), s_.counters.KeysFound);
      }
    }
  }

  // The first registry-key find of the result whose location names a class
  // and contains `id`; null when there is none.
  const tbot* ClassFinding(const std::string& id) const {
    // Searches the whole current result, finds of this scan included; "clsid" is matched in any
    // letter case, but the id is matched exactly as given.
    for (int i = 0; i < s_.lists.result.Count(); ++i) {
      const tbot* r = s_.lists.result.Items(i);
      if (r->ObjType == kRegKey && Contains(LowerCase(r->Location), "clsid") &&
          Contains(r->Location, id))
        return r;
    }
    return nullptr;
  }

  void ProtocolFilters() {
    // Each Filter or Handler subkey whose plain CLSID value matches a class find gets a copy of
    // that find.
    for (const std::string base : {"PROTOCOLS\\Filter", "PROTOCOLS\\Handler"}) {
      const std::vector<std::string> subs = SubKeys(Open(RegRoot::ClassesRoot, base).get());
      // Filter subkeys are counted twice and Handler subkeys once.
      s_.counters.ScannedCount += static_cast<int>(subs.size()) * (base == "PROTOCOLS\\Filter" ? 2 : 1);
      for (const std::string& sub : subs) {
        std::string id;
        if (!ReadText(Open(RegRoot::ClassesRoot, base + "\\" + sub).get(), "CLSID", id, true)) continue;
        const tbot* r = ClassFinding(id);
        if (r == nullptr) continue;
        tbot f = *r;
        f.Location = base + "\\" + sub;
        f.ObjType = kRegKey;
        f.RootKey = 0;
        Record(f, s_.counters.KeysFound);
      }
    }
  }

  void DynamicKeys() {
    s_.observer.ProgressLine("Scanning for dynamically created keys...");
    const std::vector<std::string> top = TopLevelKeys();
    s_.counters.ScannedCount += static_cast<int>(top.size());
    // Unlike RememberedClassUsers, short names are also checked and the value name is kept.
    for (const std::string& name : top)
      if (!name.empty() && name[0] != '.') ClassUser(name, true);
  }

  void HelperObjects() {
    const std::string base = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
    const std::vector<std::string> objects = SubKeys(Open(RegRoot::LocalMachine, base).get());
    s_.counters.ScannedCount += static_cast<int>(objects.size());
    for (const std::string& b : objects) {
      // Helper object subkey names are matched against the class finds already in the result.
      const tbot* r = ClassFinding(b);
      if (r == nullptr) continue;
      tbot f = *r;
      f.Location = base + "\\" + b;
      f.ObjType = kRegKey;
      f.RootKey = 2;
      Record(f, s_.counters.KeysFound);
    }
  }

  // ---- Winsock ----

  // The provider find for `path` from a mask by name, then from the content
  // targets; each recorded one is followed by its provider file find.
  void ProviderFinding(const std::string& path, const std::function<tbot(const tbot&)>& build,
                       const std::string& comment) {
    // Records the provider find and, only when that is recorded, a file find for the provider's
    // folder and file name, not lower-cased and still with root 2.
    auto record = [&](const tbot& target) {
      tbot f = build(target);
      f.Match = path;
      f.RootKey = 2;
      f.DataType = 0;
      f.Risk = 2;
      f.Comment = comment;
      if (!Record(f, s_.counters.KeysFound)) return;
      f.Location = FolderOf(path);
      f.Match = FileNameOf(path);
      f.ObjType = kFile;
      Record(f, s_.counters.FilesFound);
    };
    const std::string name = FileNameOf(path);
    // At most one mask target is used: the first whose mask matches the file name and whose
    // pattern the file holds.
    for (const auto& entry : s_.lists.providers) {
      if (!MatchesMask(name, entry->Match) || !PatternFound(*entry, path)) continue;
      record(*entry);
      break;
    }
    // Rule B runs as well, separately, so one provider can get both a mask find and a fingerprint
    // find.
    if (env_.pathFileExists(path))
      if (const tbot* t = FingerprintsB(path)) record(*t);
  }

  void NamespaceProviderCheck() {
    for (const std::string& e : SubKeys(Open(RegRoot::LocalMachine, kNameSpaceCatalog).get())) {
      auto key = Open(RegRoot::LocalMachine, std::string(kNameSpaceCatalog) + "\\" + e);
      std::string library, display;
      // LibraryPath may be plain or expandable text; a missing or non-plain DisplayString becomes
      // "UNDEFINED".
      if (!ReadText(key.get(), "LibraryPath", library, false)) continue;
      if (!ReadText(key.get(), "DisplayString", display, true)) display = "UNDEFINED";
      const std::string path = env_.resolvePath(library);
      ProviderFinding(path,
                      [&](const tbot& t) {
                        tbot f = t;
                        f.Location = std::string(kNameSpaceCatalog) + "\\" + e;
                        f.ValueName = display;
                        f.ObjType = kNsp;
                        return f;
                      },
                      "NameSpace Provider");
    }
  }

  void LayeredProviderCheck() {
    std::vector<WinsockProtocol> entries;
    // Without a catalog, or when listing fails, the layered check is skipped.
    if (env_.catalog == nullptr || !env_.catalog->Protocols(entries)) return;
    for (const WinsockProtocol& entry : entries) {
      try {
        std::string library;
        if (!env_.catalog->ProviderPath(entry.provider, library)) continue;
        const std::string path = env_.resolvePath(library);
        ProviderFinding(path,
                        [&](const tbot& t) {
                          tbot f = t;
                          // The protocol name is cut to its first 256 characters.
                          f.Location = entry.name.substr(0, 256);
                          f.ValueName = ProviderIdText(entry.provider);
                          f.ObjType = kLsp;
                          return f;
                        },
                        "Layered Service Provider");
      } catch (const std::exception&) {
        // One entry that cannot be handled does not end the check.
      }
    }
  }

  struct Remembered {
    std::string id;
    tbot target;
  };

  ScanSession& s_;
  DeepRegistryEnv& env_;
  // Family of every find built by HijackFinding.
  int32_t hijackFamily_ = 0;
  bool inDepth_ = false;
  std::vector<Remembered> remembered_;  // sorted by id, letter case ignored
};

}  // namespace

const std::vector<BrowserDefault>& BrowserDefaultTable() {
  // A function-local static, so the table is built on first use only, and C++11 makes that first
  // build thread-safe.
  static const std::vector<BrowserDefault> table = BuildTable();
  return table;
}

void DeepRegistryScan(ScanSession& session, DeepRegistryEnv& env) { Deep(session, env).Run(); }

}  // namespace orv
