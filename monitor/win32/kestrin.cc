// The monitor program's window side (see kestrin.h): the main window TKSMon,
// the notification area icon, the hot keys, the guards and the window
// watcher, and the scanner's commands, carried out as MonitorState decides.
#include "monitor/win32/kestrin.h"

#include <shellapi.h>

#include <atomic>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "base/text.h"
#include "core/cmdline.h"
#include "core/inifile.h"
#include "core/ipcmessage.h"
#include "core/texttable.h"
#include "monitor/alarm.h"
#include "monitor/browserguard.h"
#include "monitor/events.h"
#include "monitor/menus.h"
#include "monitor/processguard.h"
#include "monitor/reference.h"
#include "monitor/registryguard.h"
#include "monitor/settings.h"
#include "monitor/texts.h"
#include "monitor/windowtexts.h"
#include "monitor/win32/alarmwindow.h"
#include "monitor/win32/guards.h"
#include "monitor/win32/monitorwindow.h"
#include "monitor/monitorstate.h"
#include "platform/win32/programlink.h"
#include "platform/filesystem.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/shellfolders.h"
#include "platform/system.h"
#include "platform/threads.h"
#include "ui/model/language.h"
#include "ui/model/skin.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/smallwindows.h"

namespace orv::win {
namespace {

constexpr UINT kInvoke = WM_APP + 1;         // lParam: std::function<void()>*
constexpr UINT kJoinGuard = WM_APP + 2;      // stopped guards may be drained now, and a wanted one started
constexpr UINT kTrayMessage = WM_APP + 3;    // the notification area icon's mouse messages
// The global atoms whose numbers identify the two hot keys: restore from the
// notification area, and minimize into it.
constexpr const char* kRestoreHotKeyAtom = "_ORV1";
constexpr const char* kMinimizeHotKeyAtom = "_ORV2";
static_assert(kModAlt == MOD_ALT && kModControl == MOD_CONTROL && kModShift == MOD_SHIFT && kModWin == MOD_WIN,
              "the portable modifier bits are the system's");
constexpr UINT_PTR kWatcherTimer = 2;        // the browser window watcher, every 400 ms
constexpr UINT_PTR kPauseTimer = 5;          // looks every second whether a pause has run out
// The tray icon's animation: its pictures change every 250 ms until the
// stop timer, 1500 ms after the last event that started it.
constexpr UINT_PTR kAnimationTimer = 3, kAnimationStopTimer = 4;

std::string ModulePath() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, n);
}

// EnumWindows' callback (stdcall, so no lambda): collects every top-level window.
BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

// The program file of a running process; empty when it cannot be found.
std::string ProgramOfProcess(Processes& processes, bool ntFamily, DWORD processId) {
  if (ntFamily) {
    ProcessDetails details;
    return processes.Details(processId, details) ? details.exePath : std::string();
  }
  for (const ProcessEntry& entry : processes.Snapshot())
    if (entry.processId == processId) return entry.exePath;
  return std::string();
}

}  // namespace

class Monitor : public RegistryGuardHost,
                public ProcessGuardHost,
                public win::MonitorActions,
                public MessageSink,
                public win::GuardWork {
 public:
  Monitor(HINSTANCE instance, const std::vector<std::string>& params)
      : instance_(instance),
        fs_(MachineFileSystem()),
        registry_(MachineRegistry()),
        system_(MachineSystem()),
        processes_(MachineProcesses()),
        reader_(fs_),
        programFolder_(FolderOfPath(ModulePath())),
        scanner_(programFolder_, kScannerWindowClass, kScannerProgramName) {
    switches_ = ReadMonitorSwitches(params);
  }

  bool Create();
  int Run();
  // After the message loop: the guards end, and a window still there (the
  // loop ended by WM_QUIT) is closed as at exit.
  void Finish();

  // GuardWork.
  void Invoke(const std::function<void()>& work) override {
    SendMessageA(window_, kInvoke, 0, reinterpret_cast<LPARAM>(&work));
  }
  // The allowed process list changed: the page is refilled and, while the
  // guard runs, every running process is looked at again.
  void AllowedChanged() {
    if (view_) view_->FilterChanged();
    processGuard_.SetAllowed(allowed_);
    if (guard_) RefreshProcesses([] { return false; });
  }
  void CheckGuardedKey(int index) override {
    if (KeyGuarded(guardState_, index)) CheckKey(RegistryEnv(), guardState_, snapshot_, index);
  }
  // The cookie folder changed: every new name that matches a mask is deleted.
  void CompareCookieFolder() override {
    std::vector<FolderEntry> entries;
    (void)fs_.ListFolder(cookieFolder_, entries);  // an unreadable folder lists nothing new
    entries = WatcherListing(entries);
    for (const FolderEntry& entry : AppearedEntries(cookieListing_, entries))
      if (!entry.IsFolder()) CookieFileAppeared(CookieEnvironment(), cookieFolder_, entry, reference_.cookieMasks);
    cookieListing_ = std::move(entries);
  }
  void RecheckProcesses(const std::function<bool()>& stop) override {
    processGuard_.LookAtEveryProcessAgain();
    RefreshProcesses(stop);
  }
  bool RefreshProcesses(const std::function<bool()>& stop) override {
    if (!settings_.Pref(kMonitorGuardProcesses) || reference_.processSignatures.Empty()) return true;
    ProcessGuardState state = ProcessState();
    const int allowed = allowed_.Count();
    processGuard_.RefreshProcessList(ProcessEnv(), state, stop);
    guardState_.accessBlocks = state.accessBlocks;
    if (view_ && allowed_.Count() != allowed) view_->FilterChanged();
    return processGuard_.Settled();
  }

  // RegistryGuardHost and ProcessGuardHost.
  AlarmAnswer AskAboutChange(int keyIndex, const ChangeDescription& change) override;
  AlarmAnswer AskAboutProcess(const std::string& path, const tbot& signature) override;
  void AddEvent(int32_t kind, const EventText& text) override {
    const CivilTime now = system_.LocalNow();
    events_.Add(kind, text, system_.ShortDateText(now) + " " + system_.LongTimeText(now));
    if (view_) view_->EventAdded(settings_.scrollIntoView);
    // Every kind of event animates the tray icon and, with c24, brings the
    // window up.
    Animate();
    if (settings_.Tweak(kMonitorPopUpOnEvent)) BringToFront();
  }
  void Animate() override {
    SetTimer(window_, kAnimationTimer, 250, nullptr);
    SetTimer(window_, kAnimationStopTimer, 1500, nullptr);
  }
  void RestoreWindow() override { BringToFront(); }
  void ProcessesChanged(int count, const std::string& text) override {
    if (!view_) return;
    view_->SetProcessCount(count);
    view_->SetProcessHint(text);
  }

  // The bottom bar's switches.
  void SetActive(bool active) override {
    Carry(state_.SetActive(active));
    if (!active) guardState_.active = false;
  }
  void SetAutoBlock(bool autoBlock) override { settings_.autoBlock = guardState_.autoBlock = autoBlock; }
  // "Clear event-log": with the confirmation setting only after OK.
  void ClearEvents() override {
    if (ConfirmClearEvents(settings_.Pref(kMonitorConfirm), *this, texts_)) EmptyEvents();
  }
  void ExportEvents() override {
    const ExportDialogTexts dialog = EventLogExportDialog(texts_);
    const std::string path =
        win::AskSaveFile(window_, dialog.title.c_str(), dialog.filter.c_str(), dialog.extension.c_str());
    if (!path.empty()) (void)ExportEventLog(fs_, system_, texts_, events_, path);  // failures go unreported
  }
  void RemoveAllowed(const std::vector<bool>& checked) override {
    if (RemoveCheckedAllowed(allowed_, checked, settings_.Pref(kMonitorConfirm), *this, texts_) == 0) return;
    AllowedChanged();
  }
  // MessageSink: the monitor's message window; true for OK.
  bool ShowMessage(MessageKind kind, const std::string& text) override {
    const bool visible = window_ != nullptr && IsWindowVisible(window_) && !IsIconic(window_);
    return win::ShowMonitorMessage(visible ? window_ : nullptr, kind, text, texts_, colors_, !visible) ==
           win::MessageResult::Ok;
  }
  void OpenScanner(bool settings) override {
    NotifyScanner(settings ? ScannerCommand::kOpenMonitorSettings : ScannerCommand::kOpen, true);
  }
  void ShowHelp(const std::string& topic) override {
    if (!hint_) {
      hint_ = std::make_unique<win::HintWindow>(colors_, settings_.moveHints);
      if (!hint_->Create()) {
        hint_.reset();
        return;
      }
    }
    win::ShowHelpTopic(*hint_, fs_, settings_.languageFile, programFolder_, topic, window_);
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool OnCopyData(HWND sender, const COPYDATASTRUCT& data);
  void LoadSettings();
  void RegisterHotKeys();
  void UnregisterHotKeys();
  void MinimizeToTray();
  void PrepareGuards();
  void StartGuards();
  void StopGuards();
  void DrainStoppedGuards();
  void StartCookieGuard();
  // Carries out the steps of MonitorState, in their order.
  void Carry(uint32_t steps);
  bool Paused() const { return state_.Paused(); }
  void WatchWindows();
  std::string OwnerFile(HWND window);
  CookieEnv CookieEnvironment() {
    return CookieEnv{fs_, texts_, [this](int32_t kind, const EventText& text) { AddEvent(kind, text); }};
  }
  std::string AlarmTime() { return system_.LongTimeText(system_.LocalNow()); }
  void Close();
  void EndMonitor();
  void EmptyEvents();
  void NotifyScanner(ScannerCommand command, bool start);
  void SetTray(bool add, DWORD change = 0);
  void TrayMenu();
  void Snap(WINDOWPOS& pos);
  void BringToFront();
  void ApplyStayOnTop();
  RegistryGuardEnv RegistryEnv() { return RegistryGuardEnv{registry_, fs_, texts_, programFolder_, *this}; }
  ProcessGuardEnv ProcessEnv() {
    return ProcessGuardEnv{processes_, system_.IsNtFamily(), reader_, texts_, *this};
  }
  ProcessGuardState ProcessState() {
    ProcessGuardState s;
    s.autoBlock = guardState_.autoBlock;
    s.accessBlocks = guardState_.accessBlocks;
    s.signatures = &reference_.processSignatures;
    s.vendors = &reference_.vendors;
    s.allowedList = &allowed_;
    return s;
  }

  HINSTANCE instance_;
  HWND window_ = nullptr;
  FileSystem& fs_;
  Registry& registry_;
  System& system_;
  Processes& processes_;
  GuardFingerprintReader reader_;
  std::string programFolder_;
  MonitorSwitches switches_;
  MonitorSettings settings_;
  TextTable texts_;
  ColorSet colors_{TextProgram::Monitor};  // the skin's, or the built-in colours
  MonitorSkin skin_;
  ATOM restoreHotKey_ = 0, minimizeHotKey_ = 0;
  MonitorReference reference_;
  bool referenceLoaded_ = false;
  MonitorState state_;  // monitoring on, the scanner's pause
  GuardSnapshot snapshot_;
  RegistryGuardState guardState_;
  ProcessGuard processGuard_;
  tbotlist allowed_;
  tkestrineventlist events_;
  std::unique_ptr<win::KestrinView> view_;
  std::unique_ptr<win::HintWindow> hint_;
  std::unique_ptr<win::Guard> guard_;
  std::unique_ptr<win::Guard> cookies_;
  // Guards asked to stop while work of theirs ran on this thread (an open
  // alarm): drained once that work has returned.
  std::vector<std::unique_ptr<win::Guard>> stopped_;
  bool startWanted_ = false;   // the guards start once the stopped ones are drained
  bool alarmCancelled_ = false;  // the guards were stopped: an open alarm ends unanswered
  std::vector<std::string> bannedSites_;
  std::string cookieFolder_;
  std::vector<FolderEntry> cookieListing_;
  std::vector<HWND> windows_;  // the window watcher's walk, kept for its storage
  WindowFactsCache windowFacts_;
  win::ProgramLink scanner_;
  int invokeDepth_ = 0;
  bool shownOnce_ = false;  // no snapping before the first showing
  int animationPhase_ = 0;  // odd: the tray icon shows its second picture
  bool sessionEnding_ = false;  // Windows asked whether the session may end
  bool askingToClose_ = false;
};

AlarmAnswer Monitor::AskAboutChange(int keyIndex, const ChangeDescription& change) {
  BringToFront();
  return win::ShowAlarm(window_, RegistryAlarm(texts_, keyIndex, change, AlarmTime()), colors_, nullptr,
                       [this] { return alarmCancelled_; });
}

AlarmAnswer Monitor::AskAboutProcess(const std::string& path, const tbot& signature) {
  // The program file's first icon beside the text.
  HICON icon = ExtractIconA(instance_, path.c_str(), 0);
  if (icon == reinterpret_cast<HICON>(1)) icon = nullptr;  // not a file with icons
  const AlarmAnswer answer = win::ShowAlarm(
      window_, ProcessAlarmContent(texts_, path, signature, reference_.vendors, AlarmTime()), colors_, icon,
      [this] { return alarmCancelled_; });
  if (icon != nullptr) DestroyIcon(icon);
  return answer;
}

void Monitor::LoadSettings() {
  IniFile ini;
  std::string bytes;
  const std::string prefs =
      !switches_.prefs.empty() && fs_.FileExists(switches_.prefs) ? switches_.prefs : programFolder_ + "prefs.ini";
  if (fs_.ReadWholeFile(prefs, bytes)) ini.Parse(bytes);
  settings_ = ReadMonitorSettings(ini, programFolder_, switches_);
  // A missing file, or a missing key, leaves the built-in English text.
  (void)LoadLanguageFile(fs_, settings_.languageFile, TextProgram::Monitor, texts_);
  guardState_.autoBlock = settings_.autoBlock;
  guardState_.accessBlocks = settings_.accessBlocks;
  guardState_.guardGroup[0] = settings_.Pref(kMonitorGuardAutostart);
  guardState_.guardGroup[1] = settings_.Pref(kMonitorGuardBrowser);
  guardState_.guardGroup[2] = settings_.Pref(kMonitorGuardFileTypes);
  guardState_.popUpOnEvent = settings_.Tweak(kMonitorPopUpOnEvent);
  guardState_.lockBrowserSettings = settings_.lockBrowserSettings;

  std::string refPath = settings_.referenceFile;
  if (!switches_.reference.empty() && fs_.FileExists(switches_.reference)) refPath = switches_.reference;
  try {
    referenceLoaded_ = LoadMonitorReference(fs_, refPath, reference_) ||
                       LoadMonitorReference(fs_, programFolder_ + "reflist.ref", reference_);
    if (!referenceLoaded_) {
      (void)ShowMessage(MessageKind::Error, texts_.Get(kTextReferenceError));
      settings_.prefChain[kMonitorGuardProcesses] = 0;
      state_.ReferenceMissing();
    }
  } catch (const std::exception&) {
    (void)ShowMessage(MessageKind::Error, texts_.Get(kTextReferenceError));
  }
}

// Both keys take the same modifier. A key another program holds stays
// unregistered; the monitor runs on without it.
void Monitor::RegisterHotKeys() {
  restoreHotKey_ = GlobalAddAtomA(kRestoreHotKeyAtom);
  minimizeHotKey_ = GlobalAddAtomA(kMinimizeHotKeyAtom);
  const UINT modifiers = HotKeyModifiers(settings_.hotKeyModifiers);
  if (restoreHotKey_ != 0) (void)RegisterHotKey(window_, restoreHotKey_, modifiers, UINT(settings_.restoreKey));
  if (minimizeHotKey_ != 0) (void)RegisterHotKey(window_, minimizeHotKey_, modifiers, UINT(settings_.minimizeKey));
}

void Monitor::UnregisterHotKeys() {
  for (ATOM* id : {&restoreHotKey_, &minimizeHotKey_}) {
    if (*id == 0) continue;
    UnregisterHotKey(window_, *id);
    GlobalDeleteAtom(*id);
    *id = 0;
  }
}

// Minimized and hidden: only the notification area icon is left.
void Monitor::MinimizeToTray() {
  ShowWindow(window_, SW_MINIMIZE);
  ShowWindow(window_, SW_HIDE);
}

void Monitor::PrepareGuards() {
  if (referenceLoaded_ && LoadFilterList(fs_, programFolder_ + "filters", reference_.vendors, allowed_) ==
                              ObjectListRead::Damaged)
    (void)ShowMessage(MessageKind::Error, texts_.Get(kTextReferenceError));
  processGuard_.SetAllowed(allowed_);
  if (view_) view_->FilterChanged();
  LoadIeDefaults(fs_, settings_.ieDefaultsFile, snapshot_);
  std::string sites;
  if (fs_.ReadWholeFile(settings_.bannedSitesFile, sites)) bannedSites_ = ParseBannedSites(sites);
  // No cookie folder: cookie blocking is off for the run.
  cookieFolder_ = CookiesFolder(registry_, system_);
  if (!cookieFolder_.empty() && cookieFolder_.back() != '\\') cookieFolder_ += '\\';
  if (cookieFolder_ == "\\") cookieFolder_.clear();
  if (!LoadSnapshot(registry_, fs_, programFolder_, snapshot_)) {
    TakeSnapshot(registry_, snapshot_);
    (void)SaveSnapshot(fs_, programFolder_, snapshot_);  // taken again at the next start
  }
}

// One guard thread at a time: while a stopped one has not ended (its alarm
// is still on this thread's stack), the new one waits for it, so one change
// never gets two alarms.
void Monitor::StartGuards() {
  guardState_.active = state_.Active();
  if (!state_.GuardsWanted() || guard_) return;
  DrainStoppedGuards();
  if (!stopped_.empty()) {
    startWanted_ = true;
    return;
  }
  alarmCancelled_ = false;
  const GuardModeSetting mode = GuardModeOf(settings_.guardMode);
  guard_ = std::make_unique<win::GuardThread>(*this, mode.threshold, mode.priority,
                                              settings_.Pref(kMonitorGuardProcesses));
  if (!guard_->Start()) guard_.reset();
  StartCookieGuard();
}

std::string Monitor::OwnerFile(HWND window) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  return LowerCase(NameOfPath(ProgramOfProcess(processes_, system_.IsNtFamily(), processId)));
}

// One tick of the window watcher: every top-level window is judged by the
// browser guard's rules; those it names are closed, each with its event.
void Monitor::WatchWindows() {
  KillTimer(window_, kWatcherTimer);
  // The next tick comes also after a tick that failed (its error is ignored
  // further up; the watcher must not stop for the rest of the run).
  struct Rearm {
    HWND window;
    ~Rearm() { SetTimer(window, kWatcherTimer, 400, nullptr); }
  } rearm{window_};
  WindowWatchOptions options;
  options.closeWebInstall = settings_.Tweak(kMonitorCloseWebInstall);
  options.closeFileSave = settings_.Tweak(kMonitorCloseFileSave);
  // Without a banned site, banned-site closing is off for the run.
  options.closeBannedSites = settings_.Tweak(kMonitorCloseBannedSites) && !bannedSites_.empty();
  options.progressiveBlocking = settings_.progressiveBlocking;
  if (state_.GuardsWanted() && options.Any()) {
    windows_.clear();
    EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&windows_));
    for (HWND w : windows_) {
      if (w == window_) continue;
      // Each question costs a round trip to the window system: a window's
      // class is asked once, and most windows are judged by it alone; only
      // dialogs, the browser's frames and, with banned sites, every title
      // need more. A window gone meanwhile has no class and no title.
      bool fresh = false;
      WindowFactsCache::Facts& facts = windowFacts_.Get(reinterpret_cast<uintptr_t>(w), fresh);
      if (fresh) {
        char name[256] = {};
        GetClassNameA(w, name, sizeof name);
        facts.className = name;
      }
      const bool dialog = IsDialogClass(facts.className);
      const bool frame = SameText(facts.className, "IEFrame") || SameText(facts.className, "Internet Explorer_Server");
      if (!dialog && !options.closeBannedSites && !(frame && options.progressiveBlocking)) continue;
      char text[256] = {};
      GetWindowTextA(w, text, sizeof text);
      WatchedWindow seen;
      seen.title = text;
      seen.className = facts.className;
      // Only dialogs and frames are judged by their styles; another window
      // closed for its title has them read for its event.
      const auto readStyles = [&seen, w] {
        seen.style = static_cast<uint32_t>(GetWindowLongA(w, GWL_STYLE));
        seen.exStyle = static_cast<uint32_t>(GetWindowLongA(w, GWL_EXSTYLE));
        seen.id = static_cast<uint32_t>(GetWindowLongA(w, GWL_ID));
      };
      if (dialog || frame) readStyles();
      if (dialog) {
        if (!facts.ownerKnown) {
          facts.ownerFile = OwnerFile(w);
          facts.ownerKnown = !facts.ownerFile.empty();  // one that could not be read is asked again
        }
        seen.ownerFile = facts.ownerFile;
      }
      const WindowVerdict verdict = JudgeWindow(seen, options, bannedSites_);
      if (verdict == WindowVerdict::Leave) continue;
      if (!dialog && !frame) readStyles();
      const CivilTime now = system_.LocalNow();
      const std::string when = system_.ShortDateText(now) + " " + system_.LongTimeText(now);
      const std::string owner = dialog ? seen.ownerFile : OwnerFile(w);
      if (verdict == WindowVerdict::CloseWebInstall) {
        // A window gone meanwhile is left alone.
        GetWindowTextA(w, text, sizeof text);
        if (FindWindowA(facts.className.c_str(), text) == nullptr) continue;
        PostMessageA(w, WM_CLOSE, 0, 0);
        AddEvent(kEventBrowser, WebInstallEvent(text, owner, WindowSignature(seen.style, seen.exStyle, seen.id),
                                                seen.style, seen.exStyle, seen.className, when));
      } else {
        AddEvent(kEventBrowser, PopupEvent(seen.title, owner, seen.style, seen.className, when));
        PostMessageA(w, WM_CLOSE, 0, 0);
        if (verdict == WindowVerdict::ClosePopupFrame) PostMessageA(w, WM_QUIT, 0, 0);
      }
    }
    windowFacts_.EndTick();
  }
}

void Monitor::StartCookieGuard() {
  if (!state_.GuardsWanted() || cookies_ || !settings_.blockCookies || cookieFolder_.empty()) return;
  cookieListing_.clear();
  std::vector<FolderEntry> entries;
  if (!fs_.ListFolder(cookieFolder_, entries)) return;
  (void)SweepCookieFolder(CookieEnvironment(), cookieFolder_, reference_.cookieMasks);
  (void)fs_.ListFolder(cookieFolder_, entries);
  cookieListing_ = WatcherListing(entries);
  cookies_ = std::make_unique<win::CookieWatcher>(*this, cookieFolder_);
  if (!cookies_->Start()) cookies_.reset();
}

// Every guard is asked to stop; an open alarm ends unanswered (the posted
// message wakes its loop). Guards are drained at once unless work of theirs
// runs further up this thread's stack.
void Monitor::StopGuards() {
  startWanted_ = false;
  if (!guard_ && !cookies_) return;
  alarmCancelled_ = true;
  PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
  for (std::unique_ptr<win::Guard>* guard : {&cookies_, &guard_}) {
    if (!*guard) continue;
    (*guard)->RequestStop();
    stopped_.push_back(std::move(*guard));
  }
  DrainStoppedGuards();
}

void Monitor::DrainStoppedGuards() {
  if (invokeDepth_ > 0) return;
  for (const std::unique_ptr<win::Guard>& guard : stopped_) win::StopAndDrain(*guard);
  stopped_.clear();
}

void Monitor::NotifyScanner(ScannerCommand command, bool start) {
  HWND scanner = scanner_.Find();
  if (scanner == nullptr && start && scanner_.Start()) {
    Sleep(50);
    scanner = scanner_.Find();
  }
  if (scanner == nullptr) return;
  const IpcMessage message = ScannerCommandMessage(command);
  // Our window goes in wParam, so that the scanner can check who sent it.
  (void)scanner_.Send(scanner, window_, message.identifier, message.text);
}

void Monitor::SetTray(bool add, DWORD change) {
  NOTIFYICONDATAA icon{};
  icon.cbSize = sizeof icon;
  icon.hWnd = window_;
  icon.uID = 1;
  icon.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
  icon.uCallbackMessage = kTrayMessage;
  // A pause shows as the warning picture until it ends.
  const bool warning = animationPhase_ % 2 != 0 || (state_.Active() && Paused() && animationPhase_ == 0);
  icon.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(warning ? IDI_WARNING : IDI_APPLICATION));
  const std::string tip = TrayHint(texts_, state_.Active(), Paused());
  lstrcpynA(icon.szTip, tip.c_str(), sizeof icon.szTip);
  Shell_NotifyIconA(change != 0 ? change : add ? NIM_ADD : NIM_DELETE, &icon);
}

void Monitor::TrayMenu() {
  win::OwnerDrawnMenu menu;
  win::FillTrayMenu(menu, texts_, state_.Active());
  POINT at{};
  GetCursorPos(&at);
  SetForegroundWindow(window_);
  menu.Popup(window_, at.x, at.y);
}

// Once the window has been shown, a move that ends within 3 pixels of the
// work area's edges is drawn to them.
void Monitor::Snap(WINDOWPOS& pos) {
  if (!shownOnce_ || !settings_.Tweak(kMonitorSnap) || (pos.flags & SWP_NOMOVE) != 0) return;
  RECT now{};
  GetWindowRect(window_, &now);
  WindowPlace place{pos.x, pos.y, (pos.flags & SWP_NOSIZE) ? now.right - now.left : pos.cx,
                    (pos.flags & SWP_NOSIZE) ? now.bottom - now.top : pos.cy};
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  (void)SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);  // the screen stands in when it fails
  place = SnapToWorkArea(place, work.left, work.top, work.right, work.bottom);
  pos.x = place.x;
  pos.y = place.y;
}

// c30: above all other windows, without taking the focus.
void Monitor::ApplyStayOnTop() {
  SetWindowPos(window_, settings_.Pref(kMonitorOnTop) ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Monitor::BringToFront() {
  shownOnce_ = true;
  ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(window_);
}

bool Monitor::OnCopyData(HWND sender, const COPYDATASTRUCT& data) {
  const IpcMessage message{static_cast<uint32_t>(data.dwData), CopyDataText(data.lpData, data.cbData)};
  // Any program could otherwise switch the guards off with one message. The
  // scanner's window in wParam is the sender's claim only: what a pause can
  // do is kept visible and short (PauseByScanner).
  if (!scanner_.Owns(sender)) return false;
  MonitorEvent event;
  if (ReadMonitorEvent(message, event)) {
    AddEvent(event.kind, ScannerEvent(event.fields));
    return true;
  }
  MonitorCommand command;
  if (!ReadMonitorCommand(message, command)) return false;
  Carry(state_.Command(command, GetTickCount()));
  return true;
}

void Monitor::Carry(uint32_t steps) {
  if (steps & kStepBringToFront) BringToFront();
  if (steps & kStepStopGuards) StopGuards();
  if (steps & kStepReloadSettings) {
    LoadSettings();
    if (view_) view_->ApplyTexts();
  }
  if (steps & kStepRetakeSnapshot) {
    RetakeSnapshot(registry_, snapshot_, guardState_.unanswered);
    (void)SaveSnapshot(fs_, programFolder_, snapshot_);
  }
  if (steps & kStepStartGuards) StartGuards();
  if (steps & kStepStartPauseClock) SetTimer(window_, kPauseTimer, 1000, nullptr);
  if (steps & kStepStopPauseClock) KillTimer(window_, kPauseTimer);
  if (steps & kStepPausedEvent) AddEvent(kEventScanner, PausedEvent(texts_));
  if (steps & kStepResetCounter) guardState_.accessBlocks = 0;
  if (steps & kStepClearEvents) EmptyEvents();
  if (steps & kStepRefreshTray) SetTray(true, NIM_MODIFY);
  if (steps & kStepStayOnTop) ApplyStayOnTop();
}

void Monitor::EmptyEvents() {
  events_.Clear();
  if (view_) view_->EventsCleared();
}

// A close request: while Windows ends the session it is granted at once
// (the tray icon goes first); otherwise, with the confirmation setting, only
// after OK.
void Monitor::Close() {
  if (askingToClose_) return;  // a second request while the question is open
  askingToClose_ = true;
  const bool granted = MayCloseMonitor(sessionEnding_, settings_.Pref(kMonitorConfirm), *this, texts_);
  askingToClose_ = false;
  if (!granted) return;
  if (sessionEnding_) SetTray(false);
  EndMonitor();
}

// The end: the guards stop (an open alarm ends unanswered), the event log and
// the metrics are saved, the window goes.
void Monitor::EndMonitor() {
  // The place and size to remember are those of the restored window.
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (GetWindowPlacement(window_, &placement)) {
    const RECT& r = placement.rcNormalPosition;
    settings_.x = r.left;
    settings_.y = r.top;
    settings_.width = r.right - r.left;
    settings_.height = r.bottom - r.top;
  }
  KillTimer(window_, kWatcherTimer);
  KillTimer(window_, kPauseTimer);
  StopGuards();
  settings_.accessBlocks = guardState_.accessBlocks;
  if (settings_.Tweak(kMonitorSaveLogAtExit))
    (void)SaveEventLogAtExit(fs_, system_, texts_, events_, settings_.logFolder, programFolder_);
  IniFile ini;
  std::string bytes;
  const std::string prefs = programFolder_ + "prefs.ini";
  if (fs_.ReadWholeFile(prefs, bytes)) ini.Parse(bytes);
  if (WriteMonitorMetrics(settings_, switches_, ini)) (void)fs_.ReplaceFile(prefs, ini.Serialize());
  UnregisterHotKeys();
  DestroyWindow(window_);
}

LRESULT CALLBACK Monitor::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<Monitor*>(create->lpCreateParams)->window_ = window;
  }
  auto* self = reinterpret_cast<Monitor*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  try {
    return self->OnMessage(message, wParam, lParam);
  } catch (...) {
    // Unhandled errors are ignored; the monitor goes on.
    return 0;
  }
}

LRESULT Monitor::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kInvoke: {
      ++invokeDepth_;
      struct Depth {
        int& depth;
        ~Depth() { --depth; }
      } depth{invokeDepth_};
      (*reinterpret_cast<const std::function<void()>*>(lParam))();
      if (!stopped_.empty() || startWanted_) PostMessageA(window_, kJoinGuard, 0, 0);
      return 0;
    }
    case kJoinGuard:
      DrainStoppedGuards();
      if (startWanted_ && stopped_.empty()) {
        startWanted_ = false;
        StartGuards();
      }
      return 0;
    case KestrinMonitor::kBringToFront: BringToFront(); return 0;
    case WM_TIMER:
      if (wParam == kWatcherTimer) WatchWindows();
      if (wParam == kPauseTimer) Carry(state_.Tick(GetTickCount()));
      if (wParam == kAnimationTimer) {
        ++animationPhase_;
        SetTray(true, NIM_MODIFY);
      }
      if (wParam == kAnimationStopTimer) {
        KillTimer(window_, kAnimationTimer);
        KillTimer(window_, kAnimationStopTimer);
        animationPhase_ = 0;
        SetTray(true, NIM_MODIFY);
      }
      return 0;
    case WM_COPYDATA:
      (void)OnCopyData(reinterpret_cast<HWND>(wParam), *reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      return 1;  // always answered with 1
    case kTrayMessage:
      if (lParam == WM_LBUTTONDBLCLK) BringToFront();
      if (lParam == WM_RBUTTONUP) TrayMenu();
      return 0;
    case WM_SIZE:
      // Minimized means gone into the notification area.
      if (wParam == SIZE_MINIMIZED) {
        ShowWindow(window_, SW_HIDE);
        return 0;
      }
      if (view_) view_->Resize(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_WINDOWPOSCHANGING:
      Snap(*reinterpret_cast<WINDOWPOS*>(lParam));
      return DefWindowProcA(window_, message, wParam, lParam);
    case WM_MEASUREITEM:
      return win::OwnerDrawnMenu::Measure(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
    case WM_DRAWITEM:
      return win::OwnerDrawnMenu::Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), colors_);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case win::kTrayActive:
          view_->SetSwitches(!state_.Active(), guardState_.autoBlock);
          SetActive(!state_.Active());
          break;
        case win::kTrayRestore: BringToFront(); break;
        case win::kTraySettings: NotifyScanner(ScannerCommand::kOpenMonitorSettings, true); break;
        case win::kTrayOpenScanner: NotifyScanner(ScannerCommand::kOpen, true); break;
        case win::kTrayTerminate: Close(); break;
        default:
          // The view's menu commands, as its menus send them.
          if (view_ && lParam == 0) SendMessageA(view_->Handle(), WM_COMMAND, wParam, 0);
          break;
      }
      return 0;
    case WM_HOTKEY:
      // The restore key first, then the minimize key; others are not ours.
      if (restoreHotKey_ != 0 && wParam == restoreHotKey_) {
        BringToFront();
      } else if (minimizeHotKey_ != 0 && wParam == minimizeHotKey_) {
        MinimizeToTray();
      } else {
        return DefWindowProcA(window_, message, wParam, lParam);
      }
      return 0;
    case WM_CLOSE: Close(); return 0;
    case WM_QUERYENDSESSION:
      sessionEnding_ = true;
      return TRUE;
    case WM_ENDSESSION:
      if (wParam) {
        Close();
      } else {
        sessionEnding_ = false;  // the session goes on: closing asks again
      }
      return 0;
    case WM_DESTROY:
      SetTray(false);
      (void)SaveFilterList(fs_, programFolder_ + "filters", reference_.vendors, allowed_);
      NotifyScanner(ScannerCommand::kMonitorStateChanged, false);
      PostQuitMessage(0);
      return 0;
    default: return DefWindowProcA(window_, message, wParam, lParam);
  }
}

bool Monitor::Create() {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &Procedure;
  windowClass.hInstance = instance_;
  windowClass.lpszClassName = kMonitorWindowClass;
  windowClass.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  if (!RegisterClassA(&windowClass)) return false;
  LoadSettings();
  // The skin's colours reach every window made from here on.
  skin_ = LoadMonitorSkin(fs_, settings_.skinFile);
  colors_ = skin_.colors;
  const WindowPlace place =
      MonitorWindowPlace(settings_, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  // Made above the others from the start (c30): moved there later, a window
  // that owns pop-ups stays where it was under Wine.
  CreateWindowExA(settings_.Pref(kMonitorOnTop) ? WS_EX_TOPMOST : 0, kMonitorWindowClass, "Brennic Kestrin",
                  WS_OVERLAPPEDWINDOW, place.x, place.y,
                  place.width, place.height, nullptr, nullptr, instance_, this);
  if (window_ == nullptr) return false;
  win::InitControls();
  view_ = std::make_unique<win::KestrinView>(texts_, colors_, events_, allowed_, reference_.vendors, *this);
  if (!view_->Create(window_)) view_.reset();
  if (view_) {
    view_->ApplySkin(skin_.pictures);
    view_->SetSwitches(state_.Active(), guardState_.autoBlock);
  }
  RegisterHotKeys();
  NotifyScanner(ScannerCommand::kMonitorStateChanged, false);
  PrepareGuards();
  SetTray(true);
  if (settings_.startMinimized) {
    MinimizeToTray();
  } else {
    shownOnce_ = true;
    ShowWindow(window_, SW_SHOWNOACTIVATE);
  }
  ApplyStayOnTop();
  StartGuards();
  SetTimer(window_, kWatcherTimer, 400, nullptr);
  return true;
}

int Monitor::Run() {
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}

void Monitor::Finish() {
  if (window_ != nullptr && IsWindow(window_)) EndMonitor();
  // Guards stopped under an open alarm end now; what they still hand over
  // finds no window and returns at once.
  StopGuards();
  DrainStoppedGuards();
}

KestrinMonitor::KestrinMonitor(HINSTANCE instance, const std::vector<std::string>& params)
    : monitor_(std::make_unique<Monitor>(instance, params)) {}
KestrinMonitor::~KestrinMonitor() = default;
bool KestrinMonitor::Create() { return monitor_->Create(); }
int KestrinMonitor::Run() { return monitor_->Run(); }
void KestrinMonitor::Finish() { monitor_->Finish(); }

bool KestrinMonitor::GiveWayToFirstInstance(void*& mutex) {
  // The mutex covers a first instance whose window is not made yet: a
  // second start then never starts a second guard.
  mutex = CreateMutexA(nullptr, FALSE, KestrinMonitor::kInstanceMutex);
  if (mutex == nullptr || GetLastError() != ERROR_ALREADY_EXISTS) return false;
  // Only a window of our own program file counts as the first instance: a
  // stranger holding the name, or a window of the class from elsewhere,
  // neither gets the message nor keeps the monitor from starting.
  const ProgramLink self(FolderOfPath(ModulePath()), kMonitorClassOfSecondInstance, kMonitorProgramName);
  for (int i = 0; i < 50; ++i) {
    if (HWND first = self.Find()) {
      (void)self.SendPlain(first, kBringToFront);
      return true;
    }
    Sleep(100);
  }
  return false;
}

}  // namespace orv::win

