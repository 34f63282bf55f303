#include "platform/os/os_alarm.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/os/os_interrupt_lock.h"
#include "platform/os/os_kernel.h"

namespace os_alarm {

namespace Kernel = Host::Kernel;
using Host::Clock;

// Guarded by the kernel lock.
struct AlarmState {
    OSAlarm* head = nullptr;  // set alarms, by firing time; equal times in the order they were set
    int handlersRunning = 0;
    bool threadStarted = false;
    bool seen = false;
    OSTime lastSeen = 0;
    Clock::Mode lastMode = Clock::Mode::Real;
    OSTime shifted = 0;  // every shift of the alarms so far, so that a firing that let go of the lock keeps up
    // While a Host::AdvanceTime waits for the threads to settle: the time its step goes to, and its thread.
    bool stepSettling = false;
    OSTime stepTarget = 0;
    const OSThread* stepper = nullptr;
};

AlarmState& Alarms() {
    static AlarmState* const state = new AlarmState;  // the alarm thread outlives static destruction
    return *state;
}

// The longest the alarm thread waits before it looks at the clock again: the clock may have been
// switched or stepped without a word to it.
constexpr auto kAlarmPoll = std::chrono::milliseconds(10);

// Alarms keep the time they have left when the clock changes mode or goes back. Returns the time the
// alarms now count from: a time read apart from this, while another thread switches clocks, may be the
// other clock's, and an alarm compared with it fires early or, periodic, once for every period between.
OSTime SyncEpoch() {
    AlarmState& s = Alarms();
    const Clock::Reading now = Clock::Read();
    if (s.seen && now.mode != s.lastMode && now.mode == Clock::Mode::Real) {
        Kernel::LetThreadsGo();
    }
    if (s.seen && (now.mode != s.lastMode || now.time < s.lastSeen)) {
        const OSTime shift = now.time - s.lastSeen;
        for (OSAlarm* a = s.head; a != nullptr; a = a->next) {
            a->fire += shift;
            a->start += shift;
        }
        s.shifted += shift;
    }
    s.seen = true;
    s.lastSeen = now.time;
    s.lastMode = now.mode;
    return now.time;
}

void SetSimulatedTime(OSTime time) {
    Clock::SetSimulated(time);
    Alarms().lastSeen = time;
}

bool IsSet(const OSAlarm* alarm) {
    for (const OSAlarm* a = Alarms().head; a != nullptr; a = a->next) {
        if (a == alarm) {
            return true;
        }
    }
    return false;
}

void Insert(OSAlarm* alarm) {
    AlarmState& s = Alarms();
    OSAlarm* prev = nullptr;
    OSAlarm* at = s.head;
    while (at != nullptr && at->fire <= alarm->fire) {
        prev = at;
        at = at->next;
    }
    alarm->prev = prev;
    alarm->next = at;
    if (at != nullptr) {
        at->prev = alarm;
    }
    if (prev != nullptr) {
        prev->next = alarm;
    } else {
        s.head = alarm;
    }
}

void Remove(OSAlarm* alarm) {
    AlarmState& s = Alarms();
    if (alarm->prev != nullptr) {
        alarm->prev->next = alarm->next;
    } else {
        s.head = alarm->next;
    }
    if (alarm->next != nullptr) {
        alarm->next->prev = alarm->prev;
    }
    alarm->next = nullptr;
    alarm->prev = nullptr;
}

void RemoveIfSet(OSAlarm* alarm) {
    if (IsSet(alarm)) {
        Remove(alarm);
    }
}

bool IsDue() {
    const OSTime now = SyncEpoch();
    const OSAlarm* head = Alarms().head;
    return head != nullptr && head->fire <= now;
}

// Fires every due alarm, in order, as one interrupt would. The interrupt lock and the kernel lock are
// held; the kernel lock is let go while a handler runs, and the threads the handlers wake wait for the
// last of them (Kernel::MayRun), so that they take the processor by priority, not by when each was woken.
bool FireDue(Kernel::UniqueLock& lock) {
    AlarmState& s = Alarms();
    if (!IsDue()) {
        return false;
    }
    // Those due when the interrupt came: with the real clock, a slow handler must not keep it going. While
    // a handler runs another thread may shift the alarms to another clock; that time moves with them.
    const OSTime now = SyncEpoch();
    const OSTime shiftedBefore = s.shifted;
    ++s.handlersRunning;
    while (s.head != nullptr && s.head->fire <= now + (s.shifted - shiftedBefore)) {
        OSAlarm* alarm = s.head;
        Remove(alarm);
        if (alarm->period > 0) {
            alarm->fire += alarm->period;
            Insert(alarm);
        }
        const OSAlarmHandler handler = alarm->handler;
        lock.unlock();
        if (handler != nullptr) {
            handler(alarm, nullptr);  // the handler may cancel, set again or free its alarm
        }
        lock.lock();
    }
    --s.handlersRunning;
    Kernel::WakeAll();
    return true;
}

// Every thread is at rest and the clock's next move fires an alarm: within the step a settling
// Host::AdvanceTime makes, or, when every thread waits, the jump to the next alarm.
bool ShouldFireNextAlarm() {
    const AlarmState& s = Alarms();
    if (!Clock::IsSimulated() || s.head == nullptr || s.handlersRunning != 0 || IsDue()) {
        return false;
    }
    if (s.stepSettling) {
        return s.head->fire <= s.stepTarget && Kernel::ThreadsAtRest(s.stepper);
    }
    return Kernel::ThreadsAtRest(nullptr);
}

// Nothing can happen before the next alarm unless time moves.
bool ShouldJumpToNextAlarm() {
    const AlarmState& s = Alarms();
    return Clock::IsSimulated() && s.head != nullptr && s.handlersRunning == 0 && !IsDue() &&
           Kernel::ThreadsAtRest(nullptr);
}

void AlarmThreadMain() {
    AlarmState& s = Alarms();
    std::unique_lock lock(Kernel::Lock());
    for (;;) {
        SyncEpoch();
        if (IsDue() || ShouldJumpToNextAlarm()) {
            lock.unlock();
            std::unique_lock interrupts(Host::InterruptLock());
            lock.lock();
            SyncEpoch();
            if (ShouldJumpToNextAlarm()) {
                SetSimulatedTime(s.head->fire);
            }
            FireDue(lock);
            interrupts.unlock();  // first: the woken threads find both locks free (Kernel::FireFromRest)
            continue;
        }
        // Woken only by a change that gives it work (none while handlers fire: that firing takes all that
        // is due), or by an alarm set to fire before the one it waits for on the real clock (on the
        // simulated clock it looks at the time at every poll).
        const OSAlarm* const first = s.head;
        const OSTime firstFire = first != nullptr ? first->fire : 0;
        const auto work = [first, firstFire, &s] {
            const bool sooner =
                s.head != nullptr && (first == nullptr || (!Clock::IsSimulated() && s.head->fire < firstFire));
            return s.handlersRunning == 0 && (sooner || IsDue() || ShouldJumpToNextAlarm());
        };
        if (first == nullptr) {
            Kernel::WaitUntil(lock, work);
            continue;
        }
        auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(kAlarmPoll);
        if (!Clock::IsSimulated()) {
            // An alarm already due (however long ago) waits 0, never a negative time whose conversion overflows.
            const OSTime now = SyncEpoch();  // before the head's time, which it may shift
            const OSTime left = std::clamp<OSTime>(s.head->fire - now, 0, OSMillisecondsToTicks(10));
            wait = std::chrono::nanoseconds(left * 1000000000 / kOSTimerClock);
        }
        Kernel::WaitUntil(lock, work, wait);
    }
}

void StartAlarmThread() {
    AlarmState& s = Alarms();
    if (!s.threadStarted) {
        s.threadStarted = true;
        std::thread thread(&AlarmThreadMain);
        pthread_setname_np(thread.native_handle(), "os-alarm");  // named for a look at its wake-ups in /proc
        thread.detach();
    }
}

void Arm(OSAlarm* alarm) {
    Insert(alarm);
    StartAlarmThread();
    Kernel::WakeAll();
}

}  // namespace os_alarm

void OSCreateAlarm(OSAlarm* alarm) {
    std::lock_guard interrupts(Host::InterruptLock());
    std::lock_guard lock(Host::Kernel::Lock());
    os_alarm::RemoveIfSet(alarm);
    *alarm = OSAlarm{};
}

void OSSetAlarm(OSAlarm* alarm, OSTime ticks, OSAlarmHandler handler) {
    std::lock_guard interrupts(Host::InterruptLock());
    std::lock_guard lock(Host::Kernel::Lock());
    const OSTime now = os_alarm::SyncEpoch();
    os_alarm::RemoveIfSet(alarm);
    alarm->handler = handler;
    alarm->period = 0;
    alarm->start = 0;
    alarm->fire = now + ticks;
    os_alarm::Arm(alarm);
}

void OSSetPeriodicAlarm(OSAlarm* alarm, OSTime start, OSTime period, OSAlarmHandler handler) {
    if (period <= 0) {
        return;
    }
    std::lock_guard interrupts(Host::InterruptLock());
    std::lock_guard lock(Host::Kernel::Lock());
    const OSTime now = os_alarm::SyncEpoch();
    os_alarm::RemoveIfSet(alarm);
    alarm->handler = handler;
    alarm->period = period;
    alarm->start = start;
    alarm->fire = start > now ? start : start + period * ((now - start) / period + 1);
    os_alarm::Arm(alarm);
}

void OSCancelAlarm(OSAlarm* alarm) {
    std::lock_guard interrupts(Host::InterruptLock());
    std::lock_guard lock(Host::Kernel::Lock());
    os_alarm::RemoveIfSet(alarm);
    Host::Kernel::WakeAll();
}

void OSSetAlarmUserData(OSAlarm* alarm, void* data) {
    alarm->userData = data;
}

void* OSGetAlarmUserData(const OSAlarm* alarm) {
    return alarm->userData;
}

namespace Host {

bool Host::Kernel::AlarmsAtRest() {
    return os_alarm::Alarms().handlersRunning == 0 && !os_alarm::IsDue();
}

bool Host::Kernel::AlarmsFiring() {
    return os_alarm::Alarms().handlersRunning > 0;
}

void Host::Kernel::FireFromRest(UniqueLock& lock) {
    if (!os_alarm::ShouldFireNextAlarm() || InterruptMutex::HeldHere()) {
        return;
    }
    os_alarm::AlarmState& s = os_alarm::Alarms();
    lock.unlock();
    std::unique_lock interrupts(InterruptLock());
    lock.lock();
    // Again once the locks are held: another thread may have moved the clock meanwhile. Handlers that wake
    // nobody leave every thread at rest, and the clock moves on to the next alarm.
    while (os_alarm::ShouldFireNextAlarm()) {
        os_alarm::SetSimulatedTime(s.head->fire);
        os_alarm::FireDue(lock);
    }
    // Let go of first (the locks are taken in the other order; let go of in any), so that the threads the
    // alarms woke, woken as the kernel lock is let go, find both free.
    interrupts.unlock();
}

void AdvanceTime(OSTime ticks) {
    if (!Host::Clock::IsSimulated() || ticks <= 0) {
        return;
    }
    os_alarm::AlarmState& s = os_alarm::Alarms();
    std::unique_lock lock(Host::Kernel::Lock());
    const OSTime target = os_alarm::SyncEpoch() + ticks;
    Host::Kernel::KeepOnSteppersProcessor();
    for (;;) {
        // Meanwhile the thread whose rest settles the others fires the next alarm of the step itself
        // (Kernel::FireFromRest), so that this thread is woken only once the step is done.
        s.stepSettling = true;
        s.stepTarget = target;
        s.stepper = Host::Kernel::CurrentHost().record;
        Host::Kernel::Settle(lock);
        s.stepSettling = false;
        lock.unlock();
        bool fired = false;
        {
            std::unique_lock interrupts(InterruptLock());
            lock.lock();
            const OSTime now = os_alarm::SyncEpoch();
            if (s.head != nullptr && s.head->fire <= target) {
                if (s.head->fire > now) {
                    os_alarm::SetSimulatedTime(s.head->fire);
                }
                fired = os_alarm::FireDue(lock);
            } else if (now < target) {
                os_alarm::SetSimulatedTime(target);
            }
            interrupts.unlock();  // first: the woken threads find both locks free (Kernel::FireFromRest)
        }
        if (!fired) {
            break;
        }
    }
    Host::Kernel::Settle(lock);
}

}  // namespace Host
