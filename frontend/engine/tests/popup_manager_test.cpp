/*
 * Exercises the popup manager: showing one popup at a time, finishing it on a running tick or by
 * Deactivate, hints, and the counted simulation pause. The manager is created for each test after
 * the main loop's messages are opened, because the tick that completes a popup arrives as one of
 * them.
 */
#include <gtest/gtest.h>

#include "framework/flow/game_flow_state_controller.h"
#include "framework/flow/game_state.h"
#include "framework/loop/loop_messages.h"
#include "framework/loop/main_loop.h"
#include "framework/services/service_hooks.h"
#include "frontend/engine/popup/popup_manager.h"

namespace {

class PopupManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZTS::MainLoop::Logic::Open();  // the loop's messages
        manager = PopupManager::Create();
    }
    void TearDown() override {
        PopupManager::Destroy();
        GameState::ResetPauseFlags();
    }
    static void Tick() { ZTS::SendMsg(ZTS::iMsgGSCRunningTick); }

    PopupManager* manager = nullptr;
    Callback1<long> none;
};

TEST_F(PopupManagerTest, InstalledInTheServiceSlotAndMadeOnce) {
    const KRELL::ServiceHook& hook = KRELL::GetServiceHook(KRELL::ExternalService::PopupManager);
    ASSERT_NE(hook.open, nullptr);
    // The hook installed in the service slot is called directly, and must lead to the same single
    // manager as Create.
    EXPECT_TRUE(hook.open("TEV::PopupManager"));
    EXPECT_EQ(PopupManager::Instance(), manager);
    EXPECT_EQ(PopupManager::Create(), manager);
}

TEST_F(PopupManagerTest, OnePopupAtATimeCompletingAtTheNextRunningTick) {
    PopupMessage first("A", "A0", "A1", false, false, "Confirm.fng");
    PopupMessage second("B", "B0", "B1", false, false, "Confirm.fng");
    manager->Activate(first, none);
    // A request made while another popup is up is dropped and not queued: after the tick nothing
    // is active until second is activated again.
    manager->Activate(second, none);
    EXPECT_EQ(manager->CurrentMessage(), &first);
    Tick();
    EXPECT_FALSE(manager->IsActive());
    EXPECT_TRUE(first.m_BeenPlayed);
    manager->Activate(second, none);
    EXPECT_EQ(manager->CurrentMessage(), &second);
    manager->Deactivate();
    EXPECT_FALSE(manager->IsActive());
    EXPECT_TRUE(second.m_BeenPlayed);
}

TEST_F(PopupManagerTest, HintsShowOnceAndOnlyWhileEnabled) {
    // The last bool marks a hint. While hints are off it is refused without being marked as
    // played, so it can still show later; once it has been played it is refused even with hints
    // on.
    PopupMessage hint("H", "H0", "H1", false, true, "Confirm.fng");
    manager->Activate(hint, none);
    EXPECT_FALSE(manager->IsActive());
    EXPECT_FALSE(hint.m_BeenPlayed);
    manager->SetHintsEnabled(true);
    manager->Activate(hint, none);
    EXPECT_TRUE(manager->IsActive());
    Tick();
    manager->Activate(hint, none);
    EXPECT_FALSE(manager->IsActive());
}

TEST_F(PopupManagerTest, PauseCountsAndRestoresTheSavedFlowState) {
    GameFlowStateController flow;
    flow.Initialise();
    ASSERT_TRUE(flow.SetState(GAMESTATE_GAME_RUNNING, nullptr));
    manager->UnpauseSim();  // nothing to undo
    EXPECT_EQ(manager->PauseCount(), 0u);
    EXPECT_EQ(flow.GetState(), GAMESTATE_GAME_RUNNING);
    manager->PauseSim();
    // Nested pauses only raise the count. The flow state is saved once, so the stack holds one
    // entry, and only the second unpause brings the running state back.
    manager->PauseSim();
    EXPECT_EQ(flow.GetState(), GAMESTATE_GUI_CONTROL_GAME_PAUSED);
    EXPECT_EQ(flow.GetStateStack().Size(), 1);
    EXPECT_TRUE(GameState::IsPaused());
    manager->UnpauseSim();
    EXPECT_EQ(flow.GetState(), GAMESTATE_GUI_CONTROL_GAME_PAUSED);
    manager->UnpauseSim();
    EXPECT_EQ(flow.GetState(), GAMESTATE_GAME_RUNNING);
    EXPECT_FALSE(GameState::IsPaused());
    EXPECT_EQ(flow.GetStateStack().Size(), 0);

    // A freezing popup completed undoes one pause.
    manager->PauseSim();
    // This message is a global and a played one may be refused, so its flag is cleared first.
    gPopupMemoryCardMessage.m_BeenPlayed = false;
    manager->Activate(gPopupMemoryCardMessage, none);
    manager->Deactivate();
    EXPECT_EQ(manager->PauseCount(), 0u);
    EXPECT_EQ(flow.GetState(), GAMESTATE_GAME_RUNNING);
}

}  // namespace
