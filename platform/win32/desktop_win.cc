/*
 * Implements the desktop interface over Win32 user calls: window lookup by class name, WM_COPYDATA
 * and plain messages, the work area, the screen size and sleeping. MachineDesktop hands every
 * caller the same function-local Win32Desktop.
 */
#include <windows.h>

#include "platform/desktop.h"

namespace orv {

namespace {

class Win32Desktop : public Desktop {
 public:
  WindowHandle FindTopLevelWindow(const std::string& className) override {
    return reinterpret_cast<WindowHandle>(FindWindowA(className.c_str(), nullptr));
  }

  bool SendCopyData(WindowHandle target, WindowHandle sender, uintptr_t identifier,
                    const std::string& data) override {
    // The struct points into `data` without copying it; that holds because SendMessageA does not
    // return until the target window has handled the message.
    COPYDATASTRUCT copy = {};
    copy.dwData = identifier;
    copy.cbData = static_cast<DWORD>(data.size());
    copy.lpData = const_cast<char*>(data.data());
    return SendMessageA(reinterpret_cast<HWND>(target), WM_COPYDATA, static_cast<WPARAM>(sender),
                        reinterpret_cast<LPARAM>(&copy)) != 0;
  }

  bool WorkArea(ScreenRect& area) const override {
    RECT rect = {};
    // Without a display the call may succeed and leave no area: take that as
    // unreadable too.
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &rect, 0) || rect.right <= rect.left ||
        rect.bottom <= rect.top)
      return false;
    area = {rect.left, rect.top, rect.right, rect.bottom};
    return true;
  }

  bool SendPlainMessage(WindowHandle target, uint32_t message) override {
    HWND window = reinterpret_cast<HWND>(target);
    // IsWindow turns away a stale handle; the reply of SendMessageA is ignored, so true only means
    // the message was delivered.
    if (!IsWindow(window)) return false;
    SendMessageA(window, message, 0, 0);
    return true;
  }

  void Pause(uint32_t milliseconds) override { Sleep(milliseconds); }
  int32_t ScreenWidth() const override { return GetSystemMetrics(SM_CXSCREEN); }
  int32_t ScreenHeight() const override { return GetSystemMetrics(SM_CYSCREEN); }
};

}  // namespace

Desktop& MachineDesktop() {
  static Win32Desktop desktop;
  return desktop;
}

}  // namespace orv
