/*
 * Stands in for a desktop with no window calls: no window is found, copy data and the work area
 * fail, the screen reads 1024 by 768, and Pause sleeps.
 */
#include <time.h>

#include "platform/desktop.h"

namespace orv {

namespace {

class PosixDesktop : public Desktop {
 public:
  WindowHandle FindTopLevelWindow(const std::string&) override { return 0; }
  bool SendCopyData(WindowHandle, WindowHandle, uintptr_t, const std::string&) override {
    return false;
  }
  bool WorkArea(ScreenRect&) const override { return false; }
  void Pause(uint32_t milliseconds) override {
    // 2500 ms splits into 2 s and 500000000 ns; a signal can end the sleep early.
    const timespec wait = {time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    ::nanosleep(&wait, nullptr);
  }
  int32_t ScreenWidth() const override { return 1024; }
  int32_t ScreenHeight() const override { return 768; }
};

}  // namespace

Desktop& MachineDesktop() {
  static PosixDesktop desktop;
  return desktop;
}

}  // namespace orv
