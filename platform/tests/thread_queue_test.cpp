#include "platform/os/os_thread_queue.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "platform/os/os_thread.h"
#include "platform/tests/thread_switches.h"

namespace {

OSThreadQueue gQueue;
std::atomic<int> gWakes{0};

void* Sleeper(void*) {
    for (;;) {
        OSSleepThread(&gQueue);
        ++gWakes;
    }
}

// A sleeper runs once for each wake-up that finds it asleep; cancelled, it stops in its sleep.
TEST(ThreadQueue, EachWakeUpRunsTheSleeperOnce) {
    OSInitThreadQueue(&gQueue);
    gWakes = 0;
    static OSThread thread;
    ASSERT_TRUE(OSCreateThread(&thread, &Sleeper, nullptr, nullptr, 0, 1, 0));
    OSResumeThread(&thread);
    for (int i = 1; i <= 3; ++i) {
        Host::SettleThreads();  // asleep again
        OSWakeupThread(&gQueue);
        Host::SettleThreads();
        EXPECT_EQ(gWakes.load(), i);
    }
    OSCancelThread(&thread);
    OSWakeupThread(&gQueue);
    Host::SettleThreads();
    EXPECT_EQ(gWakes.load(), 3);
}

OSThreadQueue gQuietQueue;
std::atomic<long> gQuietThreadId{0};

void* QuietSleeper(void*) {
    gQuietThreadId = syscall(SYS_gettid);
    for (;;) {
        OSSleepThread(&gQuietQueue);
    }
}

// Waking one queue does not wake a thread asleep on another to look: each such wake-up costs the host
// a context switch, and the game's threads wake one another thousands of times a second.
TEST(ThreadQueue, AWakeUpLeavesSleepersOfOtherQueuesAsleep) {
    OSInitThreadQueue(&gQueue);
    OSInitThreadQueue(&gQuietQueue);
    gWakes = 0;
    static OSThread busy;
    static OSThread quiet;
    ASSERT_TRUE(OSCreateThread(&busy, &Sleeper, nullptr, nullptr, 0, 1, 0));
    ASSERT_TRUE(OSCreateThread(&quiet, &QuietSleeper, nullptr, nullptr, 0, 1, 0));
    OSResumeThread(&busy);
    OSResumeThread(&quiet);
    Host::SettleThreads();
    ASSERT_NE(gQuietThreadId.load(), 0);
    const long before = thread_switches::Voluntary(gQuietThreadId);
    ASSERT_GE(before, 0);
    constexpr int kWakeUps = 200;
    for (int i = 0; i < kWakeUps; ++i) {
        OSWakeupThread(&gQueue);
        Host::SettleThreads();
    }
    EXPECT_EQ(gWakes.load(), kWakeUps);
    // A few to spare for the host's own reasons to stop a thread; looking at every change made hundreds.
    EXPECT_LT(thread_switches::Voluntary(gQuietThreadId) - before, kWakeUps / 10);
    OSCancelThread(&busy);
    OSCancelThread(&quiet);
    Host::SettleThreads();
}

}  // namespace
