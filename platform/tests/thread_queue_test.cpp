#include "platform/os/os_thread_queue.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/os/os_thread.h"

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

}  // namespace
