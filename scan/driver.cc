#include "scan/driver.h"

#include <cstdio>

#include "base/text.h"
#include "core/steplabel.h"

namespace orv {

namespace {

// Days since 1 January 1970 of a civil date.
int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int64_t Milliseconds(const DateTime& t) {
  return ((DaysFromCivil(t.year, t.month, t.day) * 24 + t.hour) * 60 + t.minute) * 60000LL +
         t.second * 1000LL + t.millisecond;
}

}  // namespace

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
  host_.HintLine(s_.Text(1099));
  sections_.PrepareCache();
  host_.ScanControls(true);
  // Mode 7 examines its target without the deep checks, mode 8 with them;
  // the log header names the depth the scan runs with.
  const int mode = s_.run.ScanMode;
  state.InDepth = mode == 8 || (mode != 7 && options_.inDepthCheckBox);
  s_.run.StopFlag = 0;
  host_.ShowResultPicture(false);
  ScanLogHeader header = host_.LogHeader();
  header.basic.deepScan = state.InDepth;
  StartScanLog(s_.log, header, s_.texts);
  s_.counters = ScanCounters();
  s_.lists.result.Clear();
  host_.StatusLine(s_.Text(1037));
  host_.Heading(s_.Text(1091));
  s_.RefreshCounters();
}

void ScanDriver::ApplySmartOverrides() {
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
  const std::string status = s_.Text(1041) + " " + host_.SystemDrive() + "...";
  const std::string deepLine = s_.Text(1065) + " (" + host_.SystemDrive() + ")";
  if (withCookies) {
    host_.StatusLine(status);
    host_.ProgressLine(host_.CookieFolder() + "...");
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
  host_.StatusLine(status);
  host_.ProgressLine(host_.SystemFolder() + "...");
  if (!s_.Stopped()) sections_.SystemFolder(s_);
}

void ScanDriver::RunScan() {
  RunState& run = s_.run;
  const int mode = run.ScanMode;
  const bool smart = mode == 3 || mode == 6;
  s_.state = &state;
  s_.options = &options_;
  state.hostsFlag = false;
  state.AutoCleanPass = 0;
  ++statistics_.scansTotal;
  if (options_.backgroundPriority) host_.SetBackgroundPriority(true);
  if (options_.logEvents)
    host_.SendMonitorEvent("Scan-mode:" + std::to_string(mode) + "^" + s_.Text(1060) +
                           s_.lists.referenceNumber + "^" +
                           (statistics_.lastDeepScan ? s_.Text(1036) : std::string("-")) + "^" +
                           s_.Text(1009) + ":" + std::to_string(s_.lists.ignore.Count()) + "^ ^" +
                           "Orvane event " + s_.texts.Get(TextSection::InternalEvents, 100) + "^");
  statistics_.lastScan = host_.Now();
  Begin();
  state.startTime = host_.Now();
  s_.Log("");
  s_.Log(host_.DateTimeText(state.startTime) + " - " +
         s_.texts.Get(TextSection::Additional, smart ? 106 : 107));

  auto hostsFavoritesConditional = [this] {
    if (!s_.Stopped()) sections_.HostsFile(s_);
    if (!s_.Stopped() && options_.scanFavorites) {
      host_.StatusLine(s_.Text(1066));
      sections_.Favorites(s_);
    }
    if (!s_.Stopped()) sections_.Conditional(s_);
  };

  switch (mode) {
    case 1:
      OptionalSections();
      if (!s_.Stopped()) sections_.Disk(s_);
      if (!s_.Stopped()) sections_.HostsFile(s_);
      if (!s_.Stopped()) sections_.Conditional(s_);
      statistics_.lastScanMode = 2;
      CommonEnd();
      return;
    case 2:
      statistics_.lastScanMode = 3;
      if (!s_.Stopped()) sections_.Disk(s_);
      CommonEnd();
      return;
    case 3:
      statistics_.lastScanMode = 1;
      ApplySmartOverrides();
      if (!s_.Stopped()) sections_.Memory(s_);
      if (!s_.Stopped()) sections_.Registry(s_);
      if (!s_.Stopped()) sections_.DeepRegistry(s_);
      SmartDeepFiles(true);
      hostsFavoritesConditional();
      host_.ProgressLine(s_.Text(1092));
      RestoreSmartOverrides();
      CommonEnd();
      return;
    case 4:
      sections_.Disk(s_);
      FinishTiming();
      if (s_.lists.result.Empty()) {
        host_.ShowMessage(s_.Text(1240));
        if (!run.Forwarded) return Close();
        state.ScanBusy = false;
        host_.SaveLog(s_.log);
        run.Silent = false;
        run.AutoRun = false;
        host_.ReturnToStatusPage();
        return;
      }
      if (options_.backgroundPriority) host_.SetBackgroundPriority(false);
      if (run.Forwarded) run.AutoRun = false;
      host_.ShowResultPage();
      // Nobody can act on the results of a run without windows.
      if (run.Silent) Close();
      return;
    case 5:
      OptionalSections();
      if (!s_.Stopped()) sections_.Cookies(s_);
      if (!s_.Stopped()) sections_.HostsFile(s_);
      if (!s_.Stopped()) sections_.Conditional(s_);
      FinishTiming();
      if (s_.lists.result.Empty()) {
        if (!run.Silent && !options_.doAutoClose) host_.ShowMessage(s_.Text(1240));
        return Close();
      }
      AutomaticEnd();
      return;
    case 6:
      ApplySmartOverrides();
      if (!s_.Stopped()) sections_.Memory(s_);
      if (!s_.Stopped()) sections_.Registry(s_);
      if (!s_.Stopped()) sections_.DeepRegistry(s_);
      SmartDeepFiles(false);
      if (!s_.Stopped()) sections_.Cookies(s_);
      hostsFavoritesConditional();
      FinishTiming();
      RestoreSmartOverrides();
      if (s_.lists.result.Empty()) {
        if (!run.Silent && !options_.doAutoClose) host_.ShowMessage(s_.Text(1240));
        return Close();
      }
      AutomaticEnd();
      return;
    case 7:
    case 8:
      if (mode == 8) statistics_.lastDeepScan = true;
      state.AutoCleanPass = 1;
      run.AutoRun = true;
      if (!s_.Stopped()) sections_.Disk(s_);
      state.ScanBusy = false;
      state.endTime = host_.Now();
      ++state.AutoCleanPass;
      host_.ShowResultPage();
      EndOfScan();
      host_.SaveLog(s_.log);
      if (!s_.lists.result.Empty()) sections_.RemoveAll(s_);
      return Close();
    default:
      CommonEnd();
      return;
  }
}

void ScanDriver::CommonEnd() {
  if (options_.backgroundPriority) host_.SetBackgroundPriority(false);
  state.ScanBusy = false;
  state.endTime = host_.Now();
  EndOfScan();
  host_.SaveLog(s_.log);
  s_.run.Silent = false;
  s_.run.AutoRun = false;
  host_.StatusLine(s_.Text(1067));
}

void ScanDriver::FinishTiming() {
  state.ScanBusy = false;
  state.endTime = host_.Now();
  EndOfScan();
  SetSection("");
  host_.SaveLog(s_.log);
}

void ScanDriver::AutomaticEnd() {
  if (options_.backgroundPriority) host_.SetBackgroundPriority(false);
  if (options_.doAutoClean) {
    ++state.AutoCleanPass;
    host_.ShowResultPage();
    EndOfScan();
    host_.SaveLog(s_.log);
    if (sections_.RemoveAll(s_)) host_.ReturnToStatusPage();
    if (s_.run.Silent || options_.doAutoClose) Close();
    return;
  }
  host_.ShowResultPage();
  // A run without windows cannot wait for the user to act on the results:
  // its log is saved and it ends.
  if (s_.run.Silent) {
    host_.SaveLog(s_.log);
    Close();
  }
}

void ScanDriver::Close() { host_.CloseProgram(); }

void ScanDriver::EndOfScan() {
  SetSection("-eofscan");
  if (options_.reanalyze) ReanalyzeResults();
  host_.HintLine(s_.Text(1098));
  sections_.DeleteCache();
  const ScanCounters& c = s_.counters;
  const int identified = c.Identified();
  const int fresh = identified - c.IgnoredCount > 0 ? identified - c.IgnoredCount : 0;
  if (options_.logEvents)
    host_.SendMonitorEvent("Scan-mode:" + std::to_string(s_.run.ScanMode) + "^" + "Using reference-file :" +
                           s_.lists.referenceNumber + "^" + s_.Text(1069) +
                           std::to_string(c.ScannedCount - 1) + "^" + s_.Text(1070) +
                           std::to_string(identified) + "^" + s_.Text(1071) +
                           std::to_string(c.IgnoredCount) + "^" + "Orvane event " +
                           s_.texts.Get(TextSection::InternalEvents, 101) + "^" + s_.Text(1072) +
                           std::to_string(fresh) + "^");
  const bool found = !s_.lists.result.Empty();
  host_.ShowResultPicture(found);
  if (found && options_.playSound) host_.PlayResultSound();
  host_.ScanControls(false);

  s_.Log("");
  const std::string now = host_.TimeText(host_.Now());
  if (s_.Stopped()) {
    s_.Log(now + " " + s_.Text(1083));
    host_.ProgressLine(s_.Text(1083));
    host_.Heading(s_.Text(1093));
  } else {
    host_.Heading(s_.Text(1092));
    s_.Log(now + " " + s_.Text(1092));
  }
  s_.Log("");
  s_.Log(s_.Text(1068));
  s_.Log(SeparatorLine());
  s_.Log(s_.Text(1082) + Duration());
  s_.Log(s_.Text(1069) + " " + std::to_string(c.ScannedCount));
  s_.Log(s_.Text(1070) + " " + std::to_string(identified));
  s_.Log(s_.Text(1071) + " " + std::to_string(c.IgnoredCount));
  s_.Log(s_.Text(1072) + " " + std::to_string(fresh));
  host_.HintLine(std::to_string(s_.lists.result.Count()) + " " + s_.Text(1100));
  host_.BuildResultView();
  SetSection("");
}

void ScanDriver::ReanalyzeResults() {
  tbotlist& result = s_.lists.result;
  if (result.Empty()) return;
  auto folderKey = [](std::string location) {
    location = LowerCase(location);
    if (!location.empty() && location.back() == '\\') location.pop_back();
    return location;
  };
  std::vector<std::string> noted;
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
      remove = true;
      for (const auto& other : result)
        if (other->ObjType == kFile && folderKey(other->Location) == folderKey(t.Location)) remove = false;
      if (remove) {
        --s_.counters.FoldersFound;
        noted.push_back("  " + t.Location);
      }
    }
    if (remove) {
      ++s_.counters.IgnoredCount;
      result.Delete(i);  // the next entry moves into this position
    } else {
      ++i;
    }
  }
  s_.Log("");
  s_.Log(s_.Text(1320));
  s_.Log(SeparatorLine());
  if (noted.empty()) {
    s_.Log(s_.Text(1322));
  } else {
    s_.Log(s_.Text(1321));
    s_.log.insert(s_.log.end(), noted.begin(), noted.end());
  }
  s_.Log("");
  s_.RefreshCounters();
}

}  // namespace orv
