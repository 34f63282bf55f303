#include <gtest/gtest.h>

#include "game/minigames/gotohospital/gotohospital_rules.h"
#include "game/minigames/gotojail/gotojail_rules.h"

namespace {

using namespace GoToHospital;

TEST(GoToHospitalRules, AmbulanceSettlesSlowerAsTheRunnerGains) {
    // Settled, v = a and (a + 3)(H - a) = H a with H = 120 - 110 x / 3150: a = (sqrt(9 + 12 H) - 3) / 2.
    const struct {
        float playerX;
        float speed;
    } cases[] = {{0.0f, 17.533f}, {2000.0f, 10.858f}, {3150.0f, 4.179f}};
    for (const auto& c : cases) {
        cAmbulance ambulance;
        ambulance.mrX = 0.0f;
        float before = ambulance.mrX;
        for (int update = 0; update < 200; ++update) {
            ambulance.Drive(c.playerX);
            EXPECT_GT(ambulance.mrX, before);
            before = ambulance.mrX;
        }
        EXPECT_NEAR(ambulance.mrVelocity, c.speed, 0.002f) << c.playerX;
    }
}

TEST(GoToHospitalRules, CatchWithinReachAndLossPastTheHospital) {
    cAmbulance ambulance;
    ambulance.mrX = 1000.0f;
    EXPECT_TRUE(ambulance.Catches(872.0f));
    EXPECT_FALSE(ambulance.Catches(871.9f));
    ambulance.mrX = 3150.0f;
    EXPECT_FALSE(ambulance.ReachedHospital());
    ambulance.mrX = 3150.1f;
    EXPECT_TRUE(ambulance.ReachedHospital());
}

TEST(GoToHospitalRules, OnlyAReversalOfMoreThanASmallChangeAccelerates) {
    // The next reading after a first swing to x = 1 (a change of +1).
    const struct {
        float x;
        float gain;
    } cases[] = {
        {2.0f, 0.0f},            // the same direction again
        {0.5f, 0.36f * 0.5f},    // reversed, squared change 0.25: the reading's length counts
        {0.78f, 0.0f},           // reversed, squared change 0.0484: too small
        {0.77f, 0.36f * 0.77f},  // reversed, squared change 0.0529
        {0.0f, 0.0f},            // reversed onto a reading of length 0
    };
    for (const auto& c : cases) {
        GoToJail::cRunner runner;
        runner.Shake(cVector(1.0f, 0.0f, 0.0f));
        const float before = runner.mrAcceleration;
        runner.Shake(cVector(c.x, 0.0f, 0.0f));
        EXPECT_NEAR(runner.mrAcceleration - before, c.gain, 1e-6f) << c.x;
    }
}

TEST(GoToHospitalRules, TumbleTurnsThreeTimesThenStandsStraight) {
    for (const float step : {1.0f / 20.0f, 1.0f / 60.0f}) {
        SCOPED_TRACE(step);
        cTumble tumble;
        float left = kFallSeconds;
        EXPECT_EQ(tumble.Scale(left), 0.75f);
        int updates = 0;
        bool landed = false;
        while (!landed && updates < 1000) {
            landed = tumble.Turn(step);
            left -= step;
            ++updates;
        }
        ASSERT_TRUE(landed);
        // A turn counts once the angle passes 360 degrees: half a second of the fall each.
        const int perTurn = static_cast<int>(0.5f / step + 0.5f);
        EXPECT_GE(updates, 3 * perTurn);
        EXPECT_LE(updates, 3 * perTurn + 3);
        EXPECT_TRUE(tumble.Done());
        EXPECT_EQ(tumble.mrAngle, 0.0f);
        EXPECT_EQ(tumble.Scale(left), 1.0f);
        EXPECT_FALSE(tumble.Turn(step));
        EXPECT_EQ(tumble.mrAngle, 0.0f);
    }
    cTumble midway;
    EXPECT_FLOAT_EQ(midway.Scale(1.0f), 0.875f);
}

TEST(GoToHospitalRules, RunningLoopFollowsTheSpeed) {
    const struct {
        float v;
        float seconds;
    } cases[] = {{0.0f, 0.0f}, {-1.0f, 2.0f}, {0.084f * 84.0f, 1.0f}, {0.168f * 84.0f, 0.0f}, {20.0f, 0.1f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(RunLoopSeconds(c.v, 84.0f), c.seconds, 1e-5f) << c.v;
    }
    EXPECT_EQ(ScrollLimit(1280.0f), 3150.0f - 542.0f);
    EXPECT_EQ(ScrollLimit(960.0f), 3150.0f - 382.0f);
}

}  // namespace
