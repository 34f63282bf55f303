/*
 * Checks the fixed pool that supplies message bodies and the static calls that link, send and
 * unlink them. A body is created with one reference, may gain more from receivers, and becomes
 * free with an invalid type when the last one is released. The sending half uses a recorder to
 * show which identities and payloads get through.
 */
#include "framework/events/message_data.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/tests/flow_fakes.h"

namespace {

TEST(MessageDataManager, PoolOf128ThenNullAndReleasedBodyComesBackFirst) {
    MessageDataManager manager;
    manager.Initialise();
    EXPECT_EQ(MessageDataManager::GetInstance(), &manager);
    std::vector<StandardMessageDataHeader*> bodies;
    for (int i = 0; i < MessageDataManager::kPoolSize; ++i) {
        StandardMessageDataHeader* body = manager.CreateMsg(MESSAGEDATATYPE_NULL);
        ASSERT_NE(body, nullptr) << i;
        EXPECT_EQ(body->m_RefCount, 1);
        EXPECT_EQ(body->m_Type, MESSAGEDATATYPE_NULL);
        bodies.push_back(body);
    }
    EXPECT_EQ(manager.CreateMsg(MESSAGEDATATYPE_NULL), nullptr);
    EXPECT_EQ(manager.HeldCount(), 128);

    // Tries the first, a middle and the last slot. The other 127 bodies are still held, so the
    // released one is the only slot CreateMsg can return, now with the new type.
    for (const int i : {0, 57, 127}) {
        manager.ReleaseMsg(bodies[i]);
        EXPECT_EQ(bodies[i]->m_Type, MESSAGEDATATYPE_INVALID);
        EXPECT_EQ(manager.CreateMsg(MESSAGEDATATYPE_INT), bodies[i]);
        EXPECT_EQ(bodies[i]->m_Type, MESSAGEDATATYPE_INT);
    }
}

TEST(MessageDataManager, ReleaseTwiceLeavesTheBodyFreeAndReferencesAreCounted) {
    MessageDataManager manager;
    manager.Initialise();
    StandardMessageDataHeader* body = manager.CreateMsg(MESSAGEDATATYPE_NULL);
    manager.ReleaseMsg(body);
    // A second release must not take the count below 0.
    manager.ReleaseMsg(body);
    EXPECT_EQ(body->m_RefCount, 0);
    EXPECT_EQ(body->m_Type, MESSAGEDATATYPE_INVALID);
    manager.ReleaseMsg(nullptr);

    StandardMessageDataHeader* kept = manager.CreateMsg(MESSAGEDATATYPE_NULL);
    // The count is now 2, so the first release leaves the type intact and only the second frees
    // the body.
    ++kept->m_RefCount;  // a receiver keeps it
    manager.ReleaseMsg(kept);
    EXPECT_EQ(kept->m_Type, MESSAGEDATATYPE_NULL);
    manager.ReleaseMsg(kept);
    EXPECT_EQ(kept->m_RefCount, 0);
    EXPECT_EQ(manager.HeldCount(), 0);
}

TEST(MessageDataManager, NullIdentityIsNeitherLinkedNorSent) {
    flow_fakes::Log log;
    flow_fakes::BusRecorder recorder(&log);
    // Never registered, so it is still the null identity; all three calls below must do nothing
    // with it.
    ZTS::CEventId never;
    MessageDataManager::Link(&recorder, never, 1);
    MessageDataManager::Send(never, nullptr);
    MessageDataManager::UnLink(&recorder, never);
    EXPECT_EQ(never.m_linked_count, 0);
    EXPECT_TRUE(log.entries.empty());

    ZTS::CEventId id;
    ASSERT_TRUE(MessageDataManager::RegisterBroadcast(id, 16, "Test::SmdhBroadcast"));
    EXPECT_STREQ(ZTS::GetMsgFormat(id.pEventId), "SMDH");
    MessageDataManager::Link(&recorder, id, 5);
    StandardMessageDataHeader body;
    MessageDataManager::Send(id, &body);
    EXPECT_EQ(recorder.lastPayload, &body);
    MessageDataManager::UnLink(&recorder, id);
    MessageDataManager::Send(id, &body);
    // The one entry comes from the send made while linked; the send after UnLink adds none.
    EXPECT_EQ(log.entries.size(), 1u);
    // The identity is a local variable, so its registration is withdrawn before it goes out of
    // scope.
    ZTS::CEventHandler::UnRegisterMsg(id);
}

}  // namespace
