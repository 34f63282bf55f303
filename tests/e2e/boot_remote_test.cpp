// The engine program from the demo disc to the hand-over of the edition game, headless, with one scripted
// remote: the title waits for a press, the game select follows, and choosing the edition game logs its
// launch and ends the run. The title and the game select are compared with golden pictures.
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

#include "frontend/engine/manager/fe_package_manager.h"
#include "frontend/screens/boot/game_select.h"
#include "frontend/screens/boot/opening_splash.h"
#include "frontend/screens/vantor_feng.h"
#include "platform/dvd/dvd.h"
#include "platform/gx/frame_capture.h"
#include "platform/gx/png_image.h"
#include "platform/os/os_time.h"
#include "platform/wpad/wpad_host.h"
#include "programs/startup/startup.h"
#include "render/shader/scene.h"
#include "render/shader/screen.h"
#include "tests/e2e/autosave_warning.h"
#include "tests/e2e/program_run_support.h"
#include "tests/support/golden_picture.h"

namespace boot_remote_e2e {  // unity builds join the end-to-end tests' files
namespace {

using program_run_support::Check;
using program_run_support::Failures;
using program_run_support::Idle;
using program_run_support::MatchFrame;
using program_run_support::Pass;
using program_run_support::Press;
using program_run_support::RunUntil;
using program_run_support::Showing;
using program_run_support::WaitFor;

// The run's save root, named after the run so that a death test's own process uses the same one.
std::filesystem::path SaveRoot(const bool movies) {
    return std::filesystem::temp_directory_path() /
           (std::string("vantor-boot-remote-save-") + (movies ? "WithMovies" : "NoFMV"));
}

// Boots to the title, presses start, chooses the edition game and waits for its launch, which ends the
// process with status 0; returning from here is a failure.
[[noreturn]] void BootAndChooseTheEdition(const bool movies, const std::filesystem::path& frames) {
    std::vector<std::string> words = {"vantor", "-saveroot=" + SaveRoot(movies).string()};
    if (!movies) {
        words.emplace_back("-NoFMV");
    }
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    Host::Clock::SetMode(Host::Clock::Mode::Simulated);
    Host::Wpad::Connect(0, WPAD_DEV_CORE);  // as a script does: plugged in before the game listens
    ZTS::StartUp::Main(static_cast<int>(argv.size()), argv.data());

    Check(e2e_autosave_warning::Accept([](std::uint16_t buttons) { Pass(buttons); }), "the autosave warning");
    cFeOpeningSplashKPW* title = nullptr;
    Check(RunUntil([&title] { return (title = Showing<cFeOpeningSplashKPW>(cFeOpeningSplashKPW::kPackage)); }),
          "title");
    Check(title != nullptr && RunUntil([title] { return !title->m_HidingStartMessage; }), "the start message");
    Idle(30);  // the fade-in and the start message have settled
    // The looping movie behind the title turns anti-aliasing off while it plays: its own pictures.
    MatchFrame(frames, movies ? "boot_title_movies" : "boot_title");
    Press(WPAD_BUTTON_A);

    const DVDDiskID* disc = DVDGetCurrentDiskID();
    const char* package = cFeOpeningSplashKPW::GameSelectPackage(disc != nullptr ? disc->gameName : nullptr,
                                                                 ::Screen::m_TVAspectType == eTVASPECT_16_9);
    cFeGameSelectKPW* select = nullptr;
    Check(RunUntil([&] { return (select = Showing<cFeGameSelectKPW>(package)); }, 100), "game select");
    Idle(12);
    Check(!VantorFEng::IsPackagePushed(cFeOpeningSplashKPW::kPackage), "the title is gone");
    MatchFrame(frames, movies ? "boot_game_select_movies" : "boot_game_select");
    Press(WPAD_BUTTON_A);  // the edition game is the first button
    Check(select != nullptr && select->m_Flagofbutton == 1, "the edition game chosen");
    if (Failures() > 0) {
        std::_Exit(1);  // the launch below would end the run with success
    }
    Idle(40);  // the launch, 1.2 s after the choice, ends the process
    Check(false, "the edition game's launch");
    std::_Exit(1);
}

class BootRemoteDeathTest : public testing::TestWithParam<bool> {};

TEST_P(BootRemoteDeathTest, ARemotePressLeadsFromTheTitleToTheEditionGamesLaunch) {
    const std::filesystem::path frames =
        std::filesystem::temp_directory_path() / ("vantor-boot-remote-" + std::to_string(::getpid()));
    EXPECT_EXIT(BootAndChooseTheEdition(!GetParam(), frames), testing::ExitedWithCode(0),
                "OSExecl\\(/vantor.dol, -edition=tellus\\)");
    std::filesystem::remove_all(frames);
    std::filesystem::remove_all(SaveRoot(!GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Movies, BootRemoteDeathTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "NoFMV" : "WithMovies"; });

}  // namespace
}  // namespace boot_remote_e2e
