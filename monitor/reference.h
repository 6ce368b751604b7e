// What the monitor keeps of the reference file: the vendor names, the
// process signatures and the cookie masks. It reads the same file as the
// scanner, deciphered the same way, but files the objects its own way.
#pragma once

#include <string>
#include <vector>

#include "core/tbot.h"
#include "platform/filesystem.h"

namespace orv {

struct MonitorReference {
  // The file's family names in order, then "Unknown".
  std::vector<std::string> vendors;
  // Objects of type 3 whose flag is 1: `Expected` is the program file's size
  // in decimal, `ValueName` its short and `Match` its long fingerprint.
  tbotlist processSignatures;
  // The names of the other objects of type 3 that end in ".txt" and hold "@":
  // lower case, square brackets turned into "?", used as file masks.
  std::vector<std::string> cookieMasks;

  void Clear();
};

// Loads `path` into `reference` (cleared first). False when the file is
// missing, or too short for its section offsets, or its sections do not lie
// inside it, or a record is cut off; `reference` is then empty. A decimal
// field that is not a number raises ConversionError, `reference` emptied.
bool LoadMonitorReference(const FileSystem& fs, const std::string& path, MonitorReference& reference);

}  // namespace orv
