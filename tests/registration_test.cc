/*
 * Checks against an in-memory registry that the autostart setters write and remove their HKLM Run
 * values, and that the shell-verb setter writes a Command default for folders and for drives. Each
 * autostart setter call is expected to pause and then resume the monitor. CountingMonitorPause
 * records that call order as a string of letters, and Value reads back a value's kind and text.
 */
#include "core/registration.h"

#include <gtest/gtest.h>

#include "platform/memory_registry.h"

namespace orv {
namespace {

constexpr const char* kScanner = "C:\\Program Files\\Orvane\\Orvane.exe";
constexpr const char* kFolder = "C:\\Program Files\\Orvane\\";

// Appends "P" for each Pause and "R" for each Resume, so a test can compare the whole call order
// as one string.
class CountingMonitorPause : public MonitorPause {
 public:
  void Pause() override { events += "P"; }
  void Resume() override { events += "R"; }
  std::string events;
};

// The value's kind and text, or kind kRegNone when it is missing.
std::pair<uint32_t, std::string> Value(Registry& registry, const std::string& key,
                                       const std::string& name) {
  auto k = registry.OpenKey(RegRoot::LocalMachine, key, kKeyRead, false);
  uint32_t kind = kRegNone;
  std::string data;
  // A missing key and a failed query both give kRegNone with empty text, so the tests treat either
  // as "absent".
  if (!k || k->QueryValue(name, kind, data) != kRegOk) return {kRegNone, ""};
  return {kind, RegDataText(data)};
}

TEST(RegistrationTest, AutostartValuesAreWrittenAndDeleted) {
  MemoryRegistry registry;
  CountingMonitorPause monitor;
  // The Run key is created first because, as the next test shows, the setters never create it
  // themselves.
  registry.OpenKey(RegRoot::LocalMachine, kRunKey, kKeyAllAccess, true);

  SetScannerAutostart(registry, monitor, kScanner, true);
  // The monitor's value is built from the folder: "C:\\Program Files\\Orvane\\" plus
  // "Kestrin.exe", quoted and with no argument, while the scanner's value is its quoted path
  // followed by " +c".
  SetMonitorAutostart(registry, monitor, kFolder, true);
  EXPECT_EQ(std::make_pair(kRegSz, std::string("\"C:\\Program Files\\Orvane\\Orvane.exe\" +c")),
            Value(registry, kRunKey, "Orvane"));
  EXPECT_EQ(std::make_pair(kRegSz, std::string("\"C:\\Program Files\\Orvane\\Kestrin.exe\"")),
            Value(registry, kRunKey, "Kestrin"));
  EXPECT_TRUE(RunValuePresent(registry, "Orvane"));
  // The value was written as "Kestrin" and is looked up as "KESTRIN", so the lookup ignores letter
  // case.
  EXPECT_TRUE(RunValuePresent(registry, "KESTRIN"));

  SetScannerAutostart(registry, monitor, kScanner, false);
  EXPECT_FALSE(RunValuePresent(registry, "Orvane"));
  EXPECT_TRUE(RunValuePresent(registry, "Kestrin"));
  SetMonitorAutostart(registry, monitor, kFolder, false);
  EXPECT_FALSE(RunValuePresent(registry, "Kestrin"));
  EXPECT_EQ("PRPRPRPR", monitor.events);  // each change between a pause and a resume
}

TEST(RegistrationTest, AMissingRunKeyIsNotCreatedButTheMonitorIsStillPaused) {
  MemoryRegistry registry;
  CountingMonitorPause monitor;
  SetScannerAutostart(registry, monitor, kScanner, true);
  // Even though nothing is written, the pause and resume still happen once.
  EXPECT_FALSE(registry.KeyExists(RegRoot::LocalMachine, kRunKey));
  EXPECT_EQ("PR", monitor.events);
}

TEST(RegistrationTest, OnlyAStringValueCountsAsAutostart) {
  MemoryRegistry registry;
  auto run = registry.OpenKey(RegRoot::LocalMachine, kRunKey, kKeyAllAccess, true);
  // An expandable string and a binary value under the watched names do not count; only a kRegSz
  // value does.
  EXPECT_EQ(kRegOk, run->SetValue("Orvane", kRegExpandSz, RegStringData("x")));
  EXPECT_EQ(kRegOk, run->SetValue("Kestrin", kRegBinary, "x"));
  EXPECT_FALSE(RunValuePresent(registry, "Orvane"));
  EXPECT_FALSE(RunValuePresent(registry, "Kestrin"));
  EXPECT_FALSE(RunValuePresent(registry, "Absent"));
}

TEST(RegistrationTest, TheExplorerVerbIsWrittenForFoldersAndDrives) {
  MemoryRegistry registry;
  EXPECT_FALSE(ShellVerbRegistered(registry));
  SetShellVerb(registry, kScanner, true);
  EXPECT_TRUE(ShellVerbRegistered(registry));
  // The folder command keeps a trailing space after "+SD" and the drive command has none; both
  // expectations hold that exact text.
  EXPECT_EQ(std::make_pair(kRegSz, std::string("\"C:\\Program Files\\Orvane\\Orvane.exe\" \"%1\" \"+SD\" ")),
            Value(registry, std::string(kFolderVerbKey) + "\\Command", ""));
  EXPECT_EQ(std::make_pair(kRegSz, std::string("\"C:\\Program Files\\Orvane\\Orvane.exe\" \"%1\" \"+SD\"")),
            Value(registry, std::string(kDriveVerbKey) + "\\Command", ""));

  SetShellVerb(registry, kScanner, false);
  EXPECT_FALSE(ShellVerbRegistered(registry));
  EXPECT_FALSE(registry.KeyExists(RegRoot::LocalMachine, kDriveVerbKey));
  // Removing the verb deletes the drive verb key but leaves its parent shell key in place.
  EXPECT_TRUE(registry.KeyExists(RegRoot::LocalMachine, "SOFTWARE\\Classes\\Drive\\shell"));
}

}  // namespace
}  // namespace orv
