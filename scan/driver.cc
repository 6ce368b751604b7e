/*
 * Runs one scan from start to finish. RunScan points the session at the driver's state and
 * options, calls Begin to reset the counters, result list and log header, then runs the sections
 * its scan mode chooses. Each section call is guarded by s_.Stopped(), so a stop request skips the
 * sections still to come while the closing steps still run. Each mode ends through CommonEnd,
 * FinishTiming, AutomaticEnd or the auto-clean path, and all of these reach EndOfScan, which may
 * reanalyze the results and then writes the summary. The smart modes change three options around
 * their sections and restore them from saved_ afterwards.
 */
#include "scan/driver.h"

#include <cstdio>

#include "base/text.h"
#include "core/ipcmessage.h"
#include "core/steplabel.h"
#include "core/textids.h"

namespace orv {

namespace {

// Days since 1 January 1970 of a civil date.
int64_t DaysFromCivil(int y, int m, int d) {
  // Counts from 1 March so the leap day falls at the end of the shifted year. For 1970-01-01: y
  // becomes 1969, era 4, yoe 369, doy (153*10+2)/5 = 306, doe 135080, and 584388 + 135080 - 719468
  // = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Only differences of this value are used, in Duration, so it needs no time zone.
int64_t Milliseconds(const DateTime& t) {
  return ((DaysFromCivil(t.year, t.month, t.day) * 24 + t.hour) * 60 + t.minute) * 60000LL +
         t.second * 1000LL + t.millisecond;
}

}  // namespace

std::string ScanDriver::DateTimeText(const DateTime& t) const {
  return system_.ShortDateText(t) + " " + system_.LongTimeText(t);
}

// "C:\Windows" gives "C:"; a system folder shorter than two characters falls back to "C:".
std::string ScanDriver::SystemDrive() const {
  const std::string folder = system_.SystemFolder();
  return folder.size() >= 2 ? folder.substr(0, 2) : "C:";
}

// A clock running backwards gives zero, not a negative time. 3723456 ms prints as "01:02:03:456".
// Hours do not wrap, so they can run past two digits.
std::string ScanDriver::Duration() const {
  int64_t ms = Milliseconds(state.endTime) - Milliseconds(state.startTime);
  if (ms < 0) ms = 0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld:%lld", static_cast<long long>(ms / 3600000),
                static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                static_cast<long long>(ms % 1000));
  return buffer;
}

void ScanDriver::Begin() {
  state.ScanBusy = true;
  observer_.HintLine(s_.Text(kTextNowScanning));
  sections_.PrepareCache();
  observer_.ScanControls(true);
  // Mode 7 examines its target without the deep checks, mode 8 with them;
  // the log header names the depth the scan runs with.
  const ScanMode mode = s_.run.ScanMode;
  // Plain auto-clean is never in depth; every mode other than the two auto-clean ones follows the
  // in-depth option.
  state.InDepth = mode == ScanMode::kAutoCleanInDepth || (mode != ScanMode::kAutoClean && options_.inDepthCheckBox);
  s_.run.StopFlag = 0;
  observer_.ShowResultPicture(false);
  ScanLogHeader header = sections_.LogHeader();
  header.basic.deepScan = state.InDepth;
  StartScanLog(s_.log, header, s_.texts);
  s_.counters = ScanCounters();
  s_.lists.result.Clear();
  observer_.StatusLine(s_.Text(kTextScanningMemory));
  observer_.Heading(s_.Text(kTextPerformingSystemScan));
  s_.RefreshCounters();
}

void ScanDriver::ApplySmartOverrides() {
  // The whole option set is saved, but RestoreSmartOverrides puts back only these three fields.
  // Calling this twice without a restore would save the overridden values.
  saved_ = options_;
  options_.skipKb = 1800;
  options_.scanArchives = false;
  options_.skipNonExecutable = true;
}

void ScanDriver::RestoreSmartOverrides() {
  options_.skipKb = saved_.skipKb;
  options_.scanArchives = saved_.scanArchives;
  options_.skipNonExecutable = saved_.skipNonExecutable;
}

// Memory, registry and deep registry scans as the options say.
void ScanDriver::OptionalSections() {
  if (!s_.Stopped() && options_.scanProcesses) sections_.Memory(s_);
  if (!s_.Stopped() && options_.scanRegistry) sections_.Registry(s_);
  if (!s_.Stopped() && options_.deepScanRegistry) sections_.DeepRegistry(s_);
}

// The deep file part of the smart modes; mode 3 checks the cookies first.
void ScanDriver::SmartDeepFiles(bool withCookies) {
  // Both texts name the system drive. They are built before the stop checks, so the log headings
  // are written even when the scan has been stopped.
  const std::string status = s_.Text(kTextDeepScanningFilesOn) + " " + SystemDrive() + "...";
  const std::string deepLine = s_.Text(kTextDeepExaminingFiles) + " (" + SystemDrive() + ")";
  if (withCookies) {
    observer_.StatusLine(status);
    observer_.ProgressLine(sections_.CookieFolder() + "...");
    s_.Log("");
    s_.Log("");
    if (!s_.Stopped()) {
      s_.Log(SeparatorLine());
      sections_.Cookies(s_);
      s_.Log(SeparatorLine());
    }
    s_.Log("");
  }
  s_.Log("");
  s_.Log(deepLine);
  s_.Log(SeparatorLine());
  observer_.StatusLine(status);
  observer_.ProgressLine(system_.SystemFolder() + "...");
  if (!s_.Stopped()) sections_.SystemFolder(s_);
}

void ScanDriver::RunScan() {
  RunState& run = s_.run;
  const ScanMode mode = run.ScanMode;
  const bool smart = mode == ScanMode::kSmart || mode == ScanMode::kSmartStartup;
  // The sections read the depth and the smart overrides through these pointers, so they must be
  // set before Begin or any section runs.
  s_.state = &state;
  s_.options = &options_;
  state.hostsFlag = false;
  state.AutoCleanPass = 0;
  ++statistics_.scansTotal;
  if (options_.backgroundPriority) (void)system_.SetBackgroundPriority(true);  // best effort
  if (options_.logEvents)
    observer_.SendMonitorEvent(FieldText({"Scan-mode:" + std::to_string(ScanModeNumber(mode)),
                                          s_.Text(kTextUsingReferenceFile) + s_.lists.referenceNumber,
                                          statistics_.lastDeepScan ? s_.Text(kTextInDepthScan) : std::string("-"),
                                          s_.Text(kTextObjectsInIgnoreList) + ":" +
                                              std::to_string(s_.lists.ignore.Count()),
                                          " ", ScannerEventWords(s_.texts.Get(kEventScanStarted))}));
  statistics_.lastScan = Now();
  Begin();
  state.startTime = Now();
  s_.Log("");
  s_.Log(DateTimeText(state.startTime) + " - " +
         s_.texts.Get(smart ? kTextScanStartedSmart : kTextScanStartedCustom));

  // Shared by both smart modes: hosts file, then favorites only when that option is on, then the
  // conditional section, each skipped once a stop is requested.
  auto hostsFavoritesConditional = [this] {
    if (!s_.Stopped()) sections_.HostsFile(s_);
    if (!s_.Stopped() && options_.scanFavorites) {
      observer_.StatusLine(s_.Text(kTextScanningFavorites));
      sections_.Favorites(s_);
    }
    if (!s_.Stopped()) sections_.Conditional(s_);
  };

  // Only custom, selected-paths and smart record lastScanMode (2, 3 and 1); the other modes leave
  // the earlier value in place.
  switch (mode) {
    case ScanMode::kCustom:
      OptionalSections();
      if (!s_.Stopped()) sections_.Disk(s_);
      if (!s_.Stopped()) sections_.HostsFile(s_);
      if (!s_.Stopped()) sections_.Conditional(s_);
      statistics_.lastScanMode = 2;
      CommonEnd();
      return;
    case ScanMode::kSelectedPaths:
      statistics_.lastScanMode = 3;
      if (!s_.Stopped()) sections_.Disk(s_);
      CommonEnd();
      return;
    case ScanMode::kSmart:
      statistics_.lastScanMode = 1;
      ApplySmartOverrides();
      if (!s_.Stopped()) sections_.Memory(s_);
      if (!s_.Stopped()) sections_.Registry(s_);
      if (!s_.Stopped()) sections_.DeepRegistry(s_);
      // Mode 3 checks the cookies inside SmartDeepFiles, before the system folder.
      SmartDeepFiles(true);
      hostsFavoritesConditional();
      observer_.ProgressLine(s_.Text(kTextScanComplete));
      RestoreSmartOverrides();
      CommonEnd();
      return;
    case ScanMode::kPath:
      // The path scan calls Disk without a stop check. When nothing is found, a run that was not
      // forwarded closes the program; a forwarded one saves its log and goes back to the status
      // page.
      sections_.Disk(s_);
      FinishTiming();
      if (s_.lists.result.Empty()) {
        prompt_.ShowMessage(MessageKind::Information, s_.Text(kTextNothingDetected));
        if (!run.Forwarded) return Close();
        state.ScanBusy = false;
        sections_.SaveLog(s_.log);
        run.Silent = false;
        run.AutoRun = false;
        observer_.ReturnToStatusPage();
        return;
      }
      if (options_.backgroundPriority) (void)system_.SetBackgroundPriority(false);  // best effort
      if (run.Forwarded) run.AutoRun = false;
      observer_.ShowResultPage();
      // Nobody can act on the results of a run without windows.
      if (run.Silent) Close();
      return;
    case ScanMode::kStartup:
      // The startup scan has no disk section. An empty result always closes the program, and it
      // shows a message only when windows are visible and auto-close is off.
      OptionalSections();
      if (!s_.Stopped()) sections_.Cookies(s_);
      if (!s_.Stopped()) sections_.HostsFile(s_);
      if (!s_.Stopped()) sections_.Conditional(s_);
      FinishTiming();
      if (s_.lists.result.Empty()) {
        if (!run.Silent && !options_.doAutoClose) prompt_.ShowMessage(MessageKind::Information, s_.Text(kTextNothingDetected));
        return Close();
      }
      AutomaticEnd();
      return;
    case ScanMode::kSmartStartup:
      ApplySmartOverrides();
      if (!s_.Stopped()) sections_.Memory(s_);
      if (!s_.Stopped()) sections_.Registry(s_);
      if (!s_.Stopped()) sections_.DeepRegistry(s_);
      // Here the cookies are checked after the system folder rather than before it.
      SmartDeepFiles(false);
      if (!s_.Stopped()) sections_.Cookies(s_);
      hostsFavoritesConditional();
      FinishTiming();
      RestoreSmartOverrides();
      if (s_.lists.result.Empty()) {
        if (!run.Silent && !options_.doAutoClose) prompt_.ShowMessage(MessageKind::Information, s_.Text(kTextNothingDetected));
        return Close();
      }
      AutomaticEnd();
      return;
    case ScanMode::kAutoClean:
    case ScanMode::kAutoCleanInDepth:
      if (mode == ScanMode::kAutoCleanInDepth) statistics_.lastDeepScan = true;
      // Pass 1 covers the disk section, and the pass is advanced before the results are shown. Any
      // findings are removed without asking, and the program then closes whatever the outcome.
      state.AutoCleanPass = 1;
      run.AutoRun = true;
      if (!s_.Stopped()) sections_.Disk(s_);
      state.ScanBusy = false;
      state.endTime = Now();
      ++state.AutoCleanPass;
      observer_.ShowResultPage();
      EndOfScan();
      sections_.SaveLog(s_.log);
      if (!s_.lists.result.Empty()) sections_.RemoveAll(s_);
      return Close();
    default:
      CommonEnd();
      return;
  }
}

// Clears Silent and AutoRun so the next run starts interactive, and restores normal priority.
void ScanDriver::CommonEnd() {
  if (options_.backgroundPriority) (void)system_.SetBackgroundPriority(false);  // best effort
  state.ScanBusy = false;
  state.endTime = Now();
  EndOfScan();
  sections_.SaveLog(s_.log);
  s_.run.Silent = false;
  s_.run.AutoRun = false;
  observer_.StatusLine(s_.Text(kTextFinished));
}

// Leaves the priority, Silent and AutoRun unchanged; the caller decides whether to close, show
// results or return to the status page.
void ScanDriver::FinishTiming() {
  state.ScanBusy = false;
  state.endTime = Now();
  EndOfScan();
  SetSection("");
  sections_.SaveLog(s_.log);
}

// With auto-clean on, the findings are removed. The program returns to the status page when
// RemoveAll reports true, and closes when the run is silent or auto-close is on.
void ScanDriver::AutomaticEnd() {
  if (options_.backgroundPriority) (void)system_.SetBackgroundPriority(false);  // best effort
  if (options_.doAutoClean) {
    ++state.AutoCleanPass;
    observer_.ShowResultPage();
    EndOfScan();
    sections_.SaveLog(s_.log);
    if (sections_.RemoveAll(s_)) observer_.ReturnToStatusPage();
    if (s_.run.Silent || options_.doAutoClose) Close();
    return;
  }
  observer_.ShowResultPage();
  // A run without windows cannot wait for the user to act on the results:
  // its log is saved and it ends.
  if (s_.run.Silent) {
    sections_.SaveLog(s_.log);
    Close();
  }
}

void ScanDriver::Close() { observer_.CloseProgram(); }

void ScanDriver::EndOfScan() {
  // Reanalysis runs before the counters are read, so the entries it drops already appear as
  // ignored in the summary.
  SetSection("-eofscan");
  if (options_.reanalyze) ReanalyzeResults();
  observer_.HintLine(s_.Text(kTextReady));
  sections_.DeleteCache();
  const ScanCounters& c = s_.counters;
  const int identified = c.Identified();
  // Clamped at zero: 5 identified with 7 ignored gives 0 new objects, not -2.
  const int fresh = identified - c.IgnoredCount > 0 ? identified - c.IgnoredCount : 0;
  if (options_.logEvents)
    observer_.SendMonitorEvent(FieldText({"Scan-mode:" + std::to_string(ScanModeNumber(s_.run.ScanMode)),
                                          "Using reference-file :" + s_.lists.referenceNumber,
                                          s_.Text(kTextObjectsScanned) + std::to_string(c.ScannedCount - 1),
                                          s_.Text(kTextObjectsIdentified) + std::to_string(identified),
                                          s_.Text(kTextObjectsIgnored) + std::to_string(c.IgnoredCount),
                                          ScannerEventWords(s_.texts.Get(kEventScanFinished)),
                                          s_.Text(kTextNewObjects) + std::to_string(fresh)}));
  const bool found = !s_.lists.result.Empty();
  observer_.ShowResultPicture(found);
  if (found && options_.playSound) observer_.PlayResultSound();
  observer_.ScanControls(false);

  s_.Log("");
  const std::string now = system_.LongTimeText(Now());
  // The stop flag decides both the heading and the last log line of the scan.
  if (s_.Stopped()) {
    s_.Log(now + " " + s_.Text(kTextScanStoppedByUser));
    observer_.ProgressLine(s_.Text(kTextScanStoppedByUser));
    observer_.Heading(s_.Text(kTextScanAborted));
  } else {
    observer_.Heading(s_.Text(kTextScanComplete));
    s_.Log(now + " " + s_.Text(kTextScanComplete));
  }
  s_.Log("");
  s_.Log(s_.Text(kTextScanSummary));
  s_.Log(SeparatorLine());
  s_.Log(s_.Text(kTextTotalScanningTime) + Duration());
  s_.Log(s_.Text(kTextObjectsScanned) + " " + std::to_string(c.ScannedCount));
  s_.Log(s_.Text(kTextObjectsIdentified) + " " + std::to_string(identified));
  s_.Log(s_.Text(kTextObjectsIgnored) + " " + std::to_string(c.IgnoredCount));
  s_.Log(s_.Text(kTextNewObjects) + " " + std::to_string(fresh));
  observer_.HintLine(std::to_string(s_.lists.result.Count()) + " " + s_.Text(kTextItems));
  observer_.RefreshResultView();
  SetSection("");
}

void ScanDriver::ReanalyzeResults() {
  tbotlist& result = s_.lists.result;
  if (result.Empty()) return;
  // Lower case with one trailing backslash removed, so "C:\Temp\" and "c:\temp" give the same key.
  auto folderKey = [](std::string location) {
    location = LowerCase(location);
    if (!location.empty() && location.back() == '\\') location.pop_back();
    return location;
  };
  std::vector<std::string> noted;
  // The index advances only when an entry stays, because Delete moves the next entry into the
  // current slot.
  for (int i = 0; i < result.Count();) {
    const tbot& t = *result.Items(i);
    bool remove = false;
    if (t.ObjType == kFile) {
      const std::string lower = LowerCase(t.Match);
      remove = EndsWithText(t.Match, ".txt") && t.Match.find('@') != std::string::npos &&
               (lower.compare(0, 3, "opt") == 0 || (lower.size() > 1 && lower.compare(1, 3, "opt") == 0));
      if (remove) {
        --s_.counters.FilesFound;
        noted.push_back("  " + t.Location + t.Match);
      }
    } else if (t.ObjType == kFolder) {
      // A folder goes unless a file result shares its folder key. The list is checked as it stands
      // at that moment: files removed earlier no longer count, while files further down still do.
      remove = true;
      for (const auto& other : result)
        if (other->ObjType == kFile && folderKey(other->Location) == folderKey(t.Location)) remove = false;
      if (remove) {
        --s_.counters.FoldersFound;
        noted.push_back("  " + t.Location);
      }
    }
    if (remove) {
      // Each removed entry lowers its own found counter and raises the ignored count, so the
      // identified total shrinks by exactly the number logged.
      ++s_.counters.IgnoredCount;
      result.Delete(i);  // the next entry moves into this position
    } else {
      ++i;
    }
  }
  s_.Log("");
  s_.Log(s_.Text(kTextReanalyzing));
  s_.Log(SeparatorLine());
  if (noted.empty()) {
    s_.Log(s_.Text(kTextReanalysisRemovedNothing));
  } else {
    s_.Log(s_.Text(kTextReanalysisRemoved));
    // The removed entries go into the log as they are, each indented two spaces, without passing
    // through Log.
    s_.log.insert(s_.log.end(), noted.begin(), noted.end());
  }
  s_.Log("");
  s_.RefreshCounters();
}

}  // namespace orv
