#include <gtest/gtest.h>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "platform/os/os_alarm.h"
#include "platform/os/os_message_queue.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_thread_queue.h"
#include "platform/os/os_time.h"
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

// A thread woken by a periodic alarm, as the sound thread is by each audio frame: it notes the time of each
// pass and sleeps again.
constexpr OSTime kPeriod = OSMillisecondsToTicks(3);
constexpr int kFrames = 200;
OSThreadQueue gFrameQueue;
std::atomic<long> gFrameThread{0};
std::vector<OSTime> gPasses;

void* FrameThread(void*) {
    gFrameThread = syscall(SYS_gettid);
    for (;;) {
        OSSleepThread(&gFrameQueue);
        gPasses.push_back(OSGetTime());
    }
}

void WakeFrameThread(OSAlarm*, OSContext*) {
    OSWakeupThread(&gFrameQueue);
}

// A step of the simulated clock over many alarms that each wake one thread: the thread whose rest ends the
// alarm's work fires the next alarm itself, so neither the stepping thread nor the woken one gives up its
// processor at each alarm (each of those was a host context switch, two an alarm), and every alarm still
// fires at its own time, each pass seeing that time.
TEST(KernelWake, AClockStepWakesTheSteppingThreadOnceAndTheAlarmsChainOnTheThreadTheyWake) {
    const Host::ScopedSimulatedClock simulated;
    OSInitThreadQueue(&gFrameQueue);
    gPasses.clear();
    gFrameThread = 0;
    static OSThread frames;
    ASSERT_TRUE(OSCreateThread(&frames, &FrameThread, nullptr, nullptr, 0, 1, 0));
    OSResumeThread(&frames);
    Host::SettleThreads();
    ASSERT_NE(gFrameThread.load(), 0);
    static OSAlarm alarm;
    OSCreateAlarm(&alarm);
    const OSTime start = OSGetTime();
    OSSetPeriodicAlarm(&alarm, start + kPeriod, kPeriod, &WakeFrameThread);

    const long self = syscall(SYS_gettid);
    const long steppingBefore = thread_switches::Voluntary(self);
    const long framesBefore = thread_switches::Voluntary(gFrameThread.load());
    Host::AdvanceTime(kPeriod * kFrames);
    const long stepping = thread_switches::Voluntary(self) - steppingBefore;
    const long woken = thread_switches::Voluntary(gFrameThread.load()) - framesBefore;

    ASSERT_EQ(gPasses.size(), static_cast<std::size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i) {
        EXPECT_EQ(gPasses[static_cast<std::size_t>(i)], start + kPeriod * (i + 1)) << i;
    }
    EXPECT_EQ(OSGetTime(), start + kPeriod * kFrames);
    // A few to spare for the host's own reasons to stop a thread; two an alarm made hundreds.
    EXPECT_LT(stepping, kFrames / 10);
    EXPECT_LT(woken, kFrames / 10);

    // Meanwhile the created thread was kept on the stepping thread's processor, and the real clock lets it go.
    cpu_set_t kept;
    ASSERT_EQ(sched_getaffinity(static_cast<pid_t>(gFrameThread.load()), sizeof kept, &kept), 0);
    EXPECT_EQ(CPU_COUNT(&kept), 1);
    OSCancelAlarm(&alarm);
    OSCancelThread(&frames);
    Host::SettleThreads();
}

TEST(KernelWake, TheRealClockLetsTheKeptThreadsUseEveryProcessor) {
    cpu_set_t process;
    ASSERT_EQ(sched_getaffinity(0, sizeof process, &process), 0);
    static OSThread frames;
    {
        const Host::ScopedSimulatedClock simulated;
        OSInitThreadQueue(&gFrameQueue);
        gFrameThread = 0;
        ASSERT_TRUE(OSCreateThread(&frames, &FrameThread, nullptr, nullptr, 0, 1, 0));
        OSResumeThread(&frames);
        Host::AdvanceTime(kPeriod);
        ASSERT_NE(gFrameThread.load(), 0);
    }
    static OSAlarm alarm;
    OSCreateAlarm(&alarm);
    OSSetAlarm(&alarm, OSMillisecondsToTicks(3'600'000), &Nothing);  // the alarms see the clock is real again
    OSCancelAlarm(&alarm);
    cpu_set_t freed;
    ASSERT_EQ(sched_getaffinity(static_cast<pid_t>(gFrameThread.load()), sizeof freed, &freed), 0);
    EXPECT_TRUE(CPU_EQUAL(&freed, &process));
    OSCancelThread(&frames);
}

// When every thread waits, the last one to rest moves the clock to the next alarm and fires it: a thread
// sleeping alone on the simulated clock wakes at its time without the alarm thread's help.
TEST(KernelWake, AThreadSleepingAloneOnTheSimulatedClockFiresItsOwnAlarm) {
    static OSAlarm far;
    OSCreateAlarm(&far);
    OSSetAlarm(&far, OSMillisecondsToTicks(3'600'000), &Nothing);  // starts the alarm thread
    const long alarmThread = thread_switches::ThreadNamed("os-alarm");
    ASSERT_NE(alarmThread, 0);
    const Host::ScopedSimulatedClock simulated;
    const OSTime start = OSGetTime();
    const long alarmBefore = thread_switches::Voluntary(alarmThread);
    const auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
        OSSleepTicks(kPeriod);
    }
    const auto took = std::chrono::steady_clock::now() - began;
    const long alarm = thread_switches::Voluntary(alarmThread) - alarmBefore;
    EXPECT_EQ(OSGetTime(), start + kPeriod * kFrames);
    const long polls = static_cast<long>(took / std::chrono::milliseconds(10)) + 1;
    EXPECT_LT(alarm, polls + kFrames / 10) << polls << " polls";
    OSCancelAlarm(&far);
}

}  // namespace kernel_wake_test
