// The start-up sequence through the real program's pieces. Start-up runs once per process, so each
// case runs in a child process of its own and reports its failures through its exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <source_location>
#include <string>
#include <vector>

#include <unistd.h>

#include "animation/qrt_runtime.h"
#include "framework/loop/loop_messages.h"
#include "framework/loop/main_loop.h"
#include "framework/startup/startup.h"
#include "game/rules/vantor.h"
#include "input/input_manager.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_leak_check.h"
#include "platform/os/os_reset.h"
#include "platform/os/os_time.h"
#include "platform/vi/vi.h"
#include "render/framework/render_framework.h"
#include "render/shader/scene.h"
#include "render/shader/screen.h"
#include "world/presentation_event_handler.h"

namespace {

int gFailures = 0;
void Check(bool ok, std::source_location where = std::source_location::current()) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s line %u\n", where.file_name(), static_cast<unsigned>(where.line()));
        ++gFailures;
    }
}

// The child ends without its exit handlers (start-up's threads are still running), so the leak check
// that they would run is run here.
[[noreturn]] void Finish() {
    Host::CheckForLeaks();
    std::_Exit(gFailures == 0 ? 0 : 1);
}

void Start(std::vector<std::string> words) {
    words.insert(words.begin(), "vantor");
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    Host::Clock::SetMode(Host::Clock::Mode::Simulated);
    ZTS::StartUp::Main(static_cast<int>(argv.size()), argv.data());
}

class DiscDir {
public:
    explicit DiscDir(const char* gameCode, bool withArchive) {
        mRoot = std::filesystem::temp_directory_path() / ("vantor-startup-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mRoot);
        std::ofstream(mRoot / "disc.id") << gameCode << "ZZ";
        if (withArchive) {
            std::ofstream(mRoot / "data.big") << "BIG";
        }
        Host::Disc::SetRoot(mRoot.string());
    }
    ~DiscDir() { std::filesystem::remove_all(mRoot); }

private:
    std::filesystem::path mRoot;
};

using StartUpDeathTest = testing::Test;

TEST(StartUpDeathTest, NoArgumentsStartOnTheHostInNtsc) {
    EXPECT_EXIT(
        {
            Start({});
            const auto& args = ZTS::StartUp::GetStartUpArgs();
            Check(args.location == ZTS::StartUp::Location_Host);
            Check(args.discType == ZTS::StartUp::DiscType_Unknown);
            Check(args.mode->screenHeight == 448 && args.mode->tvMode == eTVSYSTEM_NTSC);
            Check(args.flags == 0);
            Check(Screen::current_ScreenHeight == 448);
            Check(Screen::m_TVSystemRefreshRate == 59.94f);
            Check(!Host::GetVideoState().blackPending);  // black from step 10 to step 18 only
            Check(InputManager::GetControllerIndexFromPlayerIndex(0) == 0);
            Check(InputManager::GetControllerIndexFromPlayerIndex(1) == -1);
            Check(QV::QRT::IsInitialised());
            Check(cRenderFrameWork::GetMe()->mZTS_RenderFrameWorkBridge != nullptr);
            Check(!gVantor.IsDisabled() && gVantor.mFuncEntries[eMODULE_INIT].mCalledFlag);
            const auto& boot = Presentation::EventHandler::GetMe()->mHistory;
            Check(boot.size() == 1 && boot[0] == "TriggerBootupFlow");
            Check(gVantor.mLanguageSelectLoads == 0);
            Check(Scene::s_Counters.ended == 2);  // the two frames of the loop's opening
            Finish();
        },
        testing::ExitedWithCode(0), "");
}

TEST(StartUpDeathTest, EuropeanDiscsStartInPal) {
    for (const char* code : {ZTS::StartUp::g_ProductCode_EU1, ZTS::StartUp::g_ProductCode_EU2}) {
        EXPECT_EXIT(
            {
                DiscDir disc(code, false);
                Start({});
                Check(ZTS::StartUp::GetStartUpArgs().mode->screenHeight == 512);
                Check(Screen::m_TVSystemRefreshRate == 50.0f);
                Finish();
            },
            testing::ExitedWithCode(0), "");
    }
    for (const char* code : {ZTS::StartUp::g_ProductCode_US, ZTS::StartUp::g_ProductCode_JP, "ABCD"}) {
        EXPECT_EXIT(
            {
                DiscDir disc(code, false);
                Start({});
                Check(ZTS::StartUp::GetStartUpArgs().mode->screenHeight == 448);
                Finish();
            },
            testing::ExitedWithCode(0), "");
    }
}

TEST(StartUpDeathTest, ArchivesComeFromTheOptionsOrTheDisc) {
    EXPECT_EXIT(
        {
            Start({"-bigvfs"});
            const auto& args = ZTS::StartUp::GetStartUpArgs();
            Check(args.archives && (args.flags & ZTS::StartUp::kStartUpFlagBigArchives) != 0);
            Check(args.location == ZTS::StartUp::Location_Host);
            Finish();
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            Start({"-discdata"});
            const auto& args = ZTS::StartUp::GetStartUpArgs();
            Check(args.location == ZTS::StartUp::Location_Disc && args.discType == ZTS::StartUp::DiscType_DVD);
            Check(args.archives);
            Finish();
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            DiscDir disc("VNTE", true);
            Start({});
            Check(ZTS::StartUp::GetStartUpArgs().archives);
            Finish();
        },
        testing::ExitedWithCode(0), "");
}

TEST(StartUpDeathTest, NoStrapLoadsTheLanguageSelectionInsteadOfTheBootFlow) {
    EXPECT_EXIT(
        {
            Start({"-nostrap"});
            Check(gVantor.mLanguageSelectLoads == 1);
            Check(Presentation::EventHandler::GetMe()->mHistory.empty());
            Finish();
        },
        testing::ExitedWithCode(0), "");
}

// A tick handler linked after start-up, as a game service would be.
class StepCounter final : public ZTS::CEventHandler {
public:
    StepCounter() {
        LinkMsg(ZTS::iMsgGSCRunningTick, nullptr, 1);
        LinkMsg(ZTS::iMsgDoRender, nullptr, 1);
    }
    void HandleEvents(ZTS::CMsg& msg) override { ++(ZTS::iMsgDoRender.Is(msg) ? renders : steps); }
    int steps = 0;
    int renders = 0;
};

TEST(StartUpDeathTest, TheLoopRunsOneStepAndOneRenderPerSimulationPeriod) {
    EXPECT_EXIT(
        {
            Start({});
            StepCounter counter;
            for (int i = 0; i < 60; ++i) {
                ZTS::StartUp::RunOnePass();
                Host::Clock::AdvanceMilliseconds(50);
            }
            Check(counter.steps == 60);
            Check(counter.renders == 60);
            Finish();
        },
        testing::ExitedWithCode(0), "");
}

TEST(StartUpDeathTest, APowerRequestEndsTheProgramWithStatusZero) {
    EXPECT_EXIT(
        {
            Start({});
            ZTS::StartUp::RunOnePass();
            Host::RaisePowerRequest();
            ZTS::StartUp::RunOnePass();
            std::_Exit(7);  // not reached
        },
        testing::ExitedWithCode(0), "OSShutdownSystem");
}

}  // namespace
