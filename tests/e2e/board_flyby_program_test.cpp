// The engine program on the demo disc, headless, plays a super-quick quick-play game whose first seat is a
// person at remote 0 against three computer seats, from a seed in which the person ends the richest. The
// person's remote is scripted as in the quick-play person's run: screens answered with the d-pad and A, the
// runner of each mini-game jumping with A, dice and squares picked with the pointer. The leaderboard's A at
// the end starts the winner's lap of honour, whose camera turn round the board from the disc is looked at
// halfway along its curve, after its fireworks have lit the board.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "game/minigames/manager/minigame_manager.h"
#include "game/rules/quickplay/qp_game_state.h"
#include "game/scene/actions/presentation_actions.h"
#include "game/scene/camera/camera_system.h"
#include "render/framework/lights/lights.h"
#include "tests/e2e/program_run_support.h"
#include "tests/e2e/quick_play_person_support.h"

namespace board_flyby_e2e {  // unity builds join the end-to-end tests' files
namespace {

constexpr std::int32_t kSeed = 13;  // a seed in which the person ends the richest
constexpr std::int32_t kMode = 0;  // SuperQuick
// The test profile's rotation.
constexpr std::array<std::int32_t, 12> kRotation = {0, 8, 9, 7, 2, 1, 3, 4, 5, 6, 10, 11};
constexpr int kFireworksPasses = 15;  // into the lap: the shells burst and light the board
constexpr int kFlyOverPasses = 120;   // into the turn round the board (12 s): the next frame is halfway along it
constexpr int kMaxLapPasses = 2000;   // from the game's end: the leaderboard, the presenter's line, the fade

using program_run_support::Check;
using program_run_support::MatchFrame;
using namespace quick_play_person;

bool FlyingOver() {
    const cVNCameraSystem::CameraInfo& camera = gVNCameraSystem.Current();
    // The same path first carries the swing before the presenter's line; the turn is built after the fade.
    const bool built = gEndGameAction.mState == cEndGameAction::ENDGAME_FADE_UP_TO_FLYBY ||
                       gEndGameAction.mState == cEndGameAction::ENDGAME_FLYBY;
    return built && camera.state == cVNCameraSystem::CameraInfo::INTRO &&
           camera.pIntroOutroCameraTransition == &gEndGameAction.mAnimCam;
}

[[noreturn]] void PlayToTheLapOfHonour() {
    Vant::cVNQPGameState* const state = &program_run_support::StartQuickPlay(kMode, kSeed, kRotation, kPerson);
    int waiting = 0;
    for (int pass = 0; pass < 40 * kMaxPasses && state->GetCurrentState() != Vant::eVNQP_EndGame; ++pass) {
        if (gMiniGameManager.CurrentGame() != nullptr) {
            PlayMiniGame();
            continue;
        }
        if (PersonPicksDie()) {
            program_run_support::Idle(kPointerSettle);
            PickDie();
            continue;
        }
        ForgetSquaresUnlessPicking();
        if (PersonPicksSquare()) {
            program_run_support::Idle(kPointerSettle);
            PickSquare();
            continue;
        }
        BoardPass(waiting);
    }
    Check(state->GetCurrentState() == Vant::eVNQP_EndGame, "the game's end");
    Check(state->GetWealthiestPlayer() == kPerson, "the person the richest");

    // The leaderboard is answered; the lap of honour follows its wipe.
    int flying = 0;
    bool seen = false;
    for (int pass = 0; pass < kMaxLapPasses && !seen; ++pass) {
        flying = FlyingOver() ? flying + 1 : 0;
        if (flying == kFireworksPasses) {
            MatchFrame("board_flyby_fireworks");
            Check(cLights::Singleton.fx_lights.lights > 0, "the fireworks' light on the board");
            ++flying;  // the picture took a pass of the lap
        }
        if (flying == kFlyOverPasses) {
            seen = true;
            MatchFrame("board_flyby_lap");
        }
        BoardPass(waiting);
    }
    Check(seen, "halfway round the board in the lap of honour (the end of the game in state " +
                    std::to_string(gEndGameAction.mState) + ")");
    program_run_support::Finish();
}

TEST(BoardFlyByProgramDeathTest, APersonWhoWinsSeesTheBoardFromTheLapOfHonour) {
    EXPECT_EXIT(PlayToTheLapOfHonour(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace board_flyby_e2e
