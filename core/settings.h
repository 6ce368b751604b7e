// The scanner's settings: "prefs.ini" in the program folder, read and written
// as a whole through an IniFile, plus three states that live in the registry
// (the explorer verb and the two autostart values). The state is a Settings
// value owned by the caller and passed to every function; nothing is global.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/inifile.h"
#include "core/registration.h"
#include "core/runstate.h"
#include "platform/filesystem.h"
#include "platform/registry.h"

namespace orv {

constexpr const char* kSettingsFile = "prefs.ini";
// Where the web update asks when the settings name no server: a name of our
// own that no server answers to.
constexpr const char* kDefaultUpdateServer = "http://update.orvane.invalid";
constexpr int kPrefFlagCount = 34;   // UserPrefChain c0 .. c33
constexpr int kTweakFlagCount = 41;  // UserPrefChainEx c0 .. c40

// UserPrefChain keys, by the option each one holds.
enum PrefFlag {
  kPrefProcessDetails = 0,
  kPrefFileDetails = 1,
  kPrefEnvironmentInfo = 2,
  kPrefObjectDetails = 3,
  kPrefScanProcesses = 4,
  kPrefScanRegistry = 5,
  kPrefDeepScanRegistry = 6,
  kPrefSkipLargeFiles = 7,
  kPrefExecutablesOnly = 8,
  kPrefScanArchives = 9,
  kPrefRunAtStartup = 10,  // read from the registry, written from the option
  kPrefAutoSaveLog = 11,
  kPrefAutoQuarantine = 12,
  kPrefRecycleBin = 13,
  kPrefSafeMode = 14,
  // c15 .. c25 hold nothing and are always written as 0.
  kPrefLockStartup = 26,
  kPrefLockFileAssociations = 27,
  kPrefBlockProcesses = 28,
  kPrefBlockHijack = 29,
  kPrefMonitorOnTop = 30,
  kPrefScanFavorites = 31,
  kPrefStartupScanMode = 32,  // set by no option; survives a save only as 1
  kPrefScanHosts = 33,
};

// UserPrefChainEx keys (the tweak flags). Entries 0, 10, 18, 28, 32 and 37 are
// group headings of the tweak tree; entry 40 has no row in it.
enum TweakFlag {
  kTweakUnloadProcesses = 1,
  kTweakTargetFilterList = 2,
  kTweakReanalyze = 3,
  kTweakBackgroundScan = 4,
  kTweakLogIgnored = 5,
  kTweakLogBasicSettings = 6,
  kTweakLogMoreSettings = 7,
  kTweakLogCommandLine = 8,
  kTweakLogComputerName = 9,
  kTweakMarkAll = 11,
  kTweakUnregister = 12,
  kTweakUnloadExplorer = 13,
  kTweakRemoveAtReboot = 14,
  kTweakDeleteAfterRestore = 15,
  kTweakNoRemovalWarning = 16,
  kTweakNoProgressBar = 17,
  kTweakPauseMonitorDuringScan = 19,
  kTweakReanalyzeOnChange = 20,
  kTweakBlockActiveX = 21,
  kTweakBlockSave = 22,
  kTweakBlockPopups = 23,
  kTweakPopUpEventLog = 24,
  kTweakSaveEventLog = 25,
  kTweakLogEvents = 26,
  kTweakKeepEventLog = 27,
  kTweakSplash = 29,
  kTweakRememberPositions = 30,
  kTweakSnapWindows = 31,
  kTweakUpdateAtStart = 33,
  kTweakQuietUpdate = 34,
  kTweakBackupReference = 35,
  kTweakUpdateLog = 36,
  kTweakDumpExceptions = 38,
  kTweakAlertSound = 39,
  kTweakUnused40 = 40,
};

bool IsTweakHeading(int entry);

// The run-wide options the other parts of the program test: one per flag key,
// on when the stored byte is exactly 1, and the two registry states that have
// no key of their own.
struct Options {
  std::array<bool, kPrefFlagCount> pref{};
  std::array<bool, kTweakFlagCount> tweak{};
  bool shellExtension = false;    // explorer verb registered
  bool monitorAutostart = false;  // Run value "Kestrin" present

  bool Pref(PrefFlag f) const { return pref[f]; }
  bool Tweak(TweakFlag f) const { return tweak[f]; }
};

struct Settings {
  // Paths
  std::vector<std::string> scanPaths;        // custom full scan
  std::vector<std::string> singleScanPaths;  // custom path-only scan
  std::string logFilePath;
  std::string kvPath;
  std::string langFile;
  std::string refFile;
  std::string waveFile;
  std::string useSkin;

  // The two flag sections as held in memory: each stored number modulo 256.
  std::array<uint8_t, kPrefFlagCount> prefChain{};
  std::array<uint8_t, kTweakFlagCount> prefChainEx{};
  Options options;
  // What the preferences window edits and SaveSettings writes back: the check
  // marks of the tweak tree (entry n marked when its byte is 1) and the two
  // web-update boxes of the hidden page, which override c35 and c34.
  std::array<bool, kTweakFlagCount> tweakMarks{};
  bool backupReferenceBox = false;
  bool quietUpdateBox = false;

  // WindowMetrics
  int32_t mainX = 320, mainY = 320, mainW = 710, mainH = 440;
  int32_t moveHints = 0;

  // EngineStats
  int32_t objectsRemoved = 0;
  int32_t accessBlocks = 0;  // the monitor's counter; never written here
  int32_t scansTotal = 0;
  bool lastDeepScan = false;
  std::string lastScan = "-";

  // Custom
  int32_t lastScanMode = 0;
  int32_t skipPlugins = 0;
  int32_t noShowExtensions = 0;
  int32_t includePathsInLog = 0;
  int32_t ksMode = 0;
  int32_t skipKb = 64;

  // ProcWatch
  int32_t showIcons = 0;

  // WebUpdate
  bool useProxy = false;
  std::string proxyAddr = "127.0.0.1";
  std::string proxyPort = "8080";
  // The web update's server, "http://host[:port]" or "https://...".
  std::string updateServer = kDefaultUpdateServer;
  // A file of PEM certificates trusted for an https:// server instead of the
  // system's (libcurl builds); empty: the system's.
  std::string updateCertificates;

  // StartupPrefs
  int32_t startupMode = 0;
  bool doAutoClean = false;
  bool doAutoClose = false;
  bool doMinimizeKS = true;
  bool doAutoBlockKS = false;
};

// Facts about the running program that the caller looks up once at start.
struct StartupFacts {
  std::string programFolder;  // with its trailing backslash
  std::string programPath;    // the scanner's executable
  std::string windowsFolder;  // e.g. "C:\WINDOWS"
};

struct SettingsEnv {
  FileSystem& fs;
  Registry& registry;
  MonitorPause& monitor;
  const StartupFacts& facts;
};

// Reads the settings (creating the program folder's "prefs.ini" with defaults
// first when it is missing) and the three registry states. `prefsOverride` is
// the run state's settings file from the command line ("+p:"): it is read
// instead when it exists, and never written.
void LoadSettings(Settings& settings, const OverrideValue& prefsOverride, const SettingsEnv& env);

// Writes the program folder's "prefs.ini" (nothing at all when `prefsOverride`
// is on), then registers or removes the explorer verb. The file is read first
// and rewritten whole, so keys this program does not know survive; the "Paths"
// section holds only what this save writes, plus the monitor's own
// "BannedSites" and "IEDefaultfile". A write failure is not reported; the old
// file stays as it was.
void SaveSettings(Settings& settings, const OverrideValue& prefsOverride, const SettingsEnv& env);
// The web update window closes: its proxy settings ("Doproxy", "ProxyAddr",
// "ProxyPort") go to "prefs.ini" (nothing when `prefsOverride` is on).
void SaveProxySettings(const Settings& settings, const OverrideValue& prefsOverride, const SettingsEnv& env);

// Writes a new "prefs.ini" with the defaults, creates the "Logs" folder,
// registers the explorer verb and removes the monitor's autostart value.
void CreateDefaultSettings(Settings& settings, const SettingsEnv& env);

// Copies the flag bytes into the run-wide options (on when exactly 1); the
// registry states are left alone.
void CopyFlagsToOptions(Settings& settings);

// Comma text of a path list: items separated by commas; an item holding a
// comma, a double quote or a blank at either end is put in double quotes, with
// inner quotes doubled.
std::string CommaText(const std::vector<std::string>& items);
std::vector<std::string> SplitCommaText(const std::string& text);

// The drive of a path: "C:" for "C:\WINDOWS", "\\server\share" for a UNC path,
// empty otherwise.
std::string DriveOf(const std::string& path);

}  // namespace orv
