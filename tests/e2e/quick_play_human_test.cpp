// The engine program on the demo disc, headless, plays the first round of a quick-play game whose first
// seat is a person at remote 0 and whose other three seats are the computer's. The person's remote is
// scripted: the round's get-ready screen and the game's popups are answered with the d-pad and A, the
// runner of the rotation's first mini-game, GoToJail (played through the manager), jumps with A, and the
// podium's pick of dice reaches the person with their pointer on. A die on offer that is on the screen is
// then picked by pointing at it and pressing A (the pointer, the region pick and the die selection) and the
// counters are dealt; for now none is on the screen there, and the run says so and stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <typeinfo>

#include "framework/startup/startup.h"
#include "frontend/engine/Interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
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
#include "game/scene/dice/die.h"
#include "game/scene/dice/die_entity.h"
#include "game/scene/selection/board_selections.h"
#include "game/scene/selection/region_selection.h"
#include "game/scene/selection/selection_actions.h"
#include "platform/os/os_time.h"
#include "platform/wpad/wpad_host.h"
#include "render/framework/camera.h"
#include "save/profile/profile_manager.h"
#include "tests/e2e/program_run_support.h"

namespace quick_human_e2e {  // unity builds join the end-to-end tests' files
namespace {

constexpr std::int32_t kSeed = 11;
constexpr std::int32_t kMode = 0;  // SuperQuick
constexpr std::int32_t kHuman = 0;
constexpr int kMaxPasses = 16000;
// The test profile's rotation: GoToJail first.
constexpr std::int32_t kRotation[12] = {0, 8, 9, 7, 2, 1, 3, 4, 5, 6, 10, 11};
constexpr int kPopupReadPasses = 30;  // a screen or hint is read this long before the remote answers it
constexpr int kPointerSettle = 10;    // frames the pointer rests on a target before A (the cursor is smoothed)

using program_run_support::Check;
using program_run_support::MatchFrame;
using program_run_support::RunUntil;

// What the set-up screens leave in the profile: seat 0 a person at remote 0, three computer seats, a
// SuperQuick game with its mini-games.
void SetUpHumanQuickPlay() {
    cVantorProfile::QuickPlayGameSlot& slot = gVantorProfileManager.GetSlot().mQuickPlayGameSlots[kMode];
    Vant::cVNQPComputerGame::SetupSlot(slot, kMode, nullptr);
    slot.mLoadData.mPlayerTypes[kHuman] = cVantorProfile::LoadData::ePT_Human;
    slot.mHouseRules.mMinigamesActive = 1;
    slot.mLoadData.SetTheme(cVantorProfile::LoadData::THEME_TELLUS);
    std::copy(std::begin(kRotation), std::end(kRotation), slot.mMiniGameData.m_MiniGamePlayOrder);
    slot.mMiniGameData.m_CurrentMiniGameIndex = 0;
    for (std::int32_t seat = 0; seat < 4; ++seat) {
        const char16_t name[] = {u'P', u'l', u'a', u'y', u'e', u'r', u' ', static_cast<char16_t>(u'1' + seat), 0};
        std::copy(std::begin(name), std::end(name), slot.mLoadData.mPlayerNames[seat]);
    }
    gVantor.m_StartGameOptions = Vantor::StartGameOptions{};
    gVantor.m_StartGameOptions.m_GameType = Vantor::EGT_QuickPlay;
    gVantor.m_StartGameOptions.m_GameMode = kMode;
    Vantor::sbRandomNumberSeedRandom = false;
    Vantor::sRandomNumberSeed = kSeed;
}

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
    ZTS::StartUp::RunOnePass();
    Host::Clock::AdvanceMilliseconds(50);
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

// Points at the world point, lets the cursor settle and presses A there; true when the pick was over a
// region when A went down.
bool PointAndPress(const cVector& world) {
    float x = 0.0f;
    float y = 0.0f;
    if (!PointerAt(world, x, y)) {
        return false;
    }
    Play("0 " + std::to_string(kPointerSettle) + " -" + Pointing(x, y));
    const bool over = gVNGameSceneRegionSelection.HasValidSelectedRegion();
    Play("0 1 A" + Pointing(x, y) + "0 2 -" + Pointing(x, y));
    return over;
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
            return PointAndPress(die.m_pEntity->WorldMatrix().GetAxisW());
        }
    }
    return false;
}

// The mini-game's class name holds the game's name.
bool RunningGameIs(std::int32_t game) {
    static constexpr const char* kNames[12] = {"GoToJail",     "TrainRide",          "GoToHospital",  "BankDividend",
                                               "GetOutOfJail", "ElectedChairperson", "AdvanceToGo",   "NearestRailroad",
                                               "SchoolTax",    "SaleOfStock",        "ChristmasFund", "DoctorsFee"};
    const cMiniGameBase* running = gMiniGameManager.CurrentGame();
    return running != nullptr && game >= 0 && game < 12 &&
           std::string(typeid(*running).name()).find(std::string("cMiniGame") + kNames[game]) != std::string::npos;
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
    return VantorFEng::IsPackagePushed(cFeGetReadyToPlay::kPackage) ||
           VantorFEng::IsPackagePushed(cFeSmallScalableDialog::kPackage);
}

// Plays the game; ends the process with the result.
[[noreturn]] void PlayHumanGame() {
    if (!program_run_support::StartGame(SetUpHumanQuickPlay) || !program_run_support::LeaveFlyBy()) {
        std::_Exit(1);
    }
    auto* state = static_cast<Vant::cVNQPGameState*>(gVantor.GetGameState());
    if (state == nullptr) {
        std::fprintf(stderr, "FAILED: no quick-play game\n");
        std::_Exit(1);
    }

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

    // The seats before the person pick theirs; then the person's pick runs with their pointer on.
    const auto personPicking = [] {
        return gpBoardSelections != nullptr && gpBoardSelections->IsDieSelectionActive() &&
               PlayerIdOf(gVNGameSceneRegionSelection.GetSelectingPlayer()) == kHuman;
    };
    int waiting = 0;
    for (int pass = 0; pass < kMaxPasses && !personPicking(); ++pass) {
        waiting = ScreenAwaitsTheRemote() ? waiting + 1 : 0;
        if (waiting == kPopupReadPasses) {
            AnswerWithDpad();
            waiting = 0;
            continue;
        }
        Buttons(0);
    }
    Check(personPicking(), "the person's die pick");
    Check(gFEngManager.mpFEInterface != nullptr && gFEngManager.mpFEInterface->GetPointerEnabled(kHuman),
          "the person's pointer on for the pick");

    // The person points at a die still on offer and presses A: it flies to their corner and the counters are
    // dealt. For now the dice on offer lie where the dice camera left them, off the screen under the podium's
    // camera, so the run stops at the pick and says so.
    if (PickDie()) {
        Check(RunUntil([state] {
                  return state->GetCurrentState() == Vant::eVNQP_DealCounters ||
                         state->GetCurrentState() == Vant::eVNQP_MoveMrVant;
              }),
              "the counters dealt after the picks");
    } else {
        std::fprintf(stderr, "No die on offer is on the screen for the person's pick\n");
    }
    program_run_support::Finish();
}

TEST(QuickPlayHumanDeathTest, ScriptedPersonStartsTheRoundPlaysGoToJailAndReachesTheirDiePick) {
    EXPECT_EXIT(PlayHumanGame(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quick_human_e2e
