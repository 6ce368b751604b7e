// The scanner's pause of the monitor (command 4097). The scanner pauses the
// monitor around its own registry changes (a removal, the autostart values)
// and resumes it afterwards. Any program of the user can send the same
// command, so a pause is kept visible (tray icon, hint, an event) and short:
// one that no resume follows ends by itself after kPauseLimitMs (ipcmessage.h).
#pragma once

#include <cstdint>

#include "core/ipcmessage.h"

namespace orv {

// Times are milliseconds of a 32-bit tick count; its wrap is harmless.
class PauseTimer {
 public:
  // A pause, or the renewal of one: it lasts kPauseLimitMs from `now`.
  void Pause(uint32_t now) {
    paused_ = true;
    since_ = now;
  }
  void Resume() { paused_ = false; }
  bool Paused() const { return paused_; }
  // True once, when the pause has run out at `now`; it is over then.
  bool RunOut(uint32_t now) {
    if (!paused_ || uint32_t(now - since_) < kPauseLimitMs) return false;
    paused_ = false;
    return true;
  }

 private:
  bool paused_ = false;
  uint32_t since_ = 0;
};

}  // namespace orv
