#include "platform/os/os_mutex.h"

#include "platform/os/os_report.h"

namespace os_mutex {

void Took(OSMutex* mutex) {
    if (mutex->depth++ == 0) {
        mutex->owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
}

}  // namespace os_mutex

void OSInitMutex(OSMutex*) {}

void OSLockMutex(OSMutex* mutex) {
    mutex->lock.lock();
    os_mutex::Took(mutex);
}

void OSUnlockMutex(OSMutex* mutex) {
    if (!OSIsMutexHeldByCaller(mutex)) {
        OSReport("OSUnlockMutex: mutex %p is not held by this thread; unlock refused\n", static_cast<void*>(mutex));
        return;
    }
    if (--mutex->depth == 0) {
        mutex->owner.store(std::thread::id{}, std::memory_order_relaxed);
    }
    mutex->lock.unlock();
}

bool OSTryLockMutex(OSMutex* mutex) {
    if (!mutex->lock.try_lock()) {
        return false;
    }
    os_mutex::Took(mutex);
    return true;
}

bool OSIsMutexHeldByCaller(const OSMutex* mutex) {
    return mutex->owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void OSInitCond(OSCond*) {}

void OSWaitCond(OSCond* cond, OSMutex* mutex) {
    // The wait lets the mutex go once: the holder's record goes with it and comes back with the lock.
    const int depth = mutex->depth;
    mutex->depth = 0;
    mutex->owner.store(std::thread::id{}, std::memory_order_relaxed);
    cond->cond.wait(mutex->lock);
    mutex->depth = depth;
    mutex->owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

void OSSignalCond(OSCond* cond) {
    cond->cond.notify_all();
}
