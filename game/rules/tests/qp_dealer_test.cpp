/*
 * Checks how the dealer deals squares for a round, uses up picked dice, chooses what follows the
 * walk and gives out seats. The fixture joins a dealer to a table's game state and plays the
 * simulator's side of the mailboxes. A test posts messages, runs the dealer's update, which
 * handles them, and then reads the replies or the dealer's own fields. Posting alone changes
 * nothing, so the update must come between the two.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "game/rules/quickplay/qp_dealer.h"
#include "game/rules/simulator/outgoing_message.h"
#include "game/rules/tests/qp_test_support.h"

namespace {

using qp_test::QPTable;
using Vant::TransactionHelper::sCounterLayout;
using Vant::TransactionHelper::sPickedDie;
using Vant::TransactionHelper::sReady;

// The dealer over the table's game state, with the simulators' mailbox read by the test.
struct DealerTable {
    // The dealer works on the table's own state, so a test steers it by changing that state
    // between updates.
    explicit DealerTable(std::int32_t mode) : table(mode) {
        dealer.Init(&table.state);
        simulators.Init(true, 13);
        sim.Init(true, 9);
        buffer.Init(1024);
    }
    ~DealerTable() {
        dealer.Deinit();
        simulators.Deinit();
        sim.Deinit();
    }
    template <class Body>
    void FromSimulator(std::uint32_t type, const Body& body) {
        Vant::OutgoingMessage::Send(sim, buffer, 8, 8, type, body);
    }
    // The bytes are copied out, so the returned packets don't depend on the mailbox's memory.
    // Draining empties the mailbox: a second call returns only what was sent since the first.
    std::vector<QPTable::Packet> Sent() {
        std::vector<QPTable::Packet> out;
        simulators.Drain([&out](std::uint32_t, Vant::cPacketHandler::sPacket& packet) {
            const auto* bytes = static_cast<const std::uint8_t*>(packet.pData);
            out.push_back({packet.uiMessageID, std::vector<std::uint8_t>(bytes, bytes + packet.uiSize)});
        });
        return out;
    }

    // Declared before the dealer, which points into its state, so that it is built first and
    // destroyed last.
    QPTable table;
    Vant::cVNQPDealer dealer;
    Vant::cSharedMemoryPacketHandler simulators;
    Vant::cSharedMemoryPacketHandler sim;
    Vant::cMessageBuffer buffer;
};

// The squares dealt for a round are distinct, never excluded, as many as the dice (at most the
// candidates), in the mode's candidate set.
TEST(QuickPlayDealer, DealsDistinctAllowedSquares) {
    struct Case {
        std::int32_t mode;
        std::int32_t round;
        std::int32_t total;
        std::int32_t candidates;
    };
    // The candidates depend on mode and round: mode 0 leaves 28 of the 40 squares in round 0 but
    // 34 in round 3, and mode 2 leaves all 40 in round 5.
    for (const Case& c : {Case{0, 0, 24, 28}, Case{0, 3, 24, 34}, Case{1, 0, 11, 28}, Case{2, 5, 4, 40}}) {
        // Mode and round share one number in the trace: 205 is mode 2, round 5.
        SCOPED_TRACE(c.mode * 100 + c.round);
        DealerTable d(c.mode);
        d.table.state.SetGameMode(static_cast<std::uint32_t>(c.mode));
        d.table.state.m_CurrentTurnIndex = c.round;
        // The list is rebuilt on request, so the mode and the round have to be set before this.
        d.table.state.UpdateExcludedTilesList();
        EXPECT_EQ(40 - d.table.state.m_iNumExcludedTiles, c.candidates);
        for (std::int32_t deal = 0; deal < 20; ++deal) {
            d.dealer.DealCounters(c.total);
            ASSERT_EQ(d.dealer.m_NumLandedTiles, c.total);
            // A set drops repeats, so it reaches the full count only if the squares are distinct.
            const std::set<std::int32_t> squares(d.dealer.m_LandedTiles, d.dealer.m_LandedTiles + c.total);
            EXPECT_EQ(static_cast<std::int32_t>(squares.size()), c.total);
            for (const std::int32_t square : squares) {
                EXPECT_TRUE(square >= 0 && square < 40);
                EXPECT_FALSE(d.table.state.IsTileInExcludedTilesList(square));
            }
        }
    }
    DealerTable d(0);
    d.dealer.DealCounters(99);  // more than four dice can show is cut to the table
    // Four dice show at most 4 x 6 = 24.
    EXPECT_EQ(d.dealer.m_NumLandedTiles, 24);
}

TEST(QuickPlayDealer, EachPickTakesOneEqualDieAndDealsThatManyOfTheChosenSquares) {
    DealerTable d(2);
    // 14 is the sum of the dice set below, 5 + 5 + 3 + 1, so there is one square for each pip.
    d.dealer.DealCounters(14);
    const std::uint32_t dice[4] = {5, 5, 3, 1};
    std::copy(dice, dice + 4, d.dealer.m_DiceRoll);
    // Squares are handed out from the front of the dealt list: the first pick takes entries 0 to
    // 4, the second 5 to 9, and the third asks for 6 but gets the last four, 10 to 13.
    d.FromSimulator(Vant::eVNT_DiePicked, sPickedDie{2, 5});
    d.FromSimulator(Vant::eVNT_DiePicked, sPickedDie{0, 5});
    d.FromSimulator(Vant::eVNT_DiePicked, sPickedDie{1, 6});  // no such die left: nothing removed
    d.dealer.Update();
    // A used die becomes 0 and keeps its place, so the others don't shift.
    EXPECT_EQ(std::vector<std::uint32_t>(d.dealer.m_DiceRoll, d.dealer.m_DiceRoll + 4),
              (std::vector<std::uint32_t>{0, 0, 3, 1}));
    const std::vector<QPTable::Packet> sent = d.Sent();
    ASSERT_EQ(sent.size(), 3u);
    const auto first = sent[0].As<sCounterLayout>();
    const auto second = sent[1].As<sCounterLayout>();
    const auto third = sent[2].As<sCounterLayout>();
    EXPECT_EQ(first.playerID, 2u);
    EXPECT_EQ(first.numCounters, 5u);
    EXPECT_EQ(second.numCounters, 5u);
    EXPECT_EQ(third.numCounters, 4u);  // only 4 of the 14 squares are left
    EXPECT_EQ(static_cast<std::int32_t>(second.counters[0]), d.dealer.m_LandedTiles[5]);
}

TEST(QuickPlayDealer, AfterTheWalkTheRoundEndsTradesOrTheGameEnds) {
    struct Case {
        const char* what;
        // The walk being finished counts as one more: 2 makes it the third round, which trades,
        // and 11 the twelfth, where ending the game takes precedence over trading.
        std::int32_t completed;  // rounds before this walk
        bool humanWithProperty;
        std::uint32_t expected;
    };
    const std::vector<Case> cases = {
        {"an ordinary round", 0, true, Vant::eVNT_QP_FinishRound},
        {"a trading round with a human seat", 2, true, Vant::eVNT_QP_BeginTrading},
        {"a trading round without one", 2, false, Vant::eVNT_QP_FinishRound},
        {"the last round, a multiple of the frequency", 11, true, Vant::eVNT_QP_FinishGame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DealerTable d(2);
        // Seat 1 owns a property in each case, so the case without a human shows that ownership
        // alone doesn't open trading.
        d.table.Give(1, {1});
        if (c.humanWithProperty) {
            d.table.Give(3, {6});
            d.table.Seat(3)->SetPlayerType(Vant::ePT_Human);
        }
        d.dealer.m_CurrentTurnIndex = c.completed;
        d.table.state.SetState(Vant::eVNQP_PrepareMrVant);
        d.dealer.Update();
        EXPECT_TRUE(d.Sent().empty());  // waits for the simulator
        // 9 is the id the simulator's mailbox was opened with.
        d.FromSimulator(Vant::eVNT_SimReady, sReady{9});
        d.dealer.Update();
        const std::vector<QPTable::Packet> sent = d.Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].type, c.expected);
    }
}

TEST(QuickPlayDealer, SeatsGoInTheOrderTheRequestsArrive) {
    DealerTable d(1);
    d.table.state.SetState(Vant::eVNQP_EndGame);
    // The five requests are identical, so only their arrival can tell the seats apart.
    for (std::int32_t i = 0; i < 5; ++i) {
        d.FromSimulator(Vant::eVNT_NewPlayer, sReady{9});
    }
    d.dealer.Update();
    EXPECT_EQ(d.dealer.GetNumPlayersConnected(), 4);  // a fifth request has no seat to get
}

}  // namespace
