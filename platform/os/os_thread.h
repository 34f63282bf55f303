// Threads. The record belongs to the caller (a static or a member); every field is plain data, so a
// record can be cleared or reused once its thread has ended.
//
// On the host every thread is a host thread of its own:
// - Priorities (0 runs first, 31 last) are checked and recorded. With the real clock the host schedules
//   all threads alike. With the simulated clock a woken thread runs as on the console's one processor,
//   so that headless runs replay: it goes on only once every thread above it (and every thread of its
//   own priority that is running, or is ready and was created before it) has come to rest, and no alarm
//   is firing; a thread that resumes a thread, sends it a message or wakes a queue waits until every
//   thread above it has come to rest. A thread that yields, settles or waits for a mutex counts as at
//   rest meanwhile. None of this holds for a thread that masks interrupts.
// - The caller's stack memory is not used; the host thread gets a host stack of the default size,
//   which is larger than any stack the engine asks for.
// - A cancelled thread stops at its next cancellation point: at once when it is waiting in an
//   operating-system wait or has not been resumed yet, otherwise at its next wait, sleep or yield.
//   It never runs again; its host thread is parked for the rest of the process, so that memory on its
//   stack which an alarm may still touch stays valid, as the caller-owned stack of the console does.
//
// With the simulated clock, time moves only when stepped (Host::AdvanceTime in os_alarm.h) or when
// every operating-system thread (the main thread included) is waiting: the clock then jumps to the
// next alarm. Host::SettleThreads lets a test wait until all other threads have come to rest.
#pragma once
#include <cstdint>

#include "platform/os/os_types.h"

struct OSThread;

using OSThreadFunc = void* (*)(void* parameter);

enum OSThreadState : std::uint16_t {
    OS_THREAD_STATE_EXITED = 0,  // never started, or a detached thread that has ended
    OS_THREAD_STATE_READY = 1,
    OS_THREAD_STATE_RUNNING = 2,
    OS_THREAD_STATE_WAITING = 4,
    OS_THREAD_STATE_MORIBUND = 8,  // ended, not detached
};

inline constexpr std::uint16_t OS_THREAD_ATTR_DETACH = 0x0001;

inline constexpr std::int32_t OS_PRIORITY_MIN = 0;   // runs first
inline constexpr std::int32_t OS_PRIORITY_MAX = 31;  // runs last

namespace Host {
struct HostThread;
}

struct OSThread {
    std::uint16_t state;
    std::uint16_t attributes;
    std::int32_t suspendCount;  // runs while 0
    std::int32_t priority;
    OSThreadFunc entry;
    void* parameter;
    void* exitValue;
    void* stackTop;
    std::uint32_t stackSize;

    // Host bookkeeping, guarded by the kernel lock.
    Host::HostThread* host;
    bool (*waitSatisfied)(const void* object);  // what the thread waits for while WAITING
    const void* waitObject;
    OSThread* liveNext;
    OSThread* livePrev;
    std::uint32_t order;  // among equal priorities, the lower order runs first
    bool handedOver;      // has given the processor away without an operating-system wait
};

// Creates a thread that stays suspended until OSResumeThread. False when the priority is outside
// 0..31, the record belongs to a thread that is still alive, or the host refuses the thread.
[[nodiscard]] bool OSCreateThread(OSThread* thread, OSThreadFunc function, void* parameter, void* stackTop,
                                  std::uint32_t stackSize, std::int32_t priority, std::uint16_t attributes);
// Lowers the suspend count by one; the thread runs when it reaches 0. Returns the previous count.
std::int32_t OSResumeThread(OSThread* thread);
// Raises the suspend count by one and returns the previous count. The calling thread's own record
// waits here until it is resumed. Another thread cannot be stopped wherever it is on the host: it is
// held at its next safe point (OSSafePoint) until its count is back at 0.
std::int32_t OSSuspendThread(OSThread* thread);
// A point of the calling thread's loop where it may be held: waits, at rest, while its record's
// suspend count is above 0 (see OSSuspendThread).
void OSSafePoint();
// Ends the thread (see above); the calling thread's own record ends it at once.
void OSCancelThread(OSThread* thread);
[[nodiscard]] bool OSIsThreadTerminated(OSThread* thread);
// False when the priority is outside 0..31.
bool OSSetThreadPriority(OSThread* thread, std::int32_t priority);
[[nodiscard]] std::int32_t OSGetThreadPriority(OSThread* thread);
// The calling thread's record. The process's main thread and threads the host started itself have
// records of their own.
[[nodiscard]] OSThread* OSGetCurrentThread();
// Gives the processor to other ready threads. With the simulated clock the others run until they rest
// (or yield too) before the caller goes on.
void OSYieldThread();
// Sleeps for a number of time-base ticks (an alarm wakes the thread).
void OSSleepTicks(OSTime ticks);

namespace Host {

// Waits until every operating-system thread other than the caller is waiting, suspended or ended,
// and no alarm is due or running. A thread blocked on a mutex counts as running.
void SettleThreads();

// Whether the thread is held at a safe point (or in OSSuspendThread) right now.
[[nodiscard]] bool IsThreadHeld(const OSThread* thread);

}  // namespace Host
