#include "platform/os/os_kernel.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <cstdlib>

#include "platform/os/host_allocator.h"
#include "platform/os/os_interrupt_lock.h"
#include "platform/os/os_time.h"

namespace Host {

// A futex word that each wake-up moves on. Parkers are never freed: a wake-up made once the lock is let
// go may reach a parker whose thread has since gone on, or ended and left it to another thread, and then
// only wakes it for nothing, which every wait allows for.
struct Parker {
    std::atomic<std::uint32_t> turn{0};
    Parker* nextPending = nullptr;  // the kernel lock's list of wake-ups to make
    bool pending = false;
    Parker* nextFree = nullptr;  // the pool's
    Parker* nextKept = nullptr;  // every parker made, so that none is ever unreachable
};

}  // namespace Host

namespace os_kernel {

using Host::Parker;

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
              std::atomic<std::uint32_t>::is_always_lock_free);

std::uint32_t* FutexWord(Parker& parker) {
    return reinterpret_cast<std::uint32_t*>(&parker.turn);
}

void Wake(Parker& parker) {
    parker.turn.fetch_add(1, std::memory_order_release);
    syscall(SYS_futex, FutexWord(parker), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

struct ParkerPool {
    std::mutex lock;
    Parker* free = nullptr;
    Parker* kept = nullptr;
};

ParkerPool& Pool() {
    // Never destroyed: parked threads and the alarm thread outlive static destruction.
    static ParkerPool* const pool = [] {
        const Host::HostMemoryScope hostMemory;  // the game's heap is the game's alone
        return new ParkerPool;
    }();
    return *pool;
}

Parker* TakeParker() {
    ParkerPool& pool = Pool();
    std::lock_guard lock(pool.lock);
    if (pool.free == nullptr) {
        const Host::HostMemoryScope hostMemory;  // the game's heap is the game's alone
        Parker* const made = new Parker;
        made->nextKept = pool.kept;
        pool.kept = made;
        return made;
    }
    Parker* const taken = pool.free;
    pool.free = taken->nextFree;
    return taken;
}

void GiveBack(Parker* parker) {
    ParkerPool& pool = Pool();
    std::lock_guard lock(pool.lock);
    parker->nextFree = pool.free;
    pool.free = parker;
}

// Taken at a thread's first wait and given back as the thread ends. The process's main thread keeps its own:
// waits may still come in the exit's clean-up, after its thread's objects are gone.
thread_local Parker* tParker = nullptr;

bool IsProcessMainThread();

// A thread-specific key rather than a thread_local object: the C++ run-time allocates a record for each
// thread_local destructor and frees it only after the destructor ran, so a thread ending just as the
// process exits leaves a block the leak checker sees without an owner. The key's slot needs no memory.
pthread_key_t ParkerKey() {
    static const pthread_key_t key = [] {
        pthread_key_t made{};
        if (pthread_key_create(&made, [](void* parker) {
                GiveBack(static_cast<Parker*>(parker));
                tParker = nullptr;
            }) != 0) {
            std::abort();
        }
        return made;
    }();
    return key;
}

Parker& ThisThreadsParker() {
    if (tParker == nullptr) {
        tParker = TakeParker();
        if (!IsProcessMainThread()) {
            pthread_setspecific(ParkerKey(), tParker);
        }
    }
    return *tParker;
}

// Lets go of the lock and sleeps until the parker is woken or the deadline passes, then takes the lock
// back. It may also return for nothing: the caller looks again at what it waits for.
void Sleep(Host::Kernel::UniqueLock& lock, Parker& self,
           const std::optional<std::chrono::steady_clock::time_point>& deadline) {
    const std::uint32_t seen = self.turn.load(std::memory_order_acquire);
    lock.unlock();
    if (!deadline.has_value()) {
        syscall(SYS_futex, FutexWord(self), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
    } else if (const auto left = *deadline - std::chrono::steady_clock::now(); left > left.zero()) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec timeout{static_cast<std::time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        syscall(SYS_futex, FutexWord(self), FUTEX_WAIT_PRIVATE, seen, &timeout, nullptr, 0);
    }
    lock.lock();
}

// A wait in WaitUntil.
struct Watcher {
    Parker* parker = nullptr;
    Host::Kernel::Predicate ready = nullptr;
    const void* object = nullptr;
    Watcher* next = nullptr;
    Watcher* prev = nullptr;
};

struct KernelState {
    Host::Kernel::Mutex lock;
    int keptOn = -1;         // the processor the created threads are kept on, or -1
    int steppedOn = -1;      // where the stepping thread has stepped since it left that processor
    int stepsThere = 0;
    cpu_set_t freeMask = {};  // the processors the process may use, as it started
    OSThread* live = nullptr;  // threads that count for rest: the main thread and created threads
    Host::HostThread* waiters = nullptr;  // threads in WaitOrCancel
    Watcher* watchers = nullptr;          // waits in WaitUntil
    std::uint32_t nextOrder = 1;
    OSThread mainRecord{};
    Host::HostThread mainHost;

    KernelState() {
        if (sched_getaffinity(0, sizeof freeMask, &freeMask) != 0) {
            CPU_ZERO(&freeMask);
        }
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

// Keeps a thread on one processor, or lets it use those of `mask`; a thread the host refuses to move
// simply runs where it may.
void Place(int hostId, int processor, const cpu_set_t& mask) {
    cpu_set_t one;
    CPU_ZERO(&one);
    if (processor >= 0) {
        CPU_SET(processor, &one);
    }
    static_cast<void>(sched_setaffinity(hostId, sizeof(cpu_set_t), processor >= 0 ? &one : &mask));
}

void PlaceCreatedThreads(int processor) {
    KernelState& state = State();
    for (const OSThread* t = state.live; t != nullptr; t = t->liveNext) {
        if (t->host != nullptr && t->host->created && t->host->hostId != 0) {
            Place(t->host->hostId, processor, state.freeMask);
        }
    }
    state.keptOn = processor;
}

bool IsProcessMainThread() {
    return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

[[noreturn]] void Park(Host::Kernel::UniqueLock& lock) {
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
    waiter.waitParker = nullptr;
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

void Mutex::lock() {
    mMutex.lock();
}

bool Mutex::try_lock() {
    return mMutex.try_lock();
}

void Mutex::unlock() {
    // Those to wake are taken off the list while the lock is held; no one but the holder touches it.
    constexpr std::size_t kAtOnce = 16;
    std::array<Parker*, kAtOnce> woken{};
    std::size_t count = 0;
    while (mPending != nullptr) {
        Parker* const parker = mPending;
        mPending = parker->nextPending;
        parker->nextPending = nullptr;
        parker->pending = false;
        if (count < kAtOnce) {
            woken[count++] = parker;
        } else {
            os_kernel::Wake(*parker);  // more sleepers than ever wait at once: woken under the lock
        }
    }
    mMutex.unlock();
    for (std::size_t i = 0; i < count; ++i) {
        os_kernel::Wake(*woken[i]);
    }
}

void Mutex::WakeOnUnlock(Parker& parker) {
    if (!parker.pending) {
        parker.pending = true;
        parker.nextPending = mPending;
        mPending = &parker;
    }
}

Mutex& Lock() {
    return os_kernel::State().lock;
}

void WakeAll() {
    os_kernel::KernelState& state = os_kernel::State();
    for (os_kernel::Watcher* w = state.watchers; w != nullptr; w = w->next) {
        if (w->ready(w->object)) {
            state.lock.WakeOnUnlock(*w->parker);
        }
    }
    for (HostThread* w = state.waiters; w != nullptr; w = w->nextWaiter) {
        if (MayGoOn(*w)) {
            state.lock.WakeOnUnlock(*w->waitParker);
        }
    }
}

bool WaitUntil(UniqueLock& lock, Predicate ready, const void* object, std::optional<std::chrono::nanoseconds> timeout) {
    if (ready(object)) {
        return true;
    }
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (timeout.has_value()) {
        deadline = std::chrono::steady_clock::now() + *timeout;
    }
    os_kernel::Watcher watcher;
    watcher.parker = &os_kernel::ThisThreadsParker();
    watcher.ready = ready;
    watcher.object = object;
    os_kernel::AddWatcher(watcher);
    bool holds = false;
    while (!(holds = ready(object)) && (!deadline.has_value() || std::chrono::steady_clock::now() < *deadline)) {
        os_kernel::Sleep(lock, *watcher.parker, deadline);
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

bool WaitOrCancel(UniqueLock& lock, Predicate predicate, const void* object) {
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
    FireFromRest(lock);
    WakeAll();  // a settle, a hand-over or the alarm thread may be waiting for this thread to rest
    self.waitPredicate = predicate;
    self.waitObject = object;
    self.waitRecord = record;
    self.waitMasksInterrupts = InterruptMutex::HeldHere();
    self.waitParker = &os_kernel::ThisThreadsParker();
    os_kernel::AddWaiter(self);
    while (!MayGoOn(self)) {
        os_kernel::Sleep(lock, *self.waitParker, std::nullopt);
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

void Wait(UniqueLock& lock, Predicate predicate, const void* object) {
    if (!WaitOrCancel(lock, predicate, object)) {
        os_kernel::Park(lock);
    }
}

void TestCancel(UniqueLock& lock) {
    HostThread& self = CurrentHost();
    if (self.cancelled) {
        if (self.record != nullptr) {
            EndRecord(self.record, nullptr);
        }
        os_kernel::Park(lock);
    }
}

void ParkForGood(UniqueLock& lock) {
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

void RunThreadsAbove(UniqueLock& lock) {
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

bool YieldToOthers(UniqueLock& lock) {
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

void KeepOnSteppersProcessor() {
    // The host wakes the stepping thread wherever a processor is free, so it moves often and comes back;
    // the others follow it only once it has stayed elsewhere, as where the machine has room for it.
    constexpr int kStepsBeforeFollowing = 16;
    os_kernel::KernelState& state = os_kernel::State();
    const int processor = sched_getcpu();
    if (processor < 0 || processor == state.keptOn || !CPU_ISSET(processor, &state.freeMask)) {
        state.stepsThere = 0;
        return;
    }
    state.stepsThere = processor == state.steppedOn ? state.stepsThere + 1 : 1;
    state.steppedOn = processor;
    if (state.keptOn < 0 || state.stepsThere >= kStepsBeforeFollowing) {
        os_kernel::PlaceCreatedThreads(processor);
        state.stepsThere = 0;
    }
}

void LetThreadsGo() {
    if (os_kernel::State().keptOn >= 0) {
        os_kernel::PlaceCreatedThreads(-1);
    }
}

void JoinKeptThreads(HostThread& self) {
    self.hostId = static_cast<int>(syscall(SYS_gettid));
    const os_kernel::KernelState& state = os_kernel::State();
    if (state.keptOn >= 0) {
        os_kernel::Place(0, state.keptOn, state.freeMask);
    }
}

std::uint32_t NextOrder() {
    return os_kernel::State().nextOrder++;
}

void Settle(UniqueLock& lock) {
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
