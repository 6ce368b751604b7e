// The Win32 machine services against the real system (run under Wine), and
// the helper's start-up rename file written for the other Windows family by
// forcing the family flag.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "helper/helperservices.h"
#include "platform/filesystem.h"
#include "platform/system.h"
#include "tests/support/forced_family.h"

namespace orv {
namespace {

using test::ForcedFamily;

// Fixture with a scratch folder under the temp path, named by process id so that test processes
// running at once do not share it; system_ is the real machine's services.
class Win32SystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "orvsystem-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder_.c_str(), nullptr);
  }
  void TearDown() override {
    // Only the two files the tests create are deleted first, because RemoveDirectoryA removes only
    // an empty folder.
    for (const char* name : {"Wininit.ini", "data.bin"})
      DeleteFileA((folder_ + "\\" + name).c_str());
    RemoveDirectoryA(folder_.c_str());
  }
  std::string folder_;
  System& system_ = MachineSystem();
};

TEST_F(Win32SystemTest, EnvironmentIsReadWholeAndExpanded) {
  // The value is longer than the 1024-character first buffer tried below, so it can only come back
  // whole if the read grows its buffer.
  const std::string longValue(1500, 'L');
  ASSERT_TRUE(SetEnvironmentVariableA("ORVLONGVALUE", longValue.c_str()));
  std::string value;
  // The lower-case name finds the variable set in upper case, since Win32 environment names ignore
  // case.
  ASSERT_TRUE(system_.EnvironmentVariable("orvlongvalue", value));
  EXPECT_EQ(longValue, value);
  // Exactly the first buffer's size: one more than fits with its zero.
  const std::string edge(1024, 'E');
  ASSERT_TRUE(SetEnvironmentVariableA("ORVEDGE", edge.c_str()));
  ASSERT_TRUE(system_.EnvironmentVariable("ORVEDGE", value));
  EXPECT_EQ(edge, value);
  // A missing variable gives false and leaves the caller's string as it was.
  value = "kept";
  EXPECT_FALSE(system_.EnvironmentVariable("ORVNOSUCHVARIABLE", value));
  EXPECT_EQ("kept", value);

  EXPECT_EQ(longValue + "\\x", system_.ExpandEnvironment("%ORVLONGVALUE%\\x"));
  // An unknown variable stays as its literal %NAME% text.
  EXPECT_EQ("%ORVNOSUCHVARIABLE%", system_.ExpandEnvironment("%ORVNOSUCHVARIABLE%"));
  // A null value deletes the variables so that they do not reach other tests.
  SetEnvironmentVariableA("ORVLONGVALUE", nullptr);
  SetEnvironmentVariableA("ORVEDGE", nullptr);
}

TEST_F(Win32SystemTest, FoldersAndPaths) {
  char windows[MAX_PATH], systemDir[MAX_PATH];
  EXPECT_EQ(std::string(windows, GetWindowsDirectoryA(windows, MAX_PATH)), system_.WindowsFolder());
  EXPECT_EQ(std::string(systemDir, GetSystemDirectoryA(systemDir, MAX_PATH)),
            system_.SystemFolder());
  EXPECT_TRUE(system_.IsNtFamily());
  for (int csidl : {kCsidlFavorites, kCsidlAppData, kCsidlProgramFiles, kCsidlPrograms})
    EXPECT_FALSE(system_.SpecialFolder(csidl).empty()) << csidl;
  EXPECT_EQ("", system_.SpecialFolder(0x7F)) << "no such folder";
  // Both "..", "." and forward slashes are resolved into one absolute, backslashed path.
  EXPECT_EQ("C:\\b\\c.txt", system_.FullPathName("C:\\a\\..\\b/./c.txt"));
}

TEST_F(Win32SystemTest, FindFirstWithWildcards) {
  HANDLE file = CreateFileA((folder_ + "\\data.bin").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  DWORD written = 0;
  WriteFile(file, "12345", 5, &written, nullptr);
  CloseHandle(file);
  FolderEntry entry;
  // The upper-case pattern still matches data.bin; the entry carries the name as stored, the 5
  // bytes written and a nonzero time.
  ASSERT_TRUE(system_.FindFirst(folder_ + "\\*.BIN", entry));
  EXPECT_EQ("data.bin", entry.name);
  EXPECT_EQ(5u, entry.size);
  EXPECT_FALSE(entry.IsFolder());
  EXPECT_GT(entry.modified, 0u);
  // A path without wildcards finds the folder itself.
  ASSERT_TRUE(system_.FindFirst(folder_, entry));
  EXPECT_TRUE(entry.IsFolder());
  EXPECT_FALSE(system_.FindFirst(folder_ + "\\*.none", entry));
}

TEST_F(Win32SystemTest, StartupRenameFileWhenTheFamilyIsForced) {
  // The old family is forced with the scratch folder as the Windows folder, so the helper writes
  // its rename file there.
  ForcedFamily old(system_, false, folder_);
  HelperServices services(old, MachineFileSystem());
  // The existing NUL line shows that new lines go straight under [rename], ahead of old ones, with
  // the paths in reverse order: B, then A.
  ASSERT_TRUE(MachineFileSystem().ReplaceFile(folder_ + "\\WININIT.INI",
                                              "[boot]\r\n[rename]\r\nNUL=C:\\OLD.DLL\r\n"));
  EXPECT_TRUE(services.MoveTreeEx({"C:\\A.DLL", "C:\\B.DLL"}));
  std::string text;
  // Read back under another case than it was written, because the file names are case-insensitive.
  ASSERT_TRUE(MachineFileSystem().ReadWholeFile(folder_ + "\\Wininit.ini", text));
  EXPECT_EQ("[boot]\r\n[rename]\r\nNUL=C:\\B.DLL\r\nNUL=C:\\A.DLL\r\nNUL=C:\\OLD.DLL\r\n", text);
  EXPECT_EQ(0, old.restartRequests);

  // Forced to NT, the same call asks for one restart deletion per path and is expected to report
  // false.
  ForcedFamily nt(system_, true, folder_);
  HelperServices ntServices(nt, MachineFileSystem());
  EXPECT_FALSE(ntServices.MoveTreeEx({"C:\\A.DLL", "C:\\B.DLL"}));
  EXPECT_EQ(2, nt.restartRequests);
}

}  // namespace
}  // namespace orv
