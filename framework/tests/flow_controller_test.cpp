/*
 * Drives a game flow controller with hand-sent loop messages and checks what it passes on. Each
 * incoming tick either becomes a running or paused triple of messages, which advances the frame
 * number, or, during much of a level load, goes to the modules' load update instead. State changes
 * go through the controller, which also sets the pause flag and keeps the state data, and
 * temporary states are saved on a bounded stack. The pause flags and frame number are static, so
 * the fixture resets them around each test.
 */
#include "framework/flow/game_flow_state_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/flow/game_state.h"
#include "framework/flow/load_level_state.h"
#include "framework/loop/loop_messages.h"
#include "framework/loop/main_loop.h"
#include "framework/modules/module_manager.h"
#include "framework/tests/flow_fakes.h"

namespace {

using flow_fakes::BusRecorder;
using flow_fakes::FakeNeighbours;
using flow_fakes::Log;

// Counts how often the module manager asks for a load update. Nothing here adds it to the manager
// explicitly; the test constructs it before calling PreInit, and the calls then arrive.
class LoadUpdateCounter final : public iModule {
public:
    const char* GetpModuleName() const override { return "FlowTestLoadUpdate"; }
    eCallResult LoadUpdate(const cTime&) override {
        ++calls;
        return eCALL_SUCCESS;
    }
    int calls = 0;
};

class FlowControllerTest : public testing::Test {
protected:
    // The pause flags and frame number would otherwise carry over from an earlier test. The start
    // message is registered here because the first test sends it and expects the controller to
    // count it.
    void SetUp() override {
        ZTS::MainLoop::Logic::Open();
        ZTS::CEventHandler::RegisterMsg(ZTS::iMsgStartSystem, "iMsgStartSystem", nullptr);
        GameState::ResetPauseFlags();
        GameFlowStateController::ResetFrameNumber();
        controller.Initialise();
    }
    void TearDown() override { GameState::ResetPauseFlags(); }

    // Declaration order matters: neighbours takes the address of log, so log comes before it.
    // Destruction runs in reverse, so the controller goes first, while the neighbours still exist.
    flow_fakes::ResetGameServices reset;
    Log log;
    FakeNeighbours neighbours{&log};
    GameFlowStateController controller;
};

TEST_F(FlowControllerTest, StartsIdleAndRelaysTheRunningTripleWithAFrameCount) {
    EXPECT_EQ(GameFlowStateController::GetInstance(), &controller);
    EXPECT_EQ(controller.GetState(), GAMESTATE_IDLE);
    Log ticks;
    BusRecorder recorder(&ticks);
    recorder.Link(ZTS::iMsgRunningPreTick);
    recorder.Link(ZTS::iMsgRunningTick);
    recorder.Link(ZTS::iMsgRunningPostTick);
    recorder.Link(ZTS::iMsgPausedTick);
    // Three incoming ticks give three messages each, nine in all, in the order pre, tick, post.
    // The paused tick is linked as well, so a stray one would break the count.
    for (std::uintptr_t frame = 0; frame < 3; ++frame) {
        ZTS::SendMsg(ZTS::iMsgGSCRunningTick);
    }
    EXPECT_EQ(neighbours.inputUpdates, 3);
    EXPECT_EQ(ticks.entries.size(), 9u);
    EXPECT_EQ(ticks.entries[0], "iMsgRunningPreTick");
    EXPECT_EQ(ticks.entries[1], "iMsgRunningTick");
    EXPECT_EQ(ticks.entries[2], "iMsgRunningPostTick");
    EXPECT_EQ(GameFlowStateController::GetFrameNumber(), 3u);

    ZTS::SendMsg(ZTS::iMsgStartSystem);
    EXPECT_EQ(controller.GetStartMessageCount(), 1);
}

TEST_F(FlowControllerTest, PauseRuleAndStateData) {
    Log modes;
    BusRecorder recorder(&modes);
    recorder.Link(ZTS::iMsgSetPausedMode);
    recorder.Link(ZTS::iMsgSetRunningMode);

    GameFlowStateController::StateData data;
    data.m_LoadLevelData.SetLevelName("Standard");
    data.m_LoadLevelData.m_LevelConfiguration = 7;
    EXPECT_TRUE(controller.SetState(GAMESTATE_GUI_CONTROL_GAME_PAUSED, &data));
    EXPECT_TRUE(GameState::IsPaused());
    // Passing null data resets the stored data to its defaults, with the level name as the
    // exception checked below.
    EXPECT_TRUE(controller.SetState(GAMESTATE_GAME_RUNNING, nullptr));
    EXPECT_FALSE(GameState::IsPaused());
    // Defaults reset, the level name kept.
    EXPECT_STREQ(controller.GetStateData().m_LoadLevelData.m_LevelName, "Standard");
    EXPECT_EQ(controller.GetStateData().m_LoadLevelData.m_LevelConfiguration, 0);

    // A state without an object is refused, but the pause rule and the data stay applied.
    EXPECT_TRUE(controller.SetState(GAMESTATE_GUI_CONTROL_GAME_PAUSED, nullptr));
    EXPECT_FALSE(controller.SetState(GAMESTATE_LOAD_FAIL, &data));
    // The count of states is not itself a state, so it is refused; the current state stays the
    // last one accepted.
    EXPECT_FALSE(controller.SetState(GAMESTATE_AMOUNT, nullptr));
    EXPECT_EQ(controller.GetState(), GAMESTATE_GUI_CONTROL_GAME_PAUSED);

    // The three flags: each change announces the mode that results, and any one of them pauses.
    modes.entries.clear();
    GameState::SetPlatformTRCPaused(true);
    // The refused states above left the game flag set, so this first call is a real change. The
    // platform flag is still on, so the mode announced is paused again. In total, four changes
    // announce paused, and only clearing the last flag announces running.
    GameState::SetPausedONLYCallFromGameFlowStateController(false);
    GameState::SetPausedONLYCallFromGameFlowStateController(false);  // no change, nothing sent
    GameState::SetLoadingScreenPaused(true);
    GameState::SetPlatformTRCPaused(false);
    EXPECT_TRUE(GameState::IsPaused());  // the loading screen alone
    EXPECT_TRUE(GameState::IsLoadingScreenPaused());
    // Reports the game's own flag alone, which is off here although the loading screen still
    // pauses the game.
    EXPECT_FALSE(GameState::IsGamePaused());
    GameState::SetLoadingScreenPaused(false);
    EXPECT_FALSE(GameState::IsPaused());
    EXPECT_EQ(modes.entries, (std::vector<std::string>{"iMsgSetPausedMode", "iMsgSetPausedMode", "iMsgSetPausedMode",
                                                       "iMsgSetPausedMode", "iMsgSetRunningMode"}));
}

// Each temporary state saves the one in force before it, together with its data. Unwinding at i =
// 9 returns to the state entered by call 8, which is paused with joypad 8. At i = 0 it returns to
// the starting state, whose null data left the joypad at its default of 255.
TEST_F(FlowControllerTest, TenTemporaryStatesUnwindInReverseAndAnEleventhSavesNothing) {
    controller.SetState(GAMESTATE_GAME_RUNNING, nullptr);
    for (int i = 0; i < 10; ++i) {
        GameFlowStateController::StateData data;
        data.m_PauseData.m_JoypadId = i;
        const GameFlowStateId next = i % 2 == 0 ? GAMESTATE_GUI_CONTROL_GAME_PAUSED : GAMESTATE_GAME_RUNNING;
        EXPECT_TRUE(controller.SetTemporaryState(next, &data));
    }
    EXPECT_EQ(controller.GetStateStack().Size(), 10);
    // The eleventh state is entered although the stack is full, but what it replaces is not saved.
    // The first restore below therefore skips the state from call 9 and lands on the one from call
    // 8.
    EXPECT_TRUE(controller.SetTemporaryState(GAMESTATE_IDLE, nullptr));
    EXPECT_EQ(controller.GetStateStack().Size(), 10);
    for (int i = 9; i >= 0; --i) {
        EXPECT_TRUE(controller.RestoreFromTemporaryState());
        // Entry i saved the state entered by the call before it.
        const GameFlowStateId expected = i == 0             ? GAMESTATE_GAME_RUNNING
                                         : (i - 1) % 2 == 0 ? GAMESTATE_GUI_CONTROL_GAME_PAUSED
                                                            : GAMESTATE_GAME_RUNNING;
        EXPECT_EQ(controller.GetState(), expected) << i;
        EXPECT_EQ(controller.GetStateData().m_PauseData.m_JoypadId, i == 0 ? 255 : i - 1);
        // Restoring applies the pause rule again, so the flag follows the state that comes back.
        EXPECT_EQ(GameState::IsPaused(), expected == GAMESTATE_GUI_CONTROL_GAME_PAUSED);
    }
    // With the stack empty, the restore fails and Top yields a null state instead of a saved
    // entry.
    EXPECT_FALSE(controller.RestoreFromTemporaryState());
    EXPECT_EQ(controller.GetStateStack().Top().m_State, GAMESTATE_NULL);
}

TEST_F(FlowControllerTest, LoadStepsOutsideTwelveToFifteenSendNoTicks) {
    LoadUpdateCounter loadUpdate;
    cModuleManager::GetMe()->PreInit(nullptr);
    Log ticks;
    BusRecorder recorder(&ticks);
    for (ZTS::CEventId* id : {&ZTS::iMsgRunningPreTick, &ZTS::iMsgRunningTick, &ZTS::iMsgRunningPostTick,
                              &ZTS::iMsgPausedPreTick, &ZTS::iMsgPausedTick, &ZTS::iMsgPausedPostTick}) {
        recorder.Link(*id);
    }
    neighbours.streamsQuiet = false;  // the load waits at step 6
    GameFlowStateController::StateData data;
    data.m_LoadLevelData.SetLevelName("Standard");
    ASSERT_TRUE(controller.SetState(GAMESTATE_LOAD_LEVEL, &data));
    EXPECT_TRUE(GameState::IsPaused());
    for (int i = 0; i < 3; ++i) {
        ZTS::SendMsg(ZTS::iMsgGSCRunningTick);
        // While the load waits, every tick reaches the modules once and no triple is sent. That is
        // why the frame number is still 0 after three ticks.
        EXPECT_EQ(loadUpdate.calls, i + 1);
    }
    EXPECT_TRUE(ticks.entries.empty());
    EXPECT_EQ(controller.GetLoadLevelState().m_LoadLevelState, GameState::LOAD_STEP_WAIT_UNLOAD);
    EXPECT_EQ(GameFlowStateController::GetFrameNumber(), 0u);

    // Jumps straight to a step in the range that does send ticks, without running the ones
    // between.
    controller.GetLoadLevelState().m_LoadLevelState = GameState::LOAD_STEP_ZONES;
    neighbours.moviePlayer = true;  // hold the load in step 15
    ZTS::SendMsg(ZTS::iMsgGSCRunningTick);
    ZTS::SendMsg(ZTS::iMsgGSCRunningTick);
    // The load updates stop at 3, because in these steps the paused triple is sent in their place.
    // Two ticks give two triples and a frame number of 2.
    EXPECT_EQ(loadUpdate.calls, 3);
    EXPECT_EQ(controller.GetLoadLevelState().m_LoadLevelState, GameState::LOAD_STEP_FINISH);
    EXPECT_EQ(ticks.entries, (std::vector<std::string>{"iMsgPausedPreTick", "iMsgPausedTick", "iMsgPausedPostTick",
                                                       "iMsgPausedPreTick", "iMsgPausedTick", "iMsgPausedPostTick"}));
    EXPECT_EQ(GameFlowStateController::GetFrameNumber(), 2u);
}

}  // namespace
