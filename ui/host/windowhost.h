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
#include "extend/plugins.h"
#include "platform/win32/programlink.h"
#include "remedy/quarantine.h"
#include "scanner/scanner.h"
#include "scanner/unattended.h"
#include "ui/model/pluginpage.h"
#include "ui/model/skin.h"
#include "ui/win32/listpages.h"
#include "ui/win32/mainwindow.h"
#include "ui/win32/preferences.h"
#include "ui/win32/processwatch.h"
#include "ui/win32/splash.h"
#include "ui/win32/webupdatewindow.h"

namespace orv::win {

// The small windows reach the host through adapters of their own (the
// preferences, the process watch, the web update window, the main window's
// list pages); the host itself serves the scanner and the main window.
class WindowHost : public ProgressObserver,
                   public UserPrompt,
                   public CoreActions,
                   public StatusSink {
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
  // The preferences window, on the page shown last or on `page`.
  void OpenSettings() override { OpenPreferences(-1); }
  void OpenSettingsPage(int page) override { OpenPreferences(page); }
  void OpenPreferences(int page);
  // The scan-mode page's "Select": the selected-path list in the drive and
  // folder selection window.
  void SelectFolders() override;
  Tprefform* Preferences() { return prefs_.get(); }
  bool AllowClose() override;
  // The window's place goes into the settings that closing saves.
  void WindowClosing() override;
  // "Snap windows to desktop border", once start-up has placed the window.
  bool SnapToWorkArea() override;
  // The main window's place and size into `settings` (WindowMetrics);
  // nothing before start-up has placed it.
  void TakePlacement(Settings& settings) const;
  // The start timer, the first showing and WM_COPYDATA.
  bool WindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void StatisticsReset(int monitorCommand) override;

  // The list pages, for the program's tests.
  ListPages& Pages() { return *pages_; }
  void OpenWebUpdate() override;
  void OpenProcessWatch() override;

  // The process watch window once opened, null before.
  Tpprocwin* ProcessWatch() { return processWatch_.get(); }

  // StatusSink: the initialization-details box.
  void WriteStatusLine(StatusStyle style, const std::string& text) override;

 private:
  // The adapters of the windows (windowhost.cc; the list pages' in
  // windowhost_lists.cc).
  class PreferencesLink;
  class ProcessWatchLink;
  class WebUpdateLink;
  class ListPagesLink;
  // The list pages' adapter, made on first use; it lives in windowhost_lists.cc.
  struct DropListPagesLink {
    void operator()(ListPagesLink* link) const;
  };
  ListPageActions& ListPagesActions();
  // The web update window's date and time text.
  static std::string Now();
  // `FillPreferences` from the scanner's settings and the language folder.
  void FillPreferences();
  // A language file was loaded: every open window of the scanner takes the
  // new texts at once.
  void RetranslateWindows();

  // True while nobody can answer a window the program raises itself (a
  // question, the progress window): silent or started by itself.
  bool NobodyWatches() const;
  // True while no window can be shown at all: no main window, or silent.
  // Only then are the windows the user asks for (the preferences, the log
  // window, an archive's contents, details, the folder selection) refused:
  // a run the explorer verb started shows its windows and keeps them.
  bool NobodySees() const;
  void Splash(const std::string& text);
  CoreState MakeState() const;
  void RefreshState();
  // The drive and folder selection window, modal to `owner`, for `folders`
  // ("Proceed" replaces them with the ticked folders).
  void RunFolderWindow(HWND owner, std::vector<std::string>& folders);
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

  // The running monitor: paused around a change it would otherwise undo,
  // told to reload its settings; nothing is sent when none runs.
  class RunningMonitor : public MonitorLink {
   public:
    explicit RunningMonitor(WindowHost& host) : host_(host) {}
    bool Running() override;
    void Pause() override;
    void Resume() override;
    void Reload() override;

   private:
    WindowHost& host_;
  };

  // The scanning page gets what the scan reported since the last pump.
  void Flush();
  // The list pages' rows and the operations their commands start
  // (windowhost_lists.cc).
  void BuildResults();
  void BuildIgnoreList();
  // The result view's check marks handed to the scanner before a list operation.
  void PassChecks();
  // Removal, quarantine or ignoring of the checked results; removal pauses a
  // running monitor around it.
  bool RunResultOperation(ListOperation operation);
  // Whether a list operation runs: another one waits for its end.
  bool ListOperationRunning() const;
  void ListOperationCommand(MainPage page, int command);
  void QuarantineCommandOn(QuarantineCommand command, int shown);
  void RemoveCheckedIgnoreEntries();
  void MarkResults();
  // The plug-in list and the "Extensions" menu, built once at start-up.
  void LoadPluginCatalog();
  // The web update window: shown modally, or hidden for the silent check at start-up.
  void WebUpdateWindow(bool silent);
  std::string PluginFolder() const { return programFolder_ + "Plugins\\"; }

  const FileSystem& fs_;
  std::string programFolder_;
  Scanner* scanner_ = nullptr;
  UnattendedHost unattended_;
  ScannerSkin skin_;
  // The adapters outlive the windows they serve.
  std::unique_ptr<ListPagesLink, DropListPagesLink> listsLink_;
  std::unique_ptr<ProcessWatchLink> processWatchLink_;
  std::unique_ptr<WebUpdateLink> webUpdateLink_;
  std::unique_ptr<TORVCore> core_;
  std::unique_ptr<Torv6splash> splash_;
  std::unique_ptr<HintWindow> hint_;
  std::unique_ptr<ProgressWindow> progress_;
  std::unique_ptr<PreferencesLink> prefsLink_;
  std::unique_ptr<Tprefform> prefs_;
  ArchiveListing quarantine_;
  std::unique_ptr<ListPages> pages_;
  PluginCatalog plugins_;
  PluginPage pluginPage_{plugins_};
  std::unique_ptr<Tpprocwin> processWatch_;
  RunningMonitor monitor_{*this};
  // The monitor of our own folder; a window of its class from elsewhere is
  // neither told anything nor waited for.
  ProgramLink monitorLink_{programFolder_, kMonitorWindowClass, kMonitorProgramName};
  bool monitorPaused_ = false;  // our pause holds, renewed while it does
  DWORD monitorPausedAt_ = 0;
  bool firstShow_ = true;
  bool placed_ = false;  // the start-up placement is done
  // The last web update check found a newer reference file it did not install.
  bool newerReferenceOnServer_ = false;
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
