/*
 * Sleeping on a queue means waiting for its wake-up count to move on from the value seen on entry.
 * One raise of the count therefore releases every sleeper.
 */
#include "platform/os/os_thread_queue.h"

#include "platform/os/os_kernel.h"

namespace os_thread_queue {

struct Sleep {
    const OSThreadQueue* queue;
    std::uint64_t seen;
};

bool Woken(const void* object) {
    const auto* sleep = static_cast<const Sleep*>(object);
    return sleep->queue->wakeups != sleep->seen;
}

}  // namespace os_thread_queue

void OSInitThreadQueue(OSThreadQueue* queue) {
    std::lock_guard lock(Host::Kernel::Lock());
    queue->wakeups = 0;
}

void OSSleepThread(OSThreadQueue* queue) {
    std::unique_lock lock(Host::Kernel::Lock());
    // Read under the lock that OSWakeupThread also takes, so a wake-up comes either before this
    // read and is not waited for, or after it and ends the wait.
    const os_thread_queue::Sleep sleep{queue, queue->wakeups};
    Host::Kernel::Wait(lock, &os_thread_queue::Woken, &sleep);
}

void OSWakeupThread(OSThreadQueue* queue) {
    std::unique_lock lock(Host::Kernel::Lock());
    ++queue->wakeups;
    Host::Kernel::WakeAll();
    Host::Kernel::RunThreadsAbove(lock);
}
