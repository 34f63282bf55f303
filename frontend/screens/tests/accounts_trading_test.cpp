/*
 * Follows a trade on the accounts screen from the first selected tile to the offers it sends.
 * Selections, cash and jail cards all edit the one record cFeTrading::smTradingData, seen from
 * seat 0: negative money or jail cards leave seat 0, positive ones come to it. A test opens an own
 * trade with OpenTrade or an incoming one with OpenReceived, edits it, presses trade or back, and
 * calls Close, which finishes the exit and returns what was sent. The other tests look at how the
 * trade view draws and limits the same record.
 */
#include <gtest/gtest.h>

#include <string>

#include "frontend/engine/feng/fe_script.h"
#include "frontend/screens/accounts/trade_view.h"
#include "frontend/screens/tests/accounts_fixture.h"
#include "input/input_manager.h"
#include "input/pad/pad_manager.h"
#include "platform/wpad/wpad_host.h"

namespace ScreenTest {
namespace {

using Accounts = cFeAccounts2;
using Offer = Vant::TransactionHelper::sCTradeOffer;

// Board positions of the test board's properties and their property indices.
constexpr std::int32_t kSites[] = {1, 3, 6, 8, 9, 11};

// Seat 0 owns six properties, enough to overflow its four card places, and seat 1 has two to trade
// for. Seat 2's single one is there to be refused.
class AccountsTradingTest : public AccountsFixture {
protected:
    void SetUp() override {
        AccountsFixture::SetUp();
        for (const std::int32_t p : kSites) {
            Own(0, p);
        }
        Own(1, 13);
        Own(1, 14);
        Own(2, 16);
    }
    // Selecting works as a toggle: the first call puts the tile into the deal, a second one takes
    // it out. The Step is needed because Enable only notes the tile for the next update.
    void Select(std::int32_t tile) {
        Accounts::Enable(tile);
        Step();
    }
    // Turns a board position into its bit in a property list, which is ordered by property index.
    [[nodiscard]] std::uint32_t Bit(std::int32_t tile) const { return 1u << mGame.GetPropertyID(tile); }
    // The screen closing as the client closes it; returns what it sent.
    std::vector<Offer> Close() {
        (void)SentOffers();
        // What was sent earlier has just been dropped, so the result holds only the closing's
        // offers. The acknowledgement comes first because the screen waits for the tile selection
        // before it shuts down.
        AcknowledgeExit();
        Accounts::Destroy();
        Step();
        return SentOffers();
    }
    // An offer from seat 1 as the client stores it: seen from seat 0.
    cFeAccounts2* OpenReceived(std::int32_t money) {
        // The fixed deal is tile 1 from seat 0 against tile 13 from seat 1. With money at 200,
        // seat 1 pays as well.
        cFeTrading::smTradingData.Clear();
        Vant::cVNC_PropertyList give;
        give.m_PropertyList = Bit(1);
        Vant::cVNC_PropertyList want;
        want.m_PropertyList = Bit(13);
        cFeTrading::smTradingData.Initialise(0, 1, give, want, money, 0, &mClient);
        mGame.m_CurrentPlayer = 1;
        return OpenTrading();
    }
    // The two flags together name the answer: offer alone is a proposal or counter-offer, accept
    // alone takes the deal, and neither one rejects it.
    static void Expect(const Offer& offer, std::uint32_t give, std::uint32_t want, std::int32_t money, bool bOffer,
                       bool bAccept) {
        EXPECT_EQ(offer.FromPlayerID, 0u);
        EXPECT_EQ(offer.ToPlayerID, 1u);
        EXPECT_EQ(offer.GivePropertyList.m_PropertyList, give);
        EXPECT_EQ(offer.WantPropertyList.m_PropertyList, want);
        EXPECT_EQ(offer.Money, money);
        EXPECT_EQ(offer.NumGOJ, 0);
        EXPECT_EQ(offer.bOffer, bOffer ? 1u : 0u);
        EXPECT_EQ(offer.bAccept, bAccept ? 1u : 0u);
    }
};

TEST_F(AccountsTradingTest, ProposeSendsTheEditedDealAsAnOffer) {
    // The capture has to exist before the selections, since it is their log lines that are counted
    // below.
    const Host::ReportCapture traced;
    ASSERT_NE(OpenTrade(1), nullptr);
    Select(1);
    EXPECT_FALSE(Enabled(Accounts::kTradeButton));  // only one side gives
    Select(16);                                     // a third player's: ignored
    Select(13);
    // Tiles in the deal are tagged with the side that gives them: 0 for seat 0, 1 for seat 1.
    EXPECT_EQ(mBoard.mTags.at(1), 0);
    EXPECT_EQ(mBoard.mTags.at(13), 1);
    // The log names each square put into the deal (the test board's are all unnamed), not the third player's.
    const std::string trace = traced.Text();
    // Three tiles were selected, but only 1 and 13 may have been logged, so the count must be 2.
    std::size_t put = 0;
    for (std::size_t at = trace.find(" into the trade\n"); at != std::string::npos;
         at = trace.find(" into the trade\n", at + 1)) {
        ++put;
    }
    EXPECT_EQ(put, 2u) << trace;
    EXPECT_NE(trace.find(" put Unnamed into the trade\n"), std::string::npos) << trace;
    EXPECT_EQ(TextOf(Accounts::kTradeLabel), u"TRA_PROPOSE");
    ASSERT_TRUE(Enabled(Accounts::kTradeButton));
    Send(Accounts::kMsgTrade);
    // Seat 0 waits for the reply as soon as the message is handled, before the screen has closed.
    EXPECT_EQ(mGame.m_Players[0].m_ePlayerState, Vant::ePTS_WaitForTrade);
    EXPECT_TRUE(cFeAccounts::smAccountsData.mbLeavingTrading);
    const std::vector<Offer> sent = Close();
    ASSERT_EQ(sent.size(), 1u);
    Expect(sent[0], Bit(1), Bit(13), 0, true, false);
    EXPECT_TRUE(mBoard.mTags.empty());
    EXPECT_FALSE(cFeAccounts::smAccountsData.mbTradingMode);
}

TEST_F(AccountsTradingTest, ReceivedOfferAcceptedUnchangedOrCounteredOrRejected) {
    // The same offer is opened three times, once for each answer. Close ends each round, so no
    // edit carries over into the next.
    ASSERT_NE(OpenReceived(200), nullptr);
    EXPECT_EQ(TextOf(Accounts::kBackLabel), u"$TRADING_NO_DEAL");
    EXPECT_EQ(TextOf(Accounts::kTradeLabel), u"ACC_DEAL");
    Send(Accounts::kMsgTrade);
    std::vector<Offer> sent = Close();
    ASSERT_EQ(sent.size(), 1u);
    Expect(sent[0], Bit(1), Bit(13), 200, false, true);

    ASSERT_NE(OpenReceived(200), nullptr);
    Select(3);  // any change makes it a counter-offer
    EXPECT_EQ(TextOf(Accounts::kTradeLabel), u"TRA_PROPOSE");
    Send(Accounts::kMsgTrade);
    sent = Close();
    ASSERT_EQ(sent.size(), 1u);
    Expect(sent[0], Bit(1) | Bit(3), Bit(13), 200, true, false);

    ASSERT_NE(OpenReceived(200), nullptr);
    Send(Accounts::kMsgBack);
    sent = Close();
    ASSERT_EQ(sent.size(), 1u);
    Expect(sent[0], Bit(1), Bit(13), 200, false, false);
    // None of the three answers reopens accounts, unlike calling off one's own trade in the next
    // test.
    EXPECT_EQ(mClient.mOpened, 0);
}

TEST_F(AccountsTradingTest, CancellingOwnTradeReopensAccounts) {
    ASSERT_NE(OpenTrade(1), nullptr);
    Select(1);
    Send(Accounts::kMsgBack);
    // Calling off one's own trade sends nothing, since the other seat never saw it. The player is
    // taken back to accounts instead.
    EXPECT_TRUE(Close().empty());
    EXPECT_EQ(mClient.mOpened, 1);
    EXPECT_TRUE(cFeAccounts::smAccountsData.mbRestart);
    EXPECT_FALSE(cFeAccounts::smAccountsData.mbTradingMode);
    EXPECT_TRUE(cFeAccounts::smAccountsData.mbLeavingTrading);
    EXPECT_TRUE(mBoard.mTags.empty());
}

// The remote's B is the back button: it calls the trade off, though not while the back button is away (the
// camera zoomed in).
TEST_F(AccountsTradingTest, TheRemotesBWorksTheBackButtonWhileItShows) {
    mClient.m_iControllerIndex = 0;
    ASSERT_NE(OpenTrade(1), nullptr);
    Plug(0);
    MapPlayers({0});
    Press(0);
    // Zooming in hides the back button, and B must follow it. Without that link a hidden button
    // could still end the trade.
    Accounts::CheckButtonsOnZoomToggle(true);
    Step();
    Press(WPAD_BUTTON_B);
    EXPECT_FALSE(Accounts::msExitPending);
    Accounts::CheckButtonsOnZoomToggle(false);
    Step();
    Press(WPAD_BUTTON_B);
    EXPECT_TRUE(Accounts::msExitPending);
    EXPECT_TRUE(Close().empty());
    EXPECT_EQ(mClient.mOpened, 1);
}

TEST_F(AccountsTradingTest, FifthCardGivesWayToTheCountGroupAndBack) {
    const Host::ReportCapture traced;
    Accounts* screen = OpenTrade(1);
    ASSERT_NE(screen, nullptr);
    const TradeView::SideHashes& top = TradeView::kSides[0];
    for (int i = 0; i < 4; ++i) {
        Select(kSites[i]);
    }
    EXPECT_TRUE(Shown(top.cards[3]));
    Select(kSites[4]);
    EXPECT_TRUE(Shown(top.cards[0]));  // the fifth card comes in first
    EXPECT_FALSE(Shown(top.countGroup));
    // The switch to the count group takes a few updates because the fifth card moves in first. The
    // loop stops as soon as the group shows, after four updates at the latest.
    for (int i = 0; i < 4 && !Shown(top.countGroup); ++i) {
        Step();
    }
    EXPECT_TRUE(Shown(top.countGroup));
    EXPECT_FALSE(Shown(top.cards[0]));
    EXPECT_EQ(TextOf(top.count), u"5");

    // Selecting the first tile again takes it out. That leaves four, which fit the card places, so
    // the count group goes at once.
    Select(kSites[0]);
    EXPECT_NE(traced.Text().find(" took Unnamed out of the trade\n"), std::string::npos);
    EXPECT_FALSE(Shown(top.countGroup));
    for (const std::uint32_t card : top.cards) {
        EXPECT_TRUE(Shown(card));
    }
    // The remaining cards close up: place 0 held kSites[0] and now holds kSites[1].
    EXPECT_EQ(screen->m_CardStatus[0].m_Card[0], mGame.GetPropertyID(kSites[1]));
}

TEST_F(AccountsTradingTest, CashIsClampedToThePayersCashEveryUpdate) {
    ASSERT_NE(OpenTrade(1), nullptr);
    // Written straight into the record, past the calculator. The update cuts it to the payer's
    // cash and keeps the sign: -5000 becomes -1500, then -900 when the cash falls.
    cFeTrading::smTradingData.mMoney = -5000;
    Step();
    EXPECT_EQ(cFeTrading::smTradingData.mMoney, -1500);
    mGame.m_Players[0].m_Money = 900;
    Step();
    EXPECT_EQ(cFeTrading::smTradingData.mMoney, -900);
    EXPECT_TRUE(Shown(TradeView::kAddCashTicks[0]));
    EXPECT_FALSE(Shown(TradeView::kAddCashTicks[1]));
}

TEST_F(AccountsTradingTest, AddCashSwitchingSidesDiscardsTheAmountAndOpensTheCalculator) {
    ASSERT_NE(OpenTrade(1), nullptr);
    Send(Accounts::kMsgAddCash[0]);
    EXPECT_TRUE(cFeTrading::smTradingData.mbMoneyFromPlayer);
    // An amount is entered by hand, to see whether the next message keeps it or throws it away.
    cFeTrading::smTradingData.mMoney = -300;
    Send(Accounts::kMsgAddCash[0]);  // same side keeps it
    EXPECT_EQ(cFeTrading::smTradingData.mMoney, -300);
    Send(Accounts::kMsgAddCash[1]);
    // An amount belongs to one payer, so a change of side starts again from 0 and does not turn
    // -300 into +300.
    EXPECT_EQ(cFeTrading::smTradingData.mMoney, 0);
    EXPECT_FALSE(cFeTrading::smTradingData.mbMoneyFromPlayer);
    Step();
    EXPECT_NE(Running(cFeCalculator::kPackage), nullptr);
}

TEST_F(AccountsTradingTest, JailCardTicksCountWithTheSignOfTheGivingSide) {
    mGame.m_Players[0].m_NumGetOutOfJailCards = 1;
    mGame.m_Players[1].m_NumGetOutOfJailCards = 2;
    ASSERT_NE(OpenTrade(1), nullptr);
    // The first index is the side and the second the card. A second tick shows only for a seat
    // that holds two cards.
    EXPECT_FALSE(Shown(TradeView::kJailCards[0][1]));  // seat 0 owns one card only
    EXPECT_TRUE(Shown(TradeView::kJailCards[1][1]));
    // The count is a net sum: seat 0's card makes it -1, seat 1's two bring it to 0 and 1, and
    // unticking seat 0's gives 2.
    Send(Accounts::kMsgJailCard[0][0]);
    EXPECT_EQ(cFeTrading::smTradingData.mNumGOJ, -1);
    Send(Accounts::kMsgJailCard[1][0]);
    Send(Accounts::kMsgJailCard[1][1]);
    EXPECT_EQ(cFeTrading::smTradingData.mNumGOJ, 1);
    Send(Accounts::kMsgJailCard[0][0]);
    EXPECT_EQ(cFeTrading::smTradingData.mNumGOJ, 2);
    EXPECT_TRUE(cFeTrading::smTradingData.mbDataDirty);
}

class TradePictureTest : public AccountsTradingTest {
protected:
    // Turns drawing on in the fixture, which the comparison with a stored picture depends on.
    [[nodiscard]] bool DrawsPictures() const override { return true; }
};

TEST_F(TradePictureTest, ATradeWithCash) {
    const char16_t* names[] = {u"Ada", u"Bram"};
    for (std::int32_t i = 0; i < 2; ++i) {
        // The extra character copies the terminating zero, which length() leaves out.
        std::char_traits<char16_t>::copy(mGame.m_Players[i].m_szDisplayName, names[i],
                                         std::char_traits<char16_t>::length(names[i]) + 1);
    }
    ASSERT_NE(OpenTrade(1), nullptr);
    Select(1);
    Select(3);
    Select(13);
    cFeTrading::smTradingData.mMoney = -250;  // the viewer adds 250
    // A fixed number of updates lets the cards arrive, so that the picture is taken at the same
    // point in every run.
    for (int i = 0; i < 4; ++i) {
        Step();
    }
    ASSERT_TRUE(Enabled(Accounts::kTradeButton));
    EXPECT_TRUE(MatchesGolden("trade_with_cash"));
}

}  // namespace
}  // namespace ScreenTest
