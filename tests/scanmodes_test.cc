/*
 * Tests for scan-mode parsing and the mode name table. ParseScanMode accepts each mode by name in
 * any letter case or by its number from 1 to 8. On any other text it returns false and leaves the
 * mode as it was. The name table lists all eight modes in number order with unique names.
 */
#include "tools/scanmodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace orv {
namespace {

TEST(ScanModesTest, EveryModeByNameAndByNumber) {
  // Names match case-insensitively, and numbers are plain decimal digits.
  const std::pair<const char*, ScanMode> cases[] = {
      {"custom", ScanMode::kCustom},          {"selected", ScanMode::kSelectedPaths},
      {"smart", ScanMode::kSmart},            {"path", ScanMode::kPath},
      {"startup", ScanMode::kStartup},        {"smart-startup", ScanMode::kSmartStartup},
      {"auto-clean", ScanMode::kAutoClean},   {"auto-clean-deep", ScanMode::kAutoCleanInDepth},
      {"Smart", ScanMode::kSmart},            {"PATH", ScanMode::kPath},
      {"1", ScanMode::kCustom},               {"4", ScanMode::kPath},
      {"8", ScanMode::kAutoCleanInDepth},
  };
  for (const auto& [text, want] : cases) {
    ScanMode mode = ScanMode::kNone;
    EXPECT_TRUE(ParseScanMode(text, mode)) << text;
    EXPECT_EQ(want, mode) << text;
  }
  // Each mode 1 to 8 has one name, listed in order.
  std::set<std::string> names;
  int number = 0;
  // Table position matches ScanModeNumber, counting from 1.
  for (const ScanModeName& m : ScanModeNames()) {
    EXPECT_EQ(++number, ScanModeNumber(m.mode));
    EXPECT_TRUE(names.insert(m.name).second) << m.name;
  }
  EXPECT_EQ(8, number);
}

TEST(ScanModesTest, AnythingElseIsRefusedAndLeavesTheModeAlone) {
  // Empty text, out-of-range numbers, signs, trailing characters, near-miss names and "none" are
  // all refused.
  for (const char* text : {"", "0", "9", "-4", "4x", "paths", "smart startup", "none", "1.0"}) {
    ScanMode mode = ScanMode::kSmart;
    EXPECT_FALSE(ParseScanMode(text, mode)) << text;
    EXPECT_EQ(ScanMode::kSmart, mode) << text;
  }
}

}  // namespace
}  // namespace orv
