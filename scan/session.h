// What a scan section shares with the driver: the run state, the lists, the
// counters, the log, the finding recorder and the host that shows progress.
#pragma once

#include <string>

#include "core/objectlists.h"
#include "core/runstate.h"
#include "core/texttable.h"
#include "report/scanlog.h"
#include "scan/findings.h"

namespace orv {

struct ScanCounters {
  int RunningProcesses = -1;  // -1 shows as "?" until the memory scan sets it
  int ProcessesFound = 0;
  int KeysFound = 0;
  int ValuesFound = 0;
  int FilesFound = 0;
  int FoldersFound = 0;
  int IgnoredCount = 0;
  int ScannedCount = 0;

  int Identified() const { return ProcessesFound + KeysFound + ValuesFound + FilesFound + FoldersFound; }
};

// Everything a scan shows or asks goes through the host: the window of the
// scanner, the unattended runner, orvtool, or a test.
class ScanHost {
 public:
  virtual ~ScanHost() = default;
  virtual void StatusLine(const std::string& text) {}
  virtual void ProgressLine(const std::string& text) {}
  virtual void Heading(const std::string& text) {}
  virtual void HintLine(const std::string& text) {}
  virtual void ShowCounters(const ScanCounters& counters) {}
  // Processes pending window messages. The host may set `run.StopFlag` (the
  // abort button, closing the window).
  virtual void ProcessEvents(RunState& run) {}
};

// The separator under section headings and summaries: 38 macrons (0xAF).
inline std::string SeparatorLine() { return std::string(38, '\xAF'); }

struct ScanSession {
  RunState& run;
  ObjectLists& lists;
  const TextTable& texts;
  ScanHost& host;
  LogLines& log;
  FindingRecorder& recorder;
  ScanCounters counters;

  bool Stopped() const { return run.StopFlag != 0; }
  // Processes pending events, then tells whether the scan must stop.
  bool PumpAndCheckStop() {
    host.ProcessEvents(run);
    return Stopped();
  }
  // Records a find; the recorder's ignored count is the session's.
  int Record(const tbot& finding) {
    recorder.ignoredCount = counters.IgnoredCount;
    const int index = RecordFinding(finding, recorder);
    counters.IgnoredCount = recorder.ignoredCount;
    return index;
  }
  void RefreshCounters() { host.ShowCounters(counters); }
  const std::string& Text(int id) const { return texts.Get(TextSection::Core, id); }
  void Log(std::string line) { log.push_back(std::move(line)); }
};

}  // namespace orv
