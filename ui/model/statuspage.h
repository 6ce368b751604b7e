// The status page of the scanner's main window: the status display in its
// three forms, the usage statistics, and the line styles of the
// initialization-details box. Texts from the reference file, the settings
// and the disk are put in as they are; the window shows them as plain text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/texttable.h"
#include "ui/model/skin.h"

namespace orv {

enum class StatusForm { Ready, ReferenceFailed, Outdated };

struct StatusDisplay {
  std::string heading;
  SkinColor headingColor;  // the normal or the warning colour
  std::string text;
  std::string referenceLine;
};

// The form the status display shows: reference failed when the reference
// file did not load; else outdated when the last web update check (the one
// at start-up or a later one) found a newer reference file on the server and
// did not install it; else ready. The outdated form stays after the start-up
// steps that set the display again, until a check finds nothing newer or
// installs it.
StatusForm StatusFormOf(bool referenceFailed, bool newerOnServer, bool installed);

// `referenceNumber` is the loaded reference file's number as text.
StatusDisplay MakeStatusDisplay(StatusForm form, const TextTable& texts,
                                const std::string& referenceNumber);

// The reference line RefreshStatusPage writes: the failed form's when the
// reference file failed to load, else the ready form's.
std::string ReferenceLine(bool referenceFailed, const TextTable& texts,
                          const std::string& referenceNumber);

struct UsageStatistics {
  std::string lastScan;        // EngineStats/lastscan, "-" after a reset
  int64_t objectsRemoved = 0;  // ObjectsRemoved
  int64_t scansTotal = 0;      // scanstotal
  int64_t ignoreListEntries = 0;
  int64_t quarantinedObjects = 0;  // objects in all archives
  bool monitorRunning = false;
};

struct StatisticsRow {
  std::string label;
  std::string value;
};

// The rows of the usage statistics area, top to bottom: last scan, removed,
// scans, ignore list, quarantine, monitor state.
std::vector<StatisticsRow> StatisticsRows(const UsageStatistics& stats, const TextTable& texts);

// The statistics a reset leaves: last scan "-", scans and removed objects 0.
void ResetUsageStatistics(UsageStatistics& stats);

// Line styles of WriteStatusLine.
enum class StatusLineStyle { Heading = 0, Title = 1, Normal = 2, Small = 3, Warning = 4 };

struct StatusLineFormat {
  bool skinColored;    // false: black
  SkinColor color;     // when skinColored
  bool bold;
  int points;
  std::string text;    // the line as appended, indented for the small style
};

// The format of a line. A style number outside 0 to 4 writes a normal line.
StatusLineFormat FormatStatusLine(int style, const std::string& text);

}  // namespace orv
