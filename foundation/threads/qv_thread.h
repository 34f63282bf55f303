// The engine's thread functions: a recursive mutex with time-outs, sleeping, and the thread clock.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/os/os_mutex.h"

namespace QV::Thread {

// Creation parameters; on this platform only whether a record is given matters.
struct MutexParameters {};

inline constexpr unsigned int kWaitForever = 0xFFFFFFFF;
inline constexpr int kLockFailed = -2;

class Mutex {
public:
    // Initialised with the parameters, or with defaults when none are given and `useDefault` is set;
    // with neither, Init must be called.
    Mutex(const MutexParameters* parameters, bool useDefault);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // False when no parameters are given.
    bool Init(const MutexParameters* parameters);
    // The time-out is an absolute GetThreadTime in milliseconds: kWaitForever blocks, 0 tries once.
    // Returns the new lock count, or kLockFailed.
    int Lock(const unsigned int& timeout);
    // Returns the lock count that remains.
    int Unlock();
    // The owner's nesting count (0 when free).
    [[nodiscard]] int GetLockCount() const;

private:
    OSMutex mMutex;
    // The nesting count, which the host's mutex does not expose; changed only by the owner.
    std::atomic<int> mLockCount{0};
};

// 0 only yields the processor.
void ThreadSleep(const unsigned int& milliseconds);
// Milliseconds since the system started, the low 32 bits.
[[nodiscard]] unsigned int GetThreadTime();

}  // namespace QV::Thread
