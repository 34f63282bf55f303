/*
 * Checks how a quick-play round turns mini-game places into the order in which seats pick dice,
 * and how round 0 deals with the question at the first occupied square. The mini-game tests put a
 * fake manager in the service slot, force the state to eVNQP_MiniGameMode and step the simulator,
 * then read the outcome from the game state and the test world's fakes. The first-round test steps
 * simulator and presenter together until the board walk stops. States are set directly, so
 * whatever turn index, rules and places a test relies on must be written before the step that
 * reads them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "game/rules/quickplay/qp_messages.h"
#include "game/rules/services/minigame_services.h"
#include "game/rules/tests/qp_test_support.h"

namespace {

using qp_test::Awarded;
using qp_test::QPTable;

// A mini-game manager whose game has ended with the given places.
class FinishedMiniGames final : public iMiniGameServices {
public:
    // Hands out the member itself, so the places a test writes into mData are what the rules read
    // on their next step.
    cMiniGameManagerData& GetManager() override { return mData; }
    void Init() override {}
    void Deinit() override {}
    void Update(const cTime*) override {}
    void Render() override {}
    // A launch is only counted and leaves mData as it is; the counter tells a test whether the
    // rules tried to start a game.
    void LaunchMiniGame(eMiniGame) override { ++mLaunched; }
    void ExitMiniGame(bool) override {}
    bool CanPauseMinigame() const override { return false; }
    void FlowCreate() override {}
    void FlowUpdate(const cTime*) override {}
    void OnUnpause() override {}

    cMiniGameManagerData mData;
    std::int32_t mLaunched = 0;
};

// The index is the turn to pick and the value is the seat that picks then.
std::vector<std::int32_t> PickOrder(const Vant::cVNQPGameState& state) {
    return std::vector<std::int32_t>(state.m_iDicePickOrder, state.m_iDicePickOrder + 4);
}

TEST(QuickPlayMiniGame, TheFinishingOrderBecomesTheDicePickOrder) {
    QPTable table(Vant::eVNQP_SuperQuick);
    FinishedMiniGames games;
    // The slot takes the address of games, so games has to be declared first: locals are destroyed
    // in reverse order, and the slot then goes before the object it points to.
    ScopedService<iMiniGameServices> slot(&games);
    table.rules.mMinigamesActive = 1;
    const std::uint8_t places[4] = {1, 3, 0, 2};  // seat 2 won, seat 0 second, seat 3 third, seat 1 last
    std::copy(places, places + 4, games.mData.mau8ResultIndicesForPlayer);
    table.state.m_CurrentTurnIndex = 2;
    table.state.SetState(Vant::eVNQP_MiniGameMode);
    table.sim.Update();
    // The places are indexed by seat and the pick order by position, so one is the inverse of the
    // other: places {1, 3, 0, 2} put seat 2 at position 0, seat 0 at 1, seat 3 at 2 and seat 1 at
    // 3.
    EXPECT_EQ(PickOrder(table.state), (std::vector<std::int32_t>{2, 0, 3, 1}));
    // The winners' table is indexed by round and holds a seat; both are 2 here, as the turn index
    // was set to 2 and seat 2 has place 0.
    EXPECT_EQ(table.state.m_MinigameWinners[2], 2);
    EXPECT_TRUE(Awarded(table.world.controllers.TakeAwards(), 2, 15));
    EXPECT_EQ(table.world.scene.Count(Vant::eVNE_ShowPodium), 1);
    EXPECT_EQ(table.state.GetCurrentState(), Vant::eVNQP_BeginRound);  // no podium screen to wait for
    EXPECT_TRUE(table.sim.AllPlayersReady());
}

TEST(QuickPlayMiniGame, WinningEverySuperQuickMiniGameIsAwardedInTheLastRound) {
    QPTable table(Vant::eVNQP_SuperQuick);
    FinishedMiniGames games;
    ScopedService<iMiniGameServices> slot(&games);
    table.rules.mMinigamesActive = 1;
    const std::uint8_t places[4] = {2, 0, 1, 3};
    std::copy(places, places + 4, games.mData.mau8ResultIndicesForPlayer);
    // Seat 1 has place 0 in all six rounds, and the state is kept from one pass to the next. The
    // award must wait for round 5, the last one, because only then is the winning streak complete.
    for (std::int32_t round = 0; round < 6; ++round) {
        table.state.m_CurrentTurnIndex = round;
        table.state.SetState(Vant::eVNQP_MiniGameMode);
        table.sim.Update();
        EXPECT_EQ(Awarded(table.world.controllers.TakeAwards(), 1, 16), round == 5) << round;
    }
}

TEST(QuickPlayMiniGame, WithoutMiniGamesTheOrderIsDrawnAndSeatThreePicksLast) {
    QPTable table;
    FinishedMiniGames games;  // present, but the rules have mini-games off
    ScopedService<iMiniGameServices> slot(&games);
    bool orders[3] = {};
    // One draw proves little, so it is repeated: if the first three seats are equally likely to
    // come first, the chance that a given one never does in 40 draws is (2/3)^40, about one in
    // eleven million.
    for (std::int32_t i = 0; i < 40; ++i) {
        table.state.SetState(Vant::eVNQP_MiniGameMode);
        table.sim.Update();
        const std::vector<std::int32_t> order = PickOrder(table.state);
        EXPECT_EQ(order[3], 3);
        // Sorting a copy shows that each seat appears exactly once, while order keeps the drawn
        // sequence for the flag set below.
        std::vector<std::int32_t> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<std::int32_t>{0, 1, 2, 3}));
        // Three flags are enough as long as seat 3 is last and no seat appears twice, which the
        // checks above look at.
        orders[order[0]] = true;
    }
    EXPECT_TRUE(orders[0] && orders[1] && orders[2]);
    table.state.SetState(Vant::eVNQP_ReadyForMiniGame);
    for (std::int32_t i = 0; i < 3; ++i) {
        // This loop moves no clock, so a pending state delay is cleared by hand before each step.
        table.sim.m_StateDelayActive = false;
        table.sim.Update();
    }
    // The fake sat in the slot all the time, so a count of 0 shows that the rule held the launch
    // back and not a lack of the service.
    EXPECT_EQ(games.mLaunched, 0);
    EXPECT_EQ(table.state.GetCurrentState(), Vant::eVNQP_MiniGameMode);
}

// Round 0 with the tutorial popups seen: the presenter stops on the first occupied square, and a "yes"
// buys every occupied property in one movement, a "no" goes on with the ordinary walk. A computer seat 0,
// which would never answer the question holding the game, is not asked and the round goes on as after a
// "yes".
TEST(QuickPlayFastFirstRound, YesBuysEveryOccupiedPropertyNoResumesTheWalk) {
    // Lies outside the dialog answers 0 and 1 and is turned into kNoChoice before it reaches the
    // scene.
    constexpr std::int32_t kComputer = -1;
    for (const std::int32_t answer : {0, 1, kComputer}) {
        SCOPED_TRACE(answer);
        QPTable table;
        if (answer == kComputer) {
            table.Seat(0)->SetPlayerType(Vant::ePT_AI);
            // Lets a wrongly asked question show up: nobody would answer it, the loop below would
            // use up its 40 steps and the state check after it would fail.
            table.world.scene.mQuestionsHold = true;
        }
        cVantorProfile::ShownPopups& shown = table.world.save.mProfile.mMetaGame.mbfShownPopups;
        for (const std::uint32_t popup :
             {Vant::eQPGP_BuyProperty, Vant::eQPGP_CollectedStamp, Vant::eQPGP_TabAppears, Vant::eQPGP_VantorFormed}) {
            shown.SetShown(popup);
        }
        table.world.scene.mChoiceAnswer = answer == kComputer ? iBoardSceneServices::kNoChoice : answer;
        // Along the walk the occupied squares are 3, 9, 13, 16, 24, 31 and 39, so the question
        // belongs to square 3 and the walk would go on at 9.
        table.Counters(0, {3, 13});
        table.Counters(1, {9, 24});
        table.Counters(2, {16});
        table.Counters(3, {31, 39});
        table.state.m_CurrentTurnIndex = 0;
        table.state.m_iCurrentProcessSquare = 0;
        table.state.SetState(Vant::eVNQP_BeginProcessBoard);
        // The presenter gets its update after each simulator step so that board events the rules
        // wait for can end. The limit of 40 turns a stuck walk into a failed test.
        for (std::int32_t i = 0; i < 40 && table.state.GetCurrentState() != Vant::eVNQP_PrepareMrVant; ++i) {
            table.sim.Update();
            table.world.scene.mPresenter.Update();
        }
        ASSERT_EQ(table.state.GetCurrentState(), Vant::eVNQP_PrepareMrVant);
        // Square 3 is bought whatever the answer; the squares further along, 16 and 39, tell the
        // cases apart.
        EXPECT_EQ(table.At(3)->m_pOwnedPlayer, table.Seat(0));
        EXPECT_EQ(table.world.scene.mChoices.size(), answer == kComputer ? 0u : 1u);
        // Answer 1 is the "no". Both 0 and kComputer (-1) give true here, so the computer seat is
        // held to the same result as a "yes".
        const bool all = answer != 1;
        EXPECT_EQ(table.At(39)->m_pOwnedPlayer == table.Seat(3), all);
        EXPECT_EQ(table.At(16)->m_pOwnedPlayer == table.Seat(2), all);
        table.sim.Update();
        if (all) {
            EXPECT_EQ(table.state.m_iCurrentProcessSquare, 0);  // the walk is over
        } else {
            EXPECT_EQ(table.state.m_iCurrentProcessSquare, 9);  // the next occupied square
            EXPECT_EQ(table.state.GetCurrentState(), Vant::eVNQP_MoveMrVant);
        }
    }
}

}  // namespace
