// The one lock behind every operating-system wait (platform-internal).
//
// Threads, message queues and alarms share one lock, as the console's calls share one processor. Every
// change a wait may depend on is announced with WakeAll, which looks at each wait for it and wakes only
// those it lets go on: each wake-up is a host context switch, and headless runs make thousands a second.
// The wake-ups are made as the lock is let go, not while it is held, so that a woken thread does not at
// once sleep again on the lock its waker still holds.
// Lock order: the interrupt lock (os_interrupt_lock.h) before the kernel lock, never the reverse.
#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/os/os_thread.h"

namespace Host {

// Where a thread sleeps in the kernel's waits (defined with the kernel).
struct Parker;

// What the host keeps for one thread beside its record; it outlives the record's use.
struct HostThread {
    OSThread* record = nullptr;  // the live record; null once the record has ended
    bool cancelled = false;
    bool created = false;  // started by OSCreateThread
    int hostId = 0;        // the host's id of a created thread once it runs (guarded by the kernel lock)

    // While it waits in Kernel::WaitOrCancel (guarded by the kernel lock): what it waits for, and where it
    // sleeps, so that a change wakes only the waiters it lets go on rather than all of them.
    Parker* waitParker = nullptr;
    bool (*waitPredicate)(const void* object) = nullptr;
    const void* waitObject = nullptr;
    OSThread* waitRecord = nullptr;
    bool waitMasksInterrupts = false;
    HostThread* nextWaiter = nullptr;
    HostThread* prevWaiter = nullptr;
};

namespace Kernel {

// The kernel's lock: a mutex that makes the wake-ups decided while it was held once it is let go.
class Mutex {
public:
    void lock();
    void unlock();
    [[nodiscard]] bool try_lock();
    // Lock held: wakes the parker's thread once the lock is let go.
    void WakeOnUnlock(Parker& parker);

private:
    std::mutex mMutex;
    Parker* mPending = nullptr;  // parkers to wake, linked through themselves
};

using UniqueLock = std::unique_lock<Mutex>;

[[nodiscard]] Mutex& Lock();
// Call after any change a wait may depend on, with the lock held. Wakes the waits of WaitUntil whose
// condition holds now, and those threads in WaitOrCancel that may go on now.
void WakeAll();

using Predicate = bool (*)(const void* object);

// Blocks (lock held) until ready(object) holds after a WakeAll, or the timeout passes when there is one.
// Whether it holds on return. For the host's own waits: settling, hand-overs, the alarm thread.
bool WaitUntil(UniqueLock& lock, Predicate ready, const void* object,
               std::optional<std::chrono::nanoseconds> timeout = std::nullopt);
// As above, for a callable; it is called (lock held) from the threads that change what it reads.
template <class Ready>
bool WaitUntil(UniqueLock& lock, const Ready& ready,
               std::optional<std::chrono::nanoseconds> timeout = std::nullopt) {
    return WaitUntil(
        lock, [](const void* object) { return (*static_cast<const Ready*>(object))(); }, &ready, timeout);
}

// Blocks the calling thread until predicate(object) holds; meanwhile the thread is WAITING and counts
// as at rest while the predicate is false. False when the thread was cancelled: its record has then
// ended and must not be touched.
[[nodiscard]] bool WaitOrCancel(UniqueLock& lock, Predicate predicate, const void* object);
// As above; a cancelled thread parks for good.
void Wait(UniqueLock& lock, Predicate predicate, const void* object);
// Parks the calling thread for good when it has been cancelled.
void TestCancel(UniqueLock& lock);

[[nodiscard]] HostThread& CurrentHost();
// Makes `host` the calling thread's (the first thing a created thread does).
void SetCurrentHost(HostThread* host);

// The list of threads that count for rest (lock held).
void Link(OSThread* thread);
void Unlink(OSThread* thread);
[[nodiscard]] bool IsLive(const OSThread* thread);
// Marks a record ended: unlinked, EXITED when detached or MORIBUND, cut from its host thread.
void EndRecord(OSThread* thread, void* exitValue);
// Parks the calling thread for good, releasing the lock.
[[noreturn]] void ParkForGood(UniqueLock& lock);

// Every live thread but `except` waits for something that has not happened, or waits to be resumed.
[[nodiscard]] bool ThreadsAtRest(const OSThread* except);
// Waits (lock held) until the other threads and the alarms are at rest.
void Settle(UniqueLock& lock);

// With the simulated clock, after a change that may wake threads (lock held, WakeAll done): the threads
// whose priority is above the caller's run until they rest before the caller goes on, as they would take
// the console's one processor from it. Without this, how far such a thread got before the caller looked
// at its work would depend on the host's scheduling, and a headless run would not replay. Nothing when
// the caller masks interrupts or is not an operating-system thread.
void RunThreadsAbove(UniqueLock& lock);

// With the simulated clock, the console's hand-over for a woken thread (lock held): whether `self`, whose
// wait is over, may go on. It may not while an alarm handler runs (the alarms due together all fire
// first), while a thread above it is running or ready, while a thread of its priority is running, or
// while one of its priority created before it is ready. Threads at rest or handed over never hold it.
[[nodiscard]] bool MayRun(const OSThread* self);
// Whether woken threads take turns by priority now (simulated clock, an operating-system thread that does
// not mask interrupts).
[[nodiscard]] bool HandsOver(const OSThread* self);
// As HandsOver, for a thread that masks interrupts or not (another thread's wait is judged from here).
[[nodiscard]] bool HandsOver(const OSThread* self, bool masksInterrupts);
// Whether a thread waiting in WaitOrCancel would go on now (lock held): it was cancelled, or its wait
// is over and, where woken threads take turns, it may run.
[[nodiscard]] bool MayGoOn(const HostThread& waiter);
// Marks the calling thread as having given the processor away (or taken it back), for a wait the kernel
// does not see, such as a contended mutex. Takes the lock.
void SetHandedOver(bool handedOver);
// When woken threads take turns (lock held): the caller gives the processor away until every other
// thread rests or has handed over too. False, doing nothing, when they do not.
[[nodiscard]] bool YieldToOthers(UniqueLock& lock);
// With the simulated clock only one thread runs at a time, the others waiting for the hand-over, so the
// created threads are kept on the processor of the thread that steps the clock: a hand-over is then a
// switch on one processor, not a wake-up sent to another, which costs the host several times as much.
// The stepping thread itself stays free, so that the drawing threads it starts may use every processor.
// Lock held: Keep as each step begins (it follows the stepping thread when it has moved), LetGo when
// the clock is real again.
void KeepOnSteppersProcessor();
void LetThreadsGo();
// Lock held: a created thread, as it starts, joins the others on their processor.
void JoinKeptThreads(HostThread& self);

// The order of a new thread among threads of its priority.
[[nodiscard]] std::uint32_t NextOrder();

// Defined with the alarms (lock held): no alarm handler runs and none is due.
[[nodiscard]] bool AlarmsAtRest();
// Defined with the alarms (lock held): alarms due together are firing.
[[nodiscard]] bool AlarmsFiring();
// Defined with the alarms. With the simulated clock, for a thread coming to rest (lock held, its record
// WAITING): when its rest leaves every thread at rest and the clock's next move fires an alarm (within the
// step of a settling Host::AdvanceTime, or the jump when every thread waits), moves the clock and fires the
// alarm here, as the console's interrupt comes on whichever thread runs. The stepping thread or the alarm
// thread would otherwise be woken to do it, and each wake-up is a host context switch. Lets go of the lock
// meanwhile.
void FireFromRest(UniqueLock& lock);

}  // namespace Kernel
}  // namespace Host
