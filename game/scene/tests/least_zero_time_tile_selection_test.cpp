/*
 * Drives the square selection in its accounts mode and watches the static fields it shares with
 * the accounts screen and the calculator. Picks, zoom and exit requests pass through those fields,
 * so the fixture puts them back to a known state around each test.
 */
#include <gtest/gtest.h>

#include "frontend/screens/accounts/accounts_screen.h"
#include "frontend/screens/accounts/calculator.h"
#include "game/scene/least/zero_time_tile_selection.h"

namespace {

class ZeroTimeTileSelectionTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // These statics outlive a test, whereas mAction is built anew for each one. The tile starts at
    // -1 so that a later 6 can only come from a pick.
    static void Reset() {
        cFeAccounts2::msExternalEnabled = false;
        cFeAccounts2::msExitPending = false;
        cFeAccounts2::msExternalExit = false;
        cFeAccounts2::msbPopupUp = false;
        cFeAccounts2::msZoomedIn = false;
        cFeAccounts2::msButtonsEnabledChanged = false;
        cFeAccounts2::msExternalButtonsEnabled = true;
        cFeAccounts2::msTileID = -1;
        cFeCalculator::smbActive = false;
    }
    cZeroTimeTileSelection mAction;
};

TEST_F(ZeroTimeTileSelectionTest, AccountsModePicksOpenThePopupUnlessSomethingHoldsTheScreen) {
    mAction.Start(nullptr, nullptr, true);
    cFeAccounts2::msbPopupUp = true;
    mAction.SelectTile(6);
    // Lowered before the calculator goes up, so each blocked pick has a single cause; the one
    // check after both covers them together.
    cFeAccounts2::msbPopupUp = false;
    cFeCalculator::smbActive = true;
    mAction.SelectTile(6);
    EXPECT_FALSE(cFeAccounts2::msExternalEnabled);
    cFeCalculator::smbActive = false;
    mAction.SelectTile(6);
    EXPECT_TRUE(cFeAccounts2::msExternalEnabled);
    EXPECT_EQ(cFeAccounts2::msTileID, 6);
    EXPECT_EQ(mAction.mResult, cZeroTimeTileSelection::kNoResult);  // accounts picks are not results
}

TEST_F(ZeroTimeTileSelectionTest, ZoomTogglesTheAccountsButtons) {
    mAction.Start(nullptr, nullptr, true);
    mAction.SetZoom(true);
    EXPECT_TRUE(cFeAccounts2::msZoomedIn);
    EXPECT_FALSE(cFeAccounts2::msExternalButtonsEnabled);
    EXPECT_TRUE(cFeAccounts2::msButtonsEnabledChanged);
    mAction.SetZoom(false);
    EXPECT_FALSE(cFeAccounts2::msZoomedIn);
    EXPECT_TRUE(cFeAccounts2::msExternalButtonsEnabled);
}

TEST_F(ZeroTimeTileSelectionTest, ExitRequestIsAcknowledgedReportedAndFadedOut) {
    mAction.Start(nullptr, nullptr, true);
    mAction.Update();
    EXPECT_FALSE(cFeAccounts2::msExternalExit);
    // The request takes two updates: the first acknowledges it and sets the result while the
    // selection stays active, and the second ends it.
    cFeAccounts2::msExitPending = true;
    mAction.Update();
    EXPECT_TRUE(cFeAccounts2::msExternalExit);
    EXPECT_EQ(mAction.mResult, cZeroTimeTileSelection::kExited);
    EXPECT_TRUE(mAction.IsActive());  // fading
    mAction.SelectTile(6);            // no picks while it goes
    // Still false from the reset, since no earlier pick was made in this test.
    EXPECT_FALSE(cFeAccounts2::msExternalEnabled);
    mAction.Update();
    EXPECT_FALSE(mAction.IsActive());
}

}  // namespace
