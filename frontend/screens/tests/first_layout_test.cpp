/*
 * Opens the accounts and trading screens on served demo packages, drives them with messages and
 * direct method calls, and checks the pictures, the shared deal records and the offers sent to the
 * client. A screen's input travels through a static record, smAccountsData or smTradingData, so
 * the open helpers fill that record before they show the package. The trading fixture builds on
 * the accounts one and shares its game, client and rule set. The last test goes through the scene
 * manager instead and lets its event change the packages.
 */
#include <gtest/gtest.h>

#include "frontend/engine/feng/fe_object.h"
#include "frontend/screens/accounts/first_accounts.h"
#include "frontend/screens/accounts/first_trading.h"
#include "frontend/screens/hud/player_corners.h"
#include "frontend/screens/hud/scene_front_end_impl.h"
#include "frontend/screens/tests/accounts_fixture.h"
#include "frontend/screens/vantor_feng.h"
#include "game/scene/events/game_scene_manager.h"

namespace ScreenTest {
namespace {

using First = cFeAccounts;
using Trading = cFeTrading;

// The first slot of the package's table holds property index 0, which stands on board position 1.
constexpr std::int32_t kSlot = 0;
constexpr std::int32_t kPosition = 1;

class FirstLayoutTest : public AccountsFixture {
protected:
    void SetUp() override {
        AccountsFixture::SetUp();
        ServeDemo(First::kPackage);
        ServeDemo(Trading::kPackage);
        mRules.mTotalNumHouses = First::kHousePool;
        mRules.mTotalNumHotels = First::kHotelPool;
        // The game holds a pointer to the fixture's own rule set, so a test that edits mRules
        // changes what the game reads without setting it again.
        mGame.m_pRuleSet = &mRules;
        Own(0, kPosition);
    }
    // The cast is unchecked: kPosition has to stay a position that holds a property tile.
    [[nodiscard]] cVNPropertyTile& Property() const { return *static_cast<cVNPropertyTile*>(mGame.GetTile(kPosition)); }
    // The record is cleared, filled and initialised before Show, and one step runs before the
    // screen is handed out. The trading player is 0 in trading mode and -1 otherwise. The result
    // is null when the screen did not come up, so callers assert on it first.
    First* OpenFirst(bool trading = false) {
        cAccountsData& record = cFeAccounts::smAccountsData;
        record.Clear();
        record.mbTradingMode = trading;
        record.mTradingPlayerID = trading ? 0 : -1;
        record.Initialise(&mClient);
        Show(First::kPackage);
        Step();
        return static_cast<First*>(ScreenOf(First::kPackage));
    }
    // The package must be running, since its pointer is used without a check.
    [[nodiscard]] FEObject* Obj(const char* package, std::uint32_t hash) const {
        return Running(package)->FindObjectByHash(hash);
    }
    // A picture that is missing counts as not visible, so only a true result proves that it
    // exists.
    [[nodiscard]] bool Visible(std::uint32_t hash, const char* package = First::kPackage) const {
        const FEObject* object = Obj(package, hash);
        return object != nullptr && (object->Flags & cFeMenuScreen::kFlagHide) == 0;
    }
    // Where a picture stands relative to the slot's property.
    [[nodiscard]] FEVector3 Offset(std::uint32_t hash) const {
        const FEVector3 at = Obj(First::kPackage, hash)->GetPosition();
        const FEVector3 base = Obj(First::kPackage, First::ObjHash(kSlot))->GetPosition();
        // Only x and y are relative to the property. z stays absolute, because it is compared
        // directly with sfOverlayZOffset.
        return FEVector3{at.x - base.x, at.y - base.y, at.z};
    }
    cVantorProfile::ClassicRuleSet mRules;
};

// The passes set 88 houses with 22 hotels, then 200 with 50. Both expect the same draws: indices
// rising from 0 to the end of the pool, then -1 once it is empty.
TEST_F(FirstLayoutTest, PoolsHoldEightyEightHousesAndTwentyTwoHotelsWhateverTheRules) {
    for (const std::int16_t total : {std::int16_t{88}, std::int16_t{200}}) {
        mRules.mTotalNumHouses = total;
        mRules.mTotalNumHotels = static_cast<std::int16_t>(total / 4);
        First* screen = OpenFirst();
        ASSERT_NE(screen, nullptr);
        // Counting needs a full pool: the first draw after this call has to give index 0.
        screen->SetupObjects();
        for (std::int32_t i = 0; i < First::kHousePool; ++i) {
            ASSERT_EQ(screen->GetFreeHouse(), i);
        }
        EXPECT_EQ(screen->GetFreeHouse(), -1);
        for (std::int32_t i = 0; i < First::kHotelPool; ++i) {
            ASSERT_EQ(screen->GetFreeHotel(), i);
        }
        EXPECT_EQ(screen->GetFreeHotel(), -1);
        VantorFEng::PopPackage(First::kPackage);
        Step();
    }
}

// Condition 3 shows house pictures 0 to 2, condition 4 adds picture 3, and condition 5 replaces
// the four houses with hotel picture 0.
TEST_F(FirstLayoutTest, BuildingPicturesFollowHousesUpToTheHotel) {
    Property().m_PropertyCondition = 3;
    First* screen = OpenFirst();
    ASSERT_NE(screen, nullptr);
    for (std::int32_t k = 0; k < 3; ++k) {
        ASSERT_TRUE(Visible(First::HouseHash(k)));
        const FEVector3 offset = Offset(First::HouseHash(k));
        EXPECT_EQ(offset.x, First::sHouseOffsetX[k]);
        EXPECT_EQ(offset.y, First::sHouseOffsetY[k]);
        EXPECT_EQ(offset.z, First::sfOverlayZOffset);
    }
    EXPECT_FALSE(Visible(First::HouseHash(3)));

    screen->mOverPropertyIdx = kSlot;
    screen->ProcessButton(First::EBT_Buy);
    // The test sets the tile's condition itself after the button, and UpdatePropertyStatus then
    // brings the pictures in line with it.
    Property().m_PropertyCondition = 4;
    screen->UpdatePropertyStatus(kSlot);
    ASSERT_TRUE(Visible(First::HouseHash(3)));
    EXPECT_EQ(Offset(First::HouseHash(3)).y, First::sHouseOffsetY[3]);

    screen->ProcessButton(First::EBT_Buy);
    Property().m_PropertyCondition = 5;
    screen->UpdatePropertyStatus(kSlot);
    for (std::int32_t k = 0; k < 4; ++k) {
        EXPECT_FALSE(Visible(First::HouseHash(k)));
        // Hiding is not enough: the house must also be given up in mabHouseActive.
        EXPECT_FALSE(screen->mabHouseActive[k]);
    }
    ASSERT_TRUE(Visible(First::HotelHash(0)));
    EXPECT_EQ(Offset(First::HotelHash(0)).y, First::sHotelOffsetY);
}

// The property is already mortgaged for 30. With 20 in cash the first button has no action and is
// hidden; with 40 it offers EBT_Mortgage and is visible.
TEST_F(FirstLayoutTest, PopupOffersOnlyWhatThePlayerCanPay) {
    Property().m_MortgageValue = 30;
    Property().m_Mortgaged = true;
    struct Case {
        std::int32_t cash;
        std::uint32_t first;  // the first button's action
    };
    for (const Case& c : {Case{20, First::EBT_None}, Case{40, First::EBT_Mortgage}}) {
        mGame.m_Players[0].m_Money = c.cash;
        First* screen = OpenFirst();
        ASSERT_NE(screen, nullptr);
        // The message carries the slot's picture, and the screen has to work out the property from
        // it.
        screen->NotificationMessage(First::kMsgPropertyChosen, Obj(First::kPackage, First::ObjHash(kSlot)), 0, nullptr);
        EXPECT_EQ(screen->mEAccountsState, First::EAS_ActionProperty);
        EXPECT_EQ(static_cast<std::uint32_t>(screen->mButtonType[0]), c.first);
        EXPECT_EQ(Visible(First::smPopUpButtonHash[0]), c.first != First::EBT_None);
        VantorFEng::PopPackage(First::kPackage);
        Step();
    }
}

// The same message is sent twice. The first puts property 0 in the list and turns the card's red
// to 0xFF, the second takes it out and returns red to 0xC0.
TEST_F(FirstLayoutTest, TradingModeTogglesAPropertyInAndOut) {
    First* screen = OpenFirst(true);
    ASSERT_NE(screen, nullptr);
    FEObject* card = Obj(First::kPackage, First::ObjHash(kSlot));
    for (const bool in : {true, false}) {
        screen->NotificationMessage(First::kMsgPropertyChosen, card, 0, nullptr);
        EXPECT_EQ(cFeAccounts::smAccountsData.mPropertyList.Contains(0), in);
        EXPECT_EQ(card->GetColor().r, in ? 0xFF : 0xC0);
    }
}

class FirstTradingTest : public FirstLayoutTest {
protected:
    // Bit n of give stands for property n, so 0x1 offers property 0 alone. The deal runs between
    // players 0 and 1, and nothing is asked for in return but the money.
    Trading* OpenTradingScreen(std::uint32_t give, std::int32_t money) {
        cTradingData& deal = cFeTrading::smTradingData;
        deal.Clear();
        Vant::cVNC_PropertyList list;
        list.m_PropertyList = give;
        deal.Initialise(0, 1, list, {}, money, 0, &mClient);
        Show(Trading::kPackage);
        return static_cast<Trading*>(ScreenOf(Trading::kPackage));
    }
    [[nodiscard]] FEVector3 At(std::uint32_t hash) const { return Obj(Trading::kPackage, hash)->GetPosition(); }
};

// 0x3FF sets bits 0 to 9, ten cards for nine slots. Ids 0 to 8 land on the left slot of the same
// index.
TEST_F(FirstTradingTest, TenPropertiesPlaceOnlyTheFirstNineCards) {
    ASSERT_NE(OpenTradingScreen(0x3FFu, 0), nullptr);
    for (std::int32_t id = 0; id < 9; ++id) {
        EXPECT_EQ(At(Trading::smCardObjHash[id]).x, At(Trading::smLeftEmptySlotHashes[id]).x);
        EXPECT_EQ(At(Trading::smCardObjHash[id]).y, At(Trading::smLeftEmptySlotHashes[id]).y);
    }
    EXPECT_EQ(At(Trading::smCardObjHash[9]).x, -2000.0f);  // not placed
}

TEST_F(FirstTradingTest, CashIsClampedAndOnlyTheOtherDirectionFlipsIt) {
    Trading* screen = OpenTradingScreen(0, -5000);
    ASSERT_NE(screen, nullptr);
    // The limit applies on opening, before any button is used: -5000 becomes -1500 and keeps its
    // sign.
    EXPECT_EQ(cFeTrading::smTradingData.mMoney, -1500);
    screen->ToggleMoneyDirectionButtons(false);  // already paid by the offering side
    EXPECT_EQ(cFeTrading::smTradingData.mMoney, -1500);
    screen->ToggleMoneyDirectionButtons(true);
    EXPECT_EQ(cFeTrading::smTradingData.mMoney, 1500);
}

TEST_F(FirstTradingTest, AcceptingAnUnchangedOfferAsksForTheReadyMessage) {
    Trading* screen = OpenTradingScreen(0x1u, 100);
    ASSERT_NE(screen, nullptr);
    (void)SentOffers();
    screen->NotificationMessage(Trading::kMsgPropose, nullptr, 0, nullptr);
    const std::vector<Vant::TransactionHelper::sCTradeOffer> sent = SentOffers();
    ASSERT_EQ(sent.size(), 1u);
    // Though the message is the propose one, an unchanged deal goes out as an acceptance and not
    // as a new offer.
    EXPECT_EQ(sent[0].bOffer, 0u);
    EXPECT_EQ(sent[0].bAccept, 1u);
    EXPECT_EQ(mClient.mClosedTrading, 1);
    EXPECT_TRUE(mClient.mSendReady);
}

}  // namespace
}  // namespace ScreenTest

namespace ScreenTest {
namespace {

// The board's follow-up of the accounts event, through the front end the screen layer installs: with the
// first layout the corners give way to its accounts screen, with the second nothing is pushed.
TEST_F(FirstLayoutTest, OnlyTheFirstLayoutSwapsTheCornersForItsAccountsScreen) {
    ServeDemo(cPlayerCorners::kPackage);
    InstallSceneFrontEnd();
    cAccountsData& record = cFeAccounts::smAccountsData;
    record.Clear();
    record.mTradingPlayerID = -1;
    record.Initialise(&mClient);
    ASSERT_NE(Show(cPlayerCorners::kPackage), nullptr);
    Vant::cVNGameSceneManager manager;
    // The order matters: the pass with true leaves the corners running, which the pass with false
    // needs, as it takes them away.
    for (const bool useNew : {true, false}) {
        SCOPED_TRACE(useNew);
        cFeAccounts::sbUseNewAccounts = useNew;
        manager.m_eCurrentEvent = Vant::eVNE_StartAccounts;
        manager.Update();
        for (int i = 0; i < 4; ++i) {
            Step();
        }
        EXPECT_EQ(Running(cPlayerCorners::kPackage) != nullptr, useNew);
        EXPECT_EQ(ScreenOf(First::kPackage) != nullptr, !useNew);
        // The event is used up in both passes, even when no screen is pushed.
        EXPECT_EQ(manager.m_eCurrentEvent, Vant::eVNE_NumEvents);
    }
    // The flag is static and the installed front end outlives the test body, so both are put back
    // for the tests that follow.
    cFeAccounts::sbUseNewAccounts = true;
    VantorFEng::PopPackage(First::kPackage);
    Step();
    UninstallSceneFrontEnd();
}

}  // namespace
}  // namespace ScreenTest
