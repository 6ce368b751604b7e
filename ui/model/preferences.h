// What the preferences window shows and decides, without a window: its pages
// and their buttons, the table of its check boxes with the setting each one
// edits, the values of every control filled from the settings and read back
// into them, the guard level slider, the tweak tree's rows and the colours of
// captions and rows. The window (ui/win32/preferences.h) only shows these
// values and hands them back on "Proceed".
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/texttable.h"
#include "ui/model/skin.h"

namespace orv {

// The pages by index; the last one has a button nobody sees.
enum class PrefPage { General, Scanning, Advanced, Kestrin, Tweak, Automation, WebUpdate };
constexpr int kPrefPageCount = 7;
constexpr int kVisiblePrefPages = 6;

struct PrefPageInfo {
  int buttonText;         // Core text of the page button, 0 for none
  int titleText;          // Core text of the page title, 0 for none
  const char* helpTopic;  // topic of the language's ".det" file
};
const PrefPageInfo& PageInfo(PrefPage page);

// The page buttons from the top: the Tweak button stands below Automation.
constexpr std::array<PrefPage, kVisiblePrefPages> kPageButtonOrder = {
    PrefPage::General, PrefPage::Scanning, PrefPage::Advanced,
    PrefPage::Kestrin, PrefPage::Automation, PrefPage::Tweak};

// The page a request to select `index` shows: the index's page, or
// `current` for a value that is none of the seven buttons.
PrefPage SelectPreferencePage(int index, PrefPage current);

// What a check box edits.
enum class PrefTarget {
  PrefFlag,          // UserPrefChain c<flag>
  ScannerAutostart,  // the Run value "Orvane" (and c10)
  MonitorAutostart,  // the Run value "Kestrin"
  ShellExtension,    // the explorer verb
  AutoClean, AutoClose, MinimizeMonitor, AutoBlockMonitor,  // StartupPrefs
  UseProxy,          // WebUpdate/Doproxy
  BackupBox,         // the hidden page's UserPrefChainEx c35
  QuietUpdateBox,    // the hidden page's UserPrefChainEx c34
};

struct PrefCheck {
  PrefPage page;
  TextId caption;
  PrefTarget target;
  int flag;  // the UserPrefChain key of PrefFlag; -1 otherwise
};

// Every check box of the window, page by page in the order they stand.
extern const std::vector<PrefCheck> kPrefChecks;
// Index of the check box that edits `target` (with `flag` for PrefFlag), -1
// when there is none.
int PrefCheckIndex(PrefTarget target, int flag = -1);

// The group headings of each page, in order (Core texts).
const std::vector<int>& PageHeadings(PrefPage page);

// The start-up scan choice: 0 none, 1 custom, 2 smart.
constexpr int kStartupChoices = 3;

// The values every control holds.
struct PrefValues {
  std::vector<bool> checks;  // one per kPrefChecks entry
  std::string logFolder;
  std::string refFile;
  std::string kvPath;
  std::string skipKbText;
  int startupChoice = 0;
  int sliderPosition = 0;
  std::array<bool, kTweakFlagCount> tweakMarks{};
  std::string proxyAddr, proxyPort;
  std::vector<std::string> scanPaths;  // what the folder selection edits
};

// `FillPreferences`: every control from the settings; the two autostart
// boxes and the shell extension from the registry states the settings read.
PrefValues FillPreferences(const Settings& settings);

// What `ApplyPreferences` reads into the settings. `logFolderExists` tells
// whether the log folder field names an existing folder (else the program
// folder is stored); the reference file and Keyvista fields are not read
// (their browse buttons set them). The language file is the caller's.
void ReadPreferences(const PrefValues& values, bool logFolderExists,
                     const std::string& programFolder, Settings& settings);

// Custom/SkipKb from the size field: a whole number, else 255.
int32_t SkipKbFromText(const std::string& text);

// The guard level slider: positions 0 … 33 are level 0, 34 … 66 level 1,
// 67 … 100 level 2; a level shows as 0, 50 or 100 (any level above 1 as 100).
int GuardLevelOfSlider(int position);
int SliderOfGuardLevel(int level);
// Which of the three level labels ("Basic", "Medium", "Highest") is bold.
int BoldLevelLabel(int position);

// A check box caption: "Fontregular" when checked and enabled, otherwise
// "Fontdeactivated".
SkinColor CheckCaptionColor(bool checked, bool enabled);

// The tweak tree.
struct TweakRow {
  int entry;  // UserPrefChainEx key
  std::string caption;
  bool heading;
  bool checked;
  int image;   // heading picture 0 … 5, -1 for options
  int parent;  // index of the heading row in the list, -1 for a heading
};
constexpr int kTweakRows = 40;  // entries 0 … 39; entry 40 has no row
// `BuildTweakTree`: one row per entry 0 … 39 in entry order, captions
// "TweakOptions" 100 + entry cut to 128 characters.
std::vector<TweakRow> BuildTweakRows(const TextTable& texts,
                                     const std::array<bool, kTweakFlagCount>& marks);
// Headings and checked options in "ListItemFont"; an unchecked option in
// "Fontregular" while selected, else "Fontdeactivated".
SkinColor TweakRowColor(const TweakRow& row, bool selected);

}  // namespace orv
