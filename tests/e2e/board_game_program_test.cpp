// The engine program on the demo disc, headless, plays a Classic game of four computer seats from a seed to
// its end: the game module loads the board's streams as it does once the set-up screens ask for the game,
// and the board module throws and zooms the dice, hops the tokens with their trails, bursts coins over a
// bought square and raises houses while the message box and the players' corners are drawn over the board. Chosen
// moments of the game are compared with golden pictures, and every roll (when it was thrown, how long its dice tumbled,
// what they showed) with a golden transcript, so that two runs of the seed are alike. A set's celebration is looked
// at halfway along the group's fly-over curve from the disc, and a set formed by a change of owners under its
// ring of light. The game is set up and asked for inside the program, not through the set-up screens: they
// seed a game from the clock and offer no seed, so a scripted set-up could not reach the seeded game whose
// rolls the transcript holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontend/engine/overlays/fade_screen.h"
#include "frontend/screens/small_scalable_dialog.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/vantor.h"
#include "game/scene/actions/action_manager.h"
#include "game/scene/actions/celebration_actions.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/camera/camera_system.h"
#include "game/scene/message/message_box.h"
#include "save/profile/profile_manager.h"
#include "tests/e2e/program_run_support.h"
#include "tests/support/golden.h"

namespace board_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

using namespace program_run_support;

constexpr std::int32_t kSeed = 11;
constexpr int kMaxPasses = 120000;
constexpr int kSetFlyOverPasses = 45;  // into a set's celebration: along the group's fly-over curve
constexpr int kRingPasses = 15;        // into a set's ring, formed by a change of owners: risen and widened

bool CelebratingSet() {
    for (std::int32_t slot = 0; slot < cVNActionManager::kSlots; ++slot) {
        if (dynamic_cast<const cVantorCelebrationAction*>(gVNActionManager.GetSlot(slot)) != nullptr) {
            return true;
        }
    }
    return false;
}

bool AnyTokenHopping() {
    for (std::int32_t token = 0; token < cVNGameSceneBoard::kNumTokens; ++token) {
        if (!gVnGameSceneBoard.IsTokenAtTarget(token)) {
            return true;
        }
    }
    return false;
}

std::int32_t StandingBuildings() {
    std::int32_t count = 0;
    for (std::int32_t tile = 0; tile < 40; ++tile) {
        const cVNGameSceneTile* square = gVnGameSceneBoard.GetSceneTile(tile);
        for (std::int32_t slot = 0; square != nullptr && slot < cVNGameSceneTile::kNumBuildingSlots; ++slot) {
            count += square->GetBuilding(slot).state == cVNGameSceneTile::Building::CREATED ? 1 : 0;
        }
    }
    return count;
}

std::int32_t MostBuiltSquare() {
    std::int32_t best = 0, most = 0;
    for (std::int32_t tile = 0; tile < 40; ++tile) {
        const cVNGameSceneTile* square = gVnGameSceneBoard.GetSceneTile(tile);
        std::int32_t count = 0;
        for (std::int32_t slot = 0; square != nullptr && slot < cVNGameSceneTile::kNumBuildingSlots; ++slot) {
            count += square->GetBuilding(slot).state == cVNGameSceneTile::Building::CREATED ? 1 : 0;
        }
        if (count > most) {
            best = tile;
            most = count;
        }
    }
    return best;
}

// The dice that still tumble on the board, as the board reads them: a bit a die.
std::uint32_t DiceRolling() {
    std::uint32_t rolling = 0;
    for (std::int32_t i = 0; i < cVNGameSceneBoard::kNumDice; ++i) {
        const cVNBoardDie& die = gVnGameSceneBoard.GetDie(i);
        if (die.m_pEntity != nullptr && !die.m_pEntity->IsOff() && die.m_State == cVNDie::DIESTATE_WORLD &&
            (die.m_pEntity->GetLinearVelocity().SquaredLength() > cVNBoardDie::kRestThreshold ||
             die.m_pEntity->GetAngularVelocity().SquaredLength() > cVNBoardDie::kRestThreshold)) {
            rolling |= 1u << i;
        }
    }
    return rolling;
}

// The values of the dice, in order ("die:value").
std::string Values(std::uint32_t dice) {
    std::string values;
    for (std::int32_t i = 0; i < cVNGameSceneBoard::kNumDice; ++i) {
        if ((dice >> i & 1u) != 0) {
            values += " " + std::to_string(i) + ":" + std::to_string(gVnGameSceneBoard.GetDie(i).GetResult());
        }
    }
    return values;
}

// A game message shown in the small dialog over the board, not the fly-by's prompt, a popup or a hint.
bool ShowingGameMessage() {
    return Vant::gVNGameSceneMessageBox.m_bPausedForMessage && FE::gFadeScreen.CurrentAlpha() == 0.0f &&
           cFeSmallScalableDialog::sm_DialogData.m_TitleBarType == TitleBarType::Default &&
           VantorFEng::IsPackagePushed(cFeSmallScalableDialog::kPackage) &&
           !VantorFEng::IsPackagePushed(cFeTutorialSmallScalableDialog::kPackage);
}

// Plays the game; ends the process with the result.
[[noreturn]] void PlayClassicGame() {
    using Seat = cVantorProfile::LoadData;
    if (!StartClassicGame(kSeed, {Seat::ePT_EasyAI, Seat::ePT_MediumAI, Seat::ePT_HardAI, Seat::ePT_MediumAI})) {
        std::_Exit(1);
    }
    Idle(40);
    MatchFrame("board_level");  // the fly-by, its prompt over the board
    if (!LeaveFlyBy()) {
        std::_Exit(1);
    }
    auto* state = static_cast<Vant::cVNCGameState*>(gVantor.GetGameState());
    Check(state != nullptr, "the game");
    if (state == nullptr) {
        std::_Exit(1);
    }

    bool zoomed = false, hopped = false, built = false, message = false, rested = false, burst = false;
    bool setShown = false, ringShown = false;
    int celebratingSet = 0, ringPasses = 0;
    std::string rolls;  // a line a roll: the pass it was thrown, the passes it tumbled, the faces it showed
    int rollStart = -1;
    std::uint32_t rolled = 0;  // the dice of the current roll
    int rollPasses = 0, rollCount = 0;
    int pass = 0;
    for (; pass < kMaxPasses && state->GetCurrentState() != Vant::eVNC_EndGame; ++pass) {
        const std::uint32_t rolling = DiceRolling();
        if (rolling != 0 && rollStart < 0) {
            rollStart = pass;
        }
        rolled |= rolling;
        if (rolling == 0 && rollStart >= 0) {
            rolls += std::to_string(rollStart) + " " + std::to_string(pass - rollStart) + Values(rolled) + "\n";
            rollPasses += pass - rollStart;
            ++rollCount;
            rollStart = -1;
            rolled = 0;
            if (!rested) {
                rested = true;
                MatchFrame("board_dice_at_rest");
            }
        }
        if (!zoomed && gVnGameSceneBoard.AreAllDiceStatesSet(0, cVNDie::DIESTATE_SELECTION, 2)) {
            zoomed = true;
            MatchFrame("board_dice_zoomed");
        }
        if (zoomed && !hopped && AnyTokenHopping()) {
            hopped = true;
            Idle(3);
            MatchFrame("board_token_hopping");
        }
        if (!burst && gVnGameSceneBoard.GetEffectArray(cVNGameSceneBoard::eFX_MoneyBurst).IsOn(0)) {
            // A square bought: its coins fly up.
            burst = true;
            Idle(8);
            MatchFrame("board_money_burst");
        }
        if (hopped && !message && ShowingGameMessage()) {
            message = true;
            Idle(10);  // faded in
            MatchFrame("board_message");
        }
        celebratingSet = CelebratingSet() ? celebratingSet + 1 : 0;
        if (!setShown && celebratingSet == kSetFlyOverPasses) {
            setShown = true;
            MatchFrame("board_set_flyover");
        }
        ringPasses = gVnGameSceneBoard.GetEffectArray(cVNGameSceneBoard::eFX_VantorFormed).IsOn(0) ? ringPasses + 1 : 0;
        if (!ringShown && ringPasses == kRingPasses) {
            ringShown = true;
            MatchFrame("board_set_ring");
        }
        if (!built && StandingBuildings() >= 3 && !AnyTokenHopping()) {
            // Classic games raise houses in the accounts, without a fly-over: the square's own camera shows
            // them.
            built = true;
            const std::string camera = "BoardCam" + std::to_string(MostBuiltSquare());
            Check(gVNCameraSystem.PushCamera(camera.c_str()), camera);
            Idle(4);
            MatchFrame("board_houses");
            gVNCameraSystem.PopCamera();
        }
        Pass();
    }
    Check(state->GetCurrentState() == Vant::eVNC_EndGame, "the game's end after " + std::to_string(pass) + " passes");
    Check(zoomed, "dice zoomed");
    Check(hopped, "a token hopping");
    Check(message, "a message shown");
    Check(built, "houses built");
    Check(rested, "dice at rest");
    Check(burst, "a money burst");
    Check(setShown, "a set celebrated");
    Check(ringShown, "a set's ring");
    Check(golden::Matches("tests/e2e/golden/board_dice_rolls.txt", rolls), "the rolls' transcript");
    std::fprintf(stderr, "%d rolls tumbled %d passes in all\n", rollCount, rollPasses);
    Finish();
}

TEST(BoardGameProgramDeathTest, FourComputerSeatsPlayAClassicGameOnTheBoard) {
    EXPECT_EXIT(PlayClassicGame(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace board_program_e2e
