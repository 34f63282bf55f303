/*
 * Checks how a rumble strength turns into motor on and off states, when a timed rumble ends and
 * what a pause does to it. Most checks start a rumble through InputManager, move the host clock in
 * 50 ms steps and write the motor state after each step as '#' or '.', so that a whole run
 * compares as one string.
 */
#include <gtest/gtest.h>

#include "framework/flow/game_state.h"
#include "input/tests/input_test_support.h"

namespace {

using Host::Wpad::Command;

class RumbleTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        GameState::ResetPauseFlags();
        Plug(0, WPAD_DEV_CORE);
        Host::Wpad::ClearLogs();
    }
    void TearDown() override {
        GameState::ResetPauseFlags();
        InputTest::TearDown();
    }
    // The motor after each of n simulation steps, one step every 50 ms.
    static std::string Steps(int n) {
        std::string pattern;
        for (int i = 0; i < n; ++i) {
            Host::Clock::AdvanceMilliseconds(50);
            InputManager::Update();
            pattern += Host::Wpad::IsMotorRunning(0) ? '#' : '.';
        }
        return pattern;
    }
};

TEST_F(RumbleTest, StrengthBecomesAnOnOffPattern) {
    // Sixteen steps show an eight-step pattern twice: 0.25 is on for one step in eight, 0.45 for
    // every second step and 0.75 for seven in eight.
    const struct {
        float strength;
        const char* pattern;
    } cases[] = {
        {0.0f, "................"},  {0.25f, "#.......#......."}, {0.45f, "#.#.#.#.#.#.#.#."},
        {0.75f, "#######.#######."}, {1.0f, "################"},
    };
    for (const auto& c : cases) {
        cDeviceFFB* ffb = InputManager::GetControllerDeviceFFB(0);
        ASSERT_NE(ffb, nullptr);
        ffb->HardStopMotor();
        // The cases share one device object, so without the reset a pattern could begin in the
        // middle of the previous one.
        ffb->ResetOscillation();
        ffb->mOscillationScalar = c.strength;
        std::string pattern;
        for (int i = 0; i < 16; ++i) {
            ffb->UpdateOscillation();
            pattern += Host::Wpad::IsMotorRunning(0) ? '#' : '.';
        }
        EXPECT_EQ(pattern, c.pattern) << c.strength;
    }
}

TEST_F(RumbleTest, TimedRumbleOscillatesThenHardStopsAndCanBeExtended) {
    // 0.175 s covers the steps at 50, 100 and 150 ms; the step at 200 ms finds the time passed and
    // stops the motor.
    InputManager::DoRumble(0, 0.175f, 0.45f);
    EXPECT_TRUE(Host::Wpad::IsMotorRunning(0));
    EXPECT_EQ(Steps(5), "#.#..");  // oscillates until its time has passed, then stops
    EXPECT_EQ(Host::Wpad::MotorLog().back(), (Command{0, WPAD_MOTOR_STOP}));
    EXPECT_EQ(PlatformPadManager::GetMotorState(0), PlatformPadManager::eHardOff);
    EXPECT_EQ(InputManager::mRumbleTime[0], -1.0f);

    // A second call while running changes the strength, keeps the pattern and moves the end.
    InputManager::DoRumble(0, 0.325f, 0.45f);
    EXPECT_EQ(Steps(1), "#");
    // Called at 50 ms, this moves the end from 325 to 375 ms: the steps at 100 to 350 ms stay on
    // and the one at 400 ms stops. With the old end the step at 350 ms would already be off.
    InputManager::DoRumble(0, 0.325f, 1.0f);
    EXPECT_EQ(Steps(7), "######.");

    // No device behind the controller: nothing happens.
    Host::Wpad::ClearLogs();
    InputManager::DoRumble(2, 1.0f, 1.0f);
    InputManager::StartRumble(2, 1.0f);
    EXPECT_TRUE(Host::Wpad::MotorLog().empty());
}

TEST_F(RumbleTest, UntimedRumbleRunsUntilStoppedAndPauseStopsEverything) {
    InputManager::StartRumble(0, 0.45f);
    EXPECT_EQ(Steps(3), "###");  // no oscillation without a timer
    InputManager::StopRumble(0);
    EXPECT_EQ(PlatformPadManager::GetMotorState(0), PlatformPadManager::eHardOff);

    InputManager::StartRumble(0, 0.45f);
    InputManager::DoRumble(0, 1.0f, 0.45f);
    // An untimed and a timed rumble have both been started here; the pause ends them and clears
    // the timer, which leaves nothing to resume.
    GameState::SetPausedONLYCallFromGameFlowStateController(true);
    EXPECT_EQ(Steps(1), ".");
    EXPECT_EQ(PlatformPadManager::GetMotorState(0), PlatformPadManager::eOff);  // a soft stop
    EXPECT_EQ(InputManager::mRumbleTime[0], -1.0f);
    GameState::SetPausedONLYCallFromGameFlowStateController(false);
    EXPECT_EQ(Steps(2), "..");  // does not resume
}

}  // namespace
