// The two pointer games of the mini-game program on the demo disc, each with one scripted human who
// points his remote at the screen, against three computers: the bank game, where he throws his bags up
// into his safe, and the Christmas fund, where he carries presents to his stocking. Each plays to its
// finishing order; a frame of play and the results are compared with golden pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "game/minigames/bankdividend/minigame_bankdividend.h"
#include "game/minigames/christmasfund/minigame_christmasfund.h"
#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/manager/minigame_manager.h"
#include "programs/play/minigame_play.h"
#include "tests/e2e/minigame_play_support.h"

namespace minigame_pointer_games_e2e {  // unity builds join the end-to-end tests' files
namespace {

using minigame_play_support::Check;

// Player 0 presses through the intro, the instructions and waits out the countdown.
constexpr const char* kThroughTheScreens = "0 10 -\n0 1 A\n0 10 -\n0 1 A\n0 82 -\n";

// The remote points at front-end x, y (a 4:3 screen, 960 by 720 about its centre).
std::string PointAt(const int frames, const char* buttons, const float x, const float y) {
    char line[96];
    std::snprintf(line, sizeof line, "0 %d %s pointer %.4f %.4f\n", frames, buttons, x / 480.0f, y / 360.0f);
    return line;
}

Vant::MiniGameOptions HumanAgainstComputers(const eMiniGame game, const std::string& script,
                                            const std::array<std::int32_t, 4>& wealth) {
    Vant::MiniGameOptions options;
    options.game = game;
    options.humans[0] = true;
    std::copy(std::begin(wealth), std::end(wealth), options.wealth);
    options.script = std::string(kThroughTheScreens) + script;
    options.maxFrames = 3000;
    return options;
}

void CheckFinishingOrder(const int status, const minigame_play_support::MiniGamePictures& pictures,
                         const int expectedPictures = 2) {
    Check(status == Vant::kMiniGameFinished, "the game ran to its results, status " + std::to_string(status));
    Check(pictures.Matched() == expectedPictures, std::to_string(expectedPictures) + " pictures taken");
    Check(minigame_play_support::SortedManagerPlaces() == (std::array<std::uint8_t, 4>{0, 1, 2, 3}),
          "every place given once");
    Check(gMiniGameManager.CurrentGame() == nullptr, "the game is gone");
}

// The richest player's six bags lie on the floor below his safe; each is grabbed, dragged 240 up and a
// little toward the safe's middle, held there while the pointer settles, and let go.
[[noreturn]] void PlayBankDividend() {
    constexpr float kBagY = 260.0f;
    constexpr float kBagX[6] = {-425.0f, -395.0f, -365.0f, -335.0f, -305.0f, -275.0f};
    constexpr float kTilt[6] = {0.16f, 0.09f, 0.01f, -0.06f, -0.13f, -0.2f};  // sideways share of the drag
    std::string script;
    for (int b = 0; b < 6; ++b) {
        const float releaseX = kBagX[b] + 240.0f * kTilt[b];
        const float releaseY = kBagY - 240.0f;
        script += PointAt(12, "-", kBagX[b], kBagY);
        script += PointAt(4, "A", kBagX[b], kBagY);
        script += PointAt(16, "A", releaseX, releaseY);
        script += PointAt(1, "-", releaseX, releaseY);
        script += "0 8 -\n";
    }
    minigame_play_support::MiniGamePictures pictures({
        {eMiniGameFrameworkState_Update, 60, "minigame_bankdividend_play"},
        // A finisher's banner over his safe, its word on its own colour, before his place is stamped on it.
        {eMiniGameFrameworkState_Update, 234, "minigame_bankdividend_banner"},
        {eMiniGameFrameworkState_WaitForExit, 45, "minigame_bankdividend_results"},
    });
    std::uint32_t left[4] = {};
    bool aimed = false;
    const int status = Vant::RunMiniGamePlay(
        HumanAgainstComputers(eMiniGame_BankDividend, script, {1500, 1200, 800, 100}),
        [&](const cMiniGameFramework& game, std::int64_t) {
            pictures.Observe(game);
            const auto* bank = dynamic_cast<const cMiniGameBankDividend*>(&game);
            for (std::uint32_t p = 0; bank != nullptr && p < 4; ++p) {
                left[p] = bank->PerPlayer(p)->muNumBagsLeftToCollect;
            }
            aimed = aimed || (bank != nullptr && bank->PerPlayer(0)->mPointerComponent.mbInAimMode);
        });
    CheckFinishingOrder(status, pictures, 3);
    std::string counts;
    for (const std::uint32_t n : left) {
        counts += " " + std::to_string(n);
    }
    Check(aimed, "the human's pointer took a bag");
    Check(left[0] == 0, "the human banked all six bags: left" + counts);
    // The game ends once at most one player still collects; he comes last.
    const cMiniGameManagerData& data = gMiniGameManager.GetManager();
    std::uint32_t collecting = 0;
    for (std::uint32_t p = 0; p < 4; ++p) {
        collecting += left[p] > 0 ? 1 : 0;
        Check(left[p] == 0 || data.mau8ResultIndicesForPlayer[p] == 3,
              "player " + std::to_string(p) + " still collecting comes last: left" + counts);
    }
    Check(collecting <= 1, "at most one still collecting: left" + counts);
    minigame_play_support::EndPlay();
}

TEST(MiniGamePointerGamesPlayDeathTest, BankDividendScriptedThrowsBankBags) {
    EXPECT_EXIT(PlayBankDividend(), testing::ExitedWithCode(0), "");
}

// The poorest player's stocking wants the fewest presents; he takes those lying nearest his stocking, lifts
// each to its mouth, lets go and shakes the remote in case one sticks there.
[[noreturn]] void PlayChristmasFund() {
    constexpr float kPresents[6][2] = {{-384.0f, 271.0f}, {-352.0f, 279.0f}, {-320.0f, 238.0f},
                                       {-224.0f, 237.0f}, {-256.0f, 241.0f}, {-288.0f, 199.0f}};
    constexpr float kStockingMouth[2] = {-300.0f, -320.0f};
    std::string script;
    for (const auto& at : kPresents) {
        script += PointAt(10, "-", at[0], at[1]);
        script += PointAt(4, "A", at[0], at[1]);
        script += PointAt(12, "A", kStockingMouth[0], kStockingMouth[1]);
        script += PointAt(1, "-", kStockingMouth[0], kStockingMouth[1]);
        script += "0 20 - shake 3\n";
    }
    minigame_play_support::MiniGamePictures pictures({
        {eMiniGameFrameworkState_Update, 100, "minigame_christmasfund_play"},
        {eMiniGameFrameworkState_WaitForExit, 45, "minigame_christmasfund_results"},
    });
    float sums[4] = {};
    bool succeeded[4] = {};
    const int status =
        Vant::RunMiniGamePlay(HumanAgainstComputers(eMiniGame_ChristmasFund, script, {100, 1500, 1200, 800}),
                              [&](const cMiniGameFramework& game, std::int64_t) {
                                  pictures.Observe(game);
                                  const auto* fund = dynamic_cast<const cMiniGameChristmasFund*>(&game);
                                  for (std::uint32_t p = 0; fund != nullptr && p < 4; ++p) {
                                      sums[p] = fund->PerPlayer(p)->m_Fill.sum;
                                      succeeded[p] = fund->PerPlayer(p)->m_Succeeded;
                                  }
                              });
    CheckFinishingOrder(status, pictures);
    std::string filled;
    for (const float sum : sums) {
        filled += " " + std::to_string(static_cast<int>(sum));
    }
    Check(succeeded[0], "the human filled his stocking:" + filled);
    for (std::uint32_t p = 1; p < 4; ++p) {
        Check(sums[p] > 0.0f, "computer " + std::to_string(p) + " filled some of his stocking:" + filled);
    }
    // Full stockings rank before the others.
    const cMiniGameManagerData& data = gMiniGameManager.GetManager();
    for (std::uint32_t p = 0; p < 4; ++p) {
        for (std::uint32_t q = 0; q < 4; ++q) {
            Check(!succeeded[p] || succeeded[q] ||
                      data.mau8ResultIndicesForPlayer[p] < data.mau8ResultIndicesForPlayer[q],
                  "player " + std::to_string(p) + " with a full stocking before " + std::to_string(q));
        }
    }
    minigame_play_support::EndPlay();
}

TEST(MiniGamePointerGamesPlayDeathTest, ChristmasFundScriptedHandFillsAStocking) {
    EXPECT_EXIT(PlayChristmasFund(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace minigame_pointer_games_e2e
