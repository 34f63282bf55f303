#include "platform/os/os_mutex.h"

#include "platform/os/os_kernel.h"
#include "platform/os/os_report.h"

void OSInitMutex(OSMutex*) {}

void OSLockContendedMutex(OSMutex* mutex) {
    // A thread the holder waits to see rest must not keep it from running.
    Host::Kernel::SetHandedOver(true);
    mutex->lock.lock();
    Host::Kernel::SetHandedOver(false);
}

void OSRefuseUnlock(const OSMutex* mutex) {
    OSReport("OSUnlockMutex: mutex %p is not held by this thread; unlock refused\n", static_cast<const void*>(mutex));
}

void OSInitCond(OSCond*) {}

void OSWaitCond(OSCond* cond, OSMutex* mutex) {
    // The wait lets the mutex go once, whatever its nesting, and takes the nesting back with the lock.
    const std::uint32_t depth = mutex->lock.hand_over_depth();
    cond->cond.wait(mutex->lock);
    mutex->lock.take_back_depth(depth);
}

void OSSignalCond(OSCond* cond) {
    cond->cond.notify_all();
}
