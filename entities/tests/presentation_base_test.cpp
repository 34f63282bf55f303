/*
 * Drives PresentationBase through its states by sending events, and checks the results, the states
 * and the hooks called. An accepted event such as ACTIVATE first leads into a transitional state,
 * and the next UPDATE completes it. The sender that activates an entity becomes its parent, and
 * until deactivation is complete the events of others are refused.
 */
#include "entities/presentation/presentation_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace presentation_base_test {

using Log = std::vector<std::string>;

// Logs both hooks in one list, which shows their order, and can refuse one chosen event.
class Entity final : public PresentationBase {
public:
    explicit Entity(Log& log) : mLog(log) {}
    bool OnEvent(PresentationBase* /*sender*/, Event event) override {
        mLog.push_back("event" + std::to_string(event));
        return event != mRefuse;
    }
    void OnStateEnter(State state, Event /*event*/) override { mLog.push_back("enter" + std::to_string(state)); }
    [[nodiscard]] const char* GetName() const override { return "Entity"; }

    // The default matches none of the events sent here, so nothing is refused unless a test sets
    // it.
    Event mRefuse = static_cast<Event>(-1);

private:
    Log& mLog;
};

// Serves only as a sender; what counts is which object it is.
class Owner final : public PresentationBase {
public:
    [[nodiscard]] const char* GetName() const override { return "Owner"; }
};

TEST(PresentationBase, OnlyItsActivatorMovesItThroughTheTransitions) {
    Log log;
    Entity entity(log);
    Owner owner, other;
    EXPECT_TRUE(entity.Init());
    EXPECT_FALSE(entity.ReceiveEvent(&owner, PresentationBase::FOCUS)) << "focus needs an active entity";
    EXPECT_TRUE(entity.ReceiveEvent(&owner, PresentationBase::ACTIVATE));
    EXPECT_EQ(entity.GetState(), PresentationBase::INACTIVE_TO_ACTIVE);
    EXPECT_FALSE(entity.ReceiveEvent(&other, PresentationBase::ACTIVATE));
    EXPECT_FALSE(entity.ReceiveEvent(&other, PresentationBase::UPDATE));
    // The early FOCUS left no entry either: an event that does not fit the state is turned down
    // before OnEvent is asked.
    EXPECT_EQ(log, (Log{"event1", "enter1"})) << "a stranger's events call nothing";

    EXPECT_TRUE(entity.ReceiveEvent(&owner, PresentationBase::UPDATE));
    EXPECT_EQ(entity.GetState(), PresentationBase::ACTIVE);
    EXPECT_TRUE(entity.ReceiveEvent(&owner, PresentationBase::ACTIVATE)) << "already active";
    EXPECT_TRUE(entity.ReceiveEvent(&owner, PresentationBase::FOCUS));
    EXPECT_TRUE(entity.ReceiveEvent(&owner, PresentationBase::UPDATE));
    EXPECT_TRUE(entity.ReceiveEvent(&owner, PresentationBase::SELECT));
    EXPECT_TRUE(entity.ReceiveEvent(&owner, PresentationBase::UPDATE));
    ASSERT_EQ(entity.GetState(), PresentationBase::SELECTED);

    // Unfocusing a selected entity deselects it first and asks to be repeated.
    EXPECT_FALSE(entity.ReceiveEvent(&owner, PresentationBase::UNFOCUS));
    // A false result does not mean that nothing happened. The entity has begun to deselect, so the
    // sender has to send UPDATE and then UNFOCUS again.
    EXPECT_EQ(entity.GetState(), PresentationBase::SELECTED_TO_FOCUSSED);
    EXPECT_TRUE(entity.ReceiveEvent(&owner, PresentationBase::UPDATE));
    EXPECT_TRUE(entity.ReceiveEvent(&owner, PresentationBase::UNFOCUS));
    EXPECT_TRUE(entity.ReceiveEvent(&owner, PresentationBase::UPDATE));
    EXPECT_TRUE(entity.ReceiveEvent(&owner, PresentationBase::DEACTIVATE));
    EXPECT_TRUE(entity.ReceiveEvent(&owner, PresentationBase::UPDATE));
    EXPECT_EQ(entity.GetState(), PresentationBase::INACTIVE);
    // The parent is dropped once the UPDATE has completed the deactivation, which is why the other
    // owner, refused earlier, now succeeds.
    EXPECT_EQ(entity.GetParent(), nullptr) << "free to be claimed again";
    EXPECT_TRUE(entity.ReceiveEvent(&other, PresentationBase::ACTIVATE));
    EXPECT_FALSE(entity.ReceiveEvent(&owner, static_cast<PresentationBase::Event>(9)));
}

// The refusal comes from OnEvent. Just "event1" in the log shows that no state was entered on the
// way.
TEST(PresentationBase, ARefusedActivationLeavesItInactiveAndUnclaimed) {
    Log log;
    Entity entity(log);
    Owner owner;
    entity.mRefuse = PresentationBase::ACTIVATE;
    EXPECT_FALSE(entity.ReceiveEvent(&owner, PresentationBase::ACTIVATE));
    EXPECT_EQ(entity.GetState(), PresentationBase::INACTIVE);
    EXPECT_EQ(entity.GetParent(), nullptr);
    EXPECT_EQ(log, Log{"event1"});
}

}  // namespace presentation_base_test
