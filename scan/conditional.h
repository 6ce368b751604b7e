// The conditional scans: reference objects looked for only once the scan has
// found something of their family.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/system.h"
#include "scan/session.h"

namespace orv {

// The entries (files and folders) that a path pattern names, in listing
// order; the last part of the pattern may hold "*" and "?".
using PatternLister = std::function<std::vector<FolderEntry>(const std::string& pattern)>;
// The deep folder walk of the disk scan over one folder: its subfolders,
// their files and the folder names below it.
using FolderWalk = std::function<void(ScanSession& session, const std::string& folder)>;

struct ConditionalEnv {
  Registry& registry;
  PatternLister list;
  FolderWalk deepWalk;  // may be empty: deep folder targets are then not walked
};

void ConditionalScans(ScanSession& session, ConditionalEnv& env);

// A lister over the system's look-up that gives the first matching entry only.
PatternLister FirstEntryLister(const System& system);

}  // namespace orv
