/*
 * Builds the status page's display from text table entries of the Core section: the form is chosen
 * from three flags, and each form gives a heading, its colour, a body text and a reference line.
 * Statistics become label and value rows in a fixed order, and status-line styles map to colour,
 * weight and size.
 */
#include "ui/model/statuspage.h"

namespace orv {
namespace {

const std::string& Core(const TextTable& texts, int id) {
  return texts.Get(TextSection::Core, id);
}

// Text 1002, the number, then text 1003, separated by single blanks.
std::string ReadyLine(const TextTable& texts, const std::string& number) {
  return Core(texts, 1002) + " " + number + " " + Core(texts, 1003);
}

// The two texts are joined with no blank between them.
std::string FailedLine(const TextTable& texts) { return Core(texts, 1016) + Core(texts, 1018); }

}  // namespace

StatusForm StatusFormOf(bool referenceFailed, bool newerOnServer, bool installed) {
  // A failed load wins over any update state.
  if (referenceFailed) return StatusForm::ReferenceFailed;
  return newerOnServer && !installed ? StatusForm::Outdated : StatusForm::Ready;
}

StatusDisplay MakeStatusDisplay(StatusForm form, const TextTable& texts,
                                const std::string& referenceNumber) {
  switch (form) {
    case StatusForm::ReferenceFailed:
      // Failed and outdated share heading 1085 and the warning colour; they differ in the body
      // text and in the reference line.
      return {Core(texts, 1085), SkinColor::FontWarningState3, Core(texts, 1087), FailedLine(texts)};
    case StatusForm::Outdated:
      return {Core(texts, 1085), SkinColor::FontWarningState3, Core(texts, 1088),
              ReadyLine(texts, referenceNumber)};
    case StatusForm::Ready:
      break;
  }
  return {Core(texts, 1084), SkinColor::FontWarningState1, Core(texts, 1086),
          ReadyLine(texts, referenceNumber)};
}

std::string ReferenceLine(bool referenceFailed, const TextTable& texts,
                          const std::string& referenceNumber) {
  return referenceFailed ? FailedLine(texts) : ReadyLine(texts, referenceNumber);
}

std::vector<StatisticsRow> StatisticsRows(const UsageStatistics& stats, const TextTable& texts) {
  return {
      {Core(texts, 1006), stats.lastScan},
      {Core(texts, 1007), std::to_string(stats.objectsRemoved)},
      {Core(texts, 1008), std::to_string(stats.scansTotal)},
      {Core(texts, 1009), std::to_string(stats.ignoreListEntries)},
      {Core(texts, 1010), std::to_string(stats.quarantinedObjects)},
      {Core(texts, 1005), Core(texts, stats.monitorRunning ? 1015 : 1014)},
  };
}

// Ignore list, quarantine and monitor state are left as they are.
void ResetUsageStatistics(UsageStatistics& stats) {
  stats.lastScan = "-";
  stats.scansTotal = 0;
  stats.objectsRemoved = 0;
}

StatusLineFormat FormatStatusLine(int style, const std::string& text) {
  switch (style) {
    case 0: return {true, SkinColor::Headerfont, false, 14, text};
    case 1: return {true, SkinColor::FontSectionHeadline, true, 10, text};
    // The only style drawn in black, at 8 points, with three leading blanks; style 2 falls to the
    // default.
    case 3: return {false, SkinColor::Fontregular, false, 8, "   " + text};
    case 4: return {true, SkinColor::FontWarningState3, true, 10, text};
    default: return {true, SkinColor::Fontregular, false, 10, text};
  }
}

}  // namespace orv
