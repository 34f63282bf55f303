// Message queues: a ring of one-word messages in memory the caller gives. The record is plain data,
// so that it can be cleared or filled and initialised again.
#pragma once
#include <cstdint>

using OSMessage = void*;

enum OSMessageFlags : std::int32_t {
    OS_MESSAGE_NOBLOCK = 0,
    OS_MESSAGE_BLOCK = 1,
};

struct OSMessageQueue {
    OSMessage* messages;
    std::int32_t capacity;
    std::int32_t first;  // index of the oldest message
    std::int32_t count;  // messages queued
};

void OSInitMessageQueue(OSMessageQueue* queue, OSMessage* messages, std::int32_t capacity);
// Queues a message at the back. A full queue waits with OS_MESSAGE_BLOCK, else refuses (false).
bool OSSendMessage(OSMessageQueue* queue, OSMessage message, std::int32_t flags);
// Takes the oldest message (into *message unless that is null). An empty queue waits with
// OS_MESSAGE_BLOCK, else refuses (false).
bool OSReceiveMessage(OSMessageQueue* queue, OSMessage* message, std::int32_t flags);
