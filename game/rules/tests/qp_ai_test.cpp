/*
 * Checks the choices a computer seat makes: which die it picks, which property it gives up or
 * takes, where it sends a counter and which trades it accepts. The tests call the client directly
 * instead of posting messages: they fill the table and the client's dice record or request, ask
 * for a decision and compare the returned number. Decisions are repeated wherever a single draw
 * could agree by luck.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "game/rules/quickplay/qp_ai_client.h"
#include "game/rules/quickplay/qp_messages.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/tests/qp_test_support.h"

namespace {

using qp_test::QPTable;
using Vant::cVNQPAIClient;
using Vant::TransactionHelper::sDiceRoll;
using Vant::TransactionHelper::sMultiSelectProperties;
using Vant::TransactionHelper::sQPTradeProposed;

// A computer client bound to seat 0 of the table, given tasks directly.
struct AiSeat {
    // The client keeps a pointer to the table's simulator, so declare the table first; the seat is
    // then destroyed before it.
    explicit AiSeat(QPTable& table) {
        client.Init();
        client.Setup(0, &table.sim);
    }
    ~AiSeat() { client.Deinit(); }
    std::int32_t Decide(Vant::eVNTransaction task) {
        // The task selects the decision, so the record or request it reads must be filled before
        // this call.
        client.m_CurrentTransaction = task;
        return client.GetPlayerInput();
    }
    cVNQPAIClient client;
};

TEST(QuickPlayComputer, PicksTheHighestDieEarlyTheLowestLateAndAnyInBetween) {
    QPTable table;  // 12 rounds
    AiSeat ai(table);
    const std::int32_t dice[4] = {2, 6, 1, 4};
    std::copy(dice, dice + 4, ai.client.m_DiceRecord.dice);
    ai.client.m_DiceRecord.numDice = 4;
    std::set<std::int32_t> middle;
    for (std::int32_t round = 0; round < 12; ++round) {
        table.state.m_CurrentTurnIndex = round;
        for (std::int32_t i = 0; i < 20; ++i) {
            const std::int32_t die = ai.Decide(Vant::eVNT_PickDice);
            // Rounds 0 to 3 must give the highest die, 6, and rounds 8 to 11 the lowest, 1. Rounds
            // 4 to 7 only collect what comes, 80 draws in all.
            if (round <= 3) {
                EXPECT_EQ(die, 6) << round;
            } else if (round >= 8) {
                EXPECT_EQ(die, 1) << round;
            } else {
                middle.insert(die);
            }
        }
    }
    EXPECT_GT(middle.size(), 1u);
    // The old dice stay in the array, so the 0 has to come from the count.
    ai.client.m_DiceRecord.numDice = 0;
    EXPECT_EQ(ai.Decide(Vant::eVNT_PickDice), 0);  // no dice offered
}

TEST(QuickPlayComputer, GivesTheBankWhatItValuesLeastAndTakesWhatCompletesASet) {
    QPTable table;
    AiSeat ai(table);
    table.Give(0, {1, 6, 8});   // 6 and 8 are two of a three-property set
    table.Counters(1, {6, 8});  // seat 1 will land on them: they will earn rent
    const std::uint32_t own[3] = {1, 6, 8};
    for (std::int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(ai.client.AIGivesAProperty(-1, 3, own), 1);
    }
    const std::uint32_t offered[3] = {9, 13, 14};
    for (std::int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(ai.client.AITakeAProperty(3, offered), 9);
    }
}

TEST(QuickPlayComputer, ADestinationAvoidsGoToJailAndOtherSeatsProperties) {
    QPTable table;
    AiSeat ai(table);
    table.Give(1, {21, 23});
    sMultiSelectProperties& request = ai.client.m_Request;
    request.message = Vant::eQPGM_SelectADestination;
    // With 30 as go to jail and 21 and 23 owned by seat 1, only 25 is left.
    const std::uint32_t squares[4] = {30, 21, 25, 23};
    std::copy(squares, squares + 4, request.tile);
    request.numProperties = 4;
    for (std::int32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(ai.Decide(Vant::eVNT_SelectProperty), 25);
    }
    const std::uint32_t taken[3] = {21, 30, 23};  // 21 and 23 are another seat's: both stay in the draw
    std::copy(taken, taken + 3, request.tile);
    request.numProperties = 3;
    std::set<std::int32_t> chosen;
    // Forty draws give both squares ample chance to appear, and the exact set also shows that 30
    // never did.
    for (std::int32_t i = 0; i < 40; ++i) {
        chosen.insert(ai.Decide(Vant::eVNT_SelectProperty));
    }
    EXPECT_EQ(chosen, (std::set<std::int32_t>{21, 23}));
}

TEST(QuickPlayComputer, ATradeWorthMoreIsAcceptedAndOneWorthMuchLessRefused) {
    QPTable table;
    AiSeat ai(table);  // seat 0 is asked
    table.Give(0, {6, 8, 11});
    table.Give(2, {9, 1, 3});
    sQPTradeProposed trade;
    trade.sourcePlayerID = 2;
    trade.targetPlayerID = 0;
    // The list names no direction: each square passes from its owner to the other seat, so 9 comes
    // to seat 0 and 11 leaves it.
    trade.numTiles = 2;
    trade.tile[0] = 9;  // completes seat 0's set
    trade.tile[1] = 11;
    EXPECT_EQ(ai.client.AIEvaluateTrade(trade), 1);
    trade.numTiles = 3;
    trade.tile[0] = 1;  // seat 0's pair for one of seat 2's: completes seat 2's set
    trade.tile[1] = 6;
    trade.tile[2] = 8;
    EXPECT_EQ(ai.client.AIEvaluateTrade(trade), 0);
}

}  // namespace
