/*
 * Checks the message bus: messages are registered by name, handlers link to them with a priority,
 * and a send walks those links in order. The test handler logs its name when called and can run a
 * callback inside the delivery, which is how tests unlink, link, send or unregister in the middle
 * of a walk. The bus is shared by all the tests and its pools have a fixed size, so several tests
 * compare its statistics before and after to show that nodes came back.
 */
#include "framework/messages/event_handler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/os/os_report.h"

namespace {

using namespace ZTS;

// Registers a message for the test's life and drops it afterwards, so tests leave the bus as they found it.
struct ScopedMsg {
    explicit ScopedMsg(const char* name, const char* format = nullptr) { CEventHandler::RegisterMsg(id, name, format); }
    ~ScopedMsg() {
        // One call takes back one registration, so the loop runs until the count is zero, however
        // often the message was registered.
        while (id.m_registered_count > 0) {
            CEventHandler::UnRegisterMsg(id);
        }
    }
    CEventId id;
};

// Logs its name on each delivery, then runs the optional callback. Tests declare it after the
// ScopedMsg it links to, so it is destroyed first and the remembered identities are still valid in
// its destructor.
class ChainRecorder : public CEventHandler {
public:
    ChainRecorder(std::vector<std::string>* log, std::string name) : mLog(log), mName(std::move(name)) {}
    ~ChainRecorder() override {
        for (CEventId* id : mLinked) {
            // The loop takes off repeated links to one message, and an identity the test has
            // already unlinked is passed over.
            while (IsLinked(*id)) {
                UnLinkMsg(*id);
            }
        }
    }
    // Keeps the address of the identity, which therefore must not move or be destroyed before the
    // recorder. Links made directly with LinkMsg are not remembered and have to be unlinked by the
    // test.
    void Link(CEventId& id, std::uint16_t priority) {
        LinkMsg(id, nullptr, priority);
        mLinked.push_back(&id);
    }
    void HandleEvents(CMsg& msg) override {
        // The name goes in before the callback runs, so entries from a nested send follow that of
        // the handler that sent it.
        mLog->push_back(mName);
        if (mOnEvent) {
            mOnEvent(msg);
        }
    }
    std::function<void(CMsg&)> mOnEvent;

private:
    std::vector<std::string>* mLog;
    std::string mName;
    std::vector<CEventId*> mLinked;
};

TEST(MessageBus, CallsByDescendingPriorityMostRecentFirst) {
    ScopedMsg msg("Test::Order");
    std::vector<std::string> log;
    ChainRecorder a(&log, "5a"), b(&log, "65535"), c(&log, "5c"), d(&log, "0");
    // Of the two links at priority 5 the later one, "5c", is called first. 65535 and 0 are the
    // ends of the 16-bit priority range.
    a.Link(msg.id, 5);
    b.Link(msg.id, 65535);
    c.Link(msg.id, 5);
    d.Link(msg.id, 0);
    // The result is not a count of handlers: four are called and it is 1. With no link, or a null
    // identity, it is 0.
    EXPECT_EQ(SendMsg(msg.id), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"65535", "5c", "5a", "0"}));
}

TEST(MessageBus, NullIdentityAndUnlinkedMessagesDeliverNothing) {
    CEventId null;
    EXPECT_EQ(SendMsg(null), 0u);
    ScopedMsg msg("Test::Empty");
    EXPECT_EQ(SendMsg(msg.id), 0u);
    EXPECT_FALSE(CEventHandler::RegisterMsg(null, "", nullptr));
    EXPECT_TRUE(null.IsNull());
}

TEST(MessageBus, SelfUnlinkDuringDeliveryReturnsTheNodeAfterwards) {
    ScopedMsg msg("Test::SelfUnlink");
    std::vector<std::string> log;
    ChainRecorder a(&log, "a"), b(&log, "b");
    a.Link(msg.id, 10);
    b.Link(msg.id, 5);
    const std::uint32_t inUse = GetBusStatistics().linkNodesInUse;
    // The handler removes the very node the delivery stands on. The node has to stay usable until
    // the walk has moved on to "b", and goes back to the pool when the delivery ends, hence inUse
    // - 1 after the send.
    a.mOnEvent = [&](CMsg&) { a.UnLinkMsg(msg.id); };
    SendMsg(msg.id);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(GetBusStatistics().linkNodesInUse, inUse - 1);
    log.clear();
    SendMsg(msg.id);
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));
}

TEST(MessageBus, AnotherHandlerUnlinkedDuringDeliveryIsSkipped) {
    ScopedMsg msg("Test::OtherUnlink");
    std::vector<std::string> log;
    ChainRecorder a(&log, "a"), b(&log, "b");
    a.Link(msg.id, 10);
    b.Link(msg.id, 5);
    // When this runs, "b" is linked but not yet reached, so the walk must notice the unlink and
    // pass over its node.
    a.mOnEvent = [&](CMsg&) { b.UnLinkMsg(msg.id); };
    SendMsg(msg.id);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST(MessageBus, LinksMadeDuringDeliveryRunOnlyWhenTheyLandAfterTheCurrentNode) {
    ScopedMsg msg("Test::LinkDuring");
    std::vector<std::string> log;
    ChainRecorder a(&log, "a"), low(&log, "low"), high(&log, "high");
    a.Link(msg.id, 100);
    a.mOnEvent = [&](CMsg&) {
        // The links are made in the first delivery only. From 100 the walk goes down, so "low" at
        // 1 is still ahead and runs in the same send, while "high" at 1000 lies behind and has to
        // wait for the next one.
        if (!low.IsLinked(msg.id)) {
            low.Link(msg.id, 1);
            high.Link(msg.id, 1000);
        }
    };
    SendMsg(msg.id);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "low"}));
    log.clear();
    SendMsg(msg.id);
    EXPECT_EQ(log, (std::vector<std::string>{"high", "a", "low"}));
}

TEST(MessageBus, ReentrantSendDefersFreesUntilTheOutermostDeliveryEnds) {
    ScopedMsg msg("Test::Reentrant");
    std::vector<std::string> log;
    ChainRecorder a(&log, "a"), b(&log, "b"), c(&log, "c");
    a.Link(msg.id, 30);
    b.Link(msg.id, 20);
    c.Link(msg.id, 10);
    int depth = 0;
    b.mOnEvent = [&](CMsg&) {
        // The outer send logs a and b, and b sends again. The inner send logs a, b and c, with b
        // unlinking itself on this second call. The outer walk then goes on from b's node to c,
        // which gives a, b, a, b, c, c.
        if (depth++ == 0) {
            SendMsg(msg.id);  // the inner delivery ends first; the outer one still walks b's node
        } else {
            b.UnLinkMsg(msg.id);
        }
    };
    const std::uint32_t inUse = GetBusStatistics().linkNodesInUse;
    SendMsg(msg.id);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a", "b", "c", "c"}));
    EXPECT_EQ(GetBusStatistics().linkNodesInUse, inUse - 1);  // freed after the outer delivery
}

TEST(MessageBus, RegistrationsShareOneMessageAndLiveWhileCountedOrLinked) {
    const std::uint32_t before = GetBusStatistics().registeredMessages;
    CEventId first, second;
    ASSERT_TRUE(CEventHandler::RegisterMsg(first, "Test::Shared", nullptr));
    ASSERT_TRUE(CEventHandler::RegisterMsg(second, "Test::Shared", "int*"));
    EXPECT_EQ(first.pEventId, second.pEventId);
    EXPECT_STREQ(GetMsgFormat(first.pEventId), "int*");  // a missing format is filled in, never replaced
    EXPECT_EQ(GetBusStatistics().registeredMessages, before + 1);

    // Takes off one of two registrations: this identity becomes null, but the message stays
    // because second still holds it.
    CEventHandler::UnRegisterMsg(first);
    EXPECT_TRUE(first.IsNull());
    EXPECT_NE(FindRegisteredMsg("Test::Shared"), nullptr);

    std::vector<std::string> log;
    {
        ChainRecorder r(&log, "r");
        r.LinkMsg(second, nullptr, 1);
        // Unregistering sets second to null, so the copy is what still leads to the message for
        // the unlink further down.
        CEventId link = second;  // unlinks go through the identity that linked
        CEventHandler::UnRegisterMsg(second);
        EXPECT_TRUE(second.IsNull());
        // Still findable, with its link, while a handler is linked.
        CRegisteredMsgs* kept = FindRegisteredMsg("Test::Shared");
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(GetMsgRegisteredCount(kept), 0);
        EXPECT_EQ(GetMsgLinkCount(kept), 1u);
        CEventId again;
        CEventHandler::RegisterMsg(again, "Test::Shared", nullptr);
        EXPECT_EQ(again.pEventId, kept);
        SendMsg(again);
        EXPECT_EQ(log.size(), 1u);
        // With the link gone and then the last registration dropped, nothing holds the message any
        // more and it leaves the registry.
        r.UnLinkMsg(link);
        CEventHandler::UnRegisterMsg(again);
    }
    EXPECT_EQ(FindRegisteredMsg("Test::Shared"), nullptr);
    EXPECT_EQ(GetBusStatistics().registeredMessages, before);
}

TEST(MessageBus, AMessageUnregisteredDuringItsOwnDeliveryLeavesWhenTheDeliveryEnds) {
    const BusStatistics before = GetBusStatistics();
    CEventId id;
    ASSERT_TRUE(CEventHandler::RegisterMsg(id, "Test::GoneInDelivery", nullptr));
    std::vector<std::string> log;
    ChainRecorder r(&log, "r");
    r.LinkMsg(id, nullptr, 1);
    // The callback sets id to null in the middle of the send, so both the send and the unlink go
    // through this copy.
    CEventId link = id;
    r.mOnEvent = [&](CMsg&) {
        // Link and registration both go while the send is still walking the message, so its
        // storage has to last until the delivery ends. The statistics below show that the registry
        // node and the bytes of the name are then given back.
        r.UnLinkMsg(link);
        CEventHandler::UnRegisterMsg(id);
    };
    SendMsg(link);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(FindRegisteredMsg("Test::GoneInDelivery"), nullptr);
    const BusStatistics after = GetBusStatistics();
    EXPECT_EQ(after.registeredMessages, before.registeredMessages);
    EXPECT_EQ(after.registryNodesFree, before.registryNodesFree);
    EXPECT_EQ(after.nameBytes, before.nameBytes);
}

TEST(MessageBus, ALinkWithAnotherPayloadTypeFails) {
    ScopedMsg msg("Test::Format", "ZtUInt32");
    std::vector<std::string> log;
    ChainRecorder r(&log, "r");
    // The format has to match the one the message was registered with. A link that names no format
    // is accepted even where the message has one, as the shared registration test does with
    // "int*".
    EXPECT_EQ(CEventHandler::LinkMsgToEventHandler(&r, msg.id, "ZtCamera*", 0), 0u);
    EXPECT_FALSE(r.IsLinked(msg.id));
    EXPECT_EQ(CEventHandler::LinkMsgToEventHandler(&r, msg.id, "ZtUInt32", 0), 1u);
    r.UnLinkMsg(msg.id);
}

TEST(MessageBus, FullPoolsRefuseCleanly) {
    Host::ReportCapture capture;
    const BusStatistics start = GetBusStatistics();
    // One identity more than there are free nodes: the last is the one to be refused. The vector
    // gets its full size here, so the addresses that the recorders keep stay valid.
    std::vector<CEventId> ids(start.registryNodesFree + 1);
    for (std::uint32_t i = 0; i < start.registryNodesFree; ++i) {
        ASSERT_TRUE(CEventHandler::RegisterMsg(ids[i], ("Test::Fill" + std::to_string(i)).c_str(), nullptr));
    }
    EXPECT_EQ(GetBusStatistics().bucketCount, 64u);  // the table grows only when full before an insertion
    EXPECT_FALSE(CEventHandler::RegisterMsg(ids.back(), "Test::OneTooMany", nullptr));
    EXPECT_TRUE(ids.back().IsNull());
    EXPECT_NE(capture.Text().find("no room to register \"Test::OneTooMany\""), std::string::npos);

    std::vector<std::string> log;
    std::vector<std::unique_ptr<ChainRecorder>> handlers;
    // Read once before the loop, because the number of free nodes falls with each link made.
    const std::uint32_t freeLinks = GetBusStatistics().linkNodesFree;
    for (std::uint32_t i = 0; i < freeLinks; ++i) {
        handlers.push_back(std::make_unique<ChainRecorder>(&log, "h"));
        handlers.back()->Link(ids[0], 1);
    }
    ChainRecorder extra(&log, "extra");
    const std::int16_t linked = ids[0].m_linked_count;
    EXPECT_EQ(CEventHandler::LinkMsgToEventHandler(&extra, ids[0], nullptr, 1), 0u);
    EXPECT_EQ(ids[0].m_linked_count, linked);  // nothing changed
    EXPECT_NE(capture.Text().find("no link node free"), std::string::npos);

    // The recorders go first, since their destructors unlink through ids[0]; unregistering first
    // would have set that identity to null. The last identity was never registered and is left out
    // of the loop below.
    handlers.clear();
    for (std::uint32_t i = 0; i < start.registryNodesFree; ++i) {
        CEventHandler::UnRegisterMsg(ids[i]);
    }
    EXPECT_EQ(GetBusStatistics().registeredMessages, start.registeredMessages);
    EXPECT_EQ(GetBusStatistics().linkNodesFree, freeLinks);
}

}  // namespace
