/*
 * Checks how ticks of the main loop are turned into game events that carry a body from a message
 * pool. Each test sends loop messages by hand, and a recorder linked to the game events logs what
 * arrives. The pool and the event manager work as a pair: the manager takes a body for each send,
 * and the tests check that it comes back and what happens when none is left.
 */
#include "framework/events/event_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/loop/loop_messages.h"
#include "framework/loop/main_loop.h"
#include "framework/tests/flow_fakes.h"
#include "platform/os/os_report.h"

namespace {

using flow_fakes::BusRecorder;
using flow_fakes::Log;

class EventManagerTest : public testing::Test {
protected:
    void SetUp() override {
        ZTS::MainLoop::Logic::Open();
        data.Initialise();
        events.Initialise();
    }
    // Members are destroyed in reverse order, so the event manager goes first, then the pool it
    // draws from, and this reset last.
    flow_fakes::ResetGameServices reset;
    MessageDataManager data;
    EventManager events;
};

TEST_F(EventManagerTest, TicksBecomeGameEventsInOrderWithReleasedNullBodies) {
    Log log;
    BusRecorder listener(&log);
    listener.keepBody = true;
    for (const EventManager::EventEntry& e : EventManager::kEvents) {
        // A null identity cannot be linked, so the loop stops here instead of continuing with a
        // listener that would hear nothing.
        ASSERT_FALSE(e.id->IsNull()) << e.nameIndex;
        EXPECT_STREQ(ZTS::GetMsgName(e.id->pEventId), Events::gEventsEnumNames(e.nameIndex));
        listener.LinkEvent(*e.id);
    }
    EXPECT_STREQ(Events::gEventsEnumNames(0), "NONE");
    EXPECT_STREQ(Events::gEventsEnumNames(102), "OverlayInstantBlack");

    ZTS::SendMsg(ZTS::iMsgRunningPreTick);
    ZTS::SendMsg(ZTS::iMsgRunningTick);
    ZTS::SendMsg(ZTS::iMsgRunningPostTick);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"PreProcess", "Process", "UpdateCameras"}));
    // A body kept past the handler is found released.
    ASSERT_NE(listener.kept, nullptr);
    EXPECT_EQ(listener.kept->m_RefCount, 0);
    EXPECT_EQ(listener.kept->m_Type, MESSAGEDATATYPE_INVALID);

    log.entries.clear();
    ZTS::SendMsg(ZTS::iMsgPausedPreTick);
    ZTS::SendMsg(ZTS::iMsgPausedTick);
    ZTS::SendMsg(ZTS::iMsgPausedPostTick);
    // Three paused messages produce only two events, and no camera update is among them.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"PausedPreProcess", "PausedProcess"}));
    EXPECT_EQ(data.HeldCount(), 0);
}

TEST_F(EventManagerTest, ExhaustedPoolFailsTheSendAndReportsIt) {
    Log log;
    BusRecorder listener(&log);
    listener.LinkEvent(EventManager::ms_Process);
    std::vector<StandardMessageDataHeader*> held;
    // Drains the pool until CreateMsg returns null, keeping the bodies so that none becomes free.
    while (StandardMessageDataHeader* body = data.CreateMsg(MESSAGEDATATYPE_NULL)) {
        held.push_back(body);
    }
    const std::uint32_t failedBefore = EventManager::FailedSends();
    Host::ReportCapture capture;
    ZTS::SendMsg(ZTS::iMsgRunningTick);
    EXPECT_TRUE(log.entries.empty());  // no listener ever sees a null body
    // One running tick attempts two sends, and with no body free both fail. The difference is
    // compared because the counter is static and may carry failures from earlier tests.
    EXPECT_EQ(EventManager::FailedSends(), failedBefore + 2);
    EXPECT_NE(capture.Text().find("\"Process\" not sent"), std::string::npos) << capture.Text();

    data.ReleaseMsg(held.back());
    ZTS::SendMsg(ZTS::iMsgRunningTick);
    EXPECT_EQ(log.entries, std::vector<std::string>{"Process"});
    // The last body was already given back above; releasing it again leaves its count at 0.
    for (StandardMessageDataHeader* body : held) {
        data.ReleaseMsg(body);
    }
}

TEST_F(EventManagerTest, DebugRenderCanBeLinkedButIsNeverSent) {
    Log log;
    BusRecorder listener(&log);
    listener.LinkEvent(EventManager::ms_DebugRender);
    EXPECT_EQ(listener.IsLinked(EventManager::ms_DebugRender), 1u);
    for (ZTS::CEventId* tick :
         {&ZTS::iMsgRunningPreTick, &ZTS::iMsgRunningTick, &ZTS::iMsgPausedPreTick, &ZTS::iMsgPausedTick}) {
        ZTS::SendMsg(*tick);
    }
    EXPECT_TRUE(log.entries.empty());
}

}  // namespace
