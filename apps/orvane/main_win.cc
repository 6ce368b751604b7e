// Orvane.exe: the scanner. One instance runs at a time; a second start with
// "+SD" hands its path scan to the running one and ends. The first instance
// shows the main window (hidden in a silent run) through the window host;
// unattended runs scan and close.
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
#include "platform/win32/programlink.h"
#include "report/exceptionlog.h"
#include "scanner/scanner.h"
#include "ui/host/windowhost.h"
#include "ui/kit/window.h"

namespace orv {
namespace {

std::string ModulePath() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, n);
}

// A second instance: forwards a path scan to the running scanner, from a
// window of its own so that the receiver can see who sent it.
void Forward(const win::ProgramLink& link, HWND running, const std::vector<std::string>& params,
             const RunState& run) {
  if (!ShouldForward(params, run)) return;
  HWND sender = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  // Message-only windows are new with Windows 2000; elsewhere a hidden
  // pop-up window names the sender.
  if (sender == nullptr)
    sender = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  const IpcMessage message = ForwardedCommandLine(params, run);
  // We were started by the user and may hand the foreground on: the running
  // scanner comes to the front with the scan it takes over.
  DWORD runningProcess = 0;
  GetWindowThreadProcessId(running, &runningProcess);
  if (runningProcess != 0) AllowSetForegroundWindow(runningProcess);
  (void)link.Send(running, sender, message.identifier, message.text);
  if (sender) DestroyWindow(sender);
}

int Run() {
  PrepareExceptionReports();
  const std::string programPath = ModulePath();
  // Our own reading of the command line: the C run-time's takes a backslash
  // before a quote as an escape, which breaks the explorer verb's "C:\".
  const std::vector<std::string> params = CommandLineParameters(GetCommandLineA());

  StartupFacts facts{FolderOfPath(programPath), programPath, MachineSystem().WindowsFolder()};
  ImportedHelperLibrary helper;
  ScannerMachine machine{MachineFileSystem(), MachineRegistry(), MachineSystem(), MachineProcesses(), helper,
                         &MachineWinsockCatalog()};
  win::WindowHost host(MachineFileSystem(), facts.programFolder);
  Scanner scanner(machine, facts, host, host);
  host.Attach(scanner);
  scanner.ApplyCommandLine(params);

  // Only a scanner of this same program file is the first instance; a
  // window of the class run by another program is not told our path.
  const win::ProgramLink self(facts.programFolder, kScannerClassOfSecondInstance, NameOfPath(programPath));
  if (HWND running = self.Find()) {
    Forward(self, running, params, scanner.run());
    return 0;
  }

  // Nothing escapes a window procedure; the exception log reports it. An
  // unattended run has nobody to go on with it: it ends.
  auto reportException = [&] {
    HandleCurrentException(MachineFileSystem(), MachineSystem(), facts.programFolder);
    host.AfterException();
  };
  win::SetWindowExceptionHandler(reportException);
  scanner.ReadSettings();
  if (!host.Start()) {
    if (HWND window = host.MainWindow()) DestroyWindow(window);
    scanner.Close();
    return 0;
  }

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    try {
      if (host.PreTranslate(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    } catch (...) {
      reportException();
    }
  }
  scanner.Close();
  return 0;
}

}  // namespace
}  // namespace orv

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    return orv::Run();
  } catch (const std::exception&) {
    return 1;
  }
}
