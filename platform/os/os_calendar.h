// Calendar time from the time base. On the console the time base counts from 2000-01-01; here it
// counts from the start of the run, so the host adds the date the run started: the host's local time
// in a real run, 2000-01-01 00:00:00 under the simulated clock unless a test sets it.
#pragma once
#include <cstdint>

#include "platform/os/os_types.h"

struct OSCalendarTime {
    std::int32_t sec;   // 0 to 59
    std::int32_t min;   // 0 to 59
    std::int32_t hour;  // 0 to 23
    std::int32_t mday;  // 1 to 31
    std::int32_t mon;   // 0 to 11
    std::int32_t year;
    std::int32_t wday;  // 0 Sunday to 6 Saturday
    std::int32_t yday;  // 0 to 365
    std::int32_t msec;  // 0 to 999
    std::int32_t usec;  // 0 to 999
};

void OSTicksToCalendarTime(OSTime ticks, OSCalendarTime* td);

namespace Host {

class Calendar {
public:
    // The time-base ticks from 2000-01-01 00:00:00 to the start of the run.
    static void SetStart(OSTime ticksSince2000);
    // The same from a calendar date and time (year 2000 or later).
    static void SetStart(int year, int month, int day, int hour, int minute, int second);
};

}  // namespace Host
