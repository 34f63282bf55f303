/*
 * Checks a message queue's order, its refusals and its waiting, over slots the caller supplies.
 * Integers stand in for messages, cast to pointers that are never dereferenced. The first test
 * stays on one thread; the second shares a Consumer with another thread and reads its vector only
 * after Host::SettleThreads.
 */
#include "platform/os/os_message_queue.h"
#include "platform/os/os_thread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace queue_test {

OSMessage Msg(std::intptr_t value) { return reinterpret_cast<OSMessage>(value); }
std::intptr_t Value(OSMessage message) { return reinterpret_cast<std::intptr_t>(message); }

TEST(MessageQueue, KeepsOrderAcrossTheWrapAndRefusesWithoutBlocking) {
    OSMessage slots[3];
    OSMessageQueue queue;
    OSInitMessageQueue(&queue, slots, 3);
    OSMessage got = nullptr;
    EXPECT_FALSE(OSReceiveMessage(&queue, &got, OS_MESSAGE_NOBLOCK));
    for (std::intptr_t i = 1; i <= 3; ++i) {
        EXPECT_TRUE(OSSendMessage(&queue, Msg(i), OS_MESSAGE_NOBLOCK));
    }
    EXPECT_FALSE(OSSendMessage(&queue, Msg(9), OS_MESSAGE_NOBLOCK));  // full: the message is lost
    ASSERT_TRUE(OSReceiveMessage(&queue, &got, OS_MESSAGE_NOBLOCK));
    EXPECT_EQ(Value(got), 1);
    EXPECT_TRUE(OSSendMessage(&queue, Msg(4), OS_MESSAGE_NOBLOCK));  // goes round the ring
    // Exactly the three messages held, 2, 3 and 4, are taken: a fourth blocking receive would wait
    // with no other thread to send.
    for (std::intptr_t want = 2; want <= 4; ++want) {
        ASSERT_TRUE(OSReceiveMessage(&queue, &got, OS_MESSAGE_BLOCK));
        EXPECT_EQ(Value(got), want);
    }
    EXPECT_FALSE(OSReceiveMessage(&queue, nullptr, OS_MESSAGE_NOBLOCK));
}

struct Consumer {
    OSMessageQueue* queue;
    std::vector<std::intptr_t> received;
    // Must match the number sent. With 3 wanted and 5 sent through one slot, the fourth would fill
    // the slot and the fifth would wait for ever.
    int wanted;
};

void* Consume(void* parameter) {
    auto* consumer = static_cast<Consumer*>(parameter);
    for (int i = 0; i < consumer->wanted; ++i) {
        OSMessage message = nullptr;
        OSReceiveMessage(consumer->queue, &message, OS_MESSAGE_BLOCK);
        consumer->received.push_back(Value(message));
    }
    return nullptr;
}

TEST(MessageQueue, BlockingSendAndReceiveWaitForTheOtherSide) {
    OSMessage slot;
    OSMessageQueue queue;
    OSInitMessageQueue(&queue, &slot, 1);
    Consumer consumer{&queue, {}, 5};
    OSThread thread;
    ASSERT_TRUE(OSCreateThread(&thread, &Consume, &consumer, nullptr, 0, 16, OS_THREAD_ATTR_DETACH));
    OSResumeThread(&thread);
    Host::SettleThreads();  // the consumer now waits on the empty queue
    EXPECT_TRUE(consumer.received.empty());
    // An empty vector alone would also fit a thread that never ran; the state shows it reached the
    // receive.
    EXPECT_EQ(thread.state, OS_THREAD_STATE_WAITING);
    for (std::intptr_t i = 1; i <= 5; ++i) {
        EXPECT_TRUE(OSSendMessage(&queue, Msg(i * 10), OS_MESSAGE_BLOCK));  // one slot: waits for room
    }
    // The last send can return with 50 still in the slot, so the consumer needs time to take it
    // and end.
    Host::SettleThreads();
    EXPECT_TRUE(OSIsThreadTerminated(&thread));
    EXPECT_EQ(consumer.received, (std::vector<std::intptr_t>{10, 20, 30, 40, 50}));
}

}  // namespace queue_test
