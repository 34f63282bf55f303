/*
 * Drives a running quick-play game as its person would, feeding remote 0 one sample a pass and
 * stepping the program after each. Scripts and plain button states alike go through RemotePass,
 * which takes the remote over while a tutorial hint is up. A die's or square's world position is
 * turned into a pointer position through the board camera, and a pick settles the pointer there
 * before pressing A. The predicates read the game's own selection state, so callers wait on them
 * before picking. Chosen squares are remembered from call to call until ForgetSquaresUnlessPicking
 * finds no tile selection running.
 */
#include "tests/e2e/quick_play_person_support.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "framework/modules/camera.h"
#include "frontend/screens/hud/leaderboard.h"
#include "frontend/screens/menus/round_start.h"
#include "frontend/screens/small_scalable_dialog.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/camera/camera_system.h"
#include "game/scene/dice/die.h"
#include "game/scene/dice/die_entity.h"
#include "game/scene/message/message_box.h"
#include "game/scene/selection/board_selections.h"
#include "game/scene/selection/region_selection.h"
#include "game/scene/selection/selection_actions.h"
#include "game/scene/selection/tile_selection.h"
#include "programs/play/minigame_engine.h"
#include "programs/play/remote_script.h"
#include "tests/e2e/program_run_support.h"

namespace quick_play_person {
namespace {

std::string Pointing(float x, float y) {
    return " pointer " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

// Points at the world point, lets the cursor settle and, while the pick still asks, presses A there: whether
// the pointer was over a region when A went down.
Press PointAndPress(const cVector& world, const std::function<bool()>& stillAsked) {
    float x = 0.0f;
    float y = 0.0f;
    if (!PointerAt(world, x, y)) {
        return Press::kNotMade;
    }
    Play("0 " + std::to_string(kPointerSettle) + " -" + Pointing(x, y));
    // Settling steps the program, so the pick may have closed since the caller looked.
    if (!stillAsked()) {
        return Press::kNotMade;  // the last square chosen already: the confirmation is coming up
    }
    // Read before the press, whose own passes can change or end the selection.
    const bool over = gVNGameSceneRegionSelection.HasValidSelectedRegion();
    Play("0 1 A" + Pointing(x, y) + "0 2 -" + Pointing(x, y));
    return over ? Press::kOnRegion : Press::kOffRegion;
}

// The squares chosen in the running pick.
std::set<std::int32_t> gChosenSquares;

// Tutorial hints are left out because RemotePass answers those itself.
bool ScreenAwaitsTheRemote() {
    return VantorFEng::IsPackagePushed(cFeGetReadyToPlay::kPackage) || BoardQuestionUp() ||
           VantorFEng::IsPackagePushed(cFeQVEditionLeaderboardKPW::kPackage);
}

}  // namespace

// A tutorial hint is read, then answered with the d-pad and A (again, should a press land before the hint
// listens).
void RemotePass(const Host::Wpad::Sample& sample) {
    static int hintPasses = 0;
    Host::Wpad::Sample sent = sample;
    if (VantorFEng::IsPackagePushed(cFeTutorialSmallScalableDialog::kPackage)) {
        ++hintPasses;
        // The caller's sample is dropped, not delayed: script passes that fall under a hint are
        // used up without reaching the game.
        sent = Host::Wpad::Sample{};
        sent.dpdValid = 0;
        // Down goes out for one pass, then three passes with nothing held, then A for one; the
        // remainder repeats this every kPopupReadPasses while the hint stays up.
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

void Play(const std::string& script) {
    Vant::RemoteScript remote;
    std::string error;
    program_run_support::Check(remote.Parse(script, &error), "the remote's script: " + error);
    while (!remote.Done()) {
        RemotePass(remote.Next(0));
    }
}

// The empty passes release each button before the next press. The screen must already be
// listening, as nothing here waits for it or repeats the press.
void AnswerWithDpad() {
    Play("0 2 DOWN\n0 4 -\n0 1 A\n0 4 -\n");
}

// The pick's view cone inverted.
bool PointerAt(const cVector& world, float& x, float& y) {
    const cCamera& camera = gVnGameSceneBoard.GetView().mCam;
    cVector eye;
    cVector topLeft;
    cVector topRight;
    cVector bottomRight;
    cVector bottomLeft;
    camera.GetViewcone(eye, topLeft, topRight, bottomRight, bottomLeft);
    // Two edges of the view's far rectangle, both from the topRight corner; their cross product is
    // the normal of its plane.
    const cVector across = topLeft - topRight;
    const cVector down = bottomRight - topRight;
    const cVector normal = across * down;
    const cVector to = world - camera.mPos;
    if (to.Dot(normal) == 0.0f) {
        return false;
    }
    // Stretches the ray from the camera until it meets the rectangle's plane; the corners are
    // taken as relative to the camera, like the ray.
    const float scale = topRight.Dot(normal) / to.Dot(normal);
    const cVector onCone = to * scale - topRight;
    // Each side vector is perpendicular to the other edge, so its dot product leaves only the
    // share along one edge, even if the edges are not square to each other.
    const cVector acrossSide = down * normal;
    const cVector downSide = across * normal;
    const float u = onCone.Dot(acrossSide) / across.Dot(acrossSide);
    const float v = onCone.Dot(downSide) / down.Dot(downSide);
    // Maps 0..1 along an edge to -1..1, so u = 0.25 gives x = -0.5; the topRight corner itself is
    // (-1, -1).
    x = 2.0f * u - 1.0f;
    y = 2.0f * v - 1.0f;
    // A scale of zero or less means the point is not in front of the camera, though its projection
    // could still land inside the range.
    return scale > 0.0f && x > -1.0f && x < 1.0f && y > -1.0f && y < 1.0f;
}

// A dialog showing just a reminder is no question, unless a modal dialog is up as well.
bool BoardQuestionUp() {
    return VantorFEng::IsPackagePushed(cFeSmallScalableDialog::kPackage) &&
           (!Vant::gVNGameSceneMessageBox.m_ShowingReminder || gVnGameSceneBoard.IsModalDialogUp());
}

bool PersonPicksDie() {
    return gpBoardSelections != nullptr && gpBoardSelections->IsDieSelectionActive() &&
           PlayerIdOf(gVNGameSceneRegionSelection.GetSelectingPlayer()) == kPerson;
}

// The camera must be at rest, since PointerAt works from its current view and a moving one would
// carry the square away from the pointer.
bool PersonPicksSquare() {
    if (gpBoardSelections == nullptr || !gpBoardSelections->IsTileSelectionActive() ||
        PlayerIdOf(gVNGameSceneRegionSelection.GetSelectingPlayer()) != kPerson || BoardQuestionUp() ||
        !gVNCameraSystem.IsIdle()) {
        return false;
    }
    const auto& boxes = gVNGameSceneRegionSelection.Regions();
    return std::any_of(boxes.begin(), boxes.end(), [](const SelectRegion& box) {
        const auto* entry = static_cast<const cVNGameSceneTileSelection::sTileData*>(box.pUserData);
        return entry != nullptr && entry->bSelectable;
    });
}

bool PickDie() {
    for (std::int32_t i = 0; i < cDieSelectionAction::kNumDice; ++i) {
        cVNBoardDie& die = gVnGameSceneBoard.GetDie(i);
        float x = 0.0f;
        float y = 0.0f;
        const bool onOffer = die.m_State == cVNBoardDie::DIESTATE_SELECTION;  // not taken by an earlier seat
        if (die.m_pEntity != nullptr && onOffer && IsDieOffered(die) &&
            PointerAt(die.m_pEntity->WorldMatrix().GetAxisW(), x, y)) {
            // One attempt a call: a miss returns false instead of trying the next die.
            return PointAndPress(die.m_pEntity->WorldMatrix().GetAxisW(), PersonPicksDie) == Press::kOnRegion;
        }
    }
    return false;
}

// Its box lies on the square, centred on it.
Press PickSquare() {
    for (const SelectRegion& box : gVNGameSceneRegionSelection.Regions()) {
        const auto* entry = static_cast<const cVNGameSceneTileSelection::sTileData*>(box.pUserData);
        float x = 0.0f;
        float y = 0.0f;
        if (entry != nullptr && entry->bSelectable && !gChosenSquares.contains(entry->pTile->GetIndex()) &&
            PointerAt(box.Mat.GetAxisW(), x, y)) {
            const Press press = PointAndPress(box.Mat.GetAxisW(), PersonPicksSquare);
            // Only a press on a region counts as chosen, so a missed square is tried again, while
            // a pick of several squares moves on to another each call.
            if (press == Press::kOnRegion) {
                gChosenSquares.insert(entry->pTile->GetIndex());
            }
            return press;
        }
    }
    return Press::kNotMade;
}

// Call between picks; otherwise a square chosen in one pick would be passed over in the next.
void ForgetSquaresUnlessPicking() {
    if (gpBoardSelections == nullptr || !gpBoardSelections->IsTileSelectionActive()) {
        gChosenSquares.clear();
    }
}

bool PlayMiniGame() {
    Vant::MiniGameScreenPresser presser;
    bool results = false;
    for (int pass = 0; pass < kMaxPasses && gMiniGameManager.CurrentGame() != nullptr; ++pass) {
        const auto* game = dynamic_cast<const cMiniGameFramework*>(gMiniGameManager.CurrentGame());
        const bool loaded = game != nullptr && gMiniGameManager.mbIsMiniGameLoaded && !Vant::MiniGameLoading(*game);
        // Latched, because the game leaves this state before it stops being current; success needs
        // both the results seen and the game gone.
        results = results || (loaded && game->meMiniGameFrameworkState == eMiniGameFrameworkState_WaitForExit);
        std::uint16_t buttons = loaded ? presser.Buttons(*game) : 0;
        // A alternates every three passes, up on 0-2, down on 3-5, up on 6-8, so the runner gets
        // fresh presses rather than one long hold.
        if (loaded && game->meMiniGameFrameworkState == eMiniGameFrameworkState_Update && (pass / 3) % 2 == 1) {
            buttons = WPAD_BUTTON_A;
        }
        Buttons(buttons);
        if (!loaded) {
            // Gives loading some real time, so the passes do not run out first.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return results && gMiniGameManager.CurrentGame() == nullptr;
}

void BoardPass(int& waiting) {
    // Counts consecutive passes with a screen up; the caller keeps the count between calls, and a
    // pass without a screen restarts it.
    waiting = ScreenAwaitsTheRemote() ? waiting + 1 : 0;
    if (waiting == kPopupReadPasses) {
        AnswerWithDpad();
        waiting = 0;
        return;
    }
    Buttons(0);
}

}  // namespace quick_play_person
