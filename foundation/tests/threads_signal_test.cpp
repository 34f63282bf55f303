/*
 * Checks that sets made before a wait are not counted up: two in a row let a single wait through.
 * A thread waits twice and counts each return, which tells the test where it is blocked.
 */
#include "foundation/threads/thread.h"
#include "foundation/threads/thread_signal.h"
#include "platform/os/os_thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace threads_signal_test {

struct Waiter {
    SIGNAL* signal;
    std::atomic<int> released{0};
};

int WaitTwice(void* argument) {
    auto* waiter = static_cast<Waiter*>(argument);
    for (int i = 0; i < 2; ++i) {
        SIGNAL_wait(waiter->signal);
        ++waiter->released;
    }
    return 0;
}

TEST(Signal, RepeatedSetsBeforeAWaitCountOnce) {
    SIGNAL signal;
    SIGNAL_create(&signal);
    SIGNAL_set(&signal);
    SIGNAL_set(&signal);
    // The first wait uses up the stored set, so the count stops at 1 until the signal is set
    // again.
    Waiter waiter{&signal};
    THREAD thread;
    ASSERT_TRUE(THREAD_create(&thread, &WaitTwice, &waiter, nullptr, 0, 0));
    Host::SettleThreads();
    EXPECT_EQ(waiter.released, 1);  // the second wait blocks
    EXPECT_FALSE(THREAD_testexit(&thread));
    SIGNAL_set(&signal);
    Host::SettleThreads();
    EXPECT_EQ(waiter.released, 2);
    EXPECT_TRUE(THREAD_testexit(&thread));
    SIGNAL_destroy(&signal);
}

}  // namespace threads_signal_test
