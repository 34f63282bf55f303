/*
 * Runs the library's threads on operating-system threads. A new thread begins in StartThread,
 * which unpacks the heap block made by THREAD_create and calls the entry. A sleep is an alarm that
 * sets a signal on the sleeper's own stack, and THREAD_waitexit is a loop of such sleeps. Where a
 * call goes through Resolve, null means the main thread only once THREAD_init has run.
 */
#include "foundation/threads/thread.h"

#include <array>

#include "foundation/memory/named_new.h"
#include "foundation/threads/thread_signal.h"
#include "platform/os/os_alarm.h"
#include "platform/os/os_time.h"

THREAD* g_thMain = nullptr;

namespace thread_library {

struct PriorityMapping {
    std::int32_t portable;
    std::int32_t native;
};

constexpr std::array<PriorityMapping, 6> kPriorityTable{{
    {3, 0},
    {2, 5},
    {1, 10},
    {-1, 20},
    {-2, 25},
    {-3, 31},
}};
constexpr std::int32_t kDefaultNativePriority = 16;  // any other portable value, 0 included

constexpr std::int32_t kWaitExitPollMs = 10;

// What the new thread needs to call the entry; the operating system passes one pointer.
struct StartBlock {
    THREADENTRY entry;
    void* argument;
};

void* StartThread(void* parameter) {
    // Copied and freed before the entry runs, so the block does not stay allocated while the
    // thread lives or if it is cancelled inside the entry.
    const StartBlock block = *static_cast<StartBlock*>(parameter);
    delete static_cast<StartBlock*>(parameter);
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(block.entry(block.argument)));
}

THREAD* Resolve(THREAD* thread) {
    if (thread == nullptr) {
        return g_thMain;
    }
    if (thread == CallingThread()) {
        return OSGetCurrentThread();
    }
    return thread;
}

void SetSignalFromAlarm(OSAlarm* alarm, OSContext*) { SIGNAL_set(static_cast<SIGNAL*>(OSGetAlarmUserData(alarm))); }

}  // namespace thread_library

// Values missing from the table share the default, which lies between the neighbours of 0: 1 gives
// 10, 0 gives 16 and -1 gives 20.
std::int32_t ThreadOrvikPriority2NativePriority(std::int32_t priority) {
    for (const thread_library::PriorityMapping& mapping : thread_library::kPriorityTable) {
        if (mapping.portable == priority) {
            return mapping.native;
        }
    }
    return thread_library::kDefaultNativePriority;
}

void THREAD_init() { g_thMain = OSGetCurrentThread(); }

bool THREAD_create(THREAD* thread, THREADENTRY entry, void* argument, void* stack, std::int32_t stackSize,
                   std::int32_t priority) {
    auto* block = new ("THREAD_create") thread_library::StartBlock{entry, argument};
    // The stack grows downwards, so the operating system takes its high end: a stack at 0x1000 of
    // 0x800 bytes is passed as 0x1800.
    void* const stackTop = stack != nullptr ? static_cast<std::byte*>(stack) + stackSize : nullptr;
    if (!OSCreateThread(thread, &thread_library::StartThread, block, stackTop, static_cast<std::uint32_t>(stackSize),
                        ThreadOrvikPriority2NativePriority(priority), OS_THREAD_ATTR_DETACH)) {
        // StartThread will not run to free the block, so it is freed here.
        delete block;
        return false;
    }
    OSResumeThread(thread);
    return true;
}

void THREAD_destroy(THREAD* thread) {
    // Null does not pass through Resolve here, so it cannot cancel the main thread.
    if (thread == nullptr) {
        return;
    }
    if (thread == CallingThread()) {
        OSCancelThread(OSGetCurrentThread());
        return;
    }
    if (!OSIsThreadTerminated(thread)) {
        OSCancelThread(thread);
    }
}

void THREAD_yield(std::int32_t milliseconds) {
    // The time base runs at a quarter of the bus clock. At 60,750,000 ticks a second, 10 ms is 10
    // * 60,750 = 607,500 ticks. The product is 64-bit because about 36 seconds would already
    // overflow 32 bits.
    THREAD_yield64(static_cast<std::int64_t>(milliseconds) * (OSGetBusClock() / 4 / 1000));
}

void THREAD_yield64(std::int64_t ticks) {
    if (ticks == 0) {
        OSYieldThread();
        return;
    }
    SIGNAL signal;
    SIGNAL_create(&signal);
    OSAlarm alarm;
    OSCreateAlarm(&alarm);
    OSSetAlarmUserData(&alarm, &signal);
    OSSetAlarm(&alarm, ticks, &thread_library::SetSignalFromAlarm);
    SIGNAL_wait(&signal);
    // Alarm and signal both live in this stack frame, so the alarm is cancelled before the signal
    // is overwritten and the frame goes away.
    OSCancelAlarm(&alarm);
    SIGNAL_destroy(&signal);
}

bool THREAD_iscurrent(THREAD* thread) { return thread_library::Resolve(thread) == OSGetCurrentThread(); }

bool THREAD_setpriority(THREAD* thread, std::int32_t priority) {
    OSSetThreadPriority(thread_library::Resolve(thread), ThreadOrvikPriority2NativePriority(priority));
    return true;
}

bool THREAD_testexit(THREAD* thread) { return OSIsThreadTerminated(thread_library::Resolve(thread)); }

bool THREAD_waitexit(THREAD* thread, std::int32_t) {
    while (!THREAD_testexit(thread)) {
        THREAD_yield(thread_library::kWaitExitPollMs);
    }
    return true;
}
