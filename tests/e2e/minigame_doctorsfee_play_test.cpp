// The doctor's game in the mini-game program on the demo disc, on a wide and on a standard display: one
// scripted human who holds A where there is no organ, and three recorded computers who fix their lists.
// The play with its X-ray windows and the results are compared with golden pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "game/minigames/doctorsfee/minigame_doctorsfee.h"
#include "game/minigames/manager/minigame_manager.h"
#include "programs/play/minigame_play.h"
#include "render/shader/screen.h"
#include "tests/e2e/minigame_play_support.h"

namespace minigame_doctorsfee_e2e {  // unity builds join the end-to-end tests' files
namespace {

using minigame_play_support::Check;

// Player 1 presses through the intro and the instructions, waits out the countdown, then twice holds A
// for a second and a half where his pointer rests, beside the patient.
constexpr const char* kDoctorsFeeScript =
    "0 10 -\n"
    "0 1 A          # the intro\n"
    "0 10 -\n"
    "0 1 A          # the instructions\n"
    "0 120 -        # the countdown and a moment of play\n"
    "0 30 A         # a full second and a half on the wrong place\n"
    "0 10 -\n"
    "0 30 A         # and again\n"
    "0 400 -\n";

[[noreturn]] void PlayDoctorsFee(const eTvAspectType aspect, const std::string& shape) {
    ::Screen::m_TVAspectType = aspect;
    Vant::MiniGameOptions options;
    options.game = eMiniGame_DoctorsFee;
    options.humans[0] = true;
    const std::int32_t wealth[4] = {1500, 1200, 800, 100};
    std::copy(std::begin(wealth), std::end(wealth), options.wealth);
    options.script = kDoctorsFeeScript;
    options.maxFrames = 3000;
    minigame_play_support::MiniGamePictures pictures({
        {eMiniGameFrameworkState_Update, 30, "minigame_doctorsfee_play_" + shape},
        // The last places stamp down as the results begin, shrinking from four times their size over a
        // second: the picture is taken once they have settled (36 frames), before the results close at 2.5 s.
        {eMiniGameFrameworkState_WaitForExit, 45, "minigame_doctorsfee_results_" + shape},
    });
    std::uint32_t lists[4] = {};
    std::uint32_t wanted[4] = {};
    const int status = Vant::RunMiniGamePlay(options, [&](const cMiniGameFramework& game, std::int64_t) {
        pictures.Observe(game);
        const auto& doctors = static_cast<const cMiniGameDoctorsFee&>(game);
        for (std::uint32_t p = 0; p < 4; ++p) {
            lists[p] = doctors.maPlayers[p].muNumAssignedOrgans;
            wanted[p] = DoctorsFee::NumOrgansForWealth(game.maeWealthForPlayer[p]);
        }
    });
    Check(status == Vant::kMiniGameFinished, "the game ran to its results, status " + std::to_string(status));
    Check(pictures.Matched() == 2, "two pictures taken");
    Check(lists[0] == 8 && lists[3] == 5 && std::equal(std::begin(lists), std::end(lists), std::begin(wanted)),
          "the lists by wealth");
    const cMiniGameManagerData& data = gMiniGameManager.GetManager();
    // The poorest's short list wins; the human, who fixed nothing, is stopped last.
    Check(std::equal(std::begin(data.mau8ResultIndicesForPlayer), std::end(data.mau8ResultIndicesForPlayer),
                     std::array<std::uint8_t, 4>{3, 2, 1, 0}.begin()),
          "the places");
    Check(gMiniGameManager.CurrentGame() == nullptr, "the game is gone");
    minigame_play_support::EndPlay();
}

TEST(MiniGameDoctorsFeeDeathTest, PlaysOnAWideDisplay) {
    EXPECT_EXIT(PlayDoctorsFee(eTVASPECT_16_9, "16_9"), testing::ExitedWithCode(0), "");
}

TEST(MiniGameDoctorsFeeDeathTest, PlaysOnAStandardDisplay) {
    EXPECT_EXIT(PlayDoctorsFee(eTVASPECT_4_3, "4_3"), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace minigame_doctorsfee_e2e
