#include "platform/os/os_time.h"

#include <gtest/gtest.h>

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

}  // namespace
