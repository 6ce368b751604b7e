// The scan session driver: one scan in the current mode, its sections in
// their fixed order, the counters, the end-of-scan report and the automatic
// ends of unattended runs.
#pragma once

#include <cstdint>
#include <string>

#include "core/prompt.h"
#include "platform/system.h"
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

// The scan sections, and what the scanner keeps around a scan (the cache
// folder, the log header and its saving, the cookies folder). Each section
// returns at its next poll once the stop flag is set.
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
  // The header of the scan log, filled from the settings and the machine;
  // the driver fills in the scan's in-depth flag.
  virtual ScanLogHeader LogHeader() { return ScanLogHeader(); }
  // Saves the scan log as the settings and the command line say.
  virtual void SaveLog(const LogLines& log) {}
  // The cookies folder, for the progress line of the smart mode's cookie check.
  virtual std::string CookieFolder() { return std::string(); }
};

class ScanDriver {
 public:
  // The session's observer shows the progress; `prompt` shows the driver's
  // messages; `system` gives the clock, the date and time texts, the system
  // folder and the process priority. Every reference must outlive the driver.
  ScanDriver(ScanSession& session, System& system, UserPrompt& prompt, ScanSections& sections,
             ScanOptions& options, ScanStatistics& statistics)
      : s_(session),
        observer_(session.observer),
        system_(system),
        prompt_(prompt),
        sections_(sections),
        options_(options),
        statistics_(statistics) {}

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
  DateTime Now() const { return system_.LocalNow(); }
  // The short date and the long time.
  std::string DateTimeText(const DateTime& t) const;
  // The drive of the system folder ("C:"), for the log lines of the smart modes.
  std::string SystemDrive() const;

  ScanSession& s_;
  ProgressObserver& observer_;
  System& system_;
  UserPrompt& prompt_;
  ScanSections& sections_;
  ScanOptions& options_;
  ScanStatistics& statistics_;
  ScanOptions saved_;
};

}  // namespace orv
