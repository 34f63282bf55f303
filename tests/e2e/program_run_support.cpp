#include "tests/e2e/program_run_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_text_fit.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/boot/opening_splash.h"
#include "frontend/screens/small_scalable_dialog.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/rules/ai/classic_computer_game.h"
#include "game/rules/quickplay/qp_computer_game.h"
#include "game/rules/quickplay/qp_game_state.h"
#include "game/rules/vantor.h"
#include "game/scene/actions/action_manager.h"
#include "game/scene/actions/presentation_actions.h"
#include "input/input_manager.h"
#include "platform/gx/frame_capture.h"
#include "platform/gx/png_image.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"
#include "platform/wpad/wpad_host.h"
#include "programs/startup/startup.h"
#include "render/shader/scene.h"
#include "save/profile/profile_manager.h"
#include "tests/e2e/autosave_warning.h"
#include "tests/e2e/disc_open_check.h"
#include "tests/e2e/other_languages.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"

namespace program_run_support {
namespace {

int gBoardFailures = 0;
int gTutorialPasses = 0;  // passes the open tutorial hint has been shown
std::int32_t gRemotesFed = 1;

constexpr int kTutorialReadPasses = 20;

void PushRemote(std::uint16_t buttons) {
    for (std::int32_t remote = 0; remote < gRemotesFed; ++remote) {
        Host::Wpad::Sample sample;
        sample.buttons = remote == 0 ? buttons : 0;
        sample.dpdValid = 0;  // pointing off the screen
        Host::Wpad::PushSample(remote, sample);
    }
    Step();
}

// What the set-up screens leave in the profile for this game: four computer seats on the main board.
void SetUpFourComputerSeats(std::int32_t seed, const std::array<std::int32_t, 4>& levels) {
    cVantorProfile::ClassicGameSlot& slot = gVantorProfileManager.GetSlot().mClassicGameSlot;
    Vant::cVNCComputerGame::SetupSlot(slot, 4, levels.data(), cVantorProfile::LoadData::THEME_TELLUS);
    gVantor.m_StartGameOptions = Vantor::StartGameOptions{};
    Vantor::sbRandomNumberSeedRandom = false;
    Vantor::sRandomNumberSeed = seed;
}

}  // namespace

void Step() {
    Host::SettleThreads();
    ZTS::StartUp::RunOnePass();
    Host::Clock::AdvanceMilliseconds(50);
}

CommandRun RunCommand(const std::string& command) {
    // A whole quick-play game as a process may take minutes on a loaded machine.
    constexpr int kTimeoutSeconds = 1800;
    const program_process::ProcessRun run = program_process::RunProcess({"/bin/sh", "-c", command}, {}, kTimeoutSeconds);
    std::fputs(run.err.c_str(), stderr);
    return {run.status, run.out};
}

void Check(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: game in the program: %s\n", what.c_str());
        ++gBoardFailures;
    }
}

int Failures() {
    return gBoardFailures;
}

void SetRemotesFed(std::int32_t count) {
    gRemotesFed = count;
}

void Pass(std::uint16_t buttons) {
    if (!VantorFEng::IsPackagePushed(cFeTutorialSmallScalableDialog::kPackage)) {
        gTutorialPasses = 0;
        PushRemote(buttons);
        return;
    }
    // The hint answers the d-pad once it is in d-pad mode; a watcher reads it, then presses OK. Its button
    // shows, and takes presses, only once the presenter has spoken its line.
    const FEPackage* hint = gFEngManager.mpFEngine->FindRunningPackage(cFeTutorialSmallScalableDialog::kPackage);
    if (hint != nullptr && hint->bInputEnabled) {
        ++gTutorialPasses;
    }
    if (gTutorialPasses == kTutorialReadPasses) {
        PushRemote(WPAD_BUTTON_DOWN);
    } else if (gTutorialPasses == kTutorialReadPasses + 2) {
        PushRemote(WPAD_BUTTON_A);
    } else {
        PushRemote(buttons);
    }
}

void Idle(int passes) {
    for (int i = 0; i < passes; ++i) {
        Pass();
    }
}

bool RunUntil(const std::function<bool()>& done, int passes) {
    for (int pass = 0; pass < passes && !done(); ++pass) {
        Pass();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

void Press(std::uint16_t buttons) {
    Pass(buttons);
    Pass();
}

Host::GXPicture MatchFrame(const char* golden) {
    // Per process: the runs go side by side in other shards.
    return MatchFrame(std::filesystem::temp_directory_path() / ("program_run_frames_" + std::to_string(::getpid())),
                      golden);
}

Host::GXPicture MatchFrame(const std::filesystem::path& frames, const char* golden) {
    Check(Host::StartFrameCapture(frames.string(), 1), "frame capture");
    // The pass lays each text out in every other language too, for the check below.
    FEInterface* const fe = gFEngManager.mpFEInterface;
    if (fe != nullptr) {
        fe->SetOtherLanguages(e2e_other_languages::DiscOtherLanguages());
    }
    Pass();
    if (fe != nullptr) {
        fe->SetOtherLanguages({});
    }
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
    // The texts of the frame fit where their packages put them, by the front end's own layout, in every language.
    if (fe != nullptr) {
        const std::vector<std::string> faults = FETextFit::Faults(*fe);
        for (const std::string& fault : faults) {
            std::fprintf(stderr, "%s: %s\n", golden, fault.c_str());
        }
        Check(faults.empty(), std::string(golden) + ": every text fits its layout");
    }
    std::filesystem::remove_all(frames);
    return picture;
}

// Per process, so that runs side by side never share a profile.
static std::filesystem::path BoardSaveRoot() {
    return std::filesystem::temp_directory_path() / ("vantor-board-save-" + std::to_string(::getpid()));
}

bool StartClassicGame(std::int32_t seed, const std::array<std::int32_t, 4>& levels) {
    return StartGame([seed, &levels] { SetUpFourComputerSeats(seed, levels); });
}

bool StartGame(const std::function<void()>& setUp) {
    static std::vector<std::string> words = {"vantor", "-NoStrap", "-saveroot=" + BoardSaveRoot().string()};
    static std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    e2e_disc_opens::Watch();
    Host::Clock::SetMode(Host::Clock::Mode::Simulated);
    Host::Wpad::Connect(0, WPAD_DEV_CORE);       // plugged in before the game listens
    ZTS::StartUp::Main(static_cast<int>(argv.size()), argv.data());

    // The language selection hands over to the front end, whose boot screens lead to the title. The set-up
    // screens take their leave before the game is asked for; the title goes the same way here.
    const char* title = cFeOpeningSplashKPW::kPackage;
    Check(e2e_autosave_warning::Accept([](std::uint16_t buttons) { Pass(buttons); }), "the autosave warning");
    Check(RunUntil([title] { return VantorFEng::IsPackagePushed(title); }, 4000), "the title");
    VantorFEng::PopPackage(title);
    Check(RunUntil([title] { return !VantorFEng::IsPackagePushed(title); }, 100), "the title gone");
    setUp();
    gVantor.LoadGame();
    Check(RunUntil([] { return gVantor.m_State == Vantor::GAME_INTRO; }, 4000), "the board's streams");
    // The opening fly-by circles the streamed board until the first player's remote presses Start.
    const auto flyBy = [] { return dynamic_cast<cFlyByAction*>(gVNActionManager.GetSlot(0)); };
    const bool flying = RunUntil([&flyBy] { return flyBy() != nullptr; }, 4000);
    Check(flying, "the fly-by");
    InputManager::SetPlayerControllerIndex(0, 0);  // as the remotes' screen leaves it
    return flying;
}

bool LeaveFlyBy() {
    Pass(WPAD_BUTTON_A);  // the menus' Start
    Pass();
    const bool playing = RunUntil([] { return gVantor.m_State == Vantor::IN_GAME; }, 400);
    Check(playing, "in game after the fly-by");
    return playing;
}

void Finish() {
    for (const std::string& line : e2e_disc_opens::SeenOpenFailures()) {
        Check(false, "the demo disc lacks what the game asked for: " + line);
    }
    std::filesystem::remove_all(BoardSaveRoot());
    std::_Exit(Failures() == 0 ? 0 : 1);
}

void SetUpQuickPlay(std::int32_t mode, std::int32_t seed, const std::array<std::int32_t, 12>& rotation,
                    std::int32_t human) {
    cVantorProfile::QuickPlayGameSlot& slot = gVantorProfileManager.GetSlot().mQuickPlayGameSlots[mode];
    Vant::cVNQPComputerGame::SetupSlot(slot, mode, nullptr);
    if (human >= 0 && human < 4) {
        slot.mLoadData.mPlayerTypes[human] = cVantorProfile::LoadData::ePT_Human;
    }
    slot.mHouseRules.mMinigamesActive = 1;
    slot.mLoadData.SetTheme(cVantorProfile::LoadData::THEME_TELLUS);
    std::copy(rotation.begin(), rotation.end(), slot.mMiniGameData.m_MiniGamePlayOrder);
    slot.mMiniGameData.m_CurrentMiniGameIndex = 0;
    for (std::int32_t seat = 0; seat < 4; ++seat) {
        const char16_t name[] = {u'P', u'l', u'a', u'y', u'e', u'r', u' ', static_cast<char16_t>(u'1' + seat), 0};
        std::copy(std::begin(name), std::end(name), slot.mLoadData.mPlayerNames[seat]);
    }
    gVantor.m_StartGameOptions = Vantor::StartGameOptions{};
    gVantor.m_StartGameOptions.m_GameType = Vantor::EGT_QuickPlay;
    gVantor.m_StartGameOptions.m_GameMode = mode;
    Vantor::sbRandomNumberSeedRandom = false;
    Vantor::sRandomNumberSeed = seed;
}

Vant::cVNQPGameState& StartQuickPlay(std::int32_t mode, std::int32_t seed, const std::array<std::int32_t, 12>& rotation,
                                     std::int32_t human) {
    if (!StartGame([&] { SetUpQuickPlay(mode, seed, rotation, human); }) || !LeaveFlyBy()) {
        std::_Exit(1);
    }
    auto* state = static_cast<Vant::cVNQPGameState*>(gVantor.GetGameState());
    if (state == nullptr) {
        std::fprintf(stderr, "FAILED: no quick-play game\n");
        std::_Exit(1);
    }
    return *state;
}

bool RunningGameIs(std::int32_t game) {
    static constexpr const char* kNames[12] = {"GoToJail",     "TrainRide",          "GoToHospital",  "BankDividend",
                                               "GetOutOfJail", "ElectedChairperson", "AdvanceToGo",   "NearestRailroad",
                                               "SchoolTax",    "SaleOfStock",        "ChristmasFund", "DoctorsFee"};
    const cMiniGameBase* running = gMiniGameManager.CurrentGame();
    return running != nullptr && game >= 0 && game < 12 &&
           std::string(typeid(*running).name()).find(std::string("cMiniGame") + kNames[game]) != std::string::npos;
}

}  // namespace program_run_support
