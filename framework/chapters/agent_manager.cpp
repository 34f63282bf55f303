/*
 * Resets and releases the input records of agents, and searches the manager's list for the agent
 * on player 0's controller. The manager receives events between Initialise and Deinitialise, and
 * the destructor unlinks it if that is still due. RegisterAgent prepares the caller's agent and
 * returns the same pointer; the manager does not delete agents.
 */
#include "framework/chapters/agent_manager.h"

#include "framework/events/event_manager.h"
#include "framework/events/message_data.h"
#include "framework/services/input_services.h"

void AgentInterface::Init(std::uint32_t reference, bool playerControllable) {
    m_HybridRef = reference;
    m_PlayerControllable = playerControllable;
    // The agent starts detached, so a record used before keeps neither its old controller nor its
    // old input.
    m_PlayerControlled = false;
    m_JoypadId = -1;
    m_LastCameraLook = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    m_OverridePadCombatStatePeaceful = true;
    ClearInputData();
}

void AgentInterface::ClearInputData() {
    // Clears axes 0 to 9; the six from AXIS_FLIGHT_X, which is 10, keep their values.
    for (int axis = 0; axis < AgentInputData::kClearedAxes; ++axis) {
        m_InputData.mAxes[axis] = 0.0f;
    }
    m_InputData.mButtons = 0;
    m_InputData.mButtons2 = 0;
    m_InputData.mMoveDirection = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    m_InputData.mMoveSpeed = 0.0f;
    m_InputData.mWandDirection = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    m_InputData.mWandSpeed = 0.0f;
    m_InputData.mFacingDirection = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    m_InputData.mForceSprint = 0.0f;
    m_InputData.mMovementFlags = 0;
}

bool AgentInterface::DeAttachPlayerController() {
    if (!m_PlayerControllable) {
        return false;
    }
    m_JoypadId = -1;
    m_PlayerControlled = false;
    // Without this, buttons and axes held at the moment of release would stay in the record.
    ClearInputData();
    return true;
}

AgentManager::~AgentManager() {
    Deinitialise();
}

void AgentManager::Initialise() {
    player_found = false;
    MessageDataManager::Link(this, EventManager::ms_Process, 0x8000);
}

void AgentManager::Deinitialise() {
    // The test makes a second call harmless, as when the destructor follows an explicit
    // Deinitialise.
    if (IsLinked(EventManager::ms_Process) != 0) {
        MessageDataManager::UnLink(this, EventManager::ms_Process);
    }
}

void AgentManager::HandleEvents(ZTS::CMsg& msg) {
    if (EventManager::ms_Process.Is(msg)) {
        const auto* body = static_cast<const StandardMessageDataHeader*>(msg.pData);
        // A message without a body, or with a body of another type, is ignored.
        if (body != nullptr && body->m_Type == MESSAGEDATATYPE_NULL) {
            Process();
        }
    }
}

AgentInterface* AgentManager::RegisterAgent(std::uint32_t hybrid, void*, AgentInterface* agent,
                                            bool playerControllable) {
    if (agent != nullptr) {
        agent->Init(hybrid, playerControllable);
    }
    return agent;
}

void AgentManager::UnregisterAgent(AgentInterface* agent) {
    for (AgentInterface*& entry : m_pAgentList) {
        if (agent != nullptr && entry == agent) {
            // The slot becomes a gap and the others do not move up, which is why the lookup tests
            // each entry for null. An agent that is not in the list is left untouched, its
            // controller included.
            entry = nullptr;
            if (agent->m_PlayerControlled) {
                agent->DeAttachPlayerController();
            }
            return;
        }
    }
}

AgentInterface* AgentManager::GetAgentInterfaceFromPlayerContoller() const {
    const iInputServices* input = Service<iInputServices>::Get();
    const int joypad = input != nullptr ? input->GetControllerIndexFromPlayerIndex(0) : -1;
    for (AgentInterface* agent : m_pAgentList) {
        // Without input services the wanted joypad is -1, the same value a detached agent has; the
        // m_PlayerControlled test keeps such an agent from matching.
        if (agent != nullptr && agent->m_PlayerControlled && agent->m_JoypadId == joypad) {
            return agent;
        }
    }
    return nullptr;
}
