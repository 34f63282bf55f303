// The ballot game's rules: the ballots each wealth is dealt, who is dealt the next one, the corners, and
// the finishing order.
#include <gtest/gtest.h>

#include <vector>

#include "game/minigames/electedchairperson/electedchairperson_rules.h"

namespace {

TEST(ElectedChairpersonRulesTest, SharesFollowWealthAndPlayers) {
    using namespace ElectedChairperson;
    // 173 ballots in all. Shares are cut to whole numbers, so they need not add up to it: four
    // equal players get 43 each from 43.25, and one ballot is left over.
    const std::int32_t total = TotalBallots(kFirstBallotTimes);
    EXPECT_EQ(total, 173);
    const struct {
        eMiniGameWealth wealth[4];
        std::uint32_t players;
        std::int32_t shares[4];
    } cases[] = {
        {{eMiniGameWealth_Richest, eMiniGameWealth_Rich, eMiniGameWealth_Average, eMiniGameWealth_Poor},
         4,
         {37, 41, 45, 49}},
        {{eMiniGameWealth_Richest, eMiniGameWealth_Rich, eMiniGameWealth_Average, eMiniGameWealth_Poor},
         2,
         {81, 91, 0, 0}},
        {{eMiniGameWealth_Poor, eMiniGameWealth_Poor, eMiniGameWealth_Poor, eMiniGameWealth_Poor}, 4, {43, 43, 43, 43}},
        // A wealth outside the four weighs as Rich.
        {{static_cast<eMiniGameWealth>(9), eMiniGameWealth_Rich, eMiniGameWealth_Rich, eMiniGameWealth_Rich},
         4,
         {43, 43, 43, 43}},
    };
    for (const auto& c : cases) {
        // Starts at -1 so that the zeros expected for players not taking part must have been
        // written by BallotShares.
        std::int32_t shares[4] = {-1, -1, -1, -1};
        BallotShares(total, c.wealth, c.players, shares);
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(shares[p], c.shares[p]) << c.players << " players, player " << p;
        }
    }
}

TEST(ElectedChairpersonRulesTest, NextBallotByWhatRemainsThenUniform) {
    using namespace ElectedChairperson;
    // Remaining 2, 0, 3, 1 (6 in all): a draw picks e = trunc(5.99 × d) and walks the players.
    const std::int32_t remaining[4] = {2, 0, 3, 1};
    // 0.3 gives 1, within player 0's two ballots. 0.34 gives 2, which passes player 0 and the
    // empty player 1 and lands on player 2. 0.83 gives 4, still player 2, and 0.84 gives 5, player
    // 3. With 5.99 instead of 6 a draw of 1.0 also stays at 5.
    const struct {
        float draw;
        std::uint32_t player;
    } weighted[] = {{0.0f, 0}, {0.3f, 0}, {0.34f, 2}, {0.83f, 2}, {0.84f, 3}, {1.0f, 3}};
    for (const auto& c : weighted) {
        EXPECT_EQ(WhoGetsNextBallot(remaining, 4, [&] { return c.draw; }), c.player) << c.draw;
    }
    // Nothing left (or less than nothing): uniform over the players taking part.
    const std::int32_t none[4] = {0, -2, 1, 0};
    // Three players have 0 - 2 + 1 = -1 left in all, so what remains is ignored, even player 2's
    // single ballot. A draw of 0.5 then picks the middle one of three, and 1.0 must give the last
    // player, not one past him.
    const struct {
        float draw;
        std::uint32_t players;
        std::uint32_t player;
    } uniform[] = {{0.0f, 3, 0}, {0.5f, 3, 1}, {1.0f, 3, 2}, {1.0f, 2, 1}};
    for (const auto& c : uniform) {
        EXPECT_EQ(WhoGetsNextBallot(none, c.players, [&] { return c.draw; }), c.player) << c.draw;
    }
}

TEST(ElectedChairpersonRulesTest, BoxesScoresAndResultsInTheCorners) {
    using namespace ElectedChairperson;
    // Odd players stand on the right, and players 2 and 3 at positive y. A box is 120 in from the
    // side at both widths: 640 - 120 = 520 and 480 - 120 = 360. Scores and results share their x,
    // 460 at the wider and 314 at the narrower.
    const struct {
        std::uint32_t player;
        float width;
        FEVector3 box, score, result;
    } cases[] = {
        {0, 1280.0f, {-520.0f, -255.0f, 25.0f}, {-460.0f, -255.0f, 20.0f}, {-460.0f, -250.0f, 30.0f}},
        {1, 1280.0f, {520.0f, -255.0f, 25.0f}, {460.0f, -255.0f, 20.0f}, {460.0f, -250.0f, 30.0f}},
        {2, 960.0f, {-360.0f, 255.0f, 25.0f}, {-314.0f, 255.0f, 20.0f}, {-314.0f, 250.0f, 30.0f}},
        {3, 960.0f, {360.0f, 255.0f, 25.0f}, {314.0f, 255.0f, 20.0f}, {314.0f, 250.0f, 30.0f}},
    };
    const auto expectAt = [](const FEVector3& got, const FEVector3& want, const char* what) {
        EXPECT_FLOAT_EQ(got.x, want.x) << what;
        EXPECT_FLOAT_EQ(got.y, want.y) << what;
        EXPECT_FLOAT_EQ(got.z, want.z) << what;
    };
    for (const auto& c : cases) {
        // Names the player in any failure, since the helper's own text tells only box, score or
        // result.
        SCOPED_TRACE(c.player);
        expectAt(BoxPosition(c.player, c.width), c.box, "box");
        expectAt(ScorePosition(c.player, c.width), c.score, "score");
        expectAt(ResultPosition(c.player, c.width), c.result, "result");
    }
}

TEST(ElectedChairpersonRulesTest, MostBallotsFirstAndTiesToTheHigherIndex) {
    using namespace ElectedChairperson;
    const ElectedChairperson::cResultEntry entries[4] = {{0, 12}, {1, 20}, {2, 12}, {3, 5}};
    // Indexed by player. Players 0 and 2 are level on 12, and the higher index goes first, the
    // reverse of the organ game's rule for equal times.
    const std::uint32_t places[4] = {2, 0, 1, 3};
    for (std::uint32_t p = 0; p < 4; ++p) {
        EXPECT_EQ(PlaceOf(p, entries, 4), places[p]) << p;
    }
    const ElectedChairperson::cResultEntry level[2] = {{0, 7}, {1, 7}};
    // Passing the entries in index order shows that the tie does not simply keep the order of the
    // list.
    EXPECT_EQ(PlaceOf(1, level, 2), 0u);
    EXPECT_EQ(PlaceOf(0, level, 2), 1u);
}

}  // namespace
