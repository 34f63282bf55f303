#include "platform/os/os_alarm.h"
#include "platform/os/os_message_queue.h"
#include "platform/os/os_mutex.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_thread_queue.h"
#include "platform/os/os_time.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

struct Stopper {
    OSThread* target = nullptr;
    std::atomic<int>* passes = nullptr;
    std::atomic<bool> held{false};
    std::atomic<bool> stillWhileHeld{false};
};

// Sleeps a while, holds the target at its next safe point, checks that it stays there, and lets it go.
void* HoldAtSafePoint(void* parameter) {
    auto* stopper = static_cast<Stopper*>(parameter);
    OSSleepTicks(OSMillisecondsToTicks(120));
    OSSuspendThread(stopper->target);
    while (!Host::IsThreadHeld(stopper->target)) {
        OSSleepTicks(OSMillisecondsToTicks(10));
    }
    stopper->held = true;
    const int passes = *stopper->passes;
    OSSleepTicks(OSMillisecondsToTicks(50));
    stopper->stillWhileHeld = Host::IsThreadHeld(stopper->target) && *stopper->passes == passes;
    OSResumeThread(stopper->target);
    return nullptr;
}

// Under the simulated clock a thread of the loop's own priority runs while the loop steps the clock, as
// it would while the loop waits for its next frame on the console: however idle the host, it holds the
// loop at the loop's next safe point, keeps it there while the clock moves on, and lets it go.
TEST(Thread, UnderTheSimulatedClockAThreadOfTheLoopsPriorityHoldsItAtItsSafePoint) {
    Host::ScopedSimulatedClock simulated;
    // Static: a thread left behind by a failure must not point into this frame.
    static std::atomic<int> passes;
    static Stopper stopper;
    static OSThread thread;
    passes = 0;
    stopper.target = OSGetCurrentThread();
    stopper.passes = &passes;
    ASSERT_TRUE(OSCreateThread(&thread, &HoldAtSafePoint, &stopper, nullptr, 0, OSGetThreadPriority(stopper.target),
                               OS_THREAD_ATTR_DETACH));
    OSResumeThread(&thread);
    while (passes < 20 && !OSIsThreadTerminated(&thread)) {
        OSSafePoint();
        ++passes;
        Host::AdvanceTime(OSMillisecondsToTicks(50));
    }
    EXPECT_TRUE(stopper.held);
    EXPECT_TRUE(stopper.stillWhileHeld);
    EXPECT_TRUE(OSIsThreadTerminated(&thread));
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

// Who ran when, across threads.
class TurnLog {
public:
    void Add(int who) {
        std::lock_guard lock(mMutex);
        mTurns.push_back(who);
    }
    [[nodiscard]] std::vector<int> Turns() {
        std::lock_guard lock(mMutex);
        return mTurns;
    }

private:
    std::mutex mMutex;
    std::vector<int> mTurns;
};

struct Turn {
    OSThreadQueue queue{};
    OSThreadQueue* sleepOn = nullptr;
    OSAlarm alarm{};
    int who = 0;
    TurnLog* log = nullptr;
};

// Sleeps until woken, then marks its turn twice, slowly in host time, so that two threads running side
// by side would interleave.
void* TakeTurn(void* parameter) {
    auto* turn = static_cast<Turn*>(parameter);
    OSSleepThread(turn->sleepOn);
    turn->log->Add(turn->who);
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    turn->log->Add(turn->who);
    return nullptr;
}

void WakeQueue(OSAlarm* alarm, OSContext*) {
    OSWakeupThread(static_cast<OSThreadQueue*>(OSGetAlarmUserData(alarm)));
}

// Under the simulated clock, threads woken together take the console's one processor in turn: the
// higher priority first, equal priorities in the order they were created, each until it rests, whether
// one alarm woke them all or alarms due at the same time woke one each.
TEST(Thread, ThreadsWokenTogetherRunOneAtATimeByPriority) {
    struct Case {
        std::vector<std::int32_t> priorities;
        bool oneAlarm;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {{20, 10}, true, {1, 1, 0, 0}},
        {{12, 12, 12}, true, {0, 0, 1, 1, 2, 2}},
        {{24, 12, 24, 8}, false, {3, 3, 1, 1, 0, 0, 2, 2}},
        {{20, 20, 4}, false, {2, 2, 0, 0, 1, 1}},
    };
    Host::ScopedSimulatedClock simulated;
    for (const Case& c : cases) {
        TurnLog log;
        std::vector<Turn> turns(c.priorities.size());
        std::vector<OSThread> threads(c.priorities.size());
        for (std::size_t i = 0; i < turns.size(); ++i) {
            turns[i].who = static_cast<int>(i);
            turns[i].log = &log;
            OSInitThreadQueue(&turns[i].queue);
            // With one alarm every thread sleeps on the first thread's queue.
            turns[i].sleepOn = c.oneAlarm ? &turns[0].queue : &turns[i].queue;
            ASSERT_TRUE(
                OSCreateThread(&threads[i], &TakeTurn, &turns[i], nullptr, 0, c.priorities[i], OS_THREAD_ATTR_DETACH));
        }
        for (OSThread& thread : threads) {
            OSResumeThread(&thread);
        }
        Host::SettleThreads();
        ASSERT_TRUE(log.Turns().empty());
        for (std::size_t i = 0; i < turns.size(); ++i) {
            OSCreateAlarm(&turns[i].alarm);
            OSSetAlarmUserData(&turns[i].alarm, &turns[i].queue);
            OSSetAlarm(&turns[i].alarm, OSMillisecondsToTicks(1), &WakeQueue);
            if (c.oneAlarm) {
                break;
            }
        }
        Host::AdvanceTime(OSMillisecondsToTicks(1));
        EXPECT_EQ(log.Turns(), c.expected) << "priorities " << ::testing::PrintToString(c.priorities);
        for (OSThread& thread : threads) {
            EXPECT_TRUE(OSIsThreadTerminated(&thread));
        }
    }
}

struct Holder {
    OSMutex* mutex = nullptr;
    OSThreadQueue* queue = nullptr;
    TurnLog* log = nullptr;
    int who = 0;
    bool holdWhileAsleep = false;
};

// Sleeps until woken, holding the mutex across the sleep or taking it after.
void* HoldMutex(void* parameter) {
    auto* holder = static_cast<Holder*>(parameter);
    if (holder->holdWhileAsleep) {
        OSLockMutex(holder->mutex);
    }
    OSSleepThread(holder->queue);
    if (!holder->holdWhileAsleep) {
        OSLockMutex(holder->mutex);
    }
    holder->log->Add(holder->who);
    OSUnlockMutex(holder->mutex);
    return nullptr;
}

struct Spinner {
    OSMessageQueue work{};
    std::array<OSMessage, 1> slots{};
    std::atomic<bool> done{false};
};

void* SetDone(void* parameter) {
    auto* spinner = static_cast<Spinner*>(parameter);
    OSReceiveMessage(&spinner->work, nullptr, OS_MESSAGE_BLOCK);
    spinner->done = true;
    return nullptr;
}

void* SendAndYieldUntilDone(void* parameter) {
    auto* spinner = static_cast<Spinner*>(parameter);
    OSSendMessage(&spinner->work, nullptr, OS_MESSAGE_BLOCK);
    while (!spinner->done) {
        OSYieldThread();
    }
    return nullptr;
}

// A thread that waits where the kernel does not see it gives the processor away: waiting for a mutex
// that a thread below it holds, or yielding until a thread below it has done its work. Neither stalls.
TEST(Thread, AThreadWaitingOnAMutexOrYieldingLetsTheThreadsBelowItRun) {
    Host::ScopedSimulatedClock simulated;
    {
        OSMutex mutex;
        OSInitMutex(&mutex);
        OSThreadQueue queue;
        OSInitThreadQueue(&queue);
        TurnLog log;
        Holder above{&mutex, &queue, &log, 0, false};
        Holder below{&mutex, &queue, &log, 1, true};
        OSThread threads[2];
        ASSERT_TRUE(OSCreateThread(&threads[0], &HoldMutex, &above, nullptr, 0, 10, OS_THREAD_ATTR_DETACH));
        ASSERT_TRUE(OSCreateThread(&threads[1], &HoldMutex, &below, nullptr, 0, 20, OS_THREAD_ATTR_DETACH));
        OSResumeThread(&threads[1]);
        OSResumeThread(&threads[0]);
        Host::SettleThreads();
        OSWakeupThread(&queue);
        Host::SettleThreads();
        EXPECT_EQ(log.Turns(), (std::vector<int>{1, 0}));
        EXPECT_TRUE(OSIsThreadTerminated(&threads[0]));
        EXPECT_TRUE(OSIsThreadTerminated(&threads[1]));
    }
    {
        Spinner spinner;
        OSInitMessageQueue(&spinner.work, spinner.slots.data(), 1);
        OSThread threads[2];
        ASSERT_TRUE(
            OSCreateThread(&threads[0], &SendAndYieldUntilDone, &spinner, nullptr, 0, 10, OS_THREAD_ATTR_DETACH));
        ASSERT_TRUE(OSCreateThread(&threads[1], &SetDone, &spinner, nullptr, 0, 20, OS_THREAD_ATTR_DETACH));
        OSResumeThread(&threads[1]);
        OSResumeThread(&threads[0]);
        Host::SettleThreads();
        EXPECT_TRUE(spinner.done);
        EXPECT_TRUE(OSIsThreadTerminated(&threads[0]));
    }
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
