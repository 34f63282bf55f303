/*
 * Converts between time-base ticks and calendar dates by way of whole days since 2000-01-01. One
 * direction peels years and then months off the day count, the other adds them up, and both share
 * the same leap rule and month table. No time zone is applied here.
 */
#include "platform/os/os_calendar.h"

#include "platform/os/os_time.h"

namespace {

constexpr std::int64_t kTicksPerSecond = kOSTimerClock;

bool CalendarLeap(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr int kCalendarMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

void OSTicksToCalendarTime(OSTime ticks, OSCalendarTime* td) {
    if (td == nullptr) {
        return;
    }
    std::int64_t total = ticks;
    // Negative times become the epoch itself, so the divisions and loops below see no negative
    // values.
    if (total < 0) {
        total = 0;
    }
    std::int64_t seconds = total / kTicksPerSecond;
    const std::int64_t fraction = total % kTicksPerSecond;
    // The field usec holds only what is left after msec: 12500 microseconds give msec 12 and usec
    // 500.
    const std::int64_t microseconds = fraction * 1000000 / kTicksPerSecond;
    td->msec = static_cast<std::int32_t>(microseconds / 1000);
    td->usec = static_cast<std::int32_t>(microseconds % 1000);
    std::int64_t days = seconds / 86400;
    seconds %= 86400;
    td->hour = static_cast<std::int32_t>(seconds / 3600);
    td->min = static_cast<std::int32_t>(seconds % 3600 / 60);
    td->sec = static_cast<std::int32_t>(seconds % 60);
    td->wday = static_cast<std::int32_t>((days + 6) % 7);  // 2000-01-01 was a Saturday
    std::int64_t year = 2000;
    // Day 366 uses up the leap year 2000 and leaves 0, which is 1 January 2001.
    while (days >= (CalendarLeap(year) ? 366 : 365)) {
        days -= CalendarLeap(year) ? 366 : 365;
        ++year;
    }
    td->year = static_cast<std::int32_t>(year);
    // Taken before the month loop, which uses up days.
    td->yday = static_cast<std::int32_t>(days);
    int month = 0;
    // Stopping at 11 leaves the rest to December. Day 59 of a leap year leaves 28 after January,
    // which is below 29, so the result is mon 1, mday 29.
    for (; month < 11; ++month) {
        const int length = kCalendarMonthDays[month] + (month == 1 && CalendarLeap(year) ? 1 : 0);
        if (days < length) {
            break;
        }
        days -= length;
    }
    td->mon = month;
    td->mday = static_cast<std::int32_t>(days) + 1;
}

namespace Host {

// Here month counts from 1, while OSCalendarTime counts mon from 0. The parts are not
// range-checked: day 32 of January comes out as 1 February.
OSTime Calendar::Ticks(int year, int month, int day, int hour, int minute, int second) {
    std::int64_t days = 0;
    for (int y = 2000; y < year; ++y) {
        days += CalendarLeap(y) ? 366 : 365;
    }
    for (int m = 0; m < month - 1 && m < 12; ++m) {
        days += kCalendarMonthDays[m] + (m == 1 && CalendarLeap(year) ? 1 : 0);
    }
    days += day - 1;
    const std::int64_t seconds = ((days * 24 + hour) * 60 + minute) * 60 + second;
    return seconds * kTicksPerSecond;
}

}  // namespace Host
