// The monitor's state and what its commands do, without a window: whether
// monitoring is on, the scanner's pause, and for each command of the scanner,
// each switch of the activity check box and each tick of the pause's clock,
// the steps the window side carries out, in the order of MonitorStep.
#pragma once

#include <cstdint>

#include "core/ipcmessage.h"
#include "monitor/pause.h"

namespace orv {

// The steps, in the order they are carried out.
enum MonitorStep : uint32_t {
  kStepBringToFront = 1u << 0,
  kStepStopGuards = 1u << 1,       // an open alarm ends unanswered
  kStepReloadSettings = 1u << 2,   // settings, texts and reference data read again
  kStepRetakeSnapshot = 1u << 3,   // a new snapshot, the unanswered changes kept out
  kStepStartGuards = 1u << 4,      // when monitoring is on and not paused
  kStepStartPauseClock = 1u << 5,  // the pause's clock is looked at every second
  kStepStopPauseClock = 1u << 6,
  kStepPausedEvent = 1u << 7,      // the event "Monitoring paused by Orvane"
  kStepResetCounter = 1u << 8,     // the access block counter
  kStepClearEvents = 1u << 9,
  kStepRefreshTray = 1u << 10,     // the tray icon and hint show the state
  kStepStayOnTop = 1u << 11,       // c30 applied again
};

class MonitorState {
 public:
  // Monitoring on (the activity check box), and not paused by the scanner.
  bool Active() const { return active_; }
  bool Paused() const { return pause_.Paused(); }
  bool GuardsWanted() const { return active_ && !pause_.Paused(); }
  // The reference data could not be loaded: monitoring is off.
  void ReferenceMissing() { active_ = false; }

  // A command from the scanner at tick count `now`.
  uint32_t Command(MonitorCommand command, uint32_t now);
  // The activity check box.
  uint32_t SetActive(bool active);
  // The pause's clock: a pause nobody ended runs out; the guards start again
  // without a new snapshot, so that what changed meanwhile is reported.
  uint32_t Tick(uint32_t now);

 private:
  bool active_ = true;
  PauseTimer pause_;
};

}  // namespace orv
