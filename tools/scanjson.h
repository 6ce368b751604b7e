// The findings of a scan as JSON, for programs that read orvtool's results.
//
//   {"findings": [{"type": 3, "typeName": "File", "category": 1, ...}, ...],
//    "summary": {"scanned": 1204, "identified": 2, ...}}
//
// Texts are converted from the system's code page to UTF-8.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/observer.h"
#include "core/tbot.h"

namespace orv {

struct ScanJsonInput {
  const tbotlist& result;
  const std::vector<std::string>& families;   // the reference file's family names
  const std::vector<std::string>& typeNames;  // the object type names of the text table
  const ScanCounters& counters;
  std::string referenceNumber;
  bool stopped = false;
  // The scan section that found a record ("" when unknown).
  std::function<const char*(const tbot*)> foundIn;
  // Whether a removal keeps the record: it names a protected location.
  std::function<bool(const tbot*)> protects;
};

// One JSON document, indented by two blanks, ending in a line break.
std::string ScanJson(const ScanJsonInput& input);

}  // namespace orv
