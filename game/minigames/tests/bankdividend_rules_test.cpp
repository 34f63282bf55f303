// The bank game's rules: bags by wealth, what a drag throws, the safe's catch, the computer player's aim
// and pause, and the finishing order.
#include <gtest/gtest.h>

#include <cmath>

#include "game/minigames/bankdividend/bankdividend_rules.h"

namespace {

using namespace BankDividend;

TEST(BankDividendRules, RicherPlayersHaveMoreBags) {
    const struct {
        eMiniGameWealth wealth;
        std::uint32_t bags;
    } cases[] = {{eMiniGameWealth_Richest, 6}, {eMiniGameWealth_Rich, 5}, {eMiniGameWealth_Average, 4},
                 {eMiniGameWealth_Poor, 3},    {eMiniGameWealth_NULL, 3}, {static_cast<eMiniGameWealth>(9), 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(NumBagsForWealth(c.wealth), c.bags) << c.wealth;
        EXPECT_FLOAT_EQ(SafeRadiusSquared(c.wealth), 6561.0f) << c.wealth;
    }
}

// Drags from a bag at the origin to a release point; y grows down the screen.
TEST(BankDividendRules, OnlyALongUpwardDragThrows) {
    const float tilt80 = 80.0f * 3.14159265f / 180.0f;
    const struct {
        const char* what;
        FEVector3 release;
        bool launched;
        float speed;
    } cases[] = {
        {"exactly the dead length", {0.0f, -96.0f, 0.0f}, false, 0.0f},
        {"just past it", {0.0f, -97.0f, 0.0f}, true, 1.0f * 8.0f / 27.0f},
        {"231 units", {0.0f, -231.0f, 0.0f}, true, 40.0f},
        {"500 units", {0.0f, -500.0f, 0.0f}, true, 40.0f},
        {"sideways", {-300.0f, 0.0f, 0.0f}, false, 0.0f},
        {"downward", {0.0f, 300.0f, 0.0f}, false, 0.0f},
        {"on the bag", {0.0f, 0.0f, 0.0f}, false, 0.0f},
        {"more than 80 degrees off",
         {300.0f * std::sin(tilt80 + 0.01f), -300.0f * std::cos(tilt80 + 0.01f), 0.0f},
         false,
         0.0f},
        {"within 80 degrees",
         {300.0f * std::sin(tilt80 - 0.01f), -300.0f * std::cos(tilt80 - 0.01f), 0.0f},
         true,
         40.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const cThrow thrown = ThrowFromDrag(FEVector3{}, c.release);
        EXPECT_EQ(thrown.launched, c.launched);
        EXPECT_NEAR(Length(thrown.velocity), c.speed, 1e-3f);
        if (c.launched) {
            // Stored negated: the bag moves toward the release point.
            const float d = Length(c.release);
            EXPECT_NEAR(-thrown.velocity.x / c.speed, c.release.x / d, 1e-4f);
            EXPECT_NEAR(-thrown.velocity.y / c.speed, c.release.y / d, 1e-4f);
        }
    }
}

TEST(BankDividendRules, TheArrowPreviewsTheThrow) {
    const FEVector3 grab{100.0f, 200.0f, 1.0f};
    const struct {
        const char* what;
        FEVector3 pointer;
        bool visible;
        float length;
        float angle;
    } cases[] = {
        {"straight up", {100.0f, 0.0f, 1.0f}, true, 104.0f, 0.0f},
        {"far up", {100.0f, -400.0f, 1.0f}, true, 135.0f, 0.0f},
        {"too short", {100.0f, 150.0f, 1.0f}, false, 0.0f, 0.0f},
        {"up and right", {200.0f, 100.0f, 1.0f}, true, std::sqrt(20000.0f) - 96.0f, 0.78539816f},
        {"up and left", {0.0f, 100.0f, 1.0f}, true, std::sqrt(20000.0f) - 96.0f, -0.78539816f},
        {"downward", {100.0f, 400.0f, 1.0f}, false, 104.0f, 3.14159265f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const cAimArrow arrow = AimArrow(grab, c.pointer);
        EXPECT_EQ(arrow.visible, c.visible);
        EXPECT_NEAR(arrow.length, c.length, 1e-3f);
        EXPECT_NEAR(arrow.angle, c.angle, 1e-3f);
        // The preview and the release agree on whether a throw happens.
        EXPECT_EQ(arrow.visible && arrow.length > 0.0f, ThrowFromDrag(grab, c.pointer).launched);
    }
}

TEST(BankDividendRules, TheSafeAddsTheSquaresOfDistanceAndRadius) {
    const FEVector3 safe{10.0f, 20.0f, 30.0f};
    const struct {
        FEVector3 bag;
        float radius;
        bool inside;
    } cases[] = {
        {{80.0f, 20.0f, 30.0f}, 30.0f, true},   // 4900 + 900; (70 + 30)^2 would be outside
        {{85.0f, 20.0f, 30.0f}, 30.0f, true},   // 5625 + 900 = 6525
        {{86.0f, 20.0f, 30.0f}, 30.0f, false},  // 5776 + 900
        {{10.0f, 20.0f, 111.0f}, 0.0f, false},  // depth counts too: 81^2 is not below
        {{10.0f, 20.0f, 110.0f}, 0.0f, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsInSafeZone(c.bag, c.radius, safe, 6561.0f), c.inside) << c.bag.x << " " << c.bag.z;
    }
}

TEST(BankDividendRules, TheComputerAimsPausesAndPicksWithinItsBags) {
    EXPECT_EQ(AIBagIndex(0.0f, 3), 0u);
    EXPECT_EQ(AIBagIndex(0.5f, 3), 1u);
    EXPECT_EQ(AIBagIndex(1.0f, 3), 2u);  // the table holds 1.0
    EXPECT_EQ(AIBagIndex(1.0f, 6), 5u);
    EXPECT_EQ(AIPauseTicks(0.0f), 300);
    EXPECT_EQ(AIPauseTicks(1.0f), 6599);  // 3000 × 2.2 falls a hair short in single precision

    // A safe straight above: u.y = -1; the drag rises by m × 300 plus 60 × (2 - abc) + 70.
    const FEVector3 bag{40.0f, 250.0f, 0.0f};
    const FEVector3 safe{40.0f, -50.0f, 0.0f};
    const FEVector3 low = AIThrowTarget(bag, safe, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(low.x, 40.0f);
    EXPECT_FLOAT_EQ(low.y, 250.0f - 30.0f - 190.0f);
    EXPECT_FLOAT_EQ(low.z, 0.0f);
    const FEVector3 high = AIThrowTarget(bag, safe, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(high.y, 250.0f - 150.0f - 130.0f);
}

TEST(BankDividendRules, FewerBagsThenEarlierLastBagThenLowerIndex) {
    const cResultEntry entries[] = {
        {0, 2, cTime(900)},  // most left
        {1, 0, cTime(600)},  // finished, later
        {2, 0, cTime(300)},  // finished first
        {3, 1, cTime(300)},  // one left, tied time with 4
        {4, 1, cTime(300)},
    };
    const std::uint32_t expected[] = {4, 1, 0, 2, 3};
    for (std::uint32_t p = 0; p < 5; ++p) {
        EXPECT_EQ(PlaceOf(p, entries, 5), expected[p]) << p;
    }
    EXPECT_EQ(PlaceOf(7, entries, 5), 5u);
    // Times compare by signed difference, so a clock that has wrapped still orders.
    const cResultEntry wrapped[] = {{0, 1, cTime(0x7FFFFFF0)}, {1, 1, cTime(static_cast<std::int32_t>(0x80000010))}};
    EXPECT_EQ(PlaceOf(0, wrapped, 2), 0u);
}

}  // namespace
