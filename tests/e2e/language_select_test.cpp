// The first screen of the engine program: started without the boot flow, the game module loads the
// language-select chapter, whose front-end package streams in from the demo disc with its textures, labels
// and the SKU naming the disc's languages, is pushed with its screen, which picks the console's language
// when the SKU offers it and loads the front end; the frame the host shows then is compared with a golden
// picture.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "framework/text/locale.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/screens_services_impl.h"
#include "game/rules/vantor.h"
#include "platform/gx/frame_capture.h"
#include "platform/gx/png_image.h"
#include "platform/os/os_leak_check.h"
#include "platform/os/os_time.h"
#include "platform/sc/sc.h"
#include "programs/startup/startup.h"
#include "render/shader/scene.h"
#include "tests/support/golden_picture.h"

namespace {

int gLanguageFailures = 0;
void LanguageCheck(bool ok, int line) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: language selection line %d\n", line);
        ++gLanguageFailures;
    }
}

// The language selection once the chapter's switch has brought it onto the engine's stack; the package
// takes the name its file gives it, without the extension.
FEPackage* RunningLanguageSelect() {
    const FEngine* engine = gFEngManager.mpFEngine;
    return engine != nullptr ? engine->FindRunningPackage("LanguageSelect") : nullptr;
}

void RunPasses(int passes) {
    for (int i = 0; i < passes; ++i) {
        ZTS::StartUp::RunOnePass();
        Host::Clock::AdvanceMilliseconds(50);
    }
}

// Runs the program on a console set to `console` until the package is pushed and the load's fade is over;
// the screen must have chosen `chosen`, and with a golden name the frame shown must match it. Ends the
// process with the result.
[[noreturn]] void RunLanguageSelect(const std::filesystem::path& frames, const std::uint8_t console, const char* chosen,
                                    const char* golden) {
    Host::SystemConfig::SetLanguage(console);
    std::vector<std::string> words = {"vantor", "-NoStrap"};
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    Host::Clock::SetMode(Host::Clock::Mode::Simulated);
    ZTS::StartUp::Main(static_cast<int>(argv.size()), argv.data());
    LanguageCheck(gVantor.mLanguageSelectLoads == 1, __LINE__);
    // The screen layer's start-up put the screens' own services in the slot.
    LanguageCheck(dynamic_cast<cVantorScreensServices*>(Service<iScreensServices>::Get()) != nullptr, __LINE__);
    FEPackage* pushed = nullptr;
    for (int pass = 0; pass < 400 && (pushed = RunningLanguageSelect()) == nullptr; ++pass) {
        RunPasses(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the disc reads on its own thread
    }
    LanguageCheck(pushed != nullptr, __LINE__);
    if (pushed != nullptr) {
        // The title's label came from the chapter's "FrontEnd.tx".
        const auto* title = static_cast<const FEString*>(pushed->FindObjectByGUID(4));
        LanguageCheck(title != nullptr && (title->Format & FEInterface::kLocalisedFormat) != 0 &&
                          std::u16string(title->string.Get()) == u"Choose a language",
                      __LINE__);
    }
    // The screen chose the console's language as it initialised and loads the front end; the frame shown
    // is taken as that fade begins, over the chapter load's fade from black, so it is black. The frames the
    // host shows, as pictures, from here on ("-frames" does the same from the start).
    LanguageCheck(gVantor.mFrontEndLoads == 1, __LINE__);
    KRELL::Modules::Locale* locale = KRELL::Modules::Locale::GetSingletonPtr();
    LanguageCheck(locale != nullptr && locale->SKU().LanguageCount() == 2 && locale->SKU().HasLanguage("EN-GB") &&
                      locale->SKU().HasLanguage("FR-FR"),
                  __LINE__);
    LanguageCheck(locale != nullptr && std::strcmp(locale->Language().Get(), chosen) == 0, __LINE__);
    if (golden == nullptr) {
        Host::CheckForLeaks();
        std::_Exit(gLanguageFailures == 0 ? 0 : 1);
    }
    LanguageCheck(Host::StartFrameCapture(frames.string(), 1), __LINE__);
    RunPasses(1);
    const std::uint32_t written = Host::WrittenFrames();
    Host::StopFrameCapture();
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06u.png", written > 0 ? written - 1 : 0);
    Host::GXPicture picture;
    LanguageCheck(written > 0 && Host::ReadPng((frames / name).string(), picture), __LINE__);
    const testing::AssertionResult same =
        golden::MatchesPicture("tests/e2e/golden", golden, picture, 2, golden::Flat::Expected);
    if (!same) {
        std::fprintf(stderr, "%s\n", same.message());
    }
    LanguageCheck(static_cast<bool>(same), __LINE__);
    std::filesystem::remove_all(frames);
    Host::CheckForLeaks();
    std::_Exit(gLanguageFailures == 0 ? 0 : 1);
}

TEST(LanguageSelectDeathTest, TheLanguageSelectionStreamsInAndIsDrawn) {
    const std::filesystem::path frames =
        std::filesystem::temp_directory_path() / ("vantor-language-" + std::to_string(::getpid()));
    EXPECT_EXIT(RunLanguageSelect(frames, SC_LANG_ENGLISH, "EN-GB", "language_select"), testing::ExitedWithCode(0), "");
    std::filesystem::remove_all(frames);
}

// The disc's SKU offers French, so a console set to French starts in French.
TEST(LanguageSelectDeathTest, TheConsolesLanguageIsChosenWhenTheDiscOffersIt) {
    const std::filesystem::path frames =
        std::filesystem::temp_directory_path() / ("vantor-language-fr-" + std::to_string(::getpid()));
    EXPECT_EXIT(RunLanguageSelect(frames, SC_LANG_FRENCH, "FR-FR", nullptr), testing::ExitedWithCode(0), "");
    std::filesystem::remove_all(frames);
}

}  // namespace
