// Mutexes and condition variables. A mutex may be locked again by the thread that holds it.
#pragma once
#include <condition_variable>
#include <mutex>

struct OSMutex {
    std::recursive_mutex lock;
};

struct OSCond {
    std::condition_variable_any cond;
};

void OSInitMutex(OSMutex* mutex);
void OSLockMutex(OSMutex* mutex);
void OSUnlockMutex(OSMutex* mutex);
[[nodiscard]] bool OSTryLockMutex(OSMutex* mutex);

void OSInitCond(OSCond* cond);
// Releases the mutex while waiting and holds it again on return.
void OSWaitCond(OSCond* cond, OSMutex* mutex);
void OSSignalCond(OSCond* cond);
