// Mutexes and condition variables. A mutex may be locked again by the thread that holds it.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>

namespace Host {

// A recursive lock whose uncontended lock and unlock are one atomic operation each and whose re-lock by
// the holder is none; a contended lock sleeps on the owner word until the holder lets go.
class RecursiveLock {
public:
    void lock() {
        const void* const self = ThreadToken();
        if (mOwner.load(std::memory_order_relaxed) == self) {
            ++mDepth;
            return;
        }
        const void* expected = nullptr;
        while (!mOwner.compare_exchange_weak(expected, self, std::memory_order_acquire, std::memory_order_relaxed)) {
            if (expected != nullptr) {
                mOwner.wait(expected, std::memory_order_relaxed);
            }
            expected = nullptr;
        }
        mDepth = 1;
    }

    void unlock() {
        if (--mDepth == 0) {
            mOwner.store(nullptr, std::memory_order_release);
            mOwner.notify_one();
        }
    }

    [[nodiscard]] bool try_lock() {
        const void* const self = ThreadToken();
        if (mOwner.load(std::memory_order_relaxed) == self) {
            ++mDepth;
            return true;
        }
        const void* expected = nullptr;
        if (!mOwner.compare_exchange_strong(expected, self, std::memory_order_acquire, std::memory_order_relaxed)) {
            return false;
        }
        mDepth = 1;
        return true;
    }

private:
    // One address per live thread.
    [[nodiscard]] static const void* ThreadToken() {
        static thread_local const char token = 0;
        return &token;
    }

    std::atomic<const void*> mOwner{nullptr};
    std::uint32_t mDepth = 0;  // touched only by the holder
};

}  // namespace Host

struct OSMutex {
    Host::RecursiveLock lock;
};

struct OSCond {
    std::condition_variable_any cond;
};

void OSInitMutex(OSMutex* mutex);
inline void OSLockMutex(OSMutex* mutex) {
    mutex->lock.lock();
}
inline void OSUnlockMutex(OSMutex* mutex) {
    mutex->lock.unlock();
}
[[nodiscard]] inline bool OSTryLockMutex(OSMutex* mutex) {
    return mutex->lock.try_lock();
}

void OSInitCond(OSCond* cond);
// Releases the mutex while waiting and holds it again on return.
void OSWaitCond(OSCond* cond, OSMutex* mutex);
void OSSignalCond(OSCond* cond);
