// The mini-game program on the demo disc: the engine starts headless, GoToJail is launched through the
// manager with one scripted human and three recorded computers, and runs through its screens, countdown,
// chase and results; its countdown, strips and results are compared with golden pictures. Start-up runs
// once a process, so the run is a child of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/play/minigame_play.h"
#include "platform/gx/screen_picture.h"
#include "platform/os/os_leak_check.h"
#include "tests/support/golden_picture.h"

namespace minigame_play_e2e {  // unity builds join the end-to-end tests' files
namespace {

int gFailures = 0;
void Check(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: mini-game play: %s\n", what.c_str());
        ++gFailures;
    }
}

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

// The frame shown at each moment named, against its golden picture.
class Pictures {
public:
    void Observe(const cMiniGameFramework& game) {
        const eMiniGameFrameworkState state = game.meMiniGameFrameworkState;
        if (state != mState) {
            mState = state;
            mFrames = 0;
        }
        ++mFrames;
        if (state == eMiniGameFrameworkState_CountDown && mFrames == 30) {
            Match("minigame_gotojail_countdown");  // "2", 1.5 s into the count
        } else if (state == eMiniGameFrameworkState_Update && mFrames == 60) {
            Match("minigame_gotojail_strips");
        } else if (state == eMiniGameFrameworkState_WaitForExit && mFrames == 20) {
            Match("minigame_gotojail_results");
        }
    }
    int mMatched = 0;

private:
    void Match(const char* name) {
        Host::GXPicture picture;
        Check(Host::ScreenPicture(picture), name);
        const testing::AssertionResult same = golden::MatchesPicture("tests/e2e/golden", name, picture);
        if (!same) {
            std::fprintf(stderr, "%s\n", same.message());
        }
        Check(static_cast<bool>(same), name);
        ++mMatched;
    }
    eMiniGameFrameworkState mState = eMiniGameFrameworkState_None;
    int mFrames = 0;
};

[[noreturn]] void PlayGoToJail() {
    Vant::MiniGameOptions options;
    options.humans[0] = true;
    const std::int32_t wealth[4] = {1500, 1200, 800, 100};
    std::copy(std::begin(wealth), std::end(wealth), options.wealth);
    options.script = kScript;
    options.maxFrames = 2000;
    Pictures pictures;
    eMiniGameWealth classes[4] = {};
    const int status = Vant::RunMiniGamePlay(options, [&](const cMiniGameFramework& game, std::int64_t) {
        pictures.Observe(game);
        std::copy(std::begin(game.maeWealthForPlayer), std::end(game.maeWealthForPlayer), classes);
    });
    Check(status == Vant::kMiniGameFinished, "the game ran to its results, status " + std::to_string(status));
    Check(pictures.mMatched == 3, "three pictures taken");
    Check(classes[0] == eMiniGameWealth_Richest && classes[3] == eMiniGameWealth_Poor, "the handicaps by wealth");
    const cMiniGameManagerData& data = gMiniGameManager.GetManager();
    std::array<std::uint8_t, 4> places{};
    std::copy(std::begin(data.mau8ResultIndicesForPlayer), std::end(data.mau8ResultIndicesForPlayer), places.begin());
    std::sort(places.begin(), places.end());
    Check(places == (std::array<std::uint8_t, 4>{0, 1, 2, 3}), "every place given once");
    for (int p = 0; p < 4; ++p) {
        Check(data.maResultPositionsForPlayer[p].y == 90.0f + 162.0f * static_cast<float>(p - 2),
              "player " + std::to_string(p) + "'s result position");
    }
    Check(gMiniGameManager.CurrentGame() == nullptr, "the game is gone");
    Host::CheckForLeaks();
    std::_Exit(gFailures == 0 ? 0 : 1);
}

TEST(MiniGamePlayDeathTest, GoToJailPlaysThroughTheManagerToItsResults) {
    EXPECT_EXIT(PlayGoToJail(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace minigame_play_e2e
