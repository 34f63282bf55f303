// The engine program on the demo disc, headless, plays a super-quick quick-play game whose first seat is a
// person at remote 0 against three computer seats, from a seed in which the person ends the richest. The
// person's remote is scripted as in the quick-play person's run: screens answered with the d-pad and A, the
// runner of each mini-game jumping with A, dice and squares picked with the pointer. The leaderboard's A at
// the end starts the winner's lap of honour, whose camera turn round the board from the disc is looked at
// halfway along its curve.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "frontend/screens/hud/leaderboard.h"
#include "frontend/screens/menus/round_start.h"
#include "frontend/screens/small_scalable_dialog.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/play/minigame_engine.h"
#include "game/play/remote_script.h"
#include "game/rules/quickplay/qp_game_state.h"
#include "game/scene/actions/presentation_actions.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/camera/camera_system.h"
#include "game/scene/dice/die.h"
#include "game/scene/dice/die_entity.h"
#include "game/scene/message/message_box.h"
#include "game/scene/selection/board_selections.h"
#include "game/scene/selection/region_selection.h"
#include "game/scene/selection/selection_actions.h"
#include "game/scene/selection/tile_selection.h"
#include "platform/wpad/wpad_host.h"
#include "render/framework/camera.h"
#include "tests/e2e/program_run_support.h"

namespace board_flyby_e2e {  // unity builds join the end-to-end tests' files
namespace {

constexpr std::int32_t kSeed = 3;  // a seed in which the person ends the richest
constexpr std::int32_t kMode = 0;  // SuperQuick
constexpr std::int32_t kHuman = 0;
constexpr int kMaxPasses = 16000;
// The test profile's rotation.
constexpr std::array<std::int32_t, 12> kRotation = {0, 8, 9, 7, 2, 1, 3, 4, 5, 6, 10, 11};
constexpr int kPopupReadPasses = 30;  // a screen or hint is read this long before the remote answers it
constexpr int kPointerSettle = 10;    // frames the pointer rests on a target before A (the cursor is smoothed)
constexpr int kFlyOverPasses = 120;   // into the turn round the board (12 s): the next frame is halfway along it
constexpr int kMaxLapPasses = 2000;   // from the game's end: the leaderboard, the presenter's line, the fade

using program_run_support::Check;
using program_run_support::MatchFrame;

// One pass of the program with remote 0 giving the sample. A tutorial hint is read, then answered with the
// d-pad and A.
void RemotePass(const Host::Wpad::Sample& sample) {
    static int hintPasses = 0;
    Host::Wpad::Sample sent = sample;
    if (VantorFEng::IsPackagePushed(cFeTutorialSmallScalableDialog::kPackage)) {
        ++hintPasses;
        sent = Host::Wpad::Sample{};
        sent.dpdValid = 0;
        sent.buttons = hintPasses % kPopupReadPasses == kPopupReadPasses - 6   ? WPAD_BUTTON_DOWN
                       : hintPasses % kPopupReadPasses == kPopupReadPasses - 2 ? WPAD_BUTTON_A
                                                                               : 0;
    } else {
        hintPasses = 0;
    }
    Host::Wpad::PushSample(0, sent);
    program_run_support::Step();
}

void Buttons(std::uint16_t buttons) {
    Host::Wpad::Sample sample;
    sample.dpdValid = 0;  // pointing off the screen
    sample.buttons = buttons;
    RemotePass(sample);
}

// Plays remote 0's lines of a remote script to their end.
void Play(const std::string& script) {
    Vant::RemoteScript remote;
    std::string error;
    Check(remote.Parse(script, &error), "the remote's script: " + error);
    while (!remote.Done()) {
        RemotePass(remote.Next(0));
    }
}

std::string Pointing(float x, float y) {
    return " pointer " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

// The d-pad puts the screen in d-pad mode, which makes its first button current; A presses it.
void AnswerWithDpad() {
    Play("0 2 DOWN\n0 4 -\n0 1 A\n0 4 -\n");
}

// Where the remote points for the board camera's ray to pass through the world point. False when the
// point is behind the camera or off the screen.
bool PointerAt(const cVector& world, float& x, float& y) {
    const cCamera& camera = gVnGameSceneBoard.GetView().mCam;
    cVector eye;
    cVector topLeft;
    cVector topRight;
    cVector bottomRight;
    cVector bottomLeft;
    camera.GetViewcone(eye, topLeft, topRight, bottomRight, bottomLeft);
    const cVector across = topLeft - topRight;
    const cVector down = bottomRight - topRight;
    const cVector normal = across * down;
    const cVector to = world - camera.mPos;
    if (to.Dot(normal) == 0.0f) {
        return false;
    }
    const float scale = topRight.Dot(normal) / to.Dot(normal);
    const cVector onCone = to * scale - topRight;
    const cVector acrossSide = down * normal;
    const cVector downSide = across * normal;
    const float u = onCone.Dot(acrossSide) / across.Dot(acrossSide);
    const float v = onCone.Dot(downSide) / down.Dot(downSide);
    x = 2.0f * u - 1.0f;
    y = 2.0f * v - 1.0f;
    return scale > 0.0f && x > -1.0f && x < 1.0f && y > -1.0f && y < 1.0f;
}

bool BoardQuestionUp() {
    return VantorFEng::IsPackagePushed(cFeSmallScalableDialog::kPackage) &&
           (!Vant::gVNGameSceneMessageBox.m_ShowingReminder || gVnGameSceneBoard.IsModalDialogUp());
}

bool PersonPicksDie() {
    return gpBoardSelections != nullptr && gpBoardSelections->IsDieSelectionActive() &&
           PlayerIdOf(gVNGameSceneRegionSelection.GetSelectingPlayer()) == kHuman;
}

bool PersonPicksSquare() {
    if (gpBoardSelections == nullptr || !gpBoardSelections->IsTileSelectionActive() ||
        PlayerIdOf(gVNGameSceneRegionSelection.GetSelectingPlayer()) != kHuman || BoardQuestionUp() ||
        !gVNCameraSystem.IsIdle()) {
        return false;
    }
    const auto& boxes = gVNGameSceneRegionSelection.Regions();
    return std::any_of(boxes.begin(), boxes.end(), [](const SelectRegion& box) {
        const auto* entry = static_cast<const cVNGameSceneTileSelection::sTileData*>(box.pUserData);
        return entry != nullptr && entry->bSelectable;
    });
}

// Points at the world point, lets the cursor settle and, while the pick still asks, presses A there.
void PointAndPress(const cVector& world, const std::function<bool()>& stillAsked) {
    float x = 0.0f;
    float y = 0.0f;
    if (!PointerAt(world, x, y)) {
        return;
    }
    Play("0 " + std::to_string(kPointerSettle) + " -" + Pointing(x, y));
    if (stillAsked()) {
        Play("0 1 A" + Pointing(x, y) + "0 2 -" + Pointing(x, y));
    }
}

void PickDie() {
    for (std::int32_t i = 0; i < cDieSelectionAction::kNumDice; ++i) {
        cVNBoardDie& die = gVnGameSceneBoard.GetDie(i);
        float x = 0.0f;
        float y = 0.0f;
        if (die.m_pEntity != nullptr && die.m_State == cVNBoardDie::DIESTATE_SELECTION && IsDieOffered(die) &&
            PointerAt(die.m_pEntity->WorldMatrix().GetAxisW(), x, y)) {
            PointAndPress(die.m_pEntity->WorldMatrix().GetAxisW(), PersonPicksDie);
            return;
        }
    }
}

std::set<std::int32_t> gChosenSquares;

void PickSquare() {
    for (const SelectRegion& box : gVNGameSceneRegionSelection.Regions()) {
        const auto* entry = static_cast<const cVNGameSceneTileSelection::sTileData*>(box.pUserData);
        float x = 0.0f;
        float y = 0.0f;
        if (entry != nullptr && entry->bSelectable && !gChosenSquares.contains(entry->pTile->GetIndex()) &&
            PointerAt(box.Mat.GetAxisW(), x, y)) {
            PointAndPress(box.Mat.GetAxisW(), PersonPicksSquare);
            gChosenSquares.insert(entry->pTile->GetIndex());
            return;
        }
    }
}

// The running mini-game: its screens answered with A, the person's runner jumping every few frames.
void PlayMiniGame() {
    Vant::MiniGameScreenPresser presser;
    for (int pass = 0; pass < kMaxPasses && gMiniGameManager.CurrentGame() != nullptr; ++pass) {
        const auto* game = dynamic_cast<const cMiniGameFramework*>(gMiniGameManager.CurrentGame());
        const bool loaded = game != nullptr && gMiniGameManager.mbIsMiniGameLoaded && !Vant::MiniGameLoading(*game);
        std::uint16_t buttons = loaded ? presser.Buttons(*game) : 0;
        if (loaded && game->meMiniGameFrameworkState == eMiniGameFrameworkState_Update && (pass / 3) % 2 == 1) {
            buttons = WPAD_BUTTON_A;
        }
        Buttons(buttons);
        if (!loaded) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

bool ScreenAwaitsTheRemote() {
    return VantorFEng::IsPackagePushed(cFeGetReadyToPlay::kPackage) || BoardQuestionUp() ||
           VantorFEng::IsPackagePushed(cFeQVEditionLeaderboardKPW::kPackage);
}

void BoardPass(int& waiting) {
    waiting = ScreenAwaitsTheRemote() ? waiting + 1 : 0;
    if (waiting == kPopupReadPasses) {
        AnswerWithDpad();
        waiting = 0;
        return;
    }
    Buttons(0);
}

bool FlyingOver() {
    const cVNCameraSystem::CameraInfo& camera = gVNCameraSystem.Current();
    // The same path first carries the swing before the presenter's line; the turn is built after the fade.
    const bool built = gEndGameAction.mState == cEndGameAction::ENDGAME_FADE_UP_TO_FLYBY ||
                       gEndGameAction.mState == cEndGameAction::ENDGAME_FLYBY;
    return built && camera.state == cVNCameraSystem::CameraInfo::INTRO &&
           camera.pIntroOutroCameraTransition == &gEndGameAction.mAnimCam;
}

[[noreturn]] void PlayToTheLapOfHonour() {
    Vant::cVNQPGameState* const state = &program_run_support::StartQuickPlay(kMode, kSeed, kRotation, kHuman);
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
        if (!gpBoardSelections->IsTileSelectionActive()) {
            gChosenSquares.clear();
        }
        if (PersonPicksSquare()) {
            program_run_support::Idle(kPointerSettle);
            PickSquare();
            continue;
        }
        BoardPass(waiting);
    }
    Check(state->GetCurrentState() == Vant::eVNQP_EndGame, "the game's end");
    Check(state->GetWealthiestPlayer() == kHuman, "the person the richest");

    // The leaderboard is answered; the lap of honour follows its wipe.
    int flying = 0;
    bool seen = false;
    for (int pass = 0; pass < kMaxLapPasses && !seen; ++pass) {
        flying = FlyingOver() ? flying + 1 : 0;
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
