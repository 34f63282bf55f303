/*
 * Checks how properties change hands in quick play, by direct calls on the simulator and by list
 * answers and trades posted to its mailbox. A test lays out ownership with Give, triggers the
 * change, then reads owners, building levels, awards and the scene's record. Mailbox tests need
 * sim.Update() between Answer and the checks, because a posted message has no effect until the
 * simulator reads it. Awards sit in one shared queue, which TakeAwards empties.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "game/rules/quickplay/qp_messages.h"
#include "game/rules/tests/qp_test_support.h"

namespace {

using qp_test::Awarded;
using qp_test::QPTable;
using Vant::TransactionHelper::sMultiSelectProperties;
using Vant::TransactionHelper::sQPTradeProposed;

TEST(QuickPlayTransfers, BreakingUpACompleteSetTakesItsBuildingsAndCompletingOneIsAwarded) {
    QPTable table;
    table.Give(1, {6, 8, 9});
    for (const std::int32_t p : {6, 8, 9}) {
        table.At(p)->m_PropertyCondition = 2;
    }
    // Squares 6, 8 and 9 form one complete group. Only 8 moves, yet 6, which stays with seat 1,
    // must drop from condition 2 to 0.
    table.sim.TransferProperty(table.Seat(1), table.Seat(0), table.At(8));
    EXPECT_EQ(table.At(6)->m_PropertyCondition, 0);
    EXPECT_EQ(table.At(8)->m_pOwnedPlayer, table.Seat(0));
    EXPECT_TRUE(Awarded(table.world.controllers.TakeAwards(), 0, 20));

    QPTable fresh;
    fresh.Give(1, {6, 8, 9});
    // Only square 9 is named and seat 2 starts with nothing, yet this one call has to earn both
    // awards and raise a single transfer event.
    fresh.sim.TransferVantor(fresh.Seat(1), fresh.Seat(2), fresh.At(9));
    const auto whole = fresh.world.controllers.TakeAwards();
    EXPECT_TRUE(Awarded(whole, 2, 20));
    EXPECT_TRUE(Awarded(whole, 2, 19));
    EXPECT_EQ(fresh.world.scene.mTransferEvents, 1);
}

TEST(QuickPlayTransfers, PropertiesFromTheBankCountForASideButNotForBreakingOrCompletingASet) {
    QPTable table;
    // Squares 1, 3, 5, 6, 8 and 9 are all the properties between Go and Jail, so receiving 9 fills
    // that side. It also completes the group of 6, 8 and 9, which gives the two absent awards
    // their meaning.
    table.Give(0, {1, 3, 5, 6, 8});
    table.sim.TransferProperty(table.state.GetBanker(), table.Seat(0), table.At(9));
    const auto awards = table.world.controllers.TakeAwards();
    EXPECT_TRUE(Awarded(awards, 0, 9));
    EXPECT_FALSE(Awarded(awards, 0, 19));
    EXPECT_FALSE(Awarded(awards, 0, 20));
}

// A list answer: built properties give up a building of their set instead, the others go to the
// receiver (the banker for -1, with no rent award), and the chooser is ready with nothing owed.
TEST(QuickPlayTransfers, AListAnswerTransfersOrUnbuildsAndEndsThePayment) {
    QPTable table;
    table.Give(0, {1, 3, 11});
    table.At(1)->m_PropertyCondition = 1;
    table.At(3)->m_PropertyCondition = 1;
    table.Seat(0)->m_iRentRemaining = 2;
    sMultiSelectProperties answer;
    answer.selectingPlayerID = 0;
    answer.targetPlayerID = static_cast<std::uint32_t>(-1);
    answer.numProperties = 2;
    answer.tile[0] = 1;
    answer.tile[1] = 11;
    table.state.m_iCurrentProcessSquare = 38;
    table.Answer(0, Vant::eVNT_PropertiesSelected, answer);
    table.sim.Update();
    EXPECT_EQ(table.At(1)->m_pOwnedPlayer, table.Seat(0));
    // Square 1 was named, but the loss is checked on square 3, the other member of its group.
    EXPECT_EQ(table.At(3)->m_PropertyCondition, 0);
    EXPECT_EQ(table.At(11)->m_pOwnedPlayer, table.state.GetBanker());
    EXPECT_TRUE(table.sim.IsPlayerReady(0));
    EXPECT_EQ(table.Seat(0)->m_iRentRemaining, 0);
    EXPECT_FALSE(Awarded(table.world.controllers.TakeAwards(), -1, 30));
    EXPECT_EQ(table.world.scene.mTransferEvents, 1);

    answer.numProperties = 1;
    answer.tile[0] = 3;  // only a building goes: the list is empty, the event still comes once
    table.Answer(0, Vant::eVNT_PropertiesSelected, answer);
    table.sim.Update();
    EXPECT_EQ(table.world.scene.mTransferEvents, 2);
}

TEST(QuickPlayTransfers, AnAcceptedTradeSwapsWhatEachOwnsAndARefusedOneNothing) {
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        QPTable table;
        table.Give(0, {1});
        table.Give(2, {6});
        table.Give(3, {11});
        sQPTradeProposed trade;
        trade.sourcePlayerID = 0;
        trade.targetPlayerID = 2;
        // Both partners' tiles share one array with no direction given, so the owner decides: 1
        // goes from seat 0 to 2, and 6 from 2 to 0.
        trade.numTiles = 3;
        trade.tile[0] = 1;
        trade.tile[1] = 6;
        trade.tile[2] = 11;  // a third seat's property is not the partners' to trade
        table.Answer(0, Vant::eVNT_QP_TradeProposed, trade);
        table.sim.Update();
        EXPECT_EQ(table.Take(2).at(0).type, static_cast<std::uint32_t>(Vant::eVNT_QP_TradeProposed));
        table.Answer(2, accept ? Vant::eVNT_QP_TradeAccepted : Vant::eVNT_QP_TradeRefused, trade);
        table.sim.Update();
        EXPECT_EQ(table.At(1)->m_pOwnedPlayer, table.Seat(accept ? 2 : 0));
        EXPECT_EQ(table.At(6)->m_pOwnedPlayer, table.Seat(accept ? 0 : 2));
        EXPECT_EQ(table.At(11)->m_pOwnedPlayer, table.Seat(3));
        EXPECT_TRUE(table.world.scene.Shown(accept ? Vant::eQPGM_TradingDealAccepted : Vant::eQPGM_TradingDealRefused));
        // Seat 0's mailbox is read for the first time here, so this must be the first message it
        // got, whichever way the deal went.
        EXPECT_EQ(table.Take(0).at(0).type, static_cast<std::uint32_t>(Vant::eVNT_QP_ContinueClientTrading));
    }
}

}  // namespace
