// The scanner without its windows: its state, the start-up loading, scans,
// the list operations, the quarantine page's commands, the ignore list,
// forwarded commands and closing. The windowed program, the unattended runs
// and orvtool drive it through its verbs and read its state; what it reports
// goes to a ProgressObserver, what it asks to a UserPrompt.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/autostartsnapshot.h"
#include "core/ignorelist.h"
#include "core/observer.h"
#include "core/prompt.h"
#include "core/objectlists.h"
#include "core/pathvars.h"
#include "core/runstate.h"
#include "core/settings.h"
#include "core/status.h"
#include "core/texttable.h"
#include "extend/webupdate.h"
#include "platform/filesystem.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/desktop.h"
#include "platform/remedyops.h"
#include "platform/shell.h"
#include "platform/winsock.h"
#include "remedy/quarantine.h"
#include "remedy/removal.h"
#include "scan/driver.h"
#include "scan/findinfile.h"

namespace orv {

// A running monitor as the preferences reach it: paused and resumed around
// each change of the Run key, told to reload its settings after a save.
// Nothing is sent, and nothing started, when no monitor runs.
class MonitorLink : public MonitorPause {
 public:
  virtual bool Running() { return false; }
  virtual void Reload() {}
};

struct ScannerMachine {
  FileSystem& fs;
  Registry& registry;
  System& system;
  Processes& processes;
  HelperLibrary& helper;
  WinsockCatalog* winsock;  // null: the Winsock checks find nothing
  // Removal's shell, desktop and own operations; null: the machine's.
  Shell* shell = nullptr;
  Desktop* desktop = nullptr;
  RemedyOps* remedyOps = nullptr;
};

class Scanner {
 public:
  // `observer` shows what the scanner reports; `prompt` asks what a window
  // would ask (an unattended run answers by itself, scanner/unattended.h).
  // Every reference must outlive the scanner.
  Scanner(const ScannerMachine& machine, const StartupFacts& facts, ProgressObserver& observer,
          UserPrompt& prompt);
  ~Scanner();

  // Entry: reads the switches of `params` (the parameters after the program path).
  void ApplyCommandLine(const std::vector<std::string>& params);
  // A run without windows that scans `target` in `mode` by itself once
  // started (orvtool): silent and automatic. Called before StartUp.
  void PrepareUnattendedScan(ScanMode mode, const std::string& target);
  // Whether the automatic ends of unattended scans remove what was found
  // (they do unless told otherwise; orvtool only looks).
  void SetRemoveAfterScan(bool remove) { removeAfterScan_ = remove; }
  // A first instance: reads the settings, applies +b1 and +c, and runs the
  // loading sequence. False when a failed reference load must close the
  // program (a run without windows that does not scan by itself).
  bool StartUp();
  // StartUp in its two halves, for a program that shows its windows
  // between them: the settings and the first-instance switches, then the
  // loading sequence (folders, snapshot, reference file, ignore list).
  void ReadSettings();
  bool LoadData();
  // The texts of the language file in force (the windowed program reads it).
  void SetTexts(const TextTable& texts) { texts_ = texts; }
  // Where the lines of the reference load also go, besides the report the
  // log shows (the initialization-details box); null: nowhere else.
  void SetStatusSink(StatusSink* sink) { statusSink_ = sink; }
  // True when the loading sequence asked for the scan to start by itself.
  bool ScanPending() const { return scanPending_; }
  // The start timer's tick: starts the scan of the current mode.
  void StartScan();
  // The wizard's start: scans in `mode`.
  void Scan(ScanMode mode);
  // The running monitor, paused around a removal from the result page and
  // around a change of the autostart values; null: none is told.
  void SetMonitor(MonitorPause* monitor) { monitor_ = monitor ? monitor : &noMonitor_; }
  // The settings in force from now on (nothing is written).
  void ApplySettings(const Settings& settings) { settings_ = settings; }
  // The preferences confirmed ("Proceed") with `edited`: the monitor's and
  // then the scanner's autostart value written or removed, the monitor
  // paused around each; the settings saved (the explorer verb with them);
  // the tweak flags in force as saved. Then a running monitor reloads its
  // settings; without one the autostart snapshot is taken again and saved,
  // so that the monitor's next start compares with the registry as it is.
  void ConfirmPreferences(const Settings& edited, MonitorLink& monitor);
  // A reference file picked in the preferences: it becomes the configured
  // one at once and, when it differs from the one before, is loaded (the
  // status lines go to the status sink). True when a load ran.
  bool ChangeReferenceFile(const std::string& path);
  // The guard level slider sets Custom/KSmode as it moves.
  void SetGuardLevel(int level) { settings_.ksMode = level; }
  // The log folder and Keyvista browse buttons set their paths at once.
  void SetLogFolder(const std::string& folder) { settings_.logFilePath = folder; }
  void SetKeyvistaPath(const std::string& path) { settings_.kvPath = path; }
  // The scan-mode page's "Select": the folders of the selected-path scan,
  // saved with the settings.
  void SetSelectedPaths(const std::vector<std::string>& folders) { settings_.singleScanPaths = folders; }

  // The scan-mode page's "Activate in-depth scan (Recommended)" box as the
  // next scan started from the page finds it; a run that never shows the
  // page scans in depth.
  void SetInDepthBox(bool checked) { inDepthBox_ = checked; }

  // The result view's check marks; a new scan or a list operation that takes
  // results out clears them.
  void SetResultChecked(int index, bool checked);
  bool ResultChecked(int index) const;
  // Remove, quarantine or move to the ignore list the checked results, as
  // the result page's buttons do. True when the caller may go on, false when
  // the user cancelled; a quarantine archive that cannot be written raises
  // before anything is deleted.
  bool RunListOperation(ListOperation operation);
  // "Remove selection from ignorelist": the checked rows of the ignore-list
  // view leave the ignore list.
  IgnoreRemoval RemoveFromIgnoreList(const std::vector<IgnoreViewRow>& rows);

  // The quarantine page: the archives of the "Quarantine" folder (also
  // handed to the observer); a command on entry `selected` of `listing`
  // (view, delete, restore), returning what the page shows afterwards; and
  // the deletion of every archive (false when the user declined).
  ArchiveListing ListQuarantine();
  ArchiveListing QuarantineAction(QuarantineCommand command, const ArchiveListing& listing, int selected);
  bool DeleteAllArchives();

  // True when process `processId` runs our own program file: the program
  // takes commands only from itself. The Windows family decides how the
  // process is read; paths are compared by their long form.
  bool IsOwnProgram(uint32_t processId);
  // Whether message `identifier` is taken from process `processId`: a
  // forwarded scan only from our own program file, the monitor's messages
  // only from its program in our program folder.
  bool TrustsSender(uint32_t identifier, uint32_t processId);
  // A copy-data command sent to the main window: a forwarded path scan, or
  // the monitor's access-block count (the settings' copy). Always answers 1.
  int HandleCopyData(uint32_t identifier, const std::string& text);
  // The web update with the settings' server, proxy and options: a reference
  // file it installs is loaded and is the settings' reference file from then
  // on (the ignore list is saved again); a failed update leaves the loaded
  // one as it was. `log` is the window's web update log; `observer` its
  // status label, progress bar and Abort button.
  WebUpdateRun WebUpdate(bool silent, HttpClient& http, ProgressObserver& observer, StatusSink& infoBox,
                         WebUpdateLog& log);
  // The web update window closed: the proxy settings as it left them go to
  // "prefs.ini" (not when the settings file came from the command line).
  void SaveProxySettings();
  // The web update window goes: its log is saved in the log folder when
  // "Create and save WebUpdate logfile" is on; returns the path written.
  std::string SaveWebUpdateLog(const WebUpdateLog& log);

  // The program closes: statistics and settings saved as the run allows,
  // "Cache" deleted, the ignore list saved.
  void Close();

  // What the scanner holds, to be read.
  const RunState& run() const { return run_; }
  const Settings& settings() const { return settings_; }
  const ObjectLists& lists() const { return lists_; }
  const TextTable& texts() const { return texts_; }
  const LogLines& log() const { return log_; }
  // The counters of the last scan, as its summary reports them.
  const ScanCounters& counters() const { return counters_; }
  // The scan section that found result `record`: "memory", "registry",
  // "deep-registry", "disk", "cookies", "system-folder", "hosts", "favorites"
  // or "conditional"; "" for a record the last scan did not find.
  const char* FoundIn(const tbot* record) const;
  // The status lines of the last reference load.
  const std::vector<std::string>& referenceReport() const { return referenceReport_; }
  // The autostart snapshot "mp".
  const SnapshotDocument& snapshot() const { return snapshot_; }
  const ScanDriverState& driverState() const { return driverState_; }
  // True from the start of a scan session until its end has been handled
  // (the driver's own state is copied back only when it returns).
  bool scanBusy() const { return scanning_ || driverState_.ScanBusy; }
  // Whether removing the result would delete a protected location: such a
  // result is kept by every removal.
  bool Protects(const tbot& object);
  // True while the run is unattended: nobody is there to act on a window.
  bool Unattended() const { return run_.Silent || run_.AutoRun; }

 private:
  class Sections;

  bool LoadReference();
  std::string ChooseReferenceFile() const;
  void LoadIgnore();
  SettingsEnv Env();
  ScanOptions MakeScanOptions() const;
  RemovalOptions MakeRemovalOptions() const;
  RemovalMachine MakeRemovalMachine();
  QuarantineContext MakeQuarantineContext();
  // Writes the quarantine archive `name` of `objects` and returns the files it
  // holds; raises when it cannot.
  std::vector<std::string> WriteArchive(const std::string& name, const tbotlist& objects);
  // Removes every result without asking, as unattended runs do.
  bool RemoveAllResults(const ScanDriverState& state);
  ScanLogHeader MakeLogHeader();
  void SaveLog(const LogLines& log);
  // Names in the log what a removal kept, and saves the log again where
  // this scan saved it.
  void LogKept(const Removal& removal);
  std::string CacheFolderPath() const { return facts_.programFolder + "Cache"; }
  // Processes pending events; the user's request to stop sets the stop flag.
  void Pump();

  ScannerMachine machine_;
  StartupFacts facts_;
  ProgressObserver& observer_;
  UserPrompt& prompt_;
  MonitorPause noMonitor_;
  MonitorPause* monitor_ = &noMonitor_;
  PathVariables vars_;
  ReferencePlaceholders placeholders_;
  TACFindinfile finder_;
  std::vector<std::string> params_;
  ScanDriverState driverState_;
  bool scanPending_ = false;
  bool removeAfterScan_ = true;
  bool scanning_ = false;
  bool inDepthBox_ = true;
  StatusSink* statusSink_ = nullptr;

  RunState run_;
  Settings settings_;
  ObjectLists lists_;
  TextTable texts_;
  LogLines log_;
  std::vector<std::string> referenceReport_;
  SnapshotDocument snapshot_;
  std::vector<bool> checked_;
  ScanCounters counters_;
  std::unordered_map<const tbot*, const char*> foundIn_;
  // The quarantine archive writer and the automatic archive name: the
  // program's "Quarantine" folder.
  QuarantineSeam quarantine_;
  std::string savedLog_;  // where this scan's log was saved
  std::unique_ptr<ProtectedLocations> protection_;
};

}  // namespace orv
