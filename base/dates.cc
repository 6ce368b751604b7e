#include "base/dates.h"

namespace orv {

CivilTime CivilFromFileTime(FileTime time) {
  constexpr uint64_t kTicksPerMs = 10000;
  constexpr uint64_t kMsPerDay = 86400000;
  const uint64_t ms = time / kTicksPerMs;
  const int64_t days = static_cast<int64_t>(ms / kMsPerDay);  // days since 1601-01-01
  uint64_t inDay = ms % kMsPerDay;

  CivilTime c;
  c.millisecond = int(inDay % 1000);
  inDay /= 1000;
  c.second = int(inDay % 60);
  c.minute = int(inDay / 60 % 60);
  c.hour = int(inDay / 3600);
  c.dayOfWeek = int((days + 1) % 7);  // 1601-01-01 was a Monday

  // Days to a proleptic Gregorian date, counting 400-year eras from 1 March 1600
  // so that the leap day falls at the end of each computed year.
  const int64_t z = days + 306;  // 1600-03-01 lies 306 days before 1601-01-01
  const int64_t era = z / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  c.day = int(doy - (153 * mp + 2) / 5 + 1);
  c.month = int(mp < 10 ? mp + 3 : mp - 9);
  c.year = int(1600 + yoe + era * 400 + (c.month <= 2 ? 1 : 0));
  return c;
}

}  // namespace orv
