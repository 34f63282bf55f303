// The states of the game-flow machine, except the level load itself (load_level_state.h).
#pragma once
#include <cstdint>

#include "framework/flow/game_flow_state_controller.h"
#include "framework/fsm/fsm_state.h"

namespace GameState {

class Idle final : public FSMState {
public:
    [[nodiscard]] std::int32_t GetFSMStateId() const override { return GAMESTATE_IDLE; }
    [[nodiscard]] const char* GetDescriptor() const override { return "Idle"; }
};

class GuiControlGamePaused final : public FSMState {
public:
    [[nodiscard]] std::int32_t GetFSMStateId() const override { return GAMESTATE_GUI_CONTROL_GAME_PAUSED; }
    [[nodiscard]] const char* GetDescriptor() const override { return "GuiControlGamePaused"; }
};

class GameRunning final : public FSMState {
public:
    [[nodiscard]] std::int32_t GetFSMStateId() const override { return GAMESTATE_GAME_RUNNING; }
    [[nodiscard]] const char* GetDescriptor() const override { return "GameRunning"; }
};

// Prepares a load: the end-of-chapter audio fade and the fade to black, until the audio is held (at
// once when the load comes from the menus).
class EnterLoadingState final : public FSMState {
public:
    enum InternalState : std::int32_t {
        EL_BEGIN_LOADING = 0,
        EL_WAITING_FOR_AUDIO_TO_CLEAR = 1,
        EL_NUM_STATES = 2,
    };

    explicit EnterLoadingState(GameFlowStateController* owner);
    ~EnterLoadingState() override;

    std::int32_t Process() override;
    void Enter() override;
    void Exit() override { m_internalState = EL_BEGIN_LOADING; }
    [[nodiscard]] std::int32_t GetFSMStateId() const override { return GAMESTATE_ENTER_LOADING; }
    [[nodiscard]] const char* GetDescriptor() const override { return "EnterLoadingState"; }

    void ResetStateFlags();
    [[nodiscard]] InternalState GetInternalState() const { return m_internalState; }

    static inline EnterLoadingState* m_pThis = nullptr;

private:
    GameFlowStateController* m_pOwner;
    InternalState m_internalState = EL_BEGIN_LOADING;
};

// The audio manager has paused for the load or is in transition.
[[nodiscard]] bool IsAudioHeld();

}  // namespace GameState
