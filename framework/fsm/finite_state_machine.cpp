/*
 * Runs one current state at a time, looked up by id in an owned table, with a second table for
 * groups. Initialise must succeed before RegisterState or SetState accepts anything, since both
 * depend on the tables and counts it fills in. SetState makes the switch with its exit and enter
 * calls, while Process repeats the current state and picks up a switch made from within. Entry 0
 * of both tables is a shared null object that is not deleted, entered or exited.
 */
#include "framework/fsm/finite_state_machine.h"

#include <new>

#include "foundation/memory/named_new.h"

FSMNullState gNullState;
FSMNullGroup gNullGroup;

namespace {

// The table is filled with nulls because RegisterState reads a null entry as free and DeInitialise
// deletes whatever it finds from entry 1 up.
template <class T>
T** FsmNewTable(std::int32_t count, const char* name) {
    void* const block = operator new(sizeof(T*) * static_cast<std::size_t>(count), name);
    if (block == nullptr) {
        return nullptr;
    }
    T** table = static_cast<T**>(block);
    for (std::int32_t i = 0; i < count; ++i) {
        table[i] = nullptr;
    }
    return table;
}

}  // namespace

bool FiniteStateMachine::Initialise(std::int32_t numberOfStates, std::int32_t numberOfGroups, const char*) {
    // A second Initialise starts afresh: the old states are deleted even when the new counts are
    // then refused.
    if (m_pStates != nullptr || m_pGroups != nullptr) {
        DeInitialise();
    }
    if (numberOfStates < 1 || numberOfGroups < 1) {
        return false;
    }
    m_pStates = FsmNewTable<FSMState>(numberOfStates, "FiniteStateMachine::States");
    m_pGroups = FsmNewTable<FSMGroup>(numberOfGroups, "FiniteStateMachine::Groups");
    // Either allocation may have failed. The counts are still 0 here, so DeInitialise frees
    // whichever table exists without reading its entries.
    if (m_pStates == nullptr || m_pGroups == nullptr) {
        DeInitialise();
        return false;
    }
    m_NumberOfStates = numberOfStates;
    m_NumberOfGroups = numberOfGroups;
    // Filling entry 0 also makes RegisterState refuse a state that keeps the default id 0.
    m_pStates[0] = &gNullState;
    m_pGroups[0] = &gNullGroup;
    return true;
}

bool FiniteStateMachine::RegisterState(FSMState* state) {
    if (state == nullptr || m_pStates == nullptr) {
        return false;
    }
    const std::int32_t id = state->GetFSMStateId();
    if (id < 0 || id >= m_NumberOfStates || m_pStates[id] != nullptr) {
        return false;
    }
    m_pStates[id] = state;
    return true;
}

FSMState* FiniteStateMachine::GetState(std::int32_t id) const {
    return m_pStates != nullptr && id >= 0 && id < m_NumberOfStates ? m_pStates[id] : nullptr;
}

FSMGroup* FiniteStateMachine::GetGroup(std::int32_t id) const {
    return m_pGroups != nullptr && id >= 0 && id < m_NumberOfGroups ? m_pGroups[id] : nullptr;
}

bool FiniteStateMachine::SetState(std::int32_t newStateId, std::int32_t nextStateId) {
    // Before Initialise the count is 0, so every id fails here.
    if (newStateId < 0 || newStateId >= m_NumberOfStates || nextStateId < 0 || nextStateId >= m_NumberOfStates) {
        return false;
    }
    FSMState* const target = m_pStates[newStateId];
    if (target == nullptr) {
        return false;
    }
    const NEXT_STATE_STATUS status = target->NextStateRequired();
    // The refusals all come before the first change, so a false return leaves the old state
    // running.
    if (status == NEXT_STATE_ALWAYS && (nextStateId == 0 || !HasState(nextStateId))) {
        return false;
    }
    if (status == NEXT_STATE_NEVER) {
        nextStateId = 0;
    }
    // The ids change before the calls below, so Exit already sees the new current id and finds its
    // own in GetLastStateId. Going from 3 to 3 is a full change too: Exit, then Enter.
    m_LastStateId = m_CurrentStateId;
    m_CurrentStateId = newStateId;
    m_NextStateId = nextStateId;
    if (m_LastStateId != 0) {
        if (FSMState* previous = GetState(m_LastStateId)) {
            previous->Exit();
        }
    }
    // The order is old state out, old group out, new group in, new state in, so a state's Enter
    // can count on its group. A move within one group makes no group calls.
    const std::int32_t groupId = target->GetFSMGroupId();
    if (groupId != m_CurrentGroupId) {
        if (m_CurrentGroupId != 0) {
            if (FSMGroup* old = GetGroup(m_CurrentGroupId)) {
                old->Exit();
            }
        }
        m_CurrentGroupId = groupId;
        if (groupId != 0) {
            if (FSMGroup* group = GetGroup(groupId)) {
                group->Enter();
            }
        }
    }
    if (newStateId != 0) {
        target->Enter();
    }
    return true;
}

void FiniteStateMachine::Process() {
    // A state that keeps returning non-zero gives the tick back after 100 calls and carries on in
    // the next one.
    for (int calls = 0; calls < kMaxProcessCalls; ++calls) {
        // Read again every time: a state may switch the machine inside its own Process.
        FSMState* const state = m_CurrentStateId != 0 ? GetState(m_CurrentStateId) : nullptr;
        if (state == nullptr || state->Process() == 0) {
            return;
        }
    }
}

void FiniteStateMachine::DeInitialise() {
    if (m_pStates != nullptr) {
        // Starts at 1 because entry 0 is a static object. The current state is deleted without a
        // call to its Exit.
        for (std::int32_t i = 1; i < m_NumberOfStates; ++i) {
            delete m_pStates[i];
        }
        operator delete(static_cast<void*>(m_pStates));
    }
    if (m_pGroups != nullptr) {
        for (std::int32_t i = 1; i < m_NumberOfGroups; ++i) {
            delete m_pGroups[i];
        }
        operator delete(static_cast<void*>(m_pGroups));
    }
    m_pStates = nullptr;
    m_pGroups = nullptr;
    m_NumberOfStates = 0;
    m_NumberOfGroups = 0;
    m_LastStateId = 0;
    m_CurrentStateId = 0;
    m_NextStateId = 0;
}
