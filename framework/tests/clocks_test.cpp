#include "framework/clocks/clocks.h"
#include "framework/clocks/dispatcher.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/loop/loop_messages.h"
#include "platform/os/os_time.h"

namespace {

using namespace KRELL::Clocks;

TEST(TimeStamp, Conversions) {
    TimeStamp t;
    t.Set_s(0.05f);
    EXPECT_EQ(t.ticks, 50 * 65536);
    EXPECT_FLOAT_EQ(t.Get_s(), 0.05f);

    cTime c;
    TimeStamp::FromTicks(100 * 65536).To_cTime(c);
    EXPECT_EQ(c.mTicks, 300);
    TimeStamp::FromTicks(-1).To_cTime(c);
    EXPECT_EQ(c.mTicks, 0);  // truncation toward zero

    t.Set_ms(-3);
    EXPECT_EQ(t.ticks, -3 * 65536);
    EXPECT_EQ(TimeStamp(60750ull * 7, 60750).ticks, 7 * 65536);
}

class DispatchRecorder final : public Dispatcher::iDispatch {
public:
    void SimUpdate(const cTime& t) override { steps.push_back(t.mTicks); }
    void RenderUpdate(const cTime& t) override {
        renders.push_back(t.mTicks);
        interpolated.push_back(m_Clocks[CLOCK_GAME_RENDER].mTicks);
    }
    void SetDoRender(bool) override {}
    std::vector<std::int32_t> steps, renders, interpolated;
};

// A dispatcher opened as the main loop opens it, on the simulated clock, with no time manager (running).
class DispatcherTest : public testing::Test {
protected:
    void SetUp() override {
        // Tests share the process: one that ran the game services may have left the time manager paused.
        if (s_pTM != nullptr) {
            s_pTM->state = TIMESTATE_RUNNING;
        }
        PreOpen();
        Time::Reset();
        Dispatcher::AppInit(20.0f, 59.94f / 2.0f);  // a render period of two refreshes
        Dispatcher::SetCallbacks(&recorder);
    }
    void Pass(std::int64_t ms) {
        Host::Clock::AdvanceMilliseconds(ms);
        Dispatcher::Update();
    }
    Host::ScopedSimulatedClock clock;
    DispatchRecorder recorder;
};

TEST_F(DispatcherTest, TwentyStepsPerSimulatedSecond) {
    Dispatcher::Update();  // the first pass runs a step at once
    for (int i = 0; i < 100; ++i) {
        Pass(10);
    }
    EXPECT_EQ(recorder.steps.size(), 21u);
    EXPECT_EQ(recorder.steps.back(), 21 * 150);  // step n ends at n x 50 ms
    EXPECT_EQ(m_Clocks[CLOCK_GAME].mTicks, 21 * 150);
    EXPECT_EQ(m_Clocks[CLOCK_REAL].mTicks, 3000);
    EXPECT_NEAR(static_cast<double>(recorder.renders.size()), 31.0, 1.0);  // 29.97 a second over 1.05 s
}

TEST_F(DispatcherTest, ASlowPassCountsForAtMost100MillisecondsAndOneStep) {
    Dispatcher::Update();
    Pass(350);
    EXPECT_EQ(Dispatcher::mClocks[Dispatcher::kRealClock].ticks, 100 * 65536);
    EXPECT_EQ(recorder.steps.size(), 2u);
    EXPECT_EQ(Dispatcher::mClocks[Dispatcher::kSimClock].ticks, Dispatcher::mClocks[Dispatcher::kRealClock].ticks);
}

TEST_F(DispatcherTest, RendersInterpolateBetweenTheLastTwoSteps) {
    Dispatcher::Update();  // step 1 at 50 ms
    for (int i = 0; i < 20; ++i) {
        Pass(5);
    }
    ASSERT_FALSE(recorder.interpolated.empty());
    for (std::size_t i = 0; i < recorder.renders.size(); ++i) {
        // Each render lies between the stamps of the last two steps, so its game time lies between theirs.
        EXPECT_GE(recorder.interpolated[i], 0);
        EXPECT_LE(recorder.interpolated[i], m_Clocks[CLOCK_GAME].mTicks);
    }
    // The render clock trails the simulation clock by less than one simulation period.
    EXPECT_LT(Dispatcher::mClocks[Dispatcher::kSimClock].ticks - Dispatcher::mClocks[Dispatcher::kRenderClock].ticks,
              50 * 65536);
}

TEST_F(DispatcherTest, EqualStampsGiveFractionZero) {
    // Force two steps with the same simulation stamp: span 0 keeps the older step's game time.
    mStamper.mTime[0] = mStamper.mTime[1] = cTime(300);
    mStamper.mValues[0] = cTime(100);
    mStamper.mValues[1] = cTime(250);
    mStamper.mIndex = 1;
    Dispatcher::mClocks[Dispatcher::kSimClock] = TimeStamp::FromTicks(600 * 65536);
    Dispatcher::mClocks[Dispatcher::kRealClock] = TimeStamp::FromTicks(500 * 65536);  // no step due
    Dispatcher::mSimStamps[0] = Dispatcher::mSimStamps[1] = TimeStamp::FromTicks(0);
    Dispatcher::Update();
    ASSERT_EQ(recorder.renders.size(), 1u);
    EXPECT_EQ(m_Clocks[CLOCK_GAME_RENDER].mTicks, 100);
}

TEST_F(DispatcherTest, GameTimeStandsStillWhilePaused) {
    // The time manager listens to the registered tick messages.
    ZTS::CEventHandler::RegisterMsg(ZTS::iMsgRunningPreTick, "iMsgRunningPreTick", nullptr);
    ZTS::CEventHandler::RegisterMsg(ZTS::iMsgPausedPreTick, "iMsgPausedPreTick", nullptr);
    ZTS::CEventHandler::RegisterMsg(ZTS::iMsgSetFrozenMode, "iMsgSetFrozenMode", nullptr);
    Open();
    ASSERT_NE(s_pTM, nullptr);

    Dispatcher::Update();
    Pass(50);
    const std::int32_t before = m_Clocks[CLOCK_GAME].mTicks;
    ZTS::SendMsg(ZTS::iMsgPausedPreTick);
    EXPECT_EQ(TimeManager_GetState(), TIMESTATE_PAUSED);
    const std::size_t steps = recorder.steps.size();
    for (int i = 0; i < 4; ++i) {
        Pass(50);
    }
    EXPECT_EQ(recorder.steps.size(), steps + 4);  // steps still run
    EXPECT_EQ(m_Clocks[CLOCK_GAME].mTicks, before);
    EXPECT_EQ(m_Clocks[CLOCK_GAME_RENDER].mTicks, before);  // the interpolated time settles on it
    EXPECT_EQ(m_State, TIMESTATE_PAUSED);

    ZTS::SendMsg(ZTS::iMsgSetFrozenMode);
    EXPECT_EQ(TimeManager_GetState(), TIMESTATE_FROZEN);
    ZTS::SendMsg(ZTS::iMsgRunningPreTick);
    Pass(50);
    EXPECT_EQ(m_Clocks[CLOCK_GAME].mTicks, before + 150);
}

}  // namespace
