// The monitor's switches and the settings it reads from "prefs.ini", which
// it shares with the scanner. Only the keys the monitor uses are read here;
// it writes back only its window metrics and the access block counter.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/inifile.h"

namespace orv {

// The monitor's switches: "+pref:", "+ref:" and "+log:", in any letter case
// and anywhere inside one parameter; the first parameter holding a switch
// gives its value, the text right behind the switch with one trailing double
// quote dropped. An empty value counts as not given.
struct MonitorSwitches {
  std::string prefs;      // settings file; such a run never writes settings back
  std::string reference;  // reference file
  std::string logFolder;  // folder of automatically saved event logs
};
MonitorSwitches ReadMonitorSwitches(const std::vector<std::string>& params);

// UserPrefChain flags the monitor uses.
enum MonitorPref {
  kMonitorConfirm = 14,         // confirm terminating, clearing, removing
  kMonitorGuardAutostart = 26,  // guarded keys 0 to 7
  kMonitorGuardBrowser = 27,    // guarded keys 8 to 13
  kMonitorGuardProcesses = 28,  // the process guard
  kMonitorGuardFileTypes = 29,  // guarded keys 14 to 19
  kMonitorOnTop = 30,           // the window stays above all others
};
// UserPrefChainEx flags the monitor uses.
enum MonitorTweak {
  kMonitorCloseWebInstall = 21,   // web-install warning dialogs
  kMonitorCloseFileSave = 22,     // file-save dialogs and, with ProgressiveBlocking, pop-up frames
  kMonitorCloseBannedSites = 23,  // windows of banned sites
  kMonitorPopUpOnEvent = 24,      // bring the window up on an event
  kMonitorSaveLogAtExit = 25,     // save the event log when the monitor ends
  kMonitorRememberPlace = 30,     // remember the window's position and size
  kMonitorSnap = 31,              // snap the window to the work area's edges
};

struct MonitorSettings {
  // The stored flag numbers; a flag is on when its number is exactly 1.
  std::array<int32_t, 33> prefChain{};
  std::array<int32_t, 41> prefChainEx{};
  bool Pref(MonitorPref flag) const { return prefChain[flag] == 1; }
  bool Tweak(MonitorTweak flag) const { return prefChainEx[flag] == 1; }

  int32_t accessBlocks = 0;
  std::string logFolder;      // Paths/logfilepath, or the "+log:" switch
  std::string referenceFile;  // Paths/Reffile
  std::string languageFile;
  std::string bannedSitesFile;
  std::string skinFile;
  std::string ieDefaultsFile;
  int32_t guardMode = 0;  // Custom/KSmode
  bool scrollIntoView = false;
  bool progressiveBlocking = false;
  bool lockBrowserSettings = false;
  bool blockCookies = false;  // Custom/BLockIEcookies is exactly 1
  int32_t restoreKey = 97;
  int32_t minimizeKey = 98;
  int32_t hotKeyModifiers = 0;
  int32_t x = 320, y = 320, width = 520, height = 220;
  int32_t moveHints = 0;
  bool startMinimized = false;
  bool autoBlock = false;
};

// Reads the settings from `ini` (a missing key takes its default).
// `programFolder` ends with a backslash.
MonitorSettings ReadMonitorSettings(const IniFile& ini, const std::string& programFolder,
                                    const MonitorSwitches& switches);

// Writes the window metrics and the access block counter into `ini`, when
// positions are remembered and no "+pref:" switch was given. True when
// something was written (the caller then saves the file).
bool WriteMonitorMetrics(const MonitorSettings& settings, const MonitorSwitches& switches,
                         IniFile& ini);

// Hot key modifiers of Custom/KSHKeyModifiers: 0 and 2 Ctrl, 1 Alt, 3 Shift,
// anything else the Windows key. The values are the system's MOD_ bits.
constexpr uint32_t kModAlt = 0x1, kModControl = 0x2, kModShift = 0x4, kModWin = 0x8;
uint32_t HotKeyModifiers(int32_t code);

// Where the window opens: centred at 530 x 200 when positions are not
// remembered, else at the stored place; then moved so that its left and top
// are not negative and its right and bottom do not pass the screen.
struct WindowPlace {
  int32_t x = 0, y = 0, width = 0, height = 0;
};
WindowPlace MonitorWindowPlace(const MonitorSettings& settings, int32_t screenWidth,
                               int32_t screenHeight);

// Snapping to the work area (left, top, right, bottom) within 3 pixels.
WindowPlace SnapToWorkArea(const WindowPlace& place, int32_t left, int32_t top, int32_t right,
                           int32_t bottom);

// The guard mode: the guard thread's priority and how many loops pass
// between two process checks.
enum class GuardPriority { Lowest, Normal, TimeCritical };
struct GuardModeSetting {
  GuardPriority priority;
  int threshold;
};
GuardModeSetting GuardModeOf(int32_t mode);

}  // namespace orv
