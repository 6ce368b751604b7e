// The scanner program without its windows: its state, the start-up loading,
// scans, forwarded commands and closing. The windowed program, the unattended
// runs and orvtool drive it through a view that shows what it reports.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/autostartsnapshot.h"
#include "core/messages.h"
#include "core/objectlists.h"
#include "core/pathvars.h"
#include "core/runstate.h"
#include "core/settings.h"
#include "core/texttable.h"
#include "platform/filesystem.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/desktop.h"
#include "platform/remedyops.h"
#include "platform/shell.h"
#include "platform/winsock.h"
#include "remedy/removal.h"
#include "scan/driver.h"
#include "scan/findinfile.h"

namespace orv {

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

// Identifier of a command line forwarded by a second scanner instance.
constexpr uint32_t kForwardedCommandLine = 4777;

class Scanner {
 public:
  // `view` shows what the scanner reports and decides what a window would;
  // `messages` shows message windows (an unattended run drops them).
  Scanner(const ScannerMachine& machine, const StartupFacts& facts, DriverHost& view,
          MessageSink& messages);
  ~Scanner();

  // Entry: reads the switches of `params` (the parameters after the program path).
  void ApplyCommandLine(const std::vector<std::string>& params);
  // A first instance: reads the settings, applies +b1 and +c, and runs the
  // loading sequence. False when a failed reference load must close the
  // program (a run without windows that does not scan by itself).
  bool StartUp();
  // True when the loading sequence asked for the scan to start by itself.
  bool ScanPending() const { return scanPending_; }
  // The start timer's tick: starts the scan of the current mode.
  void StartScan();
  // True when process `processId` runs our own program file: the program
  // takes commands only from itself. The Windows family decides how the
  // process is read; paths are compared by their long form.
  bool IsOwnProgram(uint32_t processId);
  // A copy-data command sent to the main window; always answers 1.
  int HandleCopyData(uint32_t identifier, const std::string& text);
  // The program closes: statistics and settings saved as the run allows,
  // "Cache" deleted, the ignore list saved.
  void Close();

  RunState run;
  Settings settings;
  ObjectLists lists;
  TextTable texts;
  LogLines log;
  std::vector<std::string> referenceReport;  // the status lines of the last reference load
  SnapshotDocument snapshot;                 // the autostart snapshot "mp"
  // The quarantine archive writer and the automatic archive name: the
  // program's "Quarantine" folder unless the caller sets others. Without a
  // writer, a removal that must quarantine first raises and deletes nothing.
  QuarantineSeam quarantine;
  // Whether the automatic ends of unattended scans remove what was found.
  bool removeAfterScan = true;
  bool scanBusy() const { return driverState_.ScanBusy; }
  // True while the run is unattended: nobody is there to act on a window.
  bool Unattended() const { return run.Silent || run.AutoRun; }

 private:
  class Host;
  class Sections;

  bool LoadReference();
  std::string ChooseReferenceFile() const;
  void LoadIgnore();
  SettingsEnv Env();
  ScanOptions MakeScanOptions() const;
  // Writes the quarantine archive `name` of `objects` and returns the files it
  // holds; raises when it cannot.
  std::vector<std::string> WriteArchive(const std::string& name, const tbotlist& objects);
  // Removes every result without asking, as unattended runs do.
  bool RemoveAllResults(const ScanDriverState& state);
  ScanLogHeader MakeLogHeader();

  ScannerMachine machine_;
  StartupFacts facts_;
  DriverHost& view_;
  MessageSink& messages_;
  MonitorPause noMonitor_;
  PathVariables vars_;
  ReferencePlaceholders placeholders_;
  TACFindinfile finder_;
  std::vector<std::string> params_;
  ScanDriverState driverState_;
  bool scanPending_ = false;
};

}  // namespace orv
