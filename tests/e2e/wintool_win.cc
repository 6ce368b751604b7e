// Small window chores for the end-to-end scripts: wait for a window class to
// appear, ask it to close, or start a program with a command line as the
// shell writes it.
//   orv_wintool wait-window CLASS SECONDS    exit 0 when it exists in time
//   orv_wintool close-window CLASS           posts WM_CLOSE; exit 1 when none
//   orv_wintool run COMMANDLINE              starts a program with exactly that
//                                           command line, as the shell does,
//                                           and exits with its exit code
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
  if (argc >= 3 && std::strcmp(argv[1], "run") == 0) {
    // One argument, the whole command line; the program reads it as given.
    char* command = _strdup(argv[2]);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                        &process);
    std::free(command);
    if (!started) return 3;
    WaitForSingleObject(process.hProcess, 120000);
    DWORD code = 4;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
  }
  if (argc >= 3 && std::strcmp(argv[1], "close-window") == 0) {
    HWND window = FindWindowA(argv[2], nullptr);
    return window && PostMessageA(window, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  return 2;
}
