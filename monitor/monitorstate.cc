/*
 * Turns scanner commands, the activity switch and the pause clock's ticks into sets of MonitorStep
 * bits for the window side to carry out. The only state it changes itself is the active flag and
 * the pause timer.
 */
#include "monitor/monitorstate.h"

namespace orv {

uint32_t MonitorState::Command(MonitorCommand command, uint32_t now) {
  switch (command) {
    case MonitorCommand::kShow: return kStepBringToFront;
    case MonitorCommand::kPause: {
      // Sent again (the scanner's renewal): its time starts again, nothing
      // else is told.
      const bool renewal = pause_.Paused();
      pause_.Pause(now);
      return kStepStopGuards | kStepStartPauseClock | (renewal ? 0u : kStepPausedEvent | kStepRefreshTray);
    }
    case MonitorCommand::kResume:
      pause_.Resume();
      // The guards restart with a new snapshot only while monitoring is on; a resume while it is
      // off just stops the clock and refreshes the tray.
      return kStepStopPauseClock | kStepRefreshTray | (active_ ? kStepRetakeSnapshot | kStepStartGuards : 0u);
    case MonitorCommand::kReload:
      // Carried out in bit order, so the guards stop before the settings are read again and start
      // only afterwards.
      return kStepStopGuards | kStepReloadSettings | kStepStartGuards | kStepRefreshTray | kStepStayOnTop;
    case MonitorCommand::kResetCounter: return kStepResetCounter;
    case MonitorCommand::kResetCounterAndEvents: return kStepResetCounter | kStepClearEvents;
  }
  // Reached only for a value outside the enumeration; no step is asked for.
  return 0;
}

uint32_t MonitorState::SetActive(bool active) {
  active_ = active;
  return (active ? kStepStartGuards : kStepStopGuards) | kStepRefreshTray;
}

uint32_t MonitorState::Tick(uint32_t now) {
  // RunOut reports a pause that has run out once and ends it, so later ticks return no steps.
  if (!pause_.RunOut(now)) return 0;
  return kStepStopPauseClock | kStepStartGuards | kStepRefreshTray;
}

}  // namespace orv
