/*
 * Resets tasks, stacks them and times messages. The Init chain runs down to Task::Init, so one
 * call brings a task back to TS_START with unknown results. TaskManager keeps suspended tasks in
 * mBuf and publishes the current one through an atomic pointer.
 */
#include "save/memvocard/memvo_task.h"

namespace Memvo {

void Task::Init(bool) {
    mState = TS_START;
    mSubstate = TS_START;
}

void Task::Update(REVInterface&) {}

void REVTask::Init(bool notify) {
    Task::Init(notify);
    mNotifyUser = notify;
    mTaskResult = RESULT_UNKNOWN;
    mCardStatus = STATUS_UNKNOWN;
}

void TaskTrc::Init(bool notify) {
    Clear();
    REVTask::Init(notify);
}

// Forgets the handle and the mount flag without closing or unmounting.
void TaskTrc::Clear() {
    mFileHandle = nullptr;
    mMounted = false;
}

void TaskManager::StartTask(Task* task) {
    Task* const current = CurrentTask();
    if (current != nullptr && mNumTasks < kMaxStackedTasks) {
        mBuf[static_cast<std::size_t>(mNumTasks++)] = current;
    }
    task->mState = TS_START;
    task->mSubstate = TS_START;
    mCurrentTask.store(task, std::memory_order_release);
}

void TaskManager::EndTask(Task*) {
    Task* next = nullptr;
    if (mNumTasks > 0) {
        // The resumed task keeps its state and goes on where it stopped.
        next = mBuf[static_cast<std::size_t>(--mNumTasks)];
        mBuf[static_cast<std::size_t>(mNumTasks)] = nullptr;
    }
    mCurrentTask.store(next, std::memory_order_release);
}

void MessageTimer::Start() {
    mNumTicksElapsed = 0;
    mNumTicksToExpire = mNumSecondsDefaultDelay * 1000;
    mIsActive = true;
}

bool MessageTimer::Holding() {
    if (!mIsActive) {
        return false;
    }
    // At the default 3 seconds the limit is 3000 ticks: 3000 still holds, 3001 does not.
    if (mNumTicksElapsed <= mNumTicksToExpire) {
        return true;
    }
    mIsActive = false;
    return false;
}

}  // namespace Memvo
