/*
 * Checks the train's movement and scoring by placing a cTrain in a chosen state, calling Step for
 * one or more ticks and reading both the returned events and the train's own fields. Nothing is
 * loaded or drawn. Each section is 6000 long with its station 4000 in, and the train carries the
 * number of sections passed, the last station counted and the number of stops from one tick to the
 * next. A stop counts when the train comes to rest inside the zone of its current section's
 * station and that station has not been counted before; the fourth such stop finishes the ride.
 */
#include <gtest/gtest.h>

#include "game/minigames/trainride/trainride_rules.h"

namespace {

using namespace TrainRide;

// The first value is the throttle from 0 to 1, the second the brake.
constexpr cControls kBrake{0.0f, true};
constexpr cControls kDrive{1.0f, false};

// A train about to come to rest with its scroll position at x.
cTrain RollingTo(const float x, const std::uint16_t sectionsPassed = 0) {
    cTrain train;
    train.mrWorldX = x;
    // The scroll position trails the player's position by one step, so both are set to x;
    // otherwise the stop would be judged somewhere else.
    train.mrPlayerX = x;
    // One braking tick takes this to 0.15 - 0.1 = 0.05 and then scales it down, to 0.045 for the
    // richest. That is slow enough to count as rest.
    train.mrVelocity = 0.15f;
    train.mu16NumStationsPassed = sectionsPassed;
    return train;
}

TEST(TrainRideRules, StopCountsOnlyWithinTheWealthsZone) {
    const struct {
        eMiniGameWealth wealth;
        float x;
        // The zone lies around 4000 and leaves out its own ends: it reaches 153 either way for the
        // richest, 178 for the average and 203 for the poor. At 4152.9 the distance is 152.9 and
        // counts; at 4153.0 it is 153 and does not.
        bool counts;
    } cases[] = {
        {eMiniGameWealth_Richest, 4152.9f, true},  {eMiniGameWealth_Richest, 3847.1f, true},
        {eMiniGameWealth_Richest, 4153.0f, false}, {eMiniGameWealth_Richest, 3847.0f, false},
        {eMiniGameWealth_Poor, 4202.9f, true},     {eMiniGameWealth_Poor, 3797.1f, true},
        {eMiniGameWealth_Poor, 4203.0f, false},    {eMiniGameWealth_Average, 4177.9f, true},
        {eMiniGameWealth_Average, 4178.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "wealth " << c.wealth << " at " << c.x);
        cTrain train = RollingTo(c.x);
        const cTrainEvents events = train.Step(kBrake, c.wealth);
        EXPECT_TRUE(events.mbStopped);
        EXPECT_EQ(events.mbStopCounted, c.counts);
        EXPECT_EQ(train.mu8NumStationsStoppedAt, c.counts ? 1 : 0);
        // Station 0 is a real station, so "none yet" needs a value of its own, kNoStation.
        EXPECT_EQ(train.mu16LastStationStoppedAt, c.counts ? 0 : kNoStation);
        // Counted or not, the train is at rest and sets off again from 0.
        EXPECT_EQ(train.mrVelocity, 0.0f);
        train.Step(kDrive, c.wealth);
        EXPECT_EQ(train.mrVelocity, 2.0f);
    }
}

TEST(TrainRideRules, StationCountsOnceAndLaterSectionsHaveTheirOwn) {
    cTrain train = RollingTo(4000.0f);
    EXPECT_TRUE(train.Step(kBrake, eMiniGameWealth_Rich).mbStopCounted);
    for (int tick = 0; tick < 3; ++tick) {  // held on the brake at rest
        const cTrainEvents events = train.Step(kBrake, eMiniGameWealth_Rich);
        EXPECT_TRUE(events.mbStopped);
        EXPECT_FALSE(events.mbStopCounted);
    }
    train.Step(kDrive, eMiniGameWealth_Rich);
    // The train has moved on only slightly and is still inside the zone, so this second stop is
    // refused because station 0 was already counted, not because of its position.
    train.mrVelocity = 0.15f;
    EXPECT_FALSE(train.Step(kBrake, eMiniGameWealth_Rich).mbStopCounted);
    EXPECT_EQ(train.mu8NumStationsStoppedAt, 1);

    // Three more sections' stations finish the ride.
    for (std::uint16_t section = 1; section <= 3; ++section) {
        cTrain next = RollingTo(4000.0f + 6000.0f * section, section);
        // Each round starts with a new train, so the last station and the number of stops are
        // carried over by hand. With one stop from above, section 3 brings the fourth and finishes
        // the ride.
        next.mu16LastStationStoppedAt = train.mu16LastStationStoppedAt;
        next.mu8NumStationsStoppedAt = train.mu8NumStationsStoppedAt;
        const cTrainEvents events = next.Step(kBrake, eMiniGameWealth_Rich);
        EXPECT_TRUE(events.mbStopCounted);
        EXPECT_EQ(events.mbFinished, section == 3);
        train = next;
    }
}

TEST(TrainRideRules, ThrottleFollowsTheTilt) {
    const struct {
        float z;
        float gain;
        bool brakes;
    } cases[] = {
        {0.0f, 2.0f, false}, {0.5f, 2.0f, false}, {-0.35f, 1.0f, false}, {-0.7f, 0.0f, false}, {-0.71f, 0.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        const cControls controls = ReadTilt(cVector(0.0f, 0.0f, c.z));
        EXPECT_EQ(controls.mbBraking, c.brakes);
        if (!c.brakes) {
            cTrain train;
            train.Step(controls, eMiniGameWealth_Average);
            EXPECT_NEAR(train.mrVelocity, c.gain, 1e-5f);
        }
    }
    cTrain train;
    // At 2 per tick the train would reach 120 after 60 ticks; the speed stops rising at 100, which
    // it meets on the 50th.
    for (int tick = 0; tick < 60; ++tick) {
        train.Step(kDrive, eMiniGameWealth_Average);
    }
    EXPECT_EQ(train.mrVelocity, 100.0f);
    // Braking takes off 0.1 and then the wealth's share.
    train.Step(kBrake, eMiniGameWealth_Richest);
    // The order matters: (100 - 0.1) * 0.9 is 89.91, while scaling first would give 89.9, outside
    // the tolerance.
    EXPECT_NEAR(train.mrVelocity, 99.9f * 0.90f, 1e-3f);
}

TEST(TrainRideRules, OvershootingMovesTheStationToTheNextSection) {
    cTrain train;
    // The scroll position takes the player's position from before the tick. The first step
    // therefore ends at 5990, short of the boundary at 6000, although the player is already at
    // 6090; the section changes one tick later.
    train.mrPlayerX = 5990.0f;
    train.mrVelocity = 100.0f;
    EXPECT_FALSE(train.Step(kDrive, eMiniGameWealth_Poor).mbSectionPassed);  // scroll at 5990
    EXPECT_TRUE(train.Step(kDrive, eMiniGameWealth_Poor).mbSectionPassed);   // scroll at 6090
    EXPECT_EQ(train.mu16NumStationsPassed, 1);
    // Objects on the strip are placed at the negative of the scroll position that reaches them, so
    // the second station, at 4000 + 6000, is at -10000.
    EXPECT_EQ(StationX(1), -10000.0f);
    // Signs stand 593.333 apart starting at 440, and each section passed moves them on by 6000:
    // sign 2 in section 1 is at about -7626.67.
    EXPECT_NEAR(MileSignX(2, 1), -(593.333f * 2 + 440.0f) - 6000.0f, 1e-3f);
    // The old station no longer counts; the next one does.
    EXPECT_FALSE(RollingTo(4000.0f, 1).InStation(eMiniGameWealth_Poor));
    EXPECT_TRUE(RollingTo(10000.0f, 1).InStation(eMiniGameWealth_Poor));
}

}  // namespace
