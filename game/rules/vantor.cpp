/*
 * Runs a board game from the language screen through the front end, a Classic or quick-play game
 * and back, as a state machine that SimUpdate steps once per call. Work that needs packages is
 * split over several updates: a state asks for loads or unloads, and a waiting state holds until
 * the stream table says they are done. InitGameUpdate creates the dealer, simulator, game state
 * and clients, StartSteps sets them up once the streams are in, InGameUpdate drives them, and
 * TearDownGame deletes them after the streams have gone. The stream system reports back through a
 * small service object that forwards to the one global instance. Which profile slot is read or
 * written follows from m_StartGameOptions, so those must be set before a game is loaded.
 */
#include "game/rules/vantor.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "assets/stream/stream_buffer.h"
#include "audio/game/game_sound_services.h"
#include "foundation/maths/rand_table.h"
#include "foundation/memory/global_allocator.h"
#include "foundation/strings/whole_number.h"
#include "framework/chapters/chapter_manager.h"
#include "framework/clocks/clocks.h"
#include "framework/commandline/command_line.h"
#include "framework/flow/game_flow_state_controller.h"
#include "framework/modules/module_manager.h"
#include "framework/modules/module_names.h"
#include "framework/movie/vantor_movie_player.h"
#include "framework/services/injected_asset_services.h"
#include "framework/services/input_services.h"
#include "framework/services/level_stream_services.h"
#include "framework/services/physics_services.h"
#include "framework/services/rules_engine_services.h"
#include "framework/system/system_queries.h"
#include "framework/text/locale.h"
#include "game/rules/ai/classic_ai_client.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/client/classic_player_client.h"
#include "game/rules/dealer/classic_dealer.h"
#include "game/rules/quickplay/qp_ai_client.h"
#include "game/rules/quickplay/qp_computer_game.h"
#include "game/rules/quickplay/qp_dealer.h"
#include "game/rules/quickplay/qp_game_state.h"
#include "game/rules/quickplay/qp_player_client.h"
#include "game/rules/quickplay/qp_simulator.h"
#include "game/rules/random/program_selections.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/board_scene_services.h"
#include "game/rules/services/frontend_engine_services.h"
#include "game/rules/services/minigame_services.h"
#include "game/rules/services/save_flow_services.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/simulator/classic_simulator.h"
#include "game/rules/transaction/packet_handler.h"
#include "game/rules/vantor_packages.h"
#include "input/input_mapping_services.h"
#include "render/shader/screen.h"
#include "save/save_services.h"

// Defined ahead of gRulesEngineServices, so it is constructed first and the installed service has
// a live object to forward to.
Vantor gVantor;

namespace {

// Lets other modules reach the rules through an interface without including this class.
// Constructing the object is what installs it as the service, and each call is passed straight on
// to gVantor.
class cRulesEngineServices final : public iRulesEngineServices {
public:
    cRulesEngineServices() { Service<iRulesEngineServices>::Install(this); }
    void LoadLanguageSelect() override { gVantor.LoadLanguageSelect(); }
    void LoadFrontEnd() override { gVantor.LoadFrontEnd(); }
    void StreamLoadFinished(std::int32_t buffer) override { gVantor.StreamLoadFinished(buffer); }
    void StreamUnloadFinished(std::int32_t buffer) override { gVantor.StreamUnloadFinished(buffer); }
    void StreamLoadFailed(std::int32_t buffer) override { gVantor.StreamLoadFailed(buffer); }
};

cRulesEngineServices gRulesEngineServices;

using LoadData = cVantorProfile::LoadData;

// This and the accessors after it look the service up afresh on each call and may give null when
// nothing is installed. Callers check the result, which lets a program run with some of the
// services absent.
iBoardSceneServices* ModuleBoard() {
    return Service<iBoardSceneServices>::Get();
}
iInputServices* ModuleInput() {
    return Service<iInputServices>::Get();
}
iFrontEndEngineServices* ModuleFrontEnd() {
    return Service<iFrontEndEngineServices>::Get();
}
iGameSoundServices* ModuleSounds() {
    return Service<iGameSoundServices>::Get();
}
iMiniGameServices* ModuleMiniGames() {
    return Service<iMiniGameServices>::Get();
}

// The effects module is switched off while a mini-game is paused, so that its effects hold still.
void SetEffectsModuleDisabled(bool disabled) {
    // A program without an effects module is accepted: the lookup gives null and nothing happens.
    if (iModule* effects = cModuleManager::GetMe()->FindByName(ModuleNames::kEffects)) {
        effects->SetDisabled(disabled);
    }
}

void UnmapPlayer(std::int32_t player) {
    if (iInputMappingServices* mapping = Service<iInputMappingServices>::Get()) {
        mapping->ClearPlayerToControllerInputMapping(player);
    }
}

// Starts at player 1, so player 0 keeps its controller and can still work the front end after a
// game is left.
void UnmapGuests() {
    for (std::int32_t player = 1; player < Vantor::kSeats; ++player) {
        UnmapPlayer(player);
    }
    if (iInputServices* input = ModuleInput()) {
        input->SetControllersAssigned(false);
    }
}

void ModuleFade(std::uint32_t milliseconds) {
    if (iFrontEndEngineServices* fe = ModuleFrontEnd()) {
        fe->Fade(1.0f, milliseconds, true);
    }
}

bool ModuleMiniGameRunning() {
    iMiniGameServices* games = ModuleMiniGames();
    // The order of the two tests matters: the manager is only touched once the service is known to
    // exist. A true result therefore also tells the caller that ModuleMiniGames() is not null.
    return games != nullptr && games->GetManager().mpCurrentMiniGame != nullptr;
}

// The endpoints of a game live on the game heap, named after the module.
template <class T>
T* NewEndpoint() {
    // Memory and construction are separate steps here, so an object made this way must go back
    // through DeleteEndpoint and not through delete. A null block gives a null endpoint.
    void* block = KRELL::GlobalAllocator::GetSingleton()->Alloc(sizeof(T), "Vantor", 0, 16, 0);
    return block != nullptr ? new (block) T() : nullptr;
}

// Destroys and frees by the static type T, since both the destructor call and sizeof(T) come from
// it. The pointer passed in must therefore have the very type given to NewEndpoint; TearDownGame
// casts its base pointers back for this reason. The pointer is nulled, so a second call does
// nothing.
template <class T>
void DeleteEndpoint(T*& object) {
    if (object != nullptr) {
        object->~T();
        KRELL::GlobalAllocator::GetSingleton()->Free(object, sizeof(T));
        object = nullptr;
    }
}

// The board's property-values table, the first blob the streams injected.
bool FindInjectedAsset(const char* name, void** data, std::uint32_t& size, std::uint32_t& id) {
    iInjectedAssetServices* injected = Service<iInjectedAssetServices>::Get();
    return injected != nullptr && injected->Find(name, data, size, id);
}

// The seed a new game deals from: the one given, else the clock's milliseconds; named in the trace.
std::int32_t DealtSeed() {
    // Three ticks of the real clock make one unit of the seed, so 3000 ticks give seed 1000. With
    // random seeding off, the same sRandomNumberSeed is returned each time and a game can be
    // replayed.
    const std::int32_t seed = Vantor::sbRandomNumberSeedRandom
                                  ? KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_REAL].mTicks / 3
                                  : Vantor::sRandomNumberSeed;
    VantReport(u"Vantor: the game is seeded with %d\n", seed);
    return seed;
}

}  // namespace

// Catches a game that is still alive when the object goes. After DeInit the pointers are null
// already and this pass finds no endpoints to delete.
Vantor::~Vantor() {
    TearDownGame();
}

// Puts the object into its starting state and brings up the camera, mini-game, sound and asset
// services. The game pointers are set to null without deleting anything, so no game may be alive
// when this is called.
eCallResult Vantor::Init() {
    m_State = SET_CONTROLLER_MAPPING;
    m_pDealer = nullptr;
    m_pClassicDealer = nullptr;
    m_pSimulator = nullptr;
    m_pGameState = nullptr;
    m_NumClients = kSeats;
    m_SimID = kDefaultSimID;
    m_bStorageOperations = true;
    if (iBoardSceneServices* board = ModuleBoard()) {
        board->CameraSystemInit();
    }
    m_bArtistOverride = false;
    m_ClassicBoardName = "Harbourton";
    m_LoadedTheme[0] = '\0';
    m_bThemeLoadFailed = false;
    m_WantToQuitGame = false;
    for (Vant::cVNClient*& client : m_pClients) {
        client = nullptr;
    }
    m_StartGameOptions = StartGameOptions{};
    // Has to follow the defaults above, since the options overwrite some of them: the start
    // options, m_bStorageOperations and m_bArtistOverride. Run earlier, their effect would be
    // lost.
    DoCommandLineOverrides();
    if (iMiniGameServices* games = ModuleMiniGames()) {
        games->Init();
        games->FlowCreate();
    }
    if (iGameSoundServices* sounds = ModuleSounds()) {
        sounds->Initialise();
    }
    ResetStreamLoadingInfo();
    if (iInjectedAssetServices* injected = Service<iInjectedAssetServices>::Get()) {
        injected->Register();
    }
    // A finder installed already (the text game's own table) is kept.
    if (Vant::GameStateHelpers::GetInjectedAssetFinder() == nullptr) {
        Vant::GameStateHelpers::SetInjectedAssetFinder(&FindInjectedAsset);
    }
    return eCALL_SUCCESS;
}

// Shuts the services down in turn and deletes the game last.
eCallResult Vantor::DeInit() {
    if (iBoardSceneServices* board = ModuleBoard()) {
        board->CameraSystemDeinit();
    }
    if (iGameSoundServices* sounds = ModuleSounds()) {
        sounds->SetAudioManagerDisabled(true);
    }
    if (iMiniGameServices* games = ModuleMiniGames()) {
        games->Deinit();
    }
    if (iInjectedAssetServices* injected = Service<iInjectedAssetServices>::Get()) {
        injected->Unregister();
    }
    // Removes the finder only if it is the one Init put there; a finder that some other part
    // installed stays in place.
    if (Vant::GameStateHelpers::GetInjectedAssetFinder() == &FindInjectedAsset) {
        Vant::GameStateHelpers::SetInjectedAssetFinder(nullptr);
    }
    TearDownGame();
    return eCALL_SUCCESS;
}

// Mini-games are the one thing drawn from here; scene and time are not used.
eCallResult Vantor::RenderUpdate(sRenderScene& /*scene*/, const cTime& /*now*/) {
    if (iMiniGameServices* games = ModuleMiniGames()) {
        games->Render();
    }
    return eCALL_SUCCESS;
}

// Performs one step of the current state. A game normally goes LOAD_GAME, waiting for the front
// end's streams to unload, INIT_GAME, LOAD_STREAMS, waiting for the loads, STREAMS_LOADED and
// GAME_INTRO; leaving it goes DEINIT_GAME, waiting for the unloads, and FRONTEND. The FLYBY and
// POPUP states follow a shorter path of the same shape.
eCallResult Vantor::SimUpdate(const cTime& now) {
    const auto audio = [&now] {
        if (iGameSoundServices* sounds = ModuleSounds()) {
            sounds->SimUpdate(now.mTicks);
        }
    };
    const auto miniGames = [&now] {
        if (iMiniGameServices* games = ModuleMiniGames()) {
            games->Update(&now);
        }
    };
    // Both answers are taken before the switch, so a state that starts loads or unloads is judged
    // on them in the next update at the earliest. With no record in use both are true, and the
    // waiting states pass straight through, as happens in a program without streaming.
    const bool allFree = AllStreamsHaveState(StreamLoadInfo::NOT_LOADED);
    const bool allLoaded = AllStreamsHaveState(StreamLoadInfo::LOADED);
    switch (m_State) {
        case SET_CONTROLLER_MAPPING:
            if (iInputServices* input = ModuleInput()) {
                for (int c = 0; c < kSeats; ++c) {
                    input->SetPresetIndices(c, 0, 0);
                }
            }
            // Changes the state without loading anything; the language chapter itself is loaded by
            // LoadLanguageSelect.
            m_State = LANGUAGESELECT;
            break;
        case LANGUAGESELECT:
        case FRONTEND:
            audio();
            break;
        case MINIGAMES:
            audio();
            miniGames();
            // Asked after the mini-games have had their update, so the board game resumes in the
            // same update in which a mini-game ends.
            if (!ModuleMiniGameRunning()) {
                InGameUpdate(false);
            }
            break;
        case MINIGAMES_ONLY:
            audio();
            miniGames();
            if (iMiniGameServices* games = ModuleMiniGames()) {
                games->FlowUpdate(&now);
            }
            break;
        case LOAD_GAME:
            if (iInputMappingServices* mapping = Service<iInputMappingServices>::Get()) {
                mapping->DisconnectNonmappedControllers();
            }
            if (m_StartGameOptions.m_GameType == EGT_MiniGames) {
                // A session of mini-games only needs the mini-games, which this program does not hold.
                VantReport(u"Vantor: a game of mini-games only cannot be played; back to the front end\n");
                m_State = FRONTEND;
            } else {
                // UnloadAllStreams marks the records as unloading, and the waiting state then
                // watches them. The game's own packages are not asked for until the front end's
                // buffers are free.
                m_State = WAIT_FRONTEND_STREAMS_UNLOADING_TO_GAME;
                UnloadAllStreams();
            }
            break;
        case GAME_OVER:
        // Nothing is updated while paused, neither sound nor mini-games nor the game itself.
        // UnpauseGame puts the earlier state back.
        case PAUSE_GAME:
            break;
        case RELOADING_FRONTEND:
            ModuleFade(500);
            UnloadAllStreams();
            m_State = WAIT_FRONTEND_STREAMS_UNLOADING_TO_FRONTEND;
            break;
        case WAIT_FRONTEND_STREAMS_UNLOADING_TO_GAME:
            if (allFree) {
                m_State = INIT_GAME;
            }
            break;
        case WAIT_FRONTEND_STREAMS_UNLOADING_TO_FRONTEND:
            if (allFree) {
                PopOffAllScreens();
                // LoadFrontEnd sets m_State to FRONTEND itself, so no assignment follows here or
                // in WAIT_GAME_STREAMS_UNLOADING.
                LoadFrontEnd();
            }
            break;
        case INIT_GAME:
            InitGameUpdate();
            // A null game state is how InitGameUpdate shows that it refused. The streams were
            // unloaded on the way here, yet the flow goes back to FRONTEND without loading, as
            // there is no game to take down.
            if (m_pGameState == nullptr) {
                m_State = FRONTEND;  // the game could not be created; InitGameUpdate said why
                break;
            }
            m_State = LOAD_STREAMS;
            if (iBoardSceneServices* board = ModuleBoard()) {
                board->ShowingNonInGameScreen(true);
            }
            break;
        case LOAD_STREAMS:
            LoadStreamsUpdate();
            m_LoadStartTime = now;
            m_State = WAIT_STREAMS_LOADING;
            break;
        case WAIT_STREAMS_LOADING:
            if (allLoaded) {
                // A wish to quit made during loading is answered here and not sooner, so that the
                // unloads QuitGame leads to start from streams that have settled.
                if (m_WantToQuitGame) {
                    QuitGame();
                } else {
                    m_State = STREAMS_LOADED;
                }
            }
            break;
        case STREAMS_LOADED:
            // The game is set up before the flight over the board begins, as the board receives
            // its simulator in StartSteps.
            StartSteps();
            m_State = GAME_INTRO;
            if (iBoardSceneServices* board = ModuleBoard()) {
                board->ShowingNonInGameScreen(false);
                board->StartFlyByAction();
            }
            break;
        case GAME_INTRO:
        case FLYBY:
        case POPUP:
            audio();
            // The true argument holds back dealer, simulator and clients, while the pause button,
            // the camera and the message box still work.
            InGameUpdate(true);
            break;
        case IN_GAME:
            audio();
            miniGames();
            // Updated in this state alone; SaveProfile reads the timer to space out its card
            // writes.
            m_AutoSaveTimer.Update();
            if (!ModuleMiniGameRunning()) {
                InGameUpdate(false);
            }
            break;
        case DEINIT_GAME:
            DeinitGameUpdate();
            // DeinitGameUpdate has asked for the unloads; the endpoints stay alive until the
            // waiting state sees every stream gone.
            m_State = WAIT_GAME_STREAMS_UNLOADING;
            break;
        case WAIT_GAME_STREAMS_UNLOADING:
            if (allFree) {
                // Deleting the endpoints comes first, then the game's dialogs are closed, and only
                // then are the front end's packages requested.
                TearDownGame();
                PopOffAllScreens();
                LoadFrontEnd();
            }
            break;
        case FLYBY_WAIT_FRONTEND_STREAMS_UNLOADING:
        case POPUP_WAIT_FRONTEND_STREAMS_UNLOADING:
            if (allFree) {
                // One case serves both paths, so the present state chooses its own successor.
                // InitGameUpdate runs in this same update, and the following _INIT state merely
                // asks for the streams.
                m_State = m_State == FLYBY_WAIT_FRONTEND_STREAMS_UNLOADING ? FLYBY_INIT : POPUP_INIT;
                InitGameUpdate();
            }
            break;
        case FLYBY_INIT:
        case POPUP_INIT:
            LoadStreamsUpdate();
            m_State = m_State == FLYBY_INIT ? FLYBY_WAIT_STREAMS_LOADING : POPUP_WAIT_STREAMS_LOADING;
            break;
        case FLYBY_WAIT_STREAMS_LOADING:
        case POPUP_WAIT_STREAMS_LOADING:
            if (allLoaded) {
                m_State = m_State == FLYBY_WAIT_STREAMS_LOADING ? FLYBY : POPUP;
                StartSteps();
                if (iBoardSceneServices* board = ModuleBoard()) {
                    board->StartFlyByAction();
                }
            }
            break;
    }
    return eCALL_SUCCESS;
}

// Requests a game; the work starts with the next SimUpdate. During RELOADING_FRONTEND the request
// is dropped, because taking it would skip the fade and the unloads that state is about to start.
void Vantor::LoadGame() {
    if (m_State != RELOADING_FRONTEND) {
        m_State = LOAD_GAME;
    }
}

void Vantor::QuitGame() {
    m_WantToQuitGame = false;
    VantReport(u"The game is quit\n");
    // Must come before the state is changed. UnpauseGame acts on PAUSE_GAME only and writes the
    // earlier state back into m_State; with DEINIT_GAME set first it would return early and leave
    // sounds, pointers and flow state paused.
    UnpauseGame();
    UnmapGuests();
    m_State = DEINIT_GAME;
}

// Returns to the front end without the board and endpoint clean-up that QuitGame leads to. The
// order is the same as there: end the pause, then set the new state.
void Vantor::ReloadFrontend() {
    UnpauseGame();
    UnmapGuests();
    m_State = RELOADING_FRONTEND;
}

void Vantor::PopOffAllScreens() {
    if (iFrontEndEngineServices* fe = ModuleFrontEnd()) {
        fe->PopAllDialogPackages();
    }
}

// Creates the endpoints of the chosen kind of game and seeds it, but does not initialise them:
// that waits for SetupGame, after the packages are loaded. Each refusal returns before
// TearDownGame, so nothing has been changed by then.
void Vantor::InitGameUpdate() {
    if (m_StartGameOptions.m_GameType == EGT_QuickPlay) {
        InitQuickPlayGame();
        return;
    }
    if (m_StartGameOptions.m_GameType != EGT_Classic) {
        VantReport(u"Vantor: only Classic and quick-play games can be played; the game is not created\n");
        return;
    }
    cVantorProfile::ClassicGameSlot* slot = GetClassicGameSlot();
    if (slot == nullptr) {
        VantReport(u"Vantor: no profile to take the game's set-up from; the game is not created\n");
        return;
    }
    // Has to precede the reopening of the message buffers, since tearing down an old game ends by
    // destroying them and would take the new ones with it.
    TearDownGame();
    Vant::cSharedMemoryPacketHandler::ReopenMessageBuffers(kMailboxSize);
    if (iBoardSceneServices* board = ModuleBoard()) {
        board->Init();
    }
    m_NumClients = kSeats;
    // Each seat gets both an AI and a human client, and m_pClients points at the one that plays.
    // ResignPlayer can then hand a seat to the computer in mid-game without creating anything.
    // Every player type other than human, an invalid one included, gets the AI client.
    for (std::int32_t seat = 0; seat < kSeats; ++seat) {
        m_AIClients[seat] = NewEndpoint<Vant::cVNCAIClient>();
        m_HumanClients[seat] = NewEndpoint<Vant::cVNCPlayerClient>();
        m_pClients[seat] =
            slot->mLoadData.mPlayerTypes[seat] == LoadData::ePT_Human ? m_HumanClients[seat] : m_AIClients[seat];
    }
    m_pClassicDealer = NewEndpoint<Vant::cVNCDealer>();
    m_pDealer = m_pClassicDealer;
    m_pSimulator = NewEndpoint<Vant::cVNCSimulator>();
    m_pGameState = NewEndpoint<Vant::cVNCGameState>();
    // The dealer needs its simulator's concrete type, while m_pSimulator is a base pointer. The
    // cast holds because the object was created as that type just above.
    m_pClassicDealer->SetSimulator(static_cast<Vant::cVNCSimulator*>(m_pSimulator));
    if (iBoardSceneServices* board = ModuleBoard()) {
        board->SetMrVantActive(true);
        board->SetQVEdition(false);
        board->CameraInit(0);
        board->MessageBoxInit(0);
    }
    if (iFrontEndEngineServices* fe = ModuleFrontEnd()) {
        fe->SetCurrentPointerEnabled(false);
    }
    const std::int32_t seed = DealtSeed();
    g_RandomNumberChannelManager.SeedGame(seed);
    // The board's scenery and the presenter's stance draw on the shared table of fractions, whose position
    // the new profile's defaults left at the clock's value then; that moment moves by a pass or two with how
    // the save thread is scheduled beside the main one. From the seed, they replay with the game.
    RandTablePos = static_cast<std::uint32_t>(seed) & RandTableMask;
    // Makes InGameUpdate ask the new clients whether they are ready, instead of relying on the
    // answer from the last game.
    m_bAllReady = false;
}

// Follows the same order as the Classic set-up with the quick-play classes. GetQuickPlayGameSlot
// gives null for a mode outside 0 to 2 as well as for a missing profile, so both end in the same
// refusal.
void Vantor::InitQuickPlayGame() {
    cVantorProfile::QuickPlayGameSlot* slot = GetQuickPlayGameSlot();
    if (slot == nullptr) {
        VantReport(u"Vantor: no profile slot for quick-play mode %d; the game is not created\n",
                   m_StartGameOptions.m_GameMode);
        return;
    }
    TearDownGame();
    Vant::cSharedMemoryPacketHandler::ReopenMessageBuffers(kMailboxSize);
    if (iBoardSceneServices* board = ModuleBoard()) {
        board->Init();
    }
    m_NumClients = kSeats;
    // Tells TearDownGame which types to cast the clients back to. It is set after the call to
    // TearDownGame, which reads the flag for the old clients and then clears it.
    m_bQuickPlayClients = true;
    for (std::int32_t seat = 0; seat < kSeats; ++seat) {
        m_AIClients[seat] = NewEndpoint<Vant::cVNQPAIClient>();
        m_HumanClients[seat] = NewEndpoint<Vant::cVNQPPlayerClient>();
        m_pClients[seat] =
            slot->mLoadData.mPlayerTypes[seat] == LoadData::ePT_Human ? m_HumanClients[seat] : m_AIClients[seat];
    }
    m_pQuickPlayDealer = NewEndpoint<Vant::cVNQPDealer>();
    m_pDealer = m_pQuickPlayDealer;
    m_pSimulator = NewEndpoint<Vant::cVNQPSimulator>();
    m_pGameState = NewEndpoint<Vant::cVNQPGameState>();
    m_pQuickPlayDealer->SetSimulator(static_cast<Vant::cVNQPSimulator*>(m_pSimulator));
    if (iBoardSceneServices* board = ModuleBoard()) {
        board->SetMrVantActive(true);
        board->SetQVEdition(true);
        board->CameraInit(1);
        board->MessageBoxInit(1);
    }
    if (iFrontEndEngineServices* fe = ModuleFrontEnd()) {
        fe->SetCurrentPointerEnabled(false);
    }
    // Quick-play has its own seeding call, but takes the seed from the same place as Classic, so
    // the command-line seed works for both.
    Vant::SeedQuickPlayGame(DealtSeed());
    Vant::VNQPDealer_Internal::ResetAll();
    m_bAllReady = false;
}

// Initialises what InitGameUpdate created, in order of dependence: the game state from the profile
// slot, then dealer and simulator on that state, then the clients, each of which is initialised
// before the simulator gets it. Without a slot or a game state nothing is touched.
void Vantor::SetupGame() {
    if (m_StartGameOptions.m_GameType == EGT_QuickPlay) {
        cVantorProfile::QuickPlayGameSlot* slot = GetQuickPlayGameSlot();
        if (slot == nullptr || m_pGameState == nullptr) {
            return;
        }
        // The rule set is checked against the played mode's defaults.
        m_pGameState->SetGameMode(static_cast<std::uint32_t>(m_StartGameOptions.m_GameMode));
        // Load data is read from the slot, while save data and house rules are passed as pointers
        // into it, so the profile must stay in place during the call.
        m_pGameState->Initialise(slot->mLoadData, &slot->mSaveData, &slot->mHouseRules);
        m_pDealer->Init(m_pGameState);
        m_pSimulator->Init(m_pGameState, m_SimID);
        m_pSimulator->SetGameMode(static_cast<std::uint32_t>(m_StartGameOptions.m_GameMode));
        for (std::int32_t seat = 0; seat < m_NumClients; ++seat) {
            m_pClients[seat]->Init();
            m_pSimulator->AddClient(m_pClients[seat], seat);
        }
        // The simulator is told to go on when the board's begin-game event ends.
        return;
    }
    cVantorProfile::ClassicGameSlot* slot = GetClassicGameSlot();
    if (slot == nullptr || m_pGameState == nullptr) {
        return;
    }
    // The cast is valid because InitGameUpdate created a cVNCGameState for this type of game. The
    // game type must not change between creation and this call, or the pointer would be read as
    // the wrong class.
    auto* state = static_cast<Vant::cVNCGameState*>(m_pGameState);
    state->Initialise(slot->mLoadData, &slot->mSaveData, &slot->mHouseRules);
    m_pDealer->Init(m_pGameState);
    m_pSimulator->Init(m_pGameState, m_SimID);
    m_pSimulator->SetGameMode(static_cast<std::uint32_t>(m_StartGameOptions.m_GameMode));
    for (std::int32_t seat = 0; seat < m_NumClients; ++seat) {
        m_pClients[seat]->Init();
        m_pSimulator->AddClient(m_pClients[seat], seat);
    }
}

// Turns loaded streams into a game ready to play. The board starts first, then the state loads its
// data, SetupGame initialises the endpoints, and only then does the board receive the simulator,
// which is initialised by that point.
void Vantor::StartSteps() {
    // A movie before the game may have switched the strings off.
    if (iModule* strings = cModuleManager::GetMe()->FindByName(VantorMoviePlayer::kStringRenderModule)) {
        strings->SetDisabled(false);
    }
    iBoardSceneServices* board = ModuleBoard();
    if (board != nullptr) {
        board->StartGame();
    }
    // With no game state the board has been started but nothing else follows, so SetupGame and the
    // physics setting are skipped too.
    if (m_pGameState == nullptr) {
        return;
    }
    m_pGameState->Load(board);
    SetupGame();
    if (board != nullptr) {
        board->SetSimulator(m_pSimulator);
        board->ManagerInit(m_pSimulator);
    }
    if (iPhysicsServices* physics = Service<iPhysicsServices>::Get()) {
        physics->SetGravity(0.0f, -24.525f, 0.0f);  // the dice fall at the board's scale
    }
}

// Advances a running game by one update: readiness, then the pause button, then the rules, then
// camera and messages. With bIntroOnly the rules are left out.
void Vantor::InGameUpdate(bool bIntroOnly) {
    // Once every client has reported ready, the answer is kept and not asked again until a new
    // game clears it. A single missing or unready client keeps it false for all.
    if (!m_bAllReady) {
        bool ready = true;
        for (std::int32_t seat = 0; seat < m_NumClients; ++seat) {
            ready = ready && m_pClients[seat] != nullptr && m_pClients[seat]->Ready();
        }
        m_bAllReady = ready;
    }
    bool paused = false;
    if (const iInputServices* input = ModuleInput()) {
        // The lowest-numbered controller asking for a pause wins, and the rest are not looked at.
        // A request counts when its record shows the pause state both on and changed. The flag is
        // set even if PauseGameForController turns the request down, so the rules miss that one
        // update.
        for (int c = 0; c < kSeats && !paused; ++c) {
            const sLocalGameInput* record = input->GetControllerGameInput(c);
            if (record != nullptr && record->PauseState && record->PauseStateChanged) {
                PauseGameForController(static_cast<std::uint8_t>(c));
                paused = true;
            }
        }
    }
    // Only the dealer is tested, since dealer, simulator and clients are created together. They
    // update in that order, and the clients join in once all of them are ready, while dealer and
    // simulator do not wait.
    if (!bIntroOnly && !paused && m_pDealer != nullptr) {
        m_pDealer->Update();
        m_pSimulator->Update();
        if (m_bAllReady) {
            for (std::int32_t seat = 0; seat < m_NumClients; ++seat) {
                m_pClients[seat]->Update();
            }
        }
    }
    if (m_StartGameOptions.m_GameType != EGT_MiniGames) {
        if (iBoardSceneServices* board = ModuleBoard()) {
            board->CameraUpdate();
            board->MessageBoxUpdate();
        }
    }
}

// Ends a game on the board and in the interface, then asks for the unloads. The endpoints are left
// alone here; SimUpdate deletes them once the streams are gone.
void Vantor::DeinitGameUpdate() {
    if (iBoardSceneServices* board = ModuleBoard()) {
        board->FinishGame();
        board->CameraDeinit();
        board->MessageBoxDeinit();
    }
    Vant::cPacketHandler::ResetClientUIDs();
    if (iBoardSceneServices* board = ModuleBoard()) {
        board->CancelCurrentAction();
        board->CameraSystemDeinit();
        board->SelectionsReset();
    }
    if (iFrontEndEngineServices* fe = ModuleFrontEnd()) {
        fe->SetModuleDisabled(false);
    }
    // These records are static and outlive the game, so trades and accounts left in them would
    // show up in the next one. Here -1 stands for no trading player.
    cAccountsData& accounts = cFeAccountsRecords::smAccountsData;
    accounts.Clear();
    accounts.mbTradingMode = false;
    accounts.mTradingPlayerID = -1;
    accounts.mPropertyList = Vant::cVNC_PropertyList{};
    cFeTradingRecords::smTradingData.Clear();
    if (iInputServices* input = ModuleInput()) {
        input->SetControllersAssigned(false);
    }
    // A mini-game cut short is left at once with a fade of 0 milliseconds, whereas a plain board
    // fades over 500.
    if (ModuleMiniGameRunning()) {
        ModuleMiniGames()->ExitMiniGame(false);
        ModuleFade(0);
    } else {
        ModuleFade(500);
    }
    UnloadAllStreams();
}

// Ends and deletes whatever game exists, of either kind. Every pointer is tested first, so it can
// be called with no game, as happens at the start of each new one. Dealer, simulator and state all
// have their Deinit run before the first of them is deleted, so none is ended with another already
// gone.
void Vantor::TearDownGame() {
    if (m_pDealer != nullptr) {
        m_pDealer->Deinit();
    }
    if (m_pSimulator != nullptr) {
        m_pSimulator->Deinit();
    }
    if (m_pGameState != nullptr) {
        m_pGameState->Deinit();
    }
    auto* dealer = m_pClassicDealer;
    auto* quickDealer = m_pQuickPlayDealer;
    // Worked out before the deletions, because DeleteEndpoint sets the local pointers to null. A
    // typed dealer pointer is the sign that this class made the simulator and state too; without
    // one, those two are neither deleted nor cleared.
    const bool owned = dealer != nullptr || quickDealer != nullptr;
    if (dealer != nullptr) {
        auto* simulator = static_cast<Vant::cVNCSimulator*>(m_pSimulator);
        auto* state = static_cast<Vant::cVNCGameState*>(m_pGameState);
        DeleteEndpoint(dealer);
        DeleteEndpoint(simulator);
        DeleteEndpoint(state);
    } else if (quickDealer != nullptr) {
        // Cast to the created type, which DeleteEndpoint needs for the right destructor and size.
        // The dealer goes first, then the simulator it was given, then the state both were
        // initialised with.
        auto* simulator = static_cast<Vant::cVNQPSimulator*>(m_pSimulator);
        auto* state = static_cast<Vant::cVNQPGameState*>(m_pGameState);
        DeleteEndpoint(quickDealer);
        DeleteEndpoint(simulator);
        DeleteEndpoint(state);
    }
    if (owned) {
        if (iBoardSceneServices* board = ModuleBoard()) {
            board->ManagerDeinit();
        }
    }
    // Copied before it is cleared, since the loop over the seats still needs to know the kind of
    // client.
    const bool quickPlayClients = m_bQuickPlayClients;
    m_bQuickPlayClients = false;
    m_pClassicDealer = nullptr;
    m_pQuickPlayDealer = nullptr;
    m_pDealer = nullptr;
    if (owned) {
        m_pSimulator = nullptr;
        m_pGameState = nullptr;
    }
    // Both clients of a seat are ended and deleted, including the one that was not playing, so
    // Deinit must cope with a client whose Init has not run. m_pClients merely points at one of
    // the two and is therefore set to null, not deleted.
    for (std::int32_t seat = 0; seat < kSeats; ++seat) {
        if (quickPlayClients) {
            auto* ai = static_cast<Vant::cVNQPAIClient*>(m_AIClients[seat]);
            auto* human = static_cast<Vant::cVNQPPlayerClient*>(m_HumanClients[seat]);
            if (ai != nullptr) {
                ai->Deinit();
                DeleteEndpoint(ai);
            }
            if (human != nullptr) {
                human->Deinit();
                DeleteEndpoint(human);
            }
        } else {
            auto* ai = static_cast<Vant::cVNCAIClient*>(m_AIClients[seat]);
            auto* human = static_cast<Vant::cVNCPlayerClient*>(m_HumanClients[seat]);
            if (ai != nullptr) {
                ai->Deinit();
                DeleteEndpoint(ai);
            }
            if (human != nullptr) {
                human->Deinit();
                DeleteEndpoint(human);
            }
        }
        m_AIClients[seat] = nullptr;
        m_HumanClients[seat] = nullptr;
        m_pClients[seat] = nullptr;
    }
    // The message buffers are destroyed last, after every endpoint has had its Deinit.
    if (owned) {
        Vant::cPacketHandler::ResetClientUIDs();
        Vant::cSharedMemoryPacketHandler::DestroyMessageBuffers();
    }
}

// Builds a package's file name and asks the stream system to load it into the given slot. The load
// enters the table only if it was accepted; a name that cannot be built or a refused request is
// reported and skipped, and the game goes on without that package.
void Vantor::LoadSubStream(std::int32_t slot, const char* kind, const char* variant, bool localised) {
    const bool themeSlot = slot == SOV::SOV_BUFFER_VANTOR_THEME || slot == SOV::SOV_BUFFER_VANTOR_THEME_LOCALISED;
    if (themeSlot && variant != nullptr && std::strcmp(m_LoadedTheme, variant) == 0) {
        return;  // that theme is loaded already
    }
    iLevelStreamServices* streams = Service<iLevelStreamServices>::Get();
    if (streams == nullptr) {
        return;  // a program without streaming (the text game) has no packages to load
    }
    if (slot == SOV::SOV_BUFFER_VANTOR_THEME) {
        // A new request for the theme gives it a fresh chance, so an earlier failure no longer
        // counts.
        m_bThemeLoadFailed = false;
    }
    // A theme that will never load is reported, so that the loading screen does not wait for it.
    const auto refused = [this, slot] {
        if (slot == SOV::SOV_BUFFER_VANTOR_THEME) {
            m_bThemeLoadFailed = true;
            m_LoadedTheme[0] = '\0';
        }
    };
    // Null for a package that does not depend on language, and then the file name is built without
    // one.
    const char* language = localised ? ChapterManager::CurrentLanguageCode() : nullptr;
    char fileName[VantorPackages::kFileNameSize];
    if (!VantorPackages::PackageFileName(fileName, kind, variant, language)) {
        VantReportText(
            std::string("Vantor: no package named from '") + (kind != nullptr ? kind : "") + "', '" +
            (variant != nullptr ? variant : "") + "'" +
            (localised ? std::string(" in language '") + (language != nullptr ? language : "") + "'" : std::string()) +
            "; not requested\n");
        refused();
        return;
    }
    // A result of 0 means the request was not taken. No record is made in that case, as no report
    // would ever come to move it on and the wait for the streams would not end.
    if (streams->SlotLoad(slot, fileName) == 0) {
        VantReportText(std::string("Vantor: the stream system refused ") + fileName + "; going on without it\n");
        refused();
        return;
    }
    SetStreamLoadInfo(slot);
    // The name is noted with the localised half, which LoadThemePackages asks for second. Noted
    // with the first half, it would match the test at the top of this method and the localised
    // half would be skipped. It marks the theme as requested, not as finished.
    if (slot == SOV::SOV_BUFFER_VANTOR_THEME_LOCALISED) {
        std::snprintf(m_LoadedTheme, sizeof m_LoadedTheme, "%s", variant);
    }
}

void Vantor::LoadChapter(const char* name) {
    // The chapter's record is only kept where a stream system can report on it.
    ChapterManager* chapters = ChapterManager::GetInstance();
    if (chapters == nullptr || Service<iLevelStreamServices>::Get() == nullptr) {
        return;
    }
    // Entered before the load is asked for, so that a report arriving during the call already
    // finds a record in the LOADING state.
    SetStreamLoadInfo(SOV::SOV_BUFFER_CHAPTER);
    chapters->LoadChapter(name);
}

// Gives a theme id that ThemeStreamName can turn into a name, so callers may use that name without
// a null test. A missing profile or an unknown theme both lead to THEME_TELLUS; only the unknown
// one is reported.
std::int32_t Vantor::CurrentTheme() const {
    const LoadData* data = CurrentLoadData();
    const std::int32_t theme = data != nullptr ? data->GetTheme() : LoadData::THEME_TELLUS;
    if (VantorPackages::ThemeStreamName(theme) == nullptr) {
        VantReport(u"Vantor: the profile names no known theme; the main board's packages are used\n");
        return LoadData::THEME_TELLUS;
    }
    return theme;
}

// Asks for the plain and the localised package as a pair, in this order, because the second
// request is what records the theme's name. If that theme is current already, neither is asked for
// again.
void Vantor::LoadThemePackages(const char* theme) {
    if (std::strcmp(m_LoadedTheme, theme) != 0) {
        LoadSubStream(SOV::SOV_BUFFER_VANTOR_THEME, "THEME", theme, false);
        LoadSubStream(SOV::SOV_BUFFER_VANTOR_THEME_LOCALISED, "THEME", theme, true);
    }
}

// Asks for everything a game needs: the chapter, the rules, and the board, pieces, names, theme
// and property packages in the profile's theme. The table is emptied first, so the wait that
// follows covers just these requests.
void Vantor::LoadStreamsUpdate() {
    ResetStreamLoadingInfo();
    const std::int32_t themeId = CurrentTheme();
    const char* theme = VantorPackages::ThemeStreamName(themeId);
    LoadData* data = CurrentLoadData();
    if (data != nullptr) {
        // The names stream follows the theme; only a known name is kept.
        const char* names = VantorPackages::NamesStreamOfTheme(themeId, m_ClassicBoardName);
        // Writes the choice back into the profile slot; the theme's own name stands in when
        // NamesStreamOfTheme finds nothing. The names request further down reads it from there.
        std::snprintf(data->mBoardNamesStream, sizeof data->mBoardNamesStream, "%s", names != nullptr ? names : theme);
    }
    LoadChapter("Standard");
    // Other game types have no rules package, and null makes the two requests be skipped.
    const char* rules = m_StartGameOptions.m_GameType == EGT_Classic     ? "Classic"
                        : m_StartGameOptions.m_GameType == EGT_QuickPlay ? "QVEdition"
                                                                         : nullptr;
    if (rules != nullptr) {
        LoadSubStream(SOV::SOV_BUFFER_VANTOR_RULES, "RULES", rules, false);
        LoadSubStream(SOV::SOV_BUFFER_VANTOR_RULES_LOCALISED, "RULES", rules, true);
    }
    LoadSubStream(SOV::SOV_BUFFER_VANTOR_ENVIRONMENT, "ENV", theme, false);
    LoadSubStream(SOV::SOV_BUFFER_VANTOR_BOARD, "BOARD", theme, true);
    LoadSubStream(SOV::SOV_BUFFER_VANTOR_PIECES, "PIECES", theme, false);
    const char* names = data != nullptr ? VantorPackages::KnownNamesStream(data->mBoardNamesStream) : theme;
    LoadSubStream(SOV::SOV_BUFFER_VANTOR_NAMES_LOCALISED, "NAMES", names, true);
    for (std::int32_t seat = 0; seat < kSeats; ++seat) {
        // Without a profile each seat gets the token of its own number, so the pieces still
        // differ.
        const std::int32_t token = data != nullptr ? data->mPlayerTokenID[seat] : seat;
        char kind[64];
        // Tokens count from 0 and packages from 1, so tokens 0 to 98 give pieces 1 to 99. Token 4
        // of a theme named X asks for "PIECES_X/PIECE_5". A token outside the range costs that
        // seat its piece and nothing more.
        if (token < 0 || token >= 99) {
            VantReport(u"Vantor: a seat's token is out of range; its piece is not requested\n");
            continue;
        }
        std::snprintf(kind, sizeof kind, "PIECES_%s/PIECE_%d", theme, static_cast<int>(token + 1));
        // Adding the seat to the first piece buffer relies on the piece buffers having consecutive
        // numbers, one for each seat.
        LoadSubStream(SOV::SOV_BUFFER_VANTOR_PIECE1 + seat, kind, theme, false);
    }
    LoadThemePackages(theme);
    // The main board has several property packages and one is picked by
    // SelectPropertyPackageVariant, which is called for that theme alone. Every other theme uses
    // variant 0.
    char property[32];
    (void)VantorPackages::PropertyVariant(
        property, themeId,
        themeId == LoadData::THEME_TELLUS ? static_cast<std::int32_t>(SelectPropertyPackageVariant()) : 0);
    LoadSubStream(SOV::SOV_BUFFER_VANTOR_PROPERTY, "PROPERTY", property, false);
}

// Takes language, country formats and the classic board's name from the system language, then
// loads the language chapter. The locale is set before LoadLocalizedResource so that the resources
// come in the language just chosen.
void Vantor::LoadLanguageSelect() {
    ResetStreamLoadingInfo();
    const FlagMapping& entry = VantorPackages::LanguageEntry(KRELL::System::GetLanguageCode());
    KRELL::Modules::Locale* locale = KRELL::Modules::Locale::GetSingletonPtr();
    if (locale != nullptr) {
        locale->Language().Set(entry.m_Language);
    }
    // Set even when there is no locale object, since these defaults are globals of their own.
    Vant::Locale::g_pDefaultCountryFormatting = entry.m_pCountryFormatting;
    Vant::Locale::g_pDefaultNumberFormat = entry.m_pCountryFormatting->m_pNormalNumberFormat;
    const bool usSku = Screen::m_TVSystemType == eTVSYSTEM_NTSC;
    if (locale != nullptr) {
        locale->SKU().SetUSSKU(usSku);
    }
    // An NTSC system with the French flag's entry uses "Harbourton"; any other combination takes
    // the name in the entry. LoadStreamsUpdate later picks the names package with it.
    m_ClassicBoardName =
        usSku && entry.m_ObjectHash == VantorPackages::kFrenchFlagHash ? "Harbourton" : entry.m_pClassicBoardName;
    if (ChapterManager* chapters = ChapterManager::GetInstance()) {
        chapters->LoadLocalizedResource();
    }
    LoadChapter("LanguageSelect");
    ++mLanguageSelectLoads;
    m_State = LANGUAGESELECT;
}

// Loads the front end's chapter and theme, then enters FRONTEND at once, without waiting for the
// streams.
void Vantor::LoadFrontEnd() {
    ResetStreamLoadingInfo();
    LoadChapter("Frontend");
    // The front end always shows the main board's look.
    LoadThemePackages(VantorPackages::ThemeStreamName(LoadData::THEME_TELLUS));
    ++mFrontEndLoads;
    m_State = FRONTEND;
}

// Brings the theme packages in line with the profile's theme; nothing is requested if that theme
// is current already.
void Vantor::LoadGUITheme() {
    LoadThemePackages(VantorPackages::ThemeStreamName(CurrentTheme()));
}

// Asks the stream system itself whether the theme's buffer has been parsed, not the table here, so
// it stays right after the table is reset. Without a stream system the answer is false.
bool Vantor::CheckThemeLoaded() const {
    const iLevelStreamServices* streams = Service<iLevelStreamServices>::Get();
    return streams != nullptr && streams->BufferParsed(SOV::SOV_BUFFER_VANTOR_THEME);
}

// Forgets the records but unloads nothing. Streams that must be freed have to go through
// UnloadAllStreams first, as that works from these records.
void Vantor::ResetStreamLoadingInfo() {
    for (StreamLoadInfo& record : m_StreamLoadInfo) {
        record = StreamLoadInfo{};
    }
}

// Marks a buffer as loading in the first record that belongs to it, is unused, or describes a
// stream already unloaded. If none qualifies, the load is not recorded and the waiting states do
// not wait for it.
void Vantor::SetStreamLoadInfo(std::int32_t buffer) {
    for (StreamLoadInfo& record : m_StreamLoadInfo) {
        if (record.buffer == buffer || record.buffer == -1 || record.state == StreamLoadInfo::NOT_LOADED) {
            record.buffer = buffer;
            record.state = StreamLoadInfo::LOADING;
            return;
        }
    }
}

void Vantor::StreamLoadFinished(std::int32_t buffer) {
    // Accepted from LOADING only. A load that finishes after its unload was requested finds the
    // record in UN_LOADING and does not turn it back to LOADED.
    Advance(buffer, StreamLoadInfo::LOADING, StreamLoadInfo::LOADED);
}

void Vantor::StreamUnloadFinished(std::int32_t buffer) {
    Advance(buffer, StreamLoadInfo::UN_LOADING, StreamLoadInfo::NOT_LOADED);
}

// Drops the failed load from the table, so that WAIT_STREAMS_LOADING can go on with the remaining
// streams. A record in another state is left as it is.
void Vantor::StreamLoadFailed(std::int32_t buffer) {
    for (StreamLoadInfo& record : m_StreamLoadInfo) {
        if (record.buffer == buffer) {
            if (record.state == StreamLoadInfo::LOADING) {
                VantReportText("Vantor: a package could not be loaded into buffer " + std::to_string(buffer) +
                               "; going on without it\n");
                record = StreamLoadInfo{};
            }
            break;
        }
    }
    // The loading screen waits for the theme's own buffer only.
    if (buffer == SOV::SOV_BUFFER_VANTOR_THEME) {
        m_bThemeLoadFailed = true;
        m_LoadedTheme[0] = '\0';  // asked for again next time
    }
}

void Vantor::Advance(std::int32_t buffer, StreamLoadInfo::State from, StreamLoadInfo::State to) {
    // Only the first record of the buffer counts; one in another state stays as it is.
    for (StreamLoadInfo& record : m_StreamLoadInfo) {
        if (record.buffer == buffer) {
            if (record.state == from) {
                record.state = to;
            }
            return;
        }
    }
}

// Compares the records in use and skips those with buffer -1. With one stream LOADED and another
// still LOADING, neither "all loaded" nor "all free" holds, and a waiting state keeps waiting. An
// empty table agrees with any state.
bool Vantor::AllStreamsHaveState(std::int32_t state) const {
    for (const StreamLoadInfo& record : m_StreamLoadInfo) {
        if (record.buffer != -1 && record.state != state) {
            return false;
        }
    }
    return true;
}

// Requests an unload for each recorded stream that is not free yet, including those still loading.
// The records are kept, since the waiting states follow them until StreamUnloadFinished arrives.
void Vantor::UnloadAllStreams() {
    iLevelStreamServices* streams = Service<iLevelStreamServices>::Get();
    for (StreamLoadInfo& record : m_StreamLoadInfo) {
        if (record.buffer != -1 && record.state != StreamLoadInfo::NOT_LOADED) {
            // An unload the stream system does not take leaves nothing to wait for.
            const bool taken = streams != nullptr && streams->SlotUnload(record.buffer) != 0;
            record.state = taken ? StreamLoadInfo::UN_LOADING : StreamLoadInfo::NOT_LOADED;
        }
    }
    // With no name noted, the next LoadThemePackages asks for the packages again, even for the
    // same theme.
    m_LoadedTheme[0] = '\0';
}

// Points into the current profile and owns nothing; null when there is no save service or no
// profile. It is looked up on each call, so a change of profile is followed.
cVantorProfile::ClassicGameSlot* Vantor::GetClassicGameSlot() const {
    iSaveServices* save = Service<iSaveServices>::Get();
    cVantorProfile* profile = save != nullptr ? save->GetSlot() : nullptr;
    return profile != nullptr ? &profile->mClassicGameSlot : nullptr;
}

cVantorProfile::QuickPlayGameSlot* Vantor::GetQuickPlayGameSlot() const {
    iSaveServices* save = Service<iSaveServices>::Get();
    cVantorProfile* profile = save != nullptr ? save->GetSlot() : nullptr;
    const std::int32_t mode = m_StartGameOptions.m_GameMode;
    // The mode is the index into the profile's slots, so it is checked against their number first.
    // Mode 1 gives the second slot; -1 or 3 gives null.
    return profile != nullptr && mode >= 0 && mode < 3 ? &profile->mQuickPlayGameSlots[mode] : nullptr;
}

cVantorProfile::LoadData* Vantor::GetProfileLoadOptions() const {
    return CurrentLoadData();
}

// Chooses the slot by game type: Classic has its own, and every other type goes to the quick-play
// slot of the current mode. CurrentLoadData and CurrentSlotFlags choose the same way, so the three
// stay in step.
cVNBoardSaveData* Vantor::GetProfileSaveData() const {
    if (m_StartGameOptions.m_GameType == EGT_Classic) {
        cVantorProfile::ClassicGameSlot* slot = GetClassicGameSlot();
        return slot != nullptr ? &slot->mSaveData : nullptr;
    }
    cVantorProfile::QuickPlayGameSlot* slot = GetQuickPlayGameSlot();
    return slot != nullptr ? &slot->mSaveData : nullptr;
}

cVantorProfile::LoadData* Vantor::CurrentLoadData() const {
    if (m_StartGameOptions.m_GameType == EGT_Classic) {
        cVantorProfile::ClassicGameSlot* slot = GetClassicGameSlot();
        return slot != nullptr ? &slot->mLoadData : nullptr;
    }
    cVantorProfile::QuickPlayGameSlot* slot = GetQuickPlayGameSlot();
    return slot != nullptr ? &slot->mLoadData : nullptr;
}

// A pointer rather than a value, because SaveProfile changes the flags in place.
std::uint32_t* Vantor::CurrentSlotFlags() const {
    if (m_StartGameOptions.m_GameType == EGT_Classic) {
        cVantorProfile::ClassicGameSlot* slot = GetClassicGameSlot();
        return slot != nullptr ? &slot->mFlags : nullptr;
    }
    cVantorProfile::QuickPlayGameSlot* slot = GetQuickPlayGameSlot();
    return slot != nullptr ? &slot->mFlags : nullptr;
}

// Applies the start options given on the command line. Options for theme and player count are
// written into the profile, so they take effect only if a profile exists at this moment; the
// others change this object or its static seed settings.
void Vantor::DoCommandLineOverrides() {
    using KRELL::Framework::CommandLine;
    iSaveServices* save = Service<iSaveServices>::Get();
    cVantorProfile* profile = save != nullptr ? save->GetSlot() : nullptr;
    // Runs a change on the load data of the Classic slot and of every quick-play slot, so an
    // option holds whichever game is started later.
    const auto forEachSlot = [profile](auto&& apply) {
        if (profile != nullptr) {
            apply(profile->mClassicGameSlot.mLoadData);
            for (cVantorProfile::QuickPlayGameSlot& slot : profile->mQuickPlayGameSlots) {
                apply(slot.mLoadData);
            }
        }
    };
    const char* value = nullptr;
    if (CommandLine::FindOption("RandomNumberSeedRandom")) {
        sbRandomNumberSeedRandom = true;
    }
    // A named seed is the one the games use: random seeding, on from the start, goes off with it.
    if (CommandLine::FindOption("RandomNumberSeed", &value) && value != nullptr) {
        std::int32_t seed = 0;
        // Read after RandomNumberSeedRandom, so a valid seed wins when both options are given. A
        // value that does not parse leaves the seed settings as they were.
        if (KRELL::ParseWholeNumber(std::string_view(value), INT32_MIN, INT32_MAX, seed)) {
            sRandomNumberSeed = seed;
            sbRandomNumberSeedRandom = false;
        } else {
            VantReport(u"Vantor: RandomNumberSeed needs a whole number; ignored\n");
        }
    }
    if (CommandLine::FindOption("theme", &value) && value != nullptr) {
        // Only a known theme's name is taken: the name goes into package paths.
        std::int32_t theme = -1;
        // Counts down and keeps overwriting, so the lowest id would win if two themes shared a
        // name. The comparison ignores case.
        for (std::int32_t i = LoadData::THEME_NUMBOARDS - 1; i >= 0; --i) {
            if (strcasecmp(value, VantorPackages::ThemeStreamName(i)) == 0) {
                theme = i;
            }
        }
        if (theme < 0) {
            VantReport(u"Vantor: no theme of that name; the theme option is ignored\n");
        } else {
            gbAutoSetTheme = true;
            forEachSlot([theme](LoadData& data) { data.SetTheme(static_cast<LoadData::eTheme>(theme)); });
        }
    }
    if (CommandLine::FindOption("NumPlayers", &value) && value != nullptr) {
        std::int32_t humans = 0;
        if (KRELL::ParseWholeNumber(std::string_view(value), INT32_MIN, INT32_MAX, humans)) {
            forEachSlot([humans](LoadData& data) {
                for (std::int32_t seat = 0; seat < kSeats; ++seat) {
                    // Seats below the number become human and the rest invalid: 2 makes seats 0
                    // and 1 human. Zero or a negative number leaves no human seat, and a number
                    // above kSeats simply fills them all.
                    data.mPlayerTypes[seat] = seat < humans ? LoadData::ePT_Human : LoadData::ePT_Invalid;
                }
            });
        } else {
            VantReport(u"Vantor: NumPlayers needs a whole number; ignored\n");
        }
    }
    if (CommandLine::FindOption("GameType", &value) && value != nullptr) {
        if (strcasecmp(value, "Classic") == 0) {
            m_StartGameOptions.m_GameType = EGT_Classic;
        } else if (strcasecmp(value, "QuickPlay") == 0) {
            m_StartGameOptions.m_GameType = EGT_QuickPlay;
        }
    }
    if (CommandLine::FindOption("QPGameMode", &value) && value != nullptr) {
        // The position in this list is the mode number, so "Fast" sets mode 1 and with it the
        // second quick-play slot. The order must match that of the profile's slots. An unknown
        // word leaves the mode unchanged.
        constexpr const char* kModes[3] = {"SuperQuick", "Fast", "Richest"};
        for (std::int32_t mode = 0; mode < 3; ++mode) {
            if (strcasecmp(value, kModes[mode]) == 0) {
                m_StartGameOptions.m_GameMode = mode;
            }
        }
    }
    if (CommandLine::FindOption("nostorage")) {
        m_bStorageOperations = false;
    }
    if (CommandLine::FindOption("artistpreview")) {
        m_bArtistOverride = true;
    }
}

// Decides whether this controller may pause and for which player, then freezes the game and opens
// the pause screen. Nothing is changed until every refusal has been passed, so a refused request
// leaves no half-made pause behind.
void Vantor::PauseGameForController(std::uint8_t controller) {
    iMiniGameServices* games = ModuleMiniGames();
    const bool miniGameState = m_State == MINIGAMES || m_State == MINIGAMES_ONLY;
    // A second pause is refused above all because it would overwrite m_TempState with PAUSE_GAME,
    // and UnpauseGame could then no longer get back to the game. The chapter's localised part must
    // also be loaded, and no front-end transition may be active.
    if (m_State == PAUSE_GAME || controller >= kSeats || m_State == GAME_OVER ||
        (miniGameState && games != nullptr && !games->CanPauseMinigame()) || !CheckChapterLocalisationLoaded() ||
        cFeTransitionRecords::sActive) {
        return;
    }
    iInputServices* input = ModuleInput();
    const cVantorProfile::LoadData* data = CurrentLoadData();
    // Without an input service, player 0 counts as holding controller 0 and the other players as
    // having none.
    const auto controllerOf = [input](int player) {
        return input != nullptr ? input->GetControllerIndexFromPlayerIndex(player) : (player == 0 ? 0 : -1);
    };
    std::int32_t player = 0;
    bool lead = false;
    // In controller mode 0 only player 0's controller can pause, and it does so on behalf of
    // whoever's turn it is. In the other branch the controller must belong to exactly one player,
    // and that player is the one who pauses.
    if (data != nullptr && data->mControllerMode == 0 && m_State != MINIGAMES_ONLY) {
        if (controllerOf(0) != controller) {
            return;
        }
        // True for a human who is still in the game. A bankrupt or inactive player does not count,
        // nor does anyone when there is no game state.
        const auto playing = [this, data](std::int32_t p) {
            if (m_pGameState == nullptr || data->mPlayerTypes[p] != LoadData::ePT_Human) {
                return false;
            }
            const Vant::ePlayerStatus status =
                m_pGameState->GetPlayer(static_cast<std::uint32_t>(p))->GetPlayerStatus();
            return status != Vant::ePS_Bankrupt && status != Vant::ePS_Inactive;
        };
        std::int32_t leadPlayer = 0;
        // Counting down leaves the lowest playing seat of 0 to 2 as the lead, or seat 0 if none
        // plays. With seat 0 run by the computer and humans in 1 and 2, the lead is 1.
        for (std::int32_t p = 2; p >= 0; --p) {
            leadPlayer = playing(p) ? p : leadPlayer;
        }
        const std::int32_t active = PauseTurnPlayer(m_pClassicDealer, m_pGameState);
        // The player whose turn it is pauses if human and still playing; otherwise the lead does.
        // With lead 1 and seat 2 to move, player 2 pauses without being lead and is offered
        // CONTINUE_RESIGN.
        player = active >= 0 && active < kSeats && playing(active) ? active : leadPlayer;
        lead = player == leadPlayer;
    } else {
        int players[kSeats] = {};
        if (input == nullptr || input->GetPlayerIndicesFromControllerIndex(controller, players) != 1) {
            return;
        }
        player = players[0];
        lead = controllerOf(0) == controller;
    }
    if (GameFlowStateController* flow = GameFlowStateController::GetInstance()) {
        GameFlowStateController::StateData stateData;
        stateData.m_PauseData.m_JoypadId = 0;
        stateData.m_PauseData.m_ControllerId = controller;
        stateData.m_PauseData.m_IsDropIn = false;
        flow->SetTemporaryState(GAMESTATE_GUI_CONTROL_GAME_PAUSED, &stateData);
    }
    iFrontEndEngineServices* fe = ModuleFrontEnd();
    // Remembered for each seat so that UnpauseGame can restore the pointers exactly as they were.
    for (std::int32_t i = 0; i < kSeats; ++i) {
        mPausePointers.wasActive[i] = fe != nullptr && fe->GetPointerEnabled(i);
    }
    // The lead may quit the whole game, while another player may only resign. Mini-games have a
    // shorter pair of choices, without options or resigning.
    PauseMode mode = lead ? CONTINUE_OPTIONS_QUIT : CONTINUE_RESIGN;
    if (miniGameState) {
        if (games != nullptr) {
            games->GetManager().mbIsPaused = true;
        }
        SetEffectsModuleDisabled(true);
        mode = lead ? CONTINUE_QUIT : CONTINUE;
    }
    // The state is saved before it is replaced; UnpauseGame returns to it. From here on SimUpdate
    // does nothing until the pause ends.
    m_TempState = m_State;
    m_State = PAUSE_GAME;
    VantReport(u"The game is paused by player %d\n", player + 1);  // a person's pause, as a run's log shows it
    if (iScreensServices* screens = Service<iScreensServices>::Get()) {
        screens->PushPause(mode, player);
    }
    // This is the value UnpauseGame hands back to the board, so tile selection is switched on when
    // the pause ends.
    m_bTileSelectionInputStatus = true;
    if (iBoardSceneServices* board = ModuleBoard()) {
        board->SetTileSelectionInputs(false);
    }
    if (iGameSoundServices* sounds = ModuleSounds()) {
        sounds->PauseAll();
    }
}

// In a Classic game the dealer's active player is taken, otherwise the game state's current one.
// With neither object the result is -1, which the caller's range check turns into the lead player.
std::int32_t Vantor::PauseTurnPlayer(const Vant::cVNCDealer* classicDealer, const Vant::cVNGameState* state) {
    if (classicDealer != nullptr) {
        return static_cast<std::int32_t>(classicDealer->m_ActivePlayer);
    }
    return state != nullptr ? state->GetCurrentPlayerIdx() : -1;
}

// Undoes what PauseGameForController did. It may be called when nothing is paused, as QuitGame and
// ReloadFrontend do: an open pause screen is closed even then, but the rest is skipped.
void Vantor::UnpauseGame() {
    if (iScreensServices* screens = Service<iScreensServices>::Get(); screens != nullptr && screens->IsPauseOpen()) {
        screens->ClosePause();
    }
    if (m_State != PAUSE_GAME) {
        return;  // nothing is paused: the flow state stays as it is
    }
    // m_TempState is valid here because PAUSE_GAME is entered only after it has been stored.
    m_State = m_TempState;
    VantReport(u"The pause ends\n");
    if (iFrontEndEngineServices* fe = ModuleFrontEnd()) {
        for (std::int32_t i = 0; i < kSeats; ++i) {
            fe->SetPointerEnabled(i, mPausePointers.wasActive[i]);
        }
    }
    SetEffectsModuleDisabled(false);
    if (iMiniGameServices* games = ModuleMiniGames()) {
        games->GetManager().mbIsPaused = false;
        // The pause flag is cleared in any case, but OnUnpause is called only while a mini-game
        // exists to receive it.
        if (games->GetManager().mpCurrentMiniGame != nullptr) {
            games->OnUnpause();
        }
    }
    if (GameFlowStateController* flow = GameFlowStateController::GetInstance()) {
        flow->RestoreFromTemporaryState();
    }
    if (iBoardSceneServices* board = ModuleBoard()) {
        board->SetTileSelectionInputs(m_bTileSelectionInputStatus);
    }
    if (iGameSoundServices* sounds = ModuleSounds()) {
        sounds->UnPauseAll();
    }
}

// Hands a human player's place to the computer in the controller mapping, in the profile and in
// the running game. It also works before the clients are ready, by a second route at the end.
void Vantor::ResignPlayer(std::int32_t player) {
    if (player < 0 || player >= kSeats) {
        return;
    }
    // The mapping is cleared first, so that the call after it finds this player's controller
    // without a mapping and disconnects it.
    UnmapPlayer(player);
    if (iInputMappingServices* mapping = Service<iInputMappingServices>::Get()) {
        mapping->DisconnectNonmappedControllers();
    }
    if (cVantorProfile::LoadData* data = CurrentLoadData()) {
        // Kept in the profile too, so a game set up from this slot later gives the seat an AI
        // client.
        data->mPlayerTypes[player] = LoadData::ePT_MediumAI;
    }
    const auto notHuman = [player] {
        if (iMiniGameServices* games = ModuleMiniGames()) {
            games->GetManager().mabIsPlayerHuman[player] = false;
        }
    };
    for (std::int32_t seat = 0; seat < m_NumClients; ++seat) {
        Vant::cVNClient* client = m_pClients[seat];
        // Clients are matched by the id of their player, as a seat's number need not equal it.
        // Ready is tested before GetPlayer, whose result is used at once.
        if (client != nullptr && client->Ready() && client->GetPlayer()->GetPlayerID() == player) {
            client->Resign();
            // The seat's own AI client takes over from the one that resigned and then becomes the
            // seat's playing client. The human client is kept, and TearDownGame deletes it with
            // the others.
            m_AIClients[seat]->Init(client);
            m_pClients[seat] = m_AIClients[seat];
            m_AIClients[seat]->GetPlayer()->SetPlayerType(Vant::ePT_AI);
            notHuman();
            return;
        }
    }
    if (m_AIClients[player] == nullptr || m_pClients[player] == nullptr) {
        return;  // no game
    }
    // Reached when no ready client holds this player. The seat of the same number is switched
    // instead, and the simulator is told of the new client directly.
    m_AIClients[player]->Init(m_pClients[player]);
    m_pClients[player] = m_AIClients[player];
    if (m_pSimulator != nullptr) {
        m_pSimulator->ChangeClient(m_AIClients[player], player);
    }
    notHuman();
}

// Works for Classic games alone: the type test is what makes the cast to cVNCSimulator valid. In a
// quick-play game, without a game, or for a player out of range, nothing happens.
void Vantor::BankruptPlayer(std::int32_t player) {
    if (m_pSimulator == nullptr || m_pGameState == nullptr ||
        m_pSimulator->GetType() != Vant::cVNSimulator::eST_Classic || player < 0 || player >= kSeats) {
        return;
    }
    static_cast<Vant::cVNCSimulator*>(m_pSimulator)
        ->BankruptPlayer(m_pGameState->GetPlayer(static_cast<std::uint32_t>(player)), nullptr);
}

// Stores the running game in the current profile slot and now and then has the profile written to
// the card. Both the profile's options and the save manager must have the bit of value 2 set, or
// nothing is saved at all.
void Vantor::SaveProfile(bool bFinished) {
    iSaveServices* save = Service<iSaveServices>::Get();
    cVantorProfile* profile = save != nullptr ? save->GetSlot() : nullptr;
    if (profile == nullptr || (profile->mOptions.mFlags & 2u) == 0 || (save->GetManagerFlags() & 2u) == 0) {
        return;
    }
    // Bit 0 of the slot's flags marks a game that can be continued: it is set while the game runs
    // and cleared at its end, with the other bits kept. Flags of 5 become 4 when the game is
    // finished, and 4 becomes 5 at the next running save.
    std::uint32_t* flags = CurrentSlotFlags();
    cVNBoardSaveData* saveData = GetProfileSaveData();
    if (flags == nullptr || saveData == nullptr) {
        return;
    }
    *flags = bFinished ? (*flags & ~1u) : (*flags | 1u);
    if (m_pSimulator != nullptr) {
        // The slot in memory is brought up to date on every call; only the card write below is
        // limited by the timer.
        m_pSimulator->SaveGame(saveData);
    }
    // The minute between card writes spares the card; a finished game is written all the same, or the card
    // keeps the last round's save and the next launch offers a game that is over.
    if (bFinished || !m_AutoSaveTimer.IsRunning()) {
        if (iSaveFlowServices* saves = Service<iSaveFlowServices>::Get()) {
            saves->StartSaveLoad(0);
        }
        ++mMemoryCardSaves;
        // Started again after each write, a final one included, so running saves within the next
        // 60 seconds stay in memory.
        m_AutoSaveTimer.Start(60.0f);
    }
}
