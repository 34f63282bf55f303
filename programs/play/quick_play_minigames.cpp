/*
 * Plays each mini-game round of the text game on the real engine, inside one blocking call from
 * the rules. The engine is started on the first launch and kept for later rounds. Around a round
 * the service slots and the global board-game state are switched to the engine's and then back, so
 * the two sides never run on each other's screens. The launched game is stepped frame by frame
 * with pressed buttons on remote 0, and its places come back through the manager's data, where the
 * default order stands in when it does not finish.
 */
#include "programs/play/quick_play_minigames.h"

#include <string>
#include <tuple>
#include <type_traits>

#include "entities/hybrid_system/game_camera_services.h"
#include "entities/presentation/string_manager_services.h"
#include "foundation/core/service.h"
#include "foundation/maths/rand_table.h"
#include "frontend/screens/hud/end_game_scene_services.h"
#include "frontend/screens/hud/scene_front_end.h"
#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/board_scene_services.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/vantor.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_report.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"
#include "platform/wpad/wpad_host.h"
#include "programs/play/minigame_engine.h"
#include "programs/play/minigame_options.h"
#include "render/shader/scene.h"
#include "save/save_services.h"

namespace Vant {

// Each pointer's type in the tuple names the service to read, so a service added to the tuple is
// captured and installed without a change here.
QuickPlayServiceSlots QuickPlayServiceSlots::Capture() {
    QuickPlayServiceSlots slots;
    std::apply(
        [](auto*&... slot) {
            ((slot = Service<std::remove_pointer_t<std::remove_reference_t<decltype(slot)>>>::Get()), ...);
        },
        slots.mSlots);
    return slots;
}

// Writes every slot of the set, null pointers included, so the set replaces what was there rather
// than adding to it.
void QuickPlayServiceSlots::Install() const {
    std::apply([](auto*... slot) { ((void)Service<std::remove_pointer_t<decltype(slot)>>::Install(slot), ...); },
               mSlots);
}

// The games also draw from the shared table of fractions: each game starts it from its seed, so that a
// game replays the same in any process.
cVNQPEngineMiniGames::cVNQPEngineMiniGames(const QuickPlayServiceSlots& beforeText, std::int32_t seed)
    : mBeforeText(beforeText), mSeed(seed) {
    // The mask folds any seed into the table's range; the cast first makes a negative seed a
    // well-defined unsigned value.
    RandTablePos = static_cast<std::uint32_t>(seed) & RandTableMask;
}

cMiniGameManagerData& cVNQPEngineMiniGames::GetManager() {
    return gMiniGameManager.GetManager();
}

// Makes one attempt only. The flag is set before the attempt, so after a failure every later round
// gets false at once instead of a second start-up.
bool cVNQPEngineMiniGames::StartEngine() {
    if (mbEngineTried) {
        return mbEngine;
    }
    mbEngineTried = true;
    // Taken before the engine's start fills the slots with its own services, and put back below
    // whether or not the start succeeds.
    const QuickPlayServiceSlots text = QuickPlayServiceSlots::Capture();
    // The engine starts on its own services and the built demo disc; the text game read its board before.
    mBeforeText.Install();
    Host::Disc::SetRoot(Host::Disc::DefaultRoot());
    Host::Clock::SetMode(Host::Clock::Mode::Simulated);
    Host::Wpad::Connect(0, WPAD_DEV_CORE);       // the screens' presses, plugged in before the engine listens
    // The start-up draws from the rules' channels; the game's mini-games draw from them as the rules left them.
    const cRandomNumberChannelManager channels = g_RandomNumberChannelManager;
    mbEngine = StartMiniGameEngine({}, mSeed);
    g_RandomNumberChannelManager = channels;
    RandTablePos = static_cast<std::uint32_t>(mSeed) & RandTableMask;  // as the game's start left it
    // Must come before the text set is put back: at this moment the slots still hold what the
    // engine installed.
    mEngine = QuickPlayServiceSlots::Capture();
    // During a round the mini-game slot must lead to the manager itself, not to this object, which
    // does nothing in its update and render calls.
    std::get<iMiniGameServices*>(mEngine.mSlots) = &gMiniGameManager;
    text.Install();
    if (!mbEngine) {
        OSReport("The engine did not reach its front end on the disc %s: no mini-game can be played\n",
                 Host::Disc::GetRoot().c_str());
    }
    return mbEngine;
}

// Runs until the manager has no current game. The cast also gives null when nothing was launched,
// which counts as not finished.
bool cVNQPEngineMiniGames::PlayLaunchedGame() {
    const auto* game = dynamic_cast<const cMiniGameFramework*>(gMiniGameManager.CurrentGame());
    if (game == nullptr) {
        return false;
    }
    MiniGameScreenPresser presser;
    bool finished = false;
    std::int64_t frame = 0;
    // The step below may let the game go, so the loop asks for the current game again before each
    // pass reads it.
    for (; frame < kMaxFrames && gMiniGameManager.CurrentGame() != nullptr; ++frame) {
        // Frames are counted from the launch: passes 0 to 599 may wait for the streams, and pass
        // 600 gives up if they are still not in.
        if (!gMiniGameManager.mbIsMiniGameLoaded && frame >= kMaxLoadFrames) {
            OSReport("The mini-game's streams were not in after %lld frames: abandoned\n",
                     static_cast<long long>(kMaxLoadFrames));
            gMiniGameManager.ExitMiniGame(false);
            return false;
        }
        const bool loading = MiniGameLoading(*game);
        // Latched before the step, because the state can no longer be read once the manager lets
        // the game go. A game that leaves without being seen waiting for its exit counts as
        // unfinished.
        finished = finished || (!loading && game->meMiniGameFrameworkState == eMiniGameFrameworkState_WaitForExit);
        if (!loading) {
            Host::Wpad::Sample sample;
            sample.dpdValid = 0;
            sample.buttons = presser.Buttons(*game);
            Host::Wpad::PushSample(0, sample);
        }
        StepMiniGameEngine();
        // While the game loads, other threads get a turn between frames, so that the loop does not
        // use up its load budget alone.
        if (loading) {
            OSYieldThread();
        }
    }
    if (gMiniGameManager.CurrentGame() != nullptr) {
        OSReport("The mini-game was still running after %lld frames: abandoned\n", static_cast<long long>(kMaxFrames));
        gMiniGameManager.ExitMiniGame(false);
        return false;
    }
    return finished;
}

void cVNQPEngineMiniGames::LaunchMiniGame(eMiniGame game) {
    cMiniGameManagerData& data = gMiniGameManager.GetManager();
    // Every player starts with his own number as his place, so the early return below already
    // leaves the rules a full order.
    for (std::uint8_t p = 0; p < 4; ++p) {
        data.mau8ResultIndicesForPlayer[p] = p;
    }
    // The round's game, as the manager picks it.
    eMiniGame chosen = game;
    // The choice made here only names the game in the output; the launch below passes the request
    // on as it came, random included. Without a slot the name falls back to GoToJail.
    if (game == eMiniGame_Random) {
        const cVantorProfile::QuickPlayGameSlot* slot = gVantor.GetQuickPlayGameSlot();
        chosen = slot != nullptr ? static_cast<eMiniGame>(slot->mMiniGameData.GetNextMinigame()) : eMiniGame_GoToJail;
    }
    const std::string name = chosen >= 0 && chosen < eMiniGame_NumGames ? MiniGameName(chosen) : "GoToJail";
    VantPrintText("Mini-game " + name + "\n");
    if (!StartEngine()) {
        VantPrintText(name + " is not played: the default order stands\n");
        return;
    }
    const QuickPlayServiceSlots text = QuickPlayServiceSlots::Capture();
    // The engine's services run the game; the rotation and the unlocked games are the text game's profile.
    QuickPlayServiceSlots engine = mEngine;
    std::get<iSaveServices*>(engine.mSlots) = std::get<iSaveServices*>(text.mSlots);
    engine.Install();
    // From here to the end nothing may return early: the state, both pointers and the text game's
    // slots have to be put back after the round.
    const Vantor::State state = gVantor.m_State;
    Vant::cVNSimulator* const simulator = gVantor.m_pSimulator;
    Vant::cVNGameState* const gameState = gVantor.m_pGameState;
    gVantor.m_pSimulator = nullptr;  // the engine's screens show no board game meanwhile
    gVantor.m_pGameState = nullptr;
    data.mu8NumPlayers = 4;
    const bool computers[4] = {};
    for (std::int32_t p = 0; p < 4; ++p) {
        data.mabIsPlayerHuman[p] = false;
    }
    gMiniGameManager.mbIsMinigameOnlyMode = false;  // the handicaps come from the wealths the rules wrote
    MapMiniGameControllers(4, computers);
    gVantor.m_State = Vantor::MINIGAMES_ONLY;
    gMiniGameManager.LaunchMiniGame(game);
    const bool finished = PlayLaunchedGame();
    // An abandoned game may have written some of the places already, so the whole order is set
    // again.
    if (!finished) {
        for (std::uint8_t p = 0; p < 4; ++p) {
            data.mau8ResultIndicesForPlayer[p] = p;
        }
        VantPrintText(name + " was abandoned: the default order stands\n");
    }
    gVantor.m_State = state;
    gVantor.m_pSimulator = simulator;
    gVantor.m_pGameState = gameState;
    text.Install();
}

}  // namespace Vant
