// The jail break launched by number through the real manager, with the demo disc's packages and
// recordings, stepped at 20 updates a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "framework/clocks/clocks.h"
#include "framework/clocks/dispatcher.h"
#include "game/minigames/getoutofjail/getoutofjail_sounds.h"
#include "game/minigames/getoutofjail/minigame_getoutofjail.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/minigames/tests/demo_packages.h"
#include "game/minigames/tests/minigame_launch_fixture.h"
#include "game/minigames/tracker/variable_tracker.h"
#include "game/rules/vantor.h"
#include "input/input_manager.h"
#include "platform/os/os_report.h"
#include "render/framework/render_framework.h"
#include "tools/formats/vts_writer.h"

namespace {

using GetOutOfJail::cBarLayout;
namespace Sfx = Sounds::SFX::Minigame;

constexpr const char* kGetOutOfJailFolder = "getoutofjail";
constexpr const char* kWealthNames[4] = {"Richest", "Rich", "Average", "Poor"};

// Launches the jail break and plays the loader's part: the tests' Launch hands each component its
// package and steps the game until play starts, after which a test calls Frame itself.
class GetOutOfJailGameTest : public MiniGameLaunchTest {
protected:
    void SetUp() override {
        MiniGameLaunchTest::SetUp();
        // The recording is global, so sounds played in an earlier test would otherwise be added to
        // the counts checked here.
        gSoundRecording.Reset();
    }
    // Every recording of the demo disc, handed over as its stream would; edit may change a recording's text.
    void LoadRecordings(const std::function<void(const std::string&, std::string&)>& edit = nullptr) {
        // Four wealths with six recordings each, from GetOutOfJail_Richest0 to GetOutOfJail_Poor5.
        for (const char* wealth : kWealthNames) {
            for (int k = 0; k < 6; ++k) {
                const std::string name = std::string("GetOutOfJail_") + wealth + std::to_string(k);
                std::ifstream in(std::string("data/demo/minigames/") + kGetOutOfJailFolder + "/" + name + ".vts.txt");
                std::stringstream text;
                text << in.rdbuf();
                std::string source = text.str();
                // The edit runs before the text is registered, so the game only gets to see the
                // changed recording.
                if (edit) {
                    edit(name, source);
                }
                RegisterRecording(name, source);
            }
        }
    }
    // Launches with players seats (humans as given), loads everything and runs up to the start of play.
    cMiniGameGetOutOfJail* Launch(const std::uint8_t players, const std::array<bool, 4> humans = {},
                                  const std::function<void(const std::string&, std::string&)>& edit = nullptr) {
        // Seats and human flags are set before the launch, so that the game finds them in place
        // when it is created.
        manager.GetManager().mu8NumPlayers = players;
        for (std::uint32_t p = 0; p < 4; ++p) {
            manager.GetManager().mabIsPlayerHuman[p] = humans[p];
        }
        manager.LaunchMiniGame(eMiniGame_GetOutOfJail);
        auto* game = dynamic_cast<cMiniGameGetOutOfJail*>(manager.CurrentGame());
        EXPECT_NE(game, nullptr);
        // EXPECT_NE only records the failure and goes on, so the null pointer has to be stopped
        // here. The tests then end at their own ASSERT_NE.
        if (game == nullptr) {
            return nullptr;
        }
        LoadRecordings(edit);
        FEPackage* own = mPackages.Load(kGetOutOfJailFolder, cMiniGameGetOutOfJail::kPackage);
        EXPECT_NE(own, nullptr);
        // The game's own package does not go through Load: its callback is called directly, with
        // the game as context.
        cMiniGameBase::PackageLoadedCallback(own, game);
        Load(game->mIntroScreenComponent.mForeground, kGetOutOfJailFolder, cMiniGameGetOutOfJail::kIntroPackage);
        Load(game->mCountDownComponent, "common", "CountDown_KPW_.fng");
        Load(game->mScreenBorders, "common", "ScreenBorders.fng");
        Load(game->mResultsScreenComponent, nullptr, nullptr);
        for (cMGComponentEndStates& endState : game->mResultsScreenComponent.maEndStatesComponent) {
            Load(endState, kGetOutOfJailFolder, cMiniGameGetOutOfJail::kEndStatesPackage);
        }
        Load(*game->m_pTimerComponent, "common", cMGComponentTimer::kPackage);
        // Only seats in play get a cell package. With two players these are cells 0 and 1.
        for (std::uint32_t p = 0; p < players; ++p) {
            cMGComponentGetOutOfJailPerPlayer* cell = game->PerPlayer(p);
            EXPECT_NE(cell, nullptr);
            Load(*cell, kGetOutOfJailFolder, cMGComponentGetOutOfJailPerPlayer::kPackage);
            Load(cell->m_ControlPromptsComponents[0], "common", "PressAWii.fng");
            Load(cell->m_ControlPromptsComponents[1], "common", "SawMotionWii.fng");
        }
        // The instruction screen's two parts are loaded only after these three frames, and its
        // state is expected after one more.
        Frame();
        Frame(true);
        Frame();
        Load(game->mInstructionScreenComponent.mBackground, nullptr, nullptr);
        Load(game->mInstructionScreenComponent.mForeground, kGetOutOfJailFolder,
             cMiniGameGetOutOfJail::kInstructionPackage);
        Frame();
        EXPECT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_DisplayInstructionScreen);
        Frame(true);
        // At 20 updates a second this allows ten seconds. The bound keeps a game that never
        // reaches play from hanging the test, and the check after the loop reports it.
        for (int i = 0; i < 20 * 10 && game->meMiniGameFrameworkState != eMiniGameFrameworkState_Update; ++i) {
            Frame();
        }
        EXPECT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_Update);
        return game;
    }
    // Returned as a std::array so that a test can compare all four seats at once. The index is the
    // player, the value the place, with 0 for the winner.
    [[nodiscard]] std::array<std::uint8_t, 4> Places() const {
        std::array<std::uint8_t, 4> places{};
        std::copy(std::begin(manager.GetManager().mau8ResultIndicesForPlayer),
                  std::end(manager.GetManager().mau8ResultIndicesForPlayer), places.begin());
        return places;
    }
};

// Plays a whole game without humans. Which player wins is left open: the checks cover the objects,
// each cell's wealth, the length of the game and how often each sound is played.
TEST_F(GetOutOfJailGameTest, ComputerPlayersSawToTheirResults) {
    const std::int32_t wealths[4] = {4000, 3000, 2000, 1000};
    // Strictly falling totals put players 0 to 3 into the four wealth classes in order, which is
    // why each cell's mWealth is compared with p below.
    std::copy(std::begin(wealths), std::end(wealths), manager.GetManager().manPlayerTotalWealth);
    cMiniGameGetOutOfJail* game = Launch(4);
    ASSERT_NE(game, nullptr);
    // Every object the game asks for is in our packages.
    for (const cFEngImage* image :
         std::initializer_list<const cFEngImage*>{&game->m_Overlays[0], &game->m_Overlays[1], &game->m_Underlays[0],
                                                  &game->m_Underlays[1], &game->m_CockroachImage.maFEngImages[1]}) {
        EXPECT_NE(image->GetObject(), GetPlaceholderFEngObject());
    }
    for (std::uint32_t p = 0; p < 4; ++p) {
        const cMGComponentGetOutOfJailPerPlayer* cell = game->PerPlayer(p);
        for (const cFEngObject* image : std::initializer_list<const cFEngObject*>{
                 &cell->m_FileSprite[3], &cell->m_BarsSprite[5], &cell->m_StubSprite[5], &cell->m_MoneySprite[3],
                 &cell->m_CutBarSpriteH, &cell->m_CutBarSpriteV, &cell->m_FallingBarSpriteH.mFEngObject,
                 &cell->m_FallingBarSpriteV.mFEngObject, static_cast<const cFEngObject*>(&cell->m_SparksVFX)}) {
            EXPECT_NE(image->GetObject(), GetPlaceholderFEngObject()) << p;
        }
        // Each cell shows its recording's bars: the recorded wealth is the player's own.
        EXPECT_EQ(cell->Layout().mWealth, static_cast<std::int32_t>(p));
        // rfind from position 0 finds a match only at the very start, so this is a prefix test.
        // "GetOutOfJail_Rich" also begins the Richest names; the mWealth check above tells those
        // two apart.
        EXPECT_EQ(std::string(cell->PlaybackFile()).rfind(std::string("GetOutOfJail_") + kWealthNames[p], 0), 0u);
        EXPECT_TRUE(GetOutOfJail::IsValidLayout(cell->Layout()));
    }

    int frames = 0;
    bool alarmSeen = false;
    for (; frames < 20 * 40 && game->meMiniGameFrameworkState != eMiniGameFrameworkState_WaitForExit; ++frames) {
        // Read before the update, because the alarm belongs to the update that crosses 5 s: the
        // time before it must still be above 5, the time after it no longer is.
        const float before = game->m_pTimerComponent->m_SecondsLeft;
        Frame();
        if (!alarmSeen && gSoundRecording.Played(Sfx::GetOutOfJail::g_Alarm5secLeft)) {
            alarmSeen = true;
            EXPECT_GT(before, 5.0f) << "the five-second alarm sounds on the first update at 5 s or less";
        }
    }
    ASSERT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_WaitForExit) << "after " << frames;
    // Play lasts at most 30 seconds, which is 600 updates; the other 20 leave a second for the
    // change of state.
    EXPECT_LE(frames, 20 * 31);
    for (std::uint32_t p = 0; p < 4; ++p) {
        EXPECT_TRUE(game->HasPlayerFinished(p));
    }
    // Sorting a copy of the places shows that they are 0 to 3 without a gap or a double, whoever
    // won.
    std::array<std::uint8_t, 4> sorted = Places();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::array<std::uint8_t, 4>{0, 1, 2, 3})) << "every place given once";
    EXPECT_EQ(gSoundRecording.CountPlayed(Sfx::GetOutOfJail::g_AlarmStart), 1);
    // May be zero, since the game can be over with more than five seconds left.
    EXPECT_LE(gSoundRecording.CountPlayed(Sfx::GetOutOfJail::g_Alarm5secLeft), 1);
    // Each of the four seats ends with one of the two sounds, either safe or caught.
    EXPECT_EQ(gSoundRecording.CountPlayed(Sfx::g_Safe) + gSoundRecording.CountPlayed(Sfx::g_Caught), 4);
    EXPECT_GE(gSoundRecording.CountPlayed(Sfx::GetOutOfJail::g_BarSnap), 3);
}

// Once one of two players is out, a single sawer is left, and the game ends there instead of
// running down the clock.
TEST_F(GetOutOfJailGameTest, WithTwoPlayersAnEscapeCatchesTheOtherAtOnce) {
    cMiniGameGetOutOfJail* game = Launch(2);
    ASSERT_NE(game, nullptr);
    int frames = 0;
    // The loop ends right after the update in which either player finishes. No further Frame
    // follows, so the checks below see the state that this one update left.
    for (; frames < 20 * 40 && !game->HasPlayerFinished(0) && !game->HasPlayerFinished(1); ++frames) {
        Frame();
    }
    ASSERT_TRUE(game->HasPlayerFinished(0) || game->HasPlayerFinished(1));
    EXPECT_TRUE(game->HasPlayerFinished(0) && game->HasPlayerFinished(1)) << "in the same update";
    EXPECT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_WaitForExit);
    // The test does not fix who wins; 1 - winner is the other seat.
    const std::uint32_t winner = game->PerPlayer(0)->HasEscaped() ? 0 : 1;
    EXPECT_TRUE(game->PerPlayer(winner)->HasEscaped());
    EXPECT_FALSE(game->PerPlayer(1 - winner)->HasEscaped());
    EXPECT_GT(game->PerPlayer(winner)->m_TimeLeftOnCompletion, 0.0f);
    // A caught player gets exactly 0 even though the clock had time left. That keeps caught
    // players behind those who escaped when places are given.
    EXPECT_EQ(game->PerPlayer(1 - winner)->m_TimeLeftOnCompletion, 0.0f);
    const std::array<std::uint8_t, 4> places = Places();
    EXPECT_EQ(places[winner], 0);
    EXPECT_EQ(places[1 - winner], 1);
    EXPECT_EQ(gSoundRecording.CountPlayed(Sfx::g_Caught), 1);
}

// Covers the other way a game ends: several sawers are still busy when the clock runs out, and
// sawing left decides their order.
TEST_F(GetOutOfJailGameTest, AtThirtySecondsTheSawersAreCaughtTogetherAndRankedBySawingLeft) {
    // Player 0 replays a recording; the three humans have no remote moving and never saw on their own.
    cMiniGameGetOutOfJail* game = Launch(4, {false, true, true, true});
    ASSERT_NE(game, nullptr);
    // A human's saw lies across its first bar: sawing is what is prompted, not the button.
    Frame();
    // Prompt 1 was loaded with the sawing package and prompt 0 with the button package in Launch.
    const cMGComponentGetOutOfJailPerPlayer* human = game->PerPlayer(1);
    EXPECT_TRUE(human->m_ControlPromptsComponents[1].IsPromptActive());
    EXPECT_FALSE(human->m_ControlPromptsComponents[0].IsPromptActive());

    // Sawing still to do for each human. Entry 0 is not used, as player 0 replays a recording.
    const float left[4] = {0.0f, 2.0f, 3.0f, 2.0f};
    for (std::uint32_t p = 1; p < 4; ++p) {
        cMGComponentGetOutOfJailPerPlayer* cell = game->PerPlayer(p);
        // Progress is set from the wanted remainder: in a cell of three bars, which takes 4.5 in
        // all, player 2 would stand at 4.5 - 3.0 = 1.5.
        cell->m_Saw.mFilingDone = cell->Layout().TotalFiling() - left[p];
    }
    int caughtAt = -1;
    int frames = 0;
    for (; frames < 20 * 40 && game->meMiniGameFrameworkState != eMiniGameFrameworkState_WaitForExit; ++frames) {
        const int caughtBefore = gSoundRecording.CountPlayed(Sfx::g_Caught);
        Frame();
        // Comparing the counts around one Frame finds the first update with a caught sound. All
        // three must fall in it, and the timer must have run out, so no escape caused it.
        if (caughtBefore == 0 && gSoundRecording.CountPlayed(Sfx::g_Caught) > 0) {
            caughtAt = frames;
            EXPECT_EQ(gSoundRecording.CountPlayed(Sfx::g_Caught), 3) << "all three in one update";
            EXPECT_TRUE(game->m_pTimerComponent->HasTimeRunOut());
        }
    }
    ASSERT_GE(caughtAt, 0);
    EXPECT_TRUE(game->PerPlayer(0)->HasEscaped());
    // Equal sawing left goes to the higher player.
    EXPECT_EQ(Places(), (std::array<std::uint8_t, 4>{0, 2, 3, 1}));
    EXPECT_EQ(gSoundRecording.CountPlayed(Sfx::GetOutOfJail::g_Alarm5secLeft), 1);
}

// With equal wealths all four seats draw from the same six recordings, and each must still get a
// different one. The edited recordings also force every cell onto the fallback layout.
TEST_F(GetOutOfJailGameTest, EqualWealthsNeverShareARecordingAndBadBarsFallBack) {
    // All players equally wealthy (all Poor); every Poor recording's sprites point past the six.
    const Host::ReportCapture report;
    cMiniGameGetOutOfJail* game = Launch(4, {}, [](const std::string& name, std::string& text) {
        if (name.find("_Poor") != std::string::npos) {
            const std::string good = "header i32 0 1 2 3 4 5";
            const std::size_t at = text.find(good);
            // Without this check a changed data file would leave the recording valid and the
            // fallback untested. ASSERT leaves only the lambda; the launch goes on, but the
            // failure is recorded.
            ASSERT_NE(at, std::string::npos) << name;
            // Sprite 9 lies outside 0 to 5, so IsValidLayout refuses the recorded bars.
            text.replace(at, good.size(), "header i32 0 1 9 3 4 5");
        }
    });
    ASSERT_NE(game, nullptr);
    std::set<std::string> files;
    for (std::uint32_t p = 0; p < 4; ++p) {
        const cMGComponentGetOutOfJailPerPlayer* cell = game->PerPlayer(p);
        // The cell keeps the name of its recording although the bars were refused, so distinct
        // names can still be counted.
        files.insert(cell->PlaybackFile());
        EXPECT_TRUE(GetOutOfJail::IsValidLayout(cell->Layout())) << p;
        // Works because a Poor layout does not depend on the random table. The other wealths draw
        // from it, and a second call could give different bars.
        EXPECT_EQ(cell->Layout(), GetOutOfJail::GenerateLayout(eMiniGameWealth_Poor)) << p;
    }
    EXPECT_EQ(files.size(), 4u);
    EXPECT_NE(report.Text().find("cannot be played; player 3 gets a generated cell"), std::string::npos);
    // A cell with generated bars must also reach the end of the game.
    for (int frames = 0; frames < 20 * 40 && game->meMiniGameFrameworkState != eMiniGameFrameworkState_WaitForExit;
         ++frames) {
        Frame();
    }
    EXPECT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_WaitForExit);
}

}  // namespace
