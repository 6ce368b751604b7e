// Feeds arbitrary texts to the path normalisation, placeholder replacement,
// start-up rename file editing and version-string rules. Each must stay
// inside its input and keep the properties checked below.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/wildcard.h"
#include "core/pathvars.h"
#include "helper/filedetails.h"
#include "helper/helperservices.h"
#include "helper/inprocess_helper.h"
#include "platform/memory_registry.h"
#include "platform/posix/posix_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  // Built once and shared by every input; each is built from the ones above it.
  static PosixFileSystem fs;
  static PosixSystem system(fs);
  static MemoryRegistry registry;
  static InProcessHelper helper(system, fs, registry);
  static PathVariables vars(helper, system, fs);

  const std::string text(reinterpret_cast<const char*>(data), size);
  // The first line is the text before the first newline; without one, second is empty and first is
  // all of the text.
  const size_t newline = text.find('\n');
  const std::string first = text.substr(0, newline);
  const std::string second = newline == std::string::npos ? std::string() : text.substr(newline + 1);

  const std::string full = system.FullPathName(text);
  // Any non-empty input must yield a non-empty full path.
  if (!text.empty() && full.empty()) __builtin_trap();
  system.ExpandEnvironment(text);
  const std::string resolved = vars.ResolvePath(text);
  if (text.size() >= 3 && resolved.empty()) __builtin_trap();

  std::string replaced = first;
  // The replacement contains the searched text itself, so inserted text must not be searched
  // again.
  ReplaceAllText(replaced, second, "%" + second + "%");
  MatchesMask(first, second);

  std::vector<std::string> lines = SplitLines(text);
  const size_t before = lines.size();
  AddRenameEntries(lines, {first, second});
  // Both paths are always inserted, so the line count grows by at least two.
  if (lines.size() < before + 2) __builtin_trap();

  const std::string key = TranslationKey(text);
  // A key is at most two parts of four digits.
  if (key.size() > 8) __builtin_trap();
  const std::string clean = CleanVersionText(text);
  // Cleaning only shortens, and never leaves a single character.
  if (clean.size() > text.size() || clean.size() == 1) __builtin_trap();
  return 0;
}
