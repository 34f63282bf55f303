/*
 * Checks thread creation, priorities, identity, cancellation and sleeping. The thread functions
 * write what they see into a shared record, and the test reads it once the threads have settled,
 * that is, when they are blocked or finished. Signals hold a thread at a known point, so the test
 * can inspect it while it is still alive.
 */
#include "foundation/threads/qv_thread.h"
#include "foundation/threads/thread.h"
#include "foundation/threads/thread_signal.h"
#include "platform/os/os_alarm.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"

#include <gtest/gtest.h>

#include <atomic>

namespace threads_thread_test {

TEST(Threads, PortablePrioritiesMapToTheOperatingSystems) {
    struct Case {
        std::int32_t portable;
        std::int32_t native;
    };
    // Higher portable values give lower native ones. Values outside -3 to 3, such as 4 and -4,
    // fall back to 16, the same as 0.
    const Case cases[] = {{3, 0}, {2, 5}, {1, 10}, {0, 16}, {4, 16}, {-4, 16}, {-1, 20}, {-2, 25}, {-3, 31}};
    for (const Case& c : cases) {
        EXPECT_EQ(ThreadOrvikPriority2NativePriority(c.portable), c.native) << c.portable;
    }
}

// Each flag starts at the opposite of the expected result, so only a write by the thread can
// satisfy the checks. passedDestroy is the exception: it has to stay false.
struct Observed {
    SIGNAL* go = nullptr;
    std::atomic<bool> selfIsCurrent{false};
    std::atomic<bool> callerIsCurrent{false};
    std::atomic<bool> mainIsCurrent{true};
    std::atomic<bool> passedDestroy{false};
};

// Records which handles count as the current thread, then waits if a signal was given. Null stands
// for the main thread, so that query must be false here.
int Observe(void* argument) {
    auto* observed = static_cast<Observed*>(argument);
    observed->selfIsCurrent = THREAD_iscurrent(OSGetCurrentThread());
    observed->callerIsCurrent = THREAD_iscurrent(CallingThread());
    observed->mainIsCurrent = THREAD_iscurrent(nullptr);
    if (observed->go != nullptr) {
        SIGNAL_wait(observed->go);
    }
    return 42;
}

TEST(Threads, CreateRunsAtOnceAndWaitExitReturnsWhenItEnds) {
    Host::ScopedSimulatedClock simulated;
    THREAD_init();
    EXPECT_TRUE(THREAD_iscurrent(nullptr));
    EXPECT_TRUE(THREAD_iscurrent(CallingThread()));

    SIGNAL go;
    SIGNAL_create(&go);
    Observed observed;
    observed.go = &go;
    THREAD thread;
    alignas(32) static std::byte stack[1024];
    ASSERT_TRUE(THREAD_create(&thread, &Observe, &observed, stack, sizeof stack, 2));
    // Portable priority 2 becomes native 5, and -3 below becomes 31.
    EXPECT_EQ(OSGetThreadPriority(&thread), 5);
    EXPECT_TRUE(THREAD_setpriority(&thread, -3));
    EXPECT_EQ(OSGetThreadPriority(&thread), 31);
    Host::SettleThreads();
    EXPECT_TRUE(observed.selfIsCurrent);
    EXPECT_TRUE(observed.callerIsCurrent);
    EXPECT_FALSE(observed.mainIsCurrent);
    // The thread is still waiting for its signal, so it cannot have exited.
    EXPECT_FALSE(THREAD_testexit(&thread));

    SIGNAL_set(&go);
    EXPECT_TRUE(THREAD_waitexit(&thread, 0));
    EXPECT_TRUE(THREAD_testexit(&thread));
    // The function's int result is kept as a pointer value.
    EXPECT_EQ(thread.exitValue, reinterpret_cast<void*>(42));
    SIGNAL_destroy(&go);
}

// Destroying the calling thread does not return, so the store after it must never run.
int DestroySelf(void* argument) {
    THREAD_destroy(CallingThread());
    static_cast<Observed*>(argument)->passedDestroy = true;
    return 0;
}

TEST(Threads, DestroyCancelsThreadsThatHaveNotFinished) {
    THREAD_destroy(nullptr);  // nothing

    SIGNAL never;
    SIGNAL_create(&never);
    Observed waiting;
    waiting.go = &never;
    THREAD blocked;
    ASSERT_TRUE(THREAD_create(&blocked, &Observe, &waiting, nullptr, 0, 0));
    Host::SettleThreads();
    // Nothing sets the signal, so cancellation is the only way for this thread to end.
    THREAD_destroy(&blocked);
    EXPECT_TRUE(THREAD_testexit(&blocked));
    THREAD_destroy(&blocked);  // finished: nothing

    Observed self;
    THREAD selfDestroying;
    ASSERT_TRUE(THREAD_create(&selfDestroying, &DestroySelf, &self, nullptr, 0, 0));
    Host::SettleThreads();
    EXPECT_TRUE(THREAD_testexit(&selfDestroying));
    EXPECT_FALSE(self.passedDestroy);
}

// THREAD_yield and ThreadSleep take milliseconds, THREAD_yield64 takes clock ticks. The 5 extra
// ticks are less than a millisecond, so the thread time still reads 13.
TEST(Threads, YieldAndSleepZeroReturnAtOnceOtherwiseTheClockMoves) {
    Host::ScopedSimulatedClock simulated;
    THREAD_yield(0);
    QV::Thread::ThreadSleep(0);
    THREAD_yield64(0);
    EXPECT_EQ(OSGetTime(), 0);

    THREAD_yield(10);
    EXPECT_EQ(OSGetTime(), OSMillisecondsToTicks(10));
    QV::Thread::ThreadSleep(3);
    EXPECT_EQ(OSGetTime(), OSMillisecondsToTicks(13));
    THREAD_yield64(5);
    EXPECT_EQ(OSGetTime(), OSMillisecondsToTicks(13) + 5);
    EXPECT_EQ(QV::Thread::GetThreadTime(), 13u);
}

}  // namespace threads_thread_test
