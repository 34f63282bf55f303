#include "programs/play/minigame_engine.h"

#include <vector>

#include "framework/services/level_stream_services.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/manager/fe_manager.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/rules/vantor.h"
#include "input/input_manager.h"
#include "platform/os/os_alarm.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"
#include "platform/wpad/wpad_host.h"
#include "programs/startup/startup.h"

namespace Vant {

namespace {

constexpr std::int64_t kEngineStepMilliseconds = 50;  // one simulation step of the engine, 20 a second
constexpr int kEngineStartPasses = 4000;              // for the front end's streams, read on the disc's thread
constexpr int kEngineSettledSteps = 10;

enum class EngineStart { NotYet, Started, Failed };
EngineStart gEngineStart = EngineStart::NotYet;

}  // namespace

void StepMiniGameEngine() {
    ZTS::StartUp::RunOnePass();
    Host::AdvanceTimeMilliseconds(kEngineStepMilliseconds);
}

// The front end the start-up loads holds the fonts and the texts the games' packages use; its screens
// make way for the game.
bool StartMiniGameEngine(const std::string& disc, std::int32_t seed, const std::string& sound) {
    if (gEngineStart != EngineStart::NotYet) {
        return gEngineStart == EngineStart::Started;
    }
    // Without the boot's movies: this program starts one mini-game from the front end's start, with no boot
    // screens to show; their logo and title movies would go on playing behind the game, holding the stream
    // buffers the game's streams then wait for.
    std::vector<std::string> words = {"vantor-minigame", "-NoStrap", "-NoFMV",
                                      "-RandomNumberSeed=" + std::to_string(seed)};
    if (!disc.empty()) {
        words.push_back("-disc=" + disc);
    }
    if (!sound.empty()) {
        words.push_back("-sound=" + sound);
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    ZTS::StartUp::Main(static_cast<int>(argv.size()), argv.data());
    // Settled: the front end is in, no stream is read or let go and the front-end engine has nothing queued,
    // for a few steps on end (the chapter's loads come one after another).
    const iLevelStreamServices* streams = Service<iLevelStreamServices>::Get();
    int quiet = 0;
    for (int i = 0; i < kEngineStartPasses && quiet < kEngineSettledSteps; ++i) {
        StepMiniGameEngine();
        OSYieldThread();
        const bool settled = gVantor.m_State == Vantor::FRONTEND && gVantor.mFrontEndLoads > 0 &&
                             gVantor.AllStreamsHaveState(StreamLoadInfo::LOADED) &&
                             gVantor.CheckChapterLocalisationLoaded() && streams != nullptr &&
                             streams->StreamsQuiet() && gFEngManager.mpFEngine != nullptr &&
                             gFEngManager.mpFEngine->PackageCommands.GetNumElements() == 0;
        quiet = settled ? quiet + 1 : 0;
    }
    gEngineStart = quiet >= kEngineSettledSteps ? EngineStart::Started : EngineStart::Failed;
    if (gEngineStart == EngineStart::Started) {
        // The manager is created once, before its first launch: it registers the games built into the program.
        gMiniGameManager.Create();
    }
    return gEngineStart == EngineStart::Started;
}

void MapMiniGameControllers(std::int32_t players, const bool* humans) {
    for (std::int32_t p = 0; p < 4; ++p) {
        InputManager::SetPlayerControllerIndex(p, p < players && humans[p] ? p : -1);
    }
    if (!humans[0]) {
        InputManager::SetPlayerControllerIndex(0, 0);
    }
}

bool MiniGameLoading(const cMiniGameFramework& game) {
    return !gMiniGameManager.mbIsMiniGameLoaded ||
           game.meMiniGameFrameworkState == eMiniGameFrameworkState_LoadInstructionScreen ||
           game.meMiniGameFrameworkState == eMiniGameFrameworkState_InitInstructionScreen;
}

std::uint16_t MiniGameScreenPresser::Buttons(const cMiniGameFramework& game) {
    const eMiniGameFrameworkState state = game.meMiniGameFrameworkState;
    const bool waiting =
        state == eMiniGameFrameworkState_IntroScreen || state == eMiniGameFrameworkState_DisplayInstructionScreen;
    if (state != mState) {
        mState = state;
        mShown = 0;
    }
    return waiting && ++mShown == kScreenHold ? WPAD_BUTTON_A : 0;
}

}  // namespace Vant
