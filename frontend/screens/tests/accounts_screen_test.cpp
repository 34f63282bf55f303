/*
 * Drives the accounts screen through the shared fixture, in accounts mode and in trading mode. A
 * test fills the game state, opens the screen, sends it messages or remote input and runs updates
 * with Step; it then reads the screen's static flags, the shown objects and what the board
 * recorded in mPopups and mChoices. Many changes are requests that take hold in the next update,
 * so a Step often stands between cause and check. Closing has two stages: msExitPending is raised
 * first, and mbShutdown follows when the tile selection has acknowledged the exit and no action
 * runs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/accounts/trade_view.h"
#include "frontend/screens/tests/accounts_fixture.h"
#include "frontend/screens/tests/remote_pointer.h"
#include "input/input_manager.h"
#include "input/pad/pad_manager.h"
#include "platform/wpad/wpad_host.h"

namespace ScreenTest {
namespace {

using Accounts = cFeAccounts2;

class AccountsScreenTest : public AccountsFixture {};

// Seat 0 owes 300 with 200 in cash; its one property is worth `mortgage` when mortgaged.
struct DebtCase {
    std::int32_t mortgage;
    // Handed to OpenAccounts along with the debt of 300.
    bool canBankrupt;
    // True when cash plus mortgage value stays below the debt: exactly one popup is then expected
    // and the trade button is disabled.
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
        // Gives each case its own number in a failure message: 101, 100 and 401 for the three
        // rows.
        SCOPED_TRACE(c.mortgage * 2 + (c.canBankrupt ? 1 : 0));
        // The count goes back to zero so that the tile given below is the only property in every
        // pass, and the assets are just 200 plus its mortgage value.
        mGame.m_Players[0].m_NumOwnedProperties = 0;
        mGame.m_Players[0].m_Money = 200;
        Own(0, 1);
        static_cast<cVNPropertyTile*>(mGame.GetTile(1))->m_MortgageValue = c.mortgage;
        // Popups add up across passes, so the list is emptied before the screen opens and its size
        // then counts this case alone.
        mBoard.mPopups.clear();
        ASSERT_NE(OpenAccounts(300, c.canBankrupt), nullptr);
        Step();
        Step();
        EXPECT_EQ(mBoard.mPopups.size(), c.notice ? 1u : 0u);  // once, however many updates
        EXPECT_EQ(Enabled(Accounts::kTradeButton), !c.notice);
        EXPECT_EQ(TextOf(Accounts::kBackLabel), c.back);
        EXPECT_TRUE(Shown(Accounts::kOwedString));
        // Destroy needs an update to finish. The next pass opens a new screen, so smpThis must be
        // null before the loop goes on.
        Accounts::Destroy();
        Step();
        ASSERT_EQ(Accounts::smpThis, nullptr);
    }
}

TEST_F(AccountsScreenTest, BackLabelFollowsCashAndHidesTheOwedBoxWhenNothingIsOwed) {
    mGame.m_Players[0].m_Money = 200;
    ASSERT_NE(OpenAccounts(300), nullptr);
    EXPECT_EQ(TextOf(Accounts::kBackLabel), u"ACC_BANKRUPT");
    // Cash equal to the debt is already enough to pay: 300 against 300 turns the label from
    // bankrupt to pay.
    mGame.m_Players[0].m_Money = 300;
    Step();
    EXPECT_EQ(TextOf(Accounts::kBackLabel), u"ACC_PAY");
    Accounts::Destroy();
    Step();

    // With a debt of zero the labels are the plain accounts ones, and both the owed text and its
    // box are hidden.
    ASSERT_NE(OpenAccounts(0), nullptr);
    EXPECT_EQ(TextOf(Accounts::kBackLabel), u"$ACCOUNTS_BACK");
    EXPECT_EQ(TextOf(Accounts::kTradeLabel), u"$ACCOUNTS_TRADE");
    EXPECT_FALSE(Shown(Accounts::kOwedString));
    EXPECT_FALSE(Shown(Accounts::kOwedBox[0]));
}

TEST_F(AccountsScreenTest, BankruptcyYesClosesWithoutGoingToTrade) {
    mGame.m_Players[0].m_Money = 200;
    ASSERT_NE(OpenAccounts(300), nullptr);
    // Back with 200 against a debt of 300 does not leave at once. It raises the confirmation, and
    // the exit waits for the answer.
    Send(Accounts::kMsgBack);
    ASSERT_EQ(mBoard.mChoices, std::vector<std::uint32_t>{Accounts::kBankruptConfirmation});
    EXPECT_FALSE(Accounts::msExitPending);
    Step();  // no answer yet
    EXPECT_TRUE(Accounts::smpThis->mbBankruptConfirmation);
    // The screen polls for the answer during its update, so 1, the yes, has no effect before the
    // next Step.
    mBoard.mAnswer = 1;
    Step();
    EXPECT_TRUE(Accounts::msExitPending);
    EXPECT_FALSE(cFeAccounts::smAccountsData.mbGoingTrading);
    EXPECT_FALSE(Shown(Accounts::kBackButton));
}

TEST_F(AccountsScreenTest, ClosesOnlyAfterTheTileSelectionAcknowledgesAndActionsEnd) {
    ASSERT_NE(OpenAccounts(0), nullptr);
    // Trade raises the exit and the going-to-trade flag at once and takes the buttons away, but
    // the screen itself stays up until both conditions below are met.
    Send(Accounts::kMsgTrade);
    EXPECT_TRUE(Accounts::msExitPending);
    EXPECT_TRUE(cFeAccounts::smAccountsData.mbGoingTrading);
    EXPECT_FALSE(Shown(Accounts::kTradeButton));
    Step();
    EXPECT_FALSE(Accounts::smpThis->mbShutdown);  // not acknowledged
    // An action is started before the acknowledgement arrives, which shows that the
    // acknowledgement alone does not shut the screen down.
    mBoard.mActionActive = true;
    AcknowledgeExit();
    EXPECT_FALSE(Accounts::smpThis->mbShutdown);  // an action still runs
    mBoard.mActionActive = false;
    Step();
    EXPECT_TRUE(Accounts::smpThis->mbShutdown);
    // From now on input is ignored.
    Send(Accounts::kMsgBack);
    // The flag raised by Trade is still up, so the late Back did not change where the player goes
    // next.
    EXPECT_TRUE(cFeAccounts::smAccountsData.mbGoingTrading);
}

TEST_F(AccountsScreenTest, ZoomHidesButtonsAndClosesThePopupAndEnableChangesSwallowInput) {
    ASSERT_NE(OpenAccounts(0), nullptr);
    // Enable only notes the tile. mbInternalEnabled follows in the update.
    Accounts::Enable(6);
    Step();
    EXPECT_TRUE(Accounts::smpThis->mbInternalEnabled);

    // The zoom change is pending until the Step below. A message sent in between is dropped, not
    // kept for later, so msExitPending stays false after that update too.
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
    // The dialog is taken down before the client is removed, so the second refusal can only come
    // from the missing client.
    mBoard.mModal = false;
    cFeAccounts::smAccountsData.mpClient = nullptr;
    Send(Accounts::kMsgBack);
    EXPECT_FALSE(Accounts::msExitPending);
}

TEST_F(AccountsScreenTest, ResignationExitsAndCancelsATrade) {
    ASSERT_NE(OpenAccounts(0), nullptr);
    // Raised by hand so that the resignation can be seen to lower it; otherwise the player would
    // still be sent on to trading.
    cFeAccounts::smAccountsData.mbGoingTrading = true;
    Accounts::ResignShutdown();
    Step();
    EXPECT_TRUE(Accounts::msExitPending);
    EXPECT_FALSE(cFeAccounts::smAccountsData.mbGoingTrading);
    Accounts::Destroy();
    Step();

    // In trading mode the same call has a different mark: the running trade is cancelled through
    // mbCancelTrade.
    ASSERT_NE(OpenTrade(1), nullptr);
    Accounts::ResignShutdown();
    Step();
    EXPECT_TRUE(Accounts::smpThis->mbCancelTrade);
}

// The demo disc's package: the pointer presses the popup's and the screen's buttons, and the popup's box
// shows and hides everything in it at once.
TEST_F(AccountsScreenTest, OnTheDemoPackageThePointerWorksThePopupAndTheScreensButtons) {
    LoadDemoStrings();
    // Tiles 1 and 3 form one pair and seat 0 owns both, which is what puts building on offer in
    // the popup.
    Own(0, 1);
    Own(0, 3);
    mClient.m_iControllerIndex = 0;
    ASSERT_NE(OpenAccounts(0), nullptr);
    Plug(0);
    MapPlayers({0});
    gFEngManager.mpFEInterface->SetPointerEnabled(0, true);
    const RemotePointer remote(0);
    // Points at the middle of an object with A down for one update and up for the next, so that
    // each call is a complete press. A failed ASSERT in here leaves only the lambda, and the test
    // goes on.
    const auto press = [&](std::uint32_t hash) {
        const FEObject* target = Object(hash);
        ASSERT_NE(target, nullptr) << std::hex << hash;
        remote.PointAt(target->GetPosition(), true);
        Step();
        remote.PointAt(target->GetPosition(), false);
        Step();
    };
    const FEObject* box = Object(0xE21AAB9Cu);
    ASSERT_NE(box, nullptr);
    // The popup's box is read through its alpha: 0 while the popup is away, 255 while it is up.
    EXPECT_EQ(box->GetColor().a, 0);

    Accounts::Enable(1);
    Step();
    Step();
    ASSERT_TRUE(Accounts::msbPopupUp);
    EXPECT_EQ(box->GetColor().a, 255);
    // The two tables run in parallel: groups[k] must be shown and the text labels[k] must not be
    // empty.
    const std::uint32_t groups[] = {0x66E0E57Eu, 0xA35D8D69u, 0x5E11D864u, 0xDEB4E049u, 0xCC896344u};
    const std::uint32_t labels[] = {0xDDB3032Cu, 0xD9314C37u, 0x7AC10E52u, 0x5F115317u, 0xF8BE4D32u};
    for (int k = 0; k < 5; ++k) {
        EXPECT_TRUE(Shown(groups[k])) << k;
        EXPECT_NE(TextOf(labels[k]), u"") << k;
    }
    EXPECT_EQ(TextOf(labels[0]), u"Mortgage");                    // the demo disc's own text
    EXPECT_EQ(TextOf(0xB0891CFAu), mGame.GetTile(1)->GetName());  // the card
    EXPECT_TRUE(Shown(0x4A16558Eu));                              // the other member of the pair

    press(0x8E651580u);  // mortgage: asks first
    EXPECT_EQ(mBoard.mChoices, std::vector<std::uint32_t>{30});
    // The question has to be answered before the next press counts; 0 is given here, against the 1
    // that means yes in the bankruptcy test.
    mBoard.mAnswer = 0;
    Step();
    press(0xD79B07A0u);  // the close bar
    EXPECT_FALSE(Accounts::msbPopupUp);
    EXPECT_EQ(box->GetColor().a, 0);
    EXPECT_FALSE(Shown(0x8E651580u));
    // The screen's own back button is there again once the popup is closed, and the press below
    // must reach it.
    EXPECT_TRUE(Shown(Accounts::kBackButton));

    press(Accounts::kBackButton);
    EXPECT_TRUE(Accounts::msExitPending);
}


// The same popup by the remote's pad: a direction lights the first action on offer and A presses it; the
// question that asks first takes the pad's directions even while the pointer rests on the screen's button.
class AccountsRemoteTest : public AccountsFixture {
protected:
    // The base fixture is set up first, since the calls below work on its game and client. Hold(0)
    // starts the remote with no button down.
    void SetUp() override {
        AccountsFixture::SetUp();
        LoadDemoStrings();
        Own(0, 1);
        Own(0, 3);
        mClient.m_iControllerIndex = 0;
        Plug(0);
        MapPlayers({0});
        Hold(0);
    }
    // Both flags are globals and would carry over into the next test, so they are cleared before
    // the base fixture goes.
    void TearDown() override {
        g_flagMouseOrPadD = 0;
        g_flagIfisInCredits = false;
        AccountsFixture::TearDown();
    }
    // Gives 0 when no button is lit, so that a comparison fails instead of reading through null.
    // The accounts package itself must be running.
    [[nodiscard]] std::uint32_t Focus() const {
        const FEObject* button = Running(Accounts::kPackage)->GetCurrentButton();
        return button != nullptr ? button->NameHash : 0;
    }
    const RemotePointer mPointer{0};
};

TEST_F(AccountsRemoteTest, TheDpadLightsThePopupsFirstActionAndAPressesIt) {
    ASSERT_NE(OpenAccounts(0), nullptr);
    Accounts::Enable(1);
    Step();
    Step();
    ASSERT_TRUE(Accounts::msbPopupUp);
    // Nothing in the popup is lit when it opens. The first direction lights the first action and
    // does not step past it.
    Press(WPAD_BUTTON_DOWN);
    EXPECT_EQ(Focus(), 0x8E651580u) << "the mortgage button, the first action on offer";
    Press(WPAD_BUTTON_DOWN);
    EXPECT_EQ(Focus(), 0x8E651581u) << "building one, on offer for the whole pair";
    Press(WPAD_BUTTON_UP);
    EXPECT_EQ(Focus(), 0x8E651580u);
    Press(WPAD_BUTTON_A);
    EXPECT_EQ(mBoard.mChoices, std::vector<std::uint32_t>{30});
    mBoard.mAnswer = 1;
    Step();
    // The rules engine mortgaged it; the rebuilt buttons light the lift of the mortgage.
    static_cast<cVNPropertyTile*>(mGame.GetTile(1))->m_Mortgaged = true;
    // The test plays the rules engine: it changes the tile itself, and this flag makes the next
    // update rebuild the popup's buttons from it.
    cFeAccounts::smAccountsData.mbDataDirty = true;
    Step();
    EXPECT_EQ(Focus(), 0x8E651580u);
    Press(WPAD_BUTTON_UP);
    EXPECT_EQ(Focus(), 0xD79B07A0u) << "the close bar above it";
    Press(WPAD_BUTTON_A);
    Step();
    EXPECT_FALSE(Accounts::msbPopupUp);
    Press(WPAD_BUTTON_UP);
    EXPECT_EQ(Focus(), Accounts::kBackButton) << "closed, the screen's back button again";
}

TEST_F(AccountsRemoteTest, UnderAQuestionThePointersRestOnTheScreenLeavesThePadItsDirections) {
    ASSERT_NE(OpenAccounts(0), nullptr);
    g_flagIfisInCredits = true;
    gFEngManager.mpFEInterface->SetPointerEnabled(0, true);
    Accounts::Enable(1);
    Step();
    Step();
    const FEObject* mortgage = Object(0x8E651580u);
    ASSERT_NE(mortgage, nullptr);
    // Pointing without A is enough to light the button and set g_flagMouseOrPadD to 1, the
    // pointer's turn.
    mPointer.PointAt(mortgage->GetPosition(), false);
    Step();
    Step();
    ASSERT_EQ(Focus(), 0x8E651580u) << "the pointer's rest lights it";
    ASSERT_EQ(g_flagMouseOrPadD, 1);
    mBoard.mModal = true;  // the question is up over the screen; the pointer stays where it was
    // Several updates are run because the pointer still rests on the button and could take the
    // directions back after the first one.
    for (int i = 0; i < 3; ++i) {
        Step();
        EXPECT_EQ(g_flagMouseOrPadD, 0) << i;
    }
}

// A seat's offer as the person receives it: the back button is lit; RIGHT goes along the bottom row to the
// deal, over the cash boxes just above it, and A there accepts the offer unchanged. LEFT comes back, and UP
// reaches the cash boxes.
TEST_F(AccountsRemoteTest, InAReceivedOfferRightFromTheBackButtonLightsTheDealAndAAcceptsIt) {
    Own(1, 6);
    // Property lists are masks by property index, not by board position, so a tile has to go
    // through GetPropertyID before it becomes a bit.
    const auto bit = [this](const std::int32_t tile) { return 1u << mGame.GetPropertyID(tile); };
    Vant::cVNC_PropertyList give;
    give.m_PropertyList = bit(1);
    Vant::cVNC_PropertyList want;
    want.m_PropertyList = bit(6);
    cFeTrading::smTradingData.Clear();
    cFeTrading::smTradingData.Initialise(0, 1, give, want, -300, 0, &mClient);  // the person pays too
    // The offer comes from seat 1, so the turn is put there before the screen opens.
    mGame.m_CurrentPlayer = 1;
    ASSERT_NE(OpenTrading(), nullptr);
    Press(WPAD_BUTTON_RIGHT);
    ASSERT_EQ(Focus(), Accounts::kBackButton) << "the first direction lights the back button";
    Press(WPAD_BUTTON_RIGHT);
    EXPECT_EQ(Focus(), Accounts::kTradeButton);
    Press(WPAD_BUTTON_LEFT);
    EXPECT_EQ(Focus(), Accounts::kBackButton);
    Press(WPAD_BUTTON_UP);
    // Either cash box will do: the test fixes the direction, not which of the two is nearer.
    EXPECT_TRUE(Focus() == TradeView::kAddCashButtons[0] || Focus() == TradeView::kAddCashButtons[1])
        << "up, a cash box: " << std::hex << Focus();
    Press(WPAD_BUTTON_DOWN);
    EXPECT_EQ(Focus(), Accounts::kBackButton);
    Press(WPAD_BUTTON_RIGHT);
    ASSERT_EQ(Focus(), Accounts::kTradeButton);
    (void)SentOffers();
    // Earlier offers have just been read and dropped, so the one found after closing must come
    // from this press.
    Press(WPAD_BUTTON_A);
    EXPECT_TRUE(Accounts::msExitPending);
    AcknowledgeExit();
    Accounts::Destroy();
    Step();
    const std::vector<Vant::TransactionHelper::sCTradeOffer> sent = SentOffers();
    ASSERT_EQ(sent.size(), 1u);
    // Accept without offer is the unchanged deal. A changed one would go out as an offer instead.
    EXPECT_EQ(sent[0].bAccept, 1u);
    EXPECT_EQ(sent[0].bOffer, 0u);
    EXPECT_EQ(sent[0].Money, -300);
}

}  // namespace
}  // namespace ScreenTest
