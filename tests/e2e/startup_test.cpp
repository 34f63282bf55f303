// The start-up sequence through the real program's pieces. Start-up runs once per process, so each
// case runs in a child process of its own and reports its failures through its exit status.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <source_location>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "animation/qrt_runtime.h"
#include "assets/stream/error_handler.h"
#include "assets/zone/zone_manager.h"
#include "framework/loop/loop_messages.h"
#include "framework/loop/main_loop.h"
#include "framework/mail/mailbox.h"
#include "framework/mail/post_office.h"
#include "framework/services/level_stream_services.h"
#include "framework/text/tx_data.h"
#include "frontend/presentation_tasks/bootup_tasks.h"
#include "game/rules/vantor.h"
#include "input/input_manager.h"
#include "platform/dvd/dvd.h"
#include "platform/gx/frame_capture.h"
#include "platform/gx/gx_stream.h"
#include "platform/gx/png_image.h"
#include "platform/os/os_alarm.h"
#include "platform/os/os_leak_check.h"
#include "platform/os/os_reset.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"
#include "platform/pad/pad.h"
#include "platform/vi/vi.h"
#include "programs/startup/startup.h"
#include "render/framework/layer_manager.h"
#include "render/framework/memory/heap_manager.h"
#include "render/framework/render_framework.h"
#include "render/framework/start_screen.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/scene.h"
#include "render/shader/screen.h"
#include "render/shader/tests/draw_loop_fixture.h"
#include "world/presentation/task_handler.h"

namespace {

int gFailures = 0;
void Check(bool ok, std::source_location where = std::source_location::current()) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s line %u\n", where.file_name(), static_cast<unsigned>(where.line()));
        ++gFailures;
    }
}
// A check inside a death test's body, where every line is the macro's: the label tells them apart.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what);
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

// Runs passes of the loop until the game's tables hold the text of the key, or gives up after a while.
const char16_t* WaitForText(const char* key) {
    const std::uint32_t id = KRELL::TxData::GetLocalizedStringHash(key);
    for (int pass = 0; pass < 400 && KRELL::TxData::GetLocalizedString(id) == nullptr; ++pass) {
        ZTS::StartUp::RunOnePass();
        Host::Clock::AdvanceMilliseconds(50);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the file device reads on its own thread
    }
    return KRELL::TxData::GetLocalizedString(id);
}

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
            // "TriggerBootupFlow" made the boot flow's first task; it runs with the first tick.
            const Presentation::TaskHandler* tasks = Presentation::TaskHandler::GetSingletonPtr();
            Check(tasks != nullptr && tasks->TaskCount() == 1 &&
                  dynamic_cast<const Presentation::Task_BootupFlowControl*>(tasks->GetHead()->m_pState) != nullptr);
            Check(gVantor.mLanguageSelectLoads == 0);
            Check(Scene::s_Counters.ended == 2);  // the two frames of the loop's opening
            // The scene and the material manager came up on the render heaps before any material.
            Check(Scene::init && Scene::PrimNumDmaBuffers == 2 && EngineMaterialManager::init);
            Check(EngineMaterialManager::Mem == cHeapManager::GetMe()->GetHeap(0));
            Check(EngineMaterialManager::NumMaterialsRegistered > 2);  // the built-in two and the program's
            Finish();
        },
        testing::ExitedWithCode(0), "");
}

TEST(StartUpDeathTest, EuropeanDiscsStartInPal) {
    for (const char* code : {ZTS::StartUp::g_ProductCode_EU1, ZTS::StartUp::g_ProductCode_EU2}) {
        EXPECT_EXIT(
            {
                // A European disc in a European console: the screen takes the console's TV format.
                DiscDir disc(code, false);
                Host::SetTvFormat(VI_PAL);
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
            Check(Presentation::TaskHandler::GetSingletonPtr()->TaskCount() == 0);
            Finish();
        },
        testing::ExitedWithCode(0), "");
}

// The game database of the build's demo disc reaches the game's string tables through the start-up's
// own request; a disc without it, or no disc at all, says so.
TEST(StartUpDeathTest, TheGameDatabaseArrivesFromTheDemoDisc) {
    EXPECT_EXIT(
        {
            Start({});
            Check(Host::Disc::GetRoot() == Host::Disc::DefaultRoot());
            Check(SOV::ZoneManager::It().mLoadGameDatabaseFileFunction != nullptr);  // for the chapter streams
            const char16_t* text = WaitForText("TurnBegins");
            Check(text != nullptr && std::u16string(text) == u"A new turn begins.");
            Check(WaitForText("Go00a") != nullptr);
            // The stream then closes: nothing holds it in its parse.
            const iLevelStreamServices* streams = Service<iLevelStreamServices>::Get();
            for (int pass = 0; pass < 400 && !streams->StreamsQuiet(); ++pass) {
                ZTS::StartUp::RunOnePass();
                Host::Clock::AdvanceMilliseconds(50);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            Check(streams->StreamsQuiet());
            Finish();
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            DiscDir disc("VNTE", false);
            Start({});
            Check(WaitForText("TurnBegins") == nullptr);
            // Without its game database the game has no texts: headless, the run ends as on a disc that cannot
            // be read.
            for (int pass = 0; pass < 4000; ++pass) {
                ZTS::StartUp::RunOnePass();
                Host::Clock::AdvanceMilliseconds(50);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            Finish();
        },
        testing::ExitedWithCode(1), "could not open game.rpk(.|\n)*the disc could not be read: game.rpk is missing");
    EXPECT_EXIT(
        {
            const std::string missing = std::filesystem::temp_directory_path() / "vantor-no-such-disc";
            Start({"-disc=" + missing});
            Finish();
        },
        testing::ExitedWithCode(0), "disc directory '.*vantor-no-such-disc' does not exist");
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

// Without "NoStrap" the boot flow's tasks hide the start screen and load the language selection in the
// loop's first simulation step, as "NoStrap" does at once.
TEST(StartUpDeathTest, TheBootFlowLoadsTheLanguageSelectionInTheFirstStep) {
    EXPECT_EXIT(
        {
            Start({});
            Check(gVantor.mLanguageSelectLoads == 0 && cStartScreen::GetMe()->mActiveFlag == 0);
            StepCounter counter;
            ZTS::StartUp::RunOnePass();
            Host::Clock::AdvanceMilliseconds(50);
            Check(counter.steps == 1);
            Check(gVantor.mLanguageSelectLoads == 1);
            Check(cStartScreen::GetMe()->mActiveFlag == 0 && (cStartScreen::GetMe()->mTransitionedFlag & 1) != 0);
            Check(Presentation::TaskHandler::GetSingletonPtr()->TaskCount() == 0);
            ZTS::StartUp::RunOnePass();
            Check(gVantor.mLanguageSelectLoads == 1);
            Finish();
        },
        testing::ExitedWithCode(0), "");
}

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

// -frames writes the frames the program shows, here one in two, as pictures of the screen.
TEST(StartUpDeathTest, FramesAreWrittenAsPicturesIntoTheFramesDirectory) {
    const std::filesystem::path frames =
        std::filesystem::temp_directory_path() / ("vantor-frames-" + std::to_string(::getpid()));
    EXPECT_EXIT(
        {
            Start({"-frames=" + frames.string(), "-frameevery=2"});
            for (int i = 0; i < 3; ++i) {
                ZTS::StartUp::RunOnePass();
                Host::Clock::AdvanceMilliseconds(50);
            }
            const std::uint32_t shown = Host::CapturedFrames();
            Check(shown >= 2);
            Check(Host::WrittenFrames() == (shown + 1) / 2);
            Host::GXPicture picture;
            Check(Host::ReadPng((frames / "frame_000000.png").string(), picture));
            Check(picture.width == Screen::current_ScreenWidth && picture.height == Screen::current_ScreenHeight);
            Check(!std::filesystem::exists(frames / "frame_000001.png"));
            Host::StopFrameCapture();
            std::filesystem::remove_all(frames);
            Finish();
        },
        testing::ExitedWithCode(0), "");
    std::filesystem::remove_all(frames);
}

// -drawevery draws the frames -frameevery would write, writing none.
TEST(StartUpDeathTest, DrawEveryDrawsTheFramesWithoutWritingThem) {
    EXPECT_EXIT(
        {
            Start({"-drawevery=1"});
            for (int i = 0; i < 3; ++i) {
                ZTS::StartUp::RunOnePass();
                Host::Clock::AdvanceMilliseconds(50);
            }
            const std::uint32_t shown = Host::CapturedFrames();
            Check(shown >= 2);
            Check(Host::DrawnFrames() == shown);
            Check(Host::WrittenFrames() == 0);
            Host::StopFrameCapture();
            Finish();
        },
        testing::ExitedWithCode(0), "");
}

// The post office gets its allocator with the other modules, so mail posted after start-up arrives.
TEST(StartUpDeathTest, MailIsDeliveredAfterStartUp) {
    EXPECT_EXIT(
        {
            Start({});
            cPostOffice* office = cPostOffice::GetMe();
            Check(office != nullptr);
            cMailbox box("StartUpMail");
            cMailboxHandle reader;
            cMailboxHandle writer;
            Check(reader.Init(&box, true, false) && writer.Init(&box, false, false));
            auto* message = static_cast<cMailMessage*>(office->AllocateMessageData(sizeof(cMailMessage)));
            Check(message != nullptr);
            if (message != nullptr) {
                message->muID = 7;
                message->muSize = sizeof(cMailMessage);
                writer.SendMail(message);
            }
            Check(reader.GetMail() == message && office->ReferencesInUse() == 1);
            reader.SetMailAsReadAndDelete();
            Check(office->ReferencesInUse() == 0);
            Finish();
        },
        testing::ExitedWithCode(0), "");
}

TEST(StartUpDeathTest, ADiscErrorHoldsTheLoopUntilTheDriveRecovers) {
    EXPECT_EXIT(
        {
            Start({});
            StepCounter counter;
            ZTS::StartUp::RunOnePass();
            OSThread* const main = OSGetCurrentThread();
            std::atomic<bool> recovered{false};
            Host::Disc::SetDriveStatus(DVD_STATE_COVER_OPEN);
            // The loop steps the clock as the program's frames do, letting the threads it woke run: the
            // error thread shares the main thread's priority, so a bare step of the clock would leave it
            // waiting until the main thread happened to wait for a mutex.
            // The drive, as a user would: the cover stays open for a while after the game has stopped.
            std::thread drive([&] {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!Host::IsThreadHeld(main) && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                Check(Host::IsThreadHeld(main));
                const int held = counter.steps;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                Check(Host::IsThreadHeld(main));
                Check(counter.steps == held);
                Check(SOV_geterrorhandler()->InError());
                // The error thread stops the motors a moment after it holds the loop: wait for it, within reason.
                const auto motorsStopped = [] {
                    for (int chan = 0; chan < PAD_MAX_CONTROLLERS; ++chan) {
                        if (Host::PadMotor(chan).commands == 0 || Host::PadMotor(chan).lastCommand != PAD_MOTOR_STOP) {
                            return false;
                        }
                    }
                    return true;
                };
                while (!motorsStopped() && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                Check(motorsStopped());
                Host::Disc::SetDriveStatus(DVD_STATE_END);
                recovered = true;
            });
            while (!recovered) {
                ZTS::StartUp::RunOnePass();
                Host::AdvanceTimeMilliseconds(50);
            }
            drive.join();
            // The error thread clears the error on its own schedule: under load that can take a few passes.
            const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (SOV_geterrorhandler()->InError() && std::chrono::steady_clock::now() < settle) {
                ZTS::StartUp::RunOnePass();
                Host::AdvanceTimeMilliseconds(50);
            }
            Check(!SOV_geterrorhandler()->InError());
            const int before = counter.steps;
            for (int i = 0; i < 3; ++i) {
                ZTS::StartUp::RunOnePass();
                Host::AdvanceTimeMilliseconds(50);
            }
            Check(counter.steps > before);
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
            // The disc-error thread may be polling the buttons at that moment; the next pass sees the press.
            for (int pass = 0; pass < 1000; ++pass) {
                ZTS::StartUp::RunOnePass();
            }
            std::_Exit(7);  // not reached
        },
        testing::ExitedWithCode(0), "OSShutdownSystem");
}

// Marks every view it renders: a flat quad of a colour of the view's id, drawn on its own material.
class ViewMarker final : public iModule {
public:
    [[nodiscard]] const char* GetpModuleName() const override { return "ViewMarker"; }
    eCallResult Render(sRenderView& view, const cTime&) override {
        if (mMaterial != LayerManager::kInvalidMaterial) {
            mViews.push_back(view.mViewID);
            Scene::AddFlat2DPrimitive(mMaterial, draw_loop_fixture::Quad(0, 0, 8, 8, 1, 0), Colour(view.mViewID), 0);
        }
        return eCALL_SUCCESS;
    }
    [[nodiscard]] static std::uint32_t Colour(std::int32_t id) {
        return 0x40000000u | static_cast<std::uint32_t>(id) * 0x112233u;
    }

    std::int16_t mMaterial = LayerManager::kInvalidMaterial;
    std::vector<std::int32_t> mViews;
};
ViewMarker gViewMarker;

// Each render message makes one view per enabled port; the recorded stream shows the last one drawn first.
TEST(StartUpDeathTest, TwoPortsMakeTwoViewsAndTheRecordedFrameDrawsTheLastFirst) {
    EXPECT_EXIT(
        {
            Start({});
            cRenderFrameWork* frame = cRenderFrameWork::GetMe();
            frame->mpViewPortMain->mViewID = 1;
            cRenderViewPort* second = frame->ViewPortCreate();
            Check(second != nullptr, "a second port");
            second->mViewID = 2;
            gViewMarker.mMaterial = LayerManager::_Register_Material(0, LayerManager::GROUP_DEFAULT_DEBUG, 0, 0, 0,
                                                                     LayerManager::LT_OPAQUE, __FILE__, __LINE__);
            Check(gViewMarker.mMaterial != LayerManager::kInvalidMaterial, "the marker material");
            EngineMaterialManager::SetZCompareEnable(gViewMarker.mMaterial, false);
            Host::Clock::AdvanceMilliseconds(50);
            ZTS::StartUp::RunOnePass();
            Check(frame->GetRenderScene().mViewCount == 2, "two views");
            Check(gViewMarker.mViews == std::vector<std::int32_t>{2, 1}, "one frame, rendered last first");

            const std::uint32_t slot = (Scene::scenes_submitted - 1) % Scene::PrimNumDmaBuffers;
            std::vector<Host::GXCall> calls;
            Check(Host::GXDecode(Scene::DisplayListBegin[slot], Scene::DisplayListEnd[slot], calls), "the stream");
            std::vector<std::int32_t> drawn;
            for (const Host::GXCall& call : calls) {
                for (const std::int32_t id : {1, 2}) {
                    // The flat colour reaches the channel with its alpha doubled.
                    const std::uint32_t word = (ViewMarker::Colour(id) & 0xFFFFFFu) | 0x80000000u;
                    if (call.op == Host::GXOp::ChanMatColor && call.args.size() == 2 && call.args[1] == word) {
                        drawn.push_back(id);
                    }
                }
            }
            // The frame is drawn once per tile; in every tile port 1's quad comes first.
            bool lastFirst = !drawn.empty() && drawn.size() % 2 == 0;
            for (std::size_t i = 0; lastFirst && i < drawn.size(); i += 2) {
                lastFirst = drawn[i] == 2 && drawn[i + 1] == 1;
            }
            Check(lastFirst, "drawn last first in every tile");
            Finish();
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
