// Whole Classic games driven tick by tick: connecting clients, the start roll, doubles, the end of a
// go, the end of the game, pausing, and replays from one seed.
#include <gtest/gtest.h>

#include <ostream>

#include "game/rules/tests/simulator_test_support.h"

namespace {

using sim_test::ClassicGame;
using namespace Vant;  // NOLINT(google-build-using-namespace): test file

// Queues start-roll faces so that seat 0 starts, then the faces of the first throws of the game.
void QueueSeatZeroStarts(ClassicGame& game) {
    // One throw for each seat in order: 12 for seat 0 and 3 for the others. The assignment
    // replaces what was queued before, so throws for the game itself have to be appended after
    // this call.
    game.mBoard.mFaces = {{6, 6}, {1, 2}, {1, 2}, {1, 2}};
}

// Checks both directions of the binding: the simulator's seat holds the client's id, and the
// client knows its seat. The count of waiting clients is 4 straight after Start and is used up
// within a single tick.
TEST(SimulatorFlowTest, ClientsAreBoundOnePerSetPlayerInIndexOrder) {
    ClassicGame game;
    game.Start();
    EXPECT_EQ(game.mSimulator.m_NumClientsWaitingToConnect, 4);
    game.Tick();  // the dealer hands out four seats; the simulator binds them in index order
    ASSERT_EQ(game.mSimulator.m_NumLocalPlayers, 4);
    for (std::int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(game.mSimulator.m_pLocalPlayers[i]->m_GlobalPlayerID, static_cast<std::uint32_t>(i));
        EXPECT_EQ(game.mSimulator.m_SimPlayers[i].m_ClientID, game.mClients[i].GetClientID());
        EXPECT_EQ(game.mClients[i].mSeat, i);
    }
    EXPECT_EQ(game.mSimulator.m_NumClientsWaitingToConnect, -1);  // the game-begin step ran in the same update
}

// Two messages that must not bind a seat. The first names simulator 5, which is not this one. The
// second names the right simulator, but Connect has already bound all the waiting clients. The
// count is taken after Connect so that any further binding shows.
TEST(SimulatorFlowTest, SetPlayerForAnotherSimulatorOrWithNoClientWaitingIsIgnored) {
    ClassicGame game;
    game.Start();
    game.Connect();
    const std::int32_t bound = game.mSimulator.m_NumLocalPlayers;
    sim_test::Composed otherSimulator(eVNT_SetPlayer, TransactionHelper::sSetPlayer{5, 0});
    game.mSimulator.ProcessTransaction(0, otherSimulator.Get());
    sim_test::Composed noneWaiting(eVNT_SetPlayer, TransactionHelper::sSetPlayer{ClassicGame::kSimulatorID, 0});
    game.mSimulator.ProcessTransaction(0, noneWaiting.Get());
    EXPECT_EQ(game.mSimulator.m_NumLocalPlayers, bound);
}

// A series of start throws and the seat that should begin. When seats tie, the lists of faces and
// throwers run on past the first four entries.
struct StartRollCase {
    std::vector<std::pair<std::int32_t, std::int32_t>> faces;  // throws in order
    std::uint32_t starter;
    std::vector<std::uint32_t> throwers;  // who threw, in order
    bool tie;
};

void PrintTo(const StartRollCase& c, std::ostream* os) {
    *os << "starter " << c.starter << (c.tie ? " after a tie" : "");
}

class SimulatorStartRollTest : public ::testing::TestWithParam<StartRollCase> {};

// Plays only the start roll and then looks at each place where its result is kept: the current
// player, the first player, the mask of seats still in it and the order of the throws.
TEST_P(SimulatorStartRollTest, DecidesTheFirstPlayer) {
    const StartRollCase& c = GetParam();
    ClassicGame game;
    game.Start();
    // The faces are taken in throwing order and not by seat, so after a tie the next pairs belong
    // to the seats that roll again.
    game.mBoard.mFaces.assign(c.faces.begin(), c.faces.end());
    ASSERT_TRUE(game.RunToFirstRound());
    EXPECT_EQ(game.mState.GetCurrentPlayerIdx(), static_cast<std::int32_t>(c.starter));
    EXPECT_EQ(game.mSimulator.GetFirstPlayer(), c.starter);
    EXPECT_FALSE(game.mSimulator.IsStartTied());
    // The mask keeps one bit for each seat still in the roll, so at the end only the starter's bit
    // is left: seat 2 gives 1 << 2 = 4.
    EXPECT_EQ(game.mSimulator.m_PlayersInStartRoll, 1u << c.starter);
    EXPECT_EQ(game.mBoard.mThrown, c.throwers);
    const bool tieShown = std::find(game.mBoard.mPopups.begin(), game.mBoard.mPopups.end(), eCGP_PlayerOrderTie) !=
                          game.mBoard.mPopups.end();
    EXPECT_EQ(tieShown, c.tie);
    EXPECT_TRUE(game.mSounds.Played(Sounds::Voice::Classic::Intro::Roll::PxWins));
    EXPECT_TRUE(game.mState.m_bGameStarted);
}

// In the first row seats 0 and 1 both throw 8, but seat 2 has 10, so a tie below the highest total
// does not count. Seat 0's 4-4 also shows that a double earns no second throw here. In the third
// row the repeat is 12 against 2, and seat 1 begins.
INSTANTIATE_TEST_SUITE_P(
    Rolls, SimulatorStartRollTest,
    ::testing::Values(
        StartRollCase{{{4, 4}, {5, 3}, {6, 4}, {1, 2}}, 2, {0, 1, 2, 3}, false},
        StartRollCase{{{1, 1}, {1, 2}, {1, 3}, {6, 6}}, 3, {0, 1, 2, 3}, false},
        // 9, 11, 11, 5: seats 1 and 2 tie and only they roll again
        StartRollCase{{{4, 5}, {5, 6}, {6, 5}, {2, 3}, {6, 6}, {1, 1}}, 1, {0, 1, 2, 3, 1, 2}, true},
        // all four tie twice, then seat 3 wins
        StartRollCase{{{3, 3}, {3, 3}, {3, 3}, {3, 3}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 2}, {1, 2}, {1, 2}, {2, 2}},
                      3,
                      {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3},
                      true}));

// Writes the totals straight into the simulator and calls the calculation alone, without dice or
// ticks.
TEST(SimulatorFlowTest, CalculateStartPlayerKeepsEveryTiedSeat) {
    ClassicGame game;
    game.Start();
    const std::int32_t rolls[4] = {9, 11, 11, 5};
    std::copy(rolls, rolls + 4, game.mSimulator.m_StartDiceRoll);
    // 255 is the answer when no single seat has won. The mask then keeps the tied seats 1 and 2,
    // binary 0110 = 6.
    EXPECT_EQ(game.mSimulator.CalculateStartPlayer(), 255u);
    EXPECT_EQ(game.mSimulator.m_PlayersInStartRoll, 0x6u);
    EXPECT_TRUE(game.mSimulator.IsStartTied());
    // Starting from -1 the search begins at seat 0. It steps over seat 0, which has dropped out,
    // and finds seat 1.
    EXPECT_EQ(game.mSimulator.GetNextInStartPlayer(-1), 1);
    EXPECT_EQ(game.mSimulator.GetNextInStartPlayer(1), 2);
    EXPECT_EQ(game.mSimulator.GetNextInStartPlayer(2), 1);  // wrapped back
}

// Runs the first player's go with the given throws and returns when the turn has passed on.
void PlayFirstGo(ClassicGame& game, std::vector<std::pair<std::int32_t, std::int32_t>> throws) {
    // The start throws have to be queued first, because the queue is used from the front. The
    // ASSERTs leave only this helper and not the test that called it.
    QueueSeatZeroStarts(game);
    game.mBoard.mFaces.insert(game.mBoard.mFaces.end(), throws.begin(), throws.end());
    ASSERT_TRUE(game.RunToFirstRound());
    // A double keeps the current player at 0, so the wait lasts through all of seat 0's extra
    // throws and ends when another seat is up.
    ASSERT_TRUE(game.RunUntil([&] { return game.mState.GetCurrentPlayerIdx() != 0; }));
}

// Seat 0 throws 6, goes again for the double, and then throws 3, which ends the go on 9. The count
// stays at 1 after the turn has passed on, because the second throw was no double.
TEST(SimulatorFlowTest, ADoubleGivesAnotherGoAndTheFaceValuesDecideTheMove) {
    ClassicGame game;
    game.Start();
    // Seat 0 turns down the properties it lands on, so the go is decided by the dice alone.
    game.mClients[0].mPolicy.buy = false;
    PlayFirstGo(game, {{3, 3}, {1, 2}});  // 6 then 3: a property, then square 9
    EXPECT_EQ(game.Square(0), 9);
    EXPECT_EQ(game.Player(0)->m_iDoubleCount, 1);
    EXPECT_EQ(std::count(game.mBoard.mThrown.begin(), game.mBoard.mThrown.end(), 0u), 1 + 2);  // start roll + two goes
    EXPECT_TRUE(game.mSounds.Played(Sounds::Voice::Classic::Doubles::One));
}

TEST(SimulatorFlowTest, TheThirdDoubleInARowSendsThePlayerToJailWithoutMoving) {
    ClassicGame game;
    game.Start();
    game.mClients[0].mPolicy.buy = false;
    PlayFirstGo(game, {{3, 3}, {2, 2}, {6, 6}});  // 6, then 10 (visiting), then the third double
    EXPECT_EQ(game.Square(0), 10);
    // Visiting and being in jail share square 10, so the square alone proves little and the status
    // has to be checked as well. Had the third double of 12 been moved, seat 0 would have gone on
    // to 22 first.
    EXPECT_EQ(game.Player(0)->GetPlayerStatus(), ePS_InJail);
    EXPECT_EQ(game.Player(0)->m_iDoubleCount, 3);
    EXPECT_TRUE(game.mBoard.ShowedMessage(12));
    EXPECT_TRUE(game.mSounds.Played(Sounds::Voice::Classic::Doubles::Three));
    EXPECT_EQ(game.mState.GetCurrentPlayerIdx(), 1);  // no fourth go
}

// Each player has its own count. Seat 0 throws a double in its go, and seat 1 must still begin its
// own with 0.
TEST(SimulatorFlowTest, TheDoublesCountStartsAgainWithEachGo) {
    ClassicGame game;
    game.Start();
    for (sim_test::ScriptedClient& client : game.mClients) {
        client.mPolicy.buy = false;
    }
    PlayFirstGo(game, {{1, 1}, {1, 2}});
    ASSERT_TRUE(game.RunUntil([&] { return game.mState.GetCurrentState() == eVNC_BeginRound; }));
    EXPECT_EQ(game.Player(1)->m_iDoubleCount, 0);
}

TEST(SimulatorFlowTest, WhilePausedForAMessageTransactionsWaitInOrder) {
    ClassicGame game;
    game.Start();
    game.mBoard.mPausedForMessage = true;
    // The updates go on while the message is up, but the transactions stay queued. None may be
    // lost: one tick after the pause ends, all four seats are bound.
    for (std::int32_t i = 0; i < 20; ++i) {
        game.Tick();
    }
    EXPECT_EQ(game.mSimulator.m_NumLocalPlayers, 0);  // the seat messages still wait
    game.mBoard.mPausedForMessage = false;
    game.Tick();
    EXPECT_EQ(game.mSimulator.m_NumLocalPlayers, 4);
}

TEST(SimulatorFlowTest, AMessageToItsOwnMailboxIsHandledNextUpdate) {
    ClassicGame game;
    game.Start();
    game.Connect();
    game.EnterGo(0, ePTS_None);
    // Set after EnterGo, so that eVNC_CheckJailOptions is the state in which the roll request
    // arrives.
    game.mState.SetState(eVNC_CheckJailOptions);
    game.Place(0, 0);
    cPacketHandler::sPacket roll;
    roll.uiMessageID = eVNT_RollDice;
    game.mSimulator.ProcessTransaction(0, &roll);  // draws and sends the dice to itself
    EXPECT_TRUE(game.mBoard.mThrown.empty());
    // Only the simulator is updated, not the whole game, so the throw can come from nothing but
    // the message it sent to itself.
    game.mSimulator.Update();
    EXPECT_EQ(game.mBoard.mThrown.size(), 1u);
}

// Seats 1 and 2 are out before the start roll, which leaves seats 0 and 3. When seat 3 goes
// bankrupt as well, one seat remains and the game ends. A bankrupt seat and an inactive one both
// count as out.
TEST(SimulatorFlowTest, TheLastSeatLeftEndsTheGame) {
    ClassicGame game;
    game.Start();
    QueueSeatZeroStarts(game);
    game.Player(1)->m_CurrentPlayerStatus = ePS_Bankrupt;
    game.Player(2)->m_CurrentPlayerStatus = ePS_Inactive;
    ASSERT_TRUE(game.RunToFirstRound());
    game.Player(0)->m_ePlayerState = ePTS_None;
    game.Player(3)->m_CurrentPlayerStatus = ePS_Bankrupt;
    ASSERT_TRUE(game.RunUntil([&] { return game.mState.GetCurrentState() == eVNC_EndGame; }));
    EXPECT_TRUE(game.mBoard.mEndGameStarted);
    // Seat 0 is a computer player, so the end of the game is not announced as a human win.
    EXPECT_FALSE(game.mBoard.mHumanWinner);
}

// With a limit of one round each seat has one go. The four throws after the start roll contain no
// double, so no seat gets an extra go, and the turn index stands at 1 when the game ends.
TEST(SimulatorFlowTest, TheRoundLimitEndsTheGame) {
    ClassicGame game;
    game.mRules.mMaxNumTurns = 1;
    game.Start();
    for (sim_test::ScriptedClient& client : game.mClients) {
        client.mPolicy.buy = false;
    }
    QueueSeatZeroStarts(game);
    game.mBoard.mFaces.insert(game.mBoard.mFaces.end(), {{1, 2}, {1, 3}, {2, 3}, {1, 3}});
    ASSERT_TRUE(game.RunUntil([&] { return game.mState.GetCurrentState() == eVNC_EndGame; }, 5000));
    EXPECT_EQ(game.mState.GetCurrentTurnIndex(), 1);
}

// The position after a number of ticks: everything the rules changed.
std::vector<std::int32_t> Snapshot(ClassicGame& game) {
    // The values are laid out in a fixed order: six for each of four seats, an owner for each of
    // 28 properties, then the current player and the turn, 54 in all. Two games can thus be
    // compared as plain vectors.
    std::vector<std::int32_t> s;
    for (std::int32_t seat = 0; seat < 4; ++seat) {
        const cVNPlayerState* p = game.Player(seat);
        s.insert(s.end(),
                 {p->GetMoney(),
                  p->GetCurrentTile() != nullptr ? static_cast<std::int32_t>(p->GetCurrentTile()->m_TileID) : -1,
                  p->GetPlayerStatus(), p->GetNumOwnedProperties(), p->m_iDice[0], p->m_iDice[1]});
    }
    for (std::int32_t i = 0; i < 28; ++i) {
        const cVNBasePlayer* owner = game.mState.GetProperty(i)->m_pOwnedPlayer;
        // Properties without an owner are written as -2, so that a null pointer is not followed
        // and the vector keeps its length.
        s.push_back(owner != nullptr ? owner->GetPlayerID() : -2);
    }
    s.push_back(game.mState.GetCurrentPlayerIdx());
    s.push_back(game.mState.GetCurrentTurnIndex());
    return s;
}

// Builds a new game from the seed and stops after a fixed number of ticks, not at an event, so
// that two runs are compared at the same moment. The bids and the jail fine give the clients some
// decisions to carry through the replay.
std::vector<std::int32_t> PlayFromSeed(std::int32_t seed) {
    ClassicGame game(seed);
    game.Start();
    for (sim_test::ScriptedClient& client : game.mClients) {
        client.mPolicy.maxBid = 120;
        client.mPolicy.payFine = true;
    }
    for (std::int32_t i = 0; i < 3000; ++i) {
        game.Tick();
    }
    EXPECT_GE(game.mState.GetCurrentTurnIndex(), 1);  // the game got somewhere
    return Snapshot(game);
}

TEST(SimulatorFlowTest, AReplayFromOneSeedGivesTheSameGame) {
    const std::vector<std::int32_t> first = PlayFromSeed(77);
    EXPECT_EQ(PlayFromSeed(77), first);
    // Another seed must lead elsewhere. Without this check the test would also pass if the seed
    // were ignored and each game went the same way.
    EXPECT_NE(PlayFromSeed(78), first);
}

}  // namespace

namespace {

// A deal at the start of the game. With perPlayer at -1 the properties are shared out evenly as
// far as they go, and any other value is the number for each seat.
struct DealCase {
    std::int16_t perPlayer;
    std::int32_t inGame;
    std::int32_t each;
    std::int32_t leftWithBank;
};

void PrintTo(const DealCase& c, std::ostream* os) {
    *os << c.perPlayer << " among " << c.inGame;
}

class SimulatorDealTest : public ::testing::TestWithParam<DealCase> {};

// The rule is set before Start and the seats are taken out before Connect, because the deal is
// made while the clients connect and has to see both.
TEST_P(SimulatorDealTest, PropertiesAreDealtAtTheStart) {
    const DealCase& c = GetParam();
    ClassicGame game;
    game.mRules.mPropertiesDealtAtStart = c.perPlayer;
    game.Start();
    for (std::int32_t seat = c.inGame; seat < 4; ++seat) {
        game.Player(seat)->m_CurrentPlayerStatus = ePS_Inactive;
    }
    game.Connect();
    std::int32_t dealt = 0;
    for (std::int32_t seat = 0; seat < 4; ++seat) {
        // Seats outside the game must get nothing, so the expected number for them is 0 and not
        // the share of the others.
        EXPECT_EQ(game.Player(seat)->GetNumOwnedProperties(), seat < c.inGame ? c.each : 0);
        dealt += game.Player(seat)->GetNumOwnedProperties();
    }
    EXPECT_EQ(28 - dealt, c.leftWithBank);
    // The whole deal is shown as one transfer, however many properties change hands.
    EXPECT_EQ(game.mBoard.mTransfers, 1);
}

// 28 properties among three give 9 each and leave 1 with the bank, while four and two seats divide
// evenly into 7 and 14. A fixed 3 for each of four seats deals 12 and leaves 16.
INSTANTIATE_TEST_SUITE_P(Deals, SimulatorDealTest,
                         ::testing::Values(DealCase{-1, 3, 9, 1}, DealCase{-1, 4, 7, 0}, DealCase{-1, 2, 14, 0},
                                           DealCase{3, 4, 3, 16}));

// One property already owned marks the game as under way, even though the rule asks for 2 each.
// Seat 0 then gets nothing and seat 1 keeps just the one it had.
TEST(SimulatorDealTest, AGameUnderWayIsNotDealtAgain) {
    ClassicGame game;
    game.mRules.mPropertiesDealtAtStart = 2;
    game.Start();
    game.Give(1, 39);
    game.Connect();
    EXPECT_EQ(game.Player(0)->GetNumOwnedProperties(), 0);
    EXPECT_EQ(game.Player(1)->GetNumOwnedProperties(), 1);
}

}  // namespace
