// Binds entities to controller or computer input. Nothing in this game lists an agent, so lookups find
// none; the manager still listens to the Process event like any level service.
#pragma once
#include <cstdint>

#include "foundation/core/singleton.h"
#include "foundation/maths/vector.h"
#include "framework/messages/event_handler.h"

// The local game input record of an entity.
struct AgentInputData {
    enum Axis : int {
        AXIS_MOVE_X,
        AXIS_MOVE_Y,
        AXIS_MOVE_GESTURE_X,
        AXIS_MOVE_GESTURE_Y,
        AXIS_WAND_GESTURE_X,
        AXIS_WAND_GESTURE_Y,
        AXIS_WAND_X,
        AXIS_WAND_Y,
        AXIS_FREESTYLE_X,
        AXIS_FREESTYLE_Y,
        AXIS_FLIGHT_X,  // flight and mini-game axes survive a clear
        AXIS_FLIGHT_Y,
        AXIS_FLIGHT_Z,
        AXIS_MINIGAME_X,
        AXIS_MINIGAME_Y,
        AXIS_MINIGAME_Z,
        AXIS_COUNT,
    };
    static constexpr int kClearedAxes = AXIS_FLIGHT_X;

    // Bits of the first button word (state and changed pairs); the word holds more buttons than these.
    static constexpr std::uint32_t kCameraLeftState = 1u << 0, kCameraLeftChanged = 1u << 1,
                                   kCameraRightState = 1u << 2, kCameraRightChanged = 1u << 3, kDodgeState = 1u << 4,
                                   kDodgeChanged = 1u << 5, kAttackState = 1u << 6, kAttackChanged = 1u << 7,
                                   kDefendState = 1u << 8, kDefendChanged = 1u << 9;
    // Bits of the second word: four wand keys (state and changed), the pointer's buttons, bidding, talking
    // and pinching.
    static constexpr std::uint32_t kWandKeyPairs = 0xFFu, kMouseGesturingState = 1u << 8, kLMBState = 1u << 9,
                                   kLMBChanged = 1u << 10, kRMBState = 1u << 11, kRMBChanged = 1u << 12,
                                   kBidUp = 1u << 13, kBidUpPressed = 1u << 14, kTalkState = 1u << 15,
                                   kTalkChanged = 1u << 16, kPinchState = 1u << 17;

    float mAxes[AXIS_COUNT] = {};
    std::uint32_t mButtons = 0;   // first word: one-bit states and change flags
    std::uint32_t mButtons2 = 0;  // second word
    cVector mMoveDirection{0.0f, 0.0f, 0.0f};
    float mMoveSpeed = 0.0f;
    cVector mWandDirection{0.0f, 0.0f, 0.0f};
    float mWandSpeed = 0.0f;
    cVector mFacingDirection{0.0f, 0.0f, 0.0f};
    float mForceSprint = 0.0f;
    std::uint8_t mMovementFlags = 0;  // five one-bit flags
};

class AgentInterface {
public:
    AgentInterface() = default;
    ~AgentInterface() { m_HybridRef = 0; }

    // Refers to the same entity as the reference (a hybrid handle, 0 for none).
    void Init(std::uint32_t reference, bool playerControllable);
    void ClearInputData();
    // Player-controllable agents only: releases the controller; false otherwise.
    bool DeAttachPlayerController();
    [[nodiscard]] AgentInputData& PollForAgentInput() { return m_InputData; }
    [[nodiscard]] AgentInputData& GetAIControlInput(bool) { return m_InputData; }

    std::uint32_t m_HybridRef = 0;
    bool m_PlayerControllable = false;
    bool m_PlayerControlled = false;
    std::int32_t m_JoypadId = -1;  // -1: none
    AgentInputData m_InputData;
    cVector m_LastCameraLook{0.0f, 0.0f, 0.0f};
    cVector m_StoredCameraLook{0.0f, 0.0f, 0.0f};
    cVector m_MovementDirectionWhenStored{0.0f, 0.0f, 0.0f};
    bool m_UseStoredCameraLook = false;
    bool m_OverridePadCombatStatePeaceful = false;
};

class AgentManager : public ZTS::CEventHandler, public BasicSingleton<AgentManager> {
public:
    static constexpr int kMaxAgents = 5;

    AgentManager() { SetInstance(this); }
    ~AgentManager() override;

    void Initialise();
    void Deinitialise();
    void HandleEvents(ZTS::CMsg& msg) override;
    void Process() {}

    // Binds the agent to the entity; the data is not used and the agent is not listed.
    AgentInterface* RegisterAgent(std::uint32_t hybrid, void* data, AgentInterface* agent, bool playerControllable);
    void UnregisterAgent(AgentInterface* agent);
    [[nodiscard]] AgentInterface* GetAgentInterfaceFromPlayerContoller() const;

    AgentInterface* m_pAgentList[kMaxAgents] = {};
    bool player_found = false;
};
