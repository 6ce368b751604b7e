#include "ui/host/windowhost.h"

#include <mmsystem.h>
#include <shellapi.h>

#include <algorithm>

#include "base/text.h"
#include "core/ipcmessage.h"
#include "core/tbot.h"
#include "platform/desktop.h"
#include "platform/library.h"
#include "platform/net/http.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "scan/findinfile.h"
#include "ui/model/language.h"
#include "ui/model/smallwindows.h"
#include "systemtools/systemtools.h"

namespace orv::win {
namespace {

// The engine may ask for a pump after every file; the window is served at
// most this often, which keeps the gap well under what a person notices.
constexpr DWORD kPumpInterval = 8;
constexpr UINT_PTR kStartTimer = 1;
// The monitor's requests: its settings page after 50 ms, its state on the
// status page after 150 ms.
constexpr UINT_PTR kMonitorSettingsTimer = 2;
constexpr UINT_PTR kMonitorStateTimer = 3;
constexpr UINT_PTR kFirstShowMessage = WM_APP + 1;

// The log window: a title line and the lines of the scan log, read only.
class LogWindow : public Window {
 public:
  explicit LogWindow(const ColorSet& colors) { SetColors(colors); }
  bool Open(HWND owner, const std::string& caption, const std::string& title,
            const std::vector<std::string>& lines) {
    if (!CreateWindowAt(caption, WS_OVERLAPPEDWINDOW, 0, CentredOn(owner, 620, 460), owner)) return false;
    const SIZE client = ClientSize();
    text_ = &Add<RichEdit>();
    text_->Create(*this, 10, PixelRect{0, 0, client.cx, client.cy});
    text_->AppendLine(title, Rgb(Colors()[SkinColor::FontSectionHeadline]), true, 12);
    std::string all;
    for (const std::string& line : lines) all += line + "\r\n";
    text_->AppendLine(all, RGB(0, 0, 0), false, 8);
    ShowWindow(hwnd_, SW_SHOW);
    return true;
  }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SIZE && text_ != nullptr) {
      text_->Move(PixelRect{0, 0, LOWORD(lParam), HIWORD(lParam)});
      return 0;
    }
    return Window::OnMessage(message, wParam, lParam);
  }

 private:
  RichEdit* text_ = nullptr;
};



// The settings with the web update window's fields: the proxy, and its two
// check boxes in the tweak options (and the preferences' marks of them).
Settings WithFields(Settings settings, const WebUpdateFields& fields) {
  settings.useProxy = fields.useProxy;
  settings.proxyAddr = fields.proxyAddr;
  settings.proxyPort = fields.proxyPort;
  settings.options.tweak[kTweakBackupReference] = fields.backupReference;
  settings.options.tweak[kTweakQuietUpdate] = fields.suppressDialogs;
  settings.backupReferenceBox = fields.backupReference;
  settings.quietUpdateBox = fields.suppressDialogs;
  settings.tweakMarks[kTweakBackupReference] = fields.backupReference;
  settings.tweakMarks[kTweakQuietUpdate] = fields.suppressDialogs;
  return settings;
}

}  // namespace

// What the preferences window asks of the program: the scanner's settings,
// its reference file, the language texts, the monitor.
class WindowHost::PreferencesLink : public PrefActions {
 public:
  explicit PreferencesLink(WindowHost& host) : host_(host) {}

  void Apply(const PrefValues& values, const std::string& languageItem) override {
    Scanner& scanner = *host_.scanner_;
    const FileSystem& fs = host_.fs_;
    Settings settings = scanner.settings();
    ReadPreferences(values, fs.DirectoryExists(values.logFolder), host_.programFolder_, settings);
    // The language chosen is in force at once.
    settings.langFile = ChosenLanguageFile(fs, LanguageFolder(), languageItem);
    // Saving writes the window's place as it is now, not as it was at start.
    host_.TakePlacement(settings);
    TextTable texts;
    (void)LoadLanguageFile(fs, settings.langFile, TextProgram::Scanner, texts);
    scanner.SetTexts(texts);
    host_.RetranslateWindows();
    scanner.ConfirmPreferences(settings, host_.monitor_);
    host_.RefreshState();
  }
  void GuardLevelChanged(int level) override { host_.scanner_->SetGuardLevel(level); }
  void LogFolderPicked(const std::string& folder) override { host_.scanner_->SetLogFolder(folder); }
  void KeyvistaPicked(const std::string& path) override { host_.scanner_->SetKeyvistaPath(path); }
  void ReferencePicked(const std::string& path) override {
    if (!host_.scanner_->ChangeReferenceFile(path)) return;
    // The status page shows the load; what the window held unsaved gives
    // way to the stored settings.
    host_.RefreshState();
    host_.FillPreferences();
  }
  void SelectFolders(HWND owner, std::vector<std::string>& folders) override {
    host_.RunFolderWindow(owner, folders);
  }
  void ShowHelp(const std::string& topic) override { host_.ShowHelp(topic); }

  std::string LanguageFolder() const { return host_.programFolder_ + "Lang\\"; }

 private:
  WindowHost& host_;
};

// What the process watch window asks of the program: the examination
// against the reference objects identified by content with its progress
// window, the alert sound, the extensions on a file, the manual and help.
class WindowHost::ProcessWatchLink : public ProcessWatchActions {
 public:
  explicit ProcessWatchLink(WindowHost& host) : host_(host) {}

  bool IsKnownTarget(const std::string& path) override {
    TACFindinfile files(MachineFileSystem(), MachineSystem(), [] { win::ProcessEvents(); }, [] { return false; });
    return IsContentTarget(files, host_.scanner_->lists().contents, path);
  }
  bool Ask(const std::string& question) override {
    return ShowMessageWindow(Owner(), MessageKind::Question, question, host_.scanner_->texts(),
                             host_.skin_.colors) == MessageResult::Ok;
  }
  bool PlayAlertSound() override {
    const Settings& s = host_.scanner_->settings();
    if (!s.options.Tweak(kTweakAlertSound) || s.waveFile.empty() || !host_.fs_.FileExists(s.waveFile)) return false;
    return PlaySoundA(s.waveFile.c_str(), nullptr, SND_ASYNC | SND_FILENAME | SND_NODEFAULT) != FALSE;
  }
  void RunExtension(int tag, const std::string& path) override {
    // A record of type File for the path, only for this run.
    const tbot record = FileObjectOf(path);
    (void)orv::RunExtension(host_.plugins_, tag, MachineLibraryLoader(), &record);
  }
  void ShowHelp(const std::string& topic) override { host_.ShowHelp(topic); }
  void ShowProperties(const std::string& path) override {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_INVOKEIDLIST;
    info.hwnd = Owner();
    info.lpVerb = "properties";
    info.lpFile = path.c_str();
    info.nShow = SW_SHOW;
    (void)ShellExecuteExA(&info);
  }
  void OpenFolder(const std::string& path) override {
    ShellExecuteA(host_.MainWindow(), "explore", FolderOfPath(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
  void OpenManual() override { host_.OpenManual(); }
  bool ProgressSuppressed() override { return host_.scanner_->settings().options.Tweak(kTweakNoProgressBar); }
  void OpenProgress(int parts, const std::string& header) override {
    host_.ProgressOpen(parts, true);
    host_.ProgressCaption(header);
  }
  void StepProgress() override { host_.ProgressStep(); }
  void CloseProgress() override { host_.ProgressClose(); }
  void ShowWarning(const std::string& text) override { host_.ShowMessage(MessageKind::Warning, text); }

 private:
  // The process watch window once it is open, else the main window.
  HWND Owner() const { return host_.processWatch_ ? host_.processWatch_->Handle() : host_.MainWindow(); }

  WindowHost& host_;
};

// What the web update window asks of the program: the run with the
// scanner's settings and the window's fields, the initialization-details
// box, the proxy settings kept on closing.
class WindowHost::WebUpdateLink : public WebUpdateActions {
 public:
  explicit WebUpdateLink(WindowHost& host) : host_(host) {}

  WebUpdateRun Run(bool silent, const WebUpdateFields& fields, ProgressObserver& observer,
                   WebUpdateLog& log) override {
    Scanner& scanner = *host_.scanner_;
    scanner.ApplySettings(WithFields(scanner.settings(), fields));
    const WebUpdateRun run = scanner.WebUpdate(silent, MachineHttpClient(), observer, host_, log);
    // The status page tells of a newer reference file the run left on the server.
    host_.newerReferenceOnServer_ = run.newerAvailable && !run.installed;
    return run;
  }
  StatusSink& InfoBox() override { return host_; }
  std::string Now() override { return WindowHost::Now(); }
  std::string ReferenceNumber() override { return host_.scanner_->lists().referenceNumber; }
  void ShowHelp(const std::string& topic) override { host_.ShowHelp(topic); }
  void OpenAddress(const std::string& url) override {
    if (IsWebAddress(url)) ShellExecuteA(host_.MainWindow(), "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
  void SendMonitorEvent(const std::string& text) override { host_.SendMonitorEvent(text); }
  void Closing(const WebUpdateFields& fields) override {
    // The proxy settings go into "prefs.ini" as well.
    Scanner& scanner = *host_.scanner_;
    scanner.ApplySettings(WithFields(scanner.settings(), fields));
    scanner.SaveProxySettings();
  }

 private:
  WindowHost& host_;
};

std::string WindowHost::Now() {
  const System& system = MachineSystem();
  const DateTime now = system.LocalNow();
  return system.ShortDateText(now) + " " + system.LongTimeText(now);
}

WindowHost::WindowHost(const FileSystem& fs, std::string programFolder)
    : fs_(fs),
      programFolder_(std::move(programFolder)),
      processWatchLink_(std::make_unique<ProcessWatchLink>(*this)),
      webUpdateLink_(std::make_unique<WebUpdateLink>(*this)) {}

WindowHost::~WindowHost() {
  prefs_.reset();  // its window goes before the main window it belongs to
}

void WindowHost::Attach(Scanner& scanner) {
  scanner_ = &scanner;
  scanner.SetStatusSink(this);
  ListPages::Hooks hooks;
  hooks.operation = [this](MainPage page, int command, int) { ListOperationCommand(page, command); };
  hooks.message = [this](MessageKind kind, const std::string& text) { ShowMessage(kind, text); };
  hooks.help = [this](const std::string& topic) { ShowHelp(topic); };
  hooks.manual = [this] { OpenManual(); };
  hooks.extensions = [this] { return core_ ? core_->ExtensionsMenu() : nullptr; };
  hooks.objectFacts = [this](const tbot& object, const std::string& vendor) {
    SystemTools tools(MachineSystem(), MachineFileSystem(), MachineRegistry(), MachineShell(), MachineDesktop(),
                      MachineProcesses(), scanner_->texts());
    return ReadObjectFacts(tools, MachineSystem(), fs_, programFolder_, object, vendor);
  };
  pages_ = std::make_unique<ListPages>(scanner.texts(), skin_.colors, std::move(hooks));
  scanner.SetMonitor(&monitor_);
  scanner.SetMonitor(&monitor_);
}

bool WindowHost::NobodyWatches() const { return NobodySees() || scanner_->run().AutoRun; }

bool WindowHost::NobodySees() const { return core_ == nullptr || scanner_->run().Silent; }

bool WindowHost::Start() {
  const Settings& settings = scanner_->settings();
  // A language file that is missing leaves the built-in texts in force.
  if (!settings.langFile.empty() && fs_.FileExists(settings.langFile)) {
    TextTable texts = scanner_->texts();
    (void)LoadLanguageFile(fs_, settings.langFile, TextProgram::Scanner, texts);
    scanner_->SetTexts(texts);
  }
  const RunState& run = scanner_->run();
  if (!run.Silent) skin_ = LoadScannerSkin(fs_, settings.useSkin);
  core_ = std::make_unique<TORVCore>(scanner_->texts(), skin_, *this, ListPagesActions());
  core_->EndProgramOnClose(true);
  if (!core_->Create(kMainMinWidth, kMainMinHeight)) return false;
  if (run.Silent) {
    // Nothing is shown: the loading sequence runs at once.
    firstShow_ = false;
    if (!scanner_->LoadData()) return false;
    RefreshState();
    if (scanner_->ScanPending()) SetTimer(core_->Handle(), kStartTimer, 10, nullptr);
    return true;
  }
  if (settings.options.Tweak(kTweakSplash) && !run.AutoRun) {
    splash_ = std::make_unique<Torv6splash>(skin_.colors, skin_.pictures.headerBanner);
    if (splash_->Create()) {
      splash_->Show();
      // The fade-in runs on its own timer; nothing else happens meanwhile.
      MSG msg;
      while (!splash_->FadeFinished() && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      if (splash_->Handle() != nullptr) UpdateWindow(splash_->Handle());
    } else {
      splash_.reset();
    }
  }
  // Placement: the stored one when positions are remembered, else centred;
  // either way kept on the screen.
  const WindowBounds stored{settings.mainX, settings.mainY, settings.mainW, settings.mainH};
  const WindowBounds b = StartPlacement(settings.options.Tweak(kTweakRememberPositions), stored,
                                        GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  SetWindowPos(core_->Handle(), nullptr, b.x, b.y, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
  // From here on a move may snap to the work area's edges.
  placed_ = true;
  ShowWindow(core_->Handle(), SW_SHOW);
  UpdateWindow(core_->Handle());
  // The loading sequence follows the first showing, once the window has painted.
  PostMessageA(core_->Handle(), UINT(kFirstShowMessage), 0, 0);
  return true;
}

void WindowHost::Splash(const std::string& text) {
  if (splash_ && !splash_->Closed()) splash_->SetStatus(text);
}

void WindowHost::FirstShow() {
  if (!firstShow_) return;
  firstShow_ = false;
  if (core_->PageShown() != MainPage::Status) core_->ShowPage(MainPage::Status);
  Splash("Loading reference-file..");
  // A failed load only closes a run without windows, which never gets here.
  (void)scanner_->LoadData();
  Splash("Loading preferences..");
  if (scanner_->lists().ignore.Count() > 0) Splash("Loading ignorelist..");
  LoadPluginCatalog();
  SetFocus(core_->ControlAt(TORVCore::kWizardMainId).Handle());
  if (skin_.inUse) {
    Splash("Applying Skin..");
    InvalidateRect(core_->Handle(), nullptr, TRUE);
  }
  Splash("Initializing data..");
  if (splash_) splash_->StartCloseTimer();
  // The status page takes what was loaded with the quarantine's listing.
  QuarantineListChanged(scanner_->ListQuarantine());
  // The automatic check for a newer reference file, unless a folder from
  // the shell is to be scanned.
  const RunState& run = scanner_->run();
  if (scanner_->settings().options.Tweak(kTweakUpdateAtStart) && !run.PathScan && !run.AutoRun)
    WebUpdateWindow(true);
  if (scanner_->ScanPending()) SetTimer(core_->Handle(), kStartTimer, 10, nullptr);
}

void WindowHost::LoadPluginCatalog() {
  const Settings& s = scanner_->settings();
  PluginSettings settings;
  settings.skipPlugins = s.skipPlugins != 0;
  settings.noShowExtensions = s.noShowExtensions != 0;
  plugins_ = LoadPlugins(fs_, MachineLibraryLoader(), PluginFolder(), settings,
                         [this](const std::string& text) { Splash(text); });
  pluginPage_ = PluginPage(plugins_);
  std::vector<TORVCore::ExtensionEntry> entries;
  for (const ExtensionMenuEntry& entry : plugins_.menu) entries.push_back({entry.caption, entry.tag});
  core_->SetExtensions(entries);
  if (processWatch_) {
    std::vector<Tpprocwin::ExtensionEntry> watchEntries;
    for (const ExtensionMenuEntry& entry : plugins_.menu) watchEntries.push_back({entry.caption, entry.tag});
    processWatch_->SetExtensions(watchEntries);
  }
}

void WindowHost::WebUpdateWindow(bool silent) {
  const Settings& s = scanner_->settings();
  WebUpdateFields fields;
  fields.useProxy = s.useProxy;
  fields.proxyAddr = s.proxyAddr;
  fields.proxyPort = s.proxyPort;
  fields.backupReference = s.options.Tweak(kTweakBackupReference);
  fields.suppressDialogs = s.options.Tweak(kTweakQuietUpdate);
  Twebform window(scanner_->texts(), skin_.colors, *webUpdateLink_, fields, scanner_->lists().referenceNumber, Now());
  if (!window.Create(MainWindow())) return;
  if (silent) {
    (void)window.RunSilent();
  } else {
    ShowWindow(window.Handle(), SW_SHOW);
    RunModal(window, MainWindow(), [] { return false; });
  }
  (void)scanner_->SaveWebUpdateLog(window.Log());
  // Every run may change the status display's form (outdated or not).
  RefreshState();
}

CoreState WindowHost::MakeState() const {
  const Settings& s = scanner_->settings();
  const ObjectLists& lists = scanner_->lists();
  CoreState state;
  state.statusForm = StatusFormOf(lists.referenceFailed, newerReferenceOnServer_, false);
  state.referenceNumber = lists.referenceNumber;
  state.statistics.lastScan = s.lastScan;
  state.statistics.objectsRemoved = s.objectsRemoved;
  state.statistics.scansTotal = s.scansTotal;
  state.statistics.ignoreListEntries = lists.ignore.Count();
  state.statistics.quarantinedObjects = quarantine_.total;
  state.statistics.monitorRunning = monitorLink_.Find() != nullptr;
  state.keepSessionEventLog = s.options.Tweak(kTweakKeepEventLog);
  state.lastScanMode = s.lastScanMode;
  state.lastDeepScan = s.lastDeepScan;
  state.prerequisites.customPathsEmpty = s.scanPaths.empty();
  state.prerequisites.selectedPathsEmpty = s.singleScanPaths.empty();
  state.prerequisites.scanProcesses = s.options.Pref(kPrefScanProcesses);
  state.prerequisites.scanRegistry = s.options.Pref(kPrefScanRegistry);
  state.prerequisites.deepScanRegistry = s.options.Pref(kPrefDeepScanRegistry);
  state.prerequisites.scanFavorites = s.options.Pref(kPrefScanFavorites);
  return state;
}

void WindowHost::RunFolderWindow(HWND owner, std::vector<std::string>& folders) {
  FolderWindow window(scanner_->texts(), skin_.colors, folders);
  if (!window.Open(owner)) return;
  RunModal(window, owner, [&window] { return window.Closed(); });
}

void WindowHost::SelectFolders() {
  if (NobodySees()) return;
  std::vector<std::string> folders = scanner_->settings().singleScanPaths;
  RunFolderWindow(MainWindow(), folders);
  scanner_->SetSelectedPaths(folders);
  RefreshState();
}

void WindowHost::RefreshState() {
  if (core_) core_->SetState(MakeState());
}

bool WindowHost::PreTranslate(const MSG& msg) {
  if (!core_ || core_->Handle() == nullptr) return false;
  return core_->PreTranslate(msg);
}

bool WindowHost::WindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_TIMER && wParam == kStartTimer) {
    KillTimer(core_->Handle(), kStartTimer);
    RunScanVerb([this] { scanner_->StartScan(); });
    return true;
  }
  if (message == WM_TIMER && wParam == kMonitorSettingsTimer) {
    KillTimer(core_->Handle(), kMonitorSettingsTimer);
    OpenPreferences(int(PrefPage::Kestrin));
    return true;
  }
  if (message == WM_TIMER && wParam == kMonitorStateTimer) {
    KillTimer(core_->Handle(), kMonitorStateTimer);
    RefreshState();
    return true;
  }
  if (message == kFirstShowMessage) {
    FirstShow();
    return true;
  }
  if (message == kScannerRestoreMessage) {
    BringToFront();
    return true;
  }
  if (message == WM_COPYDATA) {
    result = CopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    return true;
  }
  return false;
}

bool WindowHost::SnapToWorkArea() { return placed_ && scanner_->settings().options.Tweak(kTweakSnapWindows); }

void WindowHost::TakePlacement(Settings& settings) const {
  // A minimized or maximized window gives its normal place.
  HWND main = MainWindow();
  if (main == nullptr || !placed_) return;
  RECT r{};
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if ((IsIconic(main) || IsZoomed(main)) && GetWindowPlacement(main, &placement)) {
    // The normal place is in work-area co-ordinates.
    RECT work{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) work = RECT{};
    r = placement.rcNormalPosition;
    OffsetRect(&r, work.left, work.top);
  } else if (!GetWindowRect(main, &r)) {
    return;
  }
  settings.mainX = r.left;
  settings.mainY = r.top;
  settings.mainW = r.right - r.left;
  settings.mainH = r.bottom - r.top;
}

void WindowHost::WindowClosing() {
  // The place and size the next start restores; written only while
  // "Remember window positions" is on.
  if (scanner_ == nullptr) return;
  Settings settings = scanner_->settings();
  TakePlacement(settings);
  scanner_->ApplySettings(settings);
}

void WindowHost::BringToFront() {
  HWND main = MainWindow();
  if (main == nullptr) return;
  ShowWindow(main, IsIconic(main) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(main);
  BringWindowToTop(main);
}

LRESULT WindowHost::CopyData(HWND sender, const COPYDATASTRUCT* data) {
  if (data == nullptr || sender == nullptr || !IsWindow(sender)) return 1;
  DWORD processId = 0;
  GetWindowThreadProcessId(sender, &processId);
  const auto identifier = static_cast<uint32_t>(data->dwData);
  // Commands are taken only from our own programs: anyone else could
  // otherwise bring the window up or start a scan with one message.
  if (processId == 0 || !scanner_->TrustsSender(identifier, processId)) return 1;
  const std::string text = CopyDataText(data->lpData, data->cbData);
  ScannerCommand command;
  if (ReadScannerCommand(IpcMessage{identifier, text}, command)) {
    switch (command) {
      case ScannerCommand::kOpen: BringToFront(); break;
      case ScannerCommand::kOpenMonitorSettings:
        BringToFront();
        SetTimer(core_->Handle(), kMonitorSettingsTimer, 50, nullptr);
        break;
      case ScannerCommand::kMonitorStateChanged:
        SetTimer(core_->Handle(), kMonitorStateTimer, 150, nullptr);
        break;
    }
    return 1;
  }
  if (identifier == kAccessBlockCount) {
    (void)scanner_->HandleCopyData(identifier, text);
    RefreshState();  // the total-scans figure shown again
    return 1;
  }
  // A scan forwarded while the splash fades in comes before the first
  // showing: the loading sequence runs first.
  if (!Loaded()) FirstShow();
  // A path scan forwarded by a second start shows the window it runs in:
  // restored when minimized and brought to the front.
  ForwardedScan forwarded;
  if (ReadForwardedScan(IpcMessage{identifier, text}, forwarded) && !scanner_->scanBusy() && !NobodySees())
    BringToFront();
  int answer = 1;
  RunScanVerb([&] { answer = scanner_->HandleCopyData(static_cast<uint32_t>(data->dwData), text); });
  return answer;
}

template <class Verb>
void WindowHost::RunScanVerb(Verb verb) {
  verb();
  CloseIfAsked();
}

void WindowHost::CloseIfAsked() {
  // A verb that arrived while a scan ran (a forwarded path) leaves the
  // close to the scan's own end.
  if (scanner_->scanBusy()) return;
  if ((closeRequested_ || closePending_) && core_ && core_->Handle() != nullptr) {
    closeRequested_ = closePending_ = false;
    DestroyWindow(core_->Handle());
  }
}

void WindowHost::AfterException() {
  if (scanner_ != nullptr && scanner_->Unattended() && core_ && core_->Handle() != nullptr)
    DestroyWindow(core_->Handle());
}

// --- ProgressObserver ------------------------------------------------------

bool WindowHost::ProcessEvents() {
  const DWORD now = GetTickCount();
  if (now - lastPump_ < kPumpInterval) return stopRequested_;
  lastPump_ = now;
  Flush();
  win::ProcessEvents();
  // A pause the monitor would end by itself is sent again while it holds.
  if (monitorPaused_ && PauseDueForRenewal(monitorPausedAt_, now)) monitor_.Pause();
  // The window went while the scan ran: nobody is left to wait for it.
  if (!core_ || core_->Handle() == nullptr) stopRequested_ = true;
  return stopRequested_;
}

void WindowHost::Flush() {
  if (!core_ || core_->Handle() == nullptr) return;
  if (statusDirty_) core_->SetScanStatus(status_);
  if (operationDirty_) core_->SetOperation(operation_);
  if (figuresDirty_) core_->SetFigures(figures_);
  if (progressDirty_) core_->SetScanProgress(progressPosition_, progressTotal_);
  statusDirty_ = operationDirty_ = figuresDirty_ = progressDirty_ = false;
}

// The scan may report after every file; the page takes the latest at the
// next pump, so that painting never slows the scan down.
void WindowHost::StatusLine(const std::string& text) {
  status_ = text;
  statusDirty_ = true;
}

void WindowHost::ProgressLine(const std::string& text) {
  operation_ = text;
  operationDirty_ = true;
}

void WindowHost::ShowCounters(const ScanCounters& c) {
  ScanFigures& f = figures_;
  f.runningProcesses = c.RunningProcesses;
  f.processesFound = c.ProcessesFound;
  f.keysFound = c.KeysFound;
  f.valuesFound = c.ValuesFound;
  f.filesFound = c.FilesFound;
  f.foldersFound = c.FoldersFound;
  f.ignored = c.IgnoredCount;
  f.scanned = c.ScannedCount;
  figuresDirty_ = true;
}

void WindowHost::ProgressBarStart(int parts) {
  progressTotal_ = parts, progressPosition_ = 0;
  progressDirty_ = true;
}

void WindowHost::ProgressBarStep() {
  ++progressPosition_;
  progressDirty_ = true;
}

void WindowHost::ProgressBarHide() {
  progressTotal_ = progressPosition_ = 0;
  progressDirty_ = true;
}

void WindowHost::ProgressOpen(int parts, bool visible) {
  progress_.reset();
  if (!visible || NobodyWatches()) return;
  progress_ = std::make_unique<ProgressWindow>(skin_.colors);
  if (!progress_->Create(MainWindow())) {
    progress_.reset();
    return;
  }
  progress_->SetTotal(parts);
  progress_->Show();
}

void WindowHost::ProgressCaption(const std::string& text) {
  if (progress_) progress_->SetHeader(text);
}

void WindowHost::ProgressStep() {
  if (progress_) progress_->Advance();
}

void WindowHost::ProgressClose() { progress_.reset(); }

void WindowHost::ScanControls(bool scanning) {
  if (!core_) return;
  if (scanning) {
    stopRequested_ = false;
    lastPump_ = GetTickCount();
    statusDirty_ = operationDirty_ = progressDirty_ = false;
    if (!core_->Wizard().Scanning()) core_->ScanStarted();
    return;
  }
  Flush();
  BuildResults();
  if (core_->Wizard().Scanning())
    core_->ScanEnded(scanner_->run().StopFlag != 0, size_t(scanner_->lists().result.Count()));
  RefreshState();
}

void WindowHost::ShowResultPage() {
  if (!core_) return;
  Flush();
  BuildResults();
  core_->ShowResults(size_t(scanner_->lists().result.Count()));
}

void WindowHost::ReturnToStatusPage() {
  if (!core_) return;
  Flush();
  RefreshState();
  core_->ResetToStatusPage();
}

void WindowHost::RefreshResultView() {
  BuildResults();
  if (core_) core_->RefreshList();
}

void WindowHost::QuarantineListChanged(const ArchiveListing& listing) {
  quarantine_ = listing;
  std::vector<QuarantineRow> rows;
  rows.reserve(listing.entries.size());
  for (const ArchiveEntry& e : listing.entries) rows.push_back({e.fileName, e.sizeText, e.created, e.objects});
  pages_->FillQuarantine(std::move(rows));
  if (!core_) return;
  RefreshState();
  core_->RefreshList();
}

void WindowHost::LogSaved(const std::string& path) { unattended_.LogSaved(path); }

void WindowHost::CloseProgram() { closeRequested_ = true; }

void WindowHost::SendMonitorEvent(const std::string& text) {
  HWND monitor = monitorLink_.Find();
  if (monitor == nullptr) return;  // the monitor is never started for an event
  const IpcMessage message = MonitorEventMessage(text);
  // Our window goes in wParam: the monitor takes events only from us.
  (void)monitorLink_.Send(monitor, MainWindow(), message.identifier, message.text);
}

bool WindowHost::SendMonitorCommand(MonitorCommand command, bool start) {
  HWND monitor = monitorLink_.Find();
  if (monitor == nullptr && start && monitorLink_.Start()) {
    if (HWND main = MainWindow()) UpdateWindow(main);
    win::ProcessEvents();
    Sleep(20);
    monitor = monitorLink_.Find();
  }
  bool sent = false;
  if (monitor != nullptr) {
    const IpcMessage message = MonitorCommandMessage(command);
    sent = monitorLink_.Send(monitor, MainWindow(), message.identifier, message.text);
  }
  win::ProcessEvents();
  return sent;
}

void WindowHost::RunningMonitor::Pause() {
  // A monitor that is gone is not asked again.
  host_.monitorPaused_ = host_.SendMonitorCommand(MonitorCommand::kPause, false);
  if (!host_.monitorPaused_) return;
  host_.monitorPausedAt_ = GetTickCount();
  Sleep(10);
}

void WindowHost::RunningMonitor::Resume() {
  host_.monitorPaused_ = false;
  (void)host_.SendMonitorCommand(MonitorCommand::kResume, false);
}

bool WindowHost::RunningMonitor::Running() { return host_.monitorLink_.Find() != nullptr; }

void WindowHost::RunningMonitor::Reload() { (void)host_.SendMonitorCommand(MonitorCommand::kReload, false); }

// --- UserPrompt -------------------------------------------------------------

bool WindowHost::ShowMessage(MessageKind kind, const std::string& text) {
  if (NobodyWatches()) return unattended_.ShowMessage(kind, text);
  return ShowMessageWindow(MainWindow(), kind, text, scanner_->texts(), skin_.colors) == MessageResult::Ok;
}

std::string WindowHost::AskArchiveName() {
  if (NobodyWatches()) return unattended_.AskArchiveName();
  // The archive is named by the file chosen; its folder and extension are the program's.
  std::string path = AskSaveFile(MainWindow(), "Quarantine", "Quarantine archive (*.bckp)\0*.bckp\0", "bckp");
  const size_t slash = path.find_last_of("\\/");
  if (slash != std::string::npos) path.erase(0, slash + 1);
  if (path.size() > 5 && _stricmp(path.c_str() + path.size() - 5, ".bckp") == 0) path.resize(path.size() - 5);
  return path;
}

bool WindowHost::ConfirmList(const std::string& text, const std::vector<std::string>& items) {
  if (NobodyWatches()) return unattended_.ConfirmList(text, items);
  std::string list;
  for (const std::string& item : items) list += item + "\r\n";
  return ShowMessageWindow(MainWindow(), MessageKind::ListQuestion, text, scanner_->texts(), skin_.colors,
                           list) == MessageResult::Ok;
}

void WindowHost::ShowLog(const std::string& caption, const std::string& title,
                         const std::vector<std::string>& lines) {
  if (NobodySees()) return;
  LogWindow window(skin_.colors);
  if (!window.Open(MainWindow(), caption, title, lines)) return;
  RunModal(window, MainWindow(), [] { return false; });
}

// --- CoreActions ------------------------------------------------------------

void WindowHost::StartScan(int scanMode) {
  Settings settings = scanner_->settings();
  settings.lastDeepScan = core_->State().lastDeepScan;
  scanner_->ApplySettings(settings);
  scanner_->SetInDepthBox(settings.lastDeepScan);
  RunScanVerb([&] { scanner_->Scan(static_cast<ScanMode>(scanMode)); });
  if (core_ && core_->Handle() != nullptr && core_->Wizard().Scanning())
    core_->ScanEnded(scanner_->run().StopFlag != 0, size_t(scanner_->lists().result.Count()));
}

void WindowHost::AbortScan() { stopRequested_ = true; }

void WindowHost::Perform(WizardCommand command) {
  switch (command) {
    case WizardCommand::RemoveChecked: {
      const bool done = RunResultOperation(ListOperation::kRemove);
      RefreshState();
      if (core_->RemovalEnded(done, scanner_->run(), scanner_->settings().doAutoClose))
        DestroyWindow(core_->Handle());
      break;
    }
    case WizardCommand::QuarantineChecked:
      (void)RunResultOperation(ListOperation::kQuarantine);
      break;
    case WizardCommand::ShowLog: {
      const TextTable& t = scanner_->texts();
      std::vector<std::string> lines(scanner_->log().begin(), scanner_->log().end());
      ShowLog(t.Get(TextSection::Core, 1311), t.Get(TextSection::Core, 1058), lines);
      break;
    }
    case WizardCommand::RemoveFromIgnoreList:
      RemoveCheckedIgnoreEntries();
      break;
    case WizardCommand::RestoreArchive:
      QuarantineCommandOn(QuarantineCommand::kRestore, core_->SelectedRow(MainPage::Quarantine));
      break;
    case WizardCommand::DeleteArchive:
      QuarantineCommandOn(QuarantineCommand::kDelete, core_->SelectedRow(MainPage::Quarantine));
      break;
    case WizardCommand::ShowArchiveContents:
      QuarantineCommandOn(QuarantineCommand::kView, core_->SelectedRow(MainPage::Quarantine));
      break;
    case WizardCommand::RunPlugin: {
      // Errors of a plug-in run from the list reach the program's handler.
      const int entry = pluginPage_.EntryAt(core_->SelectedRow(MainPage::Plugins));
      (void)RunListedPlugin(plugins_, entry, MachineLibraryLoader(), PluginFolder(),
                            scanner_->settings().options.Pref(kPrefSafeMode), *this);
      break;
    }
    default:
      break;
  }
}

void WindowHost::FillPreferences() {
  if (!prefs_) return;
  const std::string folder = prefsLink_->LanguageFolder();
  std::vector<FolderEntry> entries;
  (void)fs_.ListFolder(folder, entries);  // no folder: the built-in texts only
  const std::vector<std::string> languages = LanguageList(entries);
  prefs_->FillPreferences(scanner_->settings(), languages,
                          CurrentLanguageIndex(languages, scanner_->settings().langFile), folder);
}

void WindowHost::RetranslateWindows() {
  if (pages_) pages_->ApplyTexts();
  if (core_ && core_->Handle() != nullptr) core_->ApplyTexts();
  if (prefs_ && prefs_->Handle() != nullptr) prefs_->ApplyTexts();
  if (processWatch_ && processWatch_->Handle() != nullptr) processWatch_->ApplyTexts(scanner_->texts());
}

void WindowHost::OpenPreferences(int page) {
  if (NobodySees()) return;
  if (!prefs_) {
    // Made at the first opening and kept: the controls stay as they were
    // left between openings.
    prefsLink_ = std::make_unique<PreferencesLink>(*this);
    prefs_ = std::make_unique<Tprefform>(scanner_->texts(), skin_.colors, *prefsLink_);
    if (!prefs_->Create(MainWindow())) {
      prefs_.reset();
      return;
    }
    FillPreferences();
  }
  if (page >= 0) prefs_->SelectPreferencePage(page);
  prefs_->ShowModal();
}

void WindowHost::OpenManual() {
  ShellExecuteA(MainWindow(), "open", (programFolder_ + "manual.chm").c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void WindowHost::ShowHelp(const std::string& topic) {
  if (!hint_) {
    hint_ = std::make_unique<HintWindow>(skin_.colors, scanner_->settings().moveHints);
    if (!hint_->Create()) {
      hint_.reset();
      return;
    }
  }
  ShowHelpTopic(*hint_, fs_, scanner_->settings().langFile, programFolder_, topic, MainWindow());
}

bool WindowHost::AllowClose() {
  if (scanner_->scanBusy()) {
    // The scan stops at its next pump; the window goes once it has returned.
    stopRequested_ = true;
    closePending_ = true;
    return false;
  }
  return true;
}

void WindowHost::StatisticsReset(int monitorCommand) {
  Settings settings = scanner_->settings();
  settings.lastScan = "-";
  settings.scansTotal = 0;
  settings.objectsRemoved = 0;
  scanner_->ApplySettings(settings);
  RefreshState();
  // A closed monitor is not started for it.
  (void)SendMonitorCommand(static_cast<MonitorCommand>(monitorCommand), false);
}

void WindowHost::OpenMonitor() {
  (void)SendMonitorCommand(MonitorCommand::kShow, true);
  RefreshState();
}

void WindowHost::OpenWebUpdate() { WebUpdateWindow(false); }

void WindowHost::OpenProcessWatch() {
  if (!processWatch_) {
    processWatch_ = std::make_unique<Tpprocwin>(skin_.colors, *processWatchLink_);
    if (!processWatch_->Create(MainWindow())) {
      processWatch_.reset();
      return;
    }
    // A silent run keeps the built-in texts.
    if (!scanner_->run().Silent) processWatch_->ApplyTexts(scanner_->texts());
    processWatch_->SetShowIcons(scanner_->settings().showIcons > 0);
    std::vector<Tpprocwin::ExtensionEntry> entries;
    for (const ExtensionMenuEntry& entry : plugins_.menu) entries.push_back({entry.caption, entry.tag});
    processWatch_->SetExtensions(entries);
  }
  processWatch_->Show();
}

void WindowHost::WriteStatusLine(StatusStyle style, const std::string& text) {
  if (core_ && core_->Handle() != nullptr) core_->WriteStatusLine(int(style), text);
}

}  // namespace orv::win
