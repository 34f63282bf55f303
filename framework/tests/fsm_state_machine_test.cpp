/*
 * Exercises a state machine with room for six ids: registration, switching with an optional next
 * state, repeated processing, groups and shutdown. The test states write a letter and their id
 * into one log, E for Enter, X for Exit and P for Process. Comparing that log shows both which
 * calls the machine made and in which order. The machine must be initialised before a state is
 * registered, and a state registered before it can be set.
 */
#include "framework/fsm/finite_state_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Global because each state writes to it, whichever test made the state. SetUp empties it.
std::vector<std::string> gFsmLog;

// A state whose id, group, need for a next state and Process result are fixed at construction, so
// that one class covers each case the machine tells apart.
class TestState final : public FSMState {
public:
    TestState(std::int32_t id, std::int32_t group, NEXT_STATE_STATUS next, std::int32_t processResult = 0)
        : mId(id), mGroup(group), mNext(next), mResult(processResult) {}
    std::int32_t Process() override {
        ++processCalls;
        gFsmLog.push_back("P" + std::to_string(mId));
        // Runs after the P entry and before the result is returned, so a test can switch the
        // machine from inside a state's own Process.
        if (onProcess) {
            onProcess();
        }
        return mResult;
    }
    void Enter() override { gFsmLog.push_back("E" + std::to_string(mId)); }
    void Exit() override { gFsmLog.push_back("X" + std::to_string(mId)); }
    NEXT_STATE_STATUS NextStateRequired() const override { return mNext; }
    std::int32_t GetFSMStateId() const override { return mId; }
    std::int32_t GetFSMGroupId() const override { return mGroup; }

    int processCalls = 0;
    std::function<void()> onProcess;

private:
    std::int32_t mId;
    std::int32_t mGroup;
    NEXT_STATE_STATUS mNext;
    std::int32_t mResult;
};

class FsmTest : public testing::Test {
protected:
    void SetUp() override {
        gFsmLog.clear();
        // Six entries make ids 0 to 5 valid. Entry 0 already holds the machine's null state, which
        // leaves 1 to 5 for the tests.
        ASSERT_TRUE(machine.Initialise(6, 1, "Test"));
    }
    // Registers a state that must be accepted. The defaults give one in group 0 that takes no next
    // state and asks for no repeat.
    TestState* Add(std::int32_t id, std::int32_t group = 0, NEXT_STATE_STATUS next = NEXT_STATE_NEVER,
                   std::int32_t result = 0) {
        auto* state = new TestState(id, group, next, result);
        EXPECT_TRUE(machine.RegisterState(state));
        return state;
    }
    FiniteStateMachine machine;
};

TEST_F(FsmTest, RegistrationRefusesOutOfRangeAndTakenIds) {
    Add(1);
    // The refused states can live on the stack because the machine must not keep them.
    TestState taken(1, 0, NEXT_STATE_NEVER);
    // With six entries, 6 is the first id past the end.
    TestState outside(6, 0, NEXT_STATE_NEVER);
    TestState negative(-1, 0, NEXT_STATE_NEVER);
    EXPECT_FALSE(machine.RegisterState(&taken));
    EXPECT_FALSE(machine.RegisterState(&outside));
    EXPECT_FALSE(machine.RegisterState(&negative));
    EXPECT_STREQ(machine.GetState(0)->GetDescriptor(), "FSMStateIdNull");
    EXPECT_EQ(machine.GetState(2), nullptr);
}

TEST_F(FsmTest, SetStateExitsEntersAndHandlesNextStates) {
    Add(1);
    Add(2, 0, NEXT_STATE_ALWAYS);
    Add(3, 0, NEXT_STATE_SOMETIMES);
    machine.Process();  // nothing current yet
    EXPECT_TRUE(gFsmLog.empty());

    // Entry 5 is empty, yet the call succeeds: the id is in range, and a state that takes no next
    // state has it replaced by 0.
    EXPECT_TRUE(machine.SetState(1, 5));  // NEVER drops the next state
    EXPECT_EQ(machine.GetNextStateId(), 0);
    EXPECT_FALSE(machine.SetState(2, 0));  // ALWAYS needs one
    EXPECT_FALSE(machine.SetState(2, 4));  // ... that exists
    EXPECT_FALSE(machine.SetState(4, 0));  // empty entry
    EXPECT_FALSE(machine.SetState(6, 0));
    // Here the next id is out of range, which is refused even though state 1 would drop it.
    EXPECT_FALSE(machine.SetState(1, 6));
    // None of the five refusals above switched the state. The log compared at the end shows that
    // they called no Enter or Exit either.
    EXPECT_EQ(machine.GetCurrentStateId(), 1);
    EXPECT_TRUE(machine.SetState(2, 3));
    EXPECT_EQ(machine.GetNextStateId(), 3);
    EXPECT_EQ(machine.GetLastStateId(), 1);
    EXPECT_TRUE(machine.SetState(3, 1));
    EXPECT_EQ(machine.GetNextStateId(), 1);
    // Also shows that a state which sometimes needs a next state accepts 0 for none.
    EXPECT_TRUE(machine.SetState(3, 0));  // the current state again: exit and re-enter
    EXPECT_EQ(gFsmLog, (std::vector<std::string>{"E1", "X1", "E2", "X2", "E3", "X3", "E3"}));
}

TEST_F(FsmTest, ProcessRepeatsAtMostOneHundredTimesAndFollowsASwitch) {
    // A result of 1 asks to be processed again, and this state returns it each time, so only the
    // machine's own limit ends the call.
    TestState* busy = Add(1, 0, NEXT_STATE_NEVER, 1);
    TestState* calm = Add(2);
    machine.SetState(1, 0);
    machine.Process();
    EXPECT_EQ(busy->processCalls, 100);

    busy->onProcess = [&] { machine.SetState(2, 0); };
    gFsmLog.clear();
    machine.Process();
    // State 1 logs P1 and switches inside its Process, which gives X1 and E2. Its result of 1
    // still asks for a repeat, and the repeat goes to the new current state: P2, whose 0 ends the
    // call.
    EXPECT_EQ(gFsmLog, (std::vector<std::string>{"P1", "X1", "E2", "P2"}));
    EXPECT_EQ(calm->processCalls, 1);
}

// The current group follows the state, even into group 7, which has no table entry. Moving between
// groups adds nothing to the log beyond the usual Exit and Enter.
TEST_F(FsmTest, GroupsOtherThanZeroHaveNoEntryAndGroupZeroIsNeverCalled) {
    Add(1, 0);
    Add(2, 0);
    Add(3, 7);  // no group table entry for 7
    machine.SetState(1, 0);
    machine.SetState(2, 0);
    EXPECT_EQ(machine.GetCurrentGroupId(), 0);
    machine.SetState(3, 0);
    EXPECT_EQ(machine.GetCurrentGroupId(), 7);
    machine.SetState(1, 0);
    EXPECT_EQ(machine.GetCurrentGroupId(), 0);
    EXPECT_EQ(gFsmLog, (std::vector<std::string>{"E1", "X1", "E2", "X2", "E3", "X3", "E1"}));
}

TEST_F(FsmTest, DeInitialiseEmptiesTheMachine) {
    Add(1);
    machine.SetState(1, 0);
    // Afterwards the current state is 0 again, no states are counted and an id that was valid
    // before is refused.
    machine.DeInitialise();
    EXPECT_EQ(machine.GetCurrentStateId(), 0);
    EXPECT_EQ(machine.GetNumberOfStates(), 0);
    EXPECT_FALSE(machine.SetState(1, 0));
    // A machine without room for a single state is refused.
    EXPECT_FALSE(machine.Initialise(0, 1, "Empty"));
}

}  // namespace
