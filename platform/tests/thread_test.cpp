#include "platform/os/os_alarm.h"
#include "platform/os/os_message_queue.h"
#include "platform/os/os_mutex.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace thread_test {

struct Probe {
    std::atomic<int> runs{0};
    OSThread* seenSelf = nullptr;
    OSMessageQueue* waitOn = nullptr;  // when set, the thread waits there after starting
};

void* RunProbe(void* parameter) {
    auto* probe = static_cast<Probe*>(parameter);
    probe->seenSelf = OSGetCurrentThread();
    ++probe->runs;
    if (probe->waitOn != nullptr) {
        OSReceiveMessage(probe->waitOn, nullptr, OS_MESSAGE_BLOCK);
    }
    return reinterpret_cast<void*>(7);
}

TEST(Thread, RunsOnlyOnceResumedAndEndsDetached) {
    Probe probe;
    OSThread thread;
    ASSERT_TRUE(OSCreateThread(&thread, &RunProbe, &probe, nullptr, 0, 10, OS_THREAD_ATTR_DETACH));
    Host::SettleThreads();
    EXPECT_EQ(probe.runs, 0);
    EXPECT_FALSE(OSIsThreadTerminated(&thread));
    EXPECT_FALSE(OSCreateThread(&thread, &RunProbe, &probe, nullptr, 0, 10, OS_THREAD_ATTR_DETACH))
        << "a live record is not reused";
    EXPECT_EQ(OSResumeThread(&thread), 1);
    Host::SettleThreads();
    EXPECT_EQ(probe.runs, 1);
    EXPECT_EQ(probe.seenSelf, &thread);
    EXPECT_TRUE(OSIsThreadTerminated(&thread));
    EXPECT_EQ(thread.state, OS_THREAD_STATE_EXITED);
    EXPECT_EQ(thread.exitValue, reinterpret_cast<void*>(7));
    // An ended record can be used again.
    ASSERT_TRUE(OSCreateThread(&thread, &RunProbe, &probe, nullptr, 0, 10, OS_THREAD_ATTR_DETACH));
    OSResumeThread(&thread);
    Host::SettleThreads();
    EXPECT_EQ(probe.runs, 2);
}

TEST(Thread, PrioritiesOutsideTheRangeAreRefused) {
    Probe probe;
    OSThread thread;
    EXPECT_FALSE(OSCreateThread(&thread, &RunProbe, &probe, nullptr, 0, -1, OS_THREAD_ATTR_DETACH));
    EXPECT_FALSE(OSCreateThread(&thread, &RunProbe, &probe, nullptr, 0, 32, OS_THREAD_ATTR_DETACH));
    ASSERT_TRUE(OSCreateThread(&thread, &RunProbe, &probe, nullptr, 0, 31, OS_THREAD_ATTR_DETACH));
    EXPECT_EQ(OSGetThreadPriority(&thread), 31);
    EXPECT_FALSE(OSSetThreadPriority(&thread, 32));
    EXPECT_TRUE(OSSetThreadPriority(&thread, 0));
    EXPECT_EQ(OSGetThreadPriority(&thread), 0);
    OSCancelThread(&thread);
    EXPECT_TRUE(OSIsThreadTerminated(&thread));
    EXPECT_EQ(probe.runs, 0) << "cancelled before it was resumed";
}

TEST(Thread, CancellingAWaitingThreadEndsItAtOnce) {
    OSMessage slot;
    OSMessageQueue never;
    OSInitMessageQueue(&never, &slot, 1);
    Probe probe;
    probe.waitOn = &never;
    OSThread thread;
    ASSERT_TRUE(OSCreateThread(&thread, &RunProbe, &probe, nullptr, 0, 16, OS_THREAD_ATTR_DETACH));
    OSResumeThread(&thread);
    Host::SettleThreads();
    ASSERT_EQ(probe.runs, 1);
    OSCancelThread(&thread);
    EXPECT_TRUE(OSIsThreadTerminated(&thread));
    // A message sent afterwards is not taken by the cancelled thread.
    EXPECT_TRUE(OSSendMessage(&never, nullptr, OS_MESSAGE_NOBLOCK));
    Host::SettleThreads();
    EXPECT_TRUE(OSReceiveMessage(&never, nullptr, OS_MESSAGE_NOBLOCK));
}

struct Sleeper {
    OSTime ticks;
    std::atomic<bool> awake{false};
};

void* Sleep(void* parameter) {
    auto* sleeper = static_cast<Sleeper*>(parameter);
    OSSleepTicks(sleeper->ticks);
    sleeper->awake = true;
    return nullptr;
}

TEST(Thread, SleepsFollowTheSimulatedClock) {
    Host::ScopedSimulatedClock simulated;
    Sleeper sleeper;
    sleeper.ticks = OSMillisecondsToTicks(5);
    OSThread thread;
    ASSERT_TRUE(OSCreateThread(&thread, &Sleep, &sleeper, nullptr, 0, 16, OS_THREAD_ATTR_DETACH));
    OSResumeThread(&thread);
    Host::AdvanceTime(OSMillisecondsToTicks(5) - 1);
    EXPECT_FALSE(sleeper.awake);
    Host::AdvanceTime(1);
    EXPECT_TRUE(sleeper.awake);
    EXPECT_TRUE(OSIsThreadTerminated(&thread));

    // When every thread waits, the clock moves to the next alarm by itself.
    const OSTime before = OSGetTime();
    OSSleepTicks(OSMillisecondsToTicks(250));
    EXPECT_EQ(OSGetTime(), before + OSMillisecondsToTicks(250));
}

struct Worker {
    OSMessageQueue work{};
    std::array<OSMessage, 4> slots{};
    std::atomic<int> started{0};
    std::atomic<int> done{0};
};

// Starts, then does each piece of work it is sent (slowly, in host time) until it is sent null.
void* Work(void* parameter) {
    auto* worker = static_cast<Worker*>(parameter);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ++worker->started;
    for (;;) {
        OSMessage message = nullptr;
        OSReceiveMessage(&worker->work, &message, OS_MESSAGE_BLOCK);
        if (message == nullptr) {
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++worker->done;
    }
}

// Under the simulated clock a thread above the caller takes the processor as it would on the console:
// resumed or sent work, it runs until it rests before the caller goes on, however slow the host is. The
// caller does not wait for a thread below it.
TEST(Thread, UnderTheSimulatedClockAThreadAboveTheCallerRunsUntilItRests) {
    Host::ScopedSimulatedClock simulated;
    Worker above;
    OSInitMessageQueue(&above.work, above.slots.data(), static_cast<std::int32_t>(above.slots.size()));
    OSThread thread;
    ASSERT_TRUE(OSCreateThread(&thread, &Work, &above, nullptr, 0, 8, OS_THREAD_ATTR_DETACH));
    OSResumeThread(&thread);
    EXPECT_EQ(above.started, 1);
    for (int piece = 1; piece <= 3; ++piece) {
        OSSendMessage(&above.work, &above, OS_MESSAGE_BLOCK);
        EXPECT_EQ(above.done, piece);
    }
    OSSendMessage(&above.work, nullptr, OS_MESSAGE_BLOCK);
    EXPECT_TRUE(OSIsThreadTerminated(&thread));

    Worker below;
    OSInitMessageQueue(&below.work, below.slots.data(), static_cast<std::int32_t>(below.slots.size()));
    ASSERT_TRUE(OSCreateThread(&thread, &Work, &below, nullptr, 0, 24, OS_THREAD_ATTR_DETACH));
    OSResumeThread(&thread);
    OSSendMessage(&below.work, nullptr, OS_MESSAGE_BLOCK);
    Host::SettleThreads();
    EXPECT_EQ(below.started, 1);
    EXPECT_TRUE(OSIsThreadTerminated(&thread));
}

// A mutex taken while the process had one thread (plain stores) still holds off a thread started later,
// through every nested hold. Run in a fresh process, which starts with one thread.
TEST(MutexDeathTest, AThreadStartedWhileTheMutexIsHeldWaitsForItsRelease) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static OSMutex mutex;
            OSInitMutex(&mutex);
            OSLockMutex(&mutex);
            OSLockMutex(&mutex);
            std::atomic<bool> entered{false};
            std::thread other([&] {
                OSLockMutex(&mutex);
                entered = true;
                OSUnlockMutex(&mutex);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const bool early = entered;
            OSUnlockMutex(&mutex);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const bool whileNested = entered;
            OSUnlockMutex(&mutex);
            other.join();
            std::exit(!early && !whileNested && entered ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace thread_test
