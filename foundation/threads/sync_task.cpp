/*
 * Keeps a fixed table of callbacks and runs those that are due, measured in timer ticks. Adding
 * sets a slot's due tick, each run moves it on by the period, and removing frees the slot.
 */
#include "foundation/threads/sync_task.h"

#include "foundation/threads/thread.h"
#include "foundation/threads/timer.h"

namespace sync_task {

// A slot is free when its callback is null; the other fields then mean nothing.
struct SyncTask {
    SYNCTASKFN callback;
    void* argument;
    std::int32_t period;   // timer ticks
    std::int32_t due;      // task tick of the next run
    std::int32_t running;  // set while the callback runs, so that it is not entered again
};

// Not locked: tasks are added, removed and run on the main thread.
SyncTask systemtasksubs[kSyncTaskSlots] = {};

std::int32_t TaskTicks() { return SystemTimer::libticks.load(std::memory_order_relaxed); }

}  // namespace sync_task

void SYNCTASK_add(SYNCTASKFN callback, std::int32_t period, std::int32_t delay, void* argument) {
    if (period == -1) {
        period = 0;
    } else if (period == 0) {
        period = 1;
    }
    sync_task::SyncTask* slot = nullptr;
    // The whole table is searched for the callback before a free slot is taken, so that one
    // callback never holds two slots.
    for (sync_task::SyncTask& task : sync_task::systemtasksubs) {
        if (task.callback == callback) {
            slot = &task;
            break;
        }
    }
    if (slot == nullptr) {
        for (sync_task::SyncTask& task : sync_task::systemtasksubs) {
            if (task.callback == nullptr) {
                slot = &task;
                break;
            }
        }
    }
    // With the table full the request is dropped, and the caller is not told.
    if (slot == nullptr) {
        return;
    }
    *slot = {callback, argument, period, sync_task::TaskTicks() + delay, 0};
}

void SYNCTASK_del(SYNCTASKFN callback) {
    for (sync_task::SyncTask& task : sync_task::systemtasksubs) {
        if (task.callback == callback) {
            task.callback = nullptr;
            return;
        }
    }
}

void SYNCTASK_run() {
    if (!THREAD_iscurrent(nullptr)) {
        return;
    }
    for (sync_task::SyncTask& task : sync_task::systemtasksubs) {
        if (task.callback == nullptr || sync_task::TaskTicks() < task.due || task.running != 0) {
            continue;
        }
        task.running = 1;
        task.callback(task.argument, sync_task::TaskTicks() - task.due);
        // Counted from the present tick and not from the old due tick, so missed periods are not
        // made up: due at 5 with period 10 but run at 8, the task is 3 late and next due at 18.
        task.due = sync_task::TaskTicks() + task.period;
        task.running = 0;
    }
}
