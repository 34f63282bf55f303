/*
 * Tests when alarms fire and what they leave behind. Most tests take the simulated clock, which
 * starts at 0, so the expected values are absolute ticks; they step it with Host::AdvanceTime, and
 * the handlers find their test data through the alarm's user data. Two tests use the real clock
 * instead: one waits for an alarm to fire without any stepping, the other flips the clocks from a
 * second thread.
 */
#include "platform/os/os_alarm.h"
#include "platform/os/os_message_queue.h"
#include "platform/os/os_time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace alarm_test {

// Handlers record the time they fire at; the recorder hangs off the alarm's user data.
struct Recorder {
    OSAlarm alarm;
    std::vector<OSTime> firedAt;
    // 0 leaves the alarm running.
    int cancelAfter = 0;  // a periodic alarm cancels itself after this many firings
};

void Record(OSAlarm* alarm, OSContext*) {
    auto* recorder = static_cast<Recorder*>(OSGetAlarmUserData(alarm));
    // While a handler runs, the simulated clock stands at the alarm's own time, not at the end of
    // the step: an alarm set for 40 records 40 during a step of 99.
    recorder->firedAt.push_back(OSGetTime());
    if (recorder->cancelAfter != 0 && static_cast<int>(recorder->firedAt.size()) == recorder->cancelAfter) {
        OSCancelAlarm(alarm);
    }
}

// Creates the alarm without setting it. The alarm keeps the recorder's address, so the recorder
// must not move or go away while the alarm is set.
void Prepare(Recorder& recorder) {
    OSCreateAlarm(&recorder.alarm);
    OSSetAlarmUserData(&recorder.alarm, &recorder);
}

TEST(Alarm, OneShotFiresWhenTheClockReachesIt) {
    Host::ScopedSimulatedClock simulated;
    Recorder a;
    Recorder b;
    Recorder cancelled;
    Prepare(a);
    Prepare(b);
    Prepare(cancelled);
    OSSetAlarm(&a.alarm, 100, &Record);
    OSSetAlarm(&b.alarm, 40, &Record);
    OSSetAlarm(&cancelled.alarm, 50, &Record);
    OSCancelAlarm(&cancelled.alarm);
    // Stops one tick short of a's time: b (40) has fired, a (100) has not, and the cancelled
    // alarm's time (50) has gone by.
    Host::AdvanceTime(99);
    EXPECT_EQ(b.firedAt, std::vector<OSTime>{40});
    EXPECT_TRUE(a.firedAt.empty());
    Host::AdvanceTime(1);
    EXPECT_EQ(a.firedAt, std::vector<OSTime>{100});
    Host::AdvanceTime(1000);
    EXPECT_EQ(a.firedAt.size(), 1u);
    EXPECT_TRUE(cancelled.firedAt.empty());
}

TEST(Alarm, PeriodicFiresOnItsGridUntilCancelled) {
    Host::ScopedSimulatedClock simulated;
    Recorder future;
    Prepare(future);
    // The grid is 50, 150, 250, 350, 450; a step to 400 covers the first four.
    OSSetPeriodicAlarm(&future.alarm, 50, 100, &Record);
    Host::AdvanceTime(400);
    EXPECT_EQ(future.firedAt, (std::vector<OSTime>{50, 150, 250, 350}));
    // Still periodic, it would go on firing during the steps below.
    OSCancelAlarm(&future.alarm);

    // A start already past: the first firing is the next point of the grid after now.
    Recorder past;
    Prepare(past);
    past.cancelAfter = 3;
    // The grid is 0, 300, 600 and so on, so the first point after 400 is 600. The third firing, at
    // 1200, cancels the alarm from inside its own handler, although the step runs on to 10400.
    OSSetPeriodicAlarm(&past.alarm, 0, 300, &Record);  // now is 400
    Host::AdvanceTime(10000);
    EXPECT_EQ(past.firedAt, (std::vector<OSTime>{600, 900, 1200}));

    Recorder none;
    Prepare(none);
    OSSetPeriodicAlarm(&none.alarm, 0, 0, &Record);  // no period: nothing is set
    Host::AdvanceTime(1000);
    EXPECT_TRUE(none.firedAt.empty());
}

TEST(Alarm, EqualTimesFireInTheOrderSet) {
    Host::ScopedSimulatedClock simulated;
    std::vector<int> order;
    struct Tagged {
        OSAlarm alarm;
        std::vector<int>* order;
        int tag;
    };
    Tagged first{{}, &order, 1};
    Tagged second{{}, &order, 2};
    // Created in the reverse of the order they are set in, so that going by creation would give 2,
    // 1 and fail the test.
    for (Tagged* t : {&second, &first}) {
        OSCreateAlarm(&t->alarm);
        OSSetAlarmUserData(&t->alarm, t);
    }
    const OSAlarmHandler push = [](OSAlarm* alarm, OSContext*) {
        auto* t = static_cast<Tagged*>(OSGetAlarmUserData(alarm));
        t->order->push_back(t->tag);
    };
    OSSetAlarm(&first.alarm, 10, push);
    OSSetAlarm(&second.alarm, 10, push);
    Host::AdvanceTime(10);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(Alarm, KeepsItsTimeLeftWhenTheClockIsSetBack) {
    Host::ScopedSimulatedClock simulated;
    Recorder recorder;
    Prepare(recorder);
    OSSetAlarm(&recorder.alarm, 100, &Record);
    Host::AdvanceTime(40);
    // 40 of the 100 ticks have passed, so 60 are left. Counted from the new time 0, the alarm is
    // due at 60, not at 100.
    Host::Clock::SetSimulated(0);
    Host::AdvanceTime(59);
    EXPECT_TRUE(recorder.firedAt.empty());
    Host::AdvanceTime(1);
    EXPECT_EQ(recorder.firedAt, std::vector<OSTime>{60});
}

TEST(Alarm, FiresFromItsOwnThreadOnTheRealClock) {
    Host::Clock::SetMode(Host::Clock::Mode::Real);
    OSMessage slot;
    OSMessageQueue queue;
    OSInitMessageQueue(&queue, &slot, 1);
    OSAlarm alarm;
    OSCreateAlarm(&alarm);
    OSSetAlarmUserData(&alarm, &queue);
    OSSetAlarm(&alarm, 0, [](OSAlarm* a, OSContext*) {
        OSSendMessage(static_cast<OSMessageQueue*>(OSGetAlarmUserData(a)), nullptr, OS_MESSAGE_NOBLOCK);
    });
    // Nothing steps the clock here, so the message can come only from the alarm firing by itself;
    // if it did not, this call would go on blocking.
    EXPECT_TRUE(OSReceiveMessage(&queue, nullptr, OS_MESSAGE_BLOCK));
}

// Tests flip between the clocks while the alarm thread looks at the time: an alarm set on the real clock
// must neither fire early nor be carried into the simulated clock's count, however the flips fall.
TEST(Alarm, KeepsItsTimeWhileTheClockFlipsBetweenRealAndSimulated) {
    Host::Clock::SetMode(Host::Clock::Mode::Real);
    Recorder later;
    Recorder other;
    Prepare(later);
    Prepare(other);
    // An hour ahead, far longer than the test runs, so any firing is a wrong one.
    OSSetAlarm(&later.alarm, OSMillisecondsToTicks(3600 * 1000), &Record);
    std::atomic<bool> done{false};
    std::thread flipper([&done] {
        // Each round ends on the real clock, so the process is back on it once the thread is
        // joined.
        while (!done) {
            Host::Clock::SetMode(Host::Clock::Mode::Simulated);
            Host::Clock::SetMode(Host::Clock::Mode::Real);
        }
    });
    for (int i = 0; i < 300000; ++i) {
        OSSetAlarm(&other.alarm, OSMillisecondsToTicks(3600 * 1000), &Record);  // looks at the time
    }
    done = true;
    flipper.join();
    // Both alarms are still an hour from firing and point at local recorders, so they are
    // cancelled before those go out of scope.
    OSCancelAlarm(&other.alarm);
    OSCancelAlarm(&later.alarm);
    EXPECT_TRUE(later.firedAt.empty());
    EXPECT_TRUE(other.firedAt.empty());
}

}  // namespace alarm_test
