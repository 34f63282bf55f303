#include "game/play/minigame_play.h"

#include <string>
#include <vector>

#include "foundation/maths/rand_table.h"
#include "framework/services/level_stream_services.h"
#include "framework/startup/startup.h"
#include "frontend/engine/FEng/fe_engine.h"
#include "frontend/engine/FEng/fe_package.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/play/remote_script.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/vantor.h"
#include "input/input_manager.h"
#include "platform/dvd/dvd.h"
#include "platform/gx/frame_capture.h"
#include "platform/os/os_output.h"
#include "platform/os/os_report.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"
#include "platform/wpad/terminal_remote.h"
#include "platform/wpad/wpad_host.h"
#include "render/shader/scene.h"

namespace Vant {

namespace {

constexpr std::int64_t kStepMilliseconds = 50;  // one simulation step of the engine, 20 a second
constexpr int kStartPasses = 4000;              // for the front end's streams, read on the disc's own thread
constexpr int kSettledSteps = 10;
constexpr std::int64_t kScreenHold = 30;  // frames an intro or instruction screen shows before a press
constexpr const char* kWealthNames[4] = {"richest", "rich", "average", "poor"};

void Report(const std::string& text) {
    OSReport("vantor-minigame: %s\n", text.c_str());
}

void Step() {
    ZTS::StartUp::RunOnePass();
    Host::Clock::AdvanceMilliseconds(kStepMilliseconds);
}

// Steps until the condition holds, giving the disc's thread its turn; false when it never does.
template <class Done>
bool StepUntil(const Done& done, int steps) {
    for (int i = 0; i < steps && !done(); ++i) {
        Step();
        OSYieldThread();
    }
    return done();
}

// The front end the start-up loads holds the fonts and the texts the games' packages use; its screens
// make way for the game.
bool StartEngine(const MiniGameOptions& options) {
    std::vector<std::string> words = {"vantor-minigame", "-NoStrap",
                                      "-RandomNumberSeed=" + std::to_string(options.seed)};
    if (!options.disc.empty()) {
        words.push_back("-disc=" + options.disc);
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
    return StepUntil(
        [streams, &quiet] {
            const bool settled = gVantor.m_State == Vantor::FRONTEND && gVantor.mFrontEndLoads > 0 &&
                                 gVantor.AllStreamsHaveState(StreamLoadInfo::LOADED) &&
                                 gVantor.CheckChapterLocalisationLoaded() && streams != nullptr &&
                                 streams->StreamsQuiet() && gFEngManager.mpFEngine != nullptr &&
                                 gFEngManager.mpFEngine->PackageCommands.GetNumElements() == 0;
            quiet = settled ? quiet + 1 : 0;
            return quiet >= kSettledSteps;
        },
        kStartPasses);
}

// Who plays from which remote: each human player from the remote of his number; computer players from
// none. The first player's remote reads the screens' presses, a computer's too.
void MapControllers(const MiniGameOptions& options) {
    for (std::int32_t p = 0; p < MiniGameOptions::kMaxPlayers; ++p) {
        InputManager::SetPlayerControllerIndex(p, p < options.players && options.humans[p] ? p : -1);
    }
    if (!options.humans[0]) {
        InputManager::SetPlayerControllerIndex(0, 0);
    }
}

void Launch(const MiniGameOptions& options) {
    cMiniGameManagerData& data = gMiniGameManager.GetManager();
    data.mu8NumPlayers = static_cast<std::uint8_t>(options.players);
    for (std::int32_t p = 0; p < MiniGameOptions::kMaxPlayers; ++p) {
        data.mabIsPlayerHuman[p] = p < options.players && options.humans[p];
        data.manPlayerTotalWealth[p] = p < options.players ? options.wealth[p] : 0;
    }
    gMiniGameManager.mbIsMinigameOnlyMode = false;  // the handicaps come from the wealths given
    // The games draw from the rules' channels and from the shared table of fractions.
    g_RandomNumberChannelManager.SeedGame(options.seed);
    RandTablePos = static_cast<std::uint32_t>(options.seed) & RandTableMask;
    gVantor.m_State = Vantor::MINIGAMES_ONLY;
    gMiniGameManager.LaunchMiniGame(options.game);
}

// Without a script the program presses A for whoever reads an intro or instruction screen, once it has
// shown for a while; a person at the keyboard presses for himself.
class ScreenPresser {
public:
    [[nodiscard]] std::uint16_t Buttons(const cMiniGameFramework& game) {
        const eMiniGameFrameworkState state = game.meMiniGameFrameworkState;
        const bool waiting =
            state == eMiniGameFrameworkState_IntroScreen || state == eMiniGameFrameworkState_DisplayInstructionScreen;
        if (state != mState) {
            mState = state;
            mShown = 0;
        }
        return waiting && ++mShown == kScreenHold ? WPAD_BUTTON_A : 0;
    }

private:
    eMiniGameFrameworkState mState = eMiniGameFrameworkState_None;
    std::int64_t mShown = 0;
};

constexpr const char* kStateNames[] = {"none",
                                       "intro screen",
                                       "instruction screen loads",
                                       "instruction screen starts",
                                       "instruction screen",
                                       "intro",
                                       "countdown",
                                       "play",
                                       "results"};

// What the program exists to show goes to standard output.
void Print(const std::string& text) {
    const eVantPrintTarget previous = SetVantPrintTarget(eVantPrintTarget::Output);
    VantPrintText(text);
    SetVantPrintTarget(previous);
}

// The players' places and result positions, as the manager holds them once the game has gone.
void PrintResults(const MiniGameOptions& options, const eMiniGameWealth* wealth) {
    const cMiniGameManagerData& data = gMiniGameManager.GetManager();
    std::string text = "Results\n";
    for (std::int32_t p = 0; p < options.players; ++p) {
        const cMiniGameResultPosition& at = data.maResultPositionsForPlayer[p];
        text += "Player " + std::to_string(p + 1) + " (" + (options.humans[p] ? "human" : "computer") + ", " +
                kWealthNames[wealth[p] & 3] + "): place " + std::to_string(data.mau8ResultIndicesForPlayer[p] + 1) +
                ", result position (" + std::to_string(static_cast<int>(at.x)) + ", " +
                std::to_string(static_cast<int>(at.y)) + ", " + std::to_string(static_cast<int>(at.z)) + ")\n";
    }
    Print(text);
}

}  // namespace

int RunMiniGamePlay(const MiniGameOptions& options, const MiniGameObserver& observer) {
    RemoteScript script;
    std::string error;
    if (!options.script.empty() && !script.Parse(options.script, &error)) {
        Report(error);
        return kMiniGameNotPlayed;
    }
    const std::int32_t humans = options.HumanCount();
    const bool keyboard = humans > 0 && options.script.empty();
    if (keyboard && (humans > 1 || !options.humans[0])) {
        Report("only player 0 plays from the keyboard; give the humans a remote script on standard input");
        return kMiniGameNotPlayed;
    }
    Host::Clock::SetMode(keyboard ? Host::Clock::Mode::Real : Host::Clock::Mode::Simulated);
    Scene::s_AntiAlias = Scene::ANTIALIAS_NONE;  // the host rasteriser draws single-sampled frames
    // Remotes are plugged in before the game listens, as a person's would be.
    for (std::int32_t c = 0; c < MiniGameOptions::kMaxPlayers && !keyboard; ++c) {
        if (c == 0 || script.Uses(c)) {
            Host::Wpad::Connect(c, WPAD_DEV_CORE);
        }
    }
    if (!StartEngine(options)) {
        Report("the engine did not reach its front end on the disc " + Host::Disc::GetRoot());
        return kMiniGameNotPlayed;
    }
    if (keyboard && !Host::Wpad::TerminalRemote::Start(0)) {
        Report("the keyboard cannot be read: standard input is not a terminal");
        return kMiniGameNotPlayed;
    }
    // The manager is created once, before its first launch: it registers the games built into the program.
    gMiniGameManager.Create();
    MapControllers(options);
    Print(std::string(MiniGameName(options.game)) + ", seed " + std::to_string(options.seed) + ", " +
          std::to_string(options.players) + " players\n");
    Launch(options);
    const auto* game = dynamic_cast<const cMiniGameFramework*>(gMiniGameManager.CurrentGame());
    if (game == nullptr) {
        Report(std::string(MiniGameName(options.game)) + " is not built into this program");
        Host::Wpad::TerminalRemote::Stop();
        return kMiniGameNotPlayed;
    }
    if (!options.frames.empty() && !Host::StartFrameCapture(options.frames, options.frameEvery)) {
        Report("cannot write frames into " + options.frames);
    }

    eMiniGameWealth wealth[4] = {};
    ScreenPresser presser;
    eMiniGameFrameworkState shown = eMiniGameFrameworkState_None;
    std::int64_t loadedAt = -1;  // phases are reported from the first loaded frame, which the disc decides
    std::int64_t frame = 0;
    bool finished = false;
    for (; frame < options.maxFrames && gMiniGameManager.CurrentGame() != nullptr; ++frame) {
        if (gMiniGameManager.mbIsMiniGameLoaded && game->meMiniGameFrameworkState != shown) {
            shown = game->meMiniGameFrameworkState;
            loadedAt = loadedAt < 0 ? frame : loadedAt;
            Report("frame " + std::to_string(frame - loadedAt) + " of the game: " +
                   (shown >= 0 && shown <= eMiniGameFrameworkState_WaitForExit ? kStateNames[shown] : "unknown"));
        }
        if (gMiniGameManager.mbIsMiniGameLoaded) {
            std::copy(std::begin(game->maeWealthForPlayer), std::end(game->maeWealthForPlayer), wealth);
            finished = finished || game->meMiniGameFrameworkState == eMiniGameFrameworkState_WaitForExit;
        }
        // A script waits while the game loads its streams and its instruction screen, which take as long
        // as the disc does: it then plays the same on every run.
        const bool loading = !gMiniGameManager.mbIsMiniGameLoaded ||
                             game->meMiniGameFrameworkState == eMiniGameFrameworkState_LoadInstructionScreen ||
                             game->meMiniGameFrameworkState == eMiniGameFrameworkState_InitInstructionScreen;
        if (!keyboard && !loading) {
            if (options.script.empty()) {
                Host::Wpad::Sample sample;
                sample.dpdValid = 0;
                sample.buttons = presser.Buttons(*game);
                Host::Wpad::PushSample(0, sample);
            } else {
                for (std::int32_t c = 0; c < RemoteScript::kRemotes; ++c) {
                    if (script.Uses(c)) {
                        Host::Wpad::PushSample(c, script.Next(c));
                    }
                }
            }
        }
        Step();
        if (loading) {
            OSYieldThread();
        }
        if (keyboard) {
            Host::FlushOutput();
        }
        if (observer && gMiniGameManager.CurrentGame() != nullptr && gMiniGameManager.mbIsMiniGameLoaded) {
            observer(*game, frame);
        }
    }
    Host::StopFrameCapture();
    Host::Wpad::TerminalRemote::Stop();
    int status = kMiniGameFinished;
    if (gMiniGameManager.CurrentGame() != nullptr) {
        Report("the game was still running after " + std::to_string(options.maxFrames) + " frames: abandoned");
        gMiniGameManager.ExitMiniGame(false);
        status = kMiniGameUnfinished;
    } else if (!finished) {
        Report("the manager abandoned the game before its results (the default order stands)");
        status = kMiniGameUnfinished;
    }
    PrintResults(options, wealth);
    return status;
}

}  // namespace Vant
