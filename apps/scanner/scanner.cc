/*
 * The scanner core without windows: it ties the machine's services to the settings, the reference
 * and ignore lists, scans, removal and quarantine. The constructor wires path variables, reference
 * placeholders and the file finder, whose callbacks pump the view's events and watch run.StopFlag.
 * ApplyCommandLine must come before StartUp, which reads the stored parameters, loads settings,
 * snapshot, reference and ignore list, and decides whether a scan is pending. StartScan builds a
 * fresh Host and Sections for each scan and runs the ScanDriver, carrying the driver state and
 * statistics from one scan to the next. HandleCopyData turns a forwarded command line into such a
 * scan, and Close saves what the run allows.
 */
#include "apps/scanner/scanner.h"

#include <exception>

#include "base/errors.h"
#include "base/text.h"
#include "core/autostartsnapshot.h"
#include "core/ignorelist.h"
#include "core/refloader.h"
#include "core/steplabel.h"
#include "platform/shellfolders.h"
#include "remedy/quarantine.h"
#include "report/scanlog.h"
#include "scan/conditional.h"
#include "scan/deepregistry.h"
#include "scan/diskscan.h"
#include "scan/memoryscan.h"
#include "scan/registryscan.h"
#include "ui/systemtools.h"

namespace orv {

namespace {

// Collects only the text of each status line and drops its style. LoadReference uses it so that
// the loader's status output becomes referenceReport.
class StatusCapture : public StatusSink {
 public:
  explicit StatusCapture(std::vector<std::string>& lines) : lines_(lines) {}
  void WriteStatusLine(StatusStyle, const std::string& text) override { lines_.push_back(text); }

 private:
  // The vector must outlive the capture; in LoadReference it is the member referenceReport, which
  // does.
  std::vector<std::string>& lines_;
};

}  // namespace

// The driver's host: keeps the clock, the log header and the log saving to
// itself and hands everything visible to the view.
class Scanner::Host : public DriverHost {
 public:
  // A Host is built anew in each StartScan and holds only references, so it must not be kept past
  // that call.
  explicit Host(Scanner& s) : s_(s), v_(s.view_) {}
  void StatusLine(const std::string& t) override { v_.StatusLine(t); }
  void ProgressLine(const std::string& t) override { v_.ProgressLine(t); }
  void Heading(const std::string& t) override { v_.Heading(t); }
  void HintLine(const std::string& t) override { v_.HintLine(t); }
  void ShowCounters(const ScanCounters& c) override { v_.ShowCounters(c); }
  void ProgressBarStart(int parts) override { v_.ProgressBarStart(parts); }
  void ProgressBarStep() override { v_.ProgressBarStep(); }
  void ProgressBarHide() override { v_.ProgressBarHide(); }
  void ProcessEvents(RunState& run) override { v_.ProcessEvents(run); }
  void SetBackgroundPriority(bool idle) override { v_.SetBackgroundPriority(idle); }
  void SendMonitorEvent(const std::string& t) override { v_.SendMonitorEvent(t); }
  void ShowMessage(const std::string& t) override { v_.ShowMessage(t); }
  void ShowResultPage() override { v_.ShowResultPage(); }
  void ReturnToStatusPage() override { v_.ReturnToStatusPage(); }
  void ScanControls(bool scanning) override { v_.ScanControls(scanning); }
  void ShowResultPicture(bool found) override { v_.ShowResultPicture(found); }
  void PlayResultSound() override { v_.PlayResultSound(); }
  void BuildResultView() override { v_.BuildResultView(); }
  void CloseProgram() override { v_.CloseProgram(); }
  // Takes the first two characters of the system folder, e.g. "C:\WINDOWS\system32" gives "C:". An
  // empty or one-character folder falls back to "C:".
  std::string SystemDrive() override {
    const std::string folder = s_.vars_.SystemFolder();
    return folder.size() >= 2 ? folder.substr(0, 2) : "C:";
  }
  std::string SystemFolder() override { return s_.vars_.SystemFolder(); }
  std::string CookieFolder() override { return CookiesFolder(s_.machine_.registry, s_.machine_.system); }

  DateTime Now() override { return s_.machine_.system.LocalNow(); }
  // Short date and long time joined by one space. StartScan stores this text as settings.lastScan.
  std::string DateTimeText(const DateTime& t) override {
    return s_.machine_.system.ShortDateText(t) + " " + s_.machine_.system.LongTimeText(t);
  }
  std::string TimeText(const DateTime& t) override { return s_.machine_.system.LongTimeText(t); }
  ScanLogHeader LogHeader() override { return s_.MakeLogHeader(); }
  // SaveScanLog decides from the auto-save preference, the command-line log override, the
  // configured log path and the program folder. An empty returned path means no log was written,
  // so the view hears only of saved logs.
  void SaveLog(const LogLines& log) override {
    const Settings& st = s_.settings;
    LogSaveOptions options{st.options.Pref(kPrefAutoSaveLog), s_.run.LogOverride.on, s_.run.LogOverride.text,
                           st.logFilePath, s_.facts_.programFolder};
    const std::string path = SaveScanLog(s_.machine_.fs, log, options, s_.machine_.system.LocalNow());
    if (!path.empty()) v_.LogSaved(path);
  }

 private:
  Scanner& s_;
  DriverHost& v_;
};

// The scan sections built so far; the others stay empty until they exist.
class Scanner::Sections : public ScanSections {
 public:
  explicit Sections(Scanner& s) : s_(s) {}
  // The options are read from the current settings on each call, so a changed preference takes
  // effect at the next scan. The time formatter holds the machine's System by reference.
  void Memory(ScanSession& session) override {
    const Options& o = s_.settings.options;
    MemoryScanOptions options;
    options.ntFamily = s_.vars_.IsNt();
    options.unloadRecognized = o.Tweak(kTweakUnloadProcesses);
    options.processInformation = o.Pref(kPrefProcessDetails);
    options.fileInformation = o.Pref(kPrefFileDetails);
    options.fileDetails = [this](const std::string& path) { return s_.vars_.FileDetails(path); };
    const System& system = s_.machine_.system;
    options.formatTime = [&system](uint64_t fileTime) {
      const CivilTime t = CivilFromFileTime(fileTime);
      return system.ShortDateText(t) + " " + system.LongTimeText(t);
    };
    // The same finder_ serves the disk checks, so its stop and event callbacks act on both.
    MemoryScan(session, s_.machine_.processes, s_.finder_, options);
  }
  void Registry(ScanSession& session) override { RegistryScan(session, s_.machine_.registry); }
  void Disk(ScanSession& session) override { DiskChecks(session).DiskScan(); }
  void Cookies(ScanSession& session) override { DiskChecks(session).CookieScan(); }
  // An empty system folder skips this section without a message.
  void SystemFolder(ScanSession& session) override {
    const std::string folder = s_.vars_.SystemFolder();
    if (!folder.empty()) DiskChecks(session).DeepFileScan(folder);
  }
  void HostsFile(ScanSession& session) override { DiskChecks(session).HostsScan(); }
  void Favorites(ScanSession& session) override {
    const std::string folder = s_.machine_.system.SpecialFolder(kCsidlFavorites);
    if (!folder.empty()) DiskChecks(session).FavoritesScan(folder);
  }
  // Path resolution and existence checks go through vars_. The Winsock catalog pointer may be
  // null, in which case the Winsock checks find nothing.
  void DeepRegistry(ScanSession& session) override {
    DeepRegistryEnv env{s_.machine_.registry, s_.finder_,
                        [this](const std::string& text) { return s_.vars_.ResolvePath(text); },
                        [this](const std::string& text) { return s_.vars_.PathFileExists(text); },
                        s_.machine_.winsock};
    DeepRegistryScan(session, env);
  }
  // Folder walks reuse the one DiskScanner through DiskChecks, so their findings share its target
  // index.
  void Conditional(ScanSession& session) override {
    const System& system = s_.machine_.system;
    ConditionalEnv env{s_.machine_.registry,
                       [&system](const std::string& pattern) { return system.FindAll(pattern); },
                       [this](ScanSession& walked, const std::string& folder) {
                         DiskChecks(walked).FolderScan(folder);
                       }};
    ConditionalScans(session, env);
  }
  // A session without driver state removes with a default-constructed state, so the hosts and
  // proxy flags take their default values.
  bool RemoveAll(ScanSession& session) override {
    static const ScanDriverState none;
    return s_.RemoveAllResults(session.state != nullptr ? *session.state : none);
  }
  // Without the cache folder archives are not extracted, which the disk scan tells.
  void PrepareCache() override { (void)s_.machine_.fs.CreateFolder(s_.facts_.programFolder + "Cache"); }
  // Goes through the view, so an unattended run deletes the tree with std::filesystem and ignores
  // failures. Close deletes the same "Cache" folder.
  void DeleteCache() override { s_.view_.DeleteFolderTree(s_.facts_.programFolder + "Cache"); }

 private:
  // One disk scanner, with its target index, serves every file section of a scan.
  DiskScanner& DiskChecks(ScanSession& session) {
    // Created on the first file section of a scan and bound to that call's session and to the
    // settings of that moment. Later calls reuse it whatever session they pass. Sections lives
    // only for one StartScan, so each scan gets a fresh DiskScanner.
    if (!disk_) disk_ = std::make_unique<DiskScanner>(session, DiskEnv());
    return *disk_;
  }
  // Copies the scan paths and preferences at creation, so changes during a scan do not reach the
  // running disk scanner.
  DiskScanEnv DiskEnv() {
    DiskScanEnv env;
    env.fs = &s_.machine_.fs;
    env.files = &s_.finder_;
    env.scanPaths = s_.settings.scanPaths;
    env.singleScanPaths = s_.settings.singleScanPaths;
    env.cacheFolder = s_.facts_.programFolder + "Cache";
    env.favoritesFolder = s_.machine_.system.SpecialFolder(kCsidlFavorites);
    env.cookiesFolder = CookiesFolder(s_.machine_.registry, s_.machine_.system);
    env.hostsFile = s_.vars_.HostsFile();
    env.skipLargeFiles = s_.settings.options.Pref(kPrefSkipLargeFiles);
    env.scanHosts = s_.settings.options.Pref(kPrefScanHosts);
    DriverHost& view = s_.view_;
    // The lambda holds the view by reference; the view outlives the scanner.
    env.deleteFolderTree = [&view](const std::string& folder) { view.DeleteFolderTree(folder); };
    return env;
  }

  Scanner& s_;
  // Destroyed with Sections at the end of StartScan.
  std::unique_ptr<DiskScanner> disk_;
};

// Members are set up in declaration order: vars_ before placeholders_, which reads it, and before
// finder_. The finder's callbacks hold this; any nonzero run.StopFlag ends a search, e.g. the 99
// that Close sets.
Scanner::Scanner(const ScannerMachine& machine, const StartupFacts& facts, DriverHost& view,
                 MessageSink& messages)
    : machine_(machine),
      facts_(facts),
      view_(view),
      messages_(messages),
      vars_(machine.helper, machine.system, machine.fs),
      placeholders_(vars_, machine.registry),
      finder_(machine.fs, machine.system, [this] { view_.ProcessEvents(run); },
              [this] { return run.StopFlag != 0; }) {
  // Removals quarantine into the program's own "Quarantine" folder.
  quarantine.writeArchive = [this](const std::string& name, const tbotlist& objects) {
    // Each archive write builds its own host and context, so the current hosts file and log-events
    // tweak apply.
    return WriteArchive(name, objects);
  };
  // The automatic archive name is made from the local time when a removal asks for it.
  quarantine.autoArchiveName = [this] { return MakeAutoQuarantineName(machine_.system.LocalNow()); };
}

Scanner::~Scanner() = default;

// Bundles what settings loading and saving need; noMonitor_ is passed on to them.
SettingsEnv Scanner::Env() { return SettingsEnv{machine_.fs, machine_.registry, noMonitor_, facts_}; }

// The stored parameters are read again by StartUp for the first-instance switches and by
// MakeLogHeader for the log's argument list.
void Scanner::ApplyCommandLine(const std::vector<std::string>& params) {
  params_ = params;
  orv::ApplyCommandLine(params, run);
}

// Settings are read first, with any preference-file override from the command line, so
// run.StartupMode already holds the saved mode when the first-instance switches are applied.
bool Scanner::StartUp() {
  LoadSettings(settings, run.PrefsOverride, Env());
  run.StartupMode = settings.startupMode;
  ApplyFirstInstanceSwitches(params_, run);
  SetSection("createmainwindow");
  vars_.ResolveStartupFolders();
  // The monitor compares the guarded keys with the snapshot the scanner
  // writes on its first start.
  PrepareAutostartSnapshot(machine_.registry, machine_.fs, facts_.programFolder, snapshot);
  // A failed load of a run that is silent and not automatic ends here, before the ignore list is
  // read. Otherwise an automatic run skips the error window, and "Unknown" is added to the
  // families list.
  const bool loaded = LoadReference();
  if (!loaded) {
    // A run without windows that does not scan by itself has nothing to do.
    if (run.Silent && !run.AutoRun) return false;
    if (!run.AutoRun) messages_.ShowMessage(MessageKind::Error, texts.Get(TextSection::Core, 1246));
    lists.families.push_back("Unknown");
  }
  LoadIgnore();
  // Mode 0 scans nothing ("+c" with start-up mode 0): no scan session runs.
  scanPending_ = (run.AutoRun || run.StartupScan) && run.ScanMode != 0;
  SetSection("-");
  return true;
}

// The override counts only when its file exists. If the chosen file is missing, "reflist.ref" in
// the program folder is returned, even when that file is missing as well.
std::string Scanner::ChooseReferenceFile() const {
  FileSystem& fs = machine_.fs;
  std::string file = settings.refFile;
  if (run.RefOverride.on && fs.FileExists(run.RefOverride.text)) file = run.RefOverride.text;
  if (!fs.FileExists(file)) file = facts_.programFolder + "reflist.ref";
  return file;
}

// Used at start-up and when a forwarded command names another reference file. A ConversionError
// marks lists.referenceFailed and counts as a failed load; other exceptions pass to the caller.
bool Scanner::LoadReference() {
  referenceReport.clear();
  StatusCapture status(referenceReport);
  ReferenceLoadEnv env{machine_.fs, status, texts, &placeholders_};
  bool loaded = false;
  try {
    loaded = LoadReferenceFile(ChooseReferenceFile(), lists, env);
  } catch (const ConversionError&) {
    lists.referenceFailed = 1;
  }
  if (!loaded) {
    // The status details, and so the log's reference block, say it failed.
    const System& system = machine_.system;
    const DateTime now = system.LocalNow();
    // The failure line is timestamped like "<short date> <long time> - <text 1018>", and an empty
    // line closes the block.
    referenceReport.push_back(system.ShortDateText(now) + " " + system.LongTimeText(now) + " - " +
                              texts.Get(TextSection::Core, 1018));
    referenceReport.push_back(std::string());
  }
  return loaded;
}

void Scanner::LoadIgnore() {
  IgnoreListEnv env{machine_.fs, messages_, texts, facts_.programFolder};
  LoadIgnoreList(lists, env);
}

// The in-depth box is always set; the driver sets the depth itself, as the log header notes.
ScanOptions Scanner::MakeScanOptions() const {
  const Options& o = settings.options;
  ScanOptions s;
  s.scanProcesses = o.Pref(kPrefScanProcesses);
  s.scanRegistry = o.Pref(kPrefScanRegistry);
  s.deepScanRegistry = o.Pref(kPrefDeepScanRegistry);
  s.scanFavorites = o.Pref(kPrefScanFavorites);
  s.reanalyze = o.Tweak(kTweakReanalyze);
  s.backgroundPriority = o.Tweak(kTweakBackgroundScan);
  s.logEvents = o.Tweak(kTweakLogEvents);
  s.playSound = o.Tweak(kTweakAlertSound);
  s.doAutoClean = settings.doAutoClean;
  s.doAutoClose = settings.doAutoClose;
  s.inDepthCheckBox = true;
  s.skipKb = static_cast<uint32_t>(settings.skipKb);
  s.scanArchives = o.Pref(kPrefScanArchives);
  s.skipNonExecutable = o.Pref(kPrefExecutablesOnly);
  return s;
}

// A snapshot of settings and machine facts at the moment the log is written; the reference file is
// chosen again, so it names the file a load would use now.
ScanLogHeader Scanner::MakeLogHeader() {
  const Options& o = settings.options;
  const System& system = machine_.system;
  const DateTime now = system.LocalNow();
  ScanLogHeader h;
  h.created = system.LongDateText(now) + " " + system.LongTimeText(now);
  h.referenceNumber = lists.referenceNumber;
  h.includeNames = o.Tweak(kTweakLogComputerName);
  if (h.includeNames) {
    // Names the system does not tell stay empty.
    (void)system.ComputerName(h.computerName);
    (void)system.UserName(h.userName);
  }
  h.includeEnvironment = o.Pref(kPrefEnvironmentInfo);
  h.referenceStatus = referenceReport;
  if (h.includeEnvironment) {
    const ProcessorInfo processor = system.Processor();
    const MemoryStatus memory = system.Memory();
    SystemFacts& f = h.system;
    f.processors = processor.processors;
    f.processorName = ProcessorName(processor);
    f.memoryLoad = memory.load;
    f.totalPhysical = memory.totalPhysical;
    f.availablePhysical = memory.availablePhysical;
    f.totalPageFile = memory.totalPageFile;
    f.availablePageFile = memory.availablePageFile;
    f.totalVirtual = memory.totalVirtual;
    f.availableVirtual = memory.availableVirtual;
    OsVersion version;
    if (system.Version(version)) f.systemName = SystemName(version);
  }
  h.includeCommandLine = o.Tweak(kTweakLogCommandLine);
  h.arguments = params_;
  h.includeBasicSettings = o.Tweak(kTweakLogBasicSettings);
  BasicScanSettings& b = h.basic;
  // The in-depth line follows the depth of the scan, which the driver sets.
  b.recycleBin = o.Pref(kPrefRecycleBin);
  b.safeMode = o.Pref(kPrefSafeMode);
  b.skipNonExecutable = o.Pref(kPrefExecutablesOnly);
  b.skipLargeFiles = o.Pref(kPrefSkipLargeFiles);
  b.sizeLimitKb = static_cast<uint32_t>(settings.skipKb);
  b.scanProcesses = o.Pref(kPrefScanProcesses);
  b.scanRegistry = o.Pref(kPrefScanRegistry);
  b.deepScanRegistry = o.Pref(kPrefDeepScanRegistry);
  b.scanFavorites = o.Pref(kPrefScanFavorites);
  b.scanArchives = o.Pref(kPrefScanArchives);
  b.startupScanMode = o.Pref(kPrefStartupScanMode);
  b.scanHostsFile = o.Pref(kPrefScanHosts);
  h.includeExtendedSettings = o.Tweak(kTweakLogMoreSettings);
  // Heading entries are skipped; tweak n takes text 100 + n of the tweak section, e.g. tweak 7
  // gives text 107. Tweaks without text are left out.
  for (int n = 0; n < kTweakFlagCount; ++n)
    if (!IsTweakHeading(n) && o.tweak[n]) {
      const std::string& text = texts.Get(TextSection::TweakOptions, 100 + n);
      if (!text.empty()) h.tweaksOn.push_back(text);
    }
  h.includePathsInLog = settings.includePathsInLog;
  h.programFolder = facts_.programFolder;
  h.referenceFile = ChooseReferenceFile();
  h.languageFile = settings.langFile;
  h.logFolder = settings.logFilePath;
  return h;
}

void Scanner::StartScan() {
  // Clearing the stop flag here lets a scan start after an earlier one was stopped.
  scanPending_ = false;
  run.StopFlag = 0;
  Host host(*this);
  Sections sections(*this);
  FindingRecorder recorder{lists, log, texts, texts.TypeNames(), {}, 0, nullptr, nullptr};
  const Options& o = settings.options;
  recorder.settings.logIgnored = o.Tweak(kTweakLogIgnored);
  recorder.settings.objectDetails = o.Pref(kPrefObjectDetails);
  recorder.settings.fileDetails = o.Pref(kPrefFileDetails);
  recorder.settings.keepFileNameCase = o.Tweak(kTweakTargetFilterList);
  recorder.contentCheck = [this](const std::string& path, const std::string& pattern) {
    return finder_.ContentCheck(path, pattern);
  };
  recorder.fileDetails = [this](const std::string& path) { return vars_.FileDetails(path); };
  // The session, host, sections and recorder exist only for this scan; run, lists, texts and log
  // are the scanner's own and keep their contents afterwards.
  ScanSession session{run, lists, texts, host, log, recorder, {}};
  ScanOptions options = MakeScanOptions();
  ScanStatistics statistics{settings.scansTotal, {}, settings.lastScanMode, settings.lastDeepScan};
  ScanDriver driver(session, host, sections, options, statistics);
  // The driver state is copied in and back out, so the busy flag and the hosts and proxy flags
  // stay in effect between scans and reach RemoveAllResults and HandleCopyData.
  driver.state = driverState_;
  driver.RunScan();
  driverState_ = driver.state;
  // The statistics are written back into settings, which Close saves when the run allows.
  settings.scansTotal = statistics.scansTotal;
  settings.lastScanMode = statistics.lastScanMode;
  settings.lastDeepScan = statistics.lastDeepScan;
  settings.lastScan = host.DateTimeText(statistics.lastScan);
}

namespace {

// What an unattended removal shows: nothing but the monitor event; every
// result counts as checked.
class UnattendedRemovalHost : public RemovalHost {
 public:
  // Every result counts as checked, so the removal takes the whole list.
  UnattendedRemovalHost(DriverHost& view, RunState& run) : view_(view), run_(run) {}
  bool IsChecked(int) override { return true; }
  void ProcessEvents() override { view_.ProcessEvents(run_); }
  void SendMonitorEvent(const std::string& text) override { view_.SendMonitorEvent(text); }

 private:
  DriverHost& view_;
  RunState& run_;
};

// What writing a quarantine archive shows: the monitor event; the window's
// messages keep being processed.
class ScannerQuarantineHost : public QuarantineHost {
 public:
  // The host lives only for one archive write; System is used for the short date in the archive.
  ScannerQuarantineHost(DriverHost& view, RunState& run, const System& system)
      : view_(view), run_(run), system_(system) {}
  void ProcessEvents() override { view_.ProcessEvents(run_); }
  void SendMonitorEvent(const std::string& text) override { view_.SendMonitorEvent(text); }
  std::string ShortDateNow() override { return system_.ShortDateText(system_.LocalNow()); }

 private:
  DriverHost& view_;
  RunState& run_;
  const System& system_;
};

}  // namespace

std::vector<std::string> Scanner::WriteArchive(const std::string& name, const tbotlist& objects) {
  ScannerQuarantineHost host(view_, run, machine_.system);
  QuarantineContext ctx{machine_.fs,  machine_.registry,  machine_.helper,
                        texts,        host,               facts_.programFolder,
                        vars_.HostsFile(), settings.options.Tweak(kTweakLogEvents), lists.families};
  return WriteQuarantineArchive(ctx, name, objects);
}

// Returns false and touches nothing when removeAfterScan is off. A null shell, desktop or
// remedy-operations pointer in the machine means the platform's own implementation is used.
bool Scanner::RemoveAllResults(const ScanDriverState& state) {
  if (!removeAfterScan) return false;
  const Options& o = settings.options;
  RemovalOptions options;
  options.safeMode = o.Pref(kPrefSafeMode);
  options.autoQuarantine = o.Pref(kPrefAutoQuarantine);
  options.recycleBin = o.Pref(kPrefRecycleBin);
  options.unregister = o.Tweak(kTweakUnregister);
  options.unloadExplorer = o.Tweak(kTweakUnloadExplorer);
  options.removeAtReboot = o.Tweak(kTweakRemoveAtReboot);
  options.noRemovalWarning = o.Tweak(kTweakNoRemovalWarning);
  options.noProgressBar = o.Tweak(kTweakNoProgressBar);
  options.logEvents = o.Tweak(kTweakLogEvents);
  options.ntFamily = vars_.IsNt();
  options.allResults = true;
  options.hostsFlag = state.hostsFlag;
  options.proxyFlag = state.proxyFlag;
  options.hostsFile = vars_.HostsFile();
  options.programPath = facts_.programPath;
  RemovalMachine machine{machine_.registry,
                         machine_.fs,
                         machine_.system,
                         machine_.shell ? *machine_.shell : MachineShell(),
                         machine_.processes,
                         machine_.desktop ? *machine_.desktop : MachineDesktop(),
                         machine_.remedyOps ? *machine_.remedyOps : MachineRemedyOps(),
                         vars_};
  UnattendedRemovalHost host(view_, run);
  // An unattended removal is an automatic one: nothing is asked.
  const bool autoRun = run.AutoRun;
  // AutoRun is forced on for the removal and restored on both the normal and the exception path,
  // so a failed removal does not leave the run automatic.
  run.AutoRun = true;
  Removal removal(machine, host, lists, run, texts, options, quarantine, settings.objectsRemoved);
  bool done = false;
  try {
    done = removal.RunListOperation(kOperationRemove);
  } catch (...) {
    run.AutoRun = autoRun;
    throw;
  }
  run.AutoRun = autoRun;
  return done;
}

// An empty path, e.g. a process that cannot be read, is never our own program.
bool Scanner::IsOwnProgram(uint32_t processId) {
  const std::string path = ProcessProgramPath(machine_.processes, vars_.IsNt(), processId);
  if (path.empty()) return false;
  // One file may be named by its short or its long form.
  return SameText(LongPathName(machine_.system, path), LongPathName(machine_.system, facts_.programPath));
}

// The text has the form "@target^prefs^ref^log". Anything else, another identifier or a busy scan
// gets 1 and no action. Fields that are missing stay empty.
int Scanner::HandleCopyData(uint32_t identifier, const std::string& text) {
  if (text.size() < 2 || text[0] != '@') return 1;
  if (identifier != kForwardedCommandLine || driverState_.ScanBusy) return 1;
  std::vector<std::string> fields(4);
  size_t pos = 1;
  for (std::string& field : fields) {
    // After the last field pos is size + 1, so the remaining fields stay empty. Example: "@A^B"
    // gives "A", "B", "", "".
    if (pos > text.size()) break;
    size_t end = text.find('^', pos);
    if (end == std::string::npos) end = text.size();
    field = text.substr(pos, end - pos);
    pos = end + 1;
  }
  run.ScanTarget = fields[0];
  // A field equal to kNil keeps the current value. Overrides that are applied stay in run after
  // this scan.
  if (fields[1] != kNil) {
    run.PrefsOverride = {true, fields[1]};
    LoadSettings(settings, run.PrefsOverride, Env());
  }
  if (fields[2] != kNil) {
    run.RefOverride = {true, fields[2]};
    LoadReference();
  }
  if (fields[3] != kNil) run.LogOverride = {true, fields[3]};
  run.AutoRun = true;
  run.PathScan = true;
  run.Forwarded = true;
  run.ScanMode = 4;
  run.StopFlag = 0;
  // The scan runs to its end inside this call, so the sender waits for it.
  StartScan();
  return 1;
}

// A stop flag of 99 ends any finder search still running. Settings are saved only in a run that is
// neither automatic nor a start-up scan; the cache is always deleted and the ignore list always
// saved.
void Scanner::Close() {
  SetSection("terminatingapp");
  run.StopFlag = 99;
  const bool skipSave = run.StartupScan && settings.doAutoClose;
  if (!skipSave && !run.AutoRun && !run.StartupScan) SaveSettings(settings, run.PrefsOverride, Env());
  view_.DeleteFolderTree(facts_.programFolder + "Cache");
  IgnoreListEnv env{machine_.fs, messages_, texts, facts_.programFolder};
  SaveIgnoreList(lists, env);
  SetSection("terminate");
}

}  // namespace orv
