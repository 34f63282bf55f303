#include "platform/os/os_kernel.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "platform/os/os_interrupt_lock.h"
#include "platform/os/os_time.h"

namespace os_kernel {

// A wait in WaitUntil.
struct Watcher {
    std::condition_variable wake;
    Host::Kernel::Predicate ready = nullptr;
    const void* object = nullptr;
    Watcher* next = nullptr;
    Watcher* prev = nullptr;
};

struct KernelState {
    std::mutex lock;
    OSThread* live = nullptr;  // threads that count for rest: the main thread and created threads
    Host::HostThread* waiters = nullptr;  // threads in WaitOrCancel
    Watcher* watchers = nullptr;          // waits in WaitUntil
    std::uint32_t nextOrder = 1;
    OSThread mainRecord{};
    Host::HostThread mainHost;

    KernelState() {
        mainRecord.state = OS_THREAD_STATE_RUNNING;
        mainRecord.attributes = OS_THREAD_ATTR_DETACH;
        mainRecord.priority = 16;
        mainRecord.host = &mainHost;
        mainHost.record = &mainRecord;
        live = &mainRecord;
    }
};

KernelState& State() {
    // Never destroyed: parked threads and the alarm thread outlive static destruction.
    static KernelState* const state = new KernelState;
    return *state;
}

thread_local Host::HostThread* tCurrentHost = nullptr;

bool IsProcessMainThread() {
    return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

[[noreturn]] void Park(std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    static std::mutex* const parkLock = new std::mutex;
    static std::condition_variable* const parkCondition = new std::condition_variable;
    std::unique_lock parked(*parkLock);
    for (;;) {
        parkCondition->wait(parked);
    }
}

bool IsAtRest(const OSThread* thread) {
    return thread->state == OS_THREAD_STATE_WAITING && thread->waitSatisfied != nullptr && !thread->host->cancelled &&
           !thread->waitSatisfied(thread->waitObject);
}

// Its wait is over, but it has not gone on yet.
bool IsReady(const OSThread* thread) {
    return thread->state == OS_THREAD_STATE_WAITING && !IsAtRest(thread);
}

// Which of two ready threads the console's processor takes first.
bool IsAhead(const OSThread* thread, const OSThread* other) {
    return thread->priority < other->priority || (thread->priority == other->priority && thread->order < other->order);
}

void AddWaiter(Host::HostThread& waiter) {
    KernelState& state = State();
    waiter.prevWaiter = nullptr;
    waiter.nextWaiter = state.waiters;
    if (state.waiters != nullptr) {
        state.waiters->prevWaiter = &waiter;
    }
    state.waiters = &waiter;
}

void RemoveWaiter(Host::HostThread& waiter) {
    KernelState& state = State();
    if (waiter.prevWaiter != nullptr) {
        waiter.prevWaiter->nextWaiter = waiter.nextWaiter;
    } else {
        state.waiters = waiter.nextWaiter;
    }
    if (waiter.nextWaiter != nullptr) {
        waiter.nextWaiter->prevWaiter = waiter.prevWaiter;
    }
    waiter.nextWaiter = nullptr;
    waiter.prevWaiter = nullptr;
    waiter.waitPredicate = nullptr;
    waiter.waitObject = nullptr;
    waiter.waitRecord = nullptr;
}

void AddWatcher(Watcher& watcher) {
    KernelState& state = State();
    watcher.prev = nullptr;
    watcher.next = state.watchers;
    if (state.watchers != nullptr) {
        state.watchers->prev = &watcher;
    }
    state.watchers = &watcher;
}

void RemoveWatcher(Watcher& watcher) {
    KernelState& state = State();
    if (watcher.prev != nullptr) {
        watcher.prev->next = watcher.next;
    } else {
        state.watchers = watcher.next;
    }
    if (watcher.next != nullptr) {
        watcher.next->prev = watcher.prev;
    }
}

}  // namespace os_kernel

namespace Host::Kernel {

std::mutex& Lock() {
    return os_kernel::State().lock;
}
void WakeAll() {
    os_kernel::KernelState& state = os_kernel::State();
    for (os_kernel::Watcher* w = state.watchers; w != nullptr; w = w->next) {
        if (w->ready(w->object)) {
            w->wake.notify_one();
        }
    }
    for (HostThread* w = state.waiters; w != nullptr; w = w->nextWaiter) {
        if (MayGoOn(*w)) {
            w->wake.notify_one();
        }
    }
}

bool WaitUntil(std::unique_lock<std::mutex>& lock, Predicate ready, const void* object,
               std::optional<std::chrono::nanoseconds> timeout) {
    if (ready(object)) {
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout.value_or(std::chrono::nanoseconds{0});
    os_kernel::Watcher watcher;
    watcher.ready = ready;
    watcher.object = object;
    os_kernel::AddWatcher(watcher);
    bool holds = false;
    while (!(holds = ready(object))) {
        if (!timeout.has_value()) {
            watcher.wake.wait(lock);
        } else if (watcher.wake.wait_until(lock, deadline) == std::cv_status::timeout) {
            holds = ready(object);
            break;
        }
    }
    os_kernel::RemoveWatcher(watcher);
    return holds;
}

HostThread& CurrentHost() {
    if (os_kernel::tCurrentHost == nullptr) {
        if (os_kernel::IsProcessMainThread()) {
            os_kernel::tCurrentHost = &os_kernel::State().mainHost;
        } else {
            // A thread the host started itself: it may wait, but it does not count for rest.
            thread_local OSThread adoptedRecord{};
            thread_local HostThread adoptedHost;
            adoptedRecord.state = OS_THREAD_STATE_RUNNING;
            adoptedRecord.priority = 16;
            adoptedRecord.host = &adoptedHost;
            adoptedHost.record = &adoptedRecord;
            os_kernel::tCurrentHost = &adoptedHost;
        }
    }
    return *os_kernel::tCurrentHost;
}

void SetCurrentHost(HostThread* host) {
    os_kernel::tCurrentHost = host;
}

void Link(OSThread* thread) {
    os_kernel::KernelState& state = os_kernel::State();
    thread->livePrev = nullptr;
    thread->liveNext = state.live;
    if (state.live != nullptr) {
        state.live->livePrev = thread;
    }
    state.live = thread;
}

void Unlink(OSThread* thread) {
    os_kernel::KernelState& state = os_kernel::State();
    if (thread->livePrev != nullptr) {
        thread->livePrev->liveNext = thread->liveNext;
    } else if (state.live == thread) {
        state.live = thread->liveNext;
    }
    if (thread->liveNext != nullptr) {
        thread->liveNext->livePrev = thread->livePrev;
    }
    thread->liveNext = nullptr;
    thread->livePrev = nullptr;
}

bool IsLive(const OSThread* thread) {
    for (const OSThread* t = os_kernel::State().live; t != nullptr; t = t->liveNext) {
        if (t == thread) {
            return true;
        }
    }
    return false;
}

void EndRecord(OSThread* thread, void* exitValue) {
    if (IsLive(thread)) {
        Unlink(thread);
    }
    thread->state =
        (thread->attributes & OS_THREAD_ATTR_DETACH) != 0 ? OS_THREAD_STATE_EXITED : OS_THREAD_STATE_MORIBUND;
    thread->exitValue = exitValue;
    thread->waitSatisfied = nullptr;
    thread->waitObject = nullptr;
    if (thread->host != nullptr) {
        thread->host->record = nullptr;
    }
    thread->host = nullptr;
    WakeAll();
}

bool WaitOrCancel(std::unique_lock<std::mutex>& lock, Predicate predicate, const void* object) {
    HostThread& self = CurrentHost();
    if (self.cancelled) {
        if (self.record != nullptr) {
            EndRecord(self.record, nullptr);
        }
        return false;
    }
    OSThread* record = self.record;
    record->waitSatisfied = predicate;
    record->waitObject = object;
    record->state = OS_THREAD_STATE_WAITING;
    WakeAll();  // a settle, a hand-over or the alarm thread may be waiting for this thread to rest
    self.waitPredicate = predicate;
    self.waitObject = object;
    self.waitRecord = record;
    self.waitMasksInterrupts = InterruptMutex::HeldHere();
    os_kernel::AddWaiter(self);
    while (!MayGoOn(self)) {
        self.wake.wait(lock);
    }
    os_kernel::RemoveWaiter(self);
    if (self.cancelled) {
        // The canceller has ended a waiting record already.
        if (self.record != nullptr) {
            EndRecord(self.record, nullptr);
        }
        return false;
    }
    record->waitSatisfied = nullptr;
    record->waitObject = nullptr;
    record->state = OS_THREAD_STATE_RUNNING;
    return true;
}

void Wait(std::unique_lock<std::mutex>& lock, Predicate predicate, const void* object) {
    if (!WaitOrCancel(lock, predicate, object)) {
        os_kernel::Park(lock);
    }
}

void TestCancel(std::unique_lock<std::mutex>& lock) {
    HostThread& self = CurrentHost();
    if (self.cancelled) {
        if (self.record != nullptr) {
            EndRecord(self.record, nullptr);
        }
        os_kernel::Park(lock);
    }
}

void ParkForGood(std::unique_lock<std::mutex>& lock) {
    os_kernel::Park(lock);
}

bool ThreadsAtRest(const OSThread* except) {
    for (const OSThread* t = os_kernel::State().live; t != nullptr; t = t->liveNext) {
        if (t != except && !os_kernel::IsAtRest(t)) {
            return false;
        }
    }
    return true;
}

void RunThreadsAbove(std::unique_lock<std::mutex>& lock) {
    const OSThread* self = CurrentHost().record;
    if (!Host::Clock::IsSimulated() || self == nullptr || InterruptMutex::HeldHere()) {
        return;
    }
    const auto aboveAtRest = [self] {
        for (const OSThread* t = os_kernel::State().live; t != nullptr; t = t->liveNext) {
            if (t != self && t->priority < self->priority && !t->handedOver && !os_kernel::IsAtRest(t)) {
                return false;
            }
        }
        return true;
    };
    WaitUntil(lock, aboveAtRest);
}

bool HandsOver(const OSThread* self) {
    return HandsOver(self, InterruptMutex::HeldHere());
}

bool HandsOver(const OSThread* self, bool masksInterrupts) {
    return Host::Clock::IsSimulated() && self != nullptr && !masksInterrupts && IsLive(self);
}

bool MayGoOn(const HostThread& waiter) {
    if (waiter.cancelled) {
        return true;
    }
    const OSThread* record = waiter.waitRecord;
    return waiter.waitPredicate(waiter.waitObject) &&
           (!HandsOver(record, waiter.waitMasksInterrupts) || MayRun(record));
}

bool MayRun(const OSThread* self) {
    if (AlarmsFiring()) {
        return false;
    }
    for (const OSThread* t = os_kernel::State().live; t != nullptr; t = t->liveNext) {
        if (t == self || t->handedOver || os_kernel::IsAtRest(t)) {
            continue;
        }
        // A running thread is not put aside for one of its own priority.
        const bool holds = os_kernel::IsReady(t) ? os_kernel::IsAhead(t, self) : t->priority <= self->priority;
        if (holds) {
            return false;
        }
    }
    return true;
}

void SetHandedOver(bool handedOver) {
    std::lock_guard lock(os_kernel::State().lock);
    OSThread* self = CurrentHost().record;
    if (self != nullptr) {
        self->handedOver = handedOver;
        if (handedOver) {
            WakeAll();
        }
    }
}

bool YieldToOthers(std::unique_lock<std::mutex>& lock) {
    OSThread* self = CurrentHost().record;
    if (!HandsOver(self)) {
        return false;
    }
    self->handedOver = true;
    WakeAll();
    const auto othersAtRest = [self] {
        for (const OSThread* t = os_kernel::State().live; t != nullptr; t = t->liveNext) {
            if (t != self && !t->handedOver && !os_kernel::IsAtRest(t)) {
                return false;
            }
        }
        return true;
    };
    WaitUntil(lock, othersAtRest);
    self->handedOver = false;
    return true;
}

std::uint32_t NextOrder() {
    return os_kernel::State().nextOrder++;
}

void Settle(std::unique_lock<std::mutex>& lock) {
    OSThread* self = CurrentHost().record;
    const bool handsOver = self != nullptr && !self->handedOver;
    if (handsOver) {
        self->handedOver = true;  // woken threads of its priority or below may go on meanwhile
    }
    WakeAll();  // the alarm thread fires what a step of the simulated clock made due now, not at its next poll
    const auto atRest = [self] { return ThreadsAtRest(self) && AlarmsAtRest(); };
    WaitUntil(lock, atRest);
    if (handsOver) {
        self->handedOver = false;
    }
}

}  // namespace Host::Kernel
