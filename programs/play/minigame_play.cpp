/*
 * Plays one mini-game from the options to its printed results. RunMiniGamePlay checks the script,
 * connects the remotes, starts the engine, and then Launch hands players, wealths and seed to the
 * manager, which creates the game. Each pass of the loop notes the game's state, pushes the
 * remotes' samples, steps the engine once and calls the observer. The loop ends when the manager
 * has no current game or the frame limit is reached. What the results need from the game object is
 * copied while it exists; the places come from the manager.
 */
#include "programs/play/minigame_play.h"

#include <string>
#include <vector>

#include "foundation/maths/rand_table.h"
#include "framework/services/level_stream_services.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/framework/minigame_names.h"
#include "game/minigames/manager/minigame_manager.h"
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
#include "programs/play/minigame_engine.h"
#include "programs/play/remote_script.h"
#include "programs/startup/startup.h"
#include "render/shader/scene.h"

namespace Vant {

namespace {

// Indexed by the value of an eMiniGameWealth, so the order here has to follow that of the
// enumeration.
constexpr const char* kWealthNames[4] = {"richest", "rich", "average", "poor"};

// The text is passed as an argument and not as the format, so a percent sign in a path or script
// line is printed as it stands.
void Report(const std::string& text) {
    OSReport("vantor-minigame: %s\n", text.c_str());
}

// Everything the game reads at its start is set before LaunchMiniGame, the last call. The engine
// has to be running by then.
void Launch(const MiniGameOptions& options) {
    cMiniGameManagerData& data = gMiniGameManager.GetManager();
    data.mu8NumPlayers = static_cast<std::uint8_t>(options.players);
    for (std::int32_t p = 0; p < MiniGameOptions::kMaxPlayers; ++p) {
        // All four slots are written, so a second game in the same process finds nothing left from
        // the first: with two players, slots 2 and 3 become computers with a wealth of 0.
        data.mabIsPlayerHuman[p] = p < options.players && options.humans[p];
        data.manPlayerTotalWealth[p] = p < options.players ? options.wealth[p] : 0;
    }
    gMiniGameManager.mbIsMinigameOnlyMode = false;  // the handicaps come from the wealths given
    // The games draw from the rules' channels and from the shared table of fractions.
    g_RandomNumberChannelManager.SeedGame(options.seed);
    // The cast comes first so that a negative seed becomes a plain bit pattern; the mask then
    // keeps the position within the table.
    RandTablePos = static_cast<std::uint32_t>(options.seed) & RandTableMask;
    gVantor.m_State = Vantor::MINIGAMES_ONLY;
    gMiniGameManager.LaunchMiniGame(options.game);
}

// What the program exists to show goes to standard output.
void Print(const std::string& text) {
    // The earlier target is put back afterwards, so other printing goes where it went before.
    const eVantPrintTarget previous = SetVantPrintTarget(eVantPrintTarget::Output);
    VantPrintText(text);
    SetVantPrintTarget(previous);
}

// The players' places and result positions, as the manager holds them once the game has gone.
void PrintResults(const MiniGameOptions& options, const eMiniGameWealth* wealth) {
    // Places are stored from 0 and printed from 1, so a stored 0 reads "place 1". The mask on the
    // wealth keeps the index within the four names, and the casts drop any fraction of the
    // coordinates.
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

// Every refusal before the loop returns kMiniGameNotPlayed. Once the keyboard is being read, each
// return has to be preceded by TerminalRemote::Stop.
int RunMiniGamePlay(const MiniGameOptions& options, const MiniGameObserver& observer) {
    RemoteScript script;
    std::string error;
    if (!options.script.empty() && !script.Parse(options.script, &error)) {
        Report(error);
        return kMiniGameNotPlayed;
    }
    const std::int32_t humans = options.HumanCount();
    // Three ways to play follow from this: the keyboard for a human without a script, the script
    // when there is one, and MiniGameScreenPresser when there is neither.
    const bool keyboard = humans > 0 && options.script.empty();
    // The keyboard stands in for a single remote, number 0: Humans "0" passes, while "1" and "0,1"
    // need a script.
    if (keyboard && (humans > 1 || !options.humans[0])) {
        Report("only player 0 plays from the keyboard; give the humans a remote script on standard input");
        return kMiniGameNotPlayed;
    }
    // A person plays in real time; otherwise the clock moves only with the steps, so the speed of
    // the host does not change the game.
    Host::Clock::SetMode(keyboard ? Host::Clock::Mode::Real : Host::Clock::Mode::Simulated);
    // Remotes are plugged in before the game listens, as a person's would be.
    for (std::int32_t c = 0; c < MiniGameOptions::kMaxPlayers && !keyboard; ++c) {
        // Remote 0 is connected even if the script leaves it out, because without a script the
        // presser's samples go to it.
        if (c == 0 || script.Uses(c)) {
            Host::Wpad::Connect(c, WPAD_DEV_CORE);
        }
    }
    // The engine takes the seed on the first start of the process only; for later games it is
    // Launch that seeds the random numbers again.
    if (!StartMiniGameEngine(options.disc, options.seed, options.sound)) {
        Report("the engine did not reach its front end on the disc " + Host::Disc::GetRoot());
        return kMiniGameNotPlayed;
    }
    if (keyboard && !Host::Wpad::TerminalRemote::Start(0)) {
        Report("the keyboard cannot be read: standard input is not a terminal");
        return kMiniGameNotPlayed;
    }
    // Started after the engine has settled, so the frames of its start-up are not among those
    // captured.
    if (!options.frames.empty() && !Host::StartFrameCapture(options.frames, options.frameEvery)) {
        Report("cannot write frames into " + options.frames + ": nothing is played");
        Host::Wpad::TerminalRemote::Stop();
        return kMiniGameNotPlayed;
    }
    MapMiniGameControllers(options.players, options.humans);
    Print(std::string(MiniGameName(options.game)) + ", seed " + std::to_string(options.seed) + ", " +
          std::to_string(options.players) + " players\n");
    Launch(options);
    // Null when the manager created no game or one that is not a cMiniGameFramework. The manager
    // owns the game, so this pointer may be used only while CurrentGame() is not null.
    const auto* game = dynamic_cast<const cMiniGameFramework*>(gMiniGameManager.CurrentGame());
    if (game == nullptr) {
        Report(std::string(MiniGameName(options.game)) + " is not built into this program");
        Host::Wpad::TerminalRemote::Stop();
        return kMiniGameNotPlayed;
    }

    // Kept outside the game, as the results are printed when the game object may be gone.
    eMiniGameWealth wealth[4] = {};
    MiniGameScreenPresser presser;
    eMiniGameFrameworkState shown = eMiniGameFrameworkState_None;
    std::int64_t loadedAt = -1;  // phases are reported from the first loaded frame, which the disc decides
    std::int64_t frame = 0;
    bool finished = false;
    for (; frame < options.maxFrames && gMiniGameManager.CurrentGame() != nullptr; ++frame) {
        // Only a change of state is reported, counted from the first loaded frame: if that is
        // frame 120, a change at frame 150 is reported as frame 30.
        if (gMiniGameManager.mbIsMiniGameLoaded && game->meMiniGameFrameworkState != shown) {
            shown = game->meMiniGameFrameworkState;
            loadedAt = loadedAt < 0 ? frame : loadedAt;
            Report("frame " + std::to_string(frame - loadedAt) + " of the game: " + MiniGameStateName(shown));
        }
        if (gMiniGameManager.mbIsMiniGameLoaded) {
            std::copy(std::begin(game->maeWealthForPlayer), std::end(game->maeWealthForPlayer), wealth);
            // Once true it stays true: it records that the game reached its end, which can no
            // longer be asked of the game after the loop.
            finished = finished || game->meMiniGameFrameworkState == eMiniGameFrameworkState_WaitForExit;
        }
        // A script waits while the game loads its streams and its instruction screen, which take as long
        // as the disc does: it then plays the same on every run.
        const bool loading = MiniGameLoading(*game);
        if (!keyboard && !loading) {
            if (options.script.empty()) {
                Host::Wpad::Sample sample;
                sample.dpdValid = 0;
                sample.buttons = presser.Buttons(*game);
                Host::Wpad::PushSample(0, sample);
            } else {
                for (std::int32_t c = 0; c < RemoteScript::kRemotes; ++c) {
                    // Next moves the script on by a frame, so it is called only here, outside
                    // loading; a frame spent loading uses up none of the script.
                    if (script.Uses(c)) {
                        Host::Wpad::PushSample(c, script.Next(c));
                    }
                }
            }
        }
        // The samples are pushed before the step, so that this pass of the engine can already read
        // them.
        StepMiniGameEngine();
        if (loading) {
            // Gives other threads a turn, so that the loading can get on.
            OSYieldThread();
        }
        // A person needs to see the output while playing; in the other cases it can wait for the
        // flush at the program's end.
        if (keyboard) {
            Host::FlushOutput();
        }
        // The step may have ended the game, so the manager is asked again before the pointer is
        // followed.
        if (observer && gMiniGameManager.CurrentGame() != nullptr && gMiniGameManager.mbIsMiniGameLoaded) {
            observer(*game, frame);
        }
    }
    Host::StopFrameCapture();
    Host::Wpad::TerminalRemote::Stop();
    int status = kMiniGameFinished;
    // A game still current here means that the frame limit ended the loop.
    if (gMiniGameManager.CurrentGame() != nullptr) {
        Report("the game was still running after " + std::to_string(options.maxFrames) + " frames: abandoned");
        gMiniGameManager.ExitMiniGame(false);
        status = kMiniGameUnfinished;
    } else if (!finished) {
        Report("the manager abandoned the game before its results (the default order stands)");
        status = kMiniGameUnfinished;
    }
    // Printed for an unfinished game too; only the status tells the two cases apart.
    PrintResults(options, wealth);
    return status;
}

}  // namespace Vant
