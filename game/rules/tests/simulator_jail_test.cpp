// Jail: going there, the card or the fine before rolling, a roll made in jail and the forced way out
// after the last allowed turn.
#include <gtest/gtest.h>

#include <ostream>

#include "game/rules/tests/simulator_test_support.h"

namespace {

using sim_test::ClassicGame;
using namespace Vant;  // NOLINT(google-build-using-namespace): test file

// One go begun in jail. The fields up to roll set the scene, and those from square on are what
// must hold when the go ends, so turnsInJail is the count before the go and turnsAfter the count
// after it.
struct JailCase {
    const char* name;
    std::int32_t cards;
    bool useCard;
    bool payFine;
    std::int32_t turnsInJail;
    std::pair<std::int32_t, std::int32_t> roll;
    std::int32_t square;  // where the player ends the go
    ePlayerStatus status;
    std::int32_t money;
    std::int32_t cardsLeft;
    std::int32_t turnsAfter;
};

void PrintTo(const JailCase& c, std::ostream* os) {
    *os << c.name;
}

class SimulatorJailTest : public ::testing::TestWithParam<JailCase> {};

// Seat 0 starts the game in jail; its first go runs from the dealer's jail options to its end.
TEST_P(SimulatorJailTest, AGoInJail) {
    const JailCase& c = GetParam();
    ClassicGame game;
    game.Start();
    for (sim_test::ScriptedClient& client : game.mClients) {
        client.mPolicy.buy = false;
    }
    game.mClients[0].mPolicy.useCard = c.useCard;
    game.mClients[0].mPolicy.payFine = c.payFine;
    cVNPlayerState* player = game.Player(0);
    // Square 10 holds both visitors and prisoners, so the position alone does not jail the player;
    // the status has to be set as well.
    game.Place(0, 10);
    player->m_CurrentPlayerStatus = ePS_InJail;
    player->m_TurnsInJail = c.turnsInJail;
    player->m_NumGetOutOfJailCards = c.cards;
    // Faces are used up in order. The first four pairs serve the throws before the first round,
    // where 6 and 6 beats 1 and 2 and lets seat 0 begin; the fifth is the roll made from jail.
    game.mBoard.mFaces = {{6, 6}, {1, 2}, {1, 2}, {1, 2}, c.roll};
    ASSERT_TRUE(game.RunToFirstRound());
    ASSERT_TRUE(game.RunGo()) << c.name;
    EXPECT_EQ(game.Square(0), c.square) << c.name;
    EXPECT_EQ(player->GetPlayerStatus(), c.status) << c.name;
    EXPECT_EQ(player->GetMoney(), c.money) << c.name;
    EXPECT_EQ(player->GetNumGetOutOfJailCards(), c.cardsLeft) << c.name;
    EXPECT_EQ(player->m_TurnsInJail, c.turnsAfter) << c.name;
    // Whichever way the go went, the jail steps are back at their entry, so a later go in jail
    // starts with the options again.
    EXPECT_EQ(player->m_eJailState, eJS_Enter) << c.name;
    // Offered the card when holding one, else the fine.
    EXPECT_EQ(game.mClients[0].Received(eVNT_UseGetOutOfJailFree), c.cards > 0 ? 1 : 0) << c.name;
    // The two offers exclude each other: a player who declines the card is not asked for the fine,
    // which is why "card declined, no double" keeps its 1500 although payFine is set.
    EXPECT_EQ(game.mClients[0].Received(eVNT_PayFine), c.cards > 0 ? 0 : 1) << c.name;
}

// From square 10 a roll of 2 and 3 ends on 15. The fine is 50, so 1500 becomes 1450. The turn
// count grows only when the player stays in, as in 0 to 1 or 1 to 2. With 2 turns already spent, a
// roll of 1 and 2 still moves the player 3 squares to 13, at the cost of the fine or, if one is
// held, the card.
INSTANTIATE_TEST_SUITE_P(
    Goes, SimulatorJailTest,
    ::testing::Values(JailCase{"card used", 1, true, false, 0, {2, 3}, 15, ePS_OnBoard, 1500, 0, 0},
                      JailCase{"fine paid before rolling", 0, false, true, 0, {2, 3}, 15, ePS_OnBoard, 1450, 0, 0},
                      JailCase{"card declined, no double", 1, false, true, 0, {1, 2}, 10, ePS_InJail, 1500, 1, 1},
                      JailCase{"a double frees", 0, false, false, 1, {2, 2}, 14, ePS_OnBoard, 1500, 0, 1},
                      JailCase{"no double stays in", 0, false, false, 1, {1, 2}, 10, ePS_InJail, 1500, 0, 2},
                      JailCase{"last turn forces the fine", 0, false, false, 2, {1, 2}, 13, ePS_OnBoard, 1450, 0, 2},
                      JailCase{"last turn forces the card", 1, false, false, 2, {1, 2}, 13, ePS_OnBoard, 1500, 0, 2}));

TEST(SimulatorJailTest, ADoubleInJailFreesWithoutAnotherGoOrADoublesCount) {
    ClassicGame game;
    game.Start();
    for (sim_test::ScriptedClient& client : game.mClients) {
        client.mPolicy.buy = false;
    }
    game.Place(0, 10);
    game.Player(0)->m_CurrentPlayerStatus = ePS_InJail;
    game.Player(0)->m_TurnsInJail = 0;
    game.mBoard.mFaces = {{6, 6}, {1, 2}, {1, 2}, {1, 2}, {3, 3}};
    ASSERT_TRUE(game.RunToFirstRound());
    // Running until the seat changes covers everything seat 0 does. A double of 3 moves it from 10
    // to 16, and a further go would have carried it past that square.
    ASSERT_TRUE(game.RunUntil([&] { return game.mState.GetCurrentPlayerIdx() != 0; }));
    EXPECT_EQ(game.Square(0), 16);
    EXPECT_EQ(game.Player(0)->m_iDoubleCount, 0);
    EXPECT_TRUE(game.mSounds.Played(Sounds::Voice::Classic::InJail::Roll::Win));
    // Other awards may be in the list too, so it is searched for award 7 given to seat 0 instead
    // of being compared whole.
    bool awarded = false;
    for (const auto& award : game.mControllers.TakeAwards()) {
        awarded = awarded || (award.first == 0 && award.second == 7);
    }
    EXPECT_TRUE(awarded);
}

TEST(SimulatorJailTest, TheGoToSquareSendsThePlayerToJail) {
    ClassicGame game;
    game.Start();
    game.Connect();
    // 28 plus the die value of 2 reaches square 30, which sends the player to 10. The go is
    // entered at the move step, so the value is set by hand and no dice are thrown.
    game.Place(0, 28);
    game.EnterGo(0, ePTS_Move);
    game.Player(0)->m_iDieValue = 2;
    ASSERT_TRUE(game.RunGo());
    EXPECT_EQ(game.Square(0), 10);
    EXPECT_EQ(game.Player(0)->GetPlayerStatus(), ePS_InJail);
    EXPECT_EQ(game.Player(0)->m_TurnsInJail, 0);
    EXPECT_EQ(game.Player(0)->GetMoney(), 1500);  // no salary on the way
    EXPECT_EQ(game.mBoard.mGotoJail.mReady, GotoJainAnim::eGJA_State_PlayerOff);
    EXPECT_EQ(game.mBoard.mPopupKeys.back(), "CLA_GOTO_JAIL");
    EXPECT_TRUE(game.mSounds.Played(Sounds::Voice::Classic::LandOn::GoToJail));
}

TEST(SimulatorJailTest, ACardAnswerWithoutACardFreesNobody) {
    ClassicGame game;
    game.Start();
    game.Connect();
    game.Place(0, 10);
    game.Player(0)->m_CurrentPlayerStatus = ePS_InJail;
    // The client accepts an offer that its empty hand does not entitle it to, so the simulator has
    // to check the card count itself before freeing the player.
    game.mClients[0].Send(eVNT_UseGetOutOfJailFree, TransactionHelper::sAccepted{0, true});
    game.Tick();
    game.Tick();
    EXPECT_EQ(game.Player(0)->GetPlayerStatus(), ePS_InJail);
    // The count stays at 0 and must not drop to -1 for a card that was never held.
    EXPECT_EQ(game.Player(0)->GetNumGetOutOfJailCards(), 0);
}

}  // namespace
