/*
 * Checks the data behind a quick-play game: the repair of unusable rule sets, the answers
 * cVNQPGameState derives from its fields, and what it restores from a save. CheckQuickPlayRules
 * works on a rule set alone, and Initialise is expected to apply the same repair to the set it is
 * given. Most of the state tests write fields such as the turn index, the winners' table or the
 * owners directly and then call the queries, without stepping the simulator. The turn index counts
 * from 0 and decides which round the queries take to be the first or the last.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "game/rules/classic/board_save_data.h"
#include "game/rules/quickplay/qp_game_state.h"
#include "game/rules/tests/qp_test_support.h"

namespace {

using Rules = cVantorProfile::QuickPlayRuleSet;

// Each value the rules would divide by, index with or draw from an empty list with is replaced by the
// mode's default (reported); good rule sets pass unchanged.
TEST(QuickPlayRuleSet, UnusableValuesFallBackToTheModesDefault) {
    // Each case starts from the mode's defaults, spoils them, and then lets mended look at the
    // fields the check should have put right.
    struct Case {
        const char* what;
        std::int32_t mode;
        std::function<void(Rules&)> spoil;
        std::function<bool(const Rules&)> mended;
    };
    // Trading is switched off rather than given another frequency. The card range is replaced as a
    // pair: {3, 4} in mode 1 becomes {1, 3}, and a bad first card in mode 0 brings back {2, 2}.
    // Each default range contains card 2.
    const std::vector<Case> cases = {
        {"trading every 0 rounds switches trading off", 2, [](Rules& r) { r.mTradingFrequency = 0; },
         [](const Rules& r) { return r.mTradingEnabled == 0; }},
        {"trading every -2 rounds switches trading off", 1,
         [](Rules& r) {
             r.mTradingEnabled = 1;
             r.mTradingFrequency = -2;
         },
         [](const Rules& r) { return r.mTradingEnabled == 0; }},
        {"13 rounds overrun the winners' table", 2, [](Rules& r) { r.mNumRounds = 13; },
         [](const Rules& r) { return r.mNumRounds == 12; }},
        {"no rounds", 0, [](Rules& r) { r.mNumRounds = 0; }, [](const Rules& r) { return r.mNumRounds == 6; }},
        {"a card range without card 2", 1,
         [](Rules& r) {
             r.mZevaderizOdiveRange[0] = 3;
             r.mZevaderizOdiveRange[1] = 4;
         },
         [](const Rules& r) { return r.mZevaderizOdiveRange[0] == 1 && r.mZevaderizOdiveRange[1] == 3; }},
        {"a card range past the fifth card", 2, [](Rules& r) { r.mZevaderizOdiveRange[1] = 5; },
         [](const Rules& r) { return r.mZevaderizOdiveRange[0] == 0 && r.mZevaderizOdiveRange[1] == 4; }},
        {"a negative first card", 0, [](Rules& r) { r.mZevaderizOdiveRange[0] = -1; },
         [](const Rules& r) { return r.mZevaderizOdiveRange[0] == 2 && r.mZevaderizOdiveRange[1] == 2; }},
        {"a lock level beyond a hotel", 0, [](Rules& r) { r.mHotelLockLevel = 6; },
         [](const Rules& r) { return r.mHotelLockLevel == 2; }},
        {"a utility rent below -1", 2, [](Rules& r) { r.mRentForUtilityVantor = -7; },
         [](const Rules& r) { return r.mRentForUtilityVantor == -1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rules rules;
        rules.SetDefaults(c.mode);
        c.spoil(rules);
        // The result is 1 even where spoil changed two fields, as with the card range {3, 4}.
        EXPECT_EQ(Vant::CheckQuickPlayRules(rules, c.mode), 1);
        EXPECT_TRUE(c.mended(rules));
    }
    // The defaults themselves must pass with 0; otherwise putting them in place of a bad value
    // would not settle anything.
    for (std::int32_t mode = 0; mode < 3; ++mode) {
        Rules rules;
        rules.SetDefaults(mode);
        EXPECT_EQ(Vant::CheckQuickPlayRules(rules, mode), 0) << mode;
    }
}

TEST(QuickPlayGameState, InitialiseChecksTheRuleSetAndLocksEveryProperty) {
    qp_test::QPWorld world;
    Rules rules;
    rules.SetDefaults(2);
    rules.mNumRounds = 40;
    Vant::cVNQPGameState state;
    state.Load(&world.scene);
    state.SetGameMode(2);
    // The null means there is no save to restore; the save test at the end passes one in its
    // place.
    state.Initialise(world.save.mProfile.mQuickPlayGameSlots[2].mLoadData, nullptr, &rules);
    // The 40 rounds asked for came back as mode 2's default of 12, so the rule set was repaired on
    // the way in.
    EXPECT_EQ(state.GetNumRoundsInGame(), 12);
    EXPECT_EQ(state.GetProperty(5)->m_LockLevel, 3);
    EXPECT_EQ(state.GetCurrentState(), Vant::eVNQP_BeginGame);
    EXPECT_EQ(state.m_ZevaderizOdiveCards[2].m_CardType, cVNCard::eCT_LowestPlayerTakeThree);
    EXPECT_EQ(state.m_ZevaderizOdiveCards[0].m_ePopup, 4);
}

// The state hands out a pointer into its list; copying it keeps the result independent of a later
// UpdateExcludedTilesList.
std::vector<std::int32_t> Excluded(const Vant::cVNQPGameState& state) {
    const std::int32_t* list = nullptr;
    std::int32_t count = 0;
    state.GetExcludedTilesList(&list, &count);
    return std::vector<std::int32_t>(list, list + count);
}

TEST(QuickPlayGameState, ExcludedSquaresByModeRoundAndOwnership) {
    // These twelve squares are not properties, which leaves the other 28 of the 40 open in round
    // 0, whatever the mode.
    const std::vector<std::int32_t> specials = {0, 2, 4, 7, 10, 17, 20, 22, 30, 33, 36, 38};
    for (std::int32_t mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        qp_test::QPTable table(mode);
        table.state.SetGameMode(static_cast<std::uint32_t>(mode));
        table.state.m_CurrentTurnIndex = 0;
        // Rebuilds the list from the current round and owners, so it is called again after each
        // change made below.
        table.state.UpdateExcludedTilesList();
        EXPECT_EQ(Excluded(table.state), specials);
        table.state.m_CurrentTurnIndex = 1;
        table.state.UpdateExcludedTilesList();
        // After round 0 this mode still excludes six of the twelve squares, while the others
        // exclude none. The ownership part below expects an empty list to start from, so it is
        // left out here.
        if (mode == Vant::eVNQP_SuperQuick) {
            EXPECT_EQ(Excluded(table.state), (std::vector<std::int32_t>{0, 4, 10, 20, 30, 38}));
            continue;
        }
        EXPECT_TRUE(Excluded(table.state).empty());
        // Dealing by i % 4 leaves no property unowned. The start square gives away an unowned
        // property, and with none left it becomes the one excluded square.
        for (std::int32_t i = 0; i < table.state.GetNumProperties(); ++i) {
            table.Seat(i % 4)->BuyProperty(table.state.GetProperty(i));
        }
        table.state.UpdateExcludedTilesList();
        EXPECT_EQ(Excluded(table.state), std::vector<std::int32_t>{0});
        EXPECT_TRUE(table.state.IsTileInExcludedTilesList(0));
    }
}

TEST(QuickPlayGameState, MiniGameResultsAnswerOnlyInTheLastRound) {
    qp_test::QPTable table(Vant::eVNQP_SuperQuick);
    Vant::cVNQPGameState& state = table.state;
    // All six entries are filled although the turn index is only 4 below, so the negative answers
    // there come from the round and not from a missing win.
    for (std::int32_t r = 0; r < 6; ++r) {
        state.m_MinigameWinners[r] = 2;
    }
    state.m_CurrentTurnIndex = 4;
    EXPECT_FALSE(state.HasPlayerWonAllMinigames(2));
    EXPECT_FALSE(state.HasPlayerLostAllMinigames(1));
    EXPECT_EQ(state.GetPlayerWhoWonAllMinigames(), -1);
    state.m_CurrentTurnIndex = 5;
    EXPECT_TRUE(state.HasPlayerWonAllMinigames(2));
    // Seat 1 appears in no entry of the table, which is what losing all of them means.
    EXPECT_TRUE(state.HasPlayerLostAllMinigames(1));
    EXPECT_FALSE(state.HasPlayerLostAllMinigames(2));
    EXPECT_EQ(state.GetPlayerWhoWonAllMinigames(), 2);
}

TEST(QuickPlayGameState, TiesGoToTheFirstSeat) {
    qp_test::QPTable table;
    // Nobody owns anything yet, so all four seats are level and seat 0 is returned.
    EXPECT_EQ(table.state.GetWealthiestPlayer(), 0);
    table.Give(3, {1, 3});
    EXPECT_EQ(table.state.GetWealthiestPlayer(), 3);
    // Not an order a round would produce: seat 1 appears twice and seat 3 not at all. The search
    // returns position 0 for the first and -1 for the second.
    const std::int32_t order[4] = {1, 2, 1, 0};
    std::copy(order, order + 4, table.state.m_iDicePickOrder);
    EXPECT_EQ(table.state.GetPlayerDicePickPosition(1), 0);
    EXPECT_EQ(table.state.GetPlayerDicePickPosition(3), -1);
    // Setting the same state twice still counts as a change: the second call makes eVNQP_EndRound
    // the previous state as well.
    table.state.SetState(Vant::eVNQP_EndRound);
    table.state.SetState(Vant::eVNQP_EndRound);
    EXPECT_EQ(table.state.GetPreviousState(), Vant::eVNQP_EndRound);
}

TEST(QuickPlayGameState, ASaveBetweenRoundsRestoresTheRoundOwnersAndWinners) {
    // Declared outside the block so that it outlives the table it was written from; the restored
    // state can then take its values only from the save.
    cVNBoardSaveData save;
    {
        qp_test::QPTable table;
        table.Give(1, {6, 8});
        table.state.m_CurrentTurnIndex = 4;
        // Turn index 4 means that rounds 0 to 3 are over, so four winners are filled in: seats 0,
        // 1, 0, 1.
        for (std::int32_t r = 0; r < 4; ++r) {
            table.state.m_MinigameWinners[r] = r % 2;
        }
        table.state.SaveGame(&save);
    }
    qp_test::QPTable table;
    Vant::cVNQPGameState restored;
    restored.Load(&table.world.scene);
    restored.Initialise(table.world.save.mProfile.mQuickPlayGameSlots[0].mLoadData, &save, &table.rules);
    EXPECT_EQ(restored.GetCurrentTurnIndex(), 4);
    // GetProperty takes a property's index and not its square, so square 6 is translated by
    // GetPropertyID first.
    EXPECT_EQ(restored.GetProperty(restored.GetPropertyID(6))->m_pOwnedPlayer, restored.GetPlayer(1));
    EXPECT_EQ(restored.m_MinigameWinners[3], 1);
    EXPECT_EQ(restored.m_MinigameWinners[2], 0);
    restored.Deinit();
}

}  // namespace
