// The simulator's seat bookkeeping, what holds its update, transactions it ignores, and the jail
// model switched off at the start of the accounts.
#include <gtest/gtest.h>

#include <ostream>

#include "entities/entity_services.h"
#include "game/rules/tests/simulator_test_support.h"

namespace {

using sim_test::ClassicGame;
using namespace Vant;  // NOLINT(google-build-using-namespace): test file

// With no seat active, "every active seat is ready" holds because there is none to contradict it,
// while "every player is ready" is false. The active player then reads as 0, so that value alone
// cannot tell an empty table from seat 0 being active.
TEST(SimulatorCoreTest, WithNoSeatActiveTheActivePlayerIsZeroAndEveryActiveSeatIsReady) {
    ClassicGame game;
    game.Start();
    game.mSimulator.SetAllPlayerActive(false);
    game.mSimulator.SetAllPlayerReady(false);
    EXPECT_EQ(game.mSimulator.GetActivePlayerID(), 0);
    EXPECT_TRUE(game.mSimulator.AllActivePlayersReady());
    EXPECT_FALSE(game.mSimulator.AllPlayersReady());
    game.mSimulator.SetPlayerActive(2, true);
    game.mSimulator.SetPlayerActive(7, true);  // no such seat: ignored
    EXPECT_EQ(game.mSimulator.GetActivePlayerID(), 2);
    // Seat 2 is now active and was marked not ready above, so the answer turns from true to false.
    EXPECT_FALSE(game.mSimulator.AllActivePlayersReady());
    EXPECT_EQ(game.mSimulator.GetPlayerByGlobalID(9), nullptr);
}

// The four conditions that IsUpdatePaused is tested against, and the answer expected for that mix.
struct PauseCase {
    const char* name;
    bool message;
    bool moneyMoving;
    bool accountsUp;
    bool bankruptcyScreen;
    bool paused;
};

void PrintTo(const PauseCase& c, std::ostream* os) {
    *os << c.name;
}

class SimulatorPauseTest : public ::testing::TestWithParam<PauseCase> {};

// Three of the flags are static and outlive the game object, so they are set back to false at the
// end. The check is an EXPECT for the same reason: an ASSERT would leave early on a failure and
// carry a pause over into the next test.
TEST_P(SimulatorPauseTest, HoldsTheUpdate) {
    const PauseCase& c = GetParam();
    ClassicGame game;
    game.Start();
    game.mBoard.mPausedForMessage = c.message;
    cPlayerCornersRecords::sm_bMoneyMoving = c.moneyMoving;
    cFeAccountsRecords::smAccountsData.mbInitialised = c.accountsUp;
    cFeBankruptcyRecords::ms_bScreenStarted = c.bankruptcyScreen;
    EXPECT_EQ(game.mSimulator.IsUpdatePaused(), c.paused) << c.name;
    cPlayerCornersRecords::sm_bMoneyMoving = false;
    cFeAccountsRecords::smAccountsData.mbInitialised = false;
    cFeBankruptcyRecords::ms_bScreenStarted = false;
}

// Moving money holds the update on its own but not while the accounts are up, which is why that
// pair has a row to itself.
INSTANTIATE_TEST_SUITE_P(Pauses, SimulatorPauseTest,
                         ::testing::Values(PauseCase{"nothing", false, false, false, false, false},
                                           PauseCase{"a modal message", true, false, false, false, true},
                                           PauseCase{"money moving", false, true, false, false, true},
                                           PauseCase{"money moving under the accounts", false, true, true, false,
                                                     false},
                                           PauseCase{"the bankruptcy screen", false, false, false, true, true}));

// Runs through the message ids from eVNT_QP_BeginRound up to, but not including,
// eVNT_NumTransactions. Each is reported as handled, yet the game state and seat 0's state stay
// where they were. A new id added to that range is covered without touching the test.
TEST(SimulatorCoreTest, QuickPlayTransactionsChangeNothing) {
    ClassicGame game;
    game.Start();
    game.Connect();
    game.EnterGo(0, ePTS_StartAccounts);
    for (std::uint32_t type = eVNT_QP_BeginRound; type < eVNT_NumTransactions; ++type) {
        cPacketHandler::sPacket packet;
        packet.uiMessageID = type;
        EXPECT_TRUE(game.mSimulator.ProcessTransaction(0, &packet));
    }
    EXPECT_EQ(game.mState.GetCurrentState(), eVNC_ProcessBoard);
    EXPECT_EQ(game.Player(0)->m_ePlayerState, ePTS_StartAccounts);
}

// The body holds 4 bytes where 8 are needed. The one word present is 0, the index of Sq01, and
// seat 0 owns it, so a handler that read it without checking the size would have a real property
// to mortgage.
TEST(SimulatorCoreTest, AShortBodyIsRefused) {
    ClassicGame game;
    game.Start();
    game.Connect();
    game.Give(0, 1);
    const std::uint32_t word = 0;  // a mortgage request needs two words
    cPacketHandler::sPacket packet;
    packet.uiMessageID = eVNT_PropertyMortgaged;
    packet.uiSize = 4;
    packet.pData = &word;
    game.mSimulator.ProcessTransaction(0, &packet);
    EXPECT_FALSE(game.PropertyAt(1)->m_Mortgaged);
}

// Stands in for the entity services and knows a single model, "TheJail", under the handle 42. It
// begins switched on and remembers which handle was switched off.
class EntityLog : public iEntityServices {
public:
    // The name is turned into a std::string so that the characters are compared and not the
    // pointers. Other names give 0.
    std::uint32_t FindHybrid(const char* name) override { return std::string(name) == "TheJail" ? 42 : 0; }
    bool IsHybridOff(std::uint32_t) const override { return mOff; }
    void SwitchHybridOff(std::uint32_t hybrid) override {
        mOff = true;
        mSwitched = hybrid;
    }
    bool mOff = false;
    std::uint32_t mSwitched = 0;
};

TEST(SimulatorCoreTest, TheJailModelIsSwitchedOffWhenTheAccountsStart) {
    ClassicGame game;
    EntityLog entities;
    // Declared after the log, so it is destroyed before it and the service slot never points at a
    // dead object. It is in place before Start, ahead of the lookup checked below.
    ScopedService<iEntityServices> slot(&entities);
    game.Start();
    game.Connect();
    game.Place(0, 30);
    game.EnterGo(0, ePTS_GoTo);
    game.Tick();
    // One tick of the go-to-jail move is enough to look the model up and keep its handle, which
    // the end of the go uses to switch it off.
    EXPECT_EQ(game.mBoard.mGotoJail.mHybridRefJail, 42u);
    game.mBoard.mGotoJail.mIsOn = true;  // the animation showed the jail
    ASSERT_TRUE(game.RunGo());
    EXPECT_EQ(entities.mSwitched, 42u);
    EXPECT_FALSE(game.mBoard.mGotoJail.mIsOn);
}

// Seat 0 collects 10 from everyone and seat 2, a human, has only 3. The go of seat 0 then waits
// while seat 2 raises the money in the accounts, although it is not seat 2's turn.
TEST(SimulatorCoreTest, AHumanDebtorWhoIsNotTheCurrentPlayerHoldsTheCurrentPlayersGo) {
    ClassicGame game;
    game.Start();
    game.Connect();
    game.Player(2)->SetPlayerType(ePT_Human);
    game.Player(2)->SetMoney(3);
    game.Place(0, 17);
    game.EnterGo(0, ePTS_CardCollectEveryone);
    game.mSimulator.m_CardPlayer = 1;  // seat 2 pays next
    game.mSimulator.m_CardValue = 10;
    // The first tick finds the shortfall and changes both seats' states. The accounts reach seat
    // 2's client only with the second tick.
    game.Tick();
    EXPECT_EQ(game.Player(0)->m_ePlayerState, ePTS_Wait);
    EXPECT_EQ(game.Player(2)->m_ePlayerState, ePTS_Accounts);
    game.Tick();
    ASSERT_EQ(game.mClients[2].mAccounts.size(), 1u);
    EXPECT_EQ(game.mClients[2].mAccounts[0].playerOwedID, 0);
    // The amount is the full debt of 10, not the 7 that seat 2 lacks.
    EXPECT_EQ(game.mClients[2].mAccounts[0].amount, 10);
}

}  // namespace

namespace {

// Leaving the accounts with nothing owed and no creditor must neither move money nor make seat 0
// bankrupt. The null creditor matters, because a settlement that paid it without looking would use
// a null pointer.
TEST(SimulatorCoreTest, ClosingTheAccountsWithNoDebtSettlesNothing) {
    ClassicGame game;
    game.Start();
    game.Connect();
    game.Place(0, 10);
    game.EnterGo(0, ePTS_GenerateCash);
    // The accounts' own entry: no creditor, nothing owed.
    game.mSimulator.m_MoneyTransaction =
        sMoneyTransaction{game.Player(0), nullptr, 0, ePTS_StartAccounts, ePTS_Bankrupt};
    // Marking the seat ready is what ends the wait in ePTS_GenerateCash.
    game.mSimulator.SetPlayerReady(0, true);
    game.Tick();
    EXPECT_EQ(game.Player(0)->GetMoney(), 1500);
    EXPECT_EQ(game.Player(0)->GetPlayerStatus(), ePS_OnBoard);
    // Only leaving the state is required here, since the same tick may already have taken the go
    // further on.
    EXPECT_NE(game.Player(0)->m_ePlayerState, ePTS_GenerateCash);
}

}  // namespace
