// The running monitor as the scanner's windows reach it: copy-data messages
// with the scanner's main window as the sender (the monitor takes commands
// only from our own program's windows).
#pragma once

#include <windows.h>

#include "core/ipcmessage.h"
#include "platform/desktop.h"
#include "scanner/scanner.h"

namespace orv::win {

// Nothing is sent, and the monitor is not started, when none runs.
class WindowMonitorLink : public MonitorLink {
 public:
  explicit WindowMonitorLink(HWND sender) : sender_(reinterpret_cast<WindowHandle>(sender)) {}
  bool Running() override { return desktop_.FindTopLevelWindow(kMonitorWindowClass) != 0; }
  void Pause() override {
    Send(MonitorCommand::kPause);
    Sleep(10);
  }
  void Resume() override { Send(MonitorCommand::kResume); }
  void Reload() override { Send(MonitorCommand::kReload); }

 private:
  void Send(MonitorCommand command) {
    const WindowHandle monitor = desktop_.FindTopLevelWindow(kMonitorWindowClass);
    if (monitor == 0) return;
    const IpcMessage message = MonitorCommandMessage(command);
    (void)desktop_.SendCopyData(monitor, sender_, message.identifier, message.text + '\0');  // answered 1 or gone
  }
  Desktop& desktop_ = MachineDesktop();
  WindowHandle sender_;
};

}  // namespace orv::win
