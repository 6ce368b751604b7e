// Kestrin.exe: the monitor. One instance runs at a time; a second start
// brings the first to the front and ends. It lives in the notification area,
// guards the registry keys and the running programs from worker threads that
// hand every check to the user-interface thread, and answers the scanner's
// commands (monitor/win32/kestrin.h; its decisions in monitor/).
#include <windows.h>

#include "core/cmdline.h"
#include "monitor/win32/kestrin.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  using orv::win::KestrinMonitor;
  void* mutex = nullptr;
  if (KestrinMonitor::GiveWayToFirstInstance(mutex)) {
    CloseHandle(mutex);
    return 0;
  }
  int result = 1;
  try {
    KestrinMonitor monitor(instance, orv::CommandLineParameters(GetCommandLineA()));
    if (monitor.Create()) result = monitor.Run();
    monitor.Finish();
  } catch (...) {
    result = 1;  // unhandled errors end the monitor quietly
  }
  if (mutex) CloseHandle(mutex);
  return result;
}
