// A machine of state objects identified by small ids, optionally grouped: enter and exit calls on
// every change and a bounded repeat of the current state's Process per tick. Main thread only.
#pragma once
#include <cstdint>

#include "framework/fsm/fsm_state.h"

class FiniteStateMachine {
public:
    static constexpr int kMaxProcessCalls = 100;

    FiniteStateMachine() = default;
    ~FiniteStateMachine() { DeInitialise(); }
    FiniteStateMachine(const FiniteStateMachine&) = delete;
    FiniteStateMachine& operator=(const FiniteStateMachine&) = delete;

    // Both counts at least 1; the name is not kept. False when a table cannot be allocated.
    bool Initialise(std::int32_t numberOfStates, std::int32_t numberOfGroups, const char* name);
    // The machine owns a state it registers; false (the caller keeps it) for an id out of range or taken.
    bool RegisterState(FSMState* state);
    // True when the state was entered.
    bool SetState(std::int32_t newStateId, std::int32_t nextStateId);
    void Process();
    // Deletes the registered states and groups and frees the tables.
    void DeInitialise();

    [[nodiscard]] std::int32_t GetCurrentStateId() const { return m_CurrentStateId; }
    [[nodiscard]] std::int32_t GetLastStateId() const { return m_LastStateId; }
    [[nodiscard]] std::int32_t GetNextStateId() const { return m_NextStateId; }
    [[nodiscard]] std::int32_t GetCurrentGroupId() const { return m_CurrentGroupId; }
    [[nodiscard]] std::int32_t GetNumberOfStates() const { return m_NumberOfStates; }
    [[nodiscard]] FSMState* GetState(std::int32_t id) const;

private:
    [[nodiscard]] bool HasState(std::int32_t id) const { return GetState(id) != nullptr; }
    [[nodiscard]] FSMGroup* GetGroup(std::int32_t id) const;

    std::int32_t m_LastStateId = 0;
    std::int32_t m_CurrentStateId = 0;
    std::int32_t m_NextStateId = 0;
    std::int32_t m_CurrentGroupId = 0;
    std::int32_t m_NumberOfStates = 0;
    std::int32_t m_NumberOfGroups = 0;
    FSMGroup** m_pGroups = nullptr;
    FSMState** m_pStates = nullptr;
};
