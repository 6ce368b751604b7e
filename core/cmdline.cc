/*
 * Turns a command line into parameters and applies the scanner's switches to the shared RunState.
 * SplitCommandLine breaks the line into words and CommandLineParameters drops the program path.
 * ApplyCommandLine and then ApplyFirstInstanceSwitches set the run from "+name" switches and the
 * "+p:", "+r:" and "+l:" values; a later step overrides the scan mode an earlier one chose.
 * ShouldForward and ForwardedCommandLine decide whether to send the parameters on as an IPC
 * message, and what that message holds.
 */
#include "core/cmdline.h"

#include "base/text.h"
#include "core/runstate.h"

namespace orv {

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  const auto separator = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (true) {
    while (i < line.size() && separator(line[i]) && line[i] != '\0') ++i;
    if (i >= line.size() || line[i] == '\0') break;
    std::string word;
    bool quoted = false;
    for (; i < line.size() && line[i] != '\0'; ++i) {
      const char c = line[i];
      if (c == '"') {
        // Quotes are dropped and only toggle the run: "a""b" gives the single word ab.
        quoted = !quoted;
      } else if (!quoted && separator(c)) {
        break;
      } else {
        word += c;
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

std::vector<std::string> CommandLineParameters(std::string_view commandLine) {
  std::vector<std::string> words = SplitCommandLine(commandLine);
  if (!words.empty()) words.erase(words.begin());
  return words;
}

namespace {

// The value of the first parameter that begins with `prefix`; not given when
// there is none, when it has nothing after the prefix, or when it is "_nil".
OverrideValue ValueSwitch(const std::vector<std::string>& params, const std::string& prefix) {
  OverrideValue result;
  for (const std::string& p : params) {
    if (!StartsWithText(p, prefix)) continue;
    // A bare prefix such as "+p:" ends the search, so later parameters with the same prefix are
    // never looked at.
    if (p.size() == prefix.size()) return result;
    std::string value = p.substr(prefix.size());
    // Blanks only, not other control bytes, are trimmed from a value.
    const size_t first = value.find_first_not_of(' ');
    value = first == std::string::npos ? std::string() : value.substr(first, value.find_last_not_of(' ') - first + 1);
    if (value == kNil) return result;
    result.on = true;
    result.text = value;
    return result;
  }
  return result;
}

}  // namespace

bool HasSwitch(const std::vector<std::string>& params, const std::string& name) {
  for (const std::string& p : params)
    if (p.size() == name.size() + 1 && p[0] == '+' && SameText(p.substr(1), name)) return true;
  return false;
}

void ApplyCommandLine(const std::vector<std::string>& params, RunState& s) {
  s.PrefsOverride = OverrideValue();
  s.RefOverride = OverrideValue();
  s.LogOverride = OverrideValue();
  if (!params.empty()) {
    // Any parameter makes this a path run unless a switch below changes it. "+s", then "+p:", then
    // "+a" each replace ScanMode, so "+s +p:x" ends in kStartup while Silent stays set.
    s.ScanMode = ScanMode::kPath;
    if (HasSwitch(params, "s")) {
      s.Silent = true;
      s.AutoRun = true;
      s.ScanMode = ScanMode::kAutoClean;
    }
    s.PrefsOverride = ValueSwitch(params, "+p:");
    if (s.PrefsOverride.on) s.ScanMode = ScanMode::kStartup;
    s.RefOverride = ValueSwitch(params, "+r:");
    s.LogOverride = ValueSwitch(params, "+l:");
    if (HasSwitch(params, "a")) {
      s.AutoRun = true;
      // The target is the first parameter, whichever word that is.
      s.ScanTarget = params[0];
      s.ScanMode = HasSwitch(params, "1") ? ScanMode::kAutoCleanInDepth : ScanMode::kAutoClean;
    }
    s.StartupScan = false;
  }
  // HasSwitch is false on an empty list, so params[0] is only read when a parameter exists.
  if (HasSwitch(params, "SD")) {
    s.PathScan = true;
    s.AutoRun = true;
    s.ScanTarget = params[0];
    s.ScanMode = ScanMode::kPath;
  }
}

void ApplyFirstInstanceSwitches(const std::vector<std::string>& params, RunState& s) {
  if (HasSwitch(params, "b1")) {
    s.StartupScan = true;
    s.AutoRun = true;
    // Setting StartupMode to 2 here means a "+c" on the same line also picks kSmartStartup.
    // StartupMode values other than 0 to 2 leave ScanMode as it was.
    s.StartupMode = 2;
    s.ScanMode = ScanMode::kSmartStartup;
    s.PathScan = false;
  }
  if (HasSwitch(params, "c")) {
    s.StartupScan = true;
    s.PathScan = false;
    switch (s.StartupMode) {
      case 0:
        s.AutoRun = false;
        s.ScanMode = ScanMode::kNone;
        break;
      case 1: s.ScanMode = ScanMode::kStartup; break;
      case 2: s.ScanMode = ScanMode::kSmartStartup; break;
      default: break;
    }
  }
}

bool ShouldForward(const std::vector<std::string>& params, const RunState& s) {
  return !params.empty() && s.StopFlag == 0 && HasSwitch(params, "SD");
}

IpcMessage ForwardedCommandLine(const std::vector<std::string>& params, const RunState& s) {
  return ForwardedScanMessage(ForwardedScan{params.empty() ? std::string() : params[0], s.PrefsOverride.text,
                                            s.RefOverride.text, s.LogOverride.text});
}

}  // namespace orv
