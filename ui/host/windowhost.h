// The scanner's window host: shows what the scanner reports on the main
// window `TORVCore` and the small windows, asks the user what the scanner
// asks, and turns the main window's clicks into the scanner's verbs. While
// a scan runs its ProcessEvents is the one place that pumps window messages;
// it pumps at most every few milliseconds, however often the engine asks.
// A silent run shows nothing and answers every question as a run nobody
// watches does; so does a run that started by itself (AutoRun), which
// skips every window that would wait for the user.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ipcmessage.h"
#include "core/observer.h"
#include "core/registration.h"
#include "core/prompt.h"
#include "core/status.h"
#include "remedy/quarantine.h"
#include "scanner/scanner.h"
#include "scanner/unattended.h"
#include "ui/model/skin.h"
#include "ui/win32/mainwindow.h"
#include "ui/win32/splash.h"

namespace orv::win {

class WindowHost : public ProgressObserver, public UserPrompt, public CoreActions, public StatusSink {
 public:
  // `fs` reads the language and skin files; `programFolder` ends with "\".
  WindowHost(const FileSystem& fs, std::string programFolder);
  ~WindowHost() override;

  // The scanner shown; set before Start.
  void Attach(Scanner& scanner);

  // After the scanner has read its settings: the language file, the skin,
  // the main window (hidden) and, when wanted, the splash with its fade-in.
  // A silent run runs the loading sequence at once and shows nothing.
  // False when the program is to end (no window, or a failed silent load).
  bool Start();
  // The main window's first showing: the loading sequence, then the start
  // timer of a scan that starts by itself. Runs once.
  void FirstShow();

  // True once the loading sequence has run (the status page shows what it loaded).
  bool Loaded() const { return !firstShow_; }
  TORVCore* Core() { return core_.get(); }
  HWND MainWindow() const { return core_ ? core_->Handle() : nullptr; }
  // A message of the program's loop: F1. True when handled.
  bool PreTranslate(const MSG& msg);
  // An exception reached the program's handler: an unattended run ends.
  void AfterException();

  // ProgressObserver.
  bool ProcessEvents() override;
  void StatusLine(const std::string& text) override;
  void ProgressLine(const std::string& text) override;
  void ShowCounters(const ScanCounters& counters) override;
  void ProgressBarStart(int parts) override;
  void ProgressBarStep() override;
  void ProgressBarHide() override;
  void ProgressOpen(int parts, bool visible) override;
  void ProgressCaption(const std::string& text) override;
  void ProgressStep() override;
  void ProgressClose() override;
  void ScanControls(bool scanning) override;
  void ShowResultPage() override;
  void ReturnToStatusPage() override;
  void RefreshResultView() override;
  void QuarantineListChanged(const ArchiveListing& listing) override;
  void LogSaved(const std::string& path) override;
  void CloseProgram() override;
  void SendMonitorEvent(const std::string& text) override;

  // UserPrompt.
  bool ShowMessage(MessageKind kind, const std::string& text) override;
  std::string AskArchiveName() override;
  bool ConfirmList(const std::string& text, const std::vector<std::string>& items) override;
  void ShowLog(const std::string& caption, const std::string& title,
               const std::vector<std::string>& lines) override;

  // CoreActions.
  void StartScan(int scanMode) override;
  void AbortScan() override;
  void Perform(WizardCommand command) override;
  void OpenMonitor() override;
  void OpenManual() override;
  void ShowHelp(const std::string& topic) override;
  bool AllowClose() override;
  // The start timer, the first showing and WM_COPYDATA.
  bool WindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void StatisticsReset(int monitorCommand) override;
  size_t ListCount(MainPage page) override;
  std::string CellText(MainPage page, int row, int column) override;

  // StatusSink: the initialization-details box.
  void WriteStatusLine(StatusStyle style, const std::string& text) override;

 private:
  // True while nobody can answer a window: silent or started by itself.
  bool NobodyWatches() const;
  void Splash(const std::string& text);
  CoreState MakeState() const;
  void RefreshState();
  // Runs a scan verb and what follows it: the close it asked for.
  template <class Verb>
  void RunScanVerb(Verb verb);
  void CloseIfAsked();
  // WM_COPYDATA sent to the main window by `sender`.
  LRESULT CopyData(HWND sender, const COPYDATASTRUCT* data);
  // The main window restored and brought to the front.
  void BringToFront();
  // The monitor's command `command` (identifier 4096 + command) sent to its
  // window; with `start`, Kestrin.exe of the program folder is started
  // first when none runs. True when it was sent.
  bool SendMonitorCommand(MonitorCommand command, bool start);

  // Pauses the running monitor around a change it would otherwise undo.
  class RunningMonitor : public MonitorPause {
   public:
    explicit RunningMonitor(WindowHost& host) : host_(host) {}
    void Pause() override;
    void Resume() override;

   private:
    WindowHost& host_;
  };

  // The scanning page gets what the scan reported since the last pump.
  void Flush();
  void MarkResults();

  const FileSystem& fs_;
  std::string programFolder_;
  Scanner* scanner_ = nullptr;
  UnattendedHost unattended_;
  ScannerSkin skin_;
  std::unique_ptr<TORVCore> core_;
  std::unique_ptr<Torv6splash> splash_;
  std::unique_ptr<HintWindow> hint_;
  std::unique_ptr<ProgressWindow> progress_;
  ArchiveListing quarantine_;
  RunningMonitor monitor_{*this};
  bool firstShow_ = true;
  bool stopRequested_ = false;
  bool closePending_ = false;
  bool closeRequested_ = false;
  int progressTotal_ = 0, progressPosition_ = 0;
  // What the scanning page is to show at the next pump.
  std::string status_, operation_;
  ScanFigures figures_;
  bool statusDirty_ = false, operationDirty_ = false, figuresDirty_ = false, progressDirty_ = false;
  DWORD lastPump_ = 0;  // when the window was last served
};

}  // namespace orv::win
