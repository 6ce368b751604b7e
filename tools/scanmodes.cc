/*
 * Keeps the one table of scan modes, with the name and help line of each, and resolves a
 * command-line word to a mode through that table.
 */
#include "tools/scanmodes.h"

#include "base/text.h"

namespace orv {

const std::vector<ScanModeName>& ScanModeNames() {
  // Built once, on the first call; callers see the modes in this order.
  static const std::vector<ScanModeName> kNames = {
      {ScanMode::kCustom, "custom", "memory, registry and deep registry as the settings say, the custom scan paths, hosts file, conditional scans"},
      {ScanMode::kSelectedPaths, "selected", "the drives and folders selected in the settings, nothing else"},
      {ScanMode::kSmart, "smart", "the smart system scan: memory, registry, deep registry, cookies, the system folder in depth, hosts file, favorites, conditional scans"},
      {ScanMode::kPath, "path", "the target folder (what `orvtool scan PATH` runs)"},
      {ScanMode::kStartup, "startup", "the start-up scan: memory, registry and deep registry as the settings say, cookies, hosts file, conditional scans"},
      {ScanMode::kSmartStartup, "smart-startup", "the smart start-up scan: as smart, with cookies"},
      {ScanMode::kAutoClean, "auto-clean", "the target folder as an automatic clean scans it (orvtool removes nothing)"},
      {ScanMode::kAutoCleanInDepth, "auto-clean-deep", "the same in depth"},
  };
  return kNames;
}

bool ParseScanMode(std::string_view text, ScanMode& mode) {
  int32_t number = 0;
  for (const ScanModeName& m : ScanModeNames()) {
    // The first entry wins if its name matches by SameText or its ScanModeNumber equals the text
    // read as an integer. For example, "3" matches the entry numbered 3, and text that is neither
    // leaves mode as it was.
    if (SameText(text, m.name) || (TryStrToInt(text, number) && number == ScanModeNumber(m.mode))) {
      mode = m.mode;
      return true;
    }
  }
  return false;
}

}  // namespace orv
