/*
 * Pairs a recursive mutex with a per-thread depth count, raised only after locking and lowered
 * before unlocking, while the thread still owns the mutex.
 */
#include "platform/os/os_interrupt_lock.h"

namespace Host {
namespace {
// Shared by all InterruptMutex objects on a thread, so HeldHere does not tell them apart.
thread_local int tDepth = 0;
}  // namespace

void InterruptMutex::lock() {
    mMutex.lock();
    ++tDepth;
}

void InterruptMutex::unlock() {
    --tDepth;
    mMutex.unlock();
}

bool InterruptMutex::try_lock() {
    if (!mMutex.try_lock()) {
        return false;
    }
    ++tDepth;
    return true;
}

bool InterruptMutex::HeldHere() { return tDepth > 0; }

InterruptMutex& InterruptLock() {
    static InterruptMutex lock;
    return lock;
}

}  // namespace Host
