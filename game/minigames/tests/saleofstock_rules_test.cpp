// The share game's scoring, chances, graph pieces, stacks and final order.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/minigames/saleofstock/saleofstock_rules.h"

namespace {

using namespace SaleOfStock;

// Calls the share game's rules directly, with no manager, packages or frames. The rules work from
// their arguments, so the tests carry the state: a day's score is passed into the next day, and a
// chosen piece is marked as used before the next choice. Levels lie in a band of 167 either side
// of the centre line, with smaller values higher up, and the chances, targets and next openings
// all keep to it.
TEST(SaleOfStockRulesTest, ScoresStartByWealthAndStayWithinTheRange) {
    EXPECT_EQ(StartingScore(eMiniGameWealth_Richest), 25);
    EXPECT_EQ(StartingScore(eMiniGameWealth_Rich), 29);
    EXPECT_EQ(StartingScore(eMiniGameWealth_Average), 33);
    EXPECT_EQ(StartingScore(eMiniGameWealth_Poor), 37);
    // A wealth outside the enum scores as the poorest.
    EXPECT_EQ(StartingScore(static_cast<eMiniGameWealth>(7)), 37);

    std::int32_t best = StartingScore(eMiniGameWealth_Poor);
    std::int32_t worst = StartingScore(eMiniGameWealth_Richest);
    // The two extremes: the highest start with every call right must reach exactly the maximum,
    // and the lowest start with every call wrong must end at 0.
    for (std::uint32_t day = 0; day < kNumDays; ++day) {
        best = ScoreDay(best, false, eStockBid_Up, eStock_Up, day).score;
        worst = ScoreDay(worst, true, eStockBid_Up, eStock_Down, day).score;
    }
    EXPECT_EQ(best, kMaxPossibleScore);
    EXPECT_EQ(worst, 0);
    EXPECT_FLOAT_EQ(StackHeight(0), 62.0f);
    EXPECT_FLOAT_EQ(StackHeight(kMaxPossibleScore), 132.0f);
}

TEST(SaleOfStockRulesTest, ADayScoresEachCall) {
    // Without a call, score and wasCorrect come back unchanged and locked is false, as the last
    // two cases show; with a call, wasCorrect is replaced.
    struct Case {
        std::int32_t score;
        bool wasCorrect;
        eStockBid bid;
        eStock result;
        std::uint32_t day;
        cDayScore expected;
    };
    // Day 0 pays 30, so 25 becomes 55; day 4 pays 50, so 25 becomes 75; a wrong call on day 2
    // costs 5, so 25 becomes 20.
    const Case cases[] = {
        {25, false, eStockBid_Up, eStock_Up, 0, {55, true, true}},
        {25, false, eStockBid_Down, eStock_Down, 4, {75, true, true}},
        {25, true, eStockBid_Down, eStock_Up, 2, {20, false, true}},
        {3, true, eStockBid_Up, eStock_Down, 1, {0, false, true}},  // never below nothing
        {40, true, eStockBid_None, eStock_Down, 3, {40, true, false}},
        {40, false, eStockBid_None, eStock_Up, 3, {40, false, false}},
    };
    for (const Case& c : cases) {
        const cDayScore got = ScoreDay(c.score, c.wasCorrect, c.bid, c.result, c.day);
        EXPECT_EQ(got.score, c.expected.score) << c.score << " day " << c.day;
        EXPECT_EQ(got.correct, c.expected.correct) << c.score << " day " << c.day;
        EXPECT_EQ(got.locked, c.expected.locked) << c.score << " day " << c.day;
    }
}

TEST(SaleOfStockRulesTest, ChancesReadFromTheOpeningLevel) {
    struct Case {
        std::int32_t startY;
        const char16_t* rise;
        const char16_t* fall;
    };
    // The chance of a rise grows with the level across the 334-wide band. Level -137 is 30 above
    // the lowest value, 8.98 per cent, shown as 8, and the fall gets the other 92. Numbers are
    // padded to three places.
    const Case cases[] = {
        {167, u"100%", u"  0%"},  // 167 below the centre line: it can only rise
        {0, u" 50%", u" 50%"},    {-167, u"  0%", u"100%"},
        {-137, u"  8%", u" 92%"}, {400, u"100%", u"  0%"},  // held within the band
    };
    for (const Case& c : cases) {
        const std::int32_t rise = RiseChance(c.startY);
        EXPECT_EQ(std::u16string(FormatChance(rise).data()), c.rise) << c.startY;
        EXPECT_EQ(std::u16string(FormatChance(100 - rise).data()), c.fall) << c.startY;
    }
}

TEST(SaleOfStockRulesTest, TheDaysPieceStaysInTheBandAndEndsNearTheTarget) {
    PiecesInUse inUse{};
    // From the centre every piece fits: the nearest end to 100 is the fall of 107.
    cPieceChoice piece = ChoosePiece(0, 100, inUse);
    ASSERT_TRUE(piece.found);
    EXPECT_EQ(piece.row, eStock_Down);
    EXPECT_EQ(piece.index, 3u);

    // From 150 only the first rising piece stays inside; once it is used, the unused piece ending nearest
    // the target is taken and the next opening stays on the band's edge.
    piece = ChoosePiece(150, 167, inUse);
    EXPECT_EQ(piece.row, eStock_Up);
    EXPECT_EQ(piece.index, 0u);
    inUse[eStock_Up][0] = true;
    piece = ChoosePiece(150, 167, inUse);
    ASSERT_TRUE(piece.found);
    EXPECT_EQ(piece.row, eStock_Down);
    EXPECT_EQ(piece.index, 7u);
    EXPECT_EQ(NextStartLevel(150, piece), 167);
    EXPECT_EQ(NextStartLevel(150, cPieceChoice{eStock_Down, 1, true}), 167);
    // A rise lowers the level, so this one is stopped at the band's other edge.
    EXPECT_EQ(NextStartLevel(-100, cPieceChoice{eStock_Up, 0, true}), -167);

    for (auto& row : inUse) {
        row.fill(true);
    }
    // With every piece used there is nothing to choose, so callers must check found before reading
    // row and index.
    EXPECT_FALSE(ChoosePiece(0, 0, inUse).found);
}

TEST(SaleOfStockRulesTest, FiveDaysUseFiveDifferentPiecesFromAnyTargets) {
    for (std::uint32_t seed = 0; seed < 200; ++seed) {
        PiecesInUse inUse{};
        std::int32_t start = 0;
        std::set<std::uint32_t> used;
        for (std::uint32_t day = 0; day < kNumDays; ++day) {
            // Fixed arithmetic gives repeatable targets from 0 to 0.999: seed 1 on day 2 makes
            // 217377, whose last three digits give 0.377.
            const float r = static_cast<float>((seed * 7919u + day * 104729u) % 1000u) / 1000.0f;
            const std::int32_t target = TargetLevel(r);
            ASSERT_GE(target, -167);
            ASSERT_LE(target, 167);
            const cPieceChoice piece = ChoosePiece(start, target, inUse);
            ASSERT_TRUE(piece.found);
            inUse[piece.row][piece.index] = true;
            // Row and index make one number per piece, so a repeat would leave the set smaller
            // than the number of days.
            used.insert(piece.row * kNumPieces + piece.index);
            start = NextStartLevel(start, piece);
            ASSERT_GE(start, -167);
            ASSERT_LE(start, 167);
        }
        EXPECT_EQ(used.size(), kNumDays) << seed;
    }
}

TEST(SaleOfStockRulesTest, TheFinalOrderFollowsTheExchangeSort) {
    // Equal scores do not keep seat order. Player 2's 7 swaps with player 0's 5, which puts player
    // 0 behind player 1, and equal scores are not swapped back. A stable sort would give 2, 0, 1.
    const std::int32_t tie[] = {5, 5, 7};
    const auto order = FinishingOrder(tie, 3);
    EXPECT_EQ(order[0], 2u);
    EXPECT_EQ(order[1], 1u);
    EXPECT_EQ(order[2], 0u);
    const std::int32_t four[] = {80, 120, 25, 120};
    const auto fourOrder = FinishingOrder(four, 4);
    EXPECT_EQ(fourOrder[0], 1u);
    EXPECT_EQ(fourOrder[1], 3u);
    EXPECT_EQ(fourOrder[2], 0u);
    EXPECT_EQ(fourOrder[3], 2u);
}

}  // namespace
