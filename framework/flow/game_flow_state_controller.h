// The top-level state machine of the game: idle, running, paused by the interface, preparing a load or
// loading a level. It turns the main loop's one per-step message into the running or paused tick
// triple, or advances a level load without ticking the game, and keeps a stack of ten saved states
// for temporary states (pauses, saves, system messages).
#pragma once
#include <cstdint>

#include "foundation/core/singleton.h"
#include "framework/fsm/finite_state_machine.h"
#include "framework/messages/event_handler.h"

enum GameFlowStateId : std::int32_t {
    GAMESTATE_NULL = 0,
    GAMESTATE_IDLE = 1,
    GAMESTATE_GUI_CONTROL_GAME_PAUSED = 2,
    GAMESTATE_GAME_RUNNING = 3,
    GAMESTATE_ENTER_LOADING = 4,
    GAMESTATE_LOAD_LEVEL = 5,
    GAMESTATE_LOAD_FAIL = 6,  // no state object
    GAMESTATE_AMOUNT = 7,
};

enum LoadType : std::int32_t {
    LT_LOADING_LEVEL_ONLY = 0,
    LT_LOADING_SAVE_GAME = 1,
    LT_LOADING_ZTS_DESIGN_STREAM = 2,
};

class GameFlowStateController : public BasicSingleton<GameFlowStateController>, public ZTS::CEventHandler {
public:
    static constexpr int kStackSize = 10;
    static constexpr std::uint16_t kPriority = 0x8000;
    static constexpr std::int32_t kLevelNameSize = 256;

    struct LoadLevelData {
        char m_LevelName[kLevelNameSize] = {};  // kept by SetDefaults
        bool m_LargeLevelCollision = false;
        LoadType m_LoadType = LT_LOADING_LEVEL_ONLY;
        std::int32_t m_LevelConfiguration = 0;
        void SetDefaults();
        // Copies at most 255 characters and terminates.
        void SetLevelName(const char* name);
    };
    struct PauseData {
        std::int32_t m_JoypadId = 255;  // 255: none
        std::int32_t m_ControllerId = 255;
        bool m_IsDropIn = false;
        bool m_IsDeath = false;
        void SetDefaults();
    };
    struct ResetData {
        bool m_ResetToStart = false;  // kept by SetDefaults
    };
    struct StateData {
        StateData() { SetDefaults(); }
        void SetDefaults();
        LoadLevelData m_LoadLevelData;
        PauseData m_PauseData;
        ResetData m_ResetData;
    };
    struct StackEntry {
        GameFlowStateId m_State = GAMESTATE_NULL;
        StateData m_StateData;
    };
    struct StackData {
        // On an empty stack: an entry of GAMESTATE_NULL with default data.
        [[nodiscard]] const StackEntry& Top() const;
        void Push(const StackEntry& entry);  // dropped when full
        void Pop();
        [[nodiscard]] std::int32_t Size() const { return m_Positon + 1; }
        StackEntry m_Data[kStackSize];
        std::int32_t m_Positon = -1;  // top entry; -1 when empty
    };
    struct LoadLevelStateInfo {
        std::int32_t m_LoadLevelState = 0;  // the load step; 0: no load in progress
        bool m_IsLoadingFromMenu = false;
        bool m_IsChapterLoaded = false;
        bool m_FmvFading = false;
        bool m_HasFMVPlaybackBeenAttempted = false;
        bool m_HasFMVBegunPreparing = false;
        bool m_HasFMVStartedPlaying = false;
        void SetDefaults();
    };

    GameFlowStateController();
    ~GameFlowStateController() override;

    void Initialise();
    void LinkEvents();
    void HandleEvents(ZTS::CMsg& msg) override;
    // One simulation step: input, then a load step or the tick triple.
    void Process();

    bool SetState(GameFlowStateId id, const StateData* data);
    bool SetTemporaryState(GameFlowStateId id, const StateData* data);
    bool RestoreFromTemporaryState();
    [[nodiscard]] GameFlowStateId GetState() const {
        return static_cast<GameFlowStateId>(m_GameFlowStateMachine.GetCurrentStateId());
    }

    [[nodiscard]] const StateData& GetStateData() const { return m_StateData; }
    [[nodiscard]] LoadLevelStateInfo& GetLoadLevelState() { return m_LoadLevelState; }
    [[nodiscard]] const StackData& GetStateStack() const { return m_StateStack; }
    [[nodiscard]] FiniteStateMachine& GetStateMachine() { return m_GameFlowStateMachine; }
    [[nodiscard]] std::int32_t GetStartMessageCount() const { return m_StartMessageCount; }
    void SetStartMessageCount(std::int32_t count) { m_StartMessageCount = count; }

    // The main tick's payload for the next step that sends ticks.
    [[nodiscard]] static std::uint32_t GetFrameNumber() { return s_FrameNumber; }
    static void ResetFrameNumber() { s_FrameNumber = 0; }

private:
    static void ApplyPauseRule(GameFlowStateId id);

    FiniteStateMachine m_GameFlowStateMachine;
    StateData m_StateData;
    StackData m_StateStack;
    LoadLevelStateInfo m_LoadLevelState;
    std::int32_t m_StartMessageCount = 0;

    static inline std::uint32_t s_FrameNumber = 0;
};
