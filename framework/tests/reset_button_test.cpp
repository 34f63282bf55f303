#include "framework/reset/reset_button.h"

#include <gtest/gtest.h>

#include "platform/os/os_reset.h"
#include "platform/vi/vi.h"
#include "platform/wpad/wpad.h"

namespace {

void ResetFlags() {
    NGCResetButton::ms_bResetDepressed = false;
    NGCResetButton::ms_bInhibitReset = false;
    NGCResetButton::ms_bWantsToReset = false;
    NGCResetButton::ms_bPowerPressed = false;
    NGCResetButton::ms_ShutdownStarted = false;
    NGCResetButton::ms_CheckResetStatusStarted = false;
    NGCResetButton::pCanResetCallBack = nullptr;
    while (OSGetResetButtonState()) {
    }
}

class ResetButtonDeathTest : public testing::Test {
protected:
    void SetUp() override { ResetFlags(); }
};

TEST_F(ResetButtonDeathTest, AResetFiresOnTheReleaseOfTheButton) {
    EXPECT_EXIT(
        {
            Host::RaiseResetRequest();
            NGCResetButton::CheckResetStatus();  // sees the button down: nothing yet
            if (NGCResetButton::ms_bWantsToReset) {
                std::exit(3);
            }
            NGCResetButton::CheckResetStatus();  // sees it up: restart
            std::exit(4);
        },
        testing::ExitedWithCode(0), "OSRestart\\(0\\)");
}

TEST_F(ResetButtonDeathTest, AnInhibitedResetWaitsForUpdate) {
    NGCResetButton::InhibitReset(true);
    Host::RaiseResetRequest();
    NGCResetButton::CheckResetStatus();
    NGCResetButton::CheckResetStatus();
    EXPECT_TRUE(NGCResetButton::ms_bWantsToReset);
    EXPECT_FALSE(NGCResetButton::ms_CheckResetStatusStarted);  // a declined press leaves no stuck flag
    EXPECT_EXIT(NGCResetButton::Update(), testing::ExitedWithCode(0), "OSRestart\\(0\\)");
}

TEST_F(ResetButtonDeathTest, APowerPressWaitsWhileTheGameSaysNo) {
    NGCResetButton::Init();
    static bool allow = false;
    NGCResetButton::pCanResetCallBack = [] { return allow; };
    Host::RaisePowerRequest();
    EXPECT_TRUE(NGCResetButton::ms_bPowerPressed);
    NGCResetButton::CheckResetStatus();
    EXPECT_FALSE(NGCResetButton::ms_ShutdownStarted);
    allow = true;
    EXPECT_EXIT(NGCResetButton::CheckResetStatus(), testing::ExitedWithCode(0), "OSShutdownSystem");
}

TEST_F(ResetButtonDeathTest, ShutdownRunsOnce) {
    Host::ResetVideo();
    NGCResetButton::PreResetShutdown();
    const Host::VideoState first = Host::GetVideoState();
    EXPECT_TRUE(first.black);
    EXPECT_EQ(first.retraces, 2u);
    EXPECT_TRUE(WPADIsShutDown());
    NGCResetButton::PreResetShutdown();
    EXPECT_EQ(Host::GetVideoState().flushes, first.flushes);
}

}  // namespace
