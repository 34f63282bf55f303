// Captures the GPU recordings the rasteriser's benchmark replays (bench/frames/*.gxr.gz): a few display
// copies each of the game select menu, a Classic game on the board and a mini-game in play, drawn by the
// program with its own anti-aliasing, and the board single-sampled. Not a test of anything: disabled, run on purpose from the
// repository's root with bench/capture_frames.sh (the files go to $VANTOR_GX_CAPTURE_DIR, else
// bench/frames).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/screens/boot/game_select.h"
#include "frontend/screens/boot/opening_splash.h"
#include "game/minigames/framework/minigame_framework.h"
#include "game/rules/vantor_profile.h"
#include "platform/dvd/dvd.h"
#include "platform/gx/gx_recording.h"
#include "platform/os/os_time.h"
#include "platform/wpad/wpad_host.h"
#include "programs/play/minigame_play.h"
#include "programs/startup/startup.h"
#include "render/shader/scene.h"
#include "render/shader/screen.h"
#include "tests/e2e/autosave_warning.h"
#include "tests/e2e/minigame_play_support.h"
#include "tests/e2e/program_run_support.h"

namespace gx_capture_e2e {  // unity builds join the end-to-end tests' files
namespace {

constexpr std::uint32_t kDisplayCopies = 6;
// The program's own anti-aliasing, read before any run changes it.
const std::int32_t kProgramAntiAlias = Scene::s_AntiAlias;

std::string RecordingPath(const char* name) {
    const char* directory = std::getenv("VANTOR_GX_CAPTURE_DIR");
    const std::filesystem::path folder = directory != nullptr && *directory != 0 ? directory : "bench/frames";
    std::filesystem::create_directories(folder);
    return (folder / (std::string(name) + ".gxr.gz")).string();
}

// Records the next display copies and runs the passes that draw them.
void Record(const char* name) {
    using namespace program_run_support;
    Check(Host::RecordGXFrames(RecordingPath(name), kDisplayCopies), name);
    Check(RunUntil([] { return Host::GXRecordingWritten(); }, 200), std::string(name) + " written");
}

[[noreturn]] void CaptureGameSelect() {
    using namespace program_run_support;
    Host::StartGXRecording();
    const std::string save = (std::filesystem::temp_directory_path() / "vantor-gx-capture-save").string();
    std::vector<std::string> words = {"vantor", "-NoFMV", "-saveroot=" + save};
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    Host::Clock::SetMode(Host::Clock::Mode::Simulated);
    Scene::s_AntiAlias = kProgramAntiAlias;
    Host::Wpad::Connect(0, WPAD_DEV_CORE);
    ZTS::StartUp::Main(static_cast<int>(argv.size()), argv.data());
    Check(e2e_autosave_warning::Accept([](std::uint16_t buttons) { Pass(buttons); }), "the autosave warning");
    cFeOpeningSplashKPW* title = nullptr;
    Check(RunUntil([&title] { return (title = Showing<cFeOpeningSplashKPW>(cFeOpeningSplashKPW::kPackage)); }),
          "title");
    Check(title != nullptr && RunUntil([title] { return !title->m_HidingStartMessage; }), "the theme loaded");
    Press(WPAD_BUTTON_A);
    const DVDDiskID* disc = DVDGetCurrentDiskID();
    const char* select = cFeOpeningSplashKPW::GameSelectPackage(disc != nullptr ? disc->gameName : nullptr,
                                                                ::Screen::m_TVAspectType == eTVASPECT_16_9);
    Check(RunUntil([select] { return Showing<cFeGameSelectKPW>(select) != nullptr; }), "the game select");
    Idle(20);
    Record("game_select");
    std::filesystem::remove_all(save);
    std::_Exit(Failures() == 0 ? 0 : 1);
}

// Single-sampled too, for pictures the host draws in full until it draws the anti-aliased ones.
[[noreturn]] void CaptureBoard(bool antiAliased) {
    using namespace program_run_support;
    Host::StartGXRecording();
    using Seat = cVantorProfile::LoadData;
    if (!StartClassicGame(11, {Seat::ePT_EasyAI, Seat::ePT_MediumAI, Seat::ePT_HardAI, Seat::ePT_MediumAI})) {
        std::_Exit(1);
    }
    Scene::s_AntiAlias = antiAliased ? kProgramAntiAlias : Scene::ANTIALIAS_NONE;
    Idle(40);
    if (!LeaveFlyBy()) {
        std::_Exit(1);
    }
    Idle(60);
    Record(antiAliased ? "board" : "board_single_sampled");
    Finish();
}

[[noreturn]] void CaptureMiniGame() {
    Host::StartGXRecording();
    Vant::MiniGameOptions options;
    int updates = 0;
    const int status = Vant::RunMiniGamePlay(options, [&updates](const cMiniGameFramework& game, std::int64_t) {
        Scene::s_AntiAlias = kProgramAntiAlias;
        if (game.meMiniGameFrameworkState == eMiniGameFrameworkState_Update && ++updates == 60) {
            minigame_play_support::Check(Host::RecordGXFrames(RecordingPath("minigame"), kDisplayCopies), "minigame");
        }
    });
    minigame_play_support::Check(status == Vant::kMiniGameFinished, "the game ran to its results");
    minigame_play_support::Check(Host::GXRecordingWritten(), "minigame written");
    minigame_play_support::EndPlay();
}

TEST(GXCaptureDeathTest, DISABLED_GameSelect) {
    EXPECT_EXIT(CaptureGameSelect(), testing::ExitedWithCode(0), "");
}

TEST(GXCaptureDeathTest, DISABLED_Board) {
    EXPECT_EXIT(CaptureBoard(true), testing::ExitedWithCode(0), "");
}

TEST(GXCaptureDeathTest, DISABLED_BoardSingleSampled) {
    EXPECT_EXIT(CaptureBoard(false), testing::ExitedWithCode(0), "");
}

TEST(GXCaptureDeathTest, DISABLED_MiniGame) {
    EXPECT_EXIT(CaptureMiniGame(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace gx_capture_e2e
