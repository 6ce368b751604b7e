/*
 * Holds the tables behind the preferences window (check boxes, page info, headings) and moves
 * values between Settings and the controls. FillPreferences and ReadPreferences both walk
 * kPrefChecks and reach each box's setting through CheckOf, so a box's position in that table is
 * also its index in PrefValues::checks. Text fields, the start-up choice, the slider and the tweak
 * marks are converted on the way in and out. BuildTweakRows turns the tweak marks into a tree of
 * options under the heading entries.
 */
#include "ui/model/preferences.h"

#include <cerrno>
#include <cstdlib>

namespace orv {

namespace {

// Most captions come from the Core section; only the hosts box below uses another section.
TextId Core(int number) { return TextId{TextSection::Core, number}; }

// A box that edits a UserPrefChain flag; CheckOf uses the flag as the index into options.pref.
PrefCheck Flag(PrefPage page, TextId caption, int flag) {
  return PrefCheck{page, caption, PrefTarget::PrefFlag, flag};
}
// A box with a setting of its own; its flag of -1 is never read, since PrefCheckIndex and CheckOf
// look at the flag only for PrefFlag.
PrefCheck Other(PrefPage page, int caption, PrefTarget target) {
  return PrefCheck{page, Core(caption), target, -1};
}

// Indexed by the PrefPage value, so the order must follow the enum; the web update page has 0 for
// both texts.
const PrefPageInfo kPages[kPrefPageCount] = {
    {1146, 1140, "GeneralPrefs"}, {1147, 1141, "ScanPrefs"},    {1148, 1142, "AdvancedPrefs"},
    {1149, 1143, "KestrinPrefs"}, {1150, 1144, "TweakPrefs"},  {1151, 1145, "StartupPrefs"},
    {0, 0, "WebUpdate"},
};

constexpr size_t kTweakCaptionLimit = 128;

}  // namespace

// An entry's position is its index into PrefValues::checks, so inserting or reordering entries
// shifts the stored value of every later box.
const std::vector<PrefCheck> kPrefChecks = {
    // General
    Other(PrefPage::General, 1157, PrefTarget::ScannerAutostart),
    Flag(PrefPage::General, Core(1158), kPrefAutoSaveLog),
    Flag(PrefPage::General, Core(1159), kPrefAutoQuarantine),
    Flag(PrefPage::General, Core(1161), kPrefSafeMode),
    // Scanning
    Flag(PrefPage::Scanning, Core(1170), kPrefScanArchives),
    Flag(PrefPage::Scanning, Core(1164), kPrefExecutablesOnly),
    Flag(PrefPage::Scanning, Core(1165), kPrefSkipLargeFiles),
    Flag(PrefPage::Scanning, Core(1167), kPrefScanProcesses),
    Flag(PrefPage::Scanning, Core(1168), kPrefScanRegistry),
    Flag(PrefPage::Scanning, Core(1169), kPrefDeepScanRegistry),
    Flag(PrefPage::Scanning, Core(1160), kPrefScanFavorites),
    Flag(PrefPage::Scanning, TextId{TextSection::Additional, 100}, kPrefScanHosts),
    // Advanced
    Flag(PrefPage::Advanced, Core(1175), kPrefRecycleBin),
    Other(PrefPage::Advanced, 1176, PrefTarget::ShellExtension),
    Flag(PrefPage::Advanced, Core(1177), kPrefProcessDetails),
    Flag(PrefPage::Advanced, Core(1178), kPrefFileDetails),
    Flag(PrefPage::Advanced, Core(1179), kPrefEnvironmentInfo),
    Flag(PrefPage::Advanced, Core(1180), kPrefObjectDetails),
    // Kestrin
    Other(PrefPage::Kestrin, 1185, PrefTarget::MonitorAutostart),
    Flag(PrefPage::Kestrin, Core(1186), kPrefMonitorOnTop),
    Flag(PrefPage::Kestrin, Core(1190), kPrefLockStartup),
    Flag(PrefPage::Kestrin, Core(1191), kPrefBlockHijack),
    Flag(PrefPage::Kestrin, Core(1192), kPrefBlockProcesses),
    Flag(PrefPage::Kestrin, Core(1193), kPrefLockFileAssociations),
    // Automation
    Other(PrefPage::Automation, 1293, PrefTarget::AutoClean),
    Other(PrefPage::Automation, 1294, PrefTarget::AutoClose),
    Other(PrefPage::Automation, 1299, PrefTarget::MinimizeMonitor),
    Other(PrefPage::Automation, 1300, PrefTarget::AutoBlockMonitor),
    // The hidden web update page.
    Other(PrefPage::WebUpdate, 1213, PrefTarget::UseProxy),
    Other(PrefPage::WebUpdate, 1217, PrefTarget::BackupBox),
    Other(PrefPage::WebUpdate, 1218, PrefTarget::QuietUpdateBox),
};

const PrefPageInfo& PageInfo(PrefPage page) { return kPages[int(page)]; }

// Example: index 7 or -1 keeps `current`; index 6 selects the web update page, which has no
// visible button.
PrefPage SelectPreferencePage(int index, PrefPage current) {
  return index >= 0 && index < kPrefPageCount ? PrefPage(index) : current;
}

// A linear search that returns the first match; for targets other than PrefFlag the `flag`
// argument is ignored.
int PrefCheckIndex(PrefTarget target, int flag) {
  for (size_t i = 0; i < kPrefChecks.size(); ++i)
    if (kPrefChecks[i].target == target && (target != PrefTarget::PrefFlag || kPrefChecks[i].flag == flag))
      return int(i);
  return -1;
}

const std::vector<int>& PageHeadings(PrefPage page) {
  // Indexed by page value like kPages, so the order must follow the enum. The counts differ: one
  // heading on the Tweak page, four on General.
  static const std::vector<int> kHeadings[kPrefPageCount] = {
      {1153, 1156, 1154, 1155}, {1162, 1163}, {1172, 1174, 1173}, {1182, 1183, 1184},
      {1290},                   {1298, 1291, 1292}, {1212, 1216},
  };
  return kHeadings[int(page)];
}

namespace {

// Returns a reference into `s`, so one switch serves both reading (FillPreferences) and writing
// (ReadPreferences). A PrefFlag box must carry a flag that is a valid index into options.pref.
bool& CheckOf(PrefTarget target, int flag, Settings& s) {
  switch (target) {
    case PrefTarget::PrefFlag: return s.options.pref[size_t(flag)];
    case PrefTarget::ScannerAutostart: return s.options.pref[kPrefRunAtStartup];
    case PrefTarget::MonitorAutostart: return s.options.monitorAutostart;
    case PrefTarget::ShellExtension: return s.options.shellExtension;
    case PrefTarget::AutoClean: return s.doAutoClean;
    case PrefTarget::AutoClose: return s.doAutoClose;
    case PrefTarget::MinimizeMonitor: return s.doMinimizeKS;
    case PrefTarget::AutoBlockMonitor: return s.doAutoBlockKS;
    case PrefTarget::UseProxy: return s.useProxy;
    case PrefTarget::BackupBox: return s.backupReferenceBox;
    case PrefTarget::QuietUpdateBox: return s.quietUpdateBox;
  }
  return s.useProxy;  // not reached: every target is named above
}

}  // namespace

PrefValues FillPreferences(const Settings& settings) {
  // The copy exists because CheckOf needs a non-const Settings even to read; the caller's settings
  // stay unchanged.
  Settings s = settings;
  PrefValues v;
  for (const PrefCheck& check : kPrefChecks) v.checks.push_back(CheckOf(check.target, check.flag, s));
  v.logFolder = s.logFilePath;
  v.refFile = s.refFile;
  v.kvPath = s.kvPath;
  v.skipKbText = std::to_string(s.skipKb);
  // Any start-up mode other than 0 or 1 shows as choice 2.
  v.startupChoice = s.startupMode == 0 ? 0 : s.startupMode == 1 ? 1 : 2;
  v.sliderPosition = SliderOfGuardLevel(s.ksMode);
  // A tweak shows as marked only when its stored value is exactly 1.
  for (int i = 0; i < kTweakFlagCount; ++i) v.tweakMarks[size_t(i)] = s.prefChainEx[size_t(i)] == 1;
  v.proxyAddr = s.proxyAddr;
  v.proxyPort = s.proxyPort;
  v.scanPaths = s.scanPaths;
  return v;
}

int32_t SkipKbFromText(const std::string& text) {
  if (text.empty()) return 255;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // Example: "64" gives 64 and "-5" gives -5. "64kb", "9999999999" (beyond int32) and " 64" all
  // give 255; strtoll would accept the leading blank, so the last test rejects it.
  if (errno != 0 || end == nullptr || *end != '\0' || value < INT32_MIN || value > INT32_MAX ||
      text[0] == ' ')
    return 255;
  return int32_t(value);
}

void ReadPreferences(const PrefValues& values, bool logFolderExists,
                     const std::string& programFolder, Settings& settings) {
  Settings& s = settings;
  // A log folder that does not exist is not stored; the program folder takes its place.
  s.logFilePath = logFolderExists ? values.logFolder : programFolder;
  // Only as many boxes as both the table and the values hold are written, so a short `checks`
  // vector leaves the remaining settings unchanged.
  for (size_t i = 0; i < kPrefChecks.size() && i < values.checks.size(); ++i)
    CheckOf(kPrefChecks[i].target, kPrefChecks[i].flag, s) = values.checks[i];
  s.skipKb = SkipKbFromText(values.skipKbText);
  s.startupMode = values.startupChoice == 0 ? 0 : values.startupChoice == 1 ? 1 : 2;
  // Heading entries are never stored as marked, whatever the tree reports for them.
  for (int i = 0; i < kTweakFlagCount; ++i)
    s.tweakMarks[size_t(i)] = !IsTweakHeading(i) && values.tweakMarks[size_t(i)];
  // The web update page has no button: its two boxes follow the tree's rows
  // for the same flags, so that ticking those rows lasts.
  s.backupReferenceBox = s.tweakMarks[kTweakBackupReference];
  s.quietUpdateBox = s.tweakMarks[kTweakQuietUpdate];
  s.proxyAddr = values.proxyAddr;
  s.proxyPort = values.proxyPort;
  s.scanPaths = values.scanPaths;
}

// Example: positions 33 gives 0, 34 and 66 give 1, and 67 gives 2. Positions below 0 give 0, and
// positions above 100 give 2.
int GuardLevelOfSlider(int position) { return position <= 33 ? 0 : position <= 66 ? 1 : 2; }

// 50 and 100 fall inside the bands of levels 1 and 2, so GuardLevelOfSlider gives each of the
// three levels back.
int SliderOfGuardLevel(int level) { return level == 0 ? 0 : level == 1 ? 50 : 100; }

int BoldLevelLabel(int position) { return GuardLevelOfSlider(position); }

SkinColor CheckCaptionColor(bool checked, bool enabled) {
  return checked && enabled ? SkinColor::Fontregular : SkinColor::Fontdeactivated;
}

std::vector<TweakRow> BuildTweakRows(const TextTable& texts,
                                     const std::array<bool, kTweakFlagCount>& marks) {
  std::vector<TweakRow> rows;
  // `heading` is the list index of the latest heading row, so each option's parent is the heading
  // above it, and an option before any heading gets -1. `pictures` numbers the headings 0, 1, 2 …
  // in order.
  int heading = -1, pictures = 0;
  for (int entry = 0; entry < kTweakRows; ++entry) {
    std::string caption = texts.Get(TextSection::TweakOptions, 100 + entry);
    if (caption.size() > kTweakCaptionLimit) caption.resize(kTweakCaptionLimit);
    // Fields in TweakRow order: entry, caption, heading, checked, image, parent. Headings stay
    // unchecked with parent -1.
    TweakRow row{entry, std::move(caption), IsTweakHeading(entry), false, -1, -1};
    if (row.heading) {
      row.image = pictures++;
      heading = int(rows.size());
    } else {
      row.checked = marks[size_t(entry)];
      row.parent = heading;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Selection only changes the colour of an unchecked option.
SkinColor TweakRowColor(const TweakRow& row, bool selected) {
  if (row.heading || row.checked) return SkinColor::ListItemFont;
  return selected ? SkinColor::Fontregular : SkinColor::Fontdeactivated;
}

}  // namespace orv
