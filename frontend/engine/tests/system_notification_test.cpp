/*
 * Drives the controller notices through a simulated remote host and checks when each one appears:
 * lost remote, low battery and missing Nunchuck. Every test starts with one remote with a Nunchuck
 * on channel 0. It then changes the host, the fake game or the clock, and calls Steps, which runs
 * the notification and delivers the host's callbacks after each step. Host, pad, input and speaker
 * state is global, so it has to be reset between tests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frontend/engine/overlays/system_notification.h"
#include "input/input_manager.h"
#include "input/pad/pad_manager.h"
#include "input/speaker/wiimote_speaker.h"
#include "platform/wpad/wpad_host.h"

namespace {

// Kept at file scope because the clock is a lambda without captures.
float gNow = 0.0f;

class FakeGame : public FE::NotificationGameServices {
public:
    bool GameRunning() override { return mRunning; }
    bool RulesGameActive() override { return mRules; }
    bool PlayerIsActiveHuman(std::int32_t player) override { return player != mComputerPlayer; }
    void PauseGameForController(std::uint8_t controller) override { mPaused.push_back(controller); }
    bool StrapReminderShowing() override { return false; }

    bool mRunning = true;
    bool mRules = false;
    // -1 matches no player, so by default everyone counts as an active human.
    std::int32_t mComputerPlayer = -1;
    std::vector<std::uint8_t> mPaused;
};

class SystemNotificationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The host, the pads and the input manager are reset before the remote is plugged in, so
        // that its connection is not wiped again.
        Host::Wpad::Reset();
        PlatformPadManager::ResetForTests();
        InputManager::Init();
        FE::WiiSystemNotification::SetGameServices(&game);
        FE::WiiSystemNotification::SetClock([] { return gNow; });
        gNow = 0.0f;
        notification.SetMute(false);
        Plug(0, WPAD_DEV_FREESTYLE);
    }
    void TearDown() override {
        FE::WiiSystemNotification::SetGameServices(nullptr);
        FE::WiiSystemNotification::SetClock(nullptr);
        // Player 0 keeps its mapping; the others are unmapped so that a controller given to player
        // 1 does not leak into the next test.
        for (int p = 1; p < InputManager::kPlayers; ++p) {
            InputManager::SetPlayerControllerIndex(p, -1);
        }
        Host::Wpad::Reset();
    }
    static void Plug(int chan, std::uint32_t kind) {
        Host::Wpad::Connect(chan, kind);
        // Runs until no callback is left, since one callback may bring about another.
        while (Host::Wpad::RunCallbacks() > 0) {
        }
    }
    // Each step starts a query or takes its answer, so two steps poll every controller once.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(notification.Process(nullptr, 1), 1);
            // Answers arrive through callbacks, so they are delivered here, ready for the next
            // step to take.
            while (Host::Wpad::RunCallbacks() > 0) {
            }
        }
    }

    FakeGame game;
    FE::WiiSystemNotification notification;
};

TEST_F(SystemNotificationTest, LostMappedRemotePausesPlayerZerosController) {
    Steps(2);
    EXPECT_EQ(notification.PadStatus(0), 0);
    EXPECT_FALSE(notification.NoControllerShown());
    Host::Wpad::Disconnect(0);
    Steps(1);
    EXPECT_EQ(notification.PadStatus(0), -1);
    EXPECT_EQ(notification.PadStatusToDisplay(), -1);
    EXPECT_TRUE(notification.NoControllerShown());
    EXPECT_EQ(game.mPaused, (std::vector<std::uint8_t>{0}));
    game.mRunning = false;  // on the menus the notice shows but nothing pauses
    Steps(2);
    EXPECT_TRUE(notification.NoControllerShown());
    // The count stays at the one pause sent while the game was running.
    EXPECT_EQ(game.mPaused.size(), 1u);
    Plug(0, WPAD_DEV_FREESTYLE);
    Steps(2);
    EXPECT_FALSE(notification.NoControllerShown());
}

TEST_F(SystemNotificationTest, ComputerOrOutPlayersRemoteRaisesNoticeOnlyOnTheMenus) {
    InputManager::SetPlayerControllerIndex(1, 1);  // never plugged in
    game.mRules = true;
    game.mComputerPlayer = 1;
    // Controller 1 is missing throughout. With a rules game active its player is a computer and is
    // passed over; without one the mapping alone is enough to raise the notice.
    Steps(2);
    EXPECT_FALSE(notification.NoControllerShown());
    game.mRules = false;
    Steps(2);
    EXPECT_TRUE(notification.NoControllerShown());
}

TEST_F(SystemNotificationTest, HiddenForTheGivenStepsAndWhileMuted) {
    Host::Wpad::Disconnect(0);
    notification.hideDisconnectMessage(10);
    // Exactly the ten steps asked for stay quiet, and the eleventh shows the notice.
    Steps(10);
    EXPECT_FALSE(notification.NoControllerShown());
    Steps(1);
    EXPECT_TRUE(notification.NoControllerShown());
    notification.SetMute(true);
    Steps(1);
    EXPECT_FALSE(notification.NoControllerShown());
}

TEST_F(SystemNotificationTest, NoQueryWhileTheRemoteSpeakerPlays) {
    gWiimoteSpeaker.m_ChannelManager[0].m_NumActiveVoices = 1;
    Host::Wpad::Disconnect(0);
    Steps(2);
    // The remote is already gone, but with no query sent the status keeps its old value of 0.
    EXPECT_EQ(notification.PadStatus(0), 0);
    gWiimoteSpeaker.m_bBadConnection = true;  // unless the link is bad anyway
    Steps(1);
    EXPECT_EQ(notification.PadStatus(0), -1);
    // The speaker is global and the fixture does not reset it, so the test restores it by hand.
    gWiimoteSpeaker.m_bBadConnection = false;
    gWiimoteSpeaker.m_ChannelManager[0].m_NumActiveVoices = 0;
}

TEST_F(SystemNotificationTest, BatteryIconColourFollowsTheWeakestMappedRemote) {
    Plug(1, WPAD_DEV_FREESTYLE);
    InputManager::SetPlayerControllerIndex(1, 1);
    struct Case {
        std::uint8_t first, second;
        bool shown;
        std::uint32_t colour;
    };
    // The lower of the two levels decides, in either order: 1 and 0 give the same colour as 0 and
    // 1. Level 1 has alpha 0x40, level 0 has 0x80, and level 4 shows no icon.
    const Case cases[] = {
        {4, 4, false, 0},          {1, 4, true, 0x40808080u}, {4, 0, true, 0x80808080u},
        {1, 0, true, 0x80808080u}, {0, 1, true, 0x80808080u},
    };
    for (const Case& c : cases) {
        Host::Wpad::SetBattery(0, c.first);
        Host::Wpad::SetBattery(1, c.second);
        Steps(2);
        EXPECT_EQ(notification.LowBatteryShown(), c.shown) << int(c.first) << int(c.second);
        if (c.shown) {
            EXPECT_EQ(notification.LowBatteryColour(), c.colour) << int(c.first) << int(c.second);
        }
    }
    InputManager::SetPlayerControllerIndex(1, -1);  // an empty remote nobody uses lights nothing
    // Remote 1 still has level 1 from the last case, which would light the icon if it were mapped.
    Host::Wpad::SetBattery(0, 4);
    Steps(2);
    EXPECT_FALSE(notification.LowBatteryShown());
}

TEST_F(SystemNotificationTest, NunchuckNoticeAfterOneAndAHalfSeconds) {
    Plug(0, WPAD_DEV_CORE);
    gNow = 10.0f;
    Steps(1);
    gNow = 11.5f;
    // Exactly 1.5 seconds have passed since 10.0, which is not yet enough; at 11.6 the limit is
    // exceeded.
    Steps(1);
    EXPECT_FALSE(notification.NunchuckShown());
    gNow = 11.6f;
    Steps(1);
    EXPECT_TRUE(notification.NunchuckShown());
    Plug(0, WPAD_DEV_FREESTYLE);
    Steps(1);
    EXPECT_FALSE(notification.NunchuckShown());
    gNow = 20.0f;  // the wait starts again
    Plug(0, WPAD_DEV_CORE);
    Steps(1);
    EXPECT_FALSE(notification.NunchuckShown());
}

}  // namespace
