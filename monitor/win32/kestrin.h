// The monitor program Kestrin.exe without its entry: the main window TKSMon
// with its tray icon and hot keys, the guards, the window watcher and the
// scanner's commands. Everything runs on the thread that creates it, apart
// from the guard threads, which hand their work to it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace orv::win {

class Monitor;

class KestrinMonitor {
 public:
  // What a second instance sends the first: restore and come to the front.
  static constexpr UINT kBringToFront = 1357;
  static constexpr const char* kInstanceMutex = "Kestrin monitor instance";

  // The monitor of this program's folder, with the program's parameters.
  KestrinMonitor(HINSTANCE instance, const std::vector<std::string>& params);
  ~KestrinMonitor();
  KestrinMonitor(const KestrinMonitor&) = delete;
  KestrinMonitor& operator=(const KestrinMonitor&) = delete;

  // Reads the settings and makes the window, the tray icon and the guards.
  bool Create();
  // The message loop, until the window is gone or WM_QUIT comes.
  int Run();
  // After the loop: the guards end, and a window still there (the loop ended
  // by WM_QUIT) is closed as at exit.
  void Finish();

  // A second instance: true when a monitor of this program file runs (it was
  // brought to the front; this one ends). `mutex` gets the instance mutex,
  // to be closed at the end. A stranger holding the mutex's name, or a
  // window of the class from another program file, does not stop the start.
  static bool GiveWayToFirstInstance(void*& mutex);

 private:
  std::unique_ptr<Monitor> monitor_;
};

}  // namespace orv::win
