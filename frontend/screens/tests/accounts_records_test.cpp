/*
 * Checks what a reset wipes and what it leaves in two records: the accounts record, through
 * Initialise and Clear, and the trade record, through Initialise, IsEmpty and Clear. Each test
 * first moves fields away from their defaults, so that a field that survives differs visibly from
 * one that was reset.
 */
#include <gtest/gtest.h>

#include "game/rules/services/screens_services.h"

namespace {

Vant::cVNC_PropertyList List(std::uint32_t mask) {
    Vant::cVNC_PropertyList list;
    list.m_PropertyList = mask;
    return list;
}

TEST(AccountsRecords, ClearDropsTheClientAndDebtButKeepsTheTradeItWasEditing) {
    cAccountsData record;
    // The address is only compared here, so the test depends on Initialise and Clear not reading
    // through it.
    auto* const client = reinterpret_cast<Vant::cVNClient*>(0x10);
    record.Initialise(client);
    EXPECT_EQ(record.mpClient, client);
    EXPECT_TRUE(record.mbInitialised);
    record.mbActive = record.mbGoingTrading = record.mbRestart = true;
    record.mAmountOwed = 300;
    record.mPlayerOwedID = 2;
    record.mbTradingMode = record.mbDataDirty = record.mbLeavingTrading = record.mbCanBankrupt = true;
    record.mTradingPlayerID = 1;
    record.mPropertyList = List(0x5);

    record.Clear();

    EXPECT_EQ(record.mpClient, nullptr);
    EXPECT_FALSE(record.mbInitialised || record.mbActive || record.mbGoingTrading || record.mbRestart);
    EXPECT_EQ(record.mAmountOwed, 0);
    EXPECT_EQ(record.mPlayerOwedID, -1);
    // A screen opened after a trade must leave trading mode itself.
    EXPECT_TRUE(record.mbTradingMode && record.mbDataDirty && record.mbLeavingTrading && record.mbCanBankrupt);
    EXPECT_EQ(record.mTradingPlayerID, 1);
    EXPECT_EQ(record.mPropertyList.m_PropertyList, 0x5u);
}

TEST(AccountsRecords, TradeSignsSayWhoPaysAndClearKeepsTheEditedSide) {
    cTradingData deal;
    deal.mbMoneyFromPlayer = true;
    // Raised beforehand so that Initialise can be seen to lower these two while it leaves
    // mbMoneyFromPlayer alone.
    deal.mbDataDirty = deal.mbWaitingForAccounts = true;
    // Player 0 offers 500 and a jail card for player 1's property 3.
    deal.Initialise(0, 1, List(0), List(1u << 3), -500, -1, nullptr);
    EXPECT_EQ(deal.mMoney, -500);
    EXPECT_EQ(deal.mNumGOJ, -1);
    EXPECT_FALSE(deal.mbDataDirty || deal.mbWaitingForAccounts);
    EXPECT_TRUE(deal.mbMoneyFromPlayer);
    EXPECT_FALSE(deal.IsEmpty());

    // After Clear both seats read -1, which cannot be mistaken for a seat, since seats count from
    // 0.
    deal.Clear();
    EXPECT_EQ(deal.mFromPlayerID, -1);
    EXPECT_EQ(deal.mToPlayerID, -1);
    EXPECT_TRUE(deal.IsEmpty());
    EXPECT_TRUE(deal.mbMoneyFromPlayer);
}

}  // namespace
