/*
 * Tests the screen on which a player picks a trading partner, by pointing at a corner or at a
 * property on the board. ChoiceBoard stands in for the board scene: it records what the screen
 * offers, and a test sets the corner or tile to be chosen. The screen answers during later updates
 * by filling the shared trading and accounts data, asking the client to open the accounts, and
 * leaving the stack. Tests therefore act first, then run updates until the package is gone, then
 * read that data.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/screens/accounts/first_trading.h"
#include "frontend/screens/accounts/trading_player_select.h"
#include "frontend/screens/tests/choice_board.h"
#include "frontend/screens/tests/corners_fixture.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/client/classic_client.h"
#include "game/rules/services/screens_services.h"
#include "input/input_manager.h"
#include "input/pad/pad_manager.h"
#include "platform/os/os_report.h"
#include "platform/wpad/wpad_host.h"

namespace trading_player_select_test {

using namespace ScreenTest;
using Select = cFePropertyTradingPlayerSelect;
constexpr const char* kSelect = Select::kPackage;

// Does nothing of a client's work except count the requests to open the accounts, which shows that
// the screen handed over, and did so once.
class AccountsClient final : public Vant::cVNCClient {
public:
    void PromptPlayer(float) override {}
    std::int32_t GetPlayerInput() override { return -1; }
    void InternalUpdate() override {}
    void InternalEndCurrentTask() override {}
    void OpenAccounts() override { ++opened; }
    int opened = 0;
};

// Seat 0 trades on controller 0. Seat 1 is bankrupt and seat 3 out of the game; seat 2 owns the pair on
// squares 1 and 3 and seat 1 the square 6.
class TradingPlayerSelectTest : public CornersFixture {
protected:
    // The seats, properties, accounts data and board services must be in place before the package
    // is shown, because the screen works from them as soon as it runs. The accounts are marked as
    // going to trade, the state in which this screen is opened.
    void SetUp() override {
        CornersFixture::SetUp();
        for (std::int32_t i = 0; i < 4; ++i) {
            mGame.mSeats[i].m_PlayerID = i;
        }
        mGame.mSeats[1].m_CurrentPlayerStatus = Vant::ePS_Bankrupt;
        mGame.mSeats[3].m_CurrentPlayerStatus = Vant::ePS_Inactive;
        Own(2, 0, 1);
        Own(2, 1, 3);
        Own(1, 2, 6);
        // Groups the properties on squares 1 and 3 as one set, so a building on either can affect
        // trading the other.
        mPair.Create(mGame.GetBanker());
        mPair.Init(2);
        mPair.SetProperty(0, &mGame.m_PropertyTiles[0]);
        mPair.SetProperty(1, &mGame.m_PropertyTiles[1]);

        mClient.m_pPlayer = &mGame.mSeats[0];
        mClient.m_iControllerIndex = 0;
        cFeAccounts::smAccountsData.Clear();
        cFeAccounts::smAccountsData.Initialise(static_cast<Vant::cVNCClient*>(&mClient));
        cFeAccounts::smAccountsData.mbGoingTrading = true;
        cFeTrading::smTradingData.Clear();
        Service<iBoardSceneServices>::Install(&mBoard);
        Serve("Board.fng", {Picture("Backdrop")});
        ASSERT_NE(Show("Board.fng"), nullptr);
        if (mDemo) {
            ServeDemo(kSelect);
        } else {
            ScreenTest::Object panel = Picture("Panel");
            // The panel gets the hash the screen looks for, and the three scripts it may run on
            // it.
            panel.hash = Select::kPanel;
            panel.scripts = {"Init", "Show", "Hide"};
            Serve(kSelect, {panel});
        }
        ASSERT_NE(Show(kSelect), nullptr);
        mScreen = dynamic_cast<Select*>(ScreenOf(kSelect));
        ASSERT_NE(mScreen, nullptr);
    }
    // The input, services and screen data are shared beyond this fixture. The board must be
    // uninstalled here because it is a member and is destroyed with the fixture.
    void TearDown() override {
        InputManager::GetControllerGameInput(0) = {};
        Service<iBoardSceneServices>::Install(nullptr);
        cFeAccounts::smAccountsData.Clear();
        cFeTrading::smTradingData.Clear();
        CornersFixture::TearDown();
    }
    // Links a property in both directions: the tile knows its owner, and the owner's list gains
    // the tile at its next free place. The id is the index among the properties, the tile the
    // square on the board; Own(2, 1, 3) gives seat 2 property 1 on square 3.
    void Own(std::int32_t seat, std::int32_t id, std::int32_t tile) {
        cVNPropertyTile& p = mGame.m_PropertyTiles[id];
        p.Create();
        p.m_TileID = static_cast<std::uint32_t>(tile);
        p.m_pOwnedPlayer = &mGame.mSeats[seat];
        mGame.m_pTiles[tile] = &p;
        Vant::cVNPlayerState& owner = mGame.mSeats[seat];
        owner.m_apOwnedProperties[owner.m_NumOwnedProperties++] = &p;
    }
    // Points at a corner and presses accept this update.
    void PressOnCorner(std::int32_t corner) {
        mBoard.corner = corner;
        StepPressingAccept();
    }
    // Runs updates until the screen has handed over (or a few have passed).
    void Settle() {
        for (int i = 0; i < 4 && Running(kSelect) != nullptr; ++i) {
            Step();
        }
    }

    bool mDemo = false;  // the demo disc's package in place of a bare panel
    Host::ReportCapture mReport;
    AccountsClient mClient;
    ChoiceBoard mBoard;
    cVNVantor mPair;
    Select* mScreen = nullptr;
};

TEST_F(TradingPlayerSelectTest, OnlyAPlayerStillInTheGameCanBeChosenByCorner) {
    EXPECT_EQ(mBoard.selecting, 0);
    // Corner 3 is offered although its seat is out of the game, so the press on it has to be
    // refused separately, as the loop below checks.
    EXPECT_EQ(mBoard.cornerChoices, (std::vector<std::int32_t>{2, 3})) << "the bankrupt seat is not offered";
    for (const std::int32_t refused : {1, 3, -1}) {
        PressOnCorner(refused);
        EXPECT_EQ(mScreen->PlayerChosen(), -1) << refused;
        // One more update gives a wrongly accepted choice the chance to close the screen.
        Step();
        ASSERT_NE(Running(kSelect), nullptr) << refused;
    }
    PressOnCorner(2);
    Settle();
    EXPECT_EQ(Running(kSelect), nullptr);
    const cTradingData& trading = cFeTrading::smTradingData;
    EXPECT_EQ(trading.mFromPlayerID, 0);
    EXPECT_EQ(trading.mToPlayerID, 2);
    // Choosing by corner names a partner but no property, so the wish list stays empty.
    EXPECT_EQ(trading.mToPropertyList.m_PropertyList, 0u);
    EXPECT_EQ(trading.mpClient, cFeAccounts::smAccountsData.mpClient);
    EXPECT_TRUE(cFeAccounts::smAccountsData.mbTradingMode);
    EXPECT_EQ(cFeAccounts::smAccountsData.mTradingPlayerID, 0);
    EXPECT_EQ(mClient.opened, 1);
    EXPECT_EQ(mBoard.selecting, -1) << "the corner selection stops with the screen";
}

TEST_F(TradingPlayerSelectTest, ATilePicksItsOwnerAndGoesOnTheWishListUnlessItsSetHasBuildings) {
    for (const bool houses : {false, true}) {
        SCOPED_TRACE(houses);
        // The first round closed the screen and counted one opening, so the second shows it again
        // and counts from zero.
        if (houses) {
            ASSERT_NE(Show(kSelect), nullptr);
            mClient.opened = 0;
        }
        // The building stands on property 0 while property 1 is chosen below: one building
        // anywhere in the set keeps the whole set off the list.
        mGame.m_PropertyTiles[0].m_PropertyCondition = houses ? 2 : 0;
        Step();
        ASSERT_TRUE(mBoard.tileActive);
        // Both belong to seat 2. Square 6 is missing because its owner, seat 1, is bankrupt.
        EXPECT_EQ(mBoard.tiles, (std::vector<cVNTile*>{&mGame.m_PropertyTiles[0], &mGame.m_PropertyTiles[1]}))
            << "the properties of the other players still in the game";
        mBoard.tileResult = 3;
        Settle();
        EXPECT_EQ(Running(kSelect), nullptr);
        EXPECT_NE(mReport.Text().find("Tile selected 3"), std::string::npos);
        EXPECT_EQ(cFeTrading::smTradingData.mToPlayerID, 2);
        // The list is a mask by property index, not by square: square 3 is property 1, hence bit
        // 1. The second round also shows that the bit from the first does not linger.
        EXPECT_EQ(cFeTrading::smTradingData.mToPropertyList.m_PropertyList, houses ? 0u : 1u << 1);
        EXPECT_EQ(mClient.opened, 1);
    }
}

TEST_F(TradingPlayerSelectTest, PressingOverNothingKeepsTheScreenOpen) {
    // Lets the screen run one update before the press; corner -1 stands for pointing at no corner.
    Step();
    PressOnCorner(-1);
    Step();
    EXPECT_NE(Running(kSelect), nullptr);
    EXPECT_EQ(mClient.opened, 0);
}

TEST_F(TradingPlayerSelectTest, CancellingOrResigningReturnsToTheAccountsScreen) {
    for (const bool resign : {false, true}) {
        SCOPED_TRACE(resign);
        if (resign) {
            ASSERT_NE(Show(kSelect), nullptr);
            // Resigning goes through a static call, without a screen to name, while cancelling is
            // a message to the screen itself.
            Select::ResignShutdown();
        } else {
            Step();
            ScreenOf(kSelect)->BaseNotify(Select::kMsgCancel, nullptr, 0, Running(kSelect));
        }
        mClient.opened = 0;
        // Both flags are set after the request, so finding them false at the end proves that the
        // closing screen cleared them.
        cFeAccounts::smAccountsData.mbGoingTrading = true;
        cFeAccounts::smAccountsData.mbTradingMode = true;
        Settle();
        EXPECT_EQ(Running(kSelect), nullptr);
        EXPECT_FALSE(mBoard.tileActive);
        const cAccountsData& accounts = cFeAccounts::smAccountsData;
        EXPECT_FALSE(accounts.mbGoingTrading);
        EXPECT_FALSE(accounts.mbTradingMode);
        EXPECT_EQ(accounts.mTradingPlayerID, -1);
        EXPECT_TRUE(accounts.mbRestart);
        EXPECT_EQ(mClient.opened, 1);
        // Leaving without a choice must not name a partner for the trade.
        EXPECT_EQ(cFeTrading::smTradingData.mToPlayerID, -1);
    }
}

// On the demo disc the remote's B is the way out of the choice: without it a person who opened the choice by
// mistake could neither choose nor go back to the accounts.
class DemoTradingPlayerSelectTest : public TradingPlayerSelectTest {
protected:
    // Set in the constructor because SetUp, which runs after it, decides by this flag which
    // package to serve.
    DemoTradingPlayerSelectTest() { mDemo = true; }
};

// Presses the button on the remote instead of sending the cancel message by hand, so the disc
// package's own answer to B is tested along with the screen's.
TEST_F(DemoTradingPlayerSelectTest, TheRemotesBGoesBackToTheAccounts) {
    Plug(0);
    MapPlayers({0});
    Hold(0);
    Press(WPAD_BUTTON_B);
    Settle();
    EXPECT_EQ(Running(kSelect), nullptr);
    EXPECT_FALSE(mBoard.tileActive);
    EXPECT_FALSE(cFeAccounts::smAccountsData.mbGoingTrading);
    EXPECT_EQ(mClient.opened, 1);
}

TEST_F(TradingPlayerSelectTest, ThePanelHidesWhileTheBoardIsZoomedIn) {
    // Gives the hash of the script the panel is running, or 0 when it has none, so a panel without
    // a script fails the comparison instead of ending the test run.
    const auto script = [this] {
        const FEObject* panel = Find(kSelect, "Panel");
        return panel->pCurrentScript != nullptr ? panel->pCurrentScript->ID : 0u;
    };
    EXPECT_EQ(script(), FEHashUpper("Show"));
    // The call is static and the panel is looked at after the next update, in which the screen has
    // had time to change its script.
    Select::OnZoomChanged(true);
    Step();
    EXPECT_EQ(script(), FEHashUpper("Hide"));
    Select::OnZoomChanged(false);
    Step();
    EXPECT_EQ(script(), FEHashUpper("Show"));
}

}  // namespace trading_player_select_test
