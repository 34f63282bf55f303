// The school-bag game in the mini-game program on the demo disc: one scripted human presses through the
// screens and grabs at what is under his hand while three computer players bag their books, to the
// finishing order; a frame of play and the results are compared with golden pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/minigames/schooltax/minigame_schooltax.h"
#include "programs/play/minigame_play.h"
#include "tests/e2e/minigame_play_support.h"

namespace minigame_schooltax_e2e {  // unity builds join the end-to-end tests' files
namespace {

using minigame_play_support::Check;

constexpr const char* kSchoolTaxScript =
    "0 10 -\n"
    "0 1 A          # the intro\n"
    "0 10 -\n"
    "0 1 A          # the instructions\n"
    "0 82 -         # the countdown\n"
    "0 20 A\n"
    "0 20 -\n"
    "0 20 A\n"
    "0 200 - shake 3\n";

[[noreturn]] void PlaySchoolTax() {
    Vant::MiniGameOptions options;
    options.game = eMiniGame_SchoolTax;
    options.humans[0] = true;
    const std::int32_t wealth[4] = {1500, 1200, 800, 100};
    std::copy(std::begin(wealth), std::end(wealth), options.wealth);
    options.script = kSchoolTaxScript;
    options.maxFrames = 2000;
    minigame_play_support::MiniGamePictures pictures({
        {eMiniGameFrameworkState_Update, 100, "minigame_schooltax_play"},
        {eMiniGameFrameworkState_WaitForExit, 20, "minigame_schooltax_results"},
    });
    std::int32_t left[4] = {};
    const int status = Vant::RunMiniGamePlay(options, [&](const cMiniGameFramework& game, std::int64_t) {
        pictures.Observe(game);
        if (const auto* school = dynamic_cast<const cMiniGameSchoolTax*>(&game)) {
            std::copy(std::begin(school->m_NumBooksLeft), std::end(school->m_NumBooksLeft), left);
        }
    });
    Check(status == Vant::kMiniGameFinished, "the game ran to its results, status " + std::to_string(status));
    Check(pictures.Matched() == 2, "two pictures taken");
    Check(minigame_play_support::SortedManagerPlaces() == (std::array<std::uint8_t, 4>{0, 1, 2, 3}),
          "every place given once");
    const cMiniGameManagerData& data = gMiniGameManager.GetManager();
    const float bags[4] = {-360.0f, -120.0f, 120.0f, 360.0f};  // the 4:3 set: the program's display is 4:3
    for (int p = 0; p < 4; ++p) {
        Check(data.maResultPositionsForPlayer[p].x == bags[p] && data.maResultPositionsForPlayer[p].y == 40.0f,
              "player " + std::to_string(p) + "'s result at his bag" + " at " +
                  std::to_string(data.maResultPositionsForPlayer[p].x) + ", " +
                  std::to_string(data.maResultPositionsForPlayer[p].y));
    }
    std::string places;
    for (int p = 0; p < 4; ++p) {
        places += " " + std::to_string(data.mau8ResultIndicesForPlayer[p]) + "/" + std::to_string(left[p]);
    }
    Check(data.mau8ResultIndicesForPlayer[0] == 3, "the human who bagged nothing comes last:" + places);
    Check(gMiniGameManager.CurrentGame() == nullptr, "the game is gone");
    minigame_play_support::EndPlay();
}

TEST(MiniGameSchoolTaxPlayDeathTest, SchoolTaxPlaysThroughTheManagerToItsResults) {
    EXPECT_EXIT(PlaySchoolTax(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace minigame_schooltax_e2e
