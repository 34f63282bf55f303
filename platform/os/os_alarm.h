// Alarms: handlers called at a time of the time base, once or periodically. The record belongs to
// the caller and must stay in place while the alarm is set.
//
// Handlers run as the console runs them, in interrupt context: with interrupts masked (the interrupt
// lock held), one at a time, on a host thread of their own (the alarm thread) or on the thread that
// steps the simulated clock. They should only post messages or wake threads.
//
// Real clock: the alarm thread fires each alarm when its time has come.
// Simulated clock: an alarm fires when the clock is stepped past it with Host::AdvanceTime, which
// fires the alarms in time order with the clock set to their time, all those due at one time together,
// and lets the threads settle after each time (os_thread.h); or when every operating-system thread waits, in which case
// the clock moves to the next alarm by itself. Either way the thread whose rest settles the others moves the clock and
// fires the alarms, as the console's interrupt comes on whichever thread runs (the alarm thread too may make the jump). A bare Host::Clock::Advance also lets due alarms fire, but
// later, all at the new time, from the alarm thread, and a thread they wake that is not above the stepping thread
// runs only once the stepping thread waits. When the clock is switched between real and simulated, or set
// back, alarms keep the time they had left to run.
#pragma once
#include <cstdint>

#include "platform/os/os_time.h"
#include "platform/os/os_types.h"

struct OSContext;  // the interrupted processor state; always null on the host
struct OSAlarm;

using OSAlarmHandler = void (*)(OSAlarm* alarm, OSContext* context);

struct OSAlarm {
    OSAlarmHandler handler;
    OSTime fire;    // when it next fires
    OSTime period;  // 0 for a one-shot alarm
    OSTime start;
    void* userData;
    OSAlarm* next;
    OSAlarm* prev;
};

// Makes the record ready for use (an alarm that was still set is cancelled).
void OSCreateAlarm(OSAlarm* alarm);
// Fires once, `ticks` time-base ticks from now. Setting an alarm that is already set moves it.
void OSSetAlarm(OSAlarm* alarm, OSTime ticks, OSAlarmHandler handler);
// Fires at start + k * period for k = 0, 1, ...; when `start` is not in the future, the first firing
// is the first of those times after now. A period that is not positive sets nothing.
void OSSetPeriodicAlarm(OSAlarm* alarm, OSTime start, OSTime period, OSAlarmHandler handler);
// On return the alarm will not fire and its handler is not running.
void OSCancelAlarm(OSAlarm* alarm);
void OSSetAlarmUserData(OSAlarm* alarm, void* data);
[[nodiscard]] void* OSGetAlarmUserData(const OSAlarm* alarm);

namespace Host {

// Steps the simulated clock by `ticks`, firing the alarms on the way (see above), and returns once
// the threads have settled. Nothing in real mode.
void AdvanceTime(OSTime ticks);
inline void AdvanceTimeMilliseconds(std::int64_t ms) {
    AdvanceTime(OSMillisecondsToTicks(ms));
}

}  // namespace Host
