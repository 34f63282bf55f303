// The engine program from the Tellus board's splash to the load of a Classic game, headless, with one scripted
// remote: the passport, the board choice, the remotes, the players, the name keyboard, the summary, the house
// rules and the intro. The run starts as the game select's launch of the edition starts the program, on the
// edition's splash. Chosen screens are compared with golden pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "audio/game/audio_interface.h"
#include "framework/startup/startup.h"
#include "frontend/engine/FEng/fe_hash.h"
#include "frontend/engine/FEng/fe_package.h"
#include "frontend/engine/Interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/engine/manager/fe_package_manager.h"
#include "frontend/screens/boot/edition_splashes.h"
#include "frontend/screens/boot/game_select.h"
#include "frontend/screens/boot/opening_splash.h"
#include "frontend/screens/menus/passport_info.h"
#include "frontend/screens/setup/choose_board.h"
#include "frontend/screens/setup/controllers.h"
#include "frontend/screens/setup/house_rules.h"
#include "frontend/screens/setup/player_setup.h"
#include "frontend/screens/setup/player_summary.h"
#include "frontend/screens/setup/typewriter.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/vantor.h"
#include "platform/dvd/dvd.h"
#include "platform/gx/frame_capture.h"
#include "platform/gx/png_image.h"
#include "platform/os/os_time.h"
#include "platform/wpad/wpad_host.h"
#include "render/shader/scene.h"
#include "render/shader/screen.h"
#include "save/profile/vantor_profile.h"
#include "tests/e2e/autosave_warning.h"
#include "tests/e2e/program_run_support.h"
#include "tests/support/golden_picture.h"

namespace classic_setup_e2e {  // unity builds join the end-to-end tests' files
namespace {

using program_run_support::Check;
using program_run_support::Choose;
using program_run_support::Failures;
using program_run_support::Idle;
using program_run_support::MatchFrame;
using program_run_support::Pass;
using program_run_support::Press;
using program_run_support::RunUntil;
using program_run_support::Showing;
using program_run_support::WaitFor;

[[nodiscard]] std::uint32_t CurrentButton(const cFeMenuScreen* screen) {
    const FEPackage* package = screen != nullptr ? screen->GetPackage() : nullptr;
    const FEObject* button = package != nullptr ? package->GetCurrentButton() : nullptr;
    return button != nullptr ? button->NameHash : 0;
}

// Boots, opens the Tellus splash and walks the set-up to the game's load; ends the process with status 0
// only when every step held.
[[noreturn]] void SetUpAClassicGame(const std::filesystem::path& frames) {
    // As the game select's launch starts it: the boot ends on the Tellus edition's splash.
    std::vector<std::string> words = {"vantor", "-NoFMV", "-saveroot=" + frames.string() + "-save", "-edition=tellus"};
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    Host::Clock::SetMode(Host::Clock::Mode::Simulated);
    Host::Wpad::Connect(0, WPAD_DEV_CORE);
    ZTS::StartUp::Main(static_cast<int>(argv.size()), argv.data());

    Check(e2e_autosave_warning::Accept([](std::uint16_t buttons) { Pass(buttons); }, cFeXKSplash::kPackage),
          "the autosave warning");
    Check(Showing<cFeOpeningSplashKPW>(cFeOpeningSplashKPW::kPackage) == nullptr, "no title");
    // The remote steers with its d-pad, its pointer off the screen: each screen starts on its initial button.
    // Set here, because a d-pad press on the splash would also move its focus.
    if (FEInterface* fe = gFEngManager.mpFEInterface) {
        fe->SetDpadModeActive(true);
    }

    // The splash: accept starts a fresh Classic slot.
    const auto* splash = WaitFor<cFeXKSplash>(cFeXKSplash::kPackage);
    MatchFrame(frames, "setup_tellus_splash");
    Check(CurrentButton(splash) == kSplashInitialButton, "the splash's play button first");
    Press(WPAD_BUTTON_A);

    // A profile that never opened the passport is offered only the passport.
    const auto* board = WaitFor<cFeChooseBoard>(cFeChooseBoard::kPackage);
    Check(CurrentButton(board) == cFeChooseBoard::kPassportButton, "only the passport offered");
    Press(WPAD_BUTTON_A);
    WaitFor<cFePassportInfo>(cFePassportInfo::kPackage);
    MatchFrame(frames, "setup_passport");
    Press(WPAD_BUTTON_B);

    // Back on the board choice, the d-pad steers the board button: right, then left past the first board.
    board = WaitFor<cFeChooseBoard>(cFeChooseBoard::kPackage);
    Press(WPAD_BUTTON_UP);  // nothing above the board button takes the focus from it
    Check(CurrentButton(board) == cFeChooseBoard::kBoardButton, "the board button steered by the d-pad");
    const std::vector<std::pair<std::uint16_t, std::uint32_t>> steps = {{WPAD_BUTTON_RIGHT, 2},
                                                                        {WPAD_BUTTON_LEFT, 1},
                                                                        {WPAD_BUTTON_LEFT, 0},
                                                                        {WPAD_BUTTON_LEFT, 8},
                                                                        {WPAD_BUTTON_RIGHT, 0}};
    for (const auto& [button, position] : steps) {
        Press(button);
        Check(board != nullptr && board->CurrentThemeIdx() == position, "the carousel's position");
    }
    Check(CurrentButton(board) == cFeChooseBoard::kBoardButton, "the board button kept");
    MatchFrame(frames, "setup_board");
    Press(WPAD_BUTTON_A);

    // One remote passed around, two players.
    const auto* remotes = WaitFor<cFeHowManyControllers>(cFeHowManyControllers::kPackage);
    MatchFrame(frames, "setup_controllers");
    Check(CurrentButton(remotes) == FEHashUpper("BUTTONSINGLE"), "one remote first");
    Press(WPAD_BUTTON_A);
    const auto* players = WaitFor<cFeChoosePlayersKPW>(cFeChoosePlayersKPW::kPackage);
    Press(WPAD_BUTTON_RIGHT);
    Check(CurrentButton(players) == FEHashUpper("CHOOSE_PLAYER_2"), "two players, one step right");
    Press(WPAD_BUTTON_A);

    // The first seat's name, typed on the keyboard.
    const auto* seat = WaitFor<cFePlayerSetup>(cFePlayerSetup::kPackage);
    MatchFrame(frames, "setup_player");
    const cVantorProfile::LoadData* options = gVantor.GetProfileLoadOptions();
    const std::u16string name = (options != nullptr ? std::u16string(options->mPlayerNames[0]) : u"") + u"aa";
    Check(Choose(seat, FEHashUpper("NAMEEDITBODY")), "the name button");
    const auto* keyboard = WaitFor<cFeTypeWriter>(cFeTypeWriter::kPackage);
    Check(Choose(keyboard, FEHashUpper("A0_BOX")), "a key");
    Press(WPAD_BUTTON_A);
    MatchFrame(frames, "setup_keyboard");
    Check(std::u16string(cFeTypeWriter::sPlayerName[0]) == name, "the typed name");
    Check(Choose(keyboard, cFeTypeWriter::kNextButton), "the keyboard's next button");
    seat = WaitFor<cFePlayerSetup>(cFePlayerSetup::kPackage);

    // Every seat goes on; the summary follows the last.
    for (std::uint32_t n = 0;
         n < cFePlayerSetup::kSeats && Showing<cFePlayerSummary>(cFePlayerSummary::kPackage) == nullptr; ++n) {
        seat = Showing<cFePlayerSetup>(cFePlayerSetup::kPackage);
        Check(Choose(seat, cFePlayerSetup::kNextButton), "a seat's next button");
        Idle(12);
    }
    auto* summary = WaitFor<cFePlayerSummary>(cFePlayerSummary::kPackage);
    MatchFrame(frames, "setup_summary");

    // The house rules: one rule stepped up and accepted.
    Check(Choose(summary, FEHashUpper("OKBUTTONBODY")), "the house rules button");
    const auto* rules = WaitFor<cFeClassicHouseRules>(cFeClassicHouseRules::kPackage);
    Check(Choose(rules, FEHashUpper("RULE1_PLUSBUTTON")), "the first rule's plus");
    MatchFrame(frames, "setup_house_rules");
    Check(Choose(rules, FEHashUpper("OKBUTTONBODY")), "the house rules' OK");
    summary = WaitFor<cFePlayerSummary>(cFePlayerSummary::kPackage);
    Check(Choose(summary, FEHashUpper("NEXTBUTTONBODY")), "start");

    // The intro plays the disc's music to its end, and then the game loads.
    Check(RunUntil([] { return VantorFEng::IsPackagePushed(cFeXKIntroFMV::kPackage); }), "the intro");
    Check(gAudioInterface.IsMusicPlaying() && gVantor.m_State != Vantor::LOAD_GAME, "the intro's music first");
    Check(RunUntil([] { return !gAudioInterface.IsMusicPlaying(); }, 200), "the intro's music ends by itself");
    // The load request, or the next step of the game module, which leaves the front end's streams for the game.
    Check(RunUntil([] {
              return gVantor.m_State == Vantor::LOAD_GAME ||
                     gVantor.m_State == Vantor::WAIT_FRONTEND_STREAMS_UNLOADING_TO_GAME;
          }),
          "the game's load");
    const cVantorProfile::ClassicGameSlot* slot = gVantor.GetClassicGameSlot();
    const cVantorProfile::LoadData* load = gVantor.GetProfileLoadOptions();
    Check(slot != nullptr && load != nullptr, "the Classic slot");
    if (slot != nullptr && load != nullptr) {
        Check(load->GetTheme() == cVantorProfile::LoadData::THEME_TELLUS, "the Tellus board");
        Check(std::u16string(load->mPlayerNames[0]) == name, "the first player's name");
        Check(slot->mHouseRules.mStartCash == 20000000, "the starting cash stepped up from 15,000,000");
        Check((slot->mFlags & cVantorProfile::kSlotCustomised) != 0, "the slot marked as customised");
        Check((slot->mFlags & cVantorProfile::kSlotInProgress) == 0, "no game in progress yet");
    }
    if (Failures() == 0) {
        std::fprintf(stderr, "The Classic game set up by remote is loading\n");
    }
    std::_Exit(Failures() > 0 ? 1 : 0);
}

TEST(ClassicSetUpDeathTest, ARemoteWalksFromTheTellusSplashToTheGamesLoad) {
    const std::filesystem::path frames =
        std::filesystem::temp_directory_path() / ("vantor-classic-setup-" + std::to_string(::getpid()));
    EXPECT_EXIT(SetUpAClassicGame(frames), testing::ExitedWithCode(0), "The Classic game set up by remote is loading");
    std::filesystem::remove_all(frames);
    std::filesystem::remove_all(frames.string() + "-save");
}

}  // namespace
}  // namespace classic_setup_e2e
