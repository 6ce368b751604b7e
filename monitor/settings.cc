/*
 * Turns the monitor's command-line parameters and its keys in the shared ini file into plain
 * values, and writes back the remembered window place and block counter. ReadMonitorSwitches comes
 * first, since ReadMonitorSettings prefers the "+log:" folder and WriteMonitorMetrics refuses to
 * write when "+pref:" was given. The other functions only compute: hot key modifier bits, where
 * the window opens, how it snaps to the work area, and the guard thread's priority and pacing.
 */
#include "monitor/settings.h"

#include <algorithm>

#include "base/text.h"

namespace orv {

namespace {

// The value behind `name` in the first parameter holding it; empty when none does.
std::string SwitchValue(const std::vector<std::string>& params, const std::string& name) {
  // The search runs on a lower-cased copy, so `name` must be given in lower case; the value is cut
  // from the original parameter and keeps its letter case, e.g. `+LOG:D:\Logs"` gives `D:\Logs`.
  for (const std::string& p : params) {
    const size_t at = LowerCase(p).find(name);
    if (at == std::string::npos) continue;
    std::string value = p.substr(at + name.size());
    if (!value.empty() && value.back() == '"') value.pop_back();
    // The first match returns even when its value is empty, so a later parameter with the same
    // switch is never read.
    return value;
  }
  return std::string();
}

// Ini key names for the flag arrays: 0 gives "c0", 32 gives "c32".
std::string Key(int n) { return "c" + std::to_string(n); }

}  // namespace

MonitorSwitches ReadMonitorSwitches(const std::vector<std::string>& params) {
  MonitorSwitches s;
  s.prefs = SwitchValue(params, "+pref:");
  s.reference = SwitchValue(params, "+ref:");
  s.logFolder = SwitchValue(params, "+log:");
  return s;
}

MonitorSettings ReadMonitorSettings(const IniFile& ini, const std::string& programFolder,
                                    const MonitorSwitches& switches) {
  MonitorSettings s;
  // Slot i comes from key "c<i>", so prefChain covers c0 to c32 and prefChainEx c0 to c40.
  for (size_t i = 0; i < s.prefChain.size(); ++i)
    s.prefChain[i] = ini.ReadInteger("UserPrefChain", Key(int(i)), 0);
  for (size_t i = 0; i < s.prefChainEx.size(); ++i)
    s.prefChainEx[i] = ini.ReadInteger("UserPrefChainEx", Key(int(i)), 0);
  s.accessBlocks = ini.ReadInteger("EngineStats", "AccessBlocks", 0);
  s.logFolder = switches.logFolder.empty() ? ini.ReadString("Paths", "logfilepath", programFolder)
                                           : switches.logFolder;
  s.referenceFile = ini.ReadString("Paths", "Reffile", programFolder + "reflist.ref");
  s.languageFile = ini.ReadString("Paths", "langfile", "");
  s.bannedSitesFile = ini.ReadString("Paths", "BannedSites", programFolder + "sites.txt");
  s.skinFile = ini.ReadString("Paths", "UseSkin", "");
  s.ieDefaultsFile = ini.ReadString("Paths", "IEDefaultfile", "");
  s.guardMode = ini.ReadInteger("Custom", "KSmode", 0);
  s.scrollIntoView = ini.ReadInteger("Custom", "ScrollIntoView", 0) != 0;
  s.progressiveBlocking = ini.ReadInteger("Custom", "ProgressiveBlocking", 0) != 0;
  s.lockBrowserSettings = ini.ReadInteger("Custom", "LockBrowserSettings", 0) != 0;
  // Unlike the three flags above, where any non-zero number turns them on, a stored 2 leaves this
  // off.
  s.blockCookies = ini.ReadInteger("Custom", "BLockIEcookies", 0) == 1;
  s.restoreKey = ini.ReadInteger("Custom", "KSHKeyRestore", 97);
  s.minimizeKey = ini.ReadInteger("Custom", "KSHKeyMinimize", 98);
  s.hotKeyModifiers = ini.ReadInteger("Custom", "KSHKeyModifiers", 0);
  s.x = ini.ReadInteger("WindowMetrics", "ksx", 320);
  s.y = ini.ReadInteger("WindowMetrics", "ksy", 320);
  s.width = ini.ReadInteger("WindowMetrics", "ksw", 520);
  s.height = ini.ReadInteger("WindowMetrics", "ksh", 220);
  s.moveHints = ini.ReadInteger("WindowMetrics", "MoveHints", 0);
  s.startMinimized = ini.ReadBool("StartupPrefs", "DoMinimizeKS", false);
  s.autoBlock = ini.ReadBool("StartupPrefs", "DoAutoBlockKS", false);
  return s;
}

bool WriteMonitorMetrics(const MonitorSettings& s, const MonitorSwitches& switches, IniFile& ini) {
  // Either condition returns before any write, so the access block counter is not saved then
  // either.
  if (!s.Tweak(kMonitorRememberPlace) || !switches.prefs.empty()) return false;
  ini.WriteInteger("WindowMetrics", "ksx", s.x);
  ini.WriteInteger("WindowMetrics", "ksy", s.y);
  ini.WriteInteger("WindowMetrics", "ksw", s.width);
  ini.WriteInteger("WindowMetrics", "ksh", s.height);
  ini.WriteInteger("EngineStats", "AccessBlocks", s.accessBlocks);
  return true;
}

uint32_t HotKeyModifiers(int32_t code) {
  switch (code) {
    case 0:
    case 2: return kModControl;
    case 1: return kModAlt;
    case 3: return kModShift;
    default: return kModWin;
  }
}

WindowPlace MonitorWindowPlace(const MonitorSettings& s, int32_t screenWidth, int32_t screenHeight) {
  WindowPlace p;
  if (s.Tweak(kMonitorRememberPlace)) {
    p = WindowPlace{s.x, s.y, s.width, s.height};
  } else {
    p.width = 530;
    p.height = 200;
    p.x = (screenWidth - p.width) / 2;
    p.y = (screenHeight - p.height) / 2;
  }
  // Right and bottom are pulled in first and left and top clamped to 0 last, so a window larger
  // than the screen starts at 0 and overhangs the far edge; e.g. stored x 900 with width 520 on a
  // 1024 screen becomes 504.
  if (p.x + p.width > screenWidth) p.x = screenWidth - p.width;
  if (p.y + p.height > screenHeight) p.y = screenHeight - p.height;
  p.x = std::max(p.x, 0);
  p.y = std::max(p.y, 0);
  return p;
}

WindowPlace SnapToWorkArea(const WindowPlace& place, int32_t left, int32_t top, int32_t right,
                           int32_t bottom) {
  constexpr int32_t kSnap = 3;
  WindowPlace p = place;
  // Anything up to 3 pixels inside an edge, or past it, lands on it: with left 0, x 2 becomes 0;
  // with right 1024 and width 520, x 502 (right edge 1022) becomes 504.
  if (p.x <= left + kSnap) p.x = left;
  if (p.y <= top + kSnap) p.y = top;
  // Checked after the left edge, so when both apply the right edge wins.
  if (p.x + p.width >= right - kSnap) p.x = right - p.width;
  if (p.y + p.height >= bottom - kSnap) p.y = bottom - p.height;
  return p;
}

GuardModeSetting GuardModeOf(int32_t mode) {
  switch (mode) {
    case 1: return {GuardPriority::Normal, 30};
    case 2: return {GuardPriority::TimeCritical, 16};
    // Any mode other than 1 or 2, including the default 0, gives the lowest priority and 40 loops.
    default: return {GuardPriority::Lowest, 40};
  }
}

}  // namespace orv
