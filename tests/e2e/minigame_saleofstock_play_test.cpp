// The mini-game program plays the share sale on the demo disc: one scripted human, whose pointer stays
// where it starts, and three computers calling at random, through five trading days to the results; a
// day being drawn and the results are compared with golden pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "game/minigames/manager/minigame_manager.h"
#include "game/minigames/saleofstock/minigame_saleofstock.h"
#include "programs/play/minigame_play.h"
#include "tests/e2e/minigame_play_support.h"

namespace minigame_saleofstock_e2e {  // unity builds join the end-to-end tests' files
namespace {

using minigame_play_support::Check;

// Player 1 presses through the intro and the instructions and leaves the pointer alone.
constexpr const char* kSaleOfStockScript =
    "0 10 -\n"
    "0 1 A          # the intro\n"
    "0 10 -\n"
    "0 1 A          # the instructions\n"
    "0 100 -\n";

[[noreturn]] void PlaySaleOfStock() {
    Vant::MiniGameOptions options;
    options.game = eMiniGame_SaleOfStock;
    options.humans[0] = true;
    const std::int32_t wealth[4] = {1500, 1200, 800, 100};
    std::copy(std::begin(wealth), std::end(wealth), options.wealth);
    options.script = kSaleOfStockScript;
    options.maxFrames = 3000;
    minigame_play_support::MiniGamePictures pictures({
        {eMiniGameFrameworkState_Update, 20 * 42, "minigame_saleofstock_trading"},
        {eMiniGameFrameworkState_WaitForExit, 20, "minigame_saleofstock_results"},
    });
    int days = 0;
    std::int32_t scores[4] = {};
    const int status = Vant::RunMiniGamePlay(options, [&](const cMiniGameFramework& game, std::int64_t) {
        pictures.Observe(game);
        const auto& sale = static_cast<const cMiniGameSaleOfStock&>(game);
        days = sale.mu8CurrentWeekDay;
        for (std::uint32_t p = 0; p < 4; ++p) {
            if (const cMGComponentSaleOfStockPerPlayer* trader = sale.PerPlayer(p)) {
                scores[p] = trader->mn16PlayerScore;
            }
        }
    });
    Check(status == Vant::kMiniGameFinished, "the game ran to its results, status " + std::to_string(status));
    Check(pictures.Matched() == 2, "two pictures taken");
    Check(days == 5, "five trading days");
    Check(minigame_play_support::SortedManagerPlaces() == (std::array<std::uint8_t, 4>{0, 1, 2, 3}),
          "every place given once");
    const cMiniGameManagerData& data = gMiniGameManager.GetManager();
    for (std::uint32_t p = 0; p < 4; ++p) {
        for (std::uint32_t q = 0; q < 4; ++q) {
            if (scores[p] > scores[q]) {
                Check(data.mau8ResultIndicesForPlayer[p] < data.mau8ResultIndicesForPlayer[q],
                      "player " + std::to_string(p) + " outscored player " + std::to_string(q));
            }
        }
        Check(data.maResultPositionsForPlayer[p].y == cMiniGameSaleOfStock::mYPOSResults, "the results' row");
    }
    Check(gMiniGameManager.CurrentGame() == nullptr, "the game is gone");
    minigame_play_support::EndPlay();
}

TEST(MiniGameSaleOfStockPlayDeathTest, SaleOfStockPlaysThroughTheManagerToItsResults) {
    EXPECT_EXIT(PlaySaleOfStock(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace minigame_saleofstock_e2e
