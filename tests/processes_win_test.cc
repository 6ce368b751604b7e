/*
 * Checks the Windows process layer against the running test binary itself. The id list, the detail
 * lookup and the snapshot must each find this process, with its own executable path and a non-zero
 * creation time, and an id no process holds must get no details. A second test starts a helper
 * program twice and ends it once through each termination call.
 */
#include "platform/processes.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "base/text.h"

namespace orv {
namespace {

// GetModuleFileNameA returns the number of characters it copied, so the string takes exactly that
// many; if the call fails it returns 0 and the path comes back empty.
std::string OwnPath() {
  char path[MAX_PATH];
  return std::string(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
}

TEST(ProcessesWinTest, BothEnumerationsSeeThisProcess) {
  Processes& processes = MachineProcesses();
  const uint32_t self = GetCurrentProcessId();

  const std::vector<uint32_t> ids = processes.ProcessIds();
  ASSERT_NE(ids.end(), std::find(ids.begin(), ids.end(), self));
  ProcessDetails details;
  ASSERT_TRUE(processes.Details(self, details));
  EXPECT_TRUE(SameText(OwnPath(), details.exePath)) << details.exePath;
  EXPECT_NE(0u, details.creationTime);
  EXPECT_FALSE(processes.Details(0xFFFFFFF0u, details));

  bool found = false;
  for (const ProcessEntry& e : processes.Snapshot()) found = found || e.processId == self;
  EXPECT_TRUE(found);
}

TEST(ProcessesWinTest, TerminatesBothWays) {
  const std::string own = OwnPath();
  // The helper is looked for beside the test binary: the own path up to and including its last
  // backslash, then the helper's file name.
  const std::string sleeper = own.substr(0, own.find_last_of('\\') + 1) + "orv_sleeper.exe";
  for (int variant = 0; variant < 2; ++variant) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // The quotes keep a folder with spaces as one argument; CreateProcessA takes a writable
    // buffer, hence &command[0] rather than c_str().
    std::string command = "\"" + sleeper + "\"";
    ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    const bool ok = variant == 0 ? MachineProcesses().TerminateNt(pi.dwProcessId)
                                 : MachineProcesses().TerminateLegacy(pi.dwProcessId);
    EXPECT_TRUE(ok) << variant;
    // Waiting up to ten seconds on the process handle shows the process really exited, not only
    // that the call returned true; the variant number tells which call failed.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 10000)) << variant;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}

}  // namespace
}  // namespace orv
