// Mutexes and condition variables. A mutex may be locked again by the thread that holds it; an unlock
// by a thread that does not hold it is refused and reported, never passed on to the host.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct OSMutex {
    std::recursive_mutex lock;
    std::atomic<std::thread::id> owner{};  // none while unlocked
    int depth = 0;                         // the owner's nested locks; touched only by the owner
};

struct OSCond {
    std::condition_variable_any cond;
};

void OSInitMutex(OSMutex* mutex);
void OSLockMutex(OSMutex* mutex);
void OSUnlockMutex(OSMutex* mutex);
[[nodiscard]] bool OSTryLockMutex(OSMutex* mutex);
// Whether the calling thread holds the mutex (lock-order checks in tests).
[[nodiscard]] bool OSIsMutexHeldByCaller(const OSMutex* mutex);

void OSInitCond(OSCond* cond);
// Releases the mutex while waiting and holds it again on return.
void OSWaitCond(OSCond* cond, OSMutex* mutex);
void OSSignalCond(OSCond* cond);
