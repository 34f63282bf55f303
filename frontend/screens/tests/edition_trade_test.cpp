/*
 * Tests the edition's trade panel against a player client owned by the fixture. The panel reaches
 * the client through a static pointer, reads its two property counts to decide whether propose can
 * be used, and writes the outcome back when a button message arrives. Tests change the counts or
 * send a message, step once, and look at the objects or the client.
 */
#include <gtest/gtest.h>

#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/accounts/edition_trade.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "game/rules/quickplay/qp_player_client.h"

namespace ScreenTest {
namespace {

using Trade = cFeQVEditionTradeKPW;

class EditionTradeTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // The labels are given the panel's own hashes because they are looked up by hash, while
        // the propose button is found by name.
        Object cancelLabel = Text("CancelLabel");
        cancelLabel.hash = Trade::kCancelLabel;
        Object proposeLabel = Text("ProposeLabel");
        proposeLabel.hash = Trade::kProposeLabel;
        Serve(Trade::kPackage, {Button("ACCOUNTS_TRADE"), proposeLabel, Button("CancelButton"), cancelLabel});
        ASSERT_NE(Show(Trade::kPackage), nullptr);
    }
    void TearDown() override {
        // The static pointer may hold the address of this fixture's client, so it is cleared
        // before that client is destroyed.
        Trade::s_pClient = nullptr;
        ScreenFixture::TearDown();
    }
    void Send(std::uint32_t message) { ScreenOf(Trade::kPackage)->NotificationMessage(message, nullptr, 0, nullptr); }
    [[nodiscard]] FEObject* Propose() const { return Find(Trade::kPackage, "ACCOUNTS_TRADE"); }
    [[nodiscard]] FEObject* Label() const { return Running(Trade::kPackage)->FindObjectByHash(Trade::kProposeLabel); }
    void ExpectPropose(std::uint8_t alpha, bool ignored) const {
        // The button and its label must agree, so both are held to the same alpha and the same
        // ignore flag.
        for (const FEObject* object : {Propose(), Label()}) {
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->GetColor().a, alpha);
            EXPECT_EQ((object->Flags & cFeMenuScreen::kFlagIgnore) != 0, ignored);
        }
    }
    Vant::cVNQPPlayerClient mClient;
};

TEST_F(EditionTradeTest, ProposeIsDimmedUntilBothSidesHoldAProperty) {
    Step();
    ExpectPropose(Trade::kDimmedAlpha, true);  // no client
    EXPECT_EQ(std::u16string(static_cast<FEString*>(Label())->string.Get()), u"TRA_PROPOSE");
    EXPECT_FALSE(gPropInfoShowHouseVantData);

    Trade::s_pClient = &mClient;
    // Counts of 1 given and 0 taken stay dimmed, 1 and 1 light the button at alpha 255, and 0 and
    // 1 dim it again, so both sides are needed and the panel follows changes while it is open.
    mClient.m_iNumTradeGiveProperties = 1;
    Step();
    ExpectPropose(Trade::kDimmedAlpha, true);
    mClient.m_iNumTradeTakeProperties = 1;
    Step();
    ExpectPropose(255, false);
    mClient.m_iNumTradeGiveProperties = 0;
    Step();
    ExpectPropose(Trade::kDimmedAlpha, true);
}

TEST_F(EditionTradeTest, ButtonsTellTheClientAndClosePanel) {
    for (const bool propose : {true, false}) {
        // Set on each pass, because closing the panel clears the pointer.
        Trade::s_pClient = &mClient;
        Send(propose ? Trade::kMsgPropose : Trade::kMsgCancel);
        Step();
        EXPECT_EQ(Running(Trade::kPackage), nullptr);
        EXPECT_EQ(Trade::s_pClient, nullptr);
        EXPECT_TRUE(gPropInfoShowHouseVantData);
        EXPECT_EQ(mClient.m_eTradeState,
                  propose ? Vant::cVNQPPlayerClient::eTS_Proposed : Vant::cVNQPPlayerClient::eTS_Cancelled);
        // Shown again for the next pass, and after the last one for the cancel without a client.
        ASSERT_NE(Show(Trade::kPackage), nullptr);
    }
    Send(Trade::kMsgCancel);  // without a client it still closes
    Step();
    EXPECT_EQ(Running(Trade::kPackage), nullptr);
}

}  // namespace
}  // namespace ScreenTest
