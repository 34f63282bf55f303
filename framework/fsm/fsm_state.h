// The state and group objects a finite state machine runs.
#pragma once
#include <cstdint>

enum NEXT_STATE_STATUS : std::int32_t {
    NEXT_STATE_ALWAYS = 0,     // entering the state needs a next state
    NEXT_STATE_SOMETIMES = 1,  // a next state may be given
    NEXT_STATE_NEVER = 2,      // a next state given is dropped
};

class FSMState {
public:
    virtual ~FSMState() = default;
    // Non-zero asks the machine to process the (possibly new) current state again in the same tick.
    virtual std::int32_t Process() { return 0; }
    virtual void Enter() {}
    virtual void Exit() {}
    [[nodiscard]] virtual NEXT_STATE_STATUS NextStateRequired() const { return NEXT_STATE_NEVER; }
    [[nodiscard]] virtual std::int32_t GetFSMStateId() const { return 0; }
    [[nodiscard]] virtual std::int32_t GetFSMGroupId() const { return 0; }
    [[nodiscard]] virtual const char* GetDescriptor() const { return "This should not be used."; }
};

class FSMGroup {
public:
    virtual ~FSMGroup() = default;
    virtual std::int32_t Process() { return 0; }
    virtual void Enter() {}
    virtual void Exit() {}
    [[nodiscard]] virtual std::int32_t GetFSMGroupId() const { return 0; }
    [[nodiscard]] virtual const char* GetDescriptor() const { return "This should not be used."; }
};

// Entry 0 of every machine's tables.
class FSMNullState final : public FSMState {
public:
    [[nodiscard]] const char* GetDescriptor() const override { return "FSMStateIdNull"; }
};

class FSMNullGroup final : public FSMGroup {
public:
    [[nodiscard]] const char* GetDescriptor() const override { return "FSMStateIdNull"; }
    [[nodiscard]] virtual std::int32_t GetFSMStateId() const { return 0; }
};

extern FSMNullState gNullState;
extern FSMNullGroup gNullGroup;
