// Mutexes and condition variables. A mutex may be locked again by the thread that holds it; an unlock
// by a thread that does not hold it is refused and reported, never passed on to the host.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>

#include <sys/single_threaded.h>

namespace Host {

// A recursive lock whose uncontended lock and unlock are one atomic operation each and whose re-lock by
// the holder is none. The state word is 0 when free, 1 when held and 2 when held with a thread asleep on
// it, so that only an unlock with a sleeper wakes anyone. While the process has only ever had one thread
// nobody else can hold or wait for the lock, so the state is set with plain stores; creating a thread
// orders those stores before anything the new thread does, and from then on every call takes the atomic
// path.
class RecursiveLock {
public:
    void lock() {
        const void* const self = ThreadToken();
        if (mOwner.load(std::memory_order_relaxed) == self) {
            ++mDepth;
            return;
        }
        std::uint32_t state = 0;
        if (__libc_single_threaded != 0) {
            mState.store(1, std::memory_order_relaxed);
        } else if (!mState.compare_exchange_strong(state, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
            // Contended: mark a sleeper and wait until the holder lets go.
            while (mState.exchange(2, std::memory_order_acquire) != 0) {
                mState.wait(2, std::memory_order_relaxed);
            }
        }
        mOwner.store(self, std::memory_order_relaxed);
        mDepth = 1;
    }

    void unlock() {
        if (--mDepth == 0) {
            mOwner.store(nullptr, std::memory_order_relaxed);
            if (__libc_single_threaded != 0) {
                mState.store(0, std::memory_order_release);
            } else if (mState.exchange(0, std::memory_order_release) == 2) {
                mState.notify_one();
            }
        }
    }

    // Whether the calling thread holds the lock.
    [[nodiscard]] bool held_by_caller() const { return mOwner.load(std::memory_order_relaxed) == ThreadToken(); }

    // A condition wait lets go of every nested hold at once and takes them all back on return.
    [[nodiscard]] std::uint32_t hand_over_depth() {
        const std::uint32_t depth = mDepth;
        mDepth = 1;
        return depth;
    }
    void take_back_depth(std::uint32_t depth) { mDepth = depth; }

    [[nodiscard]] bool try_lock() {
        const void* const self = ThreadToken();
        if (mOwner.load(std::memory_order_relaxed) == self) {
            ++mDepth;
            return true;
        }
        std::uint32_t state = 0;
        if (!mState.compare_exchange_strong(state, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
            return false;
        }
        mOwner.store(self, std::memory_order_relaxed);
        mDepth = 1;
        return true;
    }

private:
    // One address per live thread.
    [[nodiscard]] static const void* ThreadToken() {
        static thread_local const char token = 0;
        return &token;
    }

    std::atomic<std::uint32_t> mState{0};
    std::atomic<const void*> mOwner{nullptr};  // read by other threads only to see that it is not theirs
    std::uint32_t mDepth = 0;                  // touched only by the holder
};

}  // namespace Host

struct OSMutex {
    Host::RecursiveLock lock;
};

struct OSCond {
    std::condition_variable_any cond;
};

void OSInitMutex(OSMutex* mutex);
// Waits for a mutex another thread holds, as at rest meanwhile (os_thread.h).
void OSLockContendedMutex(OSMutex* mutex);
inline void OSLockMutex(OSMutex* mutex) {
    if (!mutex->lock.try_lock()) {
        OSLockContendedMutex(mutex);
    }
}
// An unlock by a thread that does not hold the mutex is refused with a report, never undefined.
void OSRefuseUnlock(const OSMutex* mutex);
inline void OSUnlockMutex(OSMutex* mutex) {
    if (!mutex->lock.held_by_caller()) {
        OSRefuseUnlock(mutex);
        return;
    }
    mutex->lock.unlock();
}
[[nodiscard]] inline bool OSTryLockMutex(OSMutex* mutex) {
    return mutex->lock.try_lock();
}
// Whether the calling thread holds the mutex (lock-order checks in tests).
[[nodiscard]] inline bool OSIsMutexHeldByCaller(const OSMutex* mutex) {
    return mutex->lock.held_by_caller();
}

void OSInitCond(OSCond* cond);
// Releases the mutex while waiting and holds it again on return.
void OSWaitCond(OSCond* cond, OSMutex* mutex);
void OSSignalCond(OSCond* cond);
