/*
 * Builds a counting mutex with time-outs, a sleep and a millisecond clock on the operating
 * system's calls. Lock and Unlock change the count only while the mutex is held, and the timed
 * Lock relies on the sleep and the clock using the same unit.
 */
#include "foundation/threads/qv_thread.h"

#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"

namespace QV::Thread {

Mutex::Mutex(const MutexParameters* parameters, bool useDefault) {
    static const MutexParameters kDefaultParameters{};
    if (parameters != nullptr) {
        Init(parameters);
    } else if (useDefault) {
        Init(&kDefaultParameters);
    }
}

Mutex::~Mutex() = default;

bool Mutex::Init(const MutexParameters* parameters) {
    if (parameters == nullptr) {
        return false;
    }
    OSInitMutex(&mMutex);
    return true;
}

int Mutex::Lock(const unsigned int& timeout) {
    if (timeout == kWaitForever) {
        OSLockMutex(&mMutex);
    } else if (timeout == 0) {
        if (!OSTryLockMutex(&mMutex)) {
            return kLockFailed;
        }
    } else {
        // The try comes before the time check, so a time-out already in the past still gets one
        // attempt.
        while (!OSTryLockMutex(&mMutex)) {
            if (GetThreadTime() >= timeout) {
                return kLockFailed;
            }
            ThreadSleep(1);
        }
    }
    return mLockCount.fetch_add(1) + 1;
}

int Mutex::Unlock() {
    // Counted down before the release; afterwards another thread could already own the mutex and
    // change the count.
    const int remaining = mLockCount.fetch_sub(1) - 1;
    OSUnlockMutex(&mMutex);
    return remaining;
}

int Mutex::GetLockCount() const { return mLockCount.load(); }

void ThreadSleep(const unsigned int& milliseconds) {
    if (milliseconds == 0) {
        OSYieldThread();
        return;
    }
    // The clock ticks at a quarter of the bus clock; dividing by 1000 gives ticks per millisecond.
    OSSleepTicks(static_cast<OSTime>(milliseconds) * (OSGetBusClock() / 4 / 1000));
}

unsigned int GetThreadTime() {
    return static_cast<unsigned int>(OSGetTime() / static_cast<OSTime>(OSGetBusClock() / 4 / 1000));
}

}  // namespace QV::Thread
