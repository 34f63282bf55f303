// The engine program on the demo disc, headless, plays a quick-play game whose first seat is a person at
// remote 0 and whose other three seats are the computer's. The person's remote is scripted: the round
// screens, popups and leaderboard are answered with the d-pad and A, the runner of each round's mini-game
// (played through the manager) jumps with A, and the person picks a die on offer by pointing at it and
// pressing A (the pointer, the region pick and the die selection) before the counters are dealt. In the
// second round the rules ask the person for a square, picked the same way and confirmed; the game then goes
// on to its end, the person picking every square the rules ask for, one after another.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/game/game_audio_services.h"
#include "frontend/engine/Interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/menus/round_start.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/rules/quickplay/qp_game_state.h"
#include "game/rules/vantor.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/dice/die.h"
#include "game/scene/dice/die_entity.h"
#include "game/scene/selection/board_selections.h"
#include "tests/e2e/program_run_support.h"
#include "tests/e2e/quick_play_person_support.h"

namespace quick_human_e2e {  // unity builds join the end-to-end tests' files
namespace {

// A line of the presenter's streams through the audio runtime.
bool PresenterSpeaking() {
    std::int32_t time = 0;
    iGameAudioServices* audio = Service<iGameAudioServices>::Get();
    return audio != nullptr && audio->SpeechStreamTime(time);
}

// A seed whose second round asks the person for a square, picked and confirmed.
constexpr std::int32_t kSeed = 12;
constexpr std::int32_t kMode = 0;  // SuperQuick
// The test profile's rotation: GoToJail first.
constexpr std::array<std::int32_t, 12> kRotation = {0, 8, 9, 7, 2, 1, 3, 4, 5, 6, 10, 11};

using program_run_support::Check;
using program_run_support::MatchFrame;
using program_run_support::RunningGameIs;
using program_run_support::RunUntil;
using program_run_support::StartQuickPlay;
using namespace quick_play_person;

// A picked die flying to the side of the screen with more than a pass of its flight to go (it moves a
// unit a pass).
bool DieWellOnItsWay() {
    for (std::int32_t i = 0; i < cVNGameSceneBoard::kNumDice; ++i) {
        const cVNBoardDie& die = gVnGameSceneBoard.GetDie(i);
        if (die.m_pEntity != nullptr && die.m_State == cVNBoardDie::DIESTATE_FLYING_TO_SIDE &&
            (die.m_Target - die.m_pEntity->WorldMatrix().GetAxisW()).SquaredLength() > 9.0f) {
            return true;
        }
    }
    return false;
}

// Plays the game; ends the process with the result.
[[noreturn]] void PlayHumanGame() {
    Vant::cVNQPGameState* const state = &StartQuickPlay(kMode, kSeed, kRotation, kPerson);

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
    Check(places[kPerson] < 4 && state->m_iDicePickOrder[places[kPerson]] == kPerson,
          "the person picks in their place");

    // The seats before the person pick theirs, each picked die glowing gold as it flies to the side; then
    // the person's pick runs with their pointer on, the dice on offer on the screen under the overhead camera.
    Check(RunBoardUntil([] { return DieWellOnItsWay() || PersonPicksDie(); }), "a picked die's flight");
    Check(DieWellOnItsWay(), "a die picked before the person's flying to the side");
    MatchFrame("quick_human_die_flying");
    Check(RunBoardUntil(PersonPicksDie), "the person's die pick");
    Check(gFEngManager.mpFEInterface != nullptr && gFEngManager.mpFEInterface->GetPointerEnabled(kPerson),
          "the person's pointer on for the pick");
    program_run_support::Idle(10);
    MatchFrame("quick_human_pick");

    // The person points at a die still on offer and presses A; the seats after pick theirs and every
    // seat's counters are dealt.
    Check(PickDie(), "the person's die picked with the pointer");
    Check(RunBoardUntil([state] { return state->GetCurrentState() == Vant::eVNQP_MoveMrVant; }),
          "the counters dealt after the picks");
    program_run_support::Idle(12);  // the presenter's camera has taken over from the overhead one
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
        ForgetSquaresUnlessPicking();
        if (PersonPicksSquare()) {
            program_run_support::Idle(kPointerSettle);
            missedPicks += PickSquare() == Press::kOffRegion ? 1 : 0;
            continue;
        }
        BoardPass(waiting);
    }
    Check(missedPicks == 0, std::to_string(missedPicks) + " presses that missed the squares");
    Check(state->GetCurrentState() == Vant::eVNQP_EndGame, "the game's end");
    // The presenter's lines over the results hold their button back until they have been heard out; the next
    // starts a little after the one before ends.
    int quiet = 0;
    Check(RunUntil([&quiet] { return (quiet = PresenterSpeaking() ? 0 : quiet + 1) >= 20; }, 600),
          "the presenter's lines over the results heard out");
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
