/*
 * Drives cVantorScreensServices through the iScreensServices interface, as callers elsewhere
 * would, and looks at what reaches the package stack, the player corners and the small dialog's
 * record. The fixture installs its own services object for the length of a test. Package calls are
 * queued, so a test has to let the engine update before it reads the stack. The corner and dialog
 * state is static, so tests set it before use and put it back afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frontend/engine/screen/screen_layer_start.h"
#include "frontend/screens/hud/player_corners.h"
#include "frontend/screens/screens_services_impl.h"
#include "frontend/screens/small_scalable_dialog.h"
#include "frontend/screens/tests/screen_fixture.h"

namespace {

using namespace ScreenTest;

class ScreensServicesTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // Install returns the services it replaces, which TearDown needs to put back.
        previous = Service<iScreensServices>::Install(&services);
    }
    // The earlier services go back while the fixture still exists, because the installed pointer
    // refers to a member that dies with it.
    void TearDown() override {
        (void)Service<iScreensServices>::Install(previous);
        ScreenFixture::TearDown();
    }

    cVantorScreensServices services;
    iScreensServices* previous = nullptr;
};

TEST_F(ScreensServicesTest, PackageCallsQueueOnTheEnginesStack) {
    for (const char* name : {"Board.fng", "Corners.fng", "Dialog.fng"}) {
        Serve(name, {Picture("Back")});
    }
    iScreensServices& screens = *Service<iScreensServices>::Get();
    screens.SwitchPackage("Board.fng", screens.DetermineControlMask());
    EXPECT_TRUE(Stack().empty());  // queued: the engine takes it on its next update
    ASSERT_NE(Show("Board.fng"), nullptr);
    screens.PushPackage("Corners.fng", 0xFF);
    ASSERT_NE(Show("Corners.fng"), nullptr);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"Board.fng", "Corners.fng"}));

    // Only the top entry changes: Corners.fng gives way to Dialog.fng, and Board.fng below stays.
    screens.SwitchPackage("Dialog.fng", 0xFF);  // replaces the package in control
    ASSERT_NE(Show("Dialog.fng"), nullptr);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"Board.fng", "Dialog.fng"}));

    screens.PopPackage("Missing.fng");  // not loaded: nothing
    screens.PopPackage("Dialog.fng");
    Step();
    EXPECT_EQ(Stack(), std::vector<std::string>{"Board.fng"});
}

TEST_F(ScreensServicesTest, CornerCallsReachThePlayerCorners) {
    // Empties the static queue, so that the two moves pushed below land in entries 0 and 1.
    cPlayerCorners::m_PropertyMoveWrite = 0;
    cPlayerCorners::m_PropertyMoveInfoCount = 0;
    iScreensServices& screens = *Service<iScreensServices>::Get();
    screens.DisableUpcount();
    screens.DisableDowncount();
    EXPECT_FALSE(cPlayerCorners::sm_bAllowUpcount);
    EXPECT_FALSE(cPlayerCorners::sm_bAllowDowncount);
    screens.PushMoveProperty(0, 2, 11);
    screens.PushMoveProperty(2, 1, 39);
    // Entry 1 holds the second push, (2, 1, 39): the second argument is the other player and the
    // third the tile.
    ASSERT_EQ(cPlayerCorners::QueuedPropertyMoves(), 2);
    EXPECT_EQ(cPlayerCorners::m_PropertyMoveInfo[1].m_OtherPlayerIdx, 1);
    EXPECT_EQ(cPlayerCorners::m_PropertyMoveInfo[1].m_TileId, 39u);
    // Without the corners package nothing flies, so the rules never wait for it.
    screens.MoveMoney(0, 1, 500);
    EXPECT_FALSE(cPlayerCorners::sm_bMoneyMoving);
    // Both switches are static and were turned off above; left off, they would hold for later
    // tests too.
    cPlayerCorners::EnableUpcount();
    cPlayerCorners::EnableDowncount();
    cPlayerCorners::m_PropertyMoveWrite = 0;
    cPlayerCorners::m_PropertyMoveInfoCount = 0;
}

TEST_F(ScreensServicesTest, ADialogLeftOpenForThePlayerWithoutATimeOutClosesAfterTheTimeGiven) {
    struct Case {
        std::int32_t owner;
        std::int32_t timeout;
        std::int32_t expectedTimeout;
        bool restarted;
    };
    const Case cases[] = {
        {2, -1, 500, true},      // the player's, no time-out: closes after the time given
        {1, -1, -1, false},      // another player's
        {2, 3000, 3000, false},  // already timed
    };
    for (const Case& c : cases) {
        // The first case leaves m_Restart set, so without Clear the cases after it would start
        // with a stale flag.
        SmallScalableDialogData& data = cFeSmallScalableDialog::sm_DialogData;
        data.Clear();
        data.m_PlayerId = c.owner;
        data.m_TimeoutMs = c.timeout;
        // Player 2 gets 500 ms. The call changes the record only if that player owns the dialog
        // and its time-out is -1; it then also asks for a restart, so that the new time is taken
        // up.
        Service<iScreensServices>::Get()->TimeOutSmallDialogFor(2, 500);
        EXPECT_EQ(data.m_TimeoutMs, c.expectedTimeout) << c.owner << " " << c.timeout;
        EXPECT_EQ(data.m_Restart, c.restarted) << c.owner << " " << c.timeout;
    }
    cFeSmallScalableDialog::sm_DialogData.Clear();
}

TEST_F(ScreensServicesTest, OnlyTheScreenLayersStartUpInstallsTheScreensServices) {
    (void)Service<iScreensServices>::Install(nullptr);
    // SetUp had installed the fixture's object, so the slot was emptied first: whatever is found
    // now was put there by the start-up. Stopping the layer must empty the slot again.
    ASSERT_TRUE(FE::StartScreenLayer("ScreensServicesTest::ScreenLayer"));
    EXPECT_NE(dynamic_cast<cVantorScreensServices*>(Service<iScreensServices>::Get()), nullptr);
    FE::StopScreenLayer();
    EXPECT_EQ(Service<iScreensServices>::Get(), nullptr);
}

}  // namespace
