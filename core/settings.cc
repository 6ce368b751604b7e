/*
 * Reads and writes the scanner's settings file as one IniFile, and mirrors three registry states
 * into Options. LoadSettings writes the default file first when it is missing, then reads the
 * override or the program folder's file into a Settings: the two flag sections become byte arrays,
 * options and tweak marks. SaveSettings builds new flag bytes from the options and marks, rereads
 * the file, rebuilds the Paths section, writes the file back and then sets the explorer verb.
 * SaveProxySettings rewrites only the three proxy keys. CommaText and SplitCommaText turn path
 * lists into the single Paths string values and back.
 */
#include "core/settings.h"

#include "base/text.h"

namespace orv {

namespace {

constexpr const char* kPaths = "Paths";
constexpr const char* kPrefChain = "UserPrefChain";
constexpr const char* kPrefChainEx = "UserPrefChainEx";
constexpr const char* kWindowMetrics = "WindowMetrics";
constexpr const char* kEngineStats = "EngineStats";
constexpr const char* kCustom = "Custom";
constexpr const char* kProcWatch = "ProcWatch";
constexpr const char* kWebUpdate = "WebUpdate";
constexpr const char* kStartupPrefs = "StartupPrefs";

// Paths keys that only the monitor reads. The scanner's rewrite of the section
// carries them over so that the monitor keeps its configured files.
const char* const kMonitorPathKeys[] = {"BannedSites", "IEDefaultfile"};

// UserPrefChain indices set to 1 in a new file; every other key of the section is written as 0
// first.
const int kDefaultPrefOn[] = {0, 1, 4, 5, 6, 11, 12, 14, 26, 27, 28, 29};
const int kDefaultTweakOn[] = {1, 6, 11, 14, 15, 23, 24, 29, 35, 39};

// Flag keys are "c" followed by the index, so index 7 gives c7.
std::string Key(int n) { return "c" + std::to_string(n); }

std::string SettingsPath(const SettingsEnv& env) { return env.facts.programFolder + kSettingsFile; }

std::string DefaultRefFile(const SettingsEnv& env) { return env.facts.programFolder + "reflist.ref"; }

// When the file cannot be read, the IniFile is left empty, so reads fall back to their defaults
// and a save writes only its own keys.
void ReadFile(const FileSystem& fs, const std::string& path, IniFile& ini) {
  std::string bytes;
  if (fs.ReadWholeFile(path, bytes))
    ini.Parse(bytes);
  else
    ini.Clear();
}

}  // namespace

bool IsTweakHeading(int entry) {
  return entry == 0 || entry == 10 || entry == 18 || entry == 28 || entry == 32 || entry == 37;
}

std::string CommaText(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i];
    if (i > 0) out += ',';
    // An item is quoted when it is empty, holds a comma or a quote, or would change under Trim,
    // because SplitCommaText trims unquoted items. For example, {"a b", " x", "q\"r"} gives: a b,"
    // x","q""r".
    const bool quote = item.empty() || item.find_first_of(",\"") != std::string::npos ||
                       Trim(item) != item;
    if (!quote) {
      out += item;
      continue;
    }
    out += '"';
    for (char c : item) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

std::vector<std::string> SplitCommaText(const std::string& text) {
  std::vector<std::string> items;
  // Blank text gives an empty list rather than one empty item, which matches CommaText writing an
  // empty list as an empty string.
  if (Trim(text).empty()) return items;
  size_t pos = 0;
  for (;;) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    std::string item;
    if (pos < text.size() && text[pos] == '"') {
      ++pos;
      while (pos < text.size()) {
        // Inside quotes, a doubled quote stands for one quote and a lone quote ends the item; an
        // unclosed quote runs to the end of the text.
        if (text[pos] == '"') {
          if (pos + 1 < text.size() && text[pos + 1] == '"') {
            item += '"';
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        item += text[pos++];
      }
      // Anything between the closing quote and the next comma is dropped.
      const size_t comma = text.find(',', pos);
      pos = comma == std::string::npos ? text.size() : comma;
    } else {
      const size_t comma = text.find(',', pos);
      const size_t end = comma == std::string::npos ? text.size() : comma;
      // Unquoted items are trimmed, so "a , b" gives a and b.
      item = Trim(std::string_view(text).substr(pos, end - pos));
      pos = end;
    }
    items.push_back(std::move(item));
    // A trailing comma adds a final empty item: "a," gives a and an empty string.
    if (pos >= text.size()) break;
    ++pos;  // the comma
  }
  return items;
}

std::string DriveOf(const std::string& path) {
  // Any path whose second character is a colon yields its first two characters, so C:\WINDOWS
  // gives C:.
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
  if (path.size() > 2 && path[0] == '\\' && path[1] == '\\') {
    const size_t server = path.find('\\', 2);
    // A path of only \\server, with no further backslash, is returned whole.
    if (server == std::string::npos) return path;
    const size_t share = path.find('\\', server + 1);
    // With no backslash after the share, substr to npos keeps the rest, so \\srv\pub\dir gives
    // \\srv\pub and \\srv\pub stays \\srv\pub.
    return path.substr(0, share);
  }
  return std::string();
}

void CopyFlagsToOptions(Settings& settings) {
  // A flag is on only when its byte is exactly 1: a stored 2 is off, while 257 becomes byte 1 and
  // is on.
  for (int i = 0; i < kPrefFlagCount; ++i) settings.options.pref[i] = settings.prefChain[i] == 1;
  for (int i = 0; i < kTweakFlagCount; ++i) settings.options.tweak[i] = settings.prefChainEx[i] == 1;
}

void CreateDefaultSettings(Settings& settings, const SettingsEnv& env) {
  const std::string& folder = env.facts.programFolder;
  IniFile ini;
  // Every key is written as 0 first, so the new file lists each flag; the default ones are then
  // set to 1.
  for (int i = 0; i < kPrefFlagCount; ++i) ini.WriteInteger(kPrefChain, Key(i), 0);
  for (int i : kDefaultPrefOn) ini.WriteInteger(kPrefChain, Key(i), 1);
  for (int i = 0; i < kTweakFlagCount; ++i) ini.WriteInteger(kPrefChainEx, Key(i), 0);
  for (int i : kDefaultTweakOn) ini.WriteInteger(kPrefChainEx, Key(i), 1);
  ini.WriteInteger(kCustom, "SkipKb", 4096);
  ini.WriteInteger(kCustom, "KSmode", 1);
  ini.WriteBool(kEngineStats, "lastDeepScn", true);

  // The verb and the monitor's autostart are changed before the file is written, so they take
  // effect even when ReplaceFile fails.
  SetShellVerb(env.registry, env.facts.programPath, true);
  SetMonitorAutostart(env.registry, env.monitor, folder, false);

  (void)env.fs.CreateFolder(folder + "Logs");  // a log that cannot be written is reported then
  settings.logFilePath = folder + "Logs";
  settings.langFile = folder + "Lang\\(English Default).ini";

  ini.WriteString(kPaths, "logfilepath", settings.logFilePath);
  ini.WriteString(kPaths, "Reffile", DefaultRefFile(env));
  ini.WriteString(kPaths, "langfile", settings.langFile);
  ini.WriteString(kPaths, "ScanPaths", DriveOf(env.facts.windowsFolder));
  // Unwritten, the defaults are made again at the next start.
  (void)env.fs.ReplaceFile(SettingsPath(env), ini.Serialize());
}

void LoadSettings(Settings& settings, const OverrideValue& prefsOverride, const SettingsEnv& env) {
  const std::string& folder = env.facts.programFolder;
  // The defaults go to the program folder's file even when an override will be read. The
  // logFilePath and langFile set there are overwritten by the reads below.
  if (!env.fs.FileExists(SettingsPath(env))) CreateDefaultSettings(settings, env);
  std::string path = SettingsPath(env);
  // An override naming a file that does not exist falls back to the program folder's file.
  if (prefsOverride.on && env.fs.FileExists(prefsOverride.text)) path = prefsOverride.text;

  IniFile ini;
  ReadFile(env.fs, path, ini);
  Settings& s = settings;

  s.scanPaths = SplitCommaText(ini.ReadString(kPaths, "ScanPaths", ""));
  s.singleScanPaths = SplitCommaText(ini.ReadString(kPaths, "SingleScanPaths", ""));
  s.logFilePath = ini.ReadString(kPaths, "logfilepath", folder);
  if (s.logFilePath.empty()) s.logFilePath = folder;
  s.kvPath = ini.ReadString(kPaths, "KVpath", "");
  s.langFile = ini.ReadString(kPaths, "langfile", "");
  s.refFile = ini.ReadString(kPaths, "Reffile", DefaultRefFile(env));
  if (s.refFile.empty()) s.refFile = DefaultRefFile(env);
  s.waveFile = ini.ReadString(kPaths, "Wavefile", folder + "alert.wav");
  s.useSkin = ini.ReadString(kPaths, "UseSkin", "");

  // Each stored number is cut to a byte by the cast, so 257 is held as 1.
  for (int i = 0; i < kPrefFlagCount; ++i)
    s.prefChain[i] = static_cast<uint8_t>(ini.ReadInteger(kPrefChain, Key(i), 0));
  for (int i = 0; i < kTweakFlagCount; ++i)
    s.prefChainEx[i] = static_cast<uint8_t>(ini.ReadInteger(kPrefChainEx, Key(i), 0));
  CopyFlagsToOptions(s);
  for (int i = 0; i < kTweakFlagCount; ++i) s.tweakMarks[i] = s.prefChainEx[i] == 1;
  s.backupReferenceBox = s.prefChainEx[kTweakBackupReference] == 1;
  s.quietUpdateBox = s.prefChainEx[kTweakQuietUpdate] == 1;

  // When the flag is not 1, mainX to mainH keep whatever the Settings value already held.
  if (s.prefChainEx[kTweakRememberPositions] == 1) {
    s.mainX = ini.ReadInteger(kWindowMetrics, "mainx", 320);
    s.mainY = ini.ReadInteger(kWindowMetrics, "mainy", 320);
    s.mainW = ini.ReadInteger(kWindowMetrics, "mainw", 710);
    s.mainH = ini.ReadInteger(kWindowMetrics, "mainh", 440);
  }
  s.moveHints = ini.ReadInteger(kWindowMetrics, "MoveHints", 0);

  s.objectsRemoved = ini.ReadInteger(kEngineStats, "ObjectsRemoved", 0);
  s.accessBlocks = ini.ReadInteger(kEngineStats, "AccessBlocks", 0);
  s.scansTotal = ini.ReadInteger(kEngineStats, "scanstotal", 0);
  s.lastDeepScan = ini.ReadBool(kEngineStats, "lastDeepScn", false);
  s.lastScan = ini.ReadString(kEngineStats, "lastscan", "-");

  s.lastScanMode = ini.ReadInteger(kCustom, "LastScanMode", 0);
  s.skipPlugins = ini.ReadInteger(kCustom, "SkipPlugins", 0);
  s.noShowExtensions = ini.ReadInteger(kCustom, "NoShowExtensions", 0);
  s.includePathsInLog = ini.ReadInteger(kCustom, "IncludePathsInLog", 0);
  s.ksMode = ini.ReadInteger(kCustom, "KSmode", 0);
  // The fallback of 64 applies only when the key is absent; a newly created file holds 4096.
  s.skipKb = ini.ReadInteger(kCustom, "SkipKb", 64);

  s.showIcons = ini.ReadInteger(kProcWatch, "ShowIcons", 0);

  s.useProxy = ini.ReadInteger(kWebUpdate, "Doproxy", 0) == 1;
  s.proxyAddr = ini.ReadString(kWebUpdate, "ProxyAddr", "127.0.0.1");
  s.proxyPort = ini.ReadString(kWebUpdate, "ProxyPort", "8080");
  s.updateServer = ini.ReadString(kWebUpdate, "UpdateServer", kDefaultUpdateServer);
  s.updateCertificates = ini.ReadString(kWebUpdate, "UpdateCertificates", "");

  s.startupMode = ini.ReadInteger(kStartupPrefs, "Mode", 0);
  s.doAutoClean = ini.ReadBool(kStartupPrefs, "DoAutoClean", false);
  s.doAutoClose = ini.ReadBool(kStartupPrefs, "DoAutoClose", false);
  s.doMinimizeKS = ini.ReadBool(kStartupPrefs, "DoMinimizeKS", true);
  s.doAutoBlockKS = ini.ReadBool(kStartupPrefs, "DoAutoBlockKS", false);

  // The registry overrides the file here: pref[kPrefRunAtStartup] was set from c10 by
  // CopyFlagsToOptions and is replaced by the Run value's presence.
  s.options.shellExtension = ShellVerbRegistered(env.registry);
  s.options.monitorAutostart = RunValuePresent(env.registry, kMonitorRunValue);
  s.options.pref[kPrefRunAtStartup] = RunValuePresent(env.registry, kScannerRunValue);
}

void SaveProxySettings(const Settings& settings, const OverrideValue& prefsOverride, const SettingsEnv& env) {
  if (prefsOverride.on) return;
  IniFile ini;
  // The file is reread, so only the three proxy keys change and every other key keeps its stored
  // value.
  ReadFile(env.fs, SettingsPath(env), ini);
  ini.WriteInteger(kWebUpdate, "Doproxy", settings.useProxy ? 1 : 0);
  ini.WriteString(kWebUpdate, "ProxyAddr", settings.proxyAddr);
  ini.WriteString(kWebUpdate, "ProxyPort", settings.proxyPort);
  (void)env.fs.ReplaceFile(SettingsPath(env), ini.Serialize());
}

void SaveSettings(Settings& settings, const OverrideValue& prefsOverride, const SettingsEnv& env) {
  if (prefsOverride.on) return;
  Settings& s = settings;

  std::array<uint8_t, kPrefFlagCount> chain{};
  for (int i = 0; i < kPrefFlagCount; ++i) {
    // c15 to c25 are written as 0 whatever the options hold.
    if (i >= 15 && i <= 25) continue;
    // c32 has no option, so its byte survives only as 1; any other stored byte, 2 for example, is
    // saved as 0.
    if (i == kPrefStartupScanMode)
      chain[i] = s.prefChain[i] == 1 ? 1 : 0;
    else
      chain[i] = s.options.pref[i] ? 1 : 0;
  }
  std::array<uint8_t, kTweakFlagCount> chainEx{};
  for (int i = 0; i < kTweakFlagCount; ++i) {
    // Heading rows 0, 10, 18, 28, 32 and 37 are always saved as 0, even when marked.
    if (i == kTweakUnused40)
      chainEx[i] = s.prefChainEx[i];  // no row in the tweak tree: kept as it is
    else
      chainEx[i] = !IsTweakHeading(i) && s.tweakMarks[i] ? 1 : 0;
  }
  // The boxes of the hidden page win over the tree marks for c34 and c35.
  chainEx[kTweakBackupReference] = s.backupReferenceBox ? 1 : 0;
  chainEx[kTweakQuietUpdate] = s.quietUpdateBox ? 1 : 0;

  IniFile ini;
  ReadFile(env.fs, SettingsPath(env), ini);
  std::vector<std::pair<std::string, std::string>> monitorKeys;
  for (const char* key : kMonitorPathKeys)
    if (ini.ValueExists(kPaths, key)) monitorKeys.emplace_back(key, ini.ReadString(kPaths, key, ""));
  // Erasing Paths drops any key this save does not write, for example Wavefile or UseSkin when
  // those fields are empty, so only the two monitor keys are carried over.
  ini.EraseSection(kPaths);

  // This tests the byte being saved, so turning the tweak off stops new positions being written;
  // the older WindowMetrics keys stay, since that section is not erased.
  if (chainEx[kTweakRememberPositions] == 1) {
    ini.WriteInteger(kWindowMetrics, "mainx", s.mainX);
    ini.WriteInteger(kWindowMetrics, "mainy", s.mainY);
    ini.WriteInteger(kWindowMetrics, "mainw", s.mainW);
    ini.WriteInteger(kWindowMetrics, "mainh", s.mainH);
  }
  // Keys read but not written here, such as AccessBlocks, MoveHints or SkipPlugins, keep whatever
  // value the reread file holds.
  ini.WriteInteger(kCustom, "SkipKb", s.skipKb);
  ini.WriteInteger(kCustom, "KSmode", s.ksMode);
  ini.WriteInteger(kCustom, "LastScanMode", s.lastScanMode);
  ini.WriteInteger(kEngineStats, "ObjectsRemoved", s.objectsRemoved);
  ini.WriteInteger(kEngineStats, "scanstotal", s.scansTotal);
  ini.WriteBool(kEngineStats, "lastDeepScn", s.lastDeepScan);
  ini.WriteString(kEngineStats, "lastscan", s.lastScan);
  ini.WriteString(kPaths, "logfilepath", s.logFilePath);
  ini.WriteString(kPaths, "KVpath", s.kvPath);
  ini.WriteString(kPaths, "langfile", s.langFile);
  if (!s.waveFile.empty()) ini.WriteString(kPaths, "Wavefile", s.waveFile);
  if (!s.useSkin.empty()) ini.WriteString(kPaths, "UseSkin", s.useSkin);
  // A reference file that no longer exists is replaced by reflist.ref in the program folder, both
  // in the file and in memory.
  if (!env.fs.FileExists(s.refFile)) s.refFile = DefaultRefFile(env);
  ini.WriteString(kPaths, "Reffile", s.refFile);
  for (int i = 0; i < kPrefFlagCount; ++i) ini.WriteInteger(kPrefChain, Key(i), chain[i]);
  for (int i = 0; i < kTweakFlagCount; ++i) ini.WriteInteger(kPrefChainEx, Key(i), chainEx[i]);
  ini.WriteString(kPaths, "ScanPaths", CommaText(s.scanPaths));
  ini.WriteString(kPaths, "SingleScanPaths", CommaText(s.singleScanPaths));
  for (const auto& kept : monitorKeys) ini.WriteString(kPaths, kept.first, kept.second);
  ini.WriteInteger(kStartupPrefs, "Mode", s.startupMode);
  ini.WriteBool(kStartupPrefs, "DoAutoClean", s.doAutoClean);
  ini.WriteBool(kStartupPrefs, "DoAutoClose", s.doAutoClose);
  ini.WriteBool(kStartupPrefs, "DoMinimizeKS", s.doMinimizeKS);
  ini.WriteBool(kStartupPrefs, "DoAutoBlockKS", s.doAutoBlockKS);
  ini.WriteInteger(kWebUpdate, "Doproxy", s.useProxy ? 1 : 0);
  ini.WriteString(kWebUpdate, "ProxyAddr", s.proxyAddr);
  ini.WriteString(kWebUpdate, "ProxyPort", s.proxyPort);
  ini.WriteString(kWebUpdate, "UpdateServer", s.updateServer);

  // A settings file that cannot be written keeps the previous settings; the
  // caller has no way to tell the user yet.
  (void)env.fs.ReplaceFile(SettingsPath(env), ini.Serialize());
  // The in-memory bytes take the new values even when the write failed, because its result is
  // discarded.
  s.prefChain = chain;
  s.prefChainEx = chainEx;
  // The verb follows the option on every save; when the option is off, both verb trees are deleted
  // even if they were never made.
  SetShellVerb(env.registry, env.facts.programPath, s.options.shellExtension);
}

}  // namespace orv
