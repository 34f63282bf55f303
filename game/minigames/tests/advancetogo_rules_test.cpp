/*
 * Checks the truck race's rules on their own, with no game running: road layout, collisions, a
 * truck's motion, warnings, shared obstacle images and ranking. Tests fill an array of rows by
 * hand or from the random table, pass it to the rule functions or to a truck's Step with a chosen
 * steering and time, and then read the fields back. Time is handed in as ticks, 3000 to the
 * second, so results do not hang on a real clock. The random table's position is global, and the
 * layout test that moves it puts it back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/maths/rand_table.h"
#include "game/minigames/advancetogo/advancetogo_rules.h"

namespace {

using namespace AdvanceToGo;

constexpr float kPi = 3.14159265f;

TEST(AdvanceToGoRules, GeneratedRoadsHoldTheWealthsObstaclesAtMostTwoARow) {
    // Saved because the whole test program shares it. The checks below are EXPECTs, which carry on
    // after a failure, so the restore at the end is still reached.
    const std::uint32_t saved = RandTablePos;
    for (std::int32_t wealth = eMiniGameWealth_Richest; wealth <= eMiniGameWealth_Poor; ++wealth) {
        for (std::uint32_t seed = 0; seed < 1024; seed += 97) {
            RandTablePos = seed;
            cObstacleRow rows[kNumRows];
            CreateObstacleLayout(wealth, rows);
            // 19 swaps in each half, then a kind and a lane for each obstacle placed.
            EXPECT_EQ(RandTablePos - seed, 38u + 2u * static_cast<std::uint32_t>(kNumObstacles[wealth]));
            std::int32_t placed = 0;
            for (std::int32_t n = 0; n < kNumRows; ++n) {
                // Rows are evenly spaced with a gap at both ends: row 0 stands at 20000 / 21,
                // about 952, and row 19 at about 19048.
                EXPECT_FLOAT_EQ(rows[n].m_ObstacleDist, 20000.0f * static_cast<float>(n + 1) / 21.0f);
                std::int32_t inRow = 0;
                for (const std::int32_t type : rows[n].m_ObstacleType) {
                    EXPECT_GE(type, -1);
                    EXPECT_LT(type, kNumKinds);
                    inRow += type != -1 ? 1 : 0;
                }
                EXPECT_LE(inRow, 2) << "row " << n << " keeps a free lane";
                placed += inRow;
            }
            EXPECT_EQ(placed, kNumObstacles[wealth]) << "wealth " << wealth << " seed " << seed;
            EXPECT_TRUE(IsValidLayout(wealth, rows));
        }
    }
    RandTablePos = saved;
}

TEST(AdvanceToGoRules, RecordedRoadsThatCannotBeDrivenAreRefused) {
    // Cases break one thing at a time, so a refusal has one cause. The infinite distance sits
    // beside an empty lane, -1, which shows that the distance is checked even where that lane
    // holds nothing.
    const struct {
        const char* what;
        std::int32_t wealth;
        std::int32_t row;
        float dist;
        std::int32_t type;
    } cases[] = {
        {"kind past drains", 2, 3, 1000.0f, 3},    {"kind below empty", 2, 0, 1000.0f, -2},
        {"kind far out", 2, 19, 1000.0f, 1 << 30}, {"distance not a number", 2, 5, NAN, 0},
        {"distance infinite", 2, 5, INFINITY, -1}, {"wealth below", -1, 0, 1000.0f, 0},
        {"wealth above", 4, 0, 1000.0f, 0},
    };
    for (const auto& c : cases) {
        cObstacleRow rows[kNumRows];
        ResetRows(rows);
        rows[c.row].m_ObstacleDist = c.dist;
        rows[c.row].m_ObstacleType[1] = c.type;
        EXPECT_FALSE(IsValidLayout(c.wealth, rows)) << c.what;
    }
    cObstacleRow rows[kNumRows];
    ResetRows(rows);
    rows[0].m_ObstacleType[2] = 2;
    EXPECT_TRUE(IsValidLayout(eMiniGameWealth_Rich, rows));
}

// The truck's x is scaled by 89, so -80 / 89 stands on the lane centre at -80. A hit needs less
// than 50 both along and across the road: 951 is 49 short of the row at 1000 and hits, 950 is 50
// short and misses. Across, 31 is 49 from the lane at 80 and hits, while 30 is 50 away and misses.
TEST(AdvanceToGoRules, TrucksHitWhatIsStrictlyWithinFiftyOfThem) {
    cObstacleRow rows[kNumRows];
    ResetRows(rows);
    rows[0].m_ObstacleDist = 1000.0f;
    rows[0].m_ObstacleType[0] = 2;  // lane centre -80
    rows[0].m_ObstacleType[2] = 1;  // lane centre 80
    const struct {
        float d;
        float x;
        std::int32_t kind;
    } cases[] = {
        {1000.0f, -80.0f / 89.0f, 2}, {951.0f, 80.0f / 89.0f, 1},  {950.0f, 80.0f / 89.0f, -1},  {1049.0f, -1.0f, 2},
        {1000.0f, 0.0f, -1},          {1000.0f, 31.0f / 89.0f, 1}, {1000.0f, 30.0f / 89.0f, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HitObstacleKind(rows, c.d, c.x), c.kind) << c.d << " " << c.x;
    }
}

TEST(AdvanceToGoRules, AHitSpinsTheTruckTowardsItsSteeringForOneSecond) {
    cObstacleRow rows[kNumRows];
    ResetRows(rows);
    rows[0].m_ObstacleDist = 500.0f;
    // Kind 0 fills all the lanes of the row, so the truck hits it wherever its steering has put
    // it.
    for (std::int32_t& type : rows[0].m_ObstacleType) {
        type = 0;
    }
    const struct {
        float steering;
        CarState spin;
        float sign;
    } cases[] = {{0.5f, eCS_SpinningOutClockwise, 1.0f},
                 {0.0f, eCS_SpinningOutClockwise, 1.0f},
                 {-0.5f, eCS_SpinningOutAnticlockwise, -1.0f}};
    for (const auto& c : cases) {
        cTruck truck;
        truck.m_DistanceTravelled = 480.0f;
        truck.m_Speed = 300.0f;
        truck.m_XVel = c.steering;  // the steering of the step before
        const cTruckStep hit = truck.Step(rows, eMiniGameWealth_Poor, c.steering, cTime(150));
        EXPECT_EQ(hit.mHitKind, 0);
        EXPECT_EQ(truck.m_CarState, c.spin) << c.steering;
        EXPECT_EQ(truck.m_Speed, 150.0f) << "spinning at low speed";
        // 750 ticks turn the truck half a circle. At that rate the whole second holds two full
        // turns, so setting the rotation back to 0 at the end makes no visible jump.
        truck.Step(rows, eMiniGameWealth_Poor, c.steering, cTime(150 + 750));  // a quarter of a second
        EXPECT_NEAR(truck.mRotation, c.sign * kPi, 1e-4f);
        EXPECT_EQ(truck.m_CarState, c.spin) << "passes through obstacles while spinning";
        // The limit is strict: at exactly 3000 ticks the truck still spins, and at 3001 it drives
        // again.
        truck.Step(rows, eMiniGameWealth_Poor, c.steering, cTime(150 + 3000));
        EXPECT_EQ(truck.m_CarState, c.spin) << "one second is not yet over";
        const cTruckStep end = truck.Step(rows, eMiniGameWealth_Poor, c.steering, cTime(150 + 3001));
        EXPECT_TRUE(end.mSpinEnded);
        EXPECT_EQ(truck.m_CarState, eCS_Driving);
        EXPECT_EQ(truck.mRotation, 0.0f);
    }
}

TEST(AdvanceToGoRules, DrivingAcceleratesSteersAndScrapesTheEdges) {
    cObstacleRow rows[kNumRows];
    ResetRows(rows);
    cTruck truck;
    int steps = 0;
    // The bound of 1000 stops the loop if the top speed is not reached. From rest, 112 steps give
    // 746.7 and the 113th would give 753.3, so the exact 750 shows that the speed is capped.
    while (truck.m_Speed < 750.0f && steps < 1000) {
        truck.Step(rows, eMiniGameWealth_Richest, 0.0f, cTime(0));
        ++steps;
    }
    EXPECT_EQ(steps, 113) << "200 / 30 a step, without overshooting";
    EXPECT_EQ(truck.m_Speed, 750.0f);

    // Below 480 the steering fades in with the speed.
    cTruck slow;
    // 240 is half of 480, so steering of 1 counts as 0.5. The exact half shows that the speed from
    // before this step's acceleration is used.
    slow.m_Speed = 240.0f;
    slow.Step(rows, eMiniGameWealth_Poor, 1.0f, cTime(0));
    EXPECT_FLOAT_EQ(slow.m_XVel, 0.5f);
    EXPECT_GT(slow.mRotation, 0.0f);

    // Pushed against the left edge: no lateral speed, no turning penalty, sparks and scrape on that side.
    for (int i = 0; i < 30; ++i) {
        truck.Step(rows, eMiniGameWealth_Richest, -1.0f, cTime(0));
    }
    EXPECT_EQ(truck.m_XPos, -1.0f);
    EXPECT_EQ(truck.m_XVel, 0.0f);
    EXPECT_EQ(truck.m_Speed, 750.0f);
    EXPECT_EQ(truck.Sparks(), eSS_Left);
    // One step at 0.3 leaves the edge but not the outer tenth of the road, so the sparks go on,
    // and moving sideways costs speed again.
    truck.Step(rows, eMiniGameWealth_Richest, 0.3f, cTime(0));
    EXPECT_EQ(truck.Sparks(), eSS_Left) << "still beyond 0.9";
    EXPECT_LT(truck.m_Speed, 750.0f) << "steering costs speed";
    for (int i = 0; i < 60; ++i) {
        truck.Step(rows, eMiniGameWealth_Richest, 1.0f, cTime(0));
    }
    EXPECT_EQ(truck.Sparks(), eSS_Right);

    // Steering from a recording beyond its range is held to it.
    for (const float bad : {NAN, INFINITY, -1e30f}) {
        cTruck t;
        // 600 is above the 480 where steering stops fading in, so a low speed cannot hide a
        // steering value that was not limited.
        t.m_Speed = 600.0f;
        t.Step(rows, eMiniGameWealth_Poor, bad, cTime(0));
        EXPECT_TRUE(std::isfinite(t.m_XPos));
        EXPECT_LE(std::fabs(t.m_XVel), 1.0f);
    }
}

TEST(AdvanceToGoRules, CrossingTheLineThenDrivingOffTheStrip) {
    cObstacleRow rows[kNumRows];
    ResetRows(rows);
    cTruck truck;
    truck.m_DistanceTravelled = 19990.0f;
    truck.m_Speed = 600.0f;
    truck.Step(rows, eMiniGameWealth_Poor, 0.0f, cTime(1234));
    EXPECT_EQ(truck.m_CarState, eCS_SpeedingAway);
    EXPECT_EQ(truck.m_TimeCrossedLine.mTicks, 1234);
    EXPECT_EQ(truck.m_CameraDistance, 20000.0f) << "the view stops at the line";
    EXPECT_FALSE(truck.m_IsCompleted);
    int steps = 0;
    // These steps carry a later time, 2000. The crossing time still being 1234 at the end shows
    // that it is recorded once, on crossing.
    while (!truck.m_IsCompleted && steps < 1000) {
        const float before = truck.m_Speed;
        truck.Step(rows, eMiniGameWealth_Poor, 1.0f, cTime(2000));
        // Past the line the speed may rise by 500 / 30, about 16.7, a step. The last step drops it
        // to 0, which this upper bound also lets through.
        EXPECT_LE(truck.m_Speed - before, 50.0f / 3.0f + 1e-3f);
        ++steps;
    }
    EXPECT_EQ(truck.m_CarState, eCS_Offscreen);
    EXPECT_EQ(truck.m_DistanceTravelled, 21000.0f);
    EXPECT_EQ(truck.m_Speed, 0.0f);
    EXPECT_EQ(truck.m_TimeCrossedLine.mTicks, 1234);
}

// A warning is due when a driving truck at 200 or faster has the next row 600 to 1000 ahead, both
// ends included: 600 and 1000 are due, 599 and 1001 are not. No obstacle is placed here, so the
// row's distance alone decides.
TEST(AdvanceToGoRules, WarningsComeAtSpeedAndBlink) {
    cObstacleRow rows[kNumRows];
    ResetRows(rows);
    const struct {
        CarState state;
        float speed;
        float distance;
        bool due;
    } cases[] = {
        {eCS_Driving, 200.0f, rows[0].m_ObstacleDist - 600.0f, true},
        {eCS_Driving, 200.0f, rows[0].m_ObstacleDist - 1000.0f, true},
        {eCS_Driving, 199.0f, rows[0].m_ObstacleDist - 800.0f, false},
        {eCS_Driving, 500.0f, rows[0].m_ObstacleDist - 599.0f, false},
        {eCS_Driving, 500.0f, rows[0].m_ObstacleDist - 1001.0f, false},
        {eCS_SpinningOutClockwise, 500.0f, rows[0].m_ObstacleDist - 800.0f, false},
        {eCS_Driving, 500.0f, rows[19].m_ObstacleDist + 1.0f, false},  // no row ahead
    };
    for (const auto& c : cases) {
        cTruck truck;
        truck.m_CarState = c.state;
        truck.m_Speed = c.speed;
        truck.m_DistanceTravelled = c.distance;
        truck.m_CameraDistance = c.distance;
        EXPECT_EQ(IsWarningDue(rows, truck), c.due) << c.speed << " " << c.distance;
    }
    // The samples fit a cycle of 0.3 that is lit in its first half: 0.35 is 0.05 into the second
    // cycle and lit, 0.5 is 0.2 into it and dark.
    const struct {
        float t;
        bool lit;
    } blink[] = {{0.0f, true}, {0.1f, true}, {0.2f, false}, {0.35f, true}, {0.5f, false}, {0.62f, true}};
    for (const auto& b : blink) {
        EXPECT_EQ(IsWarningLit(b.t), b.lit) << b.t;
    }
}

TEST(AdvanceToGoRules, FiveImagesAKindServeTheRowsInView) {
    cObstacleRow rows[kNumRows];
    ResetRows(rows);
    for (std::int32_t n = 0; n < 7; ++n) {  // seven barrels within 700
        rows[n].m_ObstacleDist = 100.0f * static_cast<float>(n);
        rows[n].m_ObstacleType[1] = 1;
    }
    // Slots are grouped by kind, so barrels, kind 1, begin at slot kImagesPerKind and skid
    // patches, kind 0, at slot 0. A slot records the row and lane it shows, with row -1 when it is
    // free.
    cImagePool pool;
    pool.Reset(rows);
    pool.Update(rows, 0.0f);
    for (std::int32_t i = 0; i < kImagesPerKind; ++i) {
        EXPECT_EQ(pool.m_ObstacleBlueprintRow[kImagesPerKind + i], i);
        EXPECT_EQ(pool.m_ObstacleBlueprintLane[kImagesPerKind + i], 1);
    }
    EXPECT_FALSE(rows[5].m_ObstacleHasImage[1]) << "no image free for a sixth barrel";
    EXPECT_EQ(pool.m_ObstacleBlueprintRow[0], -1) << "no skid patch in view";
    // Moving on, the rows behind the band give their images to the ones still waiting.
    pool.Update(rows, 821.0f);
    // Seen from 821, rows 0 and 1 lie 821 and 721 behind and give up their slots, while row 2, 621
    // behind, keeps its own. Rows 5 and 6 take the freed slots in the same update, so freeing must
    // come before handing out.
    EXPECT_EQ(pool.m_ObstacleBlueprintRow[kImagesPerKind + 0], 5);
    EXPECT_EQ(pool.m_ObstacleBlueprintRow[kImagesPerKind + 1], 6);
    EXPECT_EQ(pool.m_ObstacleBlueprintRow[kImagesPerKind + 2], 2);
    EXPECT_FALSE(rows[0].m_ObstacleHasImage[1]);
    EXPECT_TRUE(rows[6].m_ObstacleHasImage[1]);
}

TEST(AdvanceToGoRules, ResultsGoByCrossingTimeThenDistanceAndTiesToTheHigherPlayer) {
    cTruck trucks[4];
    trucks[0].m_CarState = eCS_SpeedingAway;
    trucks[0].m_TimeCrossedLine = cTime(900);
    trucks[1].m_CarState = eCS_Offscreen;
    trucks[1].m_TimeCrossedLine = cTime(900);
    trucks[2].m_DistanceTravelled = 19999.0f;
    trucks[3].m_DistanceTravelled = 15000.0f;
    // Ranks count from 0. Trucks 0 and 1 both crossed at 900, so the tie goes to 1. Trucks 2 and 3
    // have not crossed and follow by distance, 19999 before 15000.
    const std::uint32_t expected[4] = {1, 0, 2, 3};
    for (std::uint32_t p = 0; p < 4; ++p) {
        cRaceEntry entries[4] = {{0, &trucks[0]}, {1, &trucks[1]}, {2, &trucks[2]}, {3, &trucks[3]}};
        EXPECT_EQ(RankOf(p, entries, 4, &CompareAdvanceToGoResults), expected[p]) << p;
    }
    trucks[1].m_TimeCrossedLine = cTime(600);
    cRaceEntry entries[4] = {{0, &trucks[0]}, {1, &trucks[1]}, {2, &trucks[2]}, {3, &trucks[3]}};
    EXPECT_EQ(RankOf(0, entries, 4, &CompareAdvanceToGoResults), 1u);

    EXPECT_STREQ(HornSampleFor(0), "car_hornlarge_N.dsp") << "the leader's horn is the largest";
    EXPECT_STREQ(HornSampleFor(3), "car_hornsmall_N.dsp");
    EXPECT_STREQ(HornSampleFor(7), "car_hornsmall_N.dsp");

    // Race positions go by distance alone.
    trucks[0].m_DistanceTravelled = 100.0f;
    trucks[1].m_DistanceTravelled = 100.0f;
    cRaceEntry race[2] = {{0, &trucks[0]}, {1, &trucks[1]}};
    EXPECT_EQ(RankOf(1, race, 2, &ComparePlayerPositions), 0u);
}

}  // namespace
