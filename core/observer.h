// What the engine shows while it works: the status and progress lines, the
// counters, the progress bar and the list operations' progress window, the
// pages and views that change, and the pause in which pending window
// messages are processed. The scanner's window host, the unattended runs and
// tests observe the engine through this one interface; questions to the user
// go to UserPrompt (core/prompt.h). Every notification may be ignored: the
// defaults show nothing.
#pragma once

#include <string>

namespace orv {

struct ArchiveListing;  // remedy/quarantine.h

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

class ProgressObserver {
 public:
  virtual ~ProgressObserver() = default;

  // Processes pending window messages. True when the user asked the running
  // work to stop (the abort button, closing the window); the caller then sets
  // its stop flag. Long loops call it between steps.
  virtual bool ProcessEvents() { return false; }

  // The scan page: status line, progress line, heading, hint line, counters.
  virtual void StatusLine(const std::string& text) {}
  virtual void ProgressLine(const std::string& text) {}
  virtual void Heading(const std::string& text) {}
  virtual void HintLine(const std::string& text) {}
  virtual void ShowCounters(const ScanCounters& counters) {}
  // The folder a disk scan walks into, or the file an archive stores or
  // restores, with the scan's counters (null outside a scan): for a host
  // that follows long work more closely than the scanning page and the
  // progress window do. Comes for every folder and file, so it must be cheap.
  virtual void WorkingOn(const std::string& item, const ScanCounters* counters) {}
  // The main window's progress bar: `parts` steps from 0, shown; one step
  // on; hidden.
  virtual void ProgressBarStart(int parts) {}
  virtual void ProgressBarStep() {}
  virtual void ProgressBarHide() {}

  // The progress window of a list operation or an archive: `parts` bar
  // parts, shown when `visible`; its caption; one part on; closed.
  virtual void ProgressOpen(int parts, bool visible) {}
  virtual void ProgressCaption(const std::string& text) {}
  virtual void ProgressStep() {}
  virtual void ProgressClose() {}

  // A scan starts (true) or ends (false): menus, buttons, cursor, wizard caption.
  virtual void ScanControls(bool scanning) {}
  // The result picture: something found or not; the sound that goes with a find.
  virtual void ShowResultPicture(bool found) {}
  virtual void PlayResultSound() {}
  // The wizard moves to the result page, or back to the status page.
  virtual void ShowResultPage() {}
  virtual void ReturnToStatusPage() {}
  // The result list was rebuilt: the result view shows it again (the end of
  // a scan, a list operation that took entries out).
  virtual void RefreshResultView() {}
  // The main window's Next button and the two result buttons.
  virtual void EnableListButtons(bool enabled) {}
  // The result page's counter label ("3 items.").
  virtual void ResultCounterLabel(const std::string& text) {}
  // The quarantine folder changed; `listing` is what it holds now (the
  // quarantine page's list and the status page's quarantined total).
  virtual void QuarantineListChanged(const ArchiveListing& listing) {}
  // The quarantine page's counter label ("3 items.").
  virtual void QuarantineCounterLabel(const std::string& text) {}
  // A scan log was written to `path`.
  virtual void LogSaved(const std::string& path) {}
  // An event for the monitor's event list (kind 3), as the text after the
  // leading "@" (core/ipcmessage.h builds it).
  virtual void SendMonitorEvent(const std::string& text) {}
  // The engine is done with the program: it ends once the current message
  // is handled.
  virtual void CloseProgram() {}
};

}  // namespace orv
