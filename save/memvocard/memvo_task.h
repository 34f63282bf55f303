// The task model of the save-storage core: one current task, and the suspended ones beneath it.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>

#include "save/memvocard/memvo_types.h"

namespace Memvo {

class REVInterface;
class TaskManager;

class Task {
public:
    Task(TaskManager* parent, TaskID id) : mParent(parent), mID(id) {}
    virtual ~Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    virtual void Init(bool notify);
    // One step of the task on the task thread, under the core's lock. A task that has nothing to do
    // for its id does nothing.
    virtual void Update(REVInterface& core);

    [[nodiscard]] TaskID ID() const { return mID; }
    [[nodiscard]] TaskManager* Parent() const { return mParent; }

    TaskState mState = TS_START;
    TaskState mSubstate = TS_START;

private:
    TaskManager* mParent;
    TaskID mID;
};

class REVTask : public Task {
public:
    using Task::Task;
    void Init(bool notify) override;

    CardID mCardID = 0;
    bool mNotifyUser = false;
    TaskResult mTaskResult = RESULT_UNKNOWN;
    CardStatus mCardStatus = STATUS_UNKNOWN;
};

class TaskTrc : public REVTask {
public:
    using REVTask::REVTask;
    void Init(bool notify) override;
    virtual void Clear();

    OpenFileDescriptor* mFileHandle = nullptr;
    bool mMounted = false;  // this task has mounted the flash
};

class TaskManager {
public:
    static constexpr int kMaxStackedTasks = 16;

    virtual ~TaskManager() = default;
    // Suspends the current task (unless 16 are suspended already: it is then dropped) and makes `task`
    // current from its first step.
    virtual void StartTask(Task* task);
    // Resumes the most recently suspended task, or leaves none current.
    virtual void EndTask(Task* task);
    virtual void UpdateCurrentTask() {}

    [[nodiscard]] Task* CurrentTask() const { return mCurrentTask.load(std::memory_order_acquire); }
    [[nodiscard]] int NumStacked() const { return mNumTasks; }

private:
    // Read without the lock by IsBusy and the task thread's first test.
    std::atomic<Task*> mCurrentTask{nullptr};
    std::array<Task*, kMaxStackedTasks> mBuf{};
    int mNumTasks = 0;
};

// How long a "busy" text stays up at least. The game thread adds elapsed time without the lock while
// the task thread reads it, so the fields are atomic.
struct MessageTimer {
    std::atomic<bool> mIsActive{false};
    std::atomic<std::uint32_t> mNumTicksElapsed{0};
    std::uint32_t mNumTicksToExpire = 0;
    std::uint32_t mNumSecondsDefaultDelay = 3;

    void Start();
    // True while the text must stay; the first call after expiry ends the timer.
    [[nodiscard]] bool Holding();
};

}  // namespace Memvo
