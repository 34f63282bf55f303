// The rail car's pumping, wheel spin and finishing order, apart from what is drawn.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "game/minigames/nearestrailroad/minigame_nearestrailroad.h"
#include "game/minigames/nearestrailroad/nearestrailroad_input.h"
#include "game/minigames/nearestrailroad/nearestrailroad_rules.h"
#include "input/input_manager.h"
#include "input/motion/motion.h"

namespace {

using namespace NearestRailroad;

cTime AtSeconds(const float s) {
    cTime t(0);
    t.SetTimeSeconds(s);
    return t;
}

cStrokeTimes Strokes(const float oldest, const float middle, const float newest) {
    cStrokeTimes times;
    times.Push(AtSeconds(oldest));
    times.Push(AtSeconds(middle));
    times.Push(AtSeconds(newest));
    return times;
}

TEST(NearestRailroadStrokes, PowerAndLeverFollowTheLastThreeChanges) {
    struct Case {
        float oldest, middle, newest, now;
        bool up;
        float power, bar;
    };
    const Case cases[] = {
        // Two strokes in half a second give 2.0 right after the change; the lever is at the top of its swing.
        {10.0f, 10.25f, 10.5f, 10.5f, true, 2.0f, 1.0f},
        // Half a stroke on: the lever is in the middle, the power faded by an eighth.
        {10.0f, 10.25f, 10.5f, 10.625f, true, 1.875f, 0.0f},
        {10.0f, 10.25f, 10.5f, 10.625f, false, 1.875f, 0.0f},
        // A whole stroke on: at the other end, and it stays there.
        {10.0f, 10.25f, 10.5f, 10.75f, true, 1.75f, -1.0f},
        {10.0f, 10.25f, 10.5f, 11.5f, false, 1.0f, 1.0f},
        // Held still: the lever goes to the middle two seconds after the last change ...
        {10.0f, 11.0f, 12.0f, 14.01f, true, 0.0f, 0.0f},
        // ... and the power is gone four seconds after the third-last change even while it would still fade,
        // when the lever also rests where the stroke began.
        {10.0f, 13.0f, 13.5f, 14.01f, true, 0.0f, 1.0f},
        {10.0f, 13.0f, 13.5f, 13.99f, true, 0.755f / 3.5f, -0.96f},
        // Changes closer than a tenth of a second count as a cycle of 0.1 s.
        {10.0f, 10.02f, 10.04f, 10.04f, true, 10.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        const cStrokeTimes times = Strokes(c.oldest, c.middle, c.newest);
        EXPECT_NEAR(times.PumpingPower(AtSeconds(c.now)), c.power, 1e-3f);
        EXPECT_NEAR(times.BarHeight(c.up, AtSeconds(c.now)), c.bar, 1e-3f);
    }
}

class NearestRailroadInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner.mpabIsPlayerHuman = humans;
        cMiniGameComponent::_mpGameBase = &owner;
        input.Create();
        input.Init(0);
        input.m_InputIndex = 1;
    }
    void TearDown() override { cMiniGameComponent::_mpGameBase = nullptr; }
    // The remote at rest (gravity along y) with its newest sample moved by lift along gravity, in g.
    static void Remote(const float lift) {
        Wii::Motion::Data& remote = Wii::gMotion.mData[1];
        for (cVector& sample : remote.remoteHistory) {
            sample = cVector(0.0f, -1.0f, 0.0f);
        }
        remote.remoteHistory[0] = cVector(0.0f, -1.0f + lift, 0.0f);
    }
    void At(const float seconds) {
        const cTime now = AtSeconds(seconds);
        input.PreUpdate(&now);
    }

    bool humans[4] = {true, false, false, false};
    cMiniGameNearestRailroad owner;
    cMGComponentNearestRailroadInput input;
};

TEST_F(NearestRailroadInputTest, WeakOrHastyChangesAreIgnored) {
    Remote(-0.8f);  // pulled down hard
    At(1.0f);
    EXPECT_FALSE(input.m_IsHeadingUp);
    EXPECT_EQ(input.m_LastSwitchTimes.mTimes[0], AtSeconds(1.0f));
    Remote(0.8f);
    At(1.1f);  // too soon after the last change
    EXPECT_FALSE(input.m_IsHeadingUp);
    Remote(0.45f);  // not more than half a g
    At(1.3f);
    EXPECT_FALSE(input.m_IsHeadingUp);
    Remote(0.51f);
    At(1.3f);
    EXPECT_TRUE(input.m_IsHeadingUp);
    EXPECT_EQ(input.m_LastSwitchTimes.mTimes[1], AtSeconds(1.0f));
    EXPECT_NEAR(input.m_VerticalSpeed, 0.51f, 0.01f);
    // The same direction again moves no switch time.
    Remote(0.9f);
    At(2.0f);
    EXPECT_EQ(input.m_LastSwitchTimes.mTimes[0], AtSeconds(1.3f));
}

TEST_F(NearestRailroadInputTest, ComputerRemoteIsNotRead) {
    humans[0] = false;
    Remote(-0.8f);
    At(1.0f);
    EXPECT_TRUE(input.m_IsHeadingUp);
    EXPECT_EQ(input.m_VerticalSpeed, 0.0f);
    const cTime now = AtSeconds(2.0f);
    input.PushbackIsHeadingUp(false, &now);
    EXPECT_FALSE(input.m_IsHeadingUp);
    EXPECT_EQ(input.m_LastSwitchTimes.mTimes[0], now);
}

// Steps at a fixed power from a given state.
cRailCar Pump(cRailCar car, const float power, const std::int32_t wealth, const int steps) {
    for (int i = 0; i < steps; ++i) {
        car.Step(power, wealth);
    }
    return car;
}

TEST(NearestRailroadCar, SpinOutBuildsOnlyAboveTheSafePower) {
    cRailCar car;
    car.m_Speed = 375.0f;
    car.m_SpinOut = 1.0f;
    const float safe = car.SafePower(0);
    EXPECT_NEAR(safe, 1.15f, 1e-6f);
    // At the safe power it decays as it does below it.
    cRailCar at = car;
    at.Step(safe, 0);
    EXPECT_NEAR(at.m_SpinOut, 1.0f - 1.8f / 30.0f, 1e-6f);
    cRailCar below = car;
    below.Step(0.5f, 0);
    EXPECT_NEAR(below.m_SpinOut, at.m_SpinOut, 1e-6f);
    // Above it, it only grows, though it is below its maximum.
    cRailCar above = car;
    above.Step(safe + 0.3f, 0);
    EXPECT_NEAR(above.m_SpinOut, 1.01f, 1e-5f);
    EXPECT_EQ(above.m_WheelState, eWS_Normal);
    // Past the maximum it is held there and the wheels spin until it has decayed to nothing.
    cRailCar spun = Pump(car, 6.0f, 0, 20);
    EXPECT_EQ(spun.m_SpinOut, kMaxSpinOut[0]);
    EXPECT_EQ(spun.m_WheelState, eWS_SpinningOut);
    spun = Pump(spun, 0.0f, 0, 33);
    EXPECT_EQ(spun.m_WheelState, eWS_SpinningOut);
    spun = Pump(spun, 0.0f, 0, 1);
    EXPECT_EQ(spun.m_SpinOut, 0.0f);
    EXPECT_EQ(spun.m_WheelState, eWS_Normal);
}

TEST(NearestRailroadCar, FullSpinOutMovesAtTheWealthsPenalty) {
    for (const std::int32_t wealth : {0, 1, 2, 3}) {
        SCOPED_TRACE(wealth);
        cRailCar car;
        car.m_Speed = 600.0f;
        car.m_SpinOut = kMaxSpinOut[wealth];
        const float before = car.m_DistanceTravelled;
        const float effective = car.Step(10.0f, wealth);
        EXPECT_NEAR(effective, kSpinOutPenalty[wealth] * car.m_Speed, 1e-3f);
        EXPECT_NEAR(car.m_DistanceTravelled - before, effective / 30.0f, 1e-4f);
    }
    EXPECT_EQ(kSpinOutPenalty[0], 0.15f);
    EXPECT_EQ(kSpinOutPenalty[3], 0.3f);
    // Halfway between three quarters and full, the factor is halfway to the penalty.
    cRailCar car;
    car.m_Speed = 750.0f;
    car.m_SpinOut = 1.74f;  // 1.75 after a step 0.3 over the safe power
    EXPECT_NEAR(car.Step(2.0f, 3) / car.m_Speed, 0.65f, 1e-3f);
}

TEST(NearestRailroadCar, SpeedApproachesTheTargetAndArrivalKeepsTheSecondsLeft) {
    cRailCar car;
    car.Step(0.6f, 2);  // the safe power at a standstill: full speed wanted
    EXPECT_NEAR(car.m_Speed, 200.0f / 30.0f, 1e-4f);
    EXPECT_EQ(Pump(cRailCar{}, 0.0f, 2, 5).m_Speed, 0.0f);
    car = cRailCar{};
    car.m_Speed = 750.0f;
    car.m_DistanceTravelled = kStation - 10.0f;
    car.m_TimeBonus = 12.5f;
    car.Step(1.7f, 2);
    EXPECT_EQ(car.m_CarState, eCS_SpeedingAway);
    EXPECT_EQ(car.m_TimeCrossedLine, 12.5f);
    EXPECT_EQ(car.m_CameraDistance, kStation);
    EXPECT_EQ(car.Step(1.7f, 2), 0.0f) << "no rolling once past the station";
    car = Pump(car, 0.0f, 2, 60);
    EXPECT_TRUE(car.m_IsCompleted);
    EXPECT_EQ(car.m_CarState, NearestRailroad::eCS_Offscreen);
    EXPECT_EQ(car.m_DistanceTravelled, kOffscreen);
}

TEST(NearestRailroadCar, StrainSparksAndRumbleFollowTheSpinOut) {
    struct Case {
        float spinOut, power;
        std::int32_t strain, sparks;
        bool warning, rumble;
    };
    const Case cases[] = {
        {0.0f, 0.45f, 0, 0, false, false}, {0.0f, 0.46f, 1, 0, false, false}, {0.5f, 0.0f, 1, 0, false, false},
        {0.6f, 0.0f, 2, 0, false, false},  {1.2f, 0.0f, 2, 1, false, true},   {1.6f, 0.0f, 2, 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spinOut);
        cRailCar car;
        car.m_SpinOut = c.spinOut;
        const cStrain strain = car.Strain(c.power, 1);
        EXPECT_EQ(strain.mStrain, c.strain);
        EXPECT_EQ(strain.mSparks, c.sparks);
        EXPECT_EQ(strain.mShowWarning, c.warning);
        EXPECT_EQ(strain.mRumble, c.rumble);
        car.m_CarState = eCS_SpeedingAway;
        EXPECT_FALSE(car.Strain(c.power, 1).mRumble);
    }
}

TEST(NearestRailroadResults, ArrivalsBySecondsLeftThenTheRestByDistanceNotTravelled) {
    struct Case {
        std::vector<cRailResult> results;
        std::vector<std::uint32_t> order;
    };
    const Case cases[] = {
        // Same step: more time left first, equal times the higher index first.
        {{{0, 20.0f, 11000.0f}, {1, 30.0f, 10500.0f}, {2, 20.0f, 10100.0f}}, {1, 2, 0}},
        // Arriving at exactly 0 s left is not arriving; of those who did not, the shorter distance ranks ahead.
        {{{0, 0.0f, 10200.0f}, {1, 0.0f, 4000.0f}, {2, 0.5f, 10000.0f}, {3, 0.0f, 4000.0f}}, {2, 3, 1, 0}},
    };
    for (const Case& c : cases) {
        for (std::uint32_t rank = 0; rank < c.order.size(); ++rank) {
            EXPECT_EQ(RankOf(c.order[rank], c.results.data(), static_cast<std::uint32_t>(c.results.size())), rank);
        }
    }
    EXPECT_FALSE(IsWealth(-1));
    EXPECT_FALSE(IsWealth(4));
}

TEST(NearestRailroadResults, UnusableRecordedPowerIsNone) {
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f}) {
        EXPECT_EQ(PlayablePower(bad), 0.0f) << bad;
    }
    EXPECT_EQ(PlayablePower(1.25f), 1.25f);
    // A car fed what is left keeps a distance that ranks.
    cRailCar car;
    car.Step(PlayablePower(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(car.m_DistanceTravelled, 0.0f);
}

}  // namespace
