// The mini-game program on the demo disc, game by game: each is launched through the manager with a
// scripted human and recorded or code-driven computers, plays to its finishing order, and a frame of its
// play and one of its results are compared with golden pictures. Start-up runs once a process, so each
// run is a child of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/manager/minigame_manager.h"
#include "programs/play/minigame_play.h"
#include "tests/e2e/minigame_play_support.h"

namespace minigame_games_play_e2e {  // unity builds join the end-to-end tests' files
namespace {

using minigame_play_support::Check;

// Player 0 presses through the intro and the instructions, then plays as each game's script says.
constexpr const char* kThroughTheScreens = "0 10 -\n0 1 A\n0 10 -\n0 1 A\n";

struct GamePlayCase {
    const char* name;  // the golden pictures' prefix
    eMiniGame game;
    const char* script;  // from the end of the instructions
    int playFrame;       // the frame of play pictured
    int resultsFrame;    // the frame of the results pictured
};

// Sawing: the remote's z swings every frame, 700 frames in all.
std::string SawingScript() {
    std::string script = "0 82 -\n";
    for (int stroke = 0; stroke < 350; ++stroke) {
        script += "0 1 - 0 0 1\n0 1 - 0 0 -1\n";
    }
    return script;
}
const std::string kSawing = SawingScript();

// The results are pictured once every place has been stamped. The pointer games, whose humans aim, have
// their own cases.
const GamePlayCase kGamePlayCases[] = {
    // Brakes now and then by tipping the remote forward.
    {"trainride", eMiniGame_TrainRide, "0 82 -\n0 60 - 0 0 1\n0 20 - 0 1 0\n0 60 - 0 0 1\n0 20 - 0 1 0\n", 60, 45},
    {"gotohospital", eMiniGame_GoToHospital, "0 82 -\n0 600 - shake 3\n", 60, 45},
    // The pointer stays where it starts: the presses take nothing, and the prompt never comes.
    {"electedchairperson", eMiniGame_ElectedChairperson, "0 82 -\n0 5 A\n0 30 -\n0 5 A\n", 100, 45},
    // Saws without ever turning the saw: the first bar falls, and the cell waits there to be caught.
    {"getoutofjail", eMiniGame_GetOutOfJail, kSawing.c_str(), 100, 45},
    // Holds the remote level and drives straight up the middle of a dealt road.
    {"advancetogo", eMiniGame_AdvanceToGo, "0 82 -\n0 1500 - 0 -1 0\n", 100, 45},
};

[[noreturn]] void PlayGame(const GamePlayCase& game) {
    Vant::MiniGameOptions options;
    options.game = game.game;
    options.humans[0] = true;
    const std::int32_t wealth[4] = {1500, 1200, 800, 100};
    std::copy(std::begin(wealth), std::end(wealth), options.wealth);
    options.script = std::string(kThroughTheScreens) + game.script;
    options.maxFrames = 4000;
    const std::string prefix = std::string("minigame_") + game.name;
    minigame_play_support::MiniGamePictures pictures({
        {eMiniGameFrameworkState_Update, game.playFrame, prefix + "_play"},
        {eMiniGameFrameworkState_WaitForExit, game.resultsFrame, prefix + "_results"},
    });
    const int status = Vant::RunMiniGamePlay(
        options, [&](const cMiniGameFramework& played, std::int64_t) { pictures.Observe(played); });
    Check(status == Vant::kMiniGameFinished, "the game ran to its results, status " + std::to_string(status));
    Check(pictures.Matched() == 2, "two pictures taken");
    Check(minigame_play_support::SortedManagerPlaces() == (std::array<std::uint8_t, 4>{0, 1, 2, 3}),
          "every place given once");
    Check(gMiniGameManager.CurrentGame() == nullptr, "the game is gone");
    minigame_play_support::EndPlay();
}

class MiniGameGamesPlayDeathTest : public testing::TestWithParam<GamePlayCase> {};

TEST_P(MiniGameGamesPlayDeathTest, PlaysThroughTheManagerToItsFinishingOrder) {
    EXPECT_EXIT(PlayGame(GetParam()), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Games, MiniGameGamesPlayDeathTest, testing::ValuesIn(kGamePlayCases),
                         [](const testing::TestParamInfo<GamePlayCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace minigame_games_play_e2e
