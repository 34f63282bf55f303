#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "platform/os/os_alarm.h"
#include "platform/os/os_message_queue.h"
#include "platform/os/os_thread.h"
#include "platform/tests/thread_switches.h"

namespace kernel_wake_test {

constexpr int kRounds = 1000;

OSMessageQueue gToPong;
OSMessageQueue gToPing;
std::atomic<int> gRounds{0};

void* Ping(void*) {
    for (int i = 0; i < kRounds; ++i) {
        OSSendMessage(&gToPong, nullptr, OS_MESSAGE_BLOCK);
        OSReceiveMessage(&gToPing, nullptr, OS_MESSAGE_BLOCK);
        ++gRounds;
    }
    return nullptr;
}

void* Pong(void*) {
    for (;;) {
        OSReceiveMessage(&gToPong, nullptr, OS_MESSAGE_BLOCK);
        OSSendMessage(&gToPing, nullptr, OS_MESSAGE_BLOCK);
    }
}

void Nothing(OSAlarm*, OSContext*) {}

// Two threads passing a message back and forth make thousands of changes, none of which lets a settling
// thread or the alarm thread go on: neither wakes for them (each such wake-up costs the host a context
// switch, and a headless run makes thousands a second). The alarm thread still looks at the clock every
// 10 ms, which the count allows for.
TEST(KernelWake, SettlingAndTheAlarmThreadSleepThroughChangesThatLeaveThemWaiting) {
    static OSAlarm far;
    OSCreateAlarm(&far);
    OSSetAlarm(&far, OSMillisecondsToTicks(3'600'000), &Nothing);  // starts the alarm thread, never fires here
    const long alarmThread = thread_switches::ThreadNamed("os-alarm");
    ASSERT_NE(alarmThread, 0);
    const long self = syscall(SYS_gettid);

    static OSMessage toPong[1];
    static OSMessage toPing[1];
    OSInitMessageQueue(&gToPong, toPong, 1);
    OSInitMessageQueue(&gToPing, toPing, 1);
    gRounds = 0;
    static OSThread ping;
    static OSThread pong;
    ASSERT_TRUE(OSCreateThread(&ping, &Ping, nullptr, nullptr, 0, 8, 0));
    ASSERT_TRUE(OSCreateThread(&pong, &Pong, nullptr, nullptr, 0, 8, 0));

    const long settlingBefore = thread_switches::Voluntary(self);
    const long alarmBefore = thread_switches::Voluntary(alarmThread);
    const auto start = std::chrono::steady_clock::now();
    OSResumeThread(&pong);
    OSResumeThread(&ping);
    Host::SettleThreads();
    const auto took = std::chrono::steady_clock::now() - start;
    const long settling = thread_switches::Voluntary(self) - settlingBefore;
    const long alarm = thread_switches::Voluntary(alarmThread) - alarmBefore;

    EXPECT_EQ(gRounds.load(), kRounds);
    // A few to spare for the host's own reasons to stop a thread; waking at every change made thousands.
    EXPECT_LT(settling, kRounds / 20);
    const long polls = static_cast<long>(took / std::chrono::milliseconds(10)) + 1;
    EXPECT_LT(alarm, polls + kRounds / 20) << polls << " polls";

    OSCancelAlarm(&far);
    OSCancelThread(&pong);
    OSCancelThread(&ping);
    Host::SettleThreads();
}

}  // namespace kernel_wake_test
