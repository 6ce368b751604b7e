/*
 * Drives the program's scanning side. At start-up it reads the settings, then loads the reference
 * file and the ignore list. Each scan runs one session through ScanDriver. A Sections object gives
 * each scan section its environment and tags each find with the section that made it. The scanner
 * keeps the results' check marks, the saved log path and the driver state between scans. Removal,
 * quarantine and ignore-list actions build their options from the current settings on every call.
 * The monitor is paused around removals. A command line forwarded from another instance can start
 * a path scan.
 */
#include "scanner/scanner.h"

#include <exception>

#include "base/errors.h"
#include "base/text.h"
#include "core/autostartsnapshot.h"
#include "core/ignorelist.h"
#include "core/ipcmessage.h"
#include "core/refloader.h"
#include "core/steplabel.h"
#include "core/textids.h"
#include "platform/shellfolders.h"
#include "remedy/quarantine.h"
#include "report/scanlog.h"
#include "scan/conditional.h"
#include "scan/deepregistry.h"
#include "scan/diskscan.h"
#include "scan/memoryscan.h"
#include "scan/registryscan.h"
#include "systemtools/systemtools.h"

namespace orv {

namespace {

// Keeps a copy of every status line in the given vector and forwards it to the optional sink. The
// reference load report is saved this way so the log header can repeat it.
class StatusCapture : public StatusSink {
 public:
  StatusCapture(std::vector<std::string>& lines, StatusSink* also) : lines_(lines), also_(also) {}
  void WriteStatusLine(StatusStyle style, const std::string& text) override {
    lines_.push_back(text);
    if (also_ != nullptr) also_->WriteStatusLine(style, text);
  }

 private:
  std::vector<std::string>& lines_;
  StatusSink* also_;
};

}  // namespace

// The scan sections built so far; the others stay empty until they exist.
class Scanner::Sections : public ScanSections {
 public:
  // Each section sets recorder.section before it runs. The session's Record then maps every find
  // to that tag in foundIn_.
  explicit Sections(Scanner& s) : s_(s) {}
  void Memory(ScanSession& session) override {
    session.recorder.section = "memory";
    const Options& o = s_.settings_.options;
    MemoryScanOptions options;
    options.ntFamily = s_.vars_.IsNt();
    options.unloadRecognized = o.Tweak(kTweakUnloadProcesses);
    options.processInformation = o.Pref(kPrefProcessDetails);
    options.fileInformation = o.Pref(kPrefFileDetails);
    options.fileDetails = [this](const std::string& path) { return s_.vars_.FileDetails(path); };
    const System& system = s_.machine_.system;
    // Converts the stored file time to civil time, then formats it as short date plus long time.
    options.formatTime = [&system](uint64_t fileTime) {
      const CivilTime t = CivilFromFileTime(fileTime);
      return system.ShortDateText(t) + " " + system.LongTimeText(t);
    };
    MemoryScan(session, s_.machine_.processes, s_.finder_, options);
  }
  void Registry(ScanSession& session) override {
    session.recorder.section = "registry";
    RegistryScan(session, s_.machine_.registry);
  }
  void Disk(ScanSession& session) override {
    session.recorder.section = "disk";
    DiskChecks(session).DiskScan();
  }
  void Cookies(ScanSession& session) override {
    session.recorder.section = "cookies";
    DiskChecks(session).CookieScan();
  }
  void SystemFolder(ScanSession& session) override {
    session.recorder.section = "system-folder";
    const std::string folder = s_.vars_.SystemFolder();
    if (!folder.empty()) DiskChecks(session).DeepFileScan(folder);
  }
  void HostsFile(ScanSession& session) override {
    session.recorder.section = "hosts";
    DiskChecks(session).HostsScan();
  }
  void Favorites(ScanSession& session) override {
    session.recorder.section = "favorites";
    const std::string folder = s_.machine_.system.SpecialFolder(kCsidlFavorites);
    if (!folder.empty()) DiskChecks(session).FavoritesScan(folder);
  }
  void DeepRegistry(ScanSession& session) override {
    session.recorder.section = "deep-registry";
    DeepRegistryEnv env{s_.machine_.registry, s_.finder_,
                        [this](const std::string& text) { return s_.vars_.ResolvePath(text); },
                        [this](const std::string& text) { return s_.vars_.PathFileExists(text); },
                        s_.machine_.winsock};
    DeepRegistryScan(session, env);
  }
  void Conditional(ScanSession& session) override {
    session.recorder.section = "conditional";
    const System& system = s_.machine_.system;
    ConditionalEnv env{s_.machine_.registry,
                       [&system](const std::string& pattern) { return system.FindAll(pattern); },
                       [this](ScanSession& walked, const std::string& folder) {
                         // The folder walk uses the shared disk scanner. If it already exists, the
                         // walked session is not passed to it.
                         DiskChecks(walked).FolderScan(folder);
                       }};
    ConditionalScans(session, env);
  }
  bool RemoveAll(ScanSession& session) override {
    // Outside a driven scan the session has no state, so a default state is used, with both the
    // hosts and proxy flags false.
    static const ScanDriverState none;
    return s_.RemoveAllResults(session.state != nullptr ? *session.state : none);
  }
  // Without the cache folder archives are not extracted, which the disk scan tells.
  void PrepareCache() override { (void)s_.machine_.fs.CreateFolder(s_.CacheFolderPath()); }
  // A failure is ignored; Close removes the folder again.
  void DeleteCache() override { (void)s_.machine_.fs.RemoveFolderTree(s_.CacheFolderPath()); }
  ScanLogHeader LogHeader() override { return s_.MakeLogHeader(); }
  void SaveLog(const LogLines& log) override { s_.SaveLog(log); }
  std::string CookieFolder() override { return CookiesFolder(s_.machine_.registry, s_.machine_.system); }

 private:
  // One disk scanner, with its target index, serves every file section of a scan.
  DiskScanner& DiskChecks(ScanSession& session) {
    // Created on first use with that call's session and environment. Later calls reuse it and
    // ignore their session. A Sections object lives for one StartScan, so the scanner lasts one
    // scan.
    if (!disk_) disk_ = std::make_unique<DiskScanner>(session, DiskEnv());
    return *disk_;
  }
  DiskScanEnv DiskEnv() {
    DiskScanEnv env;
    env.fs = &s_.machine_.fs;
    env.files = &s_.finder_;
    env.scanPaths = s_.settings_.scanPaths;
    env.singleScanPaths = s_.settings_.singleScanPaths;
    env.cacheFolder = s_.facts_.programFolder + "Cache";
    env.favoritesFolder = s_.machine_.system.SpecialFolder(kCsidlFavorites);
    env.cookiesFolder = CookiesFolder(s_.machine_.registry, s_.machine_.system);
    env.hostsFile = s_.vars_.HostsFile();
    env.skipLargeFiles = s_.settings_.options.Pref(kPrefSkipLargeFiles);
    env.scanHosts = s_.settings_.options.Pref(kPrefScanHosts);
    FileSystem& fs = s_.machine_.fs;
    // Captures the file system by reference, so the scanner deletes folder trees through the same
    // machine.
    env.deleteFolderTree = [&fs](const std::string& folder) { (void)fs.RemoveFolderTree(folder); };
    return env;
  }

  Scanner& s_;
  std::unique_ptr<DiskScanner> disk_;
};

// The finder gets a pump callback and a stop test, so long file work can process events and notice
// a stop request.
Scanner::Scanner(const ScannerMachine& machine, const StartupFacts& facts, ProgressObserver& observer,
                 UserPrompt& prompt)
    : machine_(machine),
      facts_(facts),
      observer_(observer),
      prompt_(prompt),
      vars_(machine.helper, machine.system, machine.fs),
      placeholders_(vars_, machine.registry),
      finder_(machine.fs, machine.system, [this] { Pump(); }, [this] { return run_.StopFlag != 0; }) {
  // Removals quarantine into the program's own "Quarantine" folder.
  quarantine_.writeArchive = [this](const std::string& name, const tbotlist& objects) {
    return WriteArchive(name, objects);
  };
  quarantine_.autoArchiveName = [this] {
    return UnusedAutoQuarantineName(machine_.system.LocalNow(), machine_.fs, facts_.programFolder);
  };
}

Scanner::~Scanner() = default;

// Dereferences monitor_, which must be set before any settings load or save.
SettingsEnv Scanner::Env() { return SettingsEnv{machine_.fs, machine_.registry, *monitor_, facts_}; }

void Scanner::ApplyCommandLine(const std::vector<std::string>& params) {
  // Kept for the first-instance switches, which ReadSettings applies, and for the log header's
  // argument list.
  params_ = params;
  orv::ApplyCommandLine(params, run_);
}

bool Scanner::StartUp() {
  // Settings come first: the reference file choice reads settings_.refFile.
  ReadSettings();
  return LoadData();
}

void Scanner::ReadSettings() {
  // The first-instance switches are applied after the stored start-up mode is copied into the run
  // state.
  LoadSettings(settings_, run_.PrefsOverride, Env());
  run_.StartupMode = settings_.startupMode;
  ApplyFirstInstanceSwitches(params_, run_);
}

// Returns false only when the reference fails in a silent run that does not scan by itself. Any
// other failure still returns true, with "Unknown" as the only family added.
bool Scanner::LoadData() {
  SetSection("createmainwindow");
  vars_.ResolveStartupFolders();
  // The monitor compares the guarded keys with the snapshot the scanner
  // writes on its first start.
  PrepareAutostartSnapshot(machine_.registry, machine_.fs, facts_.programFolder, snapshot_);
  const bool loaded = LoadReference();
  if (!loaded) {
    // A run without windows that does not scan by itself has nothing to do.
    if (run_.Silent && !run_.AutoRun) return false;
    if (!run_.AutoRun) prompt_.ShowMessage(MessageKind::Error, texts_.Get(kTextReferenceLoadError));
    lists_.families.push_back("Unknown");
  }
  LoadIgnore();
  // Mode 0 scans nothing ("+c" with start-up mode 0): no scan session runs.
  scanPending_ = (run_.AutoRun || run_.StartupScan) && run_.ScanMode != ScanMode::kNone;
  SetSection("-");
  return true;
}

// An override is used only if its file exists. If the chosen file is missing, "reflist.ref" in the
// program folder is returned, even when that file is missing too.
std::string Scanner::ChooseReferenceFile() const {
  FileSystem& fs = machine_.fs;
  std::string file = settings_.refFile;
  if (run_.RefOverride.on && fs.FileExists(run_.RefOverride.text)) file = run_.RefOverride.text;
  if (!fs.FileExists(file)) file = facts_.programFolder + "reflist.ref";
  return file;
}

bool Scanner::LoadReference() {
  // Cleared so the report holds only this load.
  referenceReport_.clear();
  StatusCapture status(referenceReport_, statusSink_);
  ReferenceLoadEnv env{machine_.fs, status, texts_, &placeholders_};
  bool loaded = false;
  try {
    loaded = LoadReferenceFile(ChooseReferenceFile(), lists_, env);
  } catch (const ConversionError&) {
    // A conversion error counts as a failed load and sets the referenceFailed marker.
    lists_.referenceFailed = 1;
  }
  if (!loaded) {
    // The status details, and so the log's reference block, say it failed.
    const System& system = machine_.system;
    const DateTime now = system.LocalNow();
    const std::string line =
        system.ShortDateText(now) + " " + system.LongTimeText(now) + " - " + texts_.Get(kTextReferenceNotLoaded);
    referenceReport_.push_back(line);
    referenceReport_.push_back(std::string());
    if (statusSink_ != nullptr) {
      statusSink_->WriteStatusLine(StatusStyle::Warning, line);
      statusSink_->WriteStatusLine(StatusStyle::Small, std::string());
    }
  }
  return loaded;
}

void Scanner::LoadIgnore() {
  IgnoreListEnv env{machine_.fs, prompt_, texts_, facts_.programFolder};
  LoadIgnoreList(lists_, env);
}

// A fresh copy for each scan. The driver's smart modes change only this copy, never the settings.
ScanOptions Scanner::MakeScanOptions() const {
  const Options& o = settings_.options;
  ScanOptions s;
  s.scanProcesses = o.Pref(kPrefScanProcesses);
  s.scanRegistry = o.Pref(kPrefScanRegistry);
  s.deepScanRegistry = o.Pref(kPrefDeepScanRegistry);
  s.scanFavorites = o.Pref(kPrefScanFavorites);
  s.reanalyze = o.Tweak(kTweakReanalyze);
  s.backgroundPriority = o.Tweak(kTweakBackgroundScan);
  s.logEvents = o.Tweak(kTweakLogEvents);
  s.playSound = o.Tweak(kTweakAlertSound);
  s.doAutoClean = settings_.doAutoClean;
  s.doAutoClose = settings_.doAutoClose;
  s.inDepthCheckBox = inDepthBox_;
  s.skipKb = static_cast<uint32_t>(settings_.skipKb);
  s.scanArchives = o.Pref(kPrefScanArchives);
  s.skipNonExecutable = o.Pref(kPrefExecutablesOnly);
  return s;
}

ScanLogHeader Scanner::MakeLogHeader() {
  const Options& o = settings_.options;
  const System& system = machine_.system;
  const DateTime now = system.LocalNow();
  ScanLogHeader h;
  // The name calls' results are ignored, so names the system does not give stay empty.
  h.created = system.LongDateText(now) + " " + system.LongTimeText(now);
  h.referenceNumber = lists_.referenceNumber;
  h.includeNames = o.Tweak(kTweakLogComputerName);
  if (h.includeNames) {
    // Names the system does not tell stay empty.
    (void)system.ComputerName(h.computerName);
    (void)system.UserName(h.userName);
  }
  h.includeEnvironment = o.Pref(kPrefEnvironmentInfo);
  h.referenceStatus = referenceReport_;
  if (h.includeEnvironment) h.system = ReadSystemFacts(system);
  h.includeCommandLine = o.Tweak(kTweakLogCommandLine);
  h.arguments = params_;
  h.includeBasicSettings = o.Tweak(kTweakLogBasicSettings);
  BasicScanSettings& b = h.basic;
  // The in-depth line follows the depth of the scan, which the driver sets.
  b.recycleBin = o.Pref(kPrefRecycleBin);
  b.safeMode = o.Pref(kPrefSafeMode);
  b.skipNonExecutable = o.Pref(kPrefExecutablesOnly);
  b.skipLargeFiles = o.Pref(kPrefSkipLargeFiles);
  b.sizeLimitKb = static_cast<uint32_t>(settings_.skipKb);
  b.scanProcesses = o.Pref(kPrefScanProcesses);
  b.scanRegistry = o.Pref(kPrefScanRegistry);
  b.deepScanRegistry = o.Pref(kPrefDeepScanRegistry);
  b.scanFavorites = o.Pref(kPrefScanFavorites);
  b.scanArchives = o.Pref(kPrefScanArchives);
  b.startupScanMode = o.Pref(kPrefStartupScanMode);
  b.scanHostsFile = o.Pref(kPrefScanHosts);
  h.includeExtendedSettings = o.Tweak(kTweakLogMoreSettings);
  // Lists the text of each set tweak flag that is not a heading. Flags with no text in the table
  // are skipped.
  for (int n = 0; n < kTweakFlagCount; ++n)
    if (!IsTweakHeading(n) && o.tweak[n]) {
      const std::string& text = texts_.Get(TextSection::TweakOptions, kTweakOptionTextBase + n);
      if (!text.empty()) h.tweaksOn.push_back(text);
    }
  h.includePathsInLog = settings_.includePathsInLog;
  h.programFolder = facts_.programFolder;
  // Recomputed at header time, so a reference override made after loading is shown.
  h.referenceFile = ChooseReferenceFile();
  h.languageFile = settings_.langFile;
  h.logFolder = settings_.logFilePath;
  return h;
}

void Scanner::Pump() {
  // Same rule as the session's Pump: a stop request from the observer sets flag 99.
  if (observer_.ProcessEvents()) run_.StopFlag = 99;
}

void Scanner::SaveLog(const LogLines& log) {
  const Settings& st = settings_;
  LogSaveOptions options{st.options.Pref(kPrefAutoSaveLog), run_.LogOverride.on, run_.LogOverride.text,
                         st.logFilePath, facts_.programFolder};
  const std::string path = SaveScanLog(machine_.fs, log, options, machine_.system.LocalNow());
  // On an empty path nothing was saved. savedLog_ keeps its value, which StartScan cleared.
  if (path.empty()) return;
  savedLog_ = path;
  observer_.LogSaved(path);
}

void Scanner::LogKept(const Removal& removal) {
  if (removal.Kept().Empty()) return;
  // Each kept object adds one line to the in-memory log. The saved file is then rewritten with the
  // whole log joined by CRLF.
  for (const auto& object : removal.Kept()) log_.push_back(ProtectedObjectText(*object) + " - " + kKeptProtected);
  // The log saved at the end of the scan gets the lines too.
  if (!savedLog_.empty()) (void)machine_.fs.ReplaceFile(savedLog_, JoinLinesCrLf(log_));
}

bool Scanner::Protects(const tbot& object) {
  // Built lazily and reset by every StartScan, so protected folders are read again for each scan.
  if (!protection_)
    protection_ = std::make_unique<ProtectedLocations>(
        MachineProtectionFolders(machine_.registry, machine_.system, machine_.fs, facts_.programFolder,
                                 settings_.logFilePath),
        machine_.system, machine_.fs, machine_.remedyOps ? machine_.remedyOps : &MachineRemedyOps());
  return protection_->Protects(object);
}

// Only sets the run flags; the scan is started elsewhere.
void Scanner::PrepareUnattendedScan(ScanMode mode, const std::string& target) {
  run_.ScanMode = mode;
  run_.Silent = true;
  run_.AutoRun = true;
  run_.ScanTarget = target;
}

void Scanner::Scan(ScanMode mode) {
  run_.ScanMode = mode;
  StartScan();
}

void Scanner::StartScan() {
  // A scan session runs once at a time: events processed inside it (a
  // forwarded path scan) cannot start another.
  if (scanning_) return;
  struct Busy {
    bool& flag;
    explicit Busy(bool& f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
  } busy(scanning_);
  scanPending_ = false;
  run_.StopFlag = 0;
  // The previous scan's check marks, saved log, protection cache and found-in map are discarded
  // before the new result list is built.
  checked_.clear();
  savedLog_.clear();
  protection_.reset();
  Sections sections(*this);
  // The recorder writes finds into lists_ and log_ and shares the scanner's text table.
  FindingRecorder recorder{lists_, log_, texts_, texts_.TypeNames(), {}, 0, nullptr, nullptr};
  const Options& o = settings_.options;
  recorder.settings.logIgnored = o.Tweak(kTweakLogIgnored);
  recorder.settings.objectDetails = o.Pref(kPrefObjectDetails);
  recorder.settings.fileDetails = o.Pref(kPrefFileDetails);
  recorder.settings.keepFileNameCase = o.Tweak(kTweakTargetFilterList);
  recorder.contentCheck = [this](const std::string& path, const std::string& pattern) {
    return finder_.ContentCheck(path, pattern);
  };
  recorder.fileDetails = [this](const std::string& path) { return vars_.FileDetails(path); };
  foundIn_.clear();
  recorder.foundIn = &foundIn_;
  ScanSession session{run_, lists_, texts_, observer_, log_, recorder, {}};
  ScanOptions options = MakeScanOptions();
  // The statistics are copied from the settings and written back after the run.
  ScanStatistics statistics{settings_.scansTotal, {}, settings_.lastScanMode, settings_.lastDeepScan};
  ScanDriver driver(session, machine_.system, prompt_, sections, options, statistics);
  // The driver state carries over between scans. The hosts and proxy flags the scan sets reach
  // later removals through driverState_.
  driver.state = driverState_;
  driver.RunScan();
  driverState_ = driver.state;
  counters_ = session.counters;
  settings_.scansTotal = statistics.scansTotal;
  settings_.lastScanMode = statistics.lastScanMode;
  settings_.lastDeepScan = statistics.lastDeepScan;
  const System& system = machine_.system;
  settings_.lastScan = system.ShortDateText(statistics.lastScan) + " " + system.LongTimeText(statistics.lastScan);
}

const char* Scanner::FoundIn(const tbot* record) const {
  const auto found = foundIn_.find(record);
  // An empty text means the record was not found by this scan.
  return found == foundIn_.end() ? "" : found->second;
}

void Scanner::SetResultChecked(int index, bool checked) {
  if (index < 0 || index >= lists_.result.Count()) return;
  // Grows the marks to the result count, with new entries unchecked. An out-of-range index changes
  // nothing.
  if (checked_.size() < static_cast<size_t>(lists_.result.Count())) checked_.resize(lists_.result.Count());
  checked_[index] = checked;
}

bool Scanner::ResultChecked(int index) const {
  return index >= 0 && static_cast<size_t>(index) < checked_.size() && checked_[index];
}

// Built on every call, so quarantine work always uses the current settings and hosts path.
QuarantineContext Scanner::MakeQuarantineContext() {
  QuarantineContext ctx{machine_.fs,       machine_.registry, machine_.helper, machine_.system,
                        texts_,            observer_,         prompt_,         facts_.programFolder,
                        vars_.HostsFile(), settings_.options.Tweak(kTweakLogEvents), lists_.families};
  ctx.safeMode = settings_.options.Pref(kPrefSafeMode);
  ctx.deleteAfterRestore = settings_.options.Tweak(kTweakDeleteAfterRestore);
  return ctx;
}

std::vector<std::string> Scanner::WriteArchive(const std::string& name, const tbotlist& objects) {
  QuarantineContext ctx = MakeQuarantineContext();
  return WriteQuarantineArchive(ctx, name, objects);
}

ArchiveListing Scanner::ListQuarantine() {
  QuarantineContext ctx = MakeQuarantineContext();
  return RefreshQuarantine(ctx);
}

ArchiveListing Scanner::QuarantineAction(QuarantineCommand command, const ArchiveListing& listing, int selected) {
  QuarantineContext ctx = MakeQuarantineContext();
  return HandleQuarantineCommand(ctx, command, listing, selected);
}

bool Scanner::DeleteAllArchives() {
  QuarantineContext ctx = MakeQuarantineContext();
  return orv::DeleteAllArchives(ctx);
}

RemovalOptions Scanner::MakeRemovalOptions() const {
  const Options& o = settings_.options;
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
  options.hostsFlag = driverState_.hostsFlag;
  options.proxyFlag = driverState_.proxyFlag;
  options.hostsFile = vars_.HostsFile();
  options.programPath = facts_.programPath;
  options.logFolder = settings_.logFilePath;
  return options;
}

RemovalMachine Scanner::MakeRemovalMachine() {
  // A null shell, desktop or remedy-ops pointer falls back to the machine's own.
  return RemovalMachine{machine_.registry,
                        machine_.fs,
                        machine_.system,
                        machine_.shell ? *machine_.shell : MachineShell(),
                        machine_.processes,
                        machine_.desktop ? *machine_.desktop : MachineDesktop(),
                        machine_.remedyOps ? *machine_.remedyOps : MachineRemedyOps(),
                        vars_};
}

bool Scanner::RunListOperation(ListOperation operation) {
  RemovalOptions options = MakeRemovalOptions();
  // The removal gets a copy of the check marks as they are now.
  options.checked = checked_;
  Removal removal(MakeRemovalMachine(), observer_, prompt_, lists_, run_, texts_, options, quarantine_,
                  settings_.objectsRemoved);
  // The monitor would otherwise take the removal's registry changes for an attack.
  const bool removing = operation == ListOperation::kRemove;
  // Only kRemove pauses the monitor. It is resumed on both the normal path and an exception.
  if (removing) monitor_->Pause();
  bool done = false;
  try {
    done = removal.RunListOperation(operation);
  } catch (...) {
    if (removing) monitor_->Resume();
    throw;
  }
  if (removing) monitor_->Resume();
  LogKept(removal);
  // What stays of the result list is what was not checked, and what a
  // removal kept: none of it is checked.
  if (removing || lists_.result.Count() != static_cast<int>(checked_.size())) checked_.clear();
  return done;
}

IgnoreRemoval Scanner::RemoveFromIgnoreList(const std::vector<IgnoreViewRow>& rows) {
  const IgnoreRemoval removal =
      RemoveCheckedIgnoreEntries(lists_.ignore, rows, settings_.options.Pref(kPrefSafeMode), prompt_, texts_);
  if (removal.done && settings_.options.Tweak(kTweakLogEvents))
    observer_.SendMonitorEvent(IgnoreRemovalEventText(texts_, removal.removed, removal.left));
  return removal;
}

bool Scanner::RemoveAllResults(const ScanDriverState& state) {
  // Does nothing unless removal after scanning is on.
  if (!removeAfterScan_) return false;
  RemovalOptions options = MakeRemovalOptions();
  options.allResults = true;
  // Takes the flags from the running scan's state, because driverState_ is updated only after
  // RunScan returns.
  options.hostsFlag = state.hostsFlag;
  options.proxyFlag = state.proxyFlag;
  // An unattended removal shows nothing and asks nothing; every result
  // counts as checked.
  const bool autoRun = run_.AutoRun;
  // AutoRun is restored afterwards, also when the removal throws.
  run_.AutoRun = true;
  Removal removal(MakeRemovalMachine(), observer_, prompt_, lists_, run_, texts_, options, quarantine_,
                  settings_.objectsRemoved);
  bool done = false;
  try {
    done = removal.RunListOperation(ListOperation::kRemove);
  } catch (...) {
    run_.AutoRun = autoRun;
    throw;
  }
  run_.AutoRun = autoRun;
  LogKept(removal);
  return done;
}

void Scanner::ConfirmPreferences(const Settings& edited, MonitorLink& monitor) {
  settings_ = edited;
  Options& o = settings_.options;
  // Writes the autostart entries before saving, then rebuilds the tweak flags from the marks.
  // kTweakUnused40 is left as it was.
  SetMonitorAutostart(machine_.registry, monitor, facts_.programFolder, o.monitorAutostart);
  SetScannerAutostart(machine_.registry, monitor, facts_.programPath, o.pref[kPrefRunAtStartup]);
  SaveSettings(settings_, run_.PrefsOverride, Env());
  // The flags as the save writes them; a run with a settings file of its
  // own writes nothing but takes them all the same.
  for (int i = 0; i < kTweakFlagCount; ++i)
    if (i != kTweakUnused40) o.tweak[size_t(i)] = !IsTweakHeading(i) && settings_.tweakMarks[size_t(i)];
  o.tweak[kTweakBackupReference] = settings_.backupReferenceBox;
  o.tweak[kTweakQuietUpdate] = settings_.quietUpdateBox;
  // A running monitor reloads. Otherwise the snapshot is rebuilt and saved for its next start.
  if (monitor.Running()) {
    monitor.Reload();
  } else {
    BuildAutostartSnapshot(machine_.registry, snapshot_);
    (void)SaveAutostartSnapshot(machine_.fs, facts_.programFolder, snapshot_);  // taken again next time
  }
}

bool Scanner::ChangeReferenceFile(const std::string& path) {
  // The same file, with case ignored, returns false and does not reload.
  if (SameText(path, settings_.refFile)) return false;
  settings_.refFile = path;
  (void)LoadReference();  // the status page shows how it went
  return true;
}

bool Scanner::IsOwnProgram(uint32_t processId) {
  // An unreadable or unknown process gives an empty path and is not trusted.
  const std::string path = ProcessProgramPath(machine_.processes, vars_.IsNt(), processId);
  if (path.empty()) return false;
  // One file may be named by its short or its long form.
  return SameText(LongPathName(machine_.system, path), LongPathName(machine_.system, facts_.programPath));
}

bool Scanner::TrustsSender(uint32_t identifier, uint32_t processId) {
  // Forwarded command lines are accepted only from this same program. Other identifiers are judged
  // from the sender's path against the program folder, both in long form.
  if (identifier == kForwardedCommandLine) return IsOwnProgram(processId);
  const std::string path = ProcessProgramPath(machine_.processes, vars_.IsNt(), processId);
  if (path.empty()) return false;
  return ScannerTrustsSender(identifier, LongPathName(machine_.system, path),
                             LongPathName(machine_.system, facts_.programFolder));
}

// Always returns 1. An access-block count is taken first. Otherwise a forwarded scan is ignored if
// it cannot be read or a scan is busy.
int Scanner::HandleCopyData(uint32_t identifier, const std::string& text) {
  int32_t count = 0;
  if (ReadAccessBlockCount(IpcMessage{identifier, text}, count)) {
    settings_.accessBlocks = count;
    return 1;
  }
  ForwardedScan forwarded;
  if (!ReadForwardedScan(IpcMessage{identifier, text}, forwarded) || scanBusy()) return 1;
  run_.ScanTarget = forwarded.path;
  // kNil fields leave the current override alone. The settings reload before the reference, which
  // reads settings_.refFile.
  if (forwarded.settingsFile != kNil) {
    run_.PrefsOverride = {true, forwarded.settingsFile};
    LoadSettings(settings_, run_.PrefsOverride, Env());
  }
  if (forwarded.referenceFile != kNil) {
    run_.RefOverride = {true, forwarded.referenceFile};
    LoadReference();
  }
  if (forwarded.logFolder != kNil) run_.LogOverride = {true, forwarded.logFolder};
  run_.AutoRun = true;
  run_.PathScan = true;
  run_.Forwarded = true;
  run_.ScanMode = ScanMode::kPath;
  run_.StopFlag = 0;
  StartScan();
  return 1;
}

void Scanner::Close() {
  SetSection("terminatingapp");
  // Sets flag 99 so running work stops. Settings are saved only in an interactive run that is not
  // a start-up scan. The cache folder is removed. The ignore list is always saved.
  run_.StopFlag = 99;
  const bool skipSave = run_.StartupScan && settings_.doAutoClose;
  if (!skipSave && !run_.AutoRun && !run_.StartupScan) SaveSettings(settings_, run_.PrefsOverride, Env());
  (void)machine_.fs.RemoveFolderTree(CacheFolderPath());  // what stays is removed next time
  IgnoreListEnv env{machine_.fs, prompt_, texts_, facts_.programFolder};
  SaveIgnoreList(lists_, env);
  SetSection("terminate");
}

}  // namespace orv
