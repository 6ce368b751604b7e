// The scan modes by the names orvtool takes for them, beside their numbers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/runstate.h"

namespace orv {

struct ScanModeName {
  ScanMode mode;
  const char* name;
  const char* description;  // one line for the help
};

// Modes 1 to 8 in their order.
const std::vector<ScanModeName>& ScanModeNames();

// A mode by its name (letter case aside) or its number, 1 to 8. False, with
// `mode` untouched, for anything else.
bool ParseScanMode(std::string_view text, ScanMode& mode);

}  // namespace orv
