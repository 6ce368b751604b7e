/*
 * Tests HelperServices over the POSIX machine fixture, whose system supplies environment values, a
 * Windows folder, an NT-family flag and a record of deletions at restart. ResolveEnvVar,
 * ResolveName and FileExistsEx are driven by tables of inputs and expected results. WindowsRoot
 * and MoveTreeEx are checked after the fixture's settings are changed. On the NT family,
 * MoveTreeEx hands the files to the system's restart deletions. Otherwise it writes NUL= lines
 * into the rename section of a startup file in the Windows folder.
 */
#include "helper/helperservices.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/text.h"
#include "platform/memory_registry.h"
#include "tests/posix_machine.h"

namespace orv {
namespace {

class HelperServicesTest : public test::PosixMachine {
 protected:
  HelperServices services{system, fs};
};

TEST_F(HelperServicesTest, EnvironmentVariables) {
  // A 5000-character value checks that a long value comes back whole.
  system.SetEnvironment("LongOne", std::string(5000, 'v'));
  system.SetEnvironment("Empty", "");
  struct Row {
    const char* name;
    std::string value;
  };
  // Names match without letter case, and one percent sign is stripped from each end, so a
  // half-marked name still resolves. An unset or empty variable gives empty text.
  const Row rows[] = {
      {"%temp%", "C:\\Documents and Settings\\Owner\\Local Settings\\Temp"},
      {"TEMP", "C:\\Documents and Settings\\Owner\\Local Settings\\Temp"},
      {"%windir", "C:\\WINDOWS"},
      {"windir%", "C:\\WINDOWS"},
      {"%%windir%%", ""},  // one sign is removed at each end, no more
      {"%longone%", std::string(5000, 'v')},
      {"%unset%", ""},
      {"%empty%", ""},
      {"%", ""},
      {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(row.value, services.ResolveEnvVar(row.name)) << row.name;
}

TEST_F(HelperServicesTest, ResolveName) {
  system.SetEnvironment("SystemRoot", "C:\\WinNT");
  system.SetEnvironment("UserProfile", "C:\\Users\\Ann");
  system.UnsetEnvironment("AppData");
  struct Row {
    const char* text;
    const char* resolved;
  };
  // Forward slashes become backslashes, and every occurrence of a known placeholder is replaced.
  // The part after a known folder is lowered, and %SYSTEM% stands for system32 under the Windows
  // folder.
  const Row rows[] = {
      // A bare name lies in the system folder; the folder keeps its spelling.
      {"Notepad.EXE", "C:\\WINDOWS\\system32\\notepad.exe"},
      {"%SystemRoot%/System32/X.dll", "C:\\WinNT\\system32\\x.dll"},
      {"%SYSTEM%\\a.dll", "C:\\WINDOWS\\system32\\a.dll"},
      {"%windir%\\a\\%WINDIR%\\b", "C:\\WINDOWS\\a\\C:\\WINDOWS\\b"},
      {"%ProgramFiles%\\Tool\\t.exe", "C:\\Program Files\\tool\\t.exe"},
      {"%CommonProgramFiles%\\x", "C:\\Program Files\\Common Files\\x"},
      {"%temp%\\t.tmp", "C:\\Documents and Settings\\Owner\\Local Settings\\Temp\\t.tmp"},
      {"%userprofile%\\u", "C:\\Users\\Ann\\u"},
      // An unset variable's placeholder is replaced by nothing.
      {"%appdata%\\a", "\\a"},
      // Unknown placeholders stay; with no backslash the name is a bare name.
      {"%favorites%", "C:\\WINDOWS\\system32\\%favorites%"},
      {"\"C:\\Quoted Path\\A.exe\" -x", "\"c:\\quoted path\\a.exe\" -x"},
      {"c:/x/y", "c:\\x\\y"},
      {"", "C:\\WINDOWS\\system32\\"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.resolved, services.ResolveName(row.text)) << row.text;
}

TEST_F(HelperServicesTest, FileExistsEx) {
  system.SetEnvironment("SystemRoot", "C:\\WINDOWS");
  system.SetEnvironment("TEMP", "C:\\Temp");
  MakeFolder("C:\\Temp");
  // A folder literally named %windir% lets the table tell a literal name from a resolved one.
  MakeFolder("C:\\%windir%");
  PutFile("C:\\WINDOWS\\system32\\Kernel.dll", "k");
  PutFile("C:\\Temp\\t.txt", "t");
  PutFile("C:\\%windir%\\w.txt", "w");
  PutFile("C:\\WINDOWS\\w.txt", "w");
  struct Row {
    const char* text;
    bool exists;
  };
  const Row rows[] = {
      {"%SystemRoot%\\System32\\kernel.dll", true},
      {"%system%\\KERNEL.DLL", true},
      {"%temp%\\t.txt", true},
      {"%system%", false},  // a folder is not a file
      {"%systemroot%\\system32", false},
      // "%windir%" is not among this test's placeholders: the path names a
      // folder literally called "%windir%".
      {"C:\\%windir%\\w.txt", true},
      {"%windir%\\w.txt", false},
      // Slashes are kept and no folder is put in front.
      {"kernel.dll", false},
      {"%temp%\\missing.txt", false},
  };
  for (const Row& row : rows) EXPECT_EQ(row.exists, services.FileExistsEx(row.text)) << row.text;
}

TEST_F(HelperServicesTest, WindowsRootFallsBackWhenUnknown) {
  // With the fixture's default folder the root is C:\WINDOWS. When the system reports an empty
  // folder, the root falls back to C:\Windows.
  EXPECT_EQ("C:\\WINDOWS", services.WindowsRoot());
  system.SetWindowsFolder("");
  EXPECT_EQ("C:\\Windows", services.WindowsRoot());
}

TEST_F(HelperServicesTest, MoveTreeExOnTheNtFamilyAsksTheSystemInOrder) {
  // The call returns false even though the files are handed on. The system receives them in the
  // order given, and no startup file is written.
  EXPECT_FALSE(services.MoveTreeEx({"C:\\a.dll", "C:\\b.dll"}));
  EXPECT_EQ((std::vector<std::string>{"C:\\a.dll", "C:\\b.dll"}), system.RestartDeletions());
  EXPECT_FALSE(fs.FileExists("C:\\WINDOWS\\Wininit.ini"));
}

TEST_F(HelperServicesTest, MoveTreeExOtherwiseWritesTheStartupRenameFile) {
  system.SetNtFamily(false);
  MakeFolder("C:\\Win98");
  system.SetWindowsFolder("C:\\Win98\\");  // a trailing backslash is not doubled
  PutFile("C:\\Win98\\WININIT.INI", "[rename]\r\nNUL=C:\\OLD.DLL\r\n");
  // New entries go straight after the section header, each placed before the one given earlier, so
  // B comes before A and the older entry comes last.
  EXPECT_TRUE(services.MoveTreeEx({"C:\\A.DLL", "C:\\B.DLL"}));
  std::string text;
  // The file is read back under other letter case than it was written with.
  ASSERT_TRUE(fs.ReadWholeFile("C:\\Win98\\Wininit.ini", text));
  EXPECT_EQ("[rename]\r\nNUL=C:\\B.DLL\r\nNUL=C:\\A.DLL\r\nNUL=C:\\OLD.DLL\r\n", text);
  EXPECT_TRUE(system.RestartDeletions().empty());

  system.SetWindowsFolder("C:\\Win95");  // no file yet
  MakeFolder("C:\\Win95");
  EXPECT_TRUE(services.MoveTreeEx({"C:\\A.DLL"}));
  ASSERT_TRUE(fs.ReadWholeFile("C:\\Win95\\Wininit.ini", text));
  // When no file exists, a new one is made, starting with a [Rename] header.
  EXPECT_EQ("[Rename]\r\nNUL=C:\\A.DLL\r\n", text);

  // The Windows folder does not exist here, so the startup file cannot be written.
  system.SetWindowsFolder("C:\\NoSuchFolder");
  EXPECT_FALSE(services.MoveTreeEx({"C:\\A.DLL"})) << "the file could not be written";
}

}  // namespace
}  // namespace orv
