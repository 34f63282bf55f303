// The engine program on the demo disc, headless, plays a Classic game of four computer seats from a seed to
// its end: the game module loads the board's streams as it does once the set-up screens ask for the game,
// and the board module throws and zooms the dice, hops the tokens and raises houses while the message box
// shows the game's messages.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/startup/startup.h"
#include "frontend/screens/boot/opening_splash.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/ai/classic_computer_game.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/tests/rules_test_board.h"
#include "game/rules/vantor.h"
#include "game/scene/actions/action_manager.h"
#include "game/scene/actions/presentation_actions.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/message/message_box.h"
#include "platform/os/os_time.h"
#include "save/profile/profile_manager.h"

namespace board_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

constexpr std::int32_t kSeed = 11;
constexpr int kMaxPasses = 120000;

int gFailures = 0;
void Check(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: board game in the program: %s\n", what.c_str());
        ++gFailures;
    }
}

// One pass of the program's loop: one simulation step of the game clock.
void Pass() {
    ZTS::StartUp::RunOnePass();
    Host::Clock::AdvanceMilliseconds(50);
}

// Runs passes until the condition holds (the disc reads on its own thread); false when it never does.
bool RunUntil(const std::function<bool()>& done, int passes) {
    for (int pass = 0; pass < passes && !done(); ++pass) {
        Pass();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

std::string ReadDemo(const char* name) {
    std::ifstream in(std::string("data/demo/") + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the set-up screens leave in the profile for this game: four computer seats on the main board.
void SetUpFourComputerSeats() {
    cVantorProfile::ClassicGameSlot& slot = gVantorProfileManager.GetSlot().mClassicGameSlot;
    const std::int32_t levels[4] = {cVantorProfile::LoadData::ePT_EasyAI, cVantorProfile::LoadData::ePT_MediumAI,
                                    cVantorProfile::LoadData::ePT_HardAI, cVantorProfile::LoadData::ePT_MediumAI};
    Vant::cVNCComputerGame::SetupSlot(slot, 4, levels, cVantorProfile::LoadData::THEME_TELLUS);
    // The demo disc's property values are priced as the other boards' are, so are the game's sums.
    slot.mHouseRules.SetDefaults(cVantorProfile::LoadData::THEME_CLASSIC);
    for (cVNBoardSaveData::cPlayerInfo& player : slot.mSaveData.m_pPlayers) {
        player.m_Money = slot.mHouseRules.mStartCash;
    }
    gVantor.m_StartGameOptions = Vantor::StartGameOptions{};
    Vantor::sbRandomNumberSeedRandom = false;
    Vantor::sRandomNumberSeed = kSeed;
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

// Plays the game; ends the process with the result.
[[noreturn]] void PlayClassicGame() {
    std::vector<std::string> words = {"vantor", "-NoStrap"};
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    Host::Clock::SetMode(Host::Clock::Mode::Simulated);
    const rules_test::ScopedValuesTable values(ReadDemo("property_values.csv"));
    ZTS::StartUp::Main(static_cast<int>(argv.size()), argv.data());

    // The language selection hands over to the front end, whose boot screens lead to the title. The set-up
    // screens take their leave before the game is asked for; the title goes the same way here.
    const char* title = cFeOpeningSplashKPW::kPackage;
    Check(RunUntil([title] { return VantorFEng::IsPackagePushed(title); }, 4000), "the title");
    VantorFEng::PopPackage(title);
    Check(RunUntil([title] { return !VantorFEng::IsPackagePushed(title); }, 100), "the title gone");
    SetUpFourComputerSeats();
    gVantor.LoadGame();
    Check(RunUntil([] { return gVantor.m_State == Vantor::GAME_INTRO; }, 4000), "the board's streams");
    // Nobody holds Start over the opening fly-by: the test ends it as the fade after a press does.
    const auto flyBy = [] { return dynamic_cast<cFlyByAction*>(gVNActionManager.GetSlot(0)); };
    Check(RunUntil([&flyBy] { return flyBy() != nullptr; }, 4000), "the fly-by");
    if (cFlyByAction* action = flyBy()) {
        action->Trigger();
    }
    Check(RunUntil([] { return gVantor.m_State == Vantor::IN_GAME; }, 400), "in game after the fly-by");
    auto* state = static_cast<Vant::cVNCGameState*>(gVantor.GetGameState());
    Check(state != nullptr, "the game");
    if (state == nullptr) {
        std::_Exit(1);
    }

    bool zoomed = false, hopped = false, built = false, message = false;
    int pass = 0;
    for (; pass < kMaxPasses && state->GetCurrentState() != Vant::eVNC_EndGame; ++pass) {
        if (!zoomed && gVnGameSceneBoard.AreAllDiceStatesSet(0, cVNDie::DIESTATE_SELECTION, 2)) {
            zoomed = true;
        }
        if (zoomed && !hopped && AnyTokenHopping()) {
            hopped = true;
        }
        if (hopped && !message && Vant::gVNGameSceneMessageBox.m_bShowingDialog) {
            message = true;
        }
        if (!built && StandingBuildings() >= 3 && !AnyTokenHopping()) {
            built = true;
        }
        Pass();
    }
    Check(state->GetCurrentState() == Vant::eVNC_EndGame, "the game's end after " + std::to_string(pass) + " passes");
    Check(zoomed, "dice zoomed");
    Check(hopped, "a token hopping");
    Check(message, "a message shown");
    Check(built, "houses built");
    std::_Exit(gFailures == 0 ? 0 : 1);
}

TEST(BoardGameProgramDeathTest, FourComputerSeatsPlayAClassicGameOnTheBoard) {
    EXPECT_EXIT(PlayClassicGame(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace board_program_e2e
