/*
 * Each OSThread record is run by a detached pthread with a HostThread of its own, and the kernel
 * lock guards the state of both. A thread is created suspended and waits in HostThreadEntry until
 * OSResumeThread brings its count to zero. Waits name a predicate and an object, so code that
 * changes what a predicate reads does so under the lock and then calls WakeAll. Suspending or
 * cancelling another thread only marks it, unless it is already waiting when cancelled; a running
 * one goes on until it reaches a point that tests the mark.
 */
#include "platform/os/os_thread.h"

#include <pthread.h>
#include <sched.h>

#include <cstdio>

#include "platform/os/host_allocator.h"
#include "platform/os/os_alarm.h"
#include "platform/os/os_kernel.h"

namespace os_thread {

using Host::HostThread;
namespace Kernel = Host::Kernel;

// Also serves as a mark: IsThreadHeld compares waitSatisfied with this function's address to tell
// a suspended thread from one waiting for something else.
bool IsResumed(const void* object) {
    return static_cast<const OSThread*>(object)->suspendCount <= 0;
}

// Owns the HostThread once pthread_create has succeeded, and deletes it on both ways out.
void* HostThreadEntry(void* argument) {
    HostThread* self = static_cast<HostThread*>(argument);
    Kernel::SetCurrentHost(self);
    std::unique_lock lock(Kernel::Lock());
    Kernel::JoinKeptThreads(*self);
    OSThread* record = self->record;
    if (!Kernel::WaitOrCancel(lock, &IsResumed, record)) {
        // Cancelled before it ever ran: nothing of the caller's refers to this host thread.
        lock.unlock();
        delete self;
        return nullptr;
    }
    // Copied while the lock is held, since the thread's function runs without it.
    const OSThreadFunc function = record->entry;
    void* const parameter = record->parameter;
    lock.unlock();

    void* const result = function(parameter);

    lock.lock();
    // The lock was free while the function ran, so the record is looked up afresh and may be gone.
    if (self->record != nullptr) {
        Kernel::EndRecord(self->record, result);
    }
    lock.unlock();
    delete self;
    return nullptr;
}

bool IsValidPriority(std::int32_t priority) {
    return priority >= OS_PRIORITY_MIN && priority <= OS_PRIORITY_MAX;
}

// Named by priority, for a look at each thread's wake-ups in /proc or a profile.
void Name(pthread_t handle, std::int32_t priority) {
    // Linux allows 16 bytes with the null; "os-thread-p" takes 11, which leaves four for the
    // number.
    char name[16];
    std::snprintf(name, sizeof name, "os-thread-p%d", static_cast<int>(priority));
    pthread_setname_np(handle, name);
}

// Lives on the stack of OSSleepTicks, with the alarm's user data pointing back at it.
struct Sleeper {
    OSAlarm alarm;
    bool woken;
};

bool IsWoken(const void* object) {
    return static_cast<const Sleeper*>(object)->woken;
}

void WakeSleeper(OSAlarm* alarm, OSContext*) {
    std::lock_guard lock(Kernel::Lock());
    static_cast<Sleeper*>(OSGetAlarmUserData(alarm))->woken = true;
    Kernel::WakeAll();
}

}  // namespace os_thread

bool OSCreateThread(OSThread* thread, OSThreadFunc function, void* parameter, void* stackTop, std::uint32_t stackSize,
                    std::int32_t priority, std::uint16_t attributes) {
    if (thread == nullptr || function == nullptr || !os_thread::IsValidPriority(priority)) {
        return false;
    }
    std::lock_guard lock(Host::Kernel::Lock());
    // A live record still belongs to a running or waiting thread, and the reset below would wipe
    // it.
    if (Host::Kernel::IsLive(thread)) {
        return false;
    }
    *thread = OSThread{};
    thread->attributes = attributes;
    // The first OSResumeThread takes this from 1 to 0, which satisfies IsResumed.
    thread->suspendCount = 1;
    thread->priority = priority;
    thread->order = Host::Kernel::NextOrder();
    thread->entry = function;
    thread->parameter = parameter;
    thread->stackTop = stackTop;
    thread->stackSize = stackSize;
    // Waiting to be resumed from the start, so that it is at rest before its host thread runs.
    thread->state = OS_THREAD_STATE_WAITING;
    thread->waitSatisfied = &os_thread::IsResumed;
    thread->waitObject = thread;

    Host::HostThread* const host = [] {
        const Host::HostMemoryScope hostMemory;  // the host's bookkeeping takes none of the game's heap
        return new Host::HostThread;
    }();
    host->record = thread;
    host->created = true;
    thread->host = host;
    Host::Kernel::Link(thread);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t handle;
    // The new thread needs the kernel lock, held here until return, so it cannot go past its start
    // before the setup is done or undone.
    const int error = pthread_create(&handle, &attr, &os_thread::HostThreadEntry, host);
    pthread_attr_destroy(&attr);
    if (error == 0) {
        // The handle of a detached thread is good only while the thread lives; this one is still
        // kept out by the lock.
        os_thread::Name(handle, priority);
    }
    if (error != 0) {
        Host::Kernel::Unlink(thread);
        *thread = OSThread{};
        delete host;
        return false;
    }
    Host::Kernel::WakeAll();
    return true;
}

std::int32_t OSResumeThread(OSThread* thread) {
    std::unique_lock lock(Host::Kernel::Lock());
    if (!Host::Kernel::IsLive(thread)) {
        return 0;
    }
    // Suspensions nest: a count of 2 returns 2 and leaves the thread held at 1, a count of 1 lets
    // it go, and 0 changes nothing.
    const std::int32_t previous = thread->suspendCount;
    if (previous > 0) {
        --thread->suspendCount;
        Host::Kernel::WakeAll();
        Host::Kernel::RunThreadsAbove(lock);
    }
    return previous;
}

std::int32_t OSSuspendThread(OSThread* thread) {
    std::unique_lock lock(Host::Kernel::Lock());
    if (!Host::Kernel::IsLive(thread)) {
        return 0;
    }
    const std::int32_t previous = thread->suspendCount++;
    // Only the caller itself comes to rest here. Another thread just has its count raised and
    // stops where it tests it, as in OSSafePoint.
    if (thread == Host::Kernel::CurrentHost().record) {
        Host::Kernel::Wait(lock, &os_thread::IsResumed, thread);
    }
    return previous;
}

void OSSafePoint() {
    std::unique_lock lock(Host::Kernel::Lock());
    OSThread* self = Host::Kernel::CurrentHost().record;
    // A host thread that has no OSThread record has nothing to suspend and passes through.
    if (self != nullptr && self->suspendCount > 0) {
        Host::Kernel::Wait(lock, &os_thread::IsResumed, self);
    }
}

void OSCancelThread(OSThread* thread) {
    std::unique_lock lock(Host::Kernel::Lock());
    Host::HostThread& self = Host::Kernel::CurrentHost();
    if (thread == self.record) {
        self.cancelled = true;
        Host::Kernel::TestCancel(lock);
    }
    if (!Host::Kernel::IsLive(thread) || thread->host == nullptr) {
        return;
    }
    // A thread that is not waiting keeps its record for now; the flag takes effect at its next
    // cancel test, such as the one in OSYieldThread.
    thread->host->cancelled = true;
    if (thread->state == OS_THREAD_STATE_WAITING) {
        // It never runs again, so its record ends now; the host thread parks when it wakes.
        Host::Kernel::EndRecord(thread, nullptr);
    }
    Host::Kernel::WakeAll();
}

bool OSIsThreadTerminated(OSThread* thread) {
    std::lock_guard lock(Host::Kernel::Lock());
    return thread->state == OS_THREAD_STATE_EXITED || thread->state == OS_THREAD_STATE_MORIBUND;
}

bool OSSetThreadPriority(OSThread* thread, std::int32_t priority) {
    if (!os_thread::IsValidPriority(priority)) {
        return false;
    }
    std::lock_guard lock(Host::Kernel::Lock());
    thread->priority = priority;
    Host::Kernel::WakeAll();  // who goes first among woken threads may have changed
    return true;
}

std::int32_t OSGetThreadPriority(OSThread* thread) {
    std::lock_guard lock(Host::Kernel::Lock());
    return thread->priority;
}

OSThread* OSGetCurrentThread() {
    std::lock_guard lock(Host::Kernel::Lock());
    return Host::Kernel::CurrentHost().record;
}

void OSYieldThread() {
    {
        // The inner scope drops the lock before sched_yield, so that the threads yielded to can
        // take it.
        std::unique_lock lock(Host::Kernel::Lock());
        Host::Kernel::TestCancel(lock);
        if (Host::Kernel::YieldToOthers(lock)) {
            return;
        }
    }
    sched_yield();
}

void OSSleepTicks(OSTime ticks) {
    if (ticks <= 0) {
        OSYieldThread();
        return;
    }
    os_thread::Sleeper sleeper{};
    OSCreateAlarm(&sleeper.alarm);
    // Set before the alarm is armed, because WakeSleeper reads it as soon as the alarm fires.
    OSSetAlarmUserData(&sleeper.alarm, &sleeper);
    OSSetAlarm(&sleeper.alarm, ticks, &os_thread::WakeSleeper);
    {
        // The alarm may fire before this wait begins; woken is then already true, so the wake is
        // not lost.
        std::unique_lock lock(Host::Kernel::Lock());
        Host::Kernel::Wait(lock, &os_thread::IsWoken, &sleeper);
    }
    // The alarm is part of this stack frame and must be out of use before the function returns.
    OSCancelAlarm(&sleeper.alarm);
}

namespace Host {

void SettleThreads() {
    std::unique_lock lock(Host::Kernel::Lock());
    Host::Kernel::Settle(lock);
}

bool IsThreadHeld(const OSThread* thread) {
    std::lock_guard lock(Host::Kernel::Lock());
    // A raised count alone is not enough: a suspended thread that still runs, or waits on another
    // predicate, gives false.
    return Host::Kernel::IsLive(thread) && thread->suspendCount > 0 && thread->state == OS_THREAD_STATE_WAITING &&
           thread->waitSatisfied == &os_thread::IsResumed;
}

}  // namespace Host
