// Removal's own machine operations against the real system (run under Wine).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/remedyops.h"

namespace orv {
namespace {

TEST(Win32RemedyOps, FoldersShortNamesAndLibraries) {
  RemedyOps& ops = MachineRemedyOps();
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "orv remedy " + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const std::string file = folder + "\\held.txt";
  HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  CloseHandle(h);

  // A short name exists for an existing path and never for a missing one.
  EXPECT_FALSE(ops.ShortPathName(folder).empty());
  EXPECT_TRUE(ops.ShortPathName(folder + "\\missing\\").empty());

  // A library without the unregistration entry, and a file that is none.
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  EXPECT_FALSE(ops.CallUnregisterServer(self));
  EXPECT_FALSE(ops.CallUnregisterServer(file));

  // A folder goes only once it is empty.
  EXPECT_FALSE(ops.RemoveFolder(folder));
  ASSERT_TRUE(DeleteFileA(file.c_str()));
  EXPECT_TRUE(ops.RemoveFolder(folder));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder.c_str()));
}

}  // namespace
}  // namespace orv
