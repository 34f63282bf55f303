/*
 * Checks the timer service, the tasks driven by its ticks, and the table of exit functions. All
 * three keep process-wide state, so the fixtures start the service when needed and the tests put
 * back or remove what they changed. Time is simulated: at 100 ticks a second, advancing by 10 ms
 * produces one tick, and the expected counts and latenesses follow from that.
 */
#include "foundation/threads/sync_task.h"
#include "foundation/threads/system_exit.h"
#include "foundation/threads/thread.h"
#include "foundation/threads/timer.h"
#include "platform/os/os_alarm.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace threads_timer_test {

// The timer service is one per process: each test starts it if no earlier test has.
class TimerService : public ::testing::Test {
protected:
    void SetUp() override {
        THREAD_init();
        ASSERT_EQ(TIMER_init(0), 100);
        Host::SettleThreads();
    }
    // As a member it exists before SetUp starts the service and lasts until after TearDown.
    Host::ScopedSimulatedClock mSimulated;
};

TEST_F(TimerService, CountsOneHundredTicksASecond) {
    EXPECT_EQ(TIMER_init(50), 100);  // running: nothing changes
    EXPECT_EQ(TIMER_getfrequency(), 100);
    EXPECT_EQ(SystemTimer::TimerAlarm.period, 607500);  // (1.0f / 100) * 60750000, truncated
    EXPECT_EQ(SystemTimer::TimesInited, 1);
    const std::int32_t ticks = TIMER_gettick();
    const std::int32_t libticks = SystemTimer::libticks;
    // A tick takes 10 ms, so 50 ms give 5; advancing by one alarm period then adds exactly one
    // more.
    Host::AdvanceTimeMilliseconds(50);
    EXPECT_EQ(TIMER_gettick() - ticks, 5);
    EXPECT_EQ(SystemTimer::libticks - libticks, 5);
    Host::AdvanceTime(SystemTimer::TimerAlarm.period);
    EXPECT_EQ(TIMER_gettick() - ticks, 6);

    // However often the service was started, its restore function may appear only once in the exit
    // table.
    int registered = 0;
    for (const SYSTEMEXITFN function : SystemExit::exitfunctions) {
        registered += function == &TIMER_restore ? 1 : 0;
    }
    EXPECT_EQ(registered, 1);
}

TEST_F(TimerService, TheLastKillEndsTheThreadAndInitStartsItAgain) {
    // The service is already running, so this only raises the start count to 2, and two steps back
    // are needed to end the thread.
    ttInit();
    EXPECT_EQ(SystemTimer::TimesInited, 2);
    TIMER_restore();  // takes back one start: the thread runs on, without its alarm
    EXPECT_EQ(SystemTimer::bIsTimerInited, 0);
    EXPECT_EQ(SystemTimer::TimesInited, 1);
    Host::SettleThreads();
    EXPECT_FALSE(THREAD_testexit(&SystemTimer::TimerThread));
    const std::int32_t ticks = TIMER_gettick();
    Host::AdvanceTimeMilliseconds(50);
    EXPECT_EQ(TIMER_gettick(), ticks);

    ttKill();
    Host::SettleThreads();
    EXPECT_TRUE(THREAD_testexit(&SystemTimer::TimerThread));
    TIMER_restore();  // not running: nothing
    EXPECT_EQ(SystemTimer::TimesInited, 0);

    // Leaves the service running with a count of 1, as the other tests expect to find it.
    EXPECT_EQ(TIMER_init(0), 100);
    Host::SettleThreads();
    EXPECT_EQ(SystemTimer::TimesInited, 1);
    Host::AdvanceTimeMilliseconds(30);
    // Compared with the value read before the stop: the tick count goes on from there and is not
    // reset.
    EXPECT_EQ(TIMER_gettick() - ticks, 3);
}

using Runs = std::vector<std::pair<void*, std::int32_t>>;  // argument and lateness of each run
// Task callbacks are plain functions, so they reach the current test's record through this
// pointer. It is null outside the SyncTasks tests.
Runs* gRuns = nullptr;

// Each N is a separate function, and the task table tells its entries apart by callback address.
template <int N>
void Task(void* argument, std::int32_t lateness) {
    gRuns->emplace_back(argument, lateness);
}

class SyncTasks : public TimerService {
protected:
    void SetUp() override {
        TimerService::SetUp();
        gRuns = &mRuns;
    }
    // The task table outlives the test. A task left in it would later write through a null gRuns,
    // so the removal comes before the pointer is cleared.
    void TearDown() override {
        SYNCTASK_del(&Task<0>);
        SYNCTASK_del(&Task<1>);
        gRuns = nullptr;
    }
    Runs mRuns;
    int mA = 0;
    int mB = 0;
};

TEST_F(SyncTasks, RunOnTheMainThreadAtMostOncePerTick) {
    // With T as the tick of the add, the task runs at T and is then due at T+1, so the second call
    // does nothing. It runs on time at T+1 and is due at T+2; the next call comes at T+4, hence a
    // lateness of 2 and a single run for the missed ticks.
    SYNCTASK_add(&Task<0>, 1, 0, &mA);
    SYNCTASK_run();
    SYNCTASK_run();
    EXPECT_EQ(mRuns, (Runs{{&mA, 0}}));
    Host::AdvanceTimeMilliseconds(10);
    SYNCTASK_run();
    Host::AdvanceTimeMilliseconds(30);
    SYNCTASK_run();
    SYNCTASK_run();
    EXPECT_EQ(mRuns, (Runs{{&mA, 0}, {&mA, 0}, {&mA, 2}}));

    // Never on another thread.
    Host::AdvanceTimeMilliseconds(10);
    // The task is due again by now, so only the thread check keeps it from running here.
    THREAD other;
    ASSERT_TRUE(THREAD_create(
        &other, [](void*) { SYNCTASK_run(); return 0; }, nullptr, nullptr, 0, 0));
    THREAD_waitexit(&other, 0);
    EXPECT_EQ(mRuns.size(), 3u);

    SYNCTASK_del(&Task<0>);
    SYNCTASK_run();
    EXPECT_EQ(mRuns.size(), 3u);
}

TEST_F(SyncTasks, PeriodsAndDelays) {
    // A period of -1 is stored as 0, which leaves the task due again in the same tick; 0 is stored
    // as 1. Two ticks later the first task is 2 late and the second exactly on time, and the
    // repeated call runs only the first.
    SYNCTASK_add(&Task<0>, -1, 0, &mA);  // every run
    SYNCTASK_add(&Task<1>, 0, 2, &mB);   // every tick, from two ticks on
    SYNCTASK_run();
    SYNCTASK_run();
    EXPECT_EQ(mRuns, (Runs{{&mA, 0}, {&mA, 0}}));
    mRuns.clear();
    Host::AdvanceTimeMilliseconds(20);
    SYNCTASK_run();
    SYNCTASK_run();
    EXPECT_EQ(mRuns, (Runs{{&mA, 2}, {&mB, 0}, {&mA, 0}}));
}

TEST_F(SyncTasks, AddingTheSameCallbackAgainReArmsItsSlot) {
    SYNCTASK_add(&Task<0>, 10, 5, &mA);
    // Replaces period, delay and argument together: the delay of 5 is gone, so the task runs at
    // once with the new argument.
    SYNCTASK_add(&Task<0>, 2, 0, &mB);
    SYNCTASK_run();
    EXPECT_EQ(mRuns, (Runs{{&mB, 0}}));
    SYNCTASK_del(&Task<0>);
    Host::AdvanceTimeMilliseconds(100);
    SYNCTASK_run();
    EXPECT_EQ(mRuns.size(), 1u) << "no second slot held the callback";
}

int gNestedRuns = 0;

// A period of -1 keeps the task due during its own callback, so without the running mark the
// nested call would recurse without end.
TEST_F(SyncTasks, ATaskIsNotEnteredAgainFromItsOwnCallback) {
    gNestedRuns = 0;
    const SYNCTASKFN reentrant = [](void*, std::int32_t) {
        ++gNestedRuns;
        SYNCTASK_run();
    };
    SYNCTASK_add(reentrant, -1, 0, nullptr);
    SYNCTASK_run();
    EXPECT_EQ(gNestedRuns, 1);
    SYNCTASK_del(reentrant);
}

// The fold expression registers one task for each index in the sequence, in ascending order.
template <int... N>
void AddTasks(std::integer_sequence<int, N...>) {
    (SYNCTASK_add(&Task<N>, -1, 0, nullptr), ...);
}
template <int... N>
void DeleteTasks(std::integer_sequence<int, N...>) {
    (SYNCTASK_del(&Task<N>), ...);
}

// One task more than there are slots is added. All are due at once, so the number of runs equals
// the number of tasks that found a slot.
TEST_F(SyncTasks, ASeventeenthTaskIsRefused) {
    AddTasks(std::make_integer_sequence<int, kSyncTaskSlots + 1>());
    SYNCTASK_run();
    EXPECT_EQ(mRuns.size(), static_cast<std::size_t>(kSyncTaskSlots));
    // TearDown removes only the first two tasks, so the others have to go here.
    DeleteTasks(std::make_integer_sequence<int, kSyncTaskSlots + 1>());
}

int gExitCalls[3] = {};
template <int N>
void ExitFunction() {
    ++gExitCalls[N];
}

TEST(ExitFunctions, StoredOnceInTheFirstEmptySlotWhileThereIsRoom) {
    // The table may already hold the timer's restore function, so it is saved here and copied back
    // at the end.
    SYSTEMEXITFN saved[kExitFunctionSlots];
    std::copy(std::begin(SystemExit::exitfunctions), std::end(SystemExit::exitfunctions), saved);
    std::fill(std::begin(SystemExit::exitfunctions), std::end(SystemExit::exitfunctions), nullptr);

    const SYSTEMEXITFN first = &ExitFunction<1>;
    const SYSTEMEXITFN second = &ExitFunction<2>;
    // Slot 1 is taken in advance. The first function goes to slot 0 and its repeat is ignored; the
    // second is found in slot 1, so slot 2 stays empty.
    SystemExit::exitfunctions[1] = second;
    SYSTEM_addexit(first);
    SYSTEM_addexit(first);
    SYSTEM_addexit(second);
    EXPECT_EQ(SystemExit::exitfunctions[0], first);
    EXPECT_EQ(SystemExit::exitfunctions[2], nullptr);

    std::fill(std::begin(SystemExit::exitfunctions), std::end(SystemExit::exitfunctions), second);
    SYSTEM_addexit(first);  // full: ignored
    EXPECT_EQ(std::count(std::begin(SystemExit::exitfunctions), std::end(SystemExit::exitfunctions), first), 0);

    std::copy(std::begin(saved), std::end(saved), SystemExit::exitfunctions);
    EXPECT_NE(CPU_getinfo(), nullptr);
    EXPECT_EQ(CPU_getinfo()->words[0], 0u);
}

}  // namespace threads_timer_test
