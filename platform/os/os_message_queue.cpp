/*
 * Keeps a first-in, first-out ring of messages in storage the caller supplies, guarded by the
 * kernel lock. Senders wait for room and receivers for a message. After changing the count, either
 * side calls WakeAll so that the other's waits are judged again.
 */
#include "platform/os/os_message_queue.h"

#include "platform/os/os_kernel.h"

namespace os_message_queue {

namespace Kernel = Host::Kernel;

bool HasMessage(const void* object) { return static_cast<const OSMessageQueue*>(object)->count > 0; }

bool HasRoom(const void* object) {
    const auto* queue = static_cast<const OSMessageQueue*>(object);
    return queue->count < queue->capacity;
}

}  // namespace os_message_queue

void OSInitMessageQueue(OSMessageQueue* queue, OSMessage* messages, std::int32_t capacity) {
    std::lock_guard lock(Host::Kernel::Lock());
    queue->messages = messages;
    // With capacity 0 there is never room nor a message, so the modulo in send and receive is
    // never reached.
    queue->capacity = capacity > 0 ? capacity : 0;
    queue->first = 0;
    queue->count = 0;
}

bool OSSendMessage(OSMessageQueue* queue, OSMessage message, std::int32_t flags) {
    std::unique_lock lock(Host::Kernel::Lock());
    while (!os_message_queue::HasRoom(queue)) {
        if ((flags & OS_MESSAGE_BLOCK) == 0) {
            return false;
        }
        Host::Kernel::Wait(lock, &os_message_queue::HasRoom, queue);
    }
    // With capacity 4, first 3 and count 2, the message goes to slot (3 + 2) % 4 = 1.
    queue->messages[(queue->first + queue->count) % queue->capacity] = message;
    ++queue->count;
    Host::Kernel::WakeAll();
    Host::Kernel::RunThreadsAbove(lock);
    return true;
}

bool OSReceiveMessage(OSMessageQueue* queue, OSMessage* message, std::int32_t flags) {
    std::unique_lock lock(Host::Kernel::Lock());
    while (!os_message_queue::HasMessage(queue)) {
        if ((flags & OS_MESSAGE_BLOCK) == 0) {
            return false;
        }
        Host::Kernel::Wait(lock, &os_message_queue::HasMessage, queue);
    }
    // A null destination still consumes the message.
    if (message != nullptr) {
        *message = queue->messages[queue->first];
    }
    queue->first = (queue->first + 1) % queue->capacity;
    --queue->count;
    Host::Kernel::WakeAll();
    return true;
}
