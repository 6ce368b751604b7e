// The desktop as the user's window system shows it: top-level windows found
// by class, copy-data messages to them, the work area and the screen.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

// A window's handle as a number; 0 is no window.
using WindowHandle = uintptr_t;

struct ScreenRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // The first top-level window of the class; 0 when there is none.
  virtual WindowHandle FindTopLevelWindow(const std::string& className) = 0;
  // Sends WM_COPYDATA with `data` (all its bytes) and `identifier` to
  // `target`, naming `sender`, and waits until the window has handled it.
  // False when the message could not be delivered or was not handled.
  [[nodiscard]] virtual bool SendCopyData(WindowHandle target, WindowHandle sender, uintptr_t identifier,
                            const std::string& data) = 0;
  // The desktop's work area (the screen less the task bar). False when it
  // cannot be read or is empty; `area` is then unchanged.
  [[nodiscard]] virtual bool WorkArea(ScreenRect& area) const = 0;
  // Gives other programs the processor for a while (a started program its
  // time to create its windows).
  virtual void Pause(uint32_t milliseconds) = 0;
  // Sends a message without parameters (WM_QUIT, WM_DESTROY ...) and waits
  // until the window has handled it. False when there is no such window.
  [[nodiscard]] virtual bool SendPlainMessage(WindowHandle target, uint32_t message) { return false; }
  // The primary screen's width and height.
  virtual int32_t ScreenWidth() const = 0;
  virtual int32_t ScreenHeight() const = 0;
};

// The desktop of the machine the program runs on. POSIX builds have no
// windows: nothing is found, and the screen is 1024 x 768 without a work area.
Desktop& MachineDesktop();

}  // namespace orv
