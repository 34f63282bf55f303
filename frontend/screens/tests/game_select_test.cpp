/*
 * Checks the game choice screen from the chosen button to the launch of the other executable. The
 * GameSelect tests show the package, send it messages and read the object flags, the package stack
 * and the recorded sounds. The GameSelectLaunch tests skip that fixture and work on a temporary
 * directory set as the disc's root, with the launch itself run in a child process. The game clock
 * and the static read flags are shared state, so tests set or restore them by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "framework/clocks/clocks.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/boot/game_select.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "game/rules/vantor.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_report.h"
#include "tests/support/test_directory.h"

namespace game_select_test {

using namespace ScreenTest;
using Select = cFeGameSelectKPW;
constexpr const char* kPackage = "game_select_KPW_NOE.fng";

Object Choice(const char* name) {
    return Button(name, {"INACTIVE"});
}

class GameSelect : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // Reset before the package is shown, so the recording holds only what this screen started.
        gSoundRecording.Reset();
        Serve(kPackage, {Choice("GAME_SELECT_TELLUS"), Choice("GAME_SELECT_RICHEST"), Choice("GAME_SELECT_MINIGAMES"),
                         Choice("SELECTOPTIONS")});
        Serve("Credits.fng", {Picture("Names")});
        ASSERT_NE(Show(kPackage), nullptr);
    }
    Select* Screen() { return dynamic_cast<Select*>(ScreenOf(kPackage)); }
    // The screen must be up: Screen() gives null otherwise, and the result is used unchecked.
    void Send(std::uint32_t msg) { Screen()->BaseNotify(msg, nullptr, 0, Running(kPackage)); }
    [[nodiscard]] bool Ignored(const char* name) const {
        const FEObject* o = Find(kPackage, name);
        return o != nullptr && (o->Flags & cFeMenuScreen::kFlagIgnore) != 0;
    }
};

TEST_F(GameSelect, AChoiceWaitsAndLeavesTheButtonsInactive) {
    cTime& now = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    const cTime before = now;
    Send(Select::kMsgClassic);
    EXPECT_EQ(Screen()->m_Flagofbutton, 1);
    // A millisecond is 3 ticks, so this is 3597 ticks after the choice, one millisecond short of
    // the 3600 at which the launch starts.
    now = cTime(Screen()->m_StateActivatedTime.mTicks + 1199 * 3);
    Step();
    EXPECT_EQ(Screen()->StateActivatedDuration, 1199);
    for (const SoundRecording::Event& e : gSoundRecording.Events()) {
        EXPECT_NE(e.kind, SoundRecording::Kind::PauseAll) << "no launch before 1.2 s";
    }
    for (const char* name : {"GAME_SELECT_TELLUS", "GAME_SELECT_RICHEST", "SELECTOPTIONS"}) {
        EXPECT_TRUE(Ignored(name)) << name;
    }
    EXPECT_FALSE(Ignored("GAME_SELECT_MINIGAMES"));
    // now is a reference to the global clock, so this assignment puts the real clock back.
    now = before;
}

TEST_F(GameSelect, MiniGamesEnterTheFlowAndCreditsSwitchPackages) {
    Send(Select::kMsgMiniGames);
    EXPECT_EQ(gVantor.m_StartGameOptions.m_GameType, Vantor::EGT_MiniGames);
    EXPECT_EQ(Stack().back(), kPackage) << "the flow, not the screen, moves on";
    // gVantor is global: the type is reset before the next message and for later tests.
    gVantor.m_StartGameOptions.m_GameType = Vantor::EGT_Classic;
    Send(Select::kMsgCredits);
    Step();
    Step();
    EXPECT_EQ(Stack().back(), "Credits.fng");
}

// The launch check and hand-over, outside the simulated clock: the disc's reads complete on its worker.
class GameSelectLaunch : public testing::Test {
protected:
    void SetUp() override {
        mRoot = test_directory::Fresh("launch");
        // Starts as an error, so a successful check has to clear the flag itself.
        Select::sIsReadError = true;
        Select::sIsBegin = false;
    }
    void TearDown() override {
        // The disc lets go of the directory before it is deleted.
        Host::Disc::SetRoot("");
        std::filesystem::remove_all(mRoot);
        Select::sIsReadError = true;
    }
    std::filesystem::path mRoot;
};

// The directory is empty, so the check has to return false by itself instead of waiting for a disc
// forever.
TEST_F(GameSelectLaunch, AHeadlessCheckGivesUpOnAMissingExecutableAfterABoundedWait) {
    Host::Disc::SetRoot(mRoot.string());
    Host::ReportCapture reports;
    EXPECT_FALSE(Select::LaunchCheck());
    EXPECT_NE(reports.Text().find("cannot be read from the disc"), std::string::npos);
}

TEST_F(GameSelectLaunch, AReadableExecutableEndsTheCheck) {
    // The stream is a temporary that closes at the end of this statement, so the 256 bytes are
    // written before the disc looks for the file.
    std::ofstream(mRoot / "vantor.dol") << std::string(256, 'v');
    Host::Disc::SetRoot(mRoot.string());
    EXPECT_TRUE(Select::LaunchCheck());
    EXPECT_FALSE(Select::sIsReadError);
    EXPECT_FALSE(Select::sIsBegin);
}

TEST_F(GameSelectLaunch, TheHandOverShutsTheConsoleDownInOrderThenLaunches) {
    std::ofstream(mRoot / "vantor.dol") << std::string(256, 'v');
    Host::Disc::SetRoot(mRoot.string());
    // The disc's worker and the alarms are threads: the child must start afresh, not fork.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again from SetUp, so it has its own file and disc root. Setting the
    // activation time back by 3600 ticks, 1200 ms, makes the very next Update launch. The pattern
    // fixes the order: audio stops, the remotes shut down, then the executable starts with the
    // chosen edition.
    EXPECT_EXIT(
        {
            Select screen(ScreenConstructorData{kPackage, nullptr, 0});
            screen.BaseNotify(Select::kMsgRichest, nullptr, 0, nullptr);
            screen.m_StateActivatedTime = cTime(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME].mTicks - 3600);
            screen.Update();
        },
        testing::ExitedWithCode(0), "AIStopDMA.*WPADShutdown.*OSExecl\\(/vantor.dol, -edition=richest\\)");
    GTEST_FLAG_SET(death_test_style, style);
}

// The layout's animation messages play the disc's own GUI events.
TEST_F(GameSelect, AnimationMessagesPlayTheirGuiEvents) {
    const struct {
        std::uint32_t msg;
        const char* event;
    } cases[] = {{Select::kMsgCarShow, "carshow"},       {Select::kMsgOldManShow, "oldmanshow"},
                 {Select::kMsgMoneyShow1, "vantyshow1"}, {Select::kMsgMoneyShow2, "vantyshow2"},
                 {Select::kMsgPlayLoop, "board_flipA"},  {Select::kMsgPlayLoop1, "renewfadein"}};
    for (const auto& c : cases) {
        // Cleared for each message, so the last event can only come from the one just sent.
        gSoundRecording.Reset();
        Send(c.msg);
        // Must stop the test here, since back() on an empty list is undefined.
        ASSERT_FALSE(gSoundRecording.Events().empty()) << c.event;
        const SoundRecording::Event& e = gSoundRecording.Events().back();
        EXPECT_EQ(e.kind, SoundRecording::Kind::PlaySFX) << c.event;
        EXPECT_EQ(std::string(e.category), "GUI") << c.event;
        EXPECT_EQ(std::string(e.event), c.event);
    }
}

}  // namespace game_select_test
