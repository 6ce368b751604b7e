// The run-wide state the command line sets and the scan session obeys.
#pragma once

#include <string>
#include <vector>

namespace orv {

// "_nil" marks a command-line value that was not given.
constexpr const char* kNil = "_nil";

struct OverrideValue {
  bool on = false;
  std::string text = kNil;
};

struct RunState {
  int ScanMode = 0;
  bool AutoRun = false;
  bool Silent = false;
  bool PathScan = false;
  bool Forwarded = false;
  bool StartupScan = false;
  std::string ScanTarget;
  OverrideValue PrefsOverride;
  OverrideValue RefOverride;
  OverrideValue LogOverride;
  int StopFlag = 0;  // 99 when the user aborted or the program is closing
  int StartupMode = 0;
};

// Reads the switches of `params` (the parameters after the program path):
// +s, +p:, +r:, +l:, +a with +1, then +SD. The switches of a first instance
// come later, once the settings are read.
void ApplyCommandLine(const std::vector<std::string>& params, RunState& state);

// The switches only a first instance applies, after reading its settings
// (which give `state.StartupMode`): +b1, then +c.
void ApplyFirstInstanceSwitches(const std::vector<std::string>& params, RunState& state);

// True when a second instance must forward its command line to the running
// scanner: it has parameters, its stop flag is 0 and +SD is among them.
bool ShouldForward(const std::vector<std::string>& params, const RunState& state);

// The forwarded text: "@", the first parameter, then the three override texts,
// each followed by "^".
std::string ForwardedCommandLine(const std::vector<std::string>& params, const RunState& state);

// True when a parameter is the switch "+name" (letter case ignored).
bool HasSwitch(const std::vector<std::string>& params, const std::string& name);

}  // namespace orv
