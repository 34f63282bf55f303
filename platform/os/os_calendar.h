// Calendar time from the time base, which counts from 2000-01-01 00:00:00 (os_time.h): the host's local
// date in a real run; under the simulated clock the date the test set the clock to.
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
    // The time-base ticks of a calendar date and time (year 2000 or later), for setting the simulated clock.
    [[nodiscard]] static OSTime Ticks(int year, int month, int day, int hour, int minute, int second);
};

}  // namespace Host
