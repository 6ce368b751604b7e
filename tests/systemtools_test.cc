/*
 * Table tests for pure helpers that need no machine: system names from version, build and
 * platform, processor names from OEM id, level and revision, memory figures by selector, and
 * snapping a window to a work area. Each row feeds one call and the failure message names the
 * input.
 */
#include "systemtools/systemtools.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

TEST(SystemNameTest, NamesByVersionBuildAndPlatform) {
  struct Row {
    OsVersion version;
    const char* name;
  };
  // On the old family only the low 16 bits of the build count; unknown builds of a known version
  // get an asterisk or the version in parentheses, unknown NT builds give empty, and a non-Windows
  // platform at 4.0 reads as NT 4.0.
  const Row rows[] = {
      {{4, 0, 950, kPlatformWindows}, "Windows 95"},
      {{4, 0, 0x040003B6, kPlatformWindows}, "Windows 95"},  // 950 with the version above it
      {{4, 0, 1111, kPlatformWindows}, "Windows 95 OSR2"},
      {{4, 0, 1212, kPlatformWindows}, "Windows 95 *"},
      {{4, 0, 1381, kPlatformNt}, "Windows NT 4.0"},
      {{4, 0, 950, kPlatformWin32s}, "Windows NT 4.0"},
      {{4, 10, 1998, kPlatformWindows}, "Windows 98 Final Release"},
      {{4, 10, 2000, kPlatformWindows}, "Windows 98 Second Edition"},
      {{4, 10, 0x040A08AE, kPlatformWindows}, "Windows 98 Second Edition"},  // 2222
      {{4, 10, 2183, kPlatformWindows}, "Windows (98)"},
      {{4, 90, 0x045A0BB8, kPlatformWindows}, "Windows ME"},  // 3000
      {{4, 90, 3001, kPlatformWindows}, "Windows (ME)"},
      {{5, 0, 2195, kPlatformNt}, "Windows 2000"},
      {{5, 0, 2196, kPlatformNt}, ""},
      {{5, 1, 2505, kPlatformNt}, "Windows XP"},
      {{5, 1, 2600, kPlatformNt}, ""},
      // On the NT family the whole number counts.
      {{5, 1, 0x10000 + 2505, kPlatformNt}, ""},
      {{6, 1, 7601, kPlatformNt}, ""},
      {{3, 51, 1057, kPlatformNt}, ""},
  };
  for (const Row& row : rows)
    EXPECT_EQ(row.name, SystemName(row.version))
        << row.version.major << "." << row.version.minor << " build " << row.version.build
        << " platform " << row.version.platform;
}

TEST(SystemNameTest, ProcessorNamesByLevelAndModel) {
  struct Row {
    ProcessorInfo processor;  // oem id, count, level, revision
    const char* name;
  };
  // At level 6 the revision's high byte is the model: 3 and 5 name the second Pentium row, 7, 8,
  // 10 and 11 the third, and any other model falls to the non-matching name.
  const Row rows[] = {
      {{0, 1, 3, 0}, "Intel 386"},
      {{0, 1, 4, 0}, "Intel 486"},
      {{0, 1, 5, 0x0204}, "Intel Pentium"},
      {{0, 1, 6, 0x0301}, "Intel Pentium II"},
      {{0, 1, 6, 0x0502}, "Intel Pentium II"},
      {{0, 1, 6, 0x0701}, "Intel Pentium III"},
      {{0, 2, 6, 0x0803}, "Intel Pentium III"},
      {{0, 1, 6, 0x0A00}, "Intel Pentium III"},
      {{0, 1, 6, 0x0B01}, "Intel Pentium III"},
      {{0, 1, 6, 0x0901}, "Non Intel"},
      {{0, 1, 6, 0x0003}, "Non Intel"},  // model 0: the stepping byte does not count
      {{0, 1, 15, 0x0209}, "Intel Pentium IV"},
      {{0, 1, 0x1F, 0}, "Intel Pentium IV"},  // only the low four bits of the level
      {{0, 1, 0x13, 0}, "Intel 386"},
      {{0, 1, 7, 0}, "Non Intel"},
      {{9, 1, 6, 0x0701}, "Non Intel"},  // any other OEM
  };
  for (const Row& row : rows)
    EXPECT_EQ(row.name, ProcessorName(row.processor))
        << "level " << row.processor.level << " revision " << row.processor.revision;
}

TEST(SystemNameTest, MemoryFiguresInKib) {
  const MemoryStatus m{37, 1048576, 524288 + 1023, 3072, 2048, 4096, 10240};
  // Selectors 0 and 8 and any out of range give 0, 1 is the load as it is, and 2 to 7 are sizes
  // divided by 1024 rounding down: (524288 + 1023) / 1024 = 512.
  const uint64_t expected[] = {0, 37, 1024, 512, 3, 2, 4, 10, 0};
  for (int selector = 0; selector <= 8; ++selector)
    EXPECT_EQ(expected[selector], MemoryFigure(m, selector)) << selector;
  EXPECT_EQ(0u, MemoryFigure(m, -1));
}

TEST(SnapTest, EdgesWithinThreePixelsSnapToTheWorkArea) {
  struct Row {
    ScreenRect area;
    int32_t width, height, x, y;
    int32_t snappedX, snappedY;
  };
  const ScreenRect screen{0, 0, 1024, 738};
  // An edge within three pixels of the area's edge, or past it, snaps: x 821 becomes 1024 − 200 =
  // 824 while 820 stays, and y 637 becomes 738 − 100 = 638; the oversized window gets 1024 − 1100
  // = −76 and 738 − 800 = −62.
  const Row rows[] = {
      {screen, 200, 100, 2, 50, 0, 50},
      {screen, 200, 100, 5, 50, 5, 50},
      {screen, 200, 100, 3, 3, 0, 0},
      {screen, 200, 100, 4, 4, 4, 4},
      {screen, 200, 100, -40, -7, 0, 0},              // beyond the edge snaps back too
      {screen, 200, 100, 1024 - 200 - 3, 400, 824, 400},
      {screen, 200, 100, 1024 - 200 - 4, 400, 820, 400},
      {screen, 200, 100, 2000, 738 - 100 - 1, 824, 638},
      {{100, 30, 900, 600}, 200, 100, 102, 32, 100, 30},  // a work area beside a task bar
      {{100, 30, 900, 600}, 200, 100, 98, 480, 100, 480},
      {{100, 30, 900, 600}, 200, 100, 105, 35, 105, 35},
      {screen, 1100, 800, 10, 10, -76, -62},  // wider than the area: the right edge wins
  };
  for (const Row& row : rows) {
    int32_t x = row.x, y = row.y;
    SnapToWorkArea(row.area, row.width, row.height, x, y);
    EXPECT_EQ(row.snappedX, x) << row.x << "," << row.y;
    EXPECT_EQ(row.snappedY, y) << row.x << "," << row.y;
  }
}

}  // namespace
}  // namespace orv
