// The game's engine module: it runs the top-level flow of the game (controller mapping, language choice,
// front end, loading, playing and leaving a board game, pausing) as a state machine stepped once per
// simulation step, owns the rules endpoints of a board game and keeps the table of the stream buffers its
// packages are loaded into.
#pragma once
#include <cstdint>

#include "framework/modules/module.h"
#include "framework/random/game_timer.h"
#include "game/rules/vantor_profile.h"

namespace Vant {
class cVNGameState;
class cVNSimulator;
class cVNDealer;
class cVNClient;
class cVNCDealer;
class cVNQPDealer;
}  // namespace Vant

struct StreamLoadInfo {
    enum State : std::int32_t { NOT_LOADED = 0, LOADING = 1, LOADED = 2, UN_LOADING = 3 };
    std::int32_t buffer = -1;  // -1: the record is empty
    State state = NOT_LOADED;
};

class Vantor final : public iModule {
public:
    static constexpr int kStreamRecords = 32;
    static constexpr int kSeats = 4;
    static constexpr std::int32_t kDefaultSimID = 9;
    static constexpr std::uint32_t kMailboxSize = 512;

    enum State : std::int32_t {
        SET_CONTROLLER_MAPPING = 0,
        LANGUAGESELECT = 1,
        FRONTEND = 2,
        MINIGAMES = 3,
        MINIGAMES_ONLY = 4,
        LOAD_GAME = 5,
        GAME_OVER = 6,
        RELOADING_FRONTEND = 7,
        WAIT_FRONTEND_STREAMS_UNLOADING_TO_GAME = 8,
        WAIT_FRONTEND_STREAMS_UNLOADING_TO_FRONTEND = 9,
        INIT_GAME = 10,
        LOAD_STREAMS = 11,
        WAIT_STREAMS_LOADING = 12,
        STREAMS_LOADED = 13,
        GAME_INTRO = 14,
        IN_GAME = 15,
        DEINIT_GAME = 16,
        WAIT_GAME_STREAMS_UNLOADING = 17,
        PAUSE_GAME = 18,
        FLYBY_WAIT_FRONTEND_STREAMS_UNLOADING = 19,
        FLYBY_INIT = 20,
        FLYBY_WAIT_STREAMS_LOADING = 21,
        FLYBY = 22,
        POPUP_WAIT_FRONTEND_STREAMS_UNLOADING = 23,
        POPUP_INIT = 24,
        POPUP_WAIT_STREAMS_LOADING = 25,
        POPUP = 26,
    };

    enum EGameType : std::int32_t { EGT_Classic = 0, EGT_QuickPlay = 1, EGT_MiniGames = 2 };

    struct StartGameOptions {
        EGameType m_GameType = EGT_Classic;
        std::int32_t m_GameMode = 2;  // the quick-play mode, also the index of its profile slot
    };

    // The pause screen's choices.
    enum PauseMode : std::int32_t { CONTINUE_OPTIONS_QUIT = 0, CONTINUE_RESIGN = 1, CONTINUE_QUIT = 2, CONTINUE = 3 };

    struct PausedPointers {
        bool wasActive[kSeats] = {};
    };

    Vantor() = default;
    ~Vantor() override;

    [[nodiscard]] const char* GetpModuleName() const override { return "Vantor"; }
    eCallResult Init() override;
    eCallResult DeInit() override;
    eCallResult SimUpdate(const cTime& now) override;
    // The running mini-game draws: its components (the pointers carry what they hold) and itself.
    eCallResult RenderUpdate(sRenderScene& scene, const cTime& now) override;

    // Requests of the screens and the rules code.
    void LoadGame();
    void QuitGame();
    void ReloadFrontend();
    void WantToQuitGame() { m_WantToQuitGame = true; }
    void PauseGameForController(std::uint8_t controller);
    void UnpauseGame();
    void ResignPlayer(std::int32_t player);
    void BankruptPlayer(std::int32_t player);
    // Saves the running game into the profile's slot when autosave is possible.
    void SaveProfile(bool bFinished);

    void LoadLanguageSelect();
    void LoadFrontEnd();
    // The current game's theme package, for the loading screen; the flow state does not change.
    void LoadGUITheme();

    // The profile's game slots and the current game's set-up data and save; null when there is no profile.
    [[nodiscard]] cVantorProfile::ClassicGameSlot* GetClassicGameSlot() const;
    [[nodiscard]] cVantorProfile::QuickPlayGameSlot* GetQuickPlayGameSlot() const;
    [[nodiscard]] cVantorProfile::LoadData* GetProfileLoadOptions() const;
    [[nodiscard]] cVNBoardSaveData* GetProfileSaveData() const;
    [[nodiscard]] Vant::cVNGameState* GetGameState() const { return m_pGameState; }
    [[nodiscard]] Vant::cVNSimulator* GetSimulator() const { return m_pSimulator; }
    [[nodiscard]] Vant::cVNClient* GetClient(std::int32_t seat) const {
        return seat >= 0 && seat < kSeats ? m_pClients[seat] : nullptr;
    }
    // Whether the localised chapter stream (the texts the game shows) is loaded; the stream system
    // reports it through m_bChapterLocalisationLoaded.
    [[nodiscard]] bool CheckChapterLocalisationLoaded() const { return m_bChapterLocalisationLoaded; }
    // Whether the theme package's buffer holds parsed content.
    [[nodiscard]] bool CheckThemeLoaded() const;
    // Whether the last theme requested could not be loaded (refused or not on the disc); it never will be.
    [[nodiscard]] bool ThemeLoadFailed() const { return m_bThemeLoadFailed; }

    void ResetStreamLoadingInfo();
    void SetStreamLoadInfo(std::int32_t buffer);
    void StreamLoadFinished(std::int32_t buffer);
    void StreamUnloadFinished(std::int32_t buffer);
    // A package the disc does not hold: its request is dropped so that the flow does not wait for it.
    void StreamLoadFailed(std::int32_t buffer);
    [[nodiscard]] bool AllStreamsHaveState(std::int32_t state) const;
    void UnloadAllStreams();
    void DiagnoseStreamState() {}
    // Requests one package into a slot and records it; a request the stream system or the disc refuses
    // is reported and not recorded.
    void LoadSubStream(std::int32_t slot, const char* kind, const char* variant, bool localised);
    // Requests every package of the current game (its rule set, theme, names and tokens).
    void LoadStreamsUpdate();

    // Applies the command-line options to the module and to the profile's set-up data (once, at Init).
    void DoCommandLineOverrides();
    // Whose go a pause in controller mode 0 is for: the Classic dealer's active player in a Classic game,
    // else the game state's current player (the quick-play state's; its dealer is not a Classic one).
    [[nodiscard]] static std::int32_t PauseTurnPlayer(const Vant::cVNCDealer* classicDealer,
                                                      const Vant::cVNGameState* state);

    State m_State = SET_CONTROLLER_MAPPING;
    State m_TempState = SET_CONTROLLER_MAPPING;
    Vant::cVNDealer* m_pDealer = nullptr;
    Vant::cVNSimulator* m_pSimulator = nullptr;
    Vant::cVNClient* m_pClients[kSeats] = {};
    Vant::cVNClient* m_AIClients[kSeats] = {};
    Vant::cVNClient* m_HumanClients[kSeats] = {};
    std::int32_t m_NumClients = kSeats;
    std::int32_t m_SimID = kDefaultSimID;
    Vant::cVNGameState* m_pGameState = nullptr;
    StartGameOptions m_StartGameOptions;
    BasicGameTimer m_AutoSaveTimer;
    const char* m_ClassicBoardName = "Harbourton";
    bool m_WantToQuitGame = false;
    bool m_bAllReady = false;
    bool m_bStorageOperations = true;  // saving to the profile is allowed
    bool m_bChapterLocalisationLoaded = true;
    StreamLoadInfo m_StreamLoadInfo[kStreamRecords];
    char m_LoadedTheme[128] = {};
    bool m_bThemeLoadFailed = false;
    cTime m_LoadStartTime{0};
    PausedPointers mPausePointers;
    bool m_bTileSelectionInputStatus = false;
    bool m_bArtistOverride = false;
    std::uint32_t mLanguageSelectLoads = 0;
    std::uint32_t mFrontEndLoads = 0;
    std::uint32_t mMemoryCardSaves = 0;  // memory-card saves started by SaveProfile

    static inline std::int32_t sRandomNumberSeed = 5;
    static inline bool sbRandomNumberSeedRandom = true;

private:
    void Advance(std::int32_t buffer, StreamLoadInfo::State from, StreamLoadInfo::State to);
    void InitGameUpdate();
    void SetupGame();
    void InGameUpdate(bool bIntroOnly);
    void DeinitGameUpdate();
    void TearDownGame();
    void StartSteps();
    // The current game's theme, its board-stream name; theme 0's when the profile holds another number.
    [[nodiscard]] std::int32_t CurrentTheme() const;
    void LoadThemePackages(const char* theme);
    // The chapter manager's load of a chapter, recorded against the chapter buffer.
    void LoadChapter(const char* name);
    void PopOffAllScreens();
    [[nodiscard]] cVantorProfile::LoadData* CurrentLoadData() const;
    [[nodiscard]] std::uint32_t* CurrentSlotFlags() const;

    // Creates the endpoints of a quick-play game of the played mode's slot.
    void InitQuickPlayGame();

    Vant::cVNCDealer* m_pClassicDealer = nullptr;     // the dealer when the game is Classic
    Vant::cVNQPDealer* m_pQuickPlayDealer = nullptr;  // the dealer when the game is quick play
    bool m_bQuickPlayClients = false;                 // the seats' clients are quick-play ones
};

// Set by the "theme" option; read by the board-choice screen.
inline bool gbAutoSetTheme = false;

extern Vantor gVantor;
