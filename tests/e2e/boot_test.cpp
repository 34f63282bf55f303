// The boot of the engine program from the demo disc, headless: the boot flow's tasks hand over to the
// language selection, which loads the front-end chapter and the main board's theme; the logos, the legal
// text, the autosave warning and the title follow through the chapter's packages, with movies and without.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/startup/startup.h"
#include "frontend/engine/manager/fe_package_manager.h"
#include "frontend/screens/boot/legal_screens.h"
#include "frontend/screens/boot/opening_splash.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/vantor.h"
#include "platform/os/os_time.h"
#include "platform/wpad/wpad_host.h"
#include "tests/e2e/autosave_warning.h"

namespace boot_e2e {  // unity builds join the end-to-end tests' files
namespace {

int gBootFailures = 0;
void BootCheck(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: boot: %s\n", what);
        ++gBootFailures;
    }
}

// Passes of the loop, remote 0 holding the buttons and pointing off the screen.
void RunPasses(int passes, const std::uint16_t buttons = 0) {
    for (int i = 0; i < passes; ++i) {
        Host::Wpad::Sample sample;
        sample.buttons = buttons;
        sample.dpdValid = 0;
        Host::Wpad::PushSample(0, sample);
        ZTS::StartUp::RunOnePass();
        Host::Clock::AdvanceMilliseconds(50);
    }
}

// Runs passes until the condition holds (the disc reads on its own thread); false when it never does.
bool RunUntil(const std::function<bool()>& done, int passes = 600) {
    for (int pass = 0; pass < passes && !done(); ++pass) {
        RunPasses(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

template <class Screen>
bool Shows(const char* package) {
    const cFEPackageManager* manager = cFEPackageManager::mInstance;
    return VantorFEng::IsPackagePushed(package) && manager != nullptr &&
           dynamic_cast<Screen*>(manager->FindScreen(package)) != nullptr;
}

// Boots with the options given through the chapters' packages to the title; ends the process with the result.
[[noreturn]] void Boot(std::vector<std::string> words) {
    words.insert(words.begin(), "vantor");
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    Host::Clock::SetMode(Host::Clock::Mode::Simulated);
    Host::Wpad::Connect(0, WPAD_DEV_CORE);  // a person's remote, plugged in before the game listens
    ZTS::StartUp::Main(static_cast<int>(argv.size()), argv.data());
    BootCheck(RunUntil([] { return gVantor.mFrontEndLoads == 1; }), "the language selection loads the front end");
    BootCheck(RunUntil([] { return Shows<cFeQVLegalFMV>(cFeQVLegalFMV::kPackage); }), "first logo");
    BootCheck(!cFeQVLegalFMV::sFirstConstruction, "the first logo activates the front-end chapter");
    BootCheck(e2e_autosave_warning::Accept([](std::uint16_t buttons) { RunPasses(1, buttons); }), "the autosave warning");
    BootCheck(RunUntil([] { return Shows<cFeOpeningSplashKPW>(cFeLegalText::kNextPackage); }), "title");
    BootCheck(RunUntil([] { return gVantor.CheckThemeLoaded(); }), "the main board's theme loads");
    BootCheck(gVantor.mFrontEndLoads == 1, "the front end loads once");
    std::_Exit(gBootFailures == 0 ? 0 : 1);
}

class BootDeathTest : public testing::TestWithParam<bool> {};

TEST_P(BootDeathTest, TheDemoDiscBootsThroughTheLogosAndTheLegalTextToTheTitle) {
    // Named after the test, so that a death test's own process uses the same root.
    const std::filesystem::path save = std::filesystem::temp_directory_path() /
                                       (std::string("vantor-boot-save-") + (GetParam() ? "NoFMV" : "WithMovies"));
    std::vector<std::string> words = {"-saveroot=" + save.string()};
    if (GetParam()) {
        words.emplace_back("-NoFMV");
    }
    EXPECT_EXIT(Boot(words), testing::ExitedWithCode(0), "");
    std::filesystem::remove_all(save);
}

INSTANTIATE_TEST_SUITE_P(Movies, BootDeathTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "NoFMV" : "WithMovies"; });

}  // namespace
}  // namespace boot_e2e
