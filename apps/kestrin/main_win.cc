// Kestrin.exe: the monitor. One instance runs at a time; a second start
// brings the first to the front and ends. It lives in the notification area,
// guards the registry keys and the running programs from a worker thread
// that hands every check to this, the user-interface thread, and answers
// the scanner's commands. Questions go to the alarm window; the window
// shows the event log and the allowed process list.
#include <windows.h>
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
#include "monitor/win32/monitorwindow.h"
#include "platform/filesystem.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/shellfolders.h"
#include "platform/system.h"
#include "platform/threads.h"
#include "ui/model/language.h"
#include "ui/model/skin.h"
#include "ui/win32/listpages.h"
#include "ui/win32/smallwindows.h"

namespace orv {
namespace {

constexpr UINT kBringToFront = 1357;         // from a second instance
constexpr UINT kInvoke = WM_APP + 1;         // lParam: std::function<void()>*
constexpr UINT kJoinGuard = WM_APP + 2;      // a stopped guard thread may be joined now
constexpr UINT kTrayMessage = WM_APP + 3;    // the notification area icon's mouse messages
constexpr const char* kInstanceMutex = "Kestrin monitor instance";
// The global atoms whose numbers identify the two hot keys: restore from the
// notification area, and minimize into it.
constexpr const char* kRestoreHotKeyAtom = "_ORV1";
constexpr const char* kMinimizeHotKeyAtom = "_ORV2";
static_assert(kModAlt == MOD_ALT && kModControl == MOD_CONTROL && kModShift == MOD_SHIFT && kModWin == MOD_WIN,
              "the portable modifier bits are the system's");
constexpr UINT_PTR kWatcherTimer = 2;        // the browser window watcher, every 400 ms
// The tray icon's animation: its pictures change every 250 ms until the
// stop timer, 1500 ms after the last event that started it.
constexpr UINT_PTR kAnimationTimer = 3, kAnimationStopTimer = 4;

std::string ModulePath() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, n);
}

uint64_t Now() { return GetTickCount(); }

// EnumWindows' callback (stdcall, so no lambda): collects every top-level window.
BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

// The predefined root's handle, sign-extended as the system headers make it
// (HKEY_CURRENT_USER is 0xFFFFFFFF80000001 on 64-bit builds).
HKEY RootHandle(RegRoot root) {
  const LONG value = static_cast<LONG>(static_cast<uint32_t>(root));
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(value)));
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

class Monitor;

// The guard thread: waits on the twenty keys' change events and its stop
// event at once; a signalled key, and each process check as its pace comes
// round, is handed to the user-interface thread, and the thread waits.
class GuardThread {
 public:
  GuardThread(Monitor& monitor, int threshold, GuardPriority priority, bool processChecks)
      : monitor_(monitor), pacer_(threshold, Now()), priority_(priority), processChecks_(processChecks) {}
  ~GuardThread() { Stop(); }
  bool Start();
  void RequestStop() { thread_.RequestStop(); }
  bool Finished() const { return finished_; }
  void Stop() {
    thread_.RequestStop();
    thread_.Join();
  }

 private:
  void Run(Event& stop);
  Monitor& monitor_;
  GuardPacer pacer_;
  GuardPriority priority_;
  bool processChecks_;
  std::atomic<bool> finished_{false};
  WorkerThread thread_;
};

// The cookie folder's watcher: waits for a change of the folder (names,
// write times, attributes, sizes) or its stop request, then hands the
// comparison of the folder's listings to the user-interface thread.
class CookieWatcher {
 public:
  CookieWatcher(Monitor& monitor, std::string folder) : monitor_(monitor), folder_(std::move(folder)) {}
  ~CookieWatcher() { Stop(); }
  bool Start();
  void RequestStop() { thread_.RequestStop(); }
  bool Finished() const { return finished_; }
  void Stop() {
    thread_.RequestStop();
    thread_.Join();
  }

 private:
  Monitor& monitor_;
  std::string folder_;
  std::atomic<bool> finished_{false};
  WorkerThread thread_;
};

class Monitor : public RegistryGuardHost, public ProcessGuardHost, public win::MonitorActions, public MessageSink {
 public:
  Monitor(HINSTANCE instance, const std::vector<std::string>& params)
      : instance_(instance),
        fs_(MachineFileSystem()),
        registry_(MachineRegistry()),
        system_(MachineSystem()),
        processes_(MachineProcesses()),
        reader_(fs_) {
    programFolder_ = FolderOfPath(ModulePath());
    switches_ = ReadMonitorSwitches(params);
  }

  bool Create();
  int Run();

  // Runs `work` on the user-interface thread and waits for it.
  void Invoke(const std::function<void()>& work) {
    SendMessageA(window_, kInvoke, 0, reinterpret_cast<LPARAM>(&work));
  }
  // The allowed process list changed: the page is refilled and, while the
  // guard runs, every running process is looked at again.
  void AllowedChanged() {
    if (view_) view_->FilterChanged();
    processGuard_.SetAllowed(allowed_);
    if (guard_) RefreshProcesses([] { return false; });
  }
  void CheckGuardedKey(int index) {
    if (KeyGuarded(guardState_, index)) CheckKey(RegistryEnv(), guardState_, snapshot_, index);
  }
  // The cookie folder changed: every new name that matches a mask is deleted.
  void CompareCookieFolder() {
    std::vector<FolderEntry> entries;
    (void)fs_.ListFolder(cookieFolder_, entries);  // an unreadable folder lists nothing new
    entries = WatcherListing(entries);
    for (const FolderEntry& entry : AppearedEntries(cookieListing_, entries))
      if (!entry.IsFolder()) CookieFileAppeared(CookieEnvironment(), cookieFolder_, entry, reference_.cookieMasks);
    cookieListing_ = std::move(entries);
  }
  void RecheckProcesses(const std::function<bool()>& stop) {
    processGuard_.LookAtEveryProcessAgain();
    RefreshProcesses(stop);
  }
  void RefreshProcesses(const std::function<bool()>& stop) {
    if (!settings_.Pref(kMonitorGuardProcesses) || reference_.processSignatures.Empty()) return;
    ProcessGuardState state = ProcessState();
    const int allowed = allowed_.Count();
    processGuard_.RefreshProcessList(ProcessEnv(), state, stop);
    guardState_.accessBlocks = state.accessBlocks;
    if (view_ && allowed_.Count() != allowed) view_->FilterChanged();
  }

  // RegistryGuardHost and ProcessGuardHost.
  AlarmAnswer AskAboutChange(int keyIndex, const ChangeDescription& change) override;
  AlarmAnswer AskAboutProcess(const std::string& path, const tbot& signature) override;
  void AddEvent(int32_t kind, const EventText& text) override {
    const CivilTime now = system_.LocalNow();
    events_.Add(kind, text, system_.ShortDateText(now) + " " + system_.LongTimeText(now));
    if (view_) view_->EventAdded();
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
    active_ = active;
    if (active_) {
      StartGuards();
    } else {
      StopGuards();
      guardState_.active = false;
    }
    SetTray(true, NIM_MODIFY);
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
  void StartCookieGuard();
  void WatchWindows();
  std::string OwnerFile(HWND window);
  CookieEnv CookieEnvironment() {
    return CookieEnv{fs_, texts_, [this](int32_t kind, const EventText& text) { AddEvent(kind, text); }};
  }
  void JoinStoppedGuard();
  std::string AlarmTime() { return system_.LongTimeText(system_.LocalNow()); }
  void Close();
  void EmptyEvents();
  void NotifyScanner(ScannerCommand command, bool start);
  void SetTray(bool add, DWORD change = 0);
  void TrayMenu();
  void Snap(WINDOWPOS& pos);
  void BringToFront();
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
  bool active_ = true;
  bool paused_ = false;
  GuardSnapshot snapshot_;
  RegistryGuardState guardState_;
  ProcessGuard processGuard_;
  tbotlist allowed_;
  tkestrineventlist events_;
  std::unique_ptr<win::KestrinView> view_;
  std::unique_ptr<win::HintWindow> hint_;
  std::unique_ptr<GuardThread> guard_;
  std::unique_ptr<CookieWatcher> cookies_;
  std::vector<std::string> bannedSites_;
  std::string cookieFolder_;
  std::vector<FolderEntry> cookieListing_;
  std::vector<HWND> windows_;  // the window watcher's walk, kept for its storage
  WindowFactsCache windowFacts_;
  std::unique_ptr<GuardThread> stopping_;  // asked to stop while its work was on this thread
  int invokeDepth_ = 0;
  bool shownOnce_ = false;  // no snapping before the first showing
  int animationPhase_ = 0;  // odd: the tray icon shows its second picture
  bool sessionEnding_ = false;  // Windows asked whether the session may end
  bool askingToClose_ = false;
};

bool GuardThread::Start() {
  return thread_.Start([this](Event& stop) {
    Run(stop);
    finished_ = true;
  });
}

void GuardThread::Run(Event& stop) {
  switch (priority_) {
    case GuardPriority::Lowest: SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST); break;
    case GuardPriority::Normal: SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL); break;
    case GuardPriority::TimeCritical: SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL); break;
  }
  // Handle 0 is the stop event; then one per key that could be opened.
  std::vector<HANDLE> handles{static_cast<HANDLE>(stop.Handle())};
  std::vector<HKEY> keys;
  std::vector<int> indexes;
  const DWORD filter = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_ATTRIBUTES | REG_NOTIFY_CHANGE_LAST_SET;
  for (int i = 0; i < int(kGuardedKeyCount); ++i) {
    HKEY key = nullptr;
    const std::string path = std::string(kGuardedKeys[i].path) + "\\";
    if (RegOpenKeyExA(RootHandle(kGuardedKeys[i].root), path.c_str(), 0, KEY_NOTIFY, &key) != ERROR_SUCCESS)
      continue;  // a key that does not exist is never signalled
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (event == nullptr || RegNotifyChangeKeyValue(key, TRUE, filter, event, TRUE) != ERROR_SUCCESS) {
      if (event) CloseHandle(event);
      RegCloseKey(key);
      continue;
    }
    keys.push_back(key);
    handles.push_back(event);
    indexes.push_back(i);
  }
  // Changes made while the monitor was not running are found at once, and
  // the programs running now are looked at.
  monitor_.Invoke([this, &stop] {
    for (int i = 0; i < int(kGuardedKeyCount) && !stop.WaitFor(0); ++i) monitor_.CheckGuardedKey(i);
    if (processChecks_ && !stop.WaitFor(0)) monitor_.RecheckProcesses([&stop] { return stop.WaitFor(0); });
  });
  for (;;) {
    const DWORD wait = pacer_.WaitMilliseconds(Now(), processChecks_);
    const DWORD result = WaitForMultipleObjects(DWORD(handles.size()), handles.data(), FALSE,
                                                wait == GuardPacer::kWaitForever ? INFINITE : wait);
    if (result == WAIT_OBJECT_0 || stop.WaitFor(0)) break;
    if (result > WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + handles.size()) {
      const size_t slot = result - WAIT_OBJECT_0;
      const int index = indexes[slot - 1];
      monitor_.Invoke([this, index] { monitor_.CheckGuardedKey(index); });
      // Asked again only after the check, so that undoing a change does not
      // signal the key once more.
      (void)RegNotifyChangeKeyValue(keys[slot - 1], TRUE, filter, handles[slot], TRUE);
    }
    if (pacer_.TakeDue(Now(), processChecks_))
      monitor_.Invoke([this, &stop] { monitor_.RefreshProcesses([&stop] { return stop.WaitFor(0); }); });
  }
  for (size_t i = 1; i < handles.size(); ++i) CloseHandle(handles[i]);
  for (HKEY key : keys) RegCloseKey(key);
}

bool CookieWatcher::Start() {
  return thread_.Start([this](Event& stop) {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    // One notification for the five kinds of change.
    HANDLE change = FindFirstChangeNotificationA(
        folder_.c_str(), FALSE,
        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_DIR_NAME |
            FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE);
    if (change != INVALID_HANDLE_VALUE) {
      HANDLE handles[2] = {static_cast<HANDLE>(stop.Handle()), change};
      while (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1 && !stop.WaitFor(0)) {
        monitor_.Invoke([this] { monitor_.CompareCookieFolder(); });
        if (!FindNextChangeNotification(change)) break;
      }
      FindCloseChangeNotification(change);
    }
    finished_ = true;
  });
}

AlarmAnswer Monitor::AskAboutChange(int keyIndex, const ChangeDescription& change) {
  BringToFront();
  return win::ShowAlarm(window_, RegistryAlarm(texts_, keyIndex, change, AlarmTime()), colors_);
}

AlarmAnswer Monitor::AskAboutProcess(const std::string& path, const tbot& signature) {
  // The program file's first icon beside the text.
  HICON icon = ExtractIconA(instance_, path.c_str(), 0);
  if (icon == reinterpret_cast<HICON>(1)) icon = nullptr;  // not a file with icons
  const AlarmAnswer answer = win::ShowAlarm(
      window_, ProcessAlarmContent(texts_, path, signature, reference_.vendors, AlarmTime()), colors_, icon);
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
      active_ = false;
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

void Monitor::StartGuards() {
  guardState_.active = active_;
  if (!active_ || paused_ || guard_) return;
  const GuardModeSetting mode = GuardModeOf(settings_.guardMode);
  guard_ = std::make_unique<GuardThread>(*this, mode.threshold, mode.priority,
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
  if (active_ && !paused_ && options.Any()) {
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
  if (!active_ || paused_ || cookies_ || !settings_.blockCookies || cookieFolder_.empty()) return;
  cookieListing_.clear();
  std::vector<FolderEntry> entries;
  if (!fs_.ListFolder(cookieFolder_, entries)) return;
  (void)SweepCookieFolder(CookieEnvironment(), cookieFolder_, reference_.cookieMasks);
  (void)fs_.ListFolder(cookieFolder_, entries);
  cookieListing_ = WatcherListing(entries);
  cookies_ = std::make_unique<CookieWatcher>(*this, cookieFolder_);
  if (!cookies_->Start()) cookies_.reset();
}

void Monitor::StopGuards() {
  if (cookies_) {
    cookies_->RequestStop();
    // Its comparison never waits for anything, so its hand-over ends.
    while (!cookies_->Finished()) {
      MSG msg;
      PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
      Sleep(5);
    }
    cookies_.reset();
  }
  if (!guard_) return;
  guard_->RequestStop();
  // The thread may be waiting for work this thread is doing (an open
  // question): it is joined once that work has returned.
  if (invokeDepth_ > 0) {
    stopping_ = std::move(guard_);
    return;
  }
  // Work it hands over meanwhile still runs here, so it can end.
  while (!guard_->Finished()) {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    Sleep(5);
  }
  guard_.reset();
}

void Monitor::JoinStoppedGuard() {
  if (!stopping_ || invokeDepth_ > 0) return;
  while (!stopping_->Finished()) {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    Sleep(5);
  }
  stopping_.reset();
}

void Monitor::NotifyScanner(ScannerCommand command, bool start) {
  HWND scanner = FindWindowA(kScannerWindowClass, nullptr);
  if (scanner == nullptr && start) {
    (void)processes_.Run("\"" + programFolder_ + kScannerProgramName + "\"");
    Sleep(50);
    scanner = FindWindowA(kScannerWindowClass, nullptr);
  }
  if (scanner == nullptr) return;
  const IpcMessage message = ScannerCommandMessage(command);
  COPYDATASTRUCT data{};
  data.dwData = message.identifier;
  data.cbData = DWORD(message.text.size() + 1);
  data.lpData = const_cast<char*>(message.text.c_str());
  // The sender's window goes in wParam, so that the scanner can check who sent it.
  SendMessageA(scanner, WM_COPYDATA, reinterpret_cast<WPARAM>(window_), reinterpret_cast<LPARAM>(&data));
}

void Monitor::SetTray(bool add, DWORD change) {
  NOTIFYICONDATAA icon{};
  icon.cbSize = sizeof icon;
  icon.hWnd = window_;
  icon.uID = 1;
  icon.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
  icon.uCallbackMessage = kTrayMessage;
  icon.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(animationPhase_ % 2 ? IDI_WARNING : IDI_APPLICATION));
  const std::string tip = TrayHint(texts_, active_);
  lstrcpynA(icon.szTip, tip.c_str(), sizeof icon.szTip);
  Shell_NotifyIconA(change != 0 ? change : add ? NIM_ADD : NIM_DELETE, &icon);
}

void Monitor::TrayMenu() {
  win::OwnerDrawnMenu menu;
  win::FillTrayMenu(menu, texts_, active_);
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

void Monitor::BringToFront() {
  shownOnce_ = true;
  ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(window_);
}

bool Monitor::OnCopyData(HWND sender, const COPYDATASTRUCT& data) {
  const IpcMessage message{static_cast<uint32_t>(data.dwData), CopyDataText(data.lpData, data.cbData)};
  // Any program could otherwise switch the guards off with one message.
  DWORD processId = 0;
  if (sender == nullptr || !IsWindow(sender) || !GetWindowThreadProcessId(sender, &processId)) return false;
  if (!MonitorTrustsSender(ProgramOfProcess(processes_, system_.IsNtFamily(), processId), programFolder_))
    return false;
  MonitorEvent event;
  if (ReadMonitorEvent(message, event)) {
    AddEvent(event.kind, ScannerEvent(event.fields));
    return true;
  }
  MonitorCommand command;
  if (!ReadMonitorCommand(message, command)) return false;
  switch (command) {
    case MonitorCommand::kShow: BringToFront(); break;
    case MonitorCommand::kPause:
      paused_ = true;
      StopGuards();
      break;
    case MonitorCommand::kResume:
      paused_ = false;
      if (active_) {
        TakeSnapshot(registry_, snapshot_);
        (void)SaveSnapshot(fs_, programFolder_, snapshot_);
        StartGuards();
      }
      break;
    case MonitorCommand::kReload:
      StopGuards();
      LoadSettings();
      if (view_) view_->ApplyTexts();
      SetTray(true, NIM_MODIFY);
      StartGuards();
      break;
    case MonitorCommand::kResetCounter: guardState_.accessBlocks = 0; break;
    case MonitorCommand::kResetCounterAndEvents:
      guardState_.accessBlocks = 0;
      EmptyEvents();
      break;
  }
  return true;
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
  KillTimer(window_, kWatcherTimer);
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
      if (stopping_) PostMessageA(window_, kJoinGuard, 0, 0);
      return 0;
    }
    case kJoinGuard: JoinStoppedGuard(); return 0;
    case kBringToFront: BringToFront(); return 0;
    case WM_TIMER:
      if (wParam == kWatcherTimer) WatchWindows();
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
          view_->SetSwitches(!active_, guardState_.autoBlock);
          SetActive(!active_);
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
  CreateWindowExA(0, kMonitorWindowClass, "Brennic Kestrin", WS_OVERLAPPEDWINDOW, place.x, place.y,
                  place.width, place.height, nullptr, nullptr, instance_, this);
  if (window_ == nullptr) return false;
  win::InitControls();
  view_ = std::make_unique<win::KestrinView>(texts_, colors_, events_, allowed_, reference_.vendors, *this);
  if (!view_->Create(window_)) view_.reset();
  if (view_) {
    view_->ApplySkin(skin_.pictures);
    view_->SetSwitches(active_, guardState_.autoBlock);
  }
  RegisterHotKeys();
  NotifyScanner(ScannerCommand::kMonitorStateChanged, false);
  PrepareGuards();
  SetTray(true);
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

}  // namespace
}  // namespace orv

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  using namespace orv;
  // The mutex covers a first instance whose window is not made yet: a
  // second start then never starts a second guard.
  HANDLE mutex = CreateMutexA(nullptr, FALSE, kInstanceMutex);
  const bool another = mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
  if (another) {
    for (int i = 0; i < 50; ++i) {
      if (HWND first = FindWindowA(kMonitorClassOfSecondInstance, nullptr)) {
        SendMessageA(first, kBringToFront, 0, 0);
        break;
      }
      Sleep(100);
    }
    CloseHandle(mutex);
    return 0;
  }
  int result = 1;
  try {
    Monitor monitor(instance, CommandLineParameters(GetCommandLineA()));
    if (monitor.Create()) result = monitor.Run();
  } catch (...) {
    result = 1;
  }
  if (mutex) CloseHandle(mutex);
  return result;
}
