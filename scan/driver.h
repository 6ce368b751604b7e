// The scan session driver: one scan in the current mode, its sections in
// their fixed order, the counters, the end-of-scan report and the automatic
// ends of unattended runs.
#pragma once

#include <cstdint>
#include <string>

#include "report/scanlog.h"
#include "scan/session.h"

namespace orv {

// Statistics the driver keeps up to date; the caller stores them.
struct ScanStatistics {
  int scansTotal = 0;
  DateTime lastScan;
  int lastScanMode = 0;
  bool lastDeepScan = false;
};

// The scan sections. Each returns at its next poll once the stop flag is set.
// Sections not built yet stay the empty defaults.
class ScanSections {
 public:
  virtual ~ScanSections() = default;
  virtual void Memory(ScanSession&) {}
  virtual void Registry(ScanSession&) {}
  virtual void DeepRegistry(ScanSession&) {}
  // The disk scan of the paths the mode gives (custom paths, selected paths,
  // the scan target).
  virtual void Disk(ScanSession&) {}
  virtual void Cookies(ScanSession&) {}
  // The in-depth check of the files directly in the system folder.
  virtual void SystemFolder(ScanSession&) {}
  virtual void HostsFile(ScanSession&) {}
  virtual void Favorites(ScanSession&) {}
  virtual void Conditional(ScanSession&) {}
  // Removal of every result without asking; true on success.
  virtual bool RemoveAll(ScanSession&) { return false; }
  // Makes the "Cache" folder exist (begin) and deletes it (end).
  virtual void PrepareCache() {}
  virtual void DeleteCache() {}
};

// What the driver needs of its host beyond the scan host: the window's
// pages, the program's end, the clock, the monitor and the log.
class DriverHost : public ScanHost {
 public:
  virtual DateTime Now() { return DateTime(); }
  virtual std::string DateTimeText(const DateTime& t) { return std::string(); }  // short date and long time
  virtual std::string TimeText(const DateTime& t) { return std::string(); }      // long time
  virtual void SetBackgroundPriority(bool idle) {}
  virtual void SendMonitorEvent(const std::string& text) {}
  virtual void ShowMessage(const std::string& text) {}
  virtual void ShowResultPage() {}
  virtual void ReturnToStatusPage() {}
  virtual void ScanControls(bool scanning) {}  // menus, buttons, cursor, wizard caption
  virtual void ShowResultPicture(bool found) {}
  virtual void PlayResultSound() {}
  virtual void BuildResultView() {}
  virtual void CloseProgram() {}
  // The header of the scan log, filled from the settings and the machine;
  // the driver fills in the scan's in-depth flag.
  virtual ScanLogHeader LogHeader() { return ScanLogHeader(); }
  // Saves the scan log as the settings and the command line say.
  virtual void SaveLog(const LogLines& log) {}
  // The drive of the system folder ("C:"), for the log lines of the smart modes.
  virtual std::string SystemDrive() { return "C:"; }
  virtual std::string CookieFolder() { return std::string(); }
  virtual std::string SystemFolder() { return std::string(); }
  // A scan log was written to `path`.
  virtual void LogSaved(const std::string& path) {}
  // Deletes a folder with everything in it, silently, never to the recycle bin.
  virtual void DeleteFolderTree(const std::string& path) {}
};

class ScanDriver {
 public:
  ScanDriver(ScanSession& session, DriverHost& host, ScanSections& sections, ScanOptions& options,
             ScanStatistics& statistics)
      : s_(session), host_(host), sections_(sections), options_(options), statistics_(statistics) {}

  // Runs one scan in the session's run state's ScanMode.
  void RunScan();
  void EndOfScan();
  void ReanalyzeResults();

  ScanDriverState state;

 private:
  void Begin();
  void CommonEnd();
  void FinishTiming();
  void AutomaticEnd();
  void Close();
  void ApplySmartOverrides();
  void RestoreSmartOverrides();
  void OptionalSections();
  void SmartDeepFiles(bool withCookies);
  std::string Duration() const;

  ScanSession& s_;
  DriverHost& host_;
  ScanSections& sections_;
  ScanOptions& options_;
  ScanStatistics& statistics_;
  ScanOptions saved_;
};

}  // namespace orv
