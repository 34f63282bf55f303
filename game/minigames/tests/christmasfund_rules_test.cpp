// The stocking game's handicap, fill, swing, shake test, scattering, computer choice and finishing order.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/minigames/christmasfund/christmasfund_rules.h"

namespace {

using namespace ChristmasFund;

TEST(ChristmasFundRulesTest, RicherPlayersHaveLongerStockingsAndLargerTargets) {
    struct Case {
        std::int32_t wealth;
        std::uint32_t sections;
        float target;
    };
    // The last row is a wealth outside the named values; it gets the same two sections and 30000
    // target as the poorest.
    const Case cases[] = {{eMiniGameWealth_Richest, 5, 100000.0f},
                          {eMiniGameWealth_Rich, 4, 80000.0f},
                          {eMiniGameWealth_Average, 3, 50000.0f},
                          {eMiniGameWealth_Poor, 2, 30000.0f},
                          {9, 2, 30000.0f}};
    for (const Case& c : cases) {
        cStockingFill fill;
        fill.Reset(c.wealth);
        EXPECT_EQ(fill.midSections, c.sections) << c.wealth;
        EXPECT_EQ(fill.target, c.target) << c.wealth;
        // The target is also what the stocking can hold: the bottom section plus the middle
        // sections in use. For the poorest that is 18000 + 2 × 6000 = 30000. Sections past
        // midSections are left out of the sum.
        float capacity = fill.max[kBottomSection];
        for (std::uint32_t i = 0; i < fill.midSections; ++i) {
            capacity += fill.max[i];
        }
        EXPECT_NEAR(capacity, c.target, 0.01f) << c.wealth;
    }
}

TEST(ChristmasFundRulesTest, OnlyAPresentThatWouldOverfillSticksAndItsAreaIsCapped) {
    cStockingFill fill;
    fill.Reset(eMiniGameWealth_Poor);
    // 26000 + 4000 is exactly 30000 and does not stick, while half a unit more does. Receiving
    // 9000 would make 35000, so the sum is held at 30000.
    fill.Receive(26000.0f);
    EXPECT_FALSE(fill.IsAreaOverTarget(4000.0f)) << "reaching the target exactly does not stick";
    EXPECT_TRUE(fill.IsAreaOverTarget(4000.5f));
    EXPECT_FALSE(fill.HasReachedTarget());
    fill.Receive(9000.0f);
    EXPECT_TRUE(fill.HasReachedTarget());
    EXPECT_EQ(fill.sum, 30000.0f);
}

TEST(ChristmasFundRulesTest, ContentSinksThroughTheSectionsToTheBottom) {
    cStockingFill fill;
    fill.Reset(eMiniGameWealth_Poor);  // two sections of 6000 above a bottom of 18000
    fill.Receive(10000.0f);
    // One pass works from the top down: 6000, all that section 1 can hold, leaves section 0 and
    // goes on to the bottom in the same pass. That leaves 4000 above, which the second pass brings
    // down.
    fill.Settle();
    EXPECT_EQ(fill.current[0], 4000.0f);
    EXPECT_EQ(fill.current[1], 0.0f);
    EXPECT_EQ(fill.current[kBottomSection], 6000.0f);
    fill.Settle();
    EXPECT_EQ(fill.current[0], 0.0f);
    EXPECT_EQ(fill.current[kBottomSection], 10000.0f);
    // The total is now 30000, equal to the capacity. The bottom fills to 18000 first, then content
    // backs up into section 1 and section 0.
    fill.Receive(20000.0f);
    for (int i = 0; i < 10; ++i) {
        fill.Settle();
    }
    EXPECT_EQ(fill.current[kBottomSection], 18000.0f);
    EXPECT_EQ(fill.current[1], 6000.0f);
    EXPECT_EQ(fill.current[0], 6000.0f);
    EXPECT_EQ(fill.current[2], 0.0f) << "unused sections stay empty";
}

TEST(ChristmasFundRulesTest, ShakingSwingsTheStockingOnlySoFar) {
    EXPECT_FLOAT_EQ(NextSwing(0.0f, true), kMinSwing);
    float swing = 0.0f;
    float most = 0.0f;
    for (int i = 0; i < 100; ++i) {
        swing = NextSwing(swing, true);
        // Tracks the peak over all the shakes, so a swing that overshoots the limit and falls back
        // would still be caught.
        most = std::max(most, swing);
    }
    EXPECT_FLOAT_EQ(most, kMaxSwing);
    // A swing this large gains nothing from another shake and only decays. Without a shake, a very
    // small swing drops straight to zero instead of fading on.
    EXPECT_FLOAT_EQ(NextSwing(kPresentSwing, true), kPresentSwing * kSwingDecay);
    EXPECT_EQ(NextSwing(0.0105f, false), 0.0f);

    struct Case {
        cVector delta;
        cVector old;
        bool shake;
    };
    // A shake needs both strength and a change of direction: 0.3 after -0.1 counts, 0.3 after 0.1
    // does not. The last row shows that the z axis counts too.
    const Case cases[] = {{{0.3f, 0.0f, 0.0f}, {-0.1f, 0.0f, 0.0f}, true},
                          {{0.3f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.0f}, false},
                          {{0.15f, 0.1f, 0.0f}, {-0.1f, 0.0f, 0.0f}, false},  // too weak
                          {{0.0f, 0.0f, -0.4f}, {0.0f, 0.0f, 0.2f}, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsShake(c.delta, c.old), c.shake) << c.delta.x << "," << c.delta.z;
    }
}

TEST(ChristmasFundRulesTest, PresentsStandOnTheirRowsFloorLine) {
    const FEVector2 size{52.0f, 113.0f};
    // Here x is 540 × 0.8 × 1280 / 1080 = 512. The position is the present's centre, so y sits
    // half the height of 113 above the floor line: 333 - 56.5 = 276.5.
    cPresentPlacement placed = PlacePresent(FEVector3{540.0f, 0.0f, 50.0f}, size, 1280.0f, 0.0f, 0.7f, 0.0f);
    EXPECT_EQ(placed.row, 0u);
    EXPECT_FALSE(placed.mirrored);
    EXPECT_FLOAT_EQ(placed.position.x, 540.0f * 0.8f * 1280.0f / 1080.0f);
    EXPECT_FLOAT_EQ(placed.position.y, 333.0f - 56.5f);
    EXPECT_FLOAT_EQ(placed.position.z, 50.0f);

    placed = PlacePresent(FEVector3{0.0f, 0.0f, 50.0f}, size, 960.0f, 1.0f, 0.2f, 0.9999f);
    EXPECT_EQ(placed.row, 24u);
    EXPECT_TRUE(placed.mirrored);
    EXPECT_FLOAT_EQ(placed.scale, 1.5f);
    EXPECT_FLOAT_EQ(placed.floorLine, 333.0f - 70.0f - 25.0f);  // further back rows step up
    EXPECT_FLOAT_EQ(placed.visibleSize.y, 169.5f);
    // 16.5 is cut down to row 16. Its floor line is 333 - 46.67 = 286.33, without the further 25
    // that row 24 is raised by.
    placed = PlacePresent(FEVector3{}, size, 960.0f, 0.0f, 0.0f, 16.5f / 24.9999f);
    EXPECT_EQ(placed.row, 16u);
    EXPECT_FLOAT_EQ(placed.floorLine, 333.0f - 70.0f * 16.0f / 24.0f);
}

TEST(ChristmasFundRulesTest, ComputersPickAnIdlePresentAndResultsRankBySuccessThenTime) {
    EXPECT_EQ(PickIdlePresent(3, 0.0f), 0u);
    // 3 × 0.9999 is 2.9997, which is cut down to 2, the last valid index.
    EXPECT_EQ(PickIdlePresent(3, 0.9999f), 2u);
    EXPECT_EQ(PickIdlePresent(1, 0.5f), 0u);

    // Success outranks time: player 2 ended first, at 300, but comes behind both full stockings,
    // which are ordered 600 before 900. Player 0 has not finished, so its time of 0 does not put
    // it ahead.
    const cStanding standings[] = {
        {0, false, false, 0}, {1, true, true, 900}, {2, false, true, 300}, {3, true, true, 600}};
    EXPECT_EQ(RankOf(3, standings, 4), 0u);
    EXPECT_EQ(RankOf(1, standings, 4), 1u);
    EXPECT_EQ(RankOf(2, standings, 4), 2u);
    EXPECT_EQ(RankOf(0, standings, 4), 3u);
    // At time-out everybody still playing ends at once: the lower index first.
    const cStanding timeOut[] = {{0, false, true, 900}, {1, false, true, 900}, {2, false, true, 900}};
    EXPECT_EQ(RankOf(0, timeOut, 3), 0u);
    EXPECT_EQ(RankOf(2, timeOut, 3), 2u);

    EXPECT_FLOAT_EQ(FlameAlpha(0.0f, 0), 1.0f);
    EXPECT_NEAR(FlameAlpha(0.0f, 1), 0.0f, 1e-6f);
}

}  // namespace
