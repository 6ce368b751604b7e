// The finding recorder: every scan section hands its finds here. It drops
// finds on the ignore list and duplicates, writes the log lines and keeps a
// copy in the scan result.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/objectlists.h"
#include "core/texttable.h"
#include "report/scanlog.h"

namespace orv {

struct FindingSettings {
  bool logIgnored = false;       // "Include info about ignored objects in logfile, if detected in scan"
  bool objectDetails = false;    // "Include additional object details"
  bool fileDetails = false;      // "Include additional file information"
  bool keepFileNameCase = false; // "Target objects on the Kestrin filter list"
};

struct FindingRecorder {
  ObjectLists& lists;
  LogLines& log;
  const TextTable& texts;
  std::vector<std::string> typeNames;  // the object type names of the text table
  FindingSettings settings;
  int ignoredCount = 0;
  // True when the pattern's bytes occur in the file.
  std::function<bool(const std::string& path, const std::string& pattern)> contentCheck;
  // The file-details text of a file.
  std::function<std::string(const std::string& path)> fileDetails;
  // The scan section now handing in finds ("memory", "registry" ...), and
  // where the section of each stored copy is noted (nothing when null).
  const char* section = "";
  std::unordered_map<const tbot*, const char*>* foundIn = nullptr;
};

// The index of the stored copy in the scan result, or -1 when the find was
// ignored, a duplicate, refused or of a type that is not recorded.
int RecordFinding(const tbot& finding, FindingRecorder& recorder);

// True when `list` holds an entry equal to `finding` by the rule of its type.
bool SameFinding(const tbotlist& list, const tbot& finding);

// Four blanks, the label padded with blanks to 23 characters, ": " and the value.
std::string LabelLine(const std::string& label, const std::string& value);

}  // namespace orv
