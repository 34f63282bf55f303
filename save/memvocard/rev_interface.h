// The save-storage core: one reference-counted object per program whose task thread advances the
// current task one step every 5 ms under the core's lock. Each step may post one message, which the
// game thread collects with GetMessage before the task advances again; the game answers questions
// with SendMessage.
#pragma once
#include <atomic>
#include <cstdint>

#include "save/memvocard/memvo_task.h"
#include "save/memvocard/memvo_types.h"
#include "save/memvocard/plain_tasks.h"
#include "save/memvocard/rev_driver.h"
#include "save/memvocard/trc_file_tasks.h"
#include "save/memvocard/trc_tasks.h"

namespace Memvo {

class REVInterface;

extern REVInterface* gInterface;
extern IThread* gInterfaceThread;
extern IMutex* gInterfaceMutex;

class REVInterface {
public:
    static constexpr int kSectorSize = 16384;
    static constexpr int kStackSize = 4096;
    static constexpr int kThreadPriority = -2;
    static constexpr int kStepMilliseconds = 5;

    // The one core: built on the first call (gAllocator must be set), else referenced once more.
    // Null when there is no memory for it.
    [[nodiscard]] static REVInterface* Create(const SystemInterface& system);

    REVInterface(const REVInterface&) = delete;
    REVInterface& operator=(const REVInterface&) = delete;

    int AddRef();
    // Clears the task; at 0 destroys the core (joining its thread) and returns 0.
    int Release();

    // Game thread. The waiting message, or null; the record stays valid until the next call.
    // `elapsed` milliseconds count towards the busy-text timer.
    [[nodiscard]] const Message* GetMessage(int elapsed);
    void SendMessage(UserMessage message, int unused);
    [[nodiscard]] bool IsBusy() const { return mTaskManager.CurrentTask() != nullptr; }
    [[nodiscard]] int GetBlockSize(const CardID&) const { return kSectorSize; }
    [[nodiscard]] bool CheckForAutosaveCardRemoval() const { return false; }
    void ResetAutosaveCardDetection() { REVDriver::mWasCardPresent = false; }
    [[nodiscard]] BlockCalculatorImp* GetBlockCalculator() { return &mBlockCalculator; }
    // Null when there was no memory for it: then no task can work.
    [[nodiscard]] REVDriver* Driver() { return mpDriver; }
    // Drops every task and any waiting message.
    void ClearTask();
    // Makes `task` current (suspending the running one) from its first step, under the core's lock.
    // Nothing starts without a driver.
    void StartTask(Task& task);
    // The same, with the task's fields set under the lock too: the task thread may be stepping the
    // task beneath it, which reads them.
    template <class Setup>
    void StartTaskWith(Task& task, Setup setup) {
        if (mpDriver == nullptr) {
            return;
        }
        LockCore();
        setup();
        mTaskManager.StartTask(&task);
        UnlockCore();
    }

    // The plain operations: each starts its task, which posts one result message. The file info of
    // OpenFile, and the buffers of Read and Write, stay the caller's until the task has ended.
    // Names and patterns longer than 35 characters are refused by the task (STATUS_FAILED, or none
    // found).
    void CardExists(const CardID& card);
    void GetCardInfo(const CardID& card);
    void Mount(const CardID& card);
    void Unmount(const CardID& card);
    void OpenFile(const CardID& card, const FileInfo& info, FileOpenMode mode);
    void CloseFile(OpenFileDescriptor* handle);
    void Read(OpenFileDescriptor* handle, void* buffer, int size);
    void Write(OpenFileDescriptor* handle, const void* buffer, int size);
    void Seek(OpenFileDescriptor* handle, int offset, SeekFrom from);
    void Flush(OpenFileDescriptor* handle);
    void DeleteFile(const CardID& card, const char* directory, const char* name);
    void SetFileAttribute(const CardID& card, const char* directory, const char* name, FileAttribute attribute);
    void FindFile(const CardID& card, const char* directory, const char* pattern);
    // The guideline-check operations: each runs its task to one done message.
    // The boot-time check: space for the request's files, asking the player about each listed file
    // that matches the request's name (a pattern of at most 35 characters).
    void TrcStartGame(const StartGameInfo& info);
    void TrcCardExists(const CardID& card);
    void TrcGetCardInfo(const CardID& card);
    // The file name of `info` is a pattern (at most 35 characters, else nothing is found).
    void TrcListFiles(const CardID& card, const FileInfo& info);
    // The file's load, save check (space for `blocks` and `files` more), save and delete. The file
    // name is copied (at most 35 characters, else the file cannot be opened or deleted); the texts of
    // the file info stay the caller's until the task has ended.
    void TrcLoadFile(const CardID& card, const FileInfo& info);
    void TrcSaveFile(const CardID& card, const FileInfo& info, SaveTaskType type, std::uint32_t blocks,
                     std::uint32_t files);
    void TrcDeleteFile(const CardID& card, const FileInfo& info);

    // One step of a directory search: the next file matching `pattern` (STATUS_OK, its name and size),
    // or STATUS_ENTRY_NOT_FOUND once the listing is exhausted.
    [[nodiscard]] const Message* Find(const CardID& card, const char* pattern, bool first);

    // The answer bit a user message picks among the options of `mask` (listed from the lowest bit),
    // or IO_NONE. IO_MANAGE is offered by the start-game task only.
    [[nodiscard]] static std::uint32_t ConvertUmsgToOption(UserMessage message, std::uint32_t mask, TaskID task);

    // Task thread, inside a step: the message the step posts, the player's last answer, the timer.
    [[nodiscard]] Message& TaskMsg() { return mTaskMsg; }
    [[nodiscard]] UserMessage UserMsg() const { return mUserMsg; }
    void SetUserMsg(UserMessage message) { mUserMsg = message; }
    [[nodiscard]] MessageTimer& Timer() { return mMsgTimer; }
    [[nodiscard]] TaskManager& Tasks() { return mTaskManager; }
    [[nodiscard]] const SystemInterface& System() const { return mISystem; }

private:
    explicit REVInterface(const SystemInterface& system);
    ~REVInterface();
    static int TaskThread(void* unused);
    void Step();
    void LockCore();
    void UnlockCore();

    SystemInterface mISystem;
    IMutex* mMutex = nullptr;
    REVDriver* mpDriver = nullptr;
    BlockCalculatorImp mBlockCalculator;
    int mRefcount = 1;
    TaskManager mTaskManager;
    REVMessage mTaskMsg;
    // Set by the task thread when a message waits; tested without the lock first.
    std::atomic<REVMessage*> mpNewTaskMsg{nullptr};
    REVMessage mCollected;  // what GetMessage hands out
    // The found file's name, copied under the lock: the task thread reuses its own copy at its next
    // step, which may run as soon as the message is collected.
    char mCollectedFileName[kTaskNameSize] = {};
    UserMessage mUserMsg = UMSG_NONE;
    MessageTimer mMsgTimer;
    std::atomic<bool> mExitThread{false};
    FindResult mFindResult;
    FindInfoStruct mFindInfo;

public:
    // The tasks, reused for every run.
    TaskCardExists mTaskCardExists{&mTaskManager};
    TaskGetCardInfo mTaskGetCardInfo{&mTaskManager};
    TaskMount mTaskMount{&mTaskManager};
    TaskUnmount mTaskUnmount{&mTaskManager};
    TaskOpen mTaskOpen{&mTaskManager};
    TaskClose mTaskClose{&mTaskManager};
    TaskRead mTaskRead{&mTaskManager};
    TaskWrite mTaskWrite{&mTaskManager};
    TaskSeek mTaskSeek{&mTaskManager};
    TaskFlush mTaskFlush{&mTaskManager};
    TaskDelete mTaskDelete{&mTaskManager};
    TaskSetAttribute mTaskSetAttribute{&mTaskManager};
    TaskFind mTaskFind{&mTaskManager};
    TaskTrcMount mTaskTrcMount{&mTaskManager};
    TaskTrcFormat mTaskTrcFormat{&mTaskManager};
    TaskShowCardStatusMsg mTaskShowCardStatusMsg{&mTaskManager};
    TaskTrcCheckSpace mTaskTrcCheckSpace{&mTaskManager};
    TaskTrcCardCheck mTaskTrcCardExists{&mTaskManager, TID_TRC_CARDEXISTS};
    TaskTrcCardCheck mTaskTrcGetCardInfo{&mTaskManager, TID_TRC_GETCARDINFO};
    TaskTrcListFiles mTaskTrcListFiles{&mTaskManager};
    TaskTrcStartGame mTaskTrcStartGame{&mTaskManager};
    TaskTrcLoadFile mTaskTrcLoadFile{&mTaskManager};
    TaskTrcSaveFile mTaskTrcSaveFile{&mTaskManager};
    TaskTrcDeleteFile mTaskTrcDeleteFile{&mTaskManager};
};

}  // namespace Memvo
