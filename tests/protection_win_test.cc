// The protected locations of the real system (run under Wine): its folders
// by their short names and its variables, its profile list and registry.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/filesystem.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "remedy/protection.h"

namespace orv {
namespace {

// Returns an empty string when GetShortPathNameA fails (zero) or when the buffer is too small, in
// which case n is the needed size and the buffer holds no name.
std::string ShortName(const std::string& path) {
  char buffer[MAX_PATH] = {0};
  const DWORD n = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::string(buffer, n) : std::string();
}

// Builds the protection from the real machine, with the test program's own folder, kept with its
// trailing backslash, as the program folder and an empty log folder.
TEST(Win32Protection, TheSystemsFoldersAreKnownByEveryName) {
  System& system = MachineSystem();
  FileSystem& fs = MachineFileSystem();
  char self[MAX_PATH] = {0};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  const std::string program = self;
  const ProtectedLocations protection(
      MachineProtectionFolders(MachineRegistry(), system, fs, program.substr(0, program.rfind('\\') + 1), ""), system,
      fs, &MachineRemedyOps());

  const std::string windows = system.WindowsFolder(), systemFolder = system.SystemFolder();
  char programFiles[MAX_PATH] = {0};
  ASSERT_GT(GetEnvironmentVariableA("ProgramFiles", programFiles, MAX_PATH), 0u);
  // The system folders must be protected under their long names, their short names,
  // environment-variable forms and a windir-relative form, and so must the running test program
  // itself.
  for (const std::string& path :
       {windows, systemFolder, std::string(programFiles), systemFolder + "\\drivers\\etc\\hosts",
        std::string("%SystemRoot%\\system32\\drivers\\etc"), std::string("%windir%\\..\\") + windows.substr(3),
        ShortName(programFiles), ShortName(systemFolder + "\\drivers\\etc"), program})
    EXPECT_TRUE(protection.ProtectsPath(path)) << path;

  char temp[MAX_PATH] = {0};
  GetTempPathA(MAX_PATH, temp);
  // The process id makes the folder name unique to this run, so it is new and owned by no one;
  // neither it, its short name nor an unknown folder under Program Files may be protected.
  const std::string folder = std::string(temp) + "orv protected " + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  EXPECT_FALSE(protection.ProtectsPath(folder));
  EXPECT_FALSE(protection.ProtectsPath(ShortName(folder)));
  EXPECT_FALSE(protection.ProtectsPath(std::string(programFiles) + "\\Spyware Toolbar"));
  // The folder is removed afterwards so repeated runs start clean.
  RemoveDirectoryA(folder.c_str());
}

}  // namespace
}  // namespace orv
