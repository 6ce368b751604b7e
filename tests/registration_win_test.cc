// The autostart values and the explorer verb in the real registry of the
// Windows test run (a private Wine prefix). Every key and value the test
// writes is removed again.
#include <gtest/gtest.h>

#include "core/registration.h"

namespace orv {
namespace {

constexpr const char* kScanner = "C:\\Orvane Test\\Orvane.exe";
constexpr const char* kFolder = "C:\\Orvane Test\\";

// Reads through MachineRegistry and returns "<missing>" when the key or value can't be read. kind
// is reset to kRegNone first, so a kind left over from an earlier call never survives a miss.
std::string ValueText(const std::string& key, const std::string& name, uint32_t& kind) {
  auto k = MachineRegistry().OpenKey(RegRoot::LocalMachine, key, kKeyRead, false);
  std::string data;
  kind = kRegNone;
  if (!k || k->QueryValue(name, kind, data) != kRegOk) return "<missing>";
  return RegDataText(data);
}

TEST(RegistrationWindowsTest, RunValuesAreWrittenAndRemoved) {
  Registry& registry = MachineRegistry();
  // A plain MonitorPause is passed, so the pause and resume order is not checked in this test.
  MonitorPause monitor;
  // The Run key must exist before the setters run, because they do not create it; the test stops
  // here if it can be neither opened nor created.
  ASSERT_TRUE(registry.OpenKey(RegRoot::LocalMachine, kRunKey, kKeyAllAccess, true));

  SetScannerAutostart(registry, monitor, kScanner, true);
  SetMonitorAutostart(registry, monitor, kFolder, true);
  uint32_t kind = 0;
  EXPECT_EQ("\"C:\\Orvane Test\\Orvane.exe\" +c", ValueText(kRunKey, "Orvane", kind));
  EXPECT_EQ(kRegSz, kind);
  EXPECT_EQ("\"C:\\Orvane Test\\Kestrin.exe\"", ValueText(kRunKey, "Kestrin", kind));
  EXPECT_TRUE(RunValuePresent(registry, "Orvane"));
  EXPECT_TRUE(RunValuePresent(registry, "Kestrin"));

  SetScannerAutostart(registry, monitor, kScanner, false);
  SetMonitorAutostart(registry, monitor, kFolder, false);
  EXPECT_FALSE(RunValuePresent(registry, "Orvane"));
  EXPECT_FALSE(RunValuePresent(registry, "Kestrin"));
  // After removal the value reads as "<missing>", not as an empty string.
  EXPECT_EQ("<missing>", ValueText(kRunKey, "Orvane", kind));
}

TEST(RegistrationWindowsTest, ExplorerVerbKeysAreWrittenAndRemoved) {
  Registry& registry = MachineRegistry();
  SetShellVerb(registry, kScanner, true);
  uint32_t kind = 0;
  EXPECT_TRUE(ShellVerbRegistered(registry));
  EXPECT_EQ("\"C:\\Orvane Test\\Orvane.exe\" \"%1\" \"+SD\" ",
            ValueText(std::string(kFolderVerbKey) + "\\Command", "", kind));
  EXPECT_EQ(kRegSz, kind);
  EXPECT_EQ("\"C:\\Orvane Test\\Orvane.exe\" \"%1\" \"+SD\"",
            ValueText(std::string(kDriveVerbKey) + "\\Command", "", kind));

  SetShellVerb(registry, kScanner, false);
  EXPECT_FALSE(ShellVerbRegistered(registry));
  EXPECT_FALSE(registry.KeyExists(RegRoot::LocalMachine, kDriveVerbKey));
  // As in the in-memory test, only the drive verb key is removed, and the shared Drive\shell
  // parent stays.
  EXPECT_TRUE(registry.KeyExists(RegRoot::LocalMachine, "SOFTWARE\\Classes\\Drive\\shell"));
}

}  // namespace
}  // namespace orv
