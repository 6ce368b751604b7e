// What a scan section shares with the driver: the run state, the lists, the
// counters, the log, the finding recorder and the observer that shows progress.
#pragma once

#include <cstdint>
#include <string>

#include "core/objectlists.h"
#include "core/observer.h"
#include "core/runstate.h"
#include "core/texttable.h"
#include "report/scanlog.h"
#include "scan/findings.h"

namespace orv {

// The options a scan obeys, taken from the settings by the caller.
struct ScanOptions {
  bool scanProcesses = true;       // "Scan active processes"
  bool scanRegistry = true;        // "Scan registry"
  bool deepScanRegistry = true;    // "Deep scan registry"
  bool scanFavorites = false;      // "Scan my IE Favorites for banned URLs"
  bool reanalyze = false;          // "Reanalyze result after scanning, before displaying result list"
  bool backgroundPriority = false; // "Run scan as background process (Low CPU usage)"
  bool logEvents = false;          // "Log Orvane events"
  bool playSound = false;          // "Play sound if scan produced a result"
  bool doAutoClean = false;        // StartupPrefs DoAutoClean
  bool doAutoClose = false;        // StartupPrefs DoAutoClose
  bool inDepthCheckBox = true;     // the scan page's in-depth check box
  // Changed by the smart modes for the duration of their sections.
  uint32_t skipKb = 0;
  bool scanArchives = false;
  bool skipNonExecutable = false;
};

struct ScanDriverState {
  bool ScanBusy = false;
  bool InDepth = false;
  int AutoCleanPass = 0;
  bool hostsFlag = false;  // set by the hosts-file check, read by removal
  bool proxyFlag = false;  // set by the deep registry scan's proxy check, read by removal
  DateTime startTime, endTime;
};

// The separator under section headings and summaries: 38 macrons (0xAF).
inline std::string SeparatorLine() { return std::string(38, '\xAF'); }

struct ScanSession {
  RunState& run;
  ObjectLists& lists;
  const TextTable& texts;
  ProgressObserver& observer;
  LogLines& log;
  FindingRecorder& recorder;
  ScanCounters counters;
  // The driver's state (InDepth, the hosts-file flag) and the options in
  // force (the smart modes change some); null outside a driven scan.
  ScanDriverState* state = nullptr;
  const ScanOptions* options = nullptr;

  bool Stopped() const { return run.StopFlag != 0; }
  // Processes pending events; the user's request to stop sets the stop flag.
  void Pump() {
    if (observer.ProcessEvents()) run.StopFlag = 99;
  }
  // Processes pending events, then tells whether the scan must stop.
  bool PumpAndCheckStop() {
    Pump();
    return Stopped();
  }
  // Records a find; the recorder's ignored count is the session's.
  int Record(const tbot& finding) {
    recorder.ignoredCount = counters.IgnoredCount;
    const int index = RecordFinding(finding, recorder);
    counters.IgnoredCount = recorder.ignoredCount;
    if (index >= 0 && recorder.foundIn != nullptr) (*recorder.foundIn)[lists.result.Items(index)] = recorder.section;
    return index;
  }
  void RefreshCounters() { observer.ShowCounters(counters); }
  const std::string& Text(TextId id) const { return texts.Get(id); }
  void Log(std::string line) { log.push_back(std::move(line)); }
};

}  // namespace orv
