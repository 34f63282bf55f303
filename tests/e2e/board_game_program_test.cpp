// The engine program on the demo disc, headless, plays a Classic game of four computer seats from a seed to
// its end: the game module loads the board's streams as it does once the set-up screens ask for the game,
// and the board module throws and zooms the dice, hops the tokens and raises houses while the message box
// shows the game's messages. The streamed board and chosen moments of the game are compared with golden
// pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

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
#include "input/input_manager.h"
#include "platform/gx/frame_capture.h"
#include "platform/gx/png_image.h"
#include "platform/os/os_time.h"
#include "platform/wpad/wpad_host.h"
#include "render/shader/scene.h"
#include "save/profile/profile_manager.h"
#include "tests/e2e/autosave_warning.h"
#include "tests/support/golden_picture.h"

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

// One pass of the program's loop: one simulation step of the game clock, remote 0 holding the buttons.
void Pass(std::uint16_t buttons = 0) {
    Host::Wpad::Sample sample;
    sample.buttons = buttons;
    sample.dpdValid = 0;  // pointing off the screen
    Host::Wpad::PushSample(0, sample);
    ZTS::StartUp::RunOnePass();
    Host::Clock::AdvanceMilliseconds(50);
}

void Idle(int passes) {
    for (int i = 0; i < passes; ++i) {
        Pass();
    }
}

// The frame of the next pass, compared with the golden picture of that name.
void MatchFrame(const char* golden) {
    const std::filesystem::path frames = std::filesystem::temp_directory_path() / "board_program_frames";
    Check(Host::StartFrameCapture(frames.string(), 1), "frame capture");
    Pass();
    const std::uint32_t written = Host::WrittenFrames();
    Host::StopFrameCapture();
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06u.png", written > 0 ? written - 1 : 0);
    Host::GXPicture picture;
    Check(written > 0 && Host::ReadPng((frames / name).string(), picture), golden);
    const testing::AssertionResult same = golden::MatchesPicture("tests/e2e/golden", golden, picture);
    if (!same) {
        std::fprintf(stderr, "%s\n", same.message());
    }
    Check(static_cast<bool>(same), golden);
    std::filesystem::remove_all(frames);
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
    const std::filesystem::path save =
        std::filesystem::temp_directory_path() / ("vantor-board-save-" + std::to_string(::getpid()));
    std::vector<std::string> words = {"vantor", "-NoStrap", "-saveroot=" + save.string()};
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    Host::Clock::SetMode(Host::Clock::Mode::Simulated);
    Scene::s_AntiAlias = Scene::ANTIALIAS_NONE;  // the host rasteriser draws single-sampled frames
    Host::Wpad::Connect(0, WPAD_DEV_CORE);       // plugged in before the game listens
    const rules_test::ScopedValuesTable values(ReadDemo("property_values.csv"));
    ZTS::StartUp::Main(static_cast<int>(argv.size()), argv.data());

    // The language selection hands over to the front end, whose boot screens lead to the title. The set-up
    // screens take their leave before the game is asked for; the title goes the same way here.
    const char* title = cFeOpeningSplashKPW::kPackage;
    Check(e2e_autosave_warning::Accept([] { Pass(); }), "the autosave warning");
    Check(RunUntil([title] { return VantorFEng::IsPackagePushed(title); }, 4000), "the title");
    VantorFEng::PopPackage(title);
    Check(RunUntil([title] { return !VantorFEng::IsPackagePushed(title); }, 100), "the title gone");
    SetUpFourComputerSeats();
    gVantor.LoadGame();
    Check(RunUntil([] { return gVantor.m_State == Vantor::GAME_INTRO; }, 4000), "the board's streams");
    // The opening fly-by circles the streamed board until the first player's remote presses Start.
    const auto flyBy = [] { return dynamic_cast<cFlyByAction*>(gVNActionManager.GetSlot(0)); };
    Check(RunUntil([&flyBy] { return flyBy() != nullptr; }, 4000), "the fly-by");
    InputManager::SetPlayerControllerIndex(0, 0);  // as the remotes' screen leaves it
    Idle(40);
    MatchFrame("board_level");
    Pass(WPAD_BUTTON_A);  // the menus' Start
    Pass();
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
            MatchFrame("board_dice_zoomed");
        }
        if (zoomed && !hopped && AnyTokenHopping()) {
            hopped = true;
            Idle(3);
            MatchFrame("board_token_hopping");
        }
        if (hopped && !message && Vant::gVNGameSceneMessageBox.m_bShowingDialog) {
            message = true;
            Idle(20);
            MatchFrame("board_message");
        }
        if (!built && StandingBuildings() >= 3 && !AnyTokenHopping()) {
            built = true;
            MatchFrame("board_houses");
        }
        Pass();
    }
    Check(state->GetCurrentState() == Vant::eVNC_EndGame, "the game's end after " + std::to_string(pass) + " passes");
    Check(zoomed, "dice zoomed");
    Check(hopped, "a token hopping");
    Check(message, "a message shown");
    Check(built, "houses built");
    std::filesystem::remove_all(save);
    std::_Exit(gFailures == 0 ? 0 : 1);
}

TEST(BoardGameProgramDeathTest, FourComputerSeatsPlayAClassicGameOnTheBoard) {
    EXPECT_EXIT(PlayClassicGame(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace board_program_e2e
