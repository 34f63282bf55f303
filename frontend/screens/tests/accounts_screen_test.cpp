#include <gtest/gtest.h>

#include "frontend/screens/tests/accounts_fixture.h"

namespace ScreenTest {
namespace {

using Accounts = cFeAccounts2;

class AccountsScreenTest : public AccountsFixture {};

// Seat 0 owes 300 with 200 in cash; its one property is worth `mortgage` when mortgaged.
struct DebtCase {
    std::int32_t mortgage;
    bool canBankrupt;
    bool notice;
    const char16_t* back;
};

TEST_F(AccountsScreenTest, DebtDecidesNoticeTradeButtonAndBackLabel) {
    const DebtCase cases[] = {
        {50, true, true, u"ACC_BANKRUPT"},    // assets 250 < 300
        {50, false, true, u"Auction"},        // bankruptcy not allowed
        {200, true, false, u"ACC_BANKRUPT"},  // assets 400: may raise it
    };
    for (const DebtCase& c : cases) {
        SCOPED_TRACE(c.mortgage * 2 + (c.canBankrupt ? 1 : 0));
        mGame.m_Players[0].m_NumOwnedProperties = 0;
        mGame.m_Players[0].m_Money = 200;
        Own(0, 1);
        static_cast<cVNPropertyTile*>(mGame.GetTile(1))->m_MortgageValue = c.mortgage;
        mBoard.mPopups.clear();
        ASSERT_NE(OpenAccounts(300, c.canBankrupt), nullptr);
        Step();
        Step();
        EXPECT_EQ(mBoard.mPopups.size(), c.notice ? 1u : 0u);  // once, however many updates
        EXPECT_EQ(Enabled(Accounts::kTradeButton), !c.notice);
        EXPECT_EQ(TextOf(Accounts::kBackLabel), c.back);
        EXPECT_TRUE(Shown(Accounts::kOwedString));
        Accounts::Destroy();
        Step();
        ASSERT_EQ(Accounts::smpThis, nullptr);
    }
}

TEST_F(AccountsScreenTest, BackLabelFollowsCashAndHidesTheOwedBoxWhenNothingIsOwed) {
    mGame.m_Players[0].m_Money = 200;
    ASSERT_NE(OpenAccounts(300), nullptr);
    EXPECT_EQ(TextOf(Accounts::kBackLabel), u"ACC_BANKRUPT");
    mGame.m_Players[0].m_Money = 300;
    Step();
    EXPECT_EQ(TextOf(Accounts::kBackLabel), u"ACC_PAY");
    Accounts::Destroy();
    Step();

    ASSERT_NE(OpenAccounts(0), nullptr);
    EXPECT_EQ(TextOf(Accounts::kBackLabel), u"$ACCOUNTS_BACK");
    EXPECT_EQ(TextOf(Accounts::kTradeLabel), u"$ACCOUNTS_TRADE");
    EXPECT_FALSE(Shown(Accounts::kOwedString));
    EXPECT_FALSE(Shown(Accounts::kOwedBox[0]));
}

TEST_F(AccountsScreenTest, BankruptcyYesClosesWithoutGoingToTrade) {
    mGame.m_Players[0].m_Money = 200;
    ASSERT_NE(OpenAccounts(300), nullptr);
    Send(Accounts::kMsgBack);
    ASSERT_EQ(mBoard.mChoices, std::vector<std::uint32_t>{Accounts::kBankruptConfirmation});
    EXPECT_FALSE(Accounts::msExitPending);
    Step();  // no answer yet
    EXPECT_TRUE(Accounts::smpThis->mbBankruptConfirmation);
    mBoard.mAnswer = 1;
    Step();
    EXPECT_TRUE(Accounts::msExitPending);
    EXPECT_FALSE(cFeAccounts::smAccountsData.mbGoingTrading);
    EXPECT_FALSE(Shown(Accounts::kBackButton));
}

TEST_F(AccountsScreenTest, ClosesOnlyAfterTheTileSelectionAcknowledgesAndActionsEnd) {
    ASSERT_NE(OpenAccounts(0), nullptr);
    Send(Accounts::kMsgTrade);
    EXPECT_TRUE(Accounts::msExitPending);
    EXPECT_TRUE(cFeAccounts::smAccountsData.mbGoingTrading);
    EXPECT_FALSE(Shown(Accounts::kTradeButton));
    Step();
    EXPECT_FALSE(Accounts::smpThis->mbShutdown);  // not acknowledged
    mBoard.mActionActive = true;
    AcknowledgeExit();
    EXPECT_FALSE(Accounts::smpThis->mbShutdown);  // an action still runs
    mBoard.mActionActive = false;
    Step();
    EXPECT_TRUE(Accounts::smpThis->mbShutdown);
    // From now on input is ignored.
    Send(Accounts::kMsgBack);
    EXPECT_TRUE(cFeAccounts::smAccountsData.mbGoingTrading);
}

TEST_F(AccountsScreenTest, ZoomHidesButtonsAndClosesThePopupAndEnableChangesSwallowInput) {
    ASSERT_NE(OpenAccounts(0), nullptr);
    Accounts::Enable(6);
    Step();
    EXPECT_TRUE(Accounts::smpThis->mbInternalEnabled);

    Accounts::CheckButtonsOnZoomToggle(true);
    Send(Accounts::kMsgTrade);  // arrives with the change pending: ignored
    EXPECT_FALSE(Accounts::msExitPending);
    Step();
    EXPECT_TRUE(Accounts::msZoomedIn);
    EXPECT_FALSE(Shown(Accounts::kTradeButton));
    EXPECT_FALSE(Shown(Accounts::kBackButton));
    EXPECT_FALSE(Accounts::smpThis->mbInternalEnabled);
    EXPECT_FALSE(Accounts::msExternalEnabled);

    Accounts::CheckButtonsOnZoomToggle(false);
    Step();
    EXPECT_TRUE(Shown(Accounts::kTradeButton));
    EXPECT_TRUE(Enabled(Accounts::kBackButton));
}

TEST_F(AccountsScreenTest, ModalDialogAndMissingClientHoldEverything) {
    ASSERT_NE(OpenAccounts(0), nullptr);
    mBoard.mModal = true;
    Send(Accounts::kMsgBack);
    EXPECT_FALSE(Accounts::msExitPending);
    mBoard.mModal = false;
    cFeAccounts::smAccountsData.mpClient = nullptr;
    Send(Accounts::kMsgBack);
    EXPECT_FALSE(Accounts::msExitPending);
}

TEST_F(AccountsScreenTest, ResignationExitsAndCancelsATrade) {
    ASSERT_NE(OpenAccounts(0), nullptr);
    cFeAccounts::smAccountsData.mbGoingTrading = true;
    Accounts::ResignShutdown();
    Step();
    EXPECT_TRUE(Accounts::msExitPending);
    EXPECT_FALSE(cFeAccounts::smAccountsData.mbGoingTrading);
    Accounts::Destroy();
    Step();

    ASSERT_NE(OpenTrade(1), nullptr);
    Accounts::ResignShutdown();
    Step();
    EXPECT_TRUE(Accounts::smpThis->mbCancelTrade);
}

}  // namespace
}  // namespace ScreenTest
