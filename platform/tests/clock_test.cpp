#include "platform/os/os_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>
#include <tuple>

#include "platform/os/os_calendar.h"

namespace {

TEST(Clock, SimulatedClockMovesOnlyWhenStepped) {
    Host::ScopedSimulatedClock simulated;
    EXPECT_EQ(OSGetTime(), 0);
    EXPECT_EQ(OSGetTime(), 0);
    Host::Clock::AdvanceMilliseconds(50);
    EXPECT_EQ(OSGetTime(), OSMillisecondsToTicks(50));
    EXPECT_EQ(OSTicksToMilliseconds(OSGetTime()), 50);
    Host::Clock::Advance(1);
    EXPECT_EQ(OSGetTime(), OSMillisecondsToTicks(50) + 1);
}

TEST(Clock, TimeBaseRateIsAQuarterOfTheBusClock) {
    EXPECT_EQ(OSGetBusClock() / 4 / 1000, 60750u);
    EXPECT_EQ(OSMillisecondsToTicks(1), 60750);
    EXPECT_EQ(OSMicrosecondsToTicks(4), 243);
}

TEST(Clock, RealClockNeverGoesBack) {
    Host::Clock::SetMode(Host::Clock::Mode::Real);
    const OSTime a = OSGetTime();
    const OSTime b = OSGetTime();
    EXPECT_LE(a, b);
}

// The host's local date and time now, in time-base ticks from 2000-01-01 00:00:00.
OSTime HostLocalTicks() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return Host::Calendar::Ticks(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                 local.tm_sec);
}

// The real time base counts from the console's epoch in local time, so seeds taken from it differ
// between runs, and between two draws a few milliseconds apart.
TEST(Clock, RealClockCountsFromTheEpochInLocalTime) {
    Host::Clock::SetMode(Host::Clock::Mode::Real);
    const OSTime before = HostLocalTicks();
    const OSTime clock = OSGetTime();
    // The host's seconds are whole, and time() reads a coarse clock that can lag the precise one by a tick.
    const OSTime after = HostLocalTicks() + OSMillisecondsToTicks(2000);
    EXPECT_LE(before, clock);
    EXPECT_LT(clock, after);

    const std::int64_t first = OSTicksToMilliseconds(OSGetTime());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::int64_t second = OSTicksToMilliseconds(OSGetTime());
    EXPECT_NE(first & 0x7FFFFFFF, second & 0x7FFFFFFF);
}

TEST(Calendar, TicksFromTheEpochGiveTheirDate) {
    struct Case {
        OSTime ticks;
        OSCalendarTime expected;  // sec, min, hour, mday, mon, year, wday, yday, msec, usec
    };
    const Case cases[] = {
        {0, {0, 0, 0, 1, 0, 2000, 6, 0, 0, 0}},
        // 60 days in: 2000 is a leap year, so this is the first of March, a Wednesday.
        {OSTime{60} * 86400 * 60750000, {0, 0, 0, 1, 2, 2000, 3, 60, 0, 0}},
        {Host::Calendar::Ticks(2024, 2, 29, 13, 45, 30) + OSMillisecondsToTicks(250) + OSMicrosecondsToTicks(8),
         {30, 45, 13, 29, 1, 2024, 4, 59, 250, 8}},
        {Host::Calendar::Ticks(2024, 12, 31, 23, 59, 59), {59, 59, 23, 31, 11, 2024, 2, 365, 0, 0}},
        {Host::Calendar::Ticks(2025, 1, 1, 0, 0, 0), {0, 0, 0, 1, 0, 2025, 3, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        OSCalendarTime t{};
        OSTicksToCalendarTime(c.ticks, &t);
        const OSCalendarTime& e = c.expected;
        EXPECT_EQ(std::tie(t.year, t.mon, t.mday, t.hour, t.min, t.sec, t.wday, t.yday, t.msec, t.usec),
                  std::tie(e.year, e.mon, e.mday, e.hour, e.min, e.sec, e.wday, e.yday, e.msec, e.usec))
            << "ticks " << c.ticks;
    }
}

}  // namespace
