/*
 * Checks CivilFromFileTime, which splits a count of 100-nanosecond ticks since 1601-01-01 UTC into
 * calendar fields and a weekday, with no time-zone shift.
 */
#include "base/dates.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace orv {
namespace {

// 100-ns ticks of a UTC date and time (1970 onwards), for fixtures.
FileTime Ticks(int64_t unixSeconds, int ms = 0) {
  // 11644473600 is the number of seconds from 1601-01-01 to 1970-01-01. A second is 10,000,000
  // ticks and a millisecond 10,000, so Ticks(0) is 116444736000000000.
  return static_cast<FileTime>(unixSeconds + 11644473600LL) * 10000000u +
         static_cast<FileTime>(ms) * 10000u;
}

TEST(FileTimes, CalendarFormWithoutTimeZone) {
  struct Row {
    FileTime time;
    int year, month, day, hour, minute, second, ms, dayOfWeek;
  };
  const Row rows[] = {
      {0, 1601, 1, 1, 0, 0, 0, 0, 1},
      {Ticks(0), 1970, 1, 1, 0, 0, 0, 0, 4},
      {Ticks(951782400 + 86399, 999), 2000, 2, 29, 23, 59, 59, 999, 2},  // leap day
      {Ticks(1079358330, 250), 2004, 3, 15, 13, 45, 30, 250, 1},
      {Ticks(4107542400), 2100, 3, 1, 0, 0, 0, 0, 1},  // 2100 has no leap day
  };
  for (const Row& r : rows) {
    const CivilTime c = CivilFromFileTime(r.time);
    EXPECT_EQ(r.year, c.year) << r.time;
    EXPECT_EQ(r.month, c.month) << r.time;
    EXPECT_EQ(r.day, c.day) << r.time;
    EXPECT_EQ(r.hour, c.hour) << r.time;
    EXPECT_EQ(r.minute, c.minute) << r.time;
    EXPECT_EQ(r.second, c.second) << r.time;
    EXPECT_EQ(r.ms, c.millisecond) << r.time;
    EXPECT_EQ(r.dayOfWeek, c.dayOfWeek) << r.time;
  }
}

}  // namespace
}  // namespace orv
