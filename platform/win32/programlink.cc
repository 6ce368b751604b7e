/*
 * Implements ProgramLink. The program's path is fixed in long form when the link is built. A
 * window counts as the program's when the file of its owning process, found through
 * MachineProcesses and put in long form, matches that path under SameText. On the NT family that
 * file comes from the process's details, on the older family from a tool-help snapshot. Both sends
 * use SendMessageTimeoutA, so a hung receiver costs the sender at most kProgramLinkTimeoutMs.
 */
#include "platform/win32/programlink.h"

#include "base/text.h"
#include "platform/processes.h"

namespace orv::win {
namespace {

// The long form of a path; the path itself when the system cannot give one.
std::string LongForm(const std::string& path) {
  if (path.empty()) return path;
  char buffer[MAX_PATH * 2];
  const DWORD n = GetLongPathNameA(path.c_str(), buffer, sizeof buffer);
  // n is 0 on failure and at least the buffer size when the buffer is too small; either case keeps
  // the path as given.
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : path;
}

// Decides how ProgramOfWindow reads a process's file.
bool IsNtFamily() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

}  // namespace

ProgramLink::ProgramLink(const std::string& ownFolder, std::string windowClass, const std::string& programName)
    : windowClass_(std::move(windowClass)) {
  std::string folder = ownFolder;
  // The separator is added only when missing, so "C:\App" and "C:\App\" both give
  // "C:\App\prog.exe".
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  program_ = LongForm(folder + programName);
}

std::string ProgramLink::ProgramOfWindow(HWND window) {
  DWORD processId = 0;
  if (window == nullptr || !GetWindowThreadProcessId(window, &processId) || processId == 0) return std::string();
  Processes& processes = MachineProcesses();
  std::string path;
  if (IsNtFamily()) {
    ProcessDetails details;
    if (processes.Details(processId, details)) path = details.exePath;
  } else {
    // Scans the whole snapshot; if an id repeats, the last entry wins.
    for (const ProcessEntry& entry : processes.Snapshot())
      if (entry.processId == processId) path = entry.exePath;
  }
  return LongForm(path);
}

bool ProgramLink::Owns(HWND window) const {
  if (window == nullptr || !IsWindow(window)) return false;
  const std::string program = ProgramOfWindow(window);
  return !program.empty() && SameText(program, program_);
}

HWND ProgramLink::Find() const {
  // A handful of windows of the class at most; a flood of them is no reason
  // to walk for ever.
  HWND window = nullptr;
  for (int i = 0; i < 64; ++i) {
    // Each call continues after the previous window, so windows of other programs are passed over.
    window = FindWindowExA(nullptr, window, windowClass_.c_str(), nullptr);
    if (window == nullptr) return nullptr;
    if (Owns(window)) return window;
  }
  return nullptr;
}

bool ProgramLink::Start() const {
  const std::string line = "\"" + program_ + "\"";
  return WinExec(line.c_str(), SW_SHOWNORMAL) > 31;
}

bool ProgramLink::Send(HWND to, HWND from, uint32_t identifier, const std::string& text) const {
  COPYDATASTRUCT data{};
  data.dwData = identifier;
  // Counts the terminating zero, so the receiver gets a C string: "go" sends 3 bytes.
  data.cbData = static_cast<DWORD>(text.size() + 1);
  data.lpData = const_cast<char*>(text.c_str());
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(to, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&data),
                             SMTO_ABORTIFHUNG | SMTO_NORMAL, kProgramLinkTimeoutMs, &result) != 0;
}

bool ProgramLink::SendPlain(HWND to, UINT message) const {
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(to, message, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL, kProgramLinkTimeoutMs, &result) != 0;
}

}  // namespace orv::win
