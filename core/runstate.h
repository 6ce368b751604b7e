// The run-wide state the command line sets and the scan session obeys.
#pragma once

#include <string>
#include <vector>

#include "core/ipcmessage.h"

namespace orv {

// "_nil" marks a command-line value that was not given.
constexpr const char* kNil = "_nil";

struct OverrideValue {
  bool on = false;
  std::string text = kNil;
};

// The scan modes: which sections a scan runs and how it ends. The numbers
// are stored (EngineStats/lastScanMode) and sent to the monitor.
enum class ScanMode : int {
  kNone = 0,              // "+c" with start-up mode 0: nothing to scan
  kCustom = 1,            // the wizard's "Use custom scanning options"
  kSelectedPaths = 2,     // the wizard's "Select drives\folders to scan"
  kSmart = 3,             // the wizard's "Perform smart system-scan."
  kPath = 4,              // +SD, or a path scan forwarded by a second instance
  kStartup = 5,           // +p:, or +c with start-up mode 1
  kSmartStartup = 6,      // +b1, or +c with start-up mode 2
  kAutoClean = 7,         // +s, +a: the target, then automatic removal
  kAutoCleanInDepth = 8,  // +a with +1: the target in depth, then automatic removal
};

// The mode's number (0 to 8).
inline int ScanModeNumber(ScanMode mode) { return static_cast<int>(mode); }

struct RunState {
  orv::ScanMode ScanMode = orv::ScanMode::kNone;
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

// The forwarded message: the first parameter, then the three override texts
// (core/ipcmessage.h).
IpcMessage ForwardedCommandLine(const std::vector<std::string>& params, const RunState& state);

// True when a parameter is the switch "+name" (letter case ignored).
bool HasSwitch(const std::vector<std::string>& params, const std::string& name);

}  // namespace orv
