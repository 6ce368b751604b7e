/*
 * Builds the command strings for the scanner's and monitor's Run values and for the folder and
 * drive explorer verbs, and writes, deletes or checks them under HKEY_LOCAL_MACHINE through the
 * Registry interface. Both autostart setters go through SetRunValue, which wraps the Run key
 * change in the monitor's Pause and Resume. The verb setter either writes each verb's Command
 * subkey or deletes both verb trees. Results of writes and deletes are discarded, so callers learn
 * the outcome only by reading again with RunValuePresent or ShellVerbRegistered.
 */
#include "core/registration.h"

namespace orv {

namespace {

void SetRunValue(Registry& registry, MonitorPause& monitor, const std::string& name,
                 const std::string& command, bool on) {
  monitor.Pause();
  // The last argument false opens the Run key without creating it; when it cannot be opened
  // nothing changes, but Resume still follows Pause.
  if (auto key = registry.OpenKey(RegRoot::LocalMachine, kRunKey, kKeyRead | kKeyWrite, false)) {
    // The option shows what the registry holds when it is next read.
    if (on)
      (void)key->SetValue(name, kRegSz, RegStringData(command));
    else
      (void)key->DeleteValue(name);
  }
  monitor.Resume();
}

void SetVerbCommand(Registry& registry, const std::string& verbKey, const std::string& command) {
  // Opens or creates the verb's Command subkey with full access and sets its default value, the
  // one with the empty name.
  if (auto key = registry.OpenKey(RegRoot::LocalMachine, verbKey + "\\Command", kKeyAllAccess, true))
    (void)key->SetValue("", kRegSz, RegStringData(command));
}

}  // namespace

std::string ScannerRunCommand(const std::string& scannerPath) {
  // For a scanner path C:\Orvane\orvane.exe this gives the path in double quotes followed by +c.
  return "\"" + scannerPath + "\" +c";
}

std::string MonitorRunCommand(const std::string& programFolder) {
  // The file name is appended directly, so programFolder must end in a backslash, as StartupFacts
  // keeps it.
  return "\"" + programFolder + "Kestrin.exe\"";
}

std::string FolderVerbCommand(const std::string& scannerPath) {
  return "\"" + scannerPath + "\" \"%1\" \"+SD\" ";
}

std::string DriveVerbCommand(const std::string& scannerPath) {
  return "\"" + scannerPath + "\" \"%1\" \"+SD\"";
}

bool RunValuePresent(Registry& registry, const std::string& name) {
  auto key = registry.OpenKey(RegRoot::LocalMachine, kRunKey, kKeyRead, false);
  if (!key) return false;
  uint32_t kind = kRegNone;
  std::string data;
  // A value that exists with a kind other than REG_SZ counts as absent, just like a missing value.
  return key->QueryValue(name, kind, data) == kRegOk && kind == kRegSz;
}

bool ShellVerbRegistered(Registry& registry) {
  // Only the folder key is tested, so a drive verb left without its folder verb reads as not
  // registered.
  return registry.OpenKey(RegRoot::LocalMachine, kFolderVerbKey, kKeyRead, false) != nullptr;
}

void SetShellVerb(Registry& registry, const std::string& scannerPath, bool on) {
  if (on) {
    SetVerbCommand(registry, kFolderVerbKey, FolderVerbCommand(scannerPath));
    SetVerbCommand(registry, kDriveVerbKey, DriveVerbCommand(scannerPath));
  } else {
    (void)registry.DeleteKeyTree(RegRoot::LocalMachine, kFolderVerbKey);  // also when never made
    (void)registry.DeleteKeyTree(RegRoot::LocalMachine, kDriveVerbKey);
  }
}

void SetScannerAutostart(Registry& registry, MonitorPause& monitor, const std::string& scannerPath,
                         bool on) {
  SetRunValue(registry, monitor, kScannerRunValue, ScannerRunCommand(scannerPath), on);
}

void SetMonitorAutostart(Registry& registry, MonitorPause& monitor,
                         const std::string& programFolder, bool on) {
  SetRunValue(registry, monitor, kMonitorRunValue, MonitorRunCommand(programFolder), on);
}

}  // namespace orv
