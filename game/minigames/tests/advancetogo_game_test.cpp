// The truck race launched by number through the real manager, with the demo disc's packages and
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
#include "foundation/maths/rand_table.h"
#include "framework/clocks/clocks.h"
#include "framework/clocks/dispatcher.h"
#include "game/minigames/advancetogo/advancetogo_sounds.h"
#include "game/minigames/advancetogo/minigame_advancetogo.h"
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

using namespace AdvanceToGo;
namespace TruckSfx = Sounds::SFX::Minigame::AdvanceToGo;

constexpr const char* kAdvanceToGoFolder = "advancetogo";
// Spelled as in the recordings' file names, from AdvanceToGo_Richest0 to AdvanceToGo_Poor5.
constexpr const char* kWealthNames[4] = {"Richest", "Rich", "Average", "Poor"};
using Edit = std::function<void(const std::string&, std::string&)>;

// Brings the race to its running state through the manager, handing over by hand each package the
// game waits for, and offers the tests a way to step to the end and read the places.
class AdvanceToGoGameTest : public MiniGameLaunchTest {
protected:
    void SetUp() override {
        MiniGameLaunchTest::SetUp();
        // The tests compare exact numbers of played sounds, so the counts must not carry over from
        // an earlier test.
        gSoundRecording.Reset();
    }
    // The path is relative to the working directory. A file that cannot be opened gives an empty
    // text and no failure at this point.
    static std::string RecordingText(const std::string& name) {
        std::ifstream in(std::string("data/demo/minigames/") + kAdvanceToGoFolder + "/" + name + ".vts.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Registers all 24 recordings, six for each wealth. An edit, if given, may change each text by
    // name before it is registered; an empty one leaves them as they are on disk.
    void LoadRecordings(const Edit& edit) {
        for (const char* wealth : kWealthNames) {
            for (int k = 0; k < 6; ++k) {
                const std::string name = std::string("AdvanceToGo_") + wealth + std::to_string(k);
                std::string source = RecordingText(name);
                if (edit) {
                    edit(name, source);
                }
                RegisterRecording(name, source);
            }
        }
    }
    // Returns the game in its Update state, or null if the manager did not create the truck race.
    // The player count is set before the launch because the game is created from it.
    cMiniGameAdvanceToGo* Launch(const std::uint8_t players, const Edit& edit = nullptr) {
        manager.GetManager().mu8NumPlayers = players;
        manager.LaunchMiniGame(eMiniGame_AdvanceToGo);
        auto* game = dynamic_cast<cMiniGameAdvanceToGo*>(manager.CurrentGame());
        // EXPECT is used since a fatal gtest assertion cannot stand in a function that returns a
        // value; the callers stop on null with ASSERT_NE.
        EXPECT_NE(game, nullptr);
        if (game == nullptr) {
            return nullptr;
        }
        // Registered before the first Frame, so the recordings are in place before the game takes
        // a step.
        LoadRecordings(edit);
        FEPackage* own = mPackages.Load(kAdvanceToGoFolder, cMiniGameAdvanceToGo::kPackage);
        EXPECT_NE(own, nullptr);
        cMiniGameBase::PackageLoadedCallback(own, game);
        Load(game->mIntroScreenComponent.mForeground, kAdvanceToGoFolder, cMiniGameAdvanceToGo::kIntroPackage);
        Load(game->mCountDownComponent, "common", "CountDown_KPW_.fng");
        Load(game->mScreenBorders, "common", "ScreenBorders.fng");
        Load(game->mResultsScreenComponent, nullptr, nullptr);
        for (cMGComponentEndStates& endState : game->mResultsScreenComponent.maEndStatesComponent) {
            Load(endState, kAdvanceToGoFolder, cMiniGameAdvanceToGo::kEndStatesPackage);
        }
        // Only players taking part have a strip, so with two players only strips 0 and 1 get a
        // package.
        for (std::uint32_t p = 0; p < players; ++p) {
            cMGComponentAdvanceToGoPerPlayer* strip = game->PerPlayer(p);
            EXPECT_NE(strip, nullptr);
            Load(*strip, kAdvanceToGoFolder, cMGComponentAdvanceToGoPerPlayer::kPackage);
        }
        Frame();
        Frame(true);
        Frame();
        Load(game->mInstructionScreenComponent.mBackground, nullptr, nullptr);
        Load(game->mInstructionScreenComponent.mForeground, kAdvanceToGoFolder,
             cMiniGameAdvanceToGo::kInstructionPackage);
        Frame();
        // Checked here so that a launch stuck at an earlier screen is reported at once and not as
        // a missed Update state further down.
        EXPECT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_DisplayInstructionScreen);
        Frame(true);
        // At most 200 frames, ten seconds at 20 updates a second, so a framework that never gets
        // going fails the check below instead of hanging.
        for (int i = 0; i < 20 * 10 && game->meMiniGameFrameworkState != eMiniGameFrameworkState_Update; ++i) {
            Frame();
        }
        EXPECT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_Update);
        return game;
    }
    // Steps for at most 2400 frames, two minutes of play. A result below 2400 proves that the game
    // reached WaitForExit.
    int RaceToTheEnd(const cMiniGameAdvanceToGo* game) {
        int frames = 0;
        for (; frames < 20 * 120 && game->meMiniGameFrameworkState != eMiniGameFrameworkState_WaitForExit; ++frames) {
            Frame();
        }
        return frames;
    }
    // Indexed by player, with 0 for the winner.
    [[nodiscard]] std::array<std::uint8_t, 4> Places() const {
        std::array<std::uint8_t, 4> places{};
        std::copy(std::begin(manager.GetManager().mau8ResultIndicesForPlayer),
                  std::end(manager.GetManager().mau8ResultIndicesForPlayer), places.begin());
        return places;
    }
};

// Four computer players of different wealth: each strip must match its recording, and the race
// must end with four different places.
TEST_F(AdvanceToGoGameTest, ComputerPlayersRaceToTheirResults) {
    // Falling totals make player 0 the richest, so that each player's wealth class equals his
    // index, as checked below.
    const std::int32_t wealths[4] = {4000, 3000, 2000, 1000};
    std::copy(std::begin(wealths), std::end(wealths), manager.GetManager().manPlayerTotalWealth);
    cMiniGameAdvanceToGo* game = Launch(4);
    ASSERT_NE(game, nullptr);
    for (std::uint32_t p = 0; p < 4; ++p) {
        const cMGComponentAdvanceToGoPerPlayer* strip = game->PerPlayer(p);
        // A sample from each group of images; any that still pointed at the placeholder object
        // would not be bound to the package.
        for (const cFEngImage* image : std::initializer_list<const cFEngImage*>{
                 &strip->m_MoneyTruck[3], &strip->m_ChequerLines[1], &strip->m_Obstacles[kNumImages - 1],
                 &strip->m_WarningSigns[1], &strip->m_TrafficLights[2], &strip->m_TrafficLightsGroup}) {
            EXPECT_NE(image->GetObject(), GetPlaceholderFEngObject()) << p;
        }
        EXPECT_NE(strip->mSparksRightVfx.GetObject(), GetPlaceholderFEngObject());
        // A computer's strip shows its recording's road.
        EXPECT_EQ(strip->m_Wealth, static_cast<std::int32_t>(p));
        Tools::VtsRecording recording;
        std::string error;
        // The text is parsed again apart from the game, and a failed parse stops the test before
        // the header entries are read.
        ASSERT_TRUE(Tools::ParseVtsSource(RecordingText(strip->PlaybackFile()), recording, error)) << error;
        // Entry 1 + n holds the distance of row n and entry 21 + n its obstacle kinds by lane, so
        // row 0 is checked against entries 1 and 21.
        for (std::int32_t n = 0; n < kNumRows; ++n) {
            EXPECT_FLOAT_EQ(strip->m_ObstacleBlueprints[n].m_ObstacleDist,
                            static_cast<float>(recording.header[1 + n].values[0]));
            EXPECT_EQ(strip->m_ObstacleBlueprints[n].m_ObstacleType[2],
                      static_cast<std::int32_t>(recording.header[21 + n].values[2]));
        }
    }
    EXPECT_EQ(gSoundRecording.CountPlayed(TruckSfx::g_TrafficLights1), 2) << "once a phase, from one strip";

    const int frames = RaceToTheEnd(game);
    ASSERT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_WaitForExit) << "after " << frames;
    // Who wins is left open; sorting shows only that each place from 0 to 3 was given once.
    std::array<std::uint8_t, 4> sorted = Places();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::array<std::uint8_t, 4>{0, 1, 2, 3}));
    int completed = 0;
    for (std::uint32_t p = 0; p < 4; ++p) {
        EXPECT_TRUE(game->HasPlayerFinished(p));
        completed += game->PerPlayer(p)->IsCompleted() ? 1 : 0;
        // The result stands 80 above the strip; the results screen shows it in front.
        const float x = (static_cast<float>(p) - 1.5f) * 320.0f * 0.96f;
        // The strips are 307.2 apart: -460.8 for player 0, -153.6 for player 1 and 460.8 for
        // player 3.
        EXPECT_FLOAT_EQ(manager.GetManager().maResultPositionsForPlayer[p].x, x);
        EXPECT_FLOAT_EQ(manager.GetManager().maResultPositionsForPlayer[p].y, -80.0f);
        EXPECT_FLOAT_EQ(game->mResultsScreenComponent.maPositions[p].z, 15.0f);
    }
    EXPECT_EQ(completed, 3) << "the last one is finished when the others have completed";
    // One for each truck that completed and none for the last player.
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::Minigame::g_Safe), 3);
}

// Two players take the first two of the four places across the screen, and the first to complete
// ends the race for both.
TEST_F(AdvanceToGoGameTest, WithTwoPlayersTheRaceEndsWhenOneCompletes) {
    // The recordings are drawn from the shared random table: from a known place, whatever ran before.
    RandTablePos = 0;
    cMiniGameAdvanceToGo* game = Launch(2);
    ASSERT_NE(game, nullptr);
    const float w = 320.0f * 0.96f;
    EXPECT_FLOAT_EQ(game->PerPlayer(0)->mpRootGroup->GetPosition().x, -1.5f * w) << "the four-player places";
    EXPECT_FLOAT_EQ(game->PerPlayer(1)->mpRootGroup->GetPosition().x, -0.5f * w);
    int frames = 0;
    // The loop stops as soon as either player has finished, so the assertion that both have holds
    // only if the game finished them in the same step.
    for (; frames < 20 * 120 && !game->HasPlayerFinished(0) && !game->HasPlayerFinished(1); ++frames) {
        Frame();
    }
    ASSERT_TRUE(game->HasPlayerFinished(0) && game->HasPlayerFinished(1)) << "both in the same step";
    EXPECT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_WaitForExit);
    // If neither had completed, this would pick player 1 and the next check would fail, so a race
    // without a winner does not slip through.
    const std::uint32_t winner = game->PerPlayer(0)->IsCompleted() ? 0 : 1;
    EXPECT_TRUE(game->PerPlayer(winner)->IsCompleted());
    EXPECT_FALSE(game->PerPlayer(1 - winner)->IsCompleted());
    EXPECT_EQ(Places()[winner], 0);
    EXPECT_EQ(Places()[1 - winner], 1);
}

// Damages the recordings the players will draw and checks that each strip still gets a valid road,
// a recording name of its own and a race that ends.
TEST_F(AdvanceToGoGameTest, ARoadThatCannotBeDrivenFallsBackToAGeneratedOne) {
    // Every Poor recording (equal wealths make every player Poor) holds a kind past drains.
    const Host::ReportCapture report;
    cMiniGameAdvanceToGo* game = Launch(4, [](const std::string& name, std::string& text) {
        if (name.find("_Poor") != std::string::npos) {
            // Finds the first integer row after the float rows. If either is missing the search
            // gives npos, and the assertion leaves this function with the text unchanged.
            const std::size_t at = text.find("header i32 ", text.find("header f32"));
            ASSERT_NE(at, std::string::npos);
            // Puts a 7 in front of the row's values, which moves the others one lane along. The
            // erase then takes two characters off the line's end, enough for a space and one digit
            // or for a -1, to keep the number of lanes.
            text.replace(at, 11, "header i32 7 ");
            text.erase(text.find('\n', at) - 2, 2);  // the row's last lane goes, three values remain
        }
    });
    ASSERT_NE(game, nullptr);
    std::set<std::string> files;
    // Each generated road is judged by the game's own layout check and by its number of obstacles,
    // where -1 marks an empty lane.
    for (std::uint32_t p = 0; p < 4; ++p) {
        const cMGComponentAdvanceToGoPerPlayer* strip = game->PerPlayer(p);
        files.insert(strip->PlaybackFile());
        EXPECT_TRUE(IsValidLayout(strip->m_Wealth, strip->m_ObstacleBlueprints)) << p;
        std::int32_t placed = 0;
        for (const cObstacleRow& row : strip->m_ObstacleBlueprints) {
            for (const std::int32_t type : row.m_ObstacleType) {
                placed += type != -1 ? 1 : 0;
            }
        }
        EXPECT_EQ(placed, kNumObstacles[eMiniGameWealth_Poor]) << p;
    }
    // A set drops duplicates, so four entries mean four different names.
    EXPECT_EQ(files.size(), 4u) << "equal wealths never share a recording";
    // The capture was opened before Launch, so it also holds what was reported while the roads
    // were being set up.
    EXPECT_NE(report.Text().find("cannot be driven; player 2 gets a generated road"), std::string::npos);
    // A road may be valid and still block the trucks; ending below the frame limit shows that the
    // generated ones can be driven.
    EXPECT_LT(RaceToTheEnd(game), 20 * 120);
}

}  // namespace
