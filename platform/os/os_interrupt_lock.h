// The mutex that stands for the processor's interrupt mask (platform-internal).
#pragma once
#include <mutex>

namespace Host {

// A recursive mutex that knows whether the calling thread holds it.
class InterruptMutex {
public:
    void lock();
    void unlock();
    [[nodiscard]] bool try_lock();
    // Whether the calling thread has the interrupts masked.
    [[nodiscard]] static bool HeldHere();

private:
    std::recursive_mutex mMutex;
};

InterruptMutex& InterruptLock();

}  // namespace Host
