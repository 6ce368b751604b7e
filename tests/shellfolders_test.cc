/*
 * Checks that CookiesFolder and SystemTools::GetCookiesFolder read the Cookies value from the
 * current user's shell folders key and agree for each registry value type. A plain string comes
 * back unchanged, even when it holds a variable. An expandable string is expanded through the
 * system's ExpandEnvironment. A missing value, a DWORD or a binary value gives an empty folder.
 */
#include "platform/shellfolders.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/desktop.h"
#include "platform/memory_registry.h"
#include "platform/processes.h"
#include "platform/shell.h"
#include "tests/support/forced_family.h"
#include "systemtools/systemtools.h"

namespace orv {
namespace {

// The real machine with one known environment string.
class KnownProfile : public test::ForcedFamily {
 public:
  // Wraps the real machine system through ForcedFamily and overrides only environment expansion.
  KnownProfile() : ForcedFamily(MachineSystem(), true, "C:\\WINDOWS") {}
  // Replaces every %USERPROFILE% with a fixed path and leaves other text alone, so the expected
  // folders do not depend on the machine.
  std::string ExpandEnvironment(const std::string& text) const override {
    std::string out = text;
    const std::string name = "%USERPROFILE%";
    // The search resumes where the last replacement starts; the inserted path holds no
    // %USERPROFILE%, so the loop ends.
    for (size_t at = out.find(name); at != std::string::npos; at = out.find(name, at))
      out.replace(at, name.size(), "C:\\Users\\Owner");
    return out;
  }
};

// Both the scanner's disk checks and the system tools read the folder here.
TEST(CookiesFolderTest, PlainTextAsItStandsExpandableTextExpanded) {
  struct Case {
    bool present;
    uint32_t kind;
    std::string data;
    std::string folder;
  };
  const Case cases[] = {
      {false, kRegSz, "", ""},
      {true, kRegSz, RegStringData("C:\\Cookies"), "C:\\Cookies"},
      {true, kRegSz, RegStringData("%USERPROFILE%\\Cookies"), "%USERPROFILE%\\Cookies"},
      {true, kRegExpandSz, RegStringData("%USERPROFILE%\\Cookies"), "C:\\Users\\Owner\\Cookies"},
      {true, kRegExpandSz, RegStringData("D:\\Cookies"), "D:\\Cookies"},
      {true, kRegDword, RegDwordData(1), ""},
      {true, kRegBinary, "C:\\Cookies", ""},
  };
  KnownProfile system;
  TextTable texts;
  for (const Case& c : cases) {
    // A fresh registry for each case means no case can see another case's value.
    MemoryRegistry registry;
    if (c.present) {
      auto key = registry.OpenKey(RegRoot::CurrentUser, kShellFoldersKey, kKeyAllAccess, true);
      ASSERT_TRUE(key);
      ASSERT_EQ(kRegOk, key->SetValue("Cookies", c.kind, c.data));
    }
    SystemTools tools(system, MachineFileSystem(), registry, MachineShell(), MachineDesktop(),
                      MachineProcesses(), texts);
    // Both readers must give the same folder for the same registry contents.
    EXPECT_EQ(c.folder, CookiesFolder(registry, system)) << c.kind << " " << c.data;
    EXPECT_EQ(c.folder, tools.GetCookiesFolder()) << c.kind << " " << c.data;
  }
}

}  // namespace
}  // namespace orv
