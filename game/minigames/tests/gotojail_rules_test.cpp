/*
 * Checks the chase's rules on their own, with no screen, package or recording. Free functions are
 * called with fixed inputs, while bare cRunner and cJailer objects are stepped tick by tick and
 * their fields read after each step. Obstacles have negative positions and the runner's distance
 * grows upwards, so an obstacle at -1000 is met at distance 1000. Only the placement test touches
 * shared state, the random table's position, which it puts back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/maths/rand_table.h"
#include "game/minigames/gotojail/gotojail_rules.h"

namespace {

using namespace GoToJail;

TEST(GoToJailRules, ObstaclesAreApartAndOnTheRoute) {
    const std::uint32_t saved = RandTablePos;
    for (std::uint32_t seed = 0; seed < 1024; seed += 7) {
        RandTablePos = seed;
        float u[3] = {};
        PlaceObstacles(kWinX, 3, u);
        for (int k = 0; k < 3; ++k) {
            // The limits are -2946 and -399, a span of 2547. A draw of 0.5 gives 1273.5 - 2946 =
            // -1672.5, cut towards zero to -1672.
            EXPECT_GE(u[k], 200.0f - 3146.0f) << seed;
            EXPECT_LE(u[k], -399.0f) << seed;
            EXPECT_EQ(u[k], std::trunc(u[k]));
            EXPECT_TRUE(IsRoutePosition(kWinX, cVector(u[k], kObstacleY, kObstacleZ)));
            // Compares with the earlier obstacles only, so each pair is measured once whatever
            // order they were placed in.
            for (int j = 0; j < k; ++j) {
                EXPECT_GE(std::fabs(u[k] - u[j]), 180.0f) << seed;
            }
        }
    }
    // The first obstacle takes the first draw as it comes.
    RandTablePos = 5;
    float one = 0.0f;
    PlaceObstacles(kWinX, 1, &one);
    EXPECT_EQ(one, std::trunc(2547.0f * Rand01Table[5] - 2946.0f));
    // A lone obstacle has no neighbour to keep away from, so exactly one draw is used up.
    EXPECT_EQ(RandTablePos, 6u);
    RandTablePos = saved;
}

TEST(GoToJailRules, RecordedPositionsOffTheRouteAreRefused) {
    // Both ends belong to the route, and one unit past either is refused. NaN has its own case
    // because each ordered comparison with it is false: a check for "too low or too high" would
    // let it through.
    const struct {
        cVector position;
        bool valid;
    } cases[] = {
        {{-2946.0f, 130.0f, 80.0f}, true},    {{-399.0f, 130.0f, 80.0f}, true},   {{-398.0f, 130.0f, 80.0f}, false},
        {{-2947.0f, 130.0f, 80.0f}, false},   {{NAN, 130.0f, 80.0f}, false},      {{-1000.0f, 1e9f, 80.0f}, false},
        {{-1000.0f, 130.0f, -200.0f}, false}, {{INFINITY, 130.0f, 80.0f}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsRoutePosition(kWinX, c.position), c.valid) << c.position.x << " " << c.position.y;
    }
}

TEST(GoToJailRules, JumpTopsAt55AndClearsObstaclesFrom37) {
    cRunner runner;
    std::vector<float> heights;
    EXPECT_TRUE(runner.Step(true, 84.0f).mbJumped);
    heights.push_back(runner.mrHeight);
    bool landed = false;
    // The cap of 40 ticks keeps a runner who never lands from hanging the test. The button is
    // released after ten ticks, so touching down cannot start a second jump.
    for (int tick = 0; tick < 40 && !landed; ++tick) {
        const cRunnerEvents events = runner.Step(tick < 10, 84.0f);  // held at first: no jump in the air
        EXPECT_FALSE(events.mbJumped);
        landed = events.mbLanded;
        heights.push_back(runner.mrHeight);
    }
    EXPECT_TRUE(landed);
    EXPECT_EQ(*std::max_element(heights.begin(), heights.end()), 55.0f);
    EXPECT_EQ(heights[9], 55.0f);  // 10 + 9 + ... + 1
    EXPECT_EQ(heights.back(), 0.0f);
    EXPECT_EQ(runner.mrVelocityY, 0.0f);

    // Over an obstacle at u = -1000: its half width is 30 along the route.
    const struct {
        // The reach is strict on both axes: 1030 is exactly 30 away and misses, 1029.9 hits, and
        // height 37 already clears.
        float x;
        float height;
        bool hit;
    } cases[] = {{1000.0f, 0.0f, true},  {1000.0f, 36.9f, true}, {1000.0f, 37.0f, false},
                 {1029.9f, 10.0f, true}, {1030.0f, 0.0f, false}, {970.0f, 0.0f, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(HitsObstacle(-1000.0f, c.x, c.height), c.hit) << c.x << " " << c.height;
    }
}

TEST(GoToJailRules, ShakesAddSpeedUpToTheWealthsLimit) {
    cRunner runner;
    // No Step runs between these shakes, so the acceleration read here comes from Shake alone.
    runner.Shake(cVector(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(runner.mrAcceleration, 0.0f);  // no earlier change to turn from
    runner.Shake(cVector(-1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(runner.mrAcceleration, 0.36f);  // turned: 0.3 × 1.2 × |delta|
    runner.Shake(cVector(-1.1f, 0.0f, 0.0f));       // too small a change
    EXPECT_FLOAT_EQ(runner.mrAcceleration, 0.36f);

    // Steady shaking: the speed stays under the limit of each wealth.
    for (const float limit : karPlayerMaxSpeed) {
        cRunner shaken;
        float previous = 0.0f;
        for (int tick = 0; tick < 3000; ++tick) {
            // Swings from 2 to -2 and back, so from the second tick on each shake is a full turn.
            shaken.Shake(cVector(tick % 2 == 0 ? 2.0f : -2.0f, 0.0f, 0.0f));
            shaken.Step(false, limit);
            EXPECT_LT(shaken.mrVelocityX, limit);
            previous = shaken.mrVelocityX;
        }
        // A runner who never moved would also stay under the limit, so some speed must be left at
        // the end.
        EXPECT_GT(previous, 0.0f);
    }
}

TEST(GoToJailRules, PolicemanSprintsWhenFarBehind) {
    cRunner runner;
    runner.mrX = 700.0f;
    runner.mrVelocityX = 20.0f;
    cJailer jailer;
    jailer.Step(runner, kWinX);
    EXPECT_TRUE(jailer.mbCatchingUp);  // 700 - 20 + 300 > 292
    int ticks = 0;
    // The runner is never stepped, so only the policeman closes the gap. The sprint starts above
    // 292 but ends below 175.2, which keeps it from flickering at one threshold.
    while (jailer.mbCatchingUp && ticks < 100) {
        jailer.Step(runner, kWinX);
        ++ticks;
    }
    EXPECT_LT(runner.mrX - runner.mrVelocityX - jailer.mrX, 175.2f);

    cRunner near;
    // The gap is 99 + 300 = 399, enough for a sprint, so only the runner's distance holds it back.
    near.mrX = 99.0f;
    cJailer calm;
    calm.mrX = -300.0f;
    calm.Step(near, kWinX);
    EXPECT_FALSE(calm.mbCatchingUp);          // not before 100 along the route
    EXPECT_FLOAT_EQ(calm.mrVelocity, 0.96f);  // (0 + 1.2 × limit / limit) × 0.8
}

TEST(GoToJailRules, ScrollStopsWithTheSafeHouseOnScreen) {
    EXPECT_NEAR(ScrollLimit(kWinX, 1280.0f), 2480.9f, 0.05f);
    EXPECT_NEAR(ScrollLimit(kWinX, 960.0f), 2660.7f, 0.05f);
}

TEST(GoToJailRules, CaughtRankBehindAllEscapers) {
    // Finishes as they come: player, time, escaped; with the rank each gets.
    struct Finish {
        std::uint32_t player;
        std::int32_t time;
        bool escaped;
        std::uint32_t rank;
    };
    struct Case {
        const char* name;
        std::vector<Finish> finishes;
    };
    const Case cases[] = {
        {"caught first ranks last", {{2, 100, false, 3}, {0, 200, true, 0}, {1, 300, true, 1}, {3, 400, false, 2}}},
        {"later catch ranks higher", {{0, 100, false, 3}, {1, 200, false, 2}, {2, 300, false, 1}, {3, 400, true, 0}}},
        // Finishes of one frame are taken in player order.
        {"same frame", {{0, 100, true, 0}, {1, 100, true, 1}, {2, 100, false, 3}, {3, 100, false, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<cFinish> finished;
        std::uint32_t running = 4;
        for (const Finish& f : c.finishes) {
            // Whoever finishes no longer counts as running. A caught player's rank is those still
            // running plus those already escaped: with one running and two escaped it is 3.
            --running;
            finished.push_back({f.time, f.player, f.escaped});
            // RankOf gets a copy, so whatever it does to the list cannot disturb the order of
            // arrival kept for the next finish.
            std::vector<cFinish> list = finished;
            EXPECT_EQ(RankOf(f.player, list.data(), static_cast<std::uint32_t>(list.size()), running), f.rank)
                << "player " << f.player;
        }
    }
}

}  // namespace
