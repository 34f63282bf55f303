// The engine program on the demo disc, headless, plays a quick-play game whose first seat is a person at
// remote 0 and whose other three seats are the computer's. The person's remote is scripted: the round
// screens, popups and leaderboard are answered with the d-pad and A, the runner of each round's mini-game
// (played through the manager) jumps with A, and the person picks a die on offer by pointing at it and
// pressing A (the pointer, the region pick and the die selection) before the counters are dealt. In the
// second round the rules ask the person for a square, picked the same way and confirmed; the game then goes
// on to its end, the person picking every square the rules ask for, one after another.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>

#include "framework/startup/startup.h"
#include "frontend/engine/Interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/hud/leaderboard.h"
#include "frontend/screens/menus/round_start.h"
#include "frontend/screens/small_scalable_dialog.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/play/minigame_engine.h"
#include "game/play/remote_script.h"
#include "game/rules/quickplay/qp_computer_game.h"
#include "game/rules/quickplay/qp_game_state.h"
#include "game/rules/vantor.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/camera/camera_system.h"
#include "game/scene/dice/die.h"
#include "game/scene/dice/die_entity.h"
#include "game/scene/message/message_box.h"
#include "game/scene/selection/board_selections.h"
#include "game/scene/selection/region_selection.h"
#include "game/scene/selection/selection_actions.h"
#include "game/scene/selection/tile_selection.h"
#include "platform/os/os_time.h"
#include "platform/wpad/wpad_host.h"
#include "render/framework/camera.h"
#include "save/profile/profile_manager.h"
#include "tests/e2e/program_run_support.h"

namespace quick_human_e2e {  // unity builds join the end-to-end tests' files
namespace {

// A seed whose second round asks the person for a square, picked and confirmed.
constexpr std::int32_t kSeed = 12;
constexpr std::int32_t kMode = 0;  // SuperQuick
constexpr std::int32_t kHuman = 0;
constexpr int kMaxPasses = 16000;
// The test profile's rotation: GoToJail first.
constexpr std::array<std::int32_t, 12> kRotation = {0, 8, 9, 7, 2, 1, 3, 4, 5, 6, 10, 11};
constexpr int kPopupReadPasses = 30;  // a screen or hint is read this long before the remote answers it
constexpr int kPointerSettle = 10;    // frames the pointer rests on a target before A (the cursor is smoothed)

using program_run_support::Check;
using program_run_support::MatchFrame;
using program_run_support::RunningGameIs;
using program_run_support::RunUntil;
using program_run_support::StartQuickPlay;

// One pass of the program with remote 0 giving the sample. A tutorial hint is read, then answered with the
// d-pad and A (again, should a press land before the hint listens).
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

// Where the remote points for the board camera's ray to pass through the world point: the pick's view cone
// inverted. False when the point is behind the camera or off the screen.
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

// A question or notice of the board waits for the remote (the reminder over a pick asks nothing).
bool BoardQuestionUp() {
    return VantorFEng::IsPackagePushed(cFeSmallScalableDialog::kPackage) &&
           (!Vant::gVNGameSceneMessageBox.m_ShowingReminder || gVnGameSceneBoard.IsModalDialogUp());
}

bool PersonPicksDie() {
    return gpBoardSelections != nullptr && gpBoardSelections->IsDieSelectionActive() &&
           PlayerIdOf(gVNGameSceneRegionSelection.GetSelectingPlayer()) == kHuman;
}

// The square pick has put its boxes out for the person (after the board's fade), some square is on offer
// and nothing else is asked.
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

enum class Press { kNotMade, kOnRegion, kOffRegion };

// Points at the world point, lets the cursor settle and, while the pick still asks, presses A there: whether
// the pointer was over a region when A went down.
Press PointAndPress(const cVector& world, const std::function<bool()>& stillAsked) {
    float x = 0.0f;
    float y = 0.0f;
    if (!PointerAt(world, x, y)) {
        return Press::kNotMade;
    }
    Play("0 " + std::to_string(kPointerSettle) + " -" + Pointing(x, y));
    if (!stillAsked()) {
        return Press::kNotMade;  // the last square chosen already: the confirmation is coming up
    }
    const bool over = gVNGameSceneRegionSelection.HasValidSelectedRegion();
    Play("0 1 A" + Pointing(x, y) + "0 2 -" + Pointing(x, y));
    return over ? Press::kOnRegion : Press::kOffRegion;
}

// The first offered die on the screen, pointed at and picked.
bool PickDie() {
    for (std::int32_t i = 0; i < cDieSelectionAction::kNumDice; ++i) {
        cVNBoardDie& die = gVnGameSceneBoard.GetDie(i);
        float x = 0.0f;
        float y = 0.0f;
        const bool onOffer = die.m_State == cVNBoardDie::DIESTATE_SELECTION;  // not taken by an earlier seat
        if (die.m_pEntity != nullptr && onOffer && IsDieOffered(die) &&
            PointerAt(die.m_pEntity->WorldMatrix().GetAxisW(), x, y)) {
            return PointAndPress(die.m_pEntity->WorldMatrix().GetAxisW(), PersonPicksDie) == Press::kOnRegion;
        }
    }
    return false;
}

// The squares chosen in the running pick (a pick of several squares takes each one once).
std::set<std::int32_t> gChosenSquares;

// A square the pick may choose and the person has not chosen in this pick yet, pointed at and picked: its
// box lies on the square, centred on it.
Press PickSquare() {
    std::set<std::int32_t>& chosen = gChosenSquares;
    for (const SelectRegion& box : gVNGameSceneRegionSelection.Regions()) {
        const auto* entry = static_cast<const cVNGameSceneTileSelection::sTileData*>(box.pUserData);
        float x = 0.0f;
        float y = 0.0f;
        if (entry != nullptr && entry->bSelectable && !chosen.contains(entry->pTile->GetIndex()) &&
            PointerAt(box.Mat.GetAxisW(), x, y)) {
            const Press press = PointAndPress(box.Mat.GetAxisW(), PersonPicksSquare);
            if (press == Press::kOnRegion) {
                chosen.insert(entry->pTile->GetIndex());
            }
            return press;
        }
    }
    return Press::kNotMade;
}

// The running mini-game played through the manager: the screens answered with A, the person's runner
// jumping every few frames. True when it reached its results and the manager let it go.
bool PlayMiniGame() {
    Vant::MiniGameScreenPresser presser;
    bool results = false;
    for (int pass = 0; pass < kMaxPasses && gMiniGameManager.CurrentGame() != nullptr; ++pass) {
        const auto* game = dynamic_cast<const cMiniGameFramework*>(gMiniGameManager.CurrentGame());
        const bool loaded = game != nullptr && gMiniGameManager.mbIsMiniGameLoaded && !Vant::MiniGameLoading(*game);
        results = results || (loaded && game->meMiniGameFrameworkState == eMiniGameFrameworkState_WaitForExit);
        std::uint16_t buttons = loaded ? presser.Buttons(*game) : 0;
        if (loaded && game->meMiniGameFrameworkState == eMiniGameFrameworkState_Update && (pass / 3) % 2 == 1) {
            buttons = WPAD_BUTTON_A;
        }
        Buttons(buttons);
        if (!loaded) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return results && gMiniGameManager.CurrentGame() == nullptr;
}

bool ScreenAwaitsTheRemote() {
    return VantorFEng::IsPackagePushed(cFeGetReadyToPlay::kPackage) || BoardQuestionUp() ||
           VantorFEng::IsPackagePushed(cFeQVEditionLeaderboardKPW::kPackage);
}

// One pass of the board with the remote idle, or, once a screen that awaits the remote has been read for
// long enough (waiting counts the passes), its answer with the d-pad and A.
void BoardPass(int& waiting) {
    waiting = ScreenAwaitsTheRemote() ? waiting + 1 : 0;
    if (waiting == kPopupReadPasses) {
        AnswerWithDpad();
        waiting = 0;
        return;
    }
    Buttons(0);
}

// Passes of the board until done.
bool RunBoardUntil(const std::function<bool()>& done, int passes = kMaxPasses) {
    int waiting = 0;
    for (int pass = 0; pass < passes && !done(); ++pass) {
        BoardPass(waiting);
    }
    return done();
}

// Plays the game; ends the process with the result.
[[noreturn]] void PlayHumanGame() {
    Vant::cVNQPGameState* const state = &StartQuickPlay(kMode, kSeed, kRotation, kHuman);

    // The first round's get-ready screen over the board; the d-pad makes its Start current, A presses it.
    Check(RunUntil([] { return VantorFEng::IsPackagePushed(cFeGetReadyToPlay::kPackage); }), "the round screen");
    program_run_support::Idle(kPopupReadPasses);
    MatchFrame("quick_human_round");
    Check(state->GetCurrentState() == Vant::eVNQP_BeginRound, "the round waits for the person's Start");
    AnswerWithDpad();
    Check(!VantorFEng::IsPackagePushed(cFeGetReadyToPlay::kPackage), "the round screen gone on the remote's A");
    Check(RunUntil([state] { return state->GetCurrentState() != Vant::eVNQP_BeginRound; }, 100),
          "the round begun by the remote");
    Check(RunUntil([state] { return state->GetCurrentState() == Vant::eVNQP_RollDice; }, 100), "the table's dice");
    program_run_support::Idle(10);
    MatchFrame("quick_human_roll");

    // The rotation's first game, GoToJail, played through the manager with the person's runner jumping.
    Check(RunUntil([] { return gMiniGameManager.CurrentGame() != nullptr; }), "the round's mini-game");
    Check(RunningGameIs(kRotation[0]), "the rotation's first game, GoToJail");
    Check(gVantor.m_State == Vantor::MINIGAMES, "the game module in its mini-game state");
    Check(PlayMiniGame(), "GoToJail played to its results");

    // Its places are the dice-pick order, the person's among them.
    Check(RunUntil([state] { return state->GetCurrentState() == Vant::eVNQP_PodiumResults; }), "the podium's state");
    const std::uint8_t* places = gMiniGameManager.GetManager().mau8ResultIndicesForPlayer;
    Check(places[kHuman] < 4 && state->m_iDicePickOrder[places[kHuman]] == kHuman, "the person picks in their place");

    // The seats before the person pick theirs; then the person's pick runs with their pointer on, the
    // dice on offer on the screen under the overhead camera.
    Check(RunBoardUntil(PersonPicksDie), "the person's die pick");
    Check(gFEngManager.mpFEInterface != nullptr && gFEngManager.mpFEInterface->GetPointerEnabled(kHuman),
          "the person's pointer on for the pick");
    program_run_support::Idle(10);
    MatchFrame("quick_human_pick");

    // The person points at a die still on offer and presses A; the seats after pick theirs and every
    // seat's counters are dealt.
    Check(PickDie(), "the person's die picked with the pointer");
    Check(RunBoardUntil([state] { return state->GetCurrentState() == Vant::eVNQP_MoveMrVant; }),
          "the counters dealt after the picks");
    program_run_support::Idle(8);  // the presenter's camera has taken over from the overhead one
    MatchFrame("quick_human_dealt");

    // The presenter walks the board, the leaderboard ends the round and the next begins; its game, the
    // rotation's second, is played through the manager with the person's remote. The person picks a die
    // again and, when the rules ask, a square.
    Check(RunBoardUntil([state] { return state->GetCurrentState() == Vant::eVNQP_BeginRound; }), "the second round");
    Check(RunBoardUntil([] { return gMiniGameManager.CurrentGame() != nullptr; }), "the second round's mini-game");
    Check(RunningGameIs(kRotation[1]), "the rotation's second game");
    Check(PlayMiniGame(), "the second game played to its results");
    Check(RunBoardUntil(PersonPicksDie), "the person's second die pick");
    Check(PickDie(), "the person's second die picked with the pointer");
    Check(RunBoardUntil(PersonPicksSquare), "the person's square pick");
    program_run_support::Idle(10);
    MatchFrame("quick_human_square");
    Check(PickSquare() == Press::kOnRegion, "a square picked with the pointer");

    // The rules ask the person to confirm the pick; the d-pad makes its first button, "yes", current.
    Check(RunBoardUntil(BoardQuestionUp, 200), "the pick's confirmation");
    program_run_support::Idle(kPopupReadPasses);
    MatchFrame("quick_human_confirm");
    AnswerWithDpad();
    Check(RunBoardUntil([] { return !gpBoardSelections->IsTileSelectionActive(); }, 400),
          "the square pick closed by the confirmation");

    // The rest of the game: each round's mini-game played, the person's dice and squares picked with the
    // pointer and every screen answered with the remote, until the game ends.
    std::size_t played = 2;
    const std::int32_t rounds = state->GetNumRoundsInGame();
    int waiting = 0;
    int missedPicks = 0;
    for (int pass = 0; pass < 40 * kMaxPasses && state->GetCurrentState() != Vant::eVNQP_EndGame; ++pass) {
        if (gMiniGameManager.CurrentGame() != nullptr) {
            const std::string round = "round " + std::to_string(played + 1);
            Check(RunningGameIs(kRotation[played % kRotation.size()]), round + ": the rotation's game");
            ++played;
            Check(PlayMiniGame(), round + ": its mini-game played to its results");
            continue;
        }
        if (PersonPicksDie()) {
            program_run_support::Idle(kPointerSettle);
            Check(PickDie(), "a later die picked with the pointer");
            continue;
        }
        if (!gpBoardSelections->IsTileSelectionActive()) {
            gChosenSquares.clear();
        }
        if (PersonPicksSquare()) {
            program_run_support::Idle(kPointerSettle);
            missedPicks += PickSquare() == Press::kOffRegion ? 1 : 0;
            continue;
        }
        BoardPass(waiting);
    }
    Check(missedPicks == 0, std::to_string(missedPicks) + " presses that missed the squares");
    Check(state->GetCurrentState() == Vant::eVNQP_EndGame, "the game's end");
    program_run_support::Idle(kPopupReadPasses);
    MatchFrame("quick_human_end");
    Check(static_cast<std::int32_t>(played) == rounds,
          std::to_string(played) + " mini-games in " + std::to_string(rounds) + " rounds");
    program_run_support::Finish();
}

TEST(QuickPlayHumanDeathTest, ScriptedPersonPicksDiceAndASquareWithThePointer) {
    EXPECT_EXIT(PlayHumanGame(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quick_human_e2e
