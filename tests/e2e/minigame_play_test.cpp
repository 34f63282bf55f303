// The mini-game program on the demo disc: the engine starts headless, GoToJail is launched through the
// manager with one scripted human and three recorded computers, and runs through its screens, countdown,
// chase and results; its countdown, strips and results are compared with golden pictures. Start-up runs
// once a process, so the run is a child of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/manager/minigame_manager.h"
#include "programs/play/minigame_play.h"
#include "tests/e2e/minigame_play_support.h"

namespace minigame_play_e2e {  // unity builds join the end-to-end tests' files
namespace {

using minigame_play_support::Check;

// Player 1 presses through the intro and the instructions, waits out the countdown, then runs by
// swinging the remote and jumps now and then.
constexpr const char* kScript =
    "0 10 -\n"
    "0 1 A          # the intro\n"
    "0 10 -\n"
    "0 1 A          # the instructions\n"
    "0 82 -         # the countdown\n"
    "0 30 - shake 3\n"
    "0 2 A\n"
    "0 30 - shake 3\n"
    "0 2 A\n"
    "0 200 - shake 3\n";

[[noreturn]] void PlayGoToJail() {
    Vant::MiniGameOptions options;
    options.humans[0] = true;
    const std::int32_t wealth[4] = {1500, 1200, 800, 100};
    std::copy(std::begin(wealth), std::end(wealth), options.wealth);
    options.script = kScript;
    options.maxFrames = 2000;
    minigame_play_support::MiniGamePictures pictures({
        {eMiniGameFrameworkState_CountDown, 30, "minigame_gotojail_countdown"},  // "2", 1.5 s into the count
        {eMiniGameFrameworkState_Update, 60, "minigame_gotojail_strips"},
        {eMiniGameFrameworkState_WaitForExit, 20, "minigame_gotojail_results"},
    });
    eMiniGameWealth classes[4] = {};
    const int status = Vant::RunMiniGamePlay(options, [&](const cMiniGameFramework& game, std::int64_t) {
        pictures.Observe(game);
        std::copy(std::begin(game.maeWealthForPlayer), std::end(game.maeWealthForPlayer), classes);
    });
    Check(status == Vant::kMiniGameFinished, "the game ran to its results, status " + std::to_string(status));
    Check(pictures.Matched() == 3, "three pictures taken");
    Check(classes[0] == eMiniGameWealth_Richest && classes[3] == eMiniGameWealth_Poor, "the handicaps by wealth");
    Check(minigame_play_support::SortedManagerPlaces() == (std::array<std::uint8_t, 4>{0, 1, 2, 3}),
          "every place given once");
    const cMiniGameManagerData& data = gMiniGameManager.GetManager();
    for (int p = 0; p < 4; ++p) {
        Check(data.maResultPositionsForPlayer[p].y == 90.0f + 162.0f * static_cast<float>(p - 2),
              "player " + std::to_string(p) + "'s result position");
    }
    Check(gMiniGameManager.CurrentGame() == nullptr, "the game is gone");
    minigame_play_support::EndPlay();
}

TEST(MiniGamePlayDeathTest, GoToJailPlaysThroughTheManagerToItsResults) {
    EXPECT_EXIT(PlayGoToJail(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace minigame_play_e2e
