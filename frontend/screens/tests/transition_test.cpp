/*
 * Drives the screen transition, the loading screen and the idle timer against made-up packages,
 * advancing the front end one Step at a time. The transition tests deliver the wipe's messages by
 * hand, so the cover and the finish arrive exactly when a test wants them, and then compare the
 * static fields of cFeTransition with the packages that are running. Those statics outlive a
 * single test, so the fixture resets them first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/stream/stream_buffer.h"
#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "framework/clocks/clocks.h"
#include "framework/services/level_stream_services.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/input_time_out.h"
#include "frontend/screens/loading_screen.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "frontend/screens/transition.h"
#include "game/rules/services/frontend_engine_services.h"

namespace {

using namespace ScreenTest;

class Recorder final : public TransitionCallBack {
public:
    void OnFullCover() override { heard.emplace_back("cover"); }
    void OnFinish() override { heard.emplace_back("finish"); }
    std::vector<std::string> heard;
};

class TransitionTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        cFeTransition::sActive = false;
        cFeTransition::sSelfSwap = false;
        cFeTransition::mspTranisitionCallback = nullptr;
        Serve(cFeTransition::kPackage, {Picture("Wipe")});
        Serve("Board.fng", {Picture("A")});
        Serve("Next.fng", {Picture("B")});
        ASSERT_NE(Show("Board.fng"), nullptr);
        // The swap test looks for this 5 on Next.fng, which shows that the priority came from the
        // package being replaced.
        Running("Board.fng")->Priority = 5;
    }
    void TearDown() override {
        // A test may end with its stack-allocated Recorder still registered, so the pointer is
        // cleared before the base teardown can run anything that would call it.
        cFeTransition::mspTranisitionCallback = nullptr;
        ScreenFixture::TearDown();
    }
    // Needs the wipe to be running. A failed ASSERT returns from this helper only, so the test
    // body carries on after it.
    void Send(std::uint32_t msg) {
        cFeMenuScreen* wipe = ScreenOf(cFeTransition::kPackage);
        ASSERT_NE(wipe, nullptr);
        wipe->BaseNotify(msg, nullptr, 0, Running(cFeTransition::kPackage));
    }
};

TEST_F(TransitionTest, ASelfSwapReplacesThePackageBehindTheCoverAtItsPriority) {
    cFeTransition::StartSelfSwap("Next.fng", "Board.fng");
    ASSERT_NE(Running(cFeTransition::kPackage), nullptr);  // a dialog: at once
    EXPECT_TRUE(cFeTransition::sActive);
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::Transitions::g_Whoosh));

    // The cover uses up the pending swap at once, but the exchange of packages is queued and is
    // checked only after two steps.
    Send(cFeTransition::kMsgFullCover);
    EXPECT_FALSE(cFeTransition::sSelfSwap);
    Step();
    Step();
    ASSERT_NE(Running("Next.fng"), nullptr);
    EXPECT_EQ(Running("Board.fng"), nullptr);
    EXPECT_EQ(Running("Next.fng")->Priority, 5);

    // The active flag drops with the message itself, while the wipe's package stays up until the
    // next step.
    Send(cFeTransition::kMsgFinished);
    EXPECT_FALSE(cFeTransition::sActive);
    Step();
    EXPECT_EQ(Running(cFeTransition::kPackage), nullptr);
}

TEST_F(TransitionTest, APendingSwapWinsTheCoverButTheCallbackStillHearsTheFinish) {
    Recorder recorder;
    cFeTransition::mspTranisitionCallback = &recorder;
    cFeTransition::StartSelfSwap("", "Nowhere.fng");  // nothing to push; nothing loaded to remove
    EXPECT_EQ(cFeTransition::sPopPackagePriority, 0);
    // The pending swap consumes the cover, so the recorder hears only the finish. The finish also
    // unregisters it, which is why the second half has to register it again.
    Send(cFeTransition::kMsgFullCover);
    Send(cFeTransition::kMsgFinished);
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"finish"}));
    EXPECT_EQ(cFeTransition::mspTranisitionCallback, nullptr);
    Step();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"Board.fng"}));

    // Without a swap the cover goes to the callback.
    cFeTransition::mspTranisitionCallback = &recorder;
    cFeTransition::StartSelfSwap("Next.fng", "Board.fng");
    // Dropping the flag by hand leaves a started transition with no swap pending, so the cover
    // takes the callback's path.
    cFeTransition::sSelfSwap = false;
    Send(cFeTransition::kMsgFullCover);
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"finish", "cover"}));
}

TEST_F(TransitionTest, OverlongNamesAreCutToTheBuffers) {
    const std::string longName(2000, 'x');
    cFeTransition::StartSelfSwap(longName.c_str(), longName.c_str());
    // The last element of the buffer is kept for the terminator.
    EXPECT_EQ(std::string(cFeTransition::sPushPackage).size(), cFeTransition::kNameCapacity - 1);
    EXPECT_EQ(std::string(cFeTransition::sPopPackage).size(), cFeTransition::kNameCapacity - 1);
}

TEST_F(TransitionTest, TheLoadingScreenSwitchesOnTheSecondUpdateThatSeesTheTheme) {
    ThemeStreams streams;
    FadeLog fades;
    ScopedService<iLevelStreamServices> installStreams(&streams);
    ScopedService<iFrontEndEngineServices> installFades(&fades);
    Serve(LoadingScreen::kPackage, {Picture("Spinner")});
    LoadingScreen::sm_DialogData.m_SwitchToPackage = "Next.fng";
    ASSERT_NE(Show(LoadingScreen::kPackage), nullptr);
    ASSERT_FALSE(fades.heard.empty());
    EXPECT_EQ(fades.heard.front(), (FadeLog::Call{1.0f, 100, true}));

    // Two updates pass before the theme is parsed, so they must not count towards the two that see
    // it.
    Step();
    Step();
    streams.parsed = true;
    Step();  // the first update that sees it: waits
    EXPECT_NE(Running(LoadingScreen::kPackage), nullptr);
    Step();  // the second: the switch is queued
    EXPECT_EQ(fades.heard.back(), (FadeLog::Call{0.0f, 100, false}));
    EXPECT_EQ(Running("Next.fng"), nullptr);
    Step();
    EXPECT_EQ(Running(LoadingScreen::kPackage), nullptr);
    EXPECT_NE(Running("Next.fng"), nullptr);
    LoadingScreen::sm_DialogData.Clear();
}

TEST(InputTimeOut, IdleTimeIsWholeMillisecondsOfGameTimeSinceTheLastPress) {
    const cTime saved = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(3001);
    InputTimeOut timeOut;
    timeOut.Init();
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(9005);
    timeOut.Update();                               // no remote, no press
    // Each clock reading is divided by 3 as an integer: 3001 gives 1000 and 9005 gives 3001, so
    // the idle time is 2001.
    EXPECT_EQ(timeOut.GetIdleTime(), 3001 - 1000);  // 9005 / 3 - 3001 / 3
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = saved;
}

}  // namespace
