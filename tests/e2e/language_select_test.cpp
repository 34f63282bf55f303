// The first screen of the engine program: started without the boot flow, the game module loads the
// language-select chapter, whose front-end package streams in from the demo disc with its textures and
// labels, is pushed and drawn, and the frame the host shows is compared with a golden picture.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "framework/startup/startup.h"
#include "frontend/engine/FEng/fe_engine.h"
#include "frontend/engine/FEng/fe_object.h"
#include "frontend/engine/FEng/fe_package.h"
#include "frontend/engine/Interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/screens_services.h"
#include "game/rules/vantor.h"
#include "platform/gx/frame_capture.h"
#include "platform/gx/png_image.h"
#include "platform/os/os_leak_check.h"
#include "platform/os/os_time.h"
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

// The least of the screens' package switch: the package asked for is pushed once its data is there.
class PackageSwitch final : public iScreensServices {
public:
    void MoveMoney(std::int32_t, std::int32_t, std::int32_t) override {}
    void ShowCornerUpToPlayer(std::int32_t) override {}
    void SetCurrentPlayerHighlightIndex(std::int32_t) override {}
    void EnableText() override {}
    void PushMoveProperty(std::int32_t, std::int32_t, std::uint32_t) override {}
    void RemoveCorner(std::int32_t) override {}
    void PopPackage(const char*) override {}
    void PopDialogPackage(const char*) override {}
    void SwitchPackage(const char* package, std::uint32_t controlMask) override {
        mWanted = package != nullptr ? package : "";
        mMask = controlMask;
        ++mSwitches;
    }
    // Pushes the wanted package when the engine can read it; true once it runs.
    bool Pump() {
        FEngine* engine = gFEngManager.mpFEngine;
        if (mPushed == nullptr && !mWanted.empty() && engine != nullptr) {
            mPushed = engine->PushPackage(mWanted.c_str(), 0, mMask, false, nullptr, nullptr);
        }
        return mPushed != nullptr;
    }

    std::string mWanted;
    std::uint32_t mMask = 0;
    int mSwitches = 0;
    FEPackage* mPushed = nullptr;
};

void RunPasses(int passes) {
    for (int i = 0; i < passes; ++i) {
        ZTS::StartUp::RunOnePass();
        Host::Clock::AdvanceMilliseconds(50);
    }
}

// Runs the program until the package is pushed and the load's fade is over; ends the process with the result.
[[noreturn]] void RunLanguageSelect(const std::filesystem::path& frames) {
    PackageSwitch screens;
    ScopedService<iScreensServices> installed(&screens);
    std::vector<std::string> words = {"vantor", "-NoStrap"};
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    Host::Clock::SetMode(Host::Clock::Mode::Simulated);
    // The host rasteriser does not resolve multisampled frames: the pictures are taken without it.
    Scene::s_AntiAlias = Scene::ANTIALIAS_NONE;
    ZTS::StartUp::Main(static_cast<int>(argv.size()), argv.data());
    LanguageCheck(gVantor.mLanguageSelectLoads == 1, __LINE__);
    LanguageCheck(screens.mSwitches == 1 && screens.mWanted == "LanguageSelect.fng", __LINE__);
    for (int pass = 0; pass < 400 && !screens.Pump(); ++pass) {
        RunPasses(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the disc reads on its own thread
    }
    LanguageCheck(screens.mPushed != nullptr, __LINE__);
    if (screens.mPushed != nullptr) {
        // The title's label came from the chapter's "FrontEnd.tx".
        const auto* title = static_cast<const FEString*>(screens.mPushed->FindObjectByGUID(4));
        LanguageCheck(title != nullptr && (title->Format & FEInterface::kLocalisedFormat) != 0 &&
                          std::u16string(title->string.Get()) == u"Choose a language",
                      __LINE__);
    }
    RunPasses(58);  // past the load's fade from black
    // The frames the host shows, as pictures, from here on ("-frames" does the same from the start).
    LanguageCheck(Host::StartFrameCapture(frames.string(), 1), __LINE__);
    RunPasses(2);
    const std::uint32_t written = Host::WrittenFrames();
    Host::StopFrameCapture();
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06u.png", written > 0 ? written - 1 : 0);
    Host::GXPicture picture;
    LanguageCheck(written > 0 && Host::ReadPng((frames / name).string(), picture), __LINE__);
    const testing::AssertionResult same = golden::MatchesPicture("tests/e2e/golden", "language_select", picture);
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
    EXPECT_EXIT(RunLanguageSelect(frames), testing::ExitedWithCode(0), "");
    std::filesystem::remove_all(frames);
}

}  // namespace
