// Sync tasks: periodic call-backs on the clock of the timer service's task ticks. The timer thread
// does not run them: whoever calls SYNCTASK_run on the main thread does, typically inside a wait loop
// that alternates THREAD_yield and SYNCTASK_run. They never run on any other thread.
#pragma once
#include <cstdint>

// Called with its argument and how many ticks late it runs.
using SYNCTASKFN = void (*)(void* argument, std::int32_t lateness);

inline constexpr int kSyncTaskSlots = 16;

// Adds a task, or re-arms the slot that already holds the callback. Period -1 runs the task on every
// SYNCTASK_run, 0 on every tick; it first runs `delay` ticks from now. A seventeenth distinct task is
// refused.
void SYNCTASK_add(SYNCTASKFN callback, std::int32_t period, std::int32_t delay, void* argument);
// Clears the first slot holding the callback.
void SYNCTASK_del(SYNCTASKFN callback);
// Runs the due tasks, in slot order; nothing unless called on the main thread.
void SYNCTASK_run();
