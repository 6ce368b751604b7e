// The three pieces of system state that the scanner's settings own outside
// "prefs.ini", all under HKEY_LOCAL_MACHINE: the scanner's and the monitor's
// autostart values under the Run key, and the explorer verb
// "Scan with Orvane..." for folders and drives.
#pragma once

#include <string>

#include "platform/registry.h"

namespace orv {

constexpr const char* kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kScannerRunValue = "Orvane";
constexpr const char* kMonitorRunValue = "Kestrin";
constexpr const char* kFolderVerbKey = "SOFTWARE\\Classes\\Directory\\shell\\Scan with Orvane...";
constexpr const char* kDriveVerbKey = "SOFTWARE\\Classes\\Drive\\shell\\Scan with Orvane...";

// Pauses the running monitor around a change of the Run key, so that the
// change is not reported as an attack on the autostart keys. Until the
// messages to the monitor exist this does nothing.
class MonitorPause {
 public:
  virtual ~MonitorPause() = default;
  // Sends "pause" (when a monitor runs) and waits 10 ms.
  virtual void Pause() {}
  // Sends "resume"; the monitor then takes a new registry snapshot.
  virtual void Resume() {}
};

// True when the Run value `name` exists and is a string (REG_SZ).
bool RunValuePresent(Registry& registry, const std::string& name);

// True when the folder verb key exists (opened read-only).
bool ShellVerbRegistered(Registry& registry);

// On: writes the command of both verb keys, creating keys as needed; the
// folder command ends in a blank, the drive command does not. Off: deletes
// both verb keys with everything below them. Failures are not reported.
void SetShellVerb(Registry& registry, const std::string& scannerPath, bool on);

// Writes or deletes the Run value "Orvane" ("<scanner path>" +c). The Run key
// is opened, never created; when it cannot be opened nothing is written or
// deleted. The monitor is paused and resumed in every case.
void SetScannerAutostart(Registry& registry, MonitorPause& monitor, const std::string& scannerPath,
                         bool on);

// As SetScannerAutostart for the Run value "Kestrin" ("<program folder>Kestrin.exe").
void SetMonitorAutostart(Registry& registry, MonitorPause& monitor,
                         const std::string& programFolder, bool on);

// The data written by the functions above.
std::string ScannerRunCommand(const std::string& scannerPath);
std::string MonitorRunCommand(const std::string& programFolder);
std::string FolderVerbCommand(const std::string& scannerPath);
std::string DriveVerbCommand(const std::string& scannerPath);

}  // namespace orv
