// Orvane.exe: the scanner. One instance runs at a time; a second start with
// "+SD" hands its path scan to the running one and ends. The main window is
// hidden until the wizard pages exist; unattended runs scan and close.
#include <windows.h>

#include <exception>
#include <string>
#include <vector>

#include "base/text.h"
#include "core/cmdline.h"
#include "core/ipcmessage.h"
#include "helper/imported_helper.h"
#include "platform/filesystem.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "report/exceptionlog.h"
#include "scanner/scanner.h"
#include "scanner/unattended.h"

namespace orv {
namespace {

constexpr UINT_PTR kStartTimer = 1;

std::string ModulePath() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, n);
}

// True when `window` belongs to a process started from our own executable.
// Commands are taken only from our own programs.
bool SentByOurProgram(HWND window, Scanner& scanner) {
  if (window == nullptr || !IsWindow(window)) return false;
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  return processId != 0 && scanner.IsOwnProgram(processId);
}

struct App {
  std::string programPath;
  // Until the wizard exists the scanner runs unattended: it shows nothing
  // and asks nothing.
  UnattendedHost host;
  Scanner* scanner = nullptr;
  HWND window = nullptr;
};

App* g_app = nullptr;

void CloseWhenAsked() {
  if (g_app->host.CloseRequested() && g_app->window) DestroyWindow(g_app->window);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    switch (message) {
      case WM_TIMER:
        if (wParam == kStartTimer) {
          KillTimer(window, kStartTimer);
          g_app->scanner->StartScan();
          CloseWhenAsked();
        }
        return 0;
      case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (data == nullptr || !SentByOurProgram(reinterpret_cast<HWND>(wParam), *g_app->scanner))
          return 1;
        const std::string text = CopyDataText(data->lpData, data->cbData);
        const int answer = g_app->scanner->HandleCopyData(static_cast<uint32_t>(data->dwData), text);
        CloseWhenAsked();
        return answer;
      }
      case WM_CLOSE:
        DestroyWindow(window);
        return 0;
      case WM_DESTROY:
        g_app->window = nullptr;
        PostQuitMessage(0);
        return 0;
      default:
        break;
    }
  } catch (...) {
    // Nothing escapes a window procedure; the exception log reports it. An
    // unattended run has nobody to go on with it: it ends.
    HandleCurrentException(MachineFileSystem(), MachineSystem(), FolderOfPath(g_app->programPath));
    if (g_app->scanner != nullptr && g_app->scanner->Unattended() && g_app->window != nullptr) {
      DestroyWindow(g_app->window);
      return 0;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// A second instance: forwards a path scan to the running scanner, from a
// window of its own so that the receiver can see who sent it.
void Forward(HWND running, const std::vector<std::string>& params, const RunState& run) {
  if (!ShouldForward(params, run)) return;
  HWND sender = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  // Message-only windows are new with Windows 2000; elsewhere a hidden
  // pop-up window names the sender.
  if (sender == nullptr)
    sender = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  const IpcMessage message = ForwardedCommandLine(params, run);
  COPYDATASTRUCT data;
  data.dwData = message.identifier;
  data.cbData = static_cast<DWORD>(message.text.size() + 1);
  data.lpData = const_cast<char*>(message.text.c_str());
  SendMessageA(running, WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&data));
  if (sender) DestroyWindow(sender);
}

int Run(HINSTANCE instance) {
  PrepareExceptionReports();
  App app;
  g_app = &app;
  app.programPath = ModulePath();
  // Our own reading of the command line: the C run-time's takes a backslash
  // before a quote as an escape, which breaks the explorer verb's "C:\".
  const std::vector<std::string> params = CommandLineParameters(GetCommandLineA());

  StartupFacts facts{FolderOfPath(app.programPath), app.programPath, MachineSystem().WindowsFolder()};
  ImportedHelperLibrary helper;
  ScannerMachine machine{MachineFileSystem(), MachineRegistry(), MachineSystem(), MachineProcesses(), helper,
                         &MachineWinsockCatalog()};
  Scanner scanner(machine, facts, app.host, app.host);
  app.scanner = &scanner;
  scanner.ApplyCommandLine(params);

  if (HWND running = FindWindowA(kScannerClassOfSecondInstance, nullptr)) {
    Forward(running, params, scanner.run());
    return 0;
  }

  WNDCLASSA wc{};
  wc.lpfnWndProc = MainWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kScannerWindowClass;
  if (!RegisterClassA(&wc)) return 1;
  app.window = CreateWindowExA(0, kScannerWindowClass, "Orvane 6", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                               CW_USEDEFAULT, 700, 428, nullptr, nullptr, instance, nullptr);
  if (app.window == nullptr) return 1;

  if (!scanner.StartUp()) {
    DestroyWindow(app.window);
  } else if (scanner.ScanPending()) {
    SetTimer(app.window, kStartTimer, 10, nullptr);
  }

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    try {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    } catch (...) {
      HandleCurrentException(MachineFileSystem(), MachineSystem(), facts.programFolder);
      if (scanner.Unattended() && app.window != nullptr) DestroyWindow(app.window);
    }
  }
  scanner.Close();
  return 0;
}

}  // namespace
}  // namespace orv

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  try {
    return orv::Run(instance);
  } catch (const std::exception&) {
    return 1;
  }
}
