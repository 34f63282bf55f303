/*
 * Checks two timers: one counts milliseconds up or down to a timeout, the other runs for a given
 * number of seconds. Time reaches them either as a number of milliseconds or through Update, which
 * takes what has gone by on the game clock since the last update. That clock is global, so the
 * fixture sets it to 0 before and after each test.
 */
#include "framework/random/game_timer.h"

#include <gtest/gtest.h>

#include <limits>

#include "framework/clocks/clocks.h"

namespace random_game_timer_test {

class GameTimers : public ::testing::Test {
protected:
    void SetUp() override { SetNow(0); }
    void TearDown() override { SetNow(0); }
    // The clock counts three units to the millisecond, so 400 ms is stored as 1200.
    static void SetNow(std::int32_t ms) { KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(ms * 3); }
};

TEST_F(GameTimers, CountDownTimesOutOnceAndStops) {
    GameTimer t;
    t.CountDownSeconds(0.5f);
    EXPECT_EQ(t.m_Time, 500u);
    t.UpdateMilliseconds(200);
    t.UpdateMilliseconds(200);
    EXPECT_FALSE(t.TimedOut());
    // 500 goes to 300, then 100; taking 200 from that stops at 0 instead of wrapping round the
    // unsigned counter.
    t.UpdateMilliseconds(200);
    EXPECT_TRUE(t.TimedOut());
    // Asking clears the timeout, so it is reported once.
    EXPECT_FALSE(t.TimedOut());
    EXPECT_EQ(t.m_Time, 0u);
    EXPECT_EQ(t.m_State, GameTimer::STATE_STOPPED);
}

// Times that do not convert to milliseconds as they are: below zero or not a number count down from
// 0 and time out on the next update; beyond the counter's range they are capped.
TEST_F(GameTimers, CountDownOfAnUnrepresentableTime) {
    for (const float seconds : {-1.0f, -0.001f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(seconds);
        GameTimer t;
        t.CountDownSeconds(seconds);
        EXPECT_EQ(t.m_Time, 0u);
        t.UpdateMilliseconds(1);
        EXPECT_TRUE(t.TimedOut());
    }
    GameTimer t;
    // 1e9 seconds are 1e12 ms, far above the 32-bit limit of 4294967295.
    t.CountDownSeconds(1e9f);
    EXPECT_EQ(t.m_Time, std::numeric_limits<std::uint32_t>::max());
    t.UpdateMilliseconds(1000);
    EXPECT_FALSE(t.TimedOut());
}

TEST_F(GameTimers, PausedTimerSkipsTimeButFollowsTheClock) {
    GameTimer t;
    t.CountDownSeconds(1.0f);
    t.m_bPaused = true;
    SetNow(400);
    t.Update();
    EXPECT_EQ(t.m_Time, 1000u);
    // The last tick time moves on even while paused; otherwise the update at 500 would take off
    // 500 ms and not 100.
    EXPECT_EQ(t.m_LastTickTime, 400u);
    t.m_bPaused = false;
    SetNow(500);
    t.Update();  // only the 100 ms since the last update count
    EXPECT_EQ(t.m_Time, 900u);

    t.m_State = GameTimer::STATE_COUNTING_UP;
    t.m_TimeOut = 950;
    // 900 + 60 would be 960, so the time is held at the timeout of 950.
    t.UpdateMilliseconds(60);
    EXPECT_TRUE(t.TimedOut());
    EXPECT_EQ(t.m_Time, 950u);

    // The flag takes effect on the next update, which stops the timer and clears it.
    t.m_bDeferredReset = true;
    t.UpdateMilliseconds(10);
    EXPECT_EQ(t.m_State, GameTimer::STATE_STOPPED);
    EXPECT_FALSE(t.m_bDeferredReset);
}

TEST_F(GameTimers, BasicTimerStopsOnTheFourthQuarterSecond) {
    BasicGameTimer t;
    t.Start(1.0f);
    EXPECT_TRUE(t.IsRunning());
    float elapsed = 0.0f;
    for (int step = 1; step <= 4; ++step) {
        EXPECT_TRUE(t.IsRunning()) << step;
        // Quarter seconds are exact in binary, so four of them reach 1.0 without rounding error.
        // Update returns the time since the previous update, not the total.
        SetNow(250 * step);
        elapsed = t.Update();
    }
    EXPECT_FALSE(t.IsRunning());
    EXPECT_FLOAT_EQ(elapsed, 0.25f);
}

}  // namespace random_game_timer_test
