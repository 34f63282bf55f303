/*
 * Follows the opening splash from a black screen, through the wait for the theme and the fade-in,
 * to the hand-over to the game select, and checks the choice of game select package and the
 * options sub-panel. The fixture stands in for the level streams and the fades, and a test moves
 * time on by writing the game clock. Since the splash works on global flags, presets and that
 * clock, SetUp puts them in a known state before the screen is shown.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "framework/clocks/clocks.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/screens/boot/opening_splash.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "input/input_manager.h"

namespace opening_splash_test {

using namespace ScreenTest;
using Splash = cFeOpeningSplashKPW;

// Script ids given to the option objects; the closing test looks kClose up again to see that it is
// the script running.
constexpr std::uint32_t kOpen = 0x44807DC7u;
constexpr std::uint32_t kClose = 0x6D1FD1D0u;

// Starts from a plain picture and overrides its hash, so the screen finds the object by the given
// number whatever its name is.
Object Hashed(const std::string& name, std::uint32_t hash, std::vector<std::uint32_t> scripts = {}) {
    Object o = Picture(name);
    o.hash = hash;
    o.scriptIds = std::move(scripts);
    return o;
}

TEST(OpeningSplash, TheGameSelectFollowsTheDiscsCodeAndTheAspect) {
    struct Case {
        const char* code;
        bool wide;
        const char* package;
    };
    // The code and the aspect choose independently. SVNE shows that a final E is not enough to
    // avoid the NOE package, and a null code ends there too.
    for (const Case& c :
         {Case{"VNTE", true, "game_select_KPW_16_9.fng"}, Case{"VNTE", false, "game_select_KPW.fng"},
          Case{"VNTP", true, "game_select_KPW_16_9_NOE.fng"}, Case{"VNTP", false, "game_select_KPW_NOE.fng"},
          Case{"SVNE", false, "game_select_KPW_NOE.fng"}}) {
        EXPECT_STREQ(Splash::GameSelectPackage(c.code, c.wide), c.package) << c.code << c.wide;
    }
    EXPECT_STREQ(Splash::GameSelectPackage(nullptr, false), "game_select_KPW_NOE.fng");
}

class OpeningSplashScreen : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        m_aviFlag = 0;
        m_flagMask = 0;
        for (std::uint8_t c = 0; c < 4; ++c) {
            // Controller 0 gets preset 3 and the others 1, so a later copy of controller 0's
            // preset to all four can be seen.
            InputManager::GetControllerMenuInput(c) = {};
            InputManager::SetMenuPresetIndex(c, c == 0 ? 3 : 1);
        }
        gSoundRecording.Reset();
        mClockBefore = Clock();
        std::vector<Object> objects = {Picture("Title"), Hashed("Start", Splash::kStartMessage),
                                       Hashed("Frame", Splash::kFrame, {0xAC5E6C50u, 0x0012E1A4u})};
        for (const std::uint32_t option : Splash::kOptions) {
            objects.push_back(Hashed("Option", option, {kOpen, kClose, 0xC383F6F3u, 0x53801DF2u}));
        }
        Serve(Splash::kPackage, objects);
        // The one game select served is the 4:3 NOE package, which is where the start test expects
        // to land.
        Serve("game_select_KPW_NOE.fng", {Picture("Menu")});
    }
    // Inputs, presets and the clock are shared by the whole program, so they are put back for
    // whatever test runs next.
    void TearDown() override {
        for (std::uint8_t c = 0; c < 4; ++c) {
            InputManager::GetControllerMenuInput(c) = {};
            InputManager::SetMenuPresetIndex(c, 0);
        }
        Clock() = mClockBefore;
        ScreenFixture::TearDown();
    }
    // Returns a reference, so a test can move the game clock by assigning to it.
    static cTime& Clock() { return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]; }
    // Null when the splash is not running; Send uses the result unchecked, so the screen must be
    // up first.
    Splash* Screen() { return dynamic_cast<Splash*>(ScreenOf(Splash::kPackage)); }
    void Send(std::uint32_t msg) { Screen()->BaseNotify(msg, nullptr, 0, Running(Splash::kPackage)); }
    [[nodiscard]] bool StartShown() const {
        const FEObject* start = Find(Splash::kPackage, "Start");
        return start != nullptr && (start->Flags & cFeMenuScreen::kFlagHide) == 0;
    }
    // Shows the splash and runs it past the theme wait.
    void ShowReady() {
        // Two steps are needed, as the first update that sees the theme keeps waiting and the next
        // one ends the wait. A failed ASSERT here leaves just this helper, not the calling test.
        ASSERT_NE(Show(Splash::kPackage), nullptr);
        mStreams.parsed = true;
        Step();
        Step();
        ASSERT_FALSE(Screen()->m_WaitingForThemeToLoad);
    }

    ThemeStreams mStreams;
    FadeLog mFades;
    ScopedService<iLevelStreamServices> mStreamSlot{&mStreams};
    ScopedService<iFrontEndEngineServices> mFadeSlot{&mFades};
    cTime mClockBefore{0};
};

TEST_F(OpeningSplashScreen, BlackUntilTheThemeThenFadesInAndShowsStartHalfASecondLater) {
    ASSERT_NE(Show(Splash::kPackage), nullptr);
    EXPECT_EQ(mFades.heard.back(), (FadeLog::Call{1.0f, 0, false})) << "black at once";
    EXPECT_EQ(m_aviFlag, 1);
    EXPECT_FALSE(StartShown());
    Step();
    Step();
    EXPECT_TRUE(Screen()->m_WaitingForThemeToLoad);
    mStreams.parsed = true;
    Step();  // the first update that sees the theme only waits
    EXPECT_TRUE(Screen()->m_WaitingForThemeToLoad);
    // 3000 ticks are one second, given that the 1500 used below are half a second.
    Clock() = cTime(Clock().mTicks + 3000);
    Step();
    EXPECT_FALSE(Screen()->m_WaitingForThemeToLoad);
    // The black is faded out to 0 over 250, where the first call set 1 at once with a duration of
    // 0.
    EXPECT_EQ(mFades.heard.back(), (FadeLog::Call{0.0f, 250, false}));
    Step();  // no intro movie plays here: the loop starts with its music
    EXPECT_EQ(m_aviFlag, 2);
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::GUI::g_PageBack));
    Clock() = cTime(Clock().mTicks + 1500);
    Step();
    EXPECT_FALSE(StartShown()) << "exactly half a second is not yet more";
    // The comparison is strict: after 1500 ticks Start is still hidden, and after 1501 it shows.
    Clock() = cTime(Clock().mTicks + 1);
    Step();
    EXPECT_TRUE(StartShown());
}

TEST_F(OpeningSplashScreen, StartNeedsAPressingRemoteThenHandsOverWithControllerZerosPreset) {
    ShowReady();
    Send(Splash::kMsgStart);
    Step();
    Step();
    EXPECT_EQ(Stack().back(), Splash::kPackage) << "no remote pressed a button";
    // Remote 2 does the pressing, yet the start controller is recorded as 0 and all four
    // controllers take controller 0's preset 3.
    sLocalMenuInput& remote = InputManager::GetControllerMenuInput(2);
    remote.SelectState = true;
    remote.SelectChanged = true;
    Send(Splash::kMsgStart);
    EXPECT_EQ(Screen()->mStartControllerIdx, 0);
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::GUI::g_Select));
    for (std::uint8_t c = 0; c < 4; ++c) {
        EXPECT_EQ(InputManager::GetMenuPresetIndex(c), 3) << static_cast<int>(c);
    }
    Step();
    Step();
    EXPECT_EQ(Stack().back(), "game_select_KPW_NOE.fng");
}

TEST_F(OpeningSplashScreen, TheSubPanelTogglesBetweenTwoOptionsAndClosesOnTheHighlightedOne) {
    ShowReady();
    Send(Splash::kMsgLeft);
    EXPECT_EQ(m_flagMask, 0) << "arrows do nothing while closed";
    // m_flagMask is 0 while the panel is closed, 1 on the first option and 2 on the second;
    // opening lands on the first.
    Send(Splash::kMsgSubPanelToggle);
    EXPECT_EQ(m_flagMask, 1);
    Send(Splash::kMsgRight);
    EXPECT_EQ(m_flagMask, 2);
    FEObject* second = Running(Splash::kPackage)->FindObjectByHash(Splash::kOptions[1]);
    ASSERT_NE(second, nullptr);
    // Closing with the second option highlighted must run the close script on that very option.
    Send(Splash::kMsgSubPanelToggle);
    EXPECT_EQ(m_flagMask, 0);
    EXPECT_EQ(second->pCurrentScript, second->FindScript(kClose));
    Send(Splash::kMsgLeft);
    EXPECT_EQ(m_flagMask, 0);
}

}  // namespace opening_splash_test
