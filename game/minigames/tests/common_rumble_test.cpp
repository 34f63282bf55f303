/*
 * Steps the rumble component against a simulated remote and reads the motor after each update. The
 * component learns whether a player is human through the static game pointer, which the fixture
 * sets to a game that does nothing. Its time step is the dispatcher's sim rate.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/clocks/dispatcher.h"
#include "game/minigames/base/minigame_base.h"
#include "game/minigames/common/rumble.h"
#include "input/tests/input_test_support.h"

namespace {

class RumbleGame final : public cMiniGameBase {
public:
    void Update(const cTime*) override {}
};

class MiniGameRumbleTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        Plug(0, WPAD_DEV_CORE);
        // Cleared after plugging in, so that the motor log holds only what the test itself causes.
        Host::Wpad::ClearLogs();
        // The game keeps a pointer to this array, so a test can change a player's entry before it
        // sets up the component.
        mGame.mpabIsPlayerHuman = mHumans;
        cMiniGameComponent::_mpGameBase = &mGame;
        mSavedRate = KRELL::Clocks::Dispatcher::GetSimRate();
        KRELL::Clocks::Dispatcher::SetSimRate(0.05f);
    }
    void TearDown() override {
        KRELL::Clocks::Dispatcher::SetSimRate(mSavedRate);
        // The pointer is static and would otherwise outlast the game it points to, which goes with
        // the fixture.
        cMiniGameComponent::_mpGameBase = nullptr;
        InputTest::TearDown();
    }
    // The motor after each of n updates of 50 ms.
    static std::string Pulses(cMGComponentRumble& rumble, const int n) {
        std::string pattern;
        for (int i = 0; i < n; ++i) {
            rumble.Update(nullptr);
            pattern += Host::Wpad::IsMotorRunning(0) ? '#' : '.';
        }
        return pattern;
    }

    RumbleGame mGame;
    bool mHumans[4] = {true, false, false, false};
    float mSavedRate = 0.0f;
};

TEST_F(MiniGameRumbleTest, PulsesOnAndOffForAHuman) {
    cMGComponentRumble rumble;
    rumble.Create();
    rumble.Init(0);
    ASSERT_TRUE(rumble.mAvailable);
    EXPECT_EQ(Pulses(rumble, 3), "...");  // not enabled yet
    rumble.Enable(0.25f);
    // A pulse ends on the step that passes 0.25 s: the sixth of 50 ms.
    EXPECT_EQ(Pulses(rumble, 20), ".....######......###");
    rumble.Enable(1.0f);  // already enabled: the pulse stays
    EXPECT_FLOAT_EQ(rumble.mRumblePulseTime, 0.25f);
    // Called in the middle of a pulse, so it has to stop the motor itself without waiting for an
    // update.
    rumble.Disable();
    EXPECT_FALSE(Host::Wpad::IsMotorRunning(0));
    EXPECT_EQ(Pulses(rumble, 10), "..........");
    rumble.Deinit();
}

TEST_F(MiniGameRumbleTest, ComputerPlayersNeverRumble) {
    mHumans[0] = false;
    cMGComponentRumble rumble;
    rumble.Create();
    rumble.Init(0);
    EXPECT_FALSE(rumble.mAvailable);
    rumble.Enable(0.25f);
    EXPECT_FALSE(rumble.mEnabled);
    EXPECT_EQ(Pulses(rumble, 12), "............");
    rumble.Deinit();
    // Not even a stop may be sent to a computer player's port.
    EXPECT_TRUE(Host::Wpad::MotorLog().empty());
}

}  // namespace
