// Small window chores for the end-to-end scripts: wait for a window class to
// appear, or ask it to close.
//   orv_wintool wait-window CLASS SECONDS    exit 0 when it exists in time
//   orv_wintool close-window CLASS           posts WM_CLOSE; exit 1 when none
#include <windows.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "wait-window") == 0) {
    const int tenths = std::atoi(argv[3]) * 10;
    for (int i = 0; i < tenths; ++i) {
      if (FindWindowA(argv[2], nullptr)) return 0;
      Sleep(100);
    }
    return 1;
  }
  if (argc >= 3 && std::strcmp(argv[1], "close-window") == 0) {
    HWND window = FindWindowA(argv[2], nullptr);
    return window && PostMessageA(window, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  return 2;
}
