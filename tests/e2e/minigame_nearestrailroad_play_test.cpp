// The rail-car race in the mini-game program on the demo disc: one scripted human pumps his remote up and
// down against three recorded computers, through the screens and the race to the finishing order; a frame
// of the race and the results are compared with golden pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/manager/minigame_manager.h"
#include "programs/play/minigame_play.h"
#include "tests/e2e/minigame_play_support.h"

namespace minigame_nearestrailroad_e2e {  // unity builds join the end-to-end tests' files
namespace {

using minigame_play_support::Check;

// Player 1 presses through the intro and the instructions, waits out the countdown, then pumps: slow
// strokes while the car gets going, quicker ones once it rolls. A stroke is the remote pushed up (2.5 g
// along gravity) or pulled down (-0.5 g).
std::string NearestRailroadScript() {
    std::string script =
        "0 10 -\n"
        "0 1 A          # the intro\n"
        "0 10 -\n"
        "0 1 A          # the instructions\n"
        "0 82 -         # the countdown\n";
    for (int stroke = 0; stroke < 240; ++stroke) {
        const int frames = stroke < 30 ? 8 : 5;
        script += "0 " + std::to_string(frames) + (stroke % 2 == 0 ? " - 0 0 2.5\n" : " - 0 0 -0.5\n");
    }
    return script;
}

[[noreturn]] void PlayNearestRailroad() {
    Vant::MiniGameOptions options;
    options.game = eMiniGame_NearestRailroad;
    options.humans[0] = true;
    const std::int32_t wealth[4] = {1500, 1200, 800, 100};
    std::copy(std::begin(wealth), std::end(wealth), options.wealth);
    options.script = NearestRailroadScript();
    options.maxFrames = 3000;
    minigame_play_support::MiniGamePictures pictures({
        {eMiniGameFrameworkState_Update, 200, "minigame_nearestrailroad_race"},
        {eMiniGameFrameworkState_WaitForExit, 20, "minigame_nearestrailroad_results"},
    });
    const int status =
        Vant::RunMiniGamePlay(options, [&](const cMiniGameFramework& game, std::int64_t) { pictures.Observe(game); });
    Check(status == Vant::kMiniGameFinished, "the game ran to its results, status " + std::to_string(status));
    Check(pictures.Matched() == 2, "two pictures taken");
    Check(minigame_play_support::SortedManagerPlaces() == (std::array<std::uint8_t, 4>{0, 1, 2, 3}),
          "every place given once");
    const cMiniGameManagerData& data = gMiniGameManager.GetManager();
    for (int p = 0; p < 4; ++p) {
        Check(data.maResultPositionsForPlayer[p].x == 334.0f &&  // the program's display is 4:3
                  data.maResultPositionsForPlayer[p].y == 77.0f + 162.0f * static_cast<float>(p - 2),
              "player " + std::to_string(p) + "'s result position" + " at " +
                  std::to_string(data.maResultPositionsForPlayer[p].x) + ", " +
                  std::to_string(data.maResultPositionsForPlayer[p].y));
    }
    // The eager pumper of the second recording still beats the one who stops for breath in the fourth.
    Check(data.mau8ResultIndicesForPlayer[1] < data.mau8ResultIndicesForPlayer[3], "the recordings' order");
    Check(gMiniGameManager.CurrentGame() == nullptr, "the game is gone");
    minigame_play_support::EndPlay();
}

TEST(MiniGameNearestRailroadPlayDeathTest, NearestRailroadPlaysThroughTheManagerToItsResults) {
    EXPECT_EXIT(PlayNearestRailroad(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace minigame_nearestrailroad_e2e
