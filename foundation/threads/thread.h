// Threads of the system library, over the operating system's threads.
//
// Functions that take a THREAD* accept two special values: null stands for the main thread (the one
// THREAD_init recorded) and CallingThread() for the thread that makes the call.
#pragma once
#include <cstdint>

#include "platform/os/os_thread.h"

using THREAD = OSThread;  // the record belongs to the caller

using THREADENTRY = int (*)(void* argument);

extern THREAD* g_thMain;

[[nodiscard]] inline THREAD* CallingThread() { return reinterpret_cast<THREAD*>(~std::uintptr_t{0}); }

// Records the calling thread as the main thread.
void THREAD_init();
// Starts a detached thread at once on the stack [stack, stack + stackSize). False when the operating
// system refuses it.
[[nodiscard]] bool THREAD_create(THREAD* thread, THREADENTRY entry, void* argument, void* stack, std::int32_t stackSize,
                                 std::int32_t priority);
// Cancels a thread that has not finished; null or a finished thread: nothing.
void THREAD_destroy(THREAD* thread);
// Sleeps for that many milliseconds; 0 only yields the processor.
void THREAD_yield(std::int32_t milliseconds);
// Sleeps for that many time-base ticks; 0 only yields the processor.
void THREAD_yield64(std::int64_t ticks);
[[nodiscard]] bool THREAD_iscurrent(THREAD* thread);
bool THREAD_setpriority(THREAD* thread, std::int32_t priority);
[[nodiscard]] bool THREAD_testexit(THREAD* thread);
// Returns once the thread has finished, looking every 10 ms. The time-out is not used.
bool THREAD_waitexit(THREAD* thread, std::int32_t timeout);

// Portable priority (3 highest, -3 lowest) to the operating system's (0 runs first, 31 last).
[[nodiscard]] std::int32_t ThreadOrvikPriority2NativePriority(std::int32_t priority);
