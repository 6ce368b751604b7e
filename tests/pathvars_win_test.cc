// Reference placeholders over the real registry and shell (run under Wine):
// the NT family takes "%programfiles%" from the shell, the other family from
// the registry value. (Wine derives the shell folder from that same value, so
// the two sources can only be told apart natively.)
#include <windows.h>

#include <gtest/gtest.h>

#include "core/pathvars.h"
#include "helper/inprocess_helper.h"
#include "platform/filesystem.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "tests/support/forced_family.h"

namespace orv {
namespace {

constexpr const char* kCurrentVersion = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

// Sets "ProgramFilesDir" in the real registry for one test and puts the old
// value back afterwards.
class RealProgramFilesDir : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCurrentVersion, 0, KEY_ALL_ACCESS,
                                           &key_));
    DWORD size = sizeof saved_;
    had_ = RegQueryValueExA(key_, "ProgramFilesDir", nullptr, &kind_, saved_, &size) ==
           ERROR_SUCCESS;
    savedSize_ = size;
  }
  void SetProgramFilesDir(const std::string& path) {
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key_, "ProgramFilesDir", 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>(path.c_str()),
                                            static_cast<DWORD>(path.size() + 1)));
  }
  void TearDown() override {
    if (had_)
      RegSetValueExA(key_, "ProgramFilesDir", 0, kind_, saved_, savedSize_);
    else
      RegDeleteValueA(key_, "ProgramFilesDir");
    RegCloseKey(key_);
  }

  std::string Resolved(System& system, const std::string& pattern) {
    InProcessHelper helper(system, MachineFileSystem(), MachineRegistry());
    PathVariables vars(helper, system, MachineFileSystem());
    vars.ResolveStartupFolders();
    ReferencePlaceholders placeholders(vars, MachineRegistry());
    placeholders.PrepareFolders();
    std::string text = pattern;
    if (!placeholders.Resolve(text)) return "(dropped)";
    return text;
  }

  HKEY key_ = nullptr;
  bool had_ = false;
  DWORD kind_ = 0;
  BYTE saved_[1024] = {};
  DWORD savedSize_ = 0;
};

TEST_F(RealProgramFilesDir, ShellOnTheNtFamilyRegistryOtherwise) {
  System& real = MachineSystem();
  const std::string shell = real.SpecialFolder(kCsidlProgramFiles);
  ASSERT_FALSE(shell.empty());
  std::string lower = shell;
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
  EXPECT_EQ(lower + "\\quill\\bar.dll", Resolved(real, "%ProgramFiles%\\Quill\\Bar.dll"));

  SetProgramFilesDir("C:\\Elsewhere");
  test::ForcedFamily old(real, false, real.WindowsFolder());
  EXPECT_EQ("c:\\elsewhere\\quill\\bar.dll", Resolved(old, "%ProgramFiles%\\Quill\\Bar.dll"));
}

}  // namespace
}  // namespace orv
