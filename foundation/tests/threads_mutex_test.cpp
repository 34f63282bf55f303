/*
 * Checks lock counts, time-outs and recursion of the two mutex classes. The time-out test needs a
 * second owner, so a helper thread takes the mutex and keeps it until a signal lets go, while a
 * simulated clock makes the waiting times exact. The recursion test uses a standard thread and
 * real time instead.
 */
#include "foundation/threads/qv_thread.h"
#include "foundation/threads/system_mutex.h"
#include "foundation/threads/thread.h"
#include "foundation/threads/thread_signal.h"
#include "platform/os/os_alarm.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace threads_mutex_test {

using QV::Thread::kLockFailed;
using QV::Thread::kWaitForever;

TEST(QvMutex, LockCountsNestAndUnlockReportsWhatRemains) {
    QV::Thread::Mutex mutex(nullptr, true);
    EXPECT_EQ(mutex.GetLockCount(), 0);
    EXPECT_EQ(mutex.Lock(kWaitForever), 1);
    EXPECT_EQ(mutex.Lock(0), 2);
    EXPECT_EQ(mutex.GetLockCount(), 2);
    EXPECT_EQ(mutex.Unlock(), 1);
    EXPECT_EQ(mutex.Unlock(), 0);

    // Without parameters and without the default flag the mutex is left uninitialised; a null
    // record is refused and an empty one is enough.
    QV::Thread::Mutex later(nullptr, false);
    EXPECT_FALSE(later.Init(nullptr));
    const QV::Thread::MutexParameters parameters;
    EXPECT_TRUE(later.Init(&parameters));
}

// Shared by the test and its helper thread, so it has to live until that thread has exited.
struct Holder {
    QV::Thread::Mutex* mutex;
    SIGNAL release;
};

// Takes the mutex, then blocks with it held until the test sets the signal.
int HoldUntilReleased(void* argument) {
    auto* holder = static_cast<Holder*>(argument);
    holder->mutex->Lock(kWaitForever);
    SIGNAL_wait(&holder->release);
    holder->mutex->Unlock();
    return 0;
}

TEST(QvMutex, TimeOutsAgainstAnotherOwner) {
    Host::ScopedSimulatedClock simulated;
    QV::Thread::Mutex mutex(nullptr, true);
    Holder holder{&mutex, {}};
    SIGNAL_create(&holder.release);
    THREAD thread;
    ASSERT_TRUE(THREAD_create(&thread, &HoldUntilReleased, &holder, nullptr, 0, 0));
    // Lets the helper reach its wait, so that the mutex is already taken when the test tries it.
    Host::SettleThreads();
    EXPECT_EQ(mutex.GetLockCount(), 1);

    EXPECT_EQ(mutex.Lock(0), kLockFailed);
    Host::AdvanceTimeMilliseconds(100);
    EXPECT_EQ(mutex.Lock(50), kLockFailed);  // already past: one try
    EXPECT_EQ(QV::Thread::GetThreadTime(), 100u);
    // Time-outs are absolute: from 100 the loop tries, sleeps 1 ms and tries again, and gives up
    // when the clock reads 105.
    EXPECT_EQ(mutex.Lock(105), kLockFailed);  // tries every millisecond until the time-out
    EXPECT_EQ(QV::Thread::GetThreadTime(), 105u);

    SIGNAL_set(&holder.release);
    // Blocks until the helper, now released, has unlocked.
    EXPECT_EQ(mutex.Lock(kWaitForever), 1);
    EXPECT_EQ(mutex.Unlock(), 0);
    // The helper must have ended before the signal it waits on is destroyed.
    THREAD_waitexit(&thread, 0);
    SIGNAL_destroy(&holder.release);
}

// The owner may lock again without blocking, and another thread gets the mutex only once every lock
// of the owner has been undone.
TEST(SystemMutex, IsRecursiveForItsOwner) {
    OrvikSystem::Mutex mutex;
    mutex.Create();
    mutex.Lock();
    mutex.Lock();
    std::atomic<bool> taken{false};
    std::thread other([&] {
        mutex.Lock();
        taken = true;
        mutex.Unlock();
    });
    // Undoes the inner of two locks, so the other thread must still be kept out.
    mutex.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // room for a wrong hand-over to show
    EXPECT_FALSE(taken.load()) << "one lock is still held";
    mutex.Unlock();
    other.join();
    EXPECT_TRUE(taken.load());
    mutex.Destroy();
}

}  // namespace threads_mutex_test
