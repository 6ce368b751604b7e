// File times and calendar dates, without time zones.
#pragma once

#include <cstdint>

namespace orv {

// A file time as the file system stores it: 100-nanosecond intervals since
// 1 January 1601, Coordinated Universal Time.
using FileTime = uint64_t;

// A calendar date and time of day; no time zone is implied.
struct CivilTime {
  int year = 1601, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  int dayOfWeek = 1;  // 0 Sunday .. 6 Saturday
};

// The calendar form of a file time, without conversion to local time.
CivilTime CivilFromFileTime(FileTime time);

}  // namespace orv
