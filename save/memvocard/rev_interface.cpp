/*
 * Builds and tears down the single save core and runs its task thread. Step lets the current task
 * do one piece of work and publishes the message it left through mpNewTaskMsg; while that slot is
 * full no further step runs, so the game has to empty it with GetMessage for the task to go on.
 * Answers travel the other way, through SendMessage into mUserMsg, which the task reads at a later
 * step. Steps, message collection, answers and ClearTask share gInterfaceMutex, so a call from the
 * game may wait for a step in progress.
 */
#include "save/memvocard/rev_interface.h"

#include <new>

#include "save/memvocard/memvo_locale.h"
#include "save/memvocard/memvo_memory.h"

namespace Memvo {

REVInterface* gInterface = nullptr;
IThread* gInterfaceThread = nullptr;
IMutex* gInterfaceMutex = nullptr;

namespace {

// The core whose task thread runs; set before the thread starts.
std::atomic<REVInterface*> gThreadCore{nullptr};

// Every field zero, as a cleared record reads.
[[nodiscard]] Message ClearedMessage() {
    Message message;
    message.mTaskResult = RESULT_SUCCESS;
    message.mCardStatus = STATUS_OK;
    return message;
}

// Assigns the Message part alone; whatever REVMessage adds to it is left as it was.
void Clear(REVMessage& message) {
    static_cast<Message&>(message) = ClearedMessage();
}

class ScopedLock {
public:
    explicit ScopedLock(IMutex* mutex) : mMutex(mutex) {
        if (mMutex != nullptr) {
            mMutex->Lock();
        }
    }
    ~ScopedLock() {
        if (mMutex != nullptr) {
            mMutex->Unlock();
        }
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    IMutex* mMutex;
};

}  // namespace

REVInterface* REVInterface::Create(const SystemInterface& system) {
    // Later calls ignore `system`: the core keeps the interfaces of the call that built it.
    if (gInterface != nullptr) {
        gInterface->AddRef();
        return gInterface;
    }
    void* const memory = AllocMem(sizeof(REVInterface), 0, nullptr);
    if (memory == nullptr) {
        return nullptr;
    }
    gInterface = new (memory) REVInterface(system);
    return gInterface;
}

REVInterface::REVInterface(const SystemInterface& system) : mISystem(system) {
    if (mISystem.mAllocator != nullptr) {
        mISystem.mAllocator->AddRef();
    }
    if (mISystem.mMutex != nullptr) {
        mISystem.mMutex->AddRef();
        mMutex = mISystem.mMutex->CreateInstance();
    }
    if (mISystem.mThread != nullptr) {
        mISystem.mThread->AddRef();
    }
    Locale::SetTextCallback(mISystem.mGetStrCallback);
    Clear(mTaskMsg);
    mCollected = {};
    Clear(mCollected);
    mMsgTimer.mNumSecondsDefaultDelay = 3;
    // A driver that is not ready is destroyed at once and mpDriver stays null, which is how
    // StartTask and Find know to do nothing.
    if (void* memory = AllocMem(sizeof(REVDriver), 0, nullptr)) {
        mpDriver = new (memory) REVDriver(&mISystem);
        if (!mpDriver->IsReady()) {
            mpDriver->~REVDriver();
            FreeMemSize(mpDriver, sizeof(REVDriver));
            mpDriver = nullptr;
        }
    }

    gInterfaceMutex = mMutex != nullptr ? mMutex->CreateInstance() : nullptr;
    gInterfaceThread = mISystem.mThread != nullptr ? mISystem.mThread->CreateInstance() : nullptr;
    // Has to be set before Begin: the thread can run while this constructor is still busy and
    // Create has not yet assigned gInterface, so TaskThread takes the core from here.
    gThreadCore.store(this, std::memory_order_release);
    mBlockCalculator.Clear();
    mBlockCalculator.SetDriver(mpDriver);
    // Without a thread nothing calls Step, so a started task would stay current without advancing.
    if (gInterfaceThread != nullptr) {
        gInterfaceThread->SetStackSize(kStackSize);
        gInterfaceThread->Begin(&REVInterface::TaskThread);
        gInterfaceThread->SetPriority(kThreadPriority);
    }
}

REVInterface::~REVInterface() {
    {
        // The lock is let go before the wait: the thread takes it for its last step.
        const ScopedLock lock(gInterfaceMutex);
        mExitThread = true;
    }
    if (gInterfaceThread != nullptr) {
        // The thread has to end before the driver and the mutex go, since a step uses both. It
        // tests mExitThread once per round, so the wait lasts at most one step and one sleep.
        gInterfaceThread->WaitForEnd(0);
        gInterfaceThread->Release();
        gInterfaceThread = nullptr;
    }
    gThreadCore.store(nullptr, std::memory_order_release);
    if (gInterfaceMutex != nullptr) {
        gInterfaceMutex->Release();
        gInterfaceMutex = nullptr;
    }
    if (mpDriver != nullptr) {
        mpDriver->~REVDriver();
        FreeMemSize(mpDriver, sizeof(REVDriver));
        mpDriver = nullptr;
    }
    if (mMutex != nullptr) {
        mMutex->Release();
    }
    if (mISystem.mThread != nullptr) {
        mISystem.mThread->Release();
    }
    if (mISystem.mMutex != nullptr) {
        mISystem.mMutex->Release();
    }
    if (mISystem.mAllocator != nullptr) {
        mISystem.mAllocator->Release();
    }
}

int REVInterface::AddRef() {
    return ++mRefcount;
}

int REVInterface::Release() {
    // Runs at each release, even while other references remain, so one holder letting go also ends
    // a task that another holder started.
    ClearTask();
    if (--mRefcount > 0) {
        return mRefcount;
    }
    if (gInterface == this) {
        gInterface = nullptr;
    }
    this->~REVInterface();
    FreeMemSize(this, sizeof(REVInterface));
    return 0;
}

const Message* REVInterface::GetMessage(int elapsed) {
    if (mMsgTimer.mIsActive) {
        mMsgTimer.mNumTicksElapsed += static_cast<std::uint32_t>(elapsed);
    }
    Clear(mCollected);
    if (mpNewTaskMsg.load(std::memory_order_acquire) == nullptr) {
        return nullptr;
    }
    const ScopedLock lock(gInterfaceMutex);
    REVMessage* const waiting = mpNewTaskMsg.load(std::memory_order_relaxed);
    if (waiting == nullptr) {
        return nullptr;  // cleared meanwhile
    }
    static_cast<Message&>(mCollected) = *waiting;
    if (mCollected.info.fileInfo.fileName != nullptr) {
        (void)CopyTaskName(mCollectedFileName, mCollected.info.fileInfo.fileName);
        mCollected.info.fileInfo.fileName = mCollectedFileName;
    }
    mpNewTaskMsg.store(nullptr, std::memory_order_release);
    return &mCollected;
}

void REVInterface::SendMessage(UserMessage message, int) {
    const ScopedLock lock(gInterfaceMutex);
    // There is a single slot: a second answer sent before the task has read the first replaces it.
    mUserMsg = message;
    if (message == UMSG_EXPIRE_DELAY) {
        mMsgTimer.mIsActive = false;
    }
}

void REVInterface::ClearTask() {
    const ScopedLock lock(gInterfaceMutex);
    if (mTaskManager.CurrentTask() != nullptr && REVDriver::mMounted) {
        REVDriver::mMounted = false;
        REVDriver::mIsCardPresent = false;
        REVDriver::mWasCardPresent = true;
    }
    mpNewTaskMsg.store(nullptr, std::memory_order_release);
    Clear(mTaskMsg);
    // Suspended tasks go too: a save waiting beneath its space check takes two passes, the first
    // for the check and the second for the save. No done message is posted for them.
    while (Task* const current = mTaskManager.CurrentTask()) {
        mTaskManager.EndTask(current);
    }
}

void REVInterface::LockCore() {
    if (mMutex != nullptr) {
        mMutex->Lock();
    }
}

void REVInterface::UnlockCore() {
    if (mMutex != nullptr) {
        mMutex->Unlock();
    }
}

void REVInterface::StartTask(Task& task) {
    if (mpDriver == nullptr) {
        return;
    }
    const ScopedLock lock(mMutex);
    mTaskManager.StartTask(&task);
}

std::uint32_t REVInterface::ConvertUmsgToOption(UserMessage message, std::uint32_t mask, TaskID task) {
    // Taken out before the counting below, or it would use up a position that the player was not
    // offered.
    if (task != TID_TRC_STARTGAME) {
        mask &= ~std::uint32_t{IO_MANAGE};
    }
    if (message < UMSG_OPTION1 || message > UMSG_OPTION4) {
        return IO_NONE;
    }
    // Counts down over the set bits alone. With a mask of 0x2 and 0x8, UMSG_OPTION2 gives wanted =
    // 1: bit 0x2 lowers it to 0 and bit 0x8 is returned. UMSG_OPTION3 starts at 2, runs out of set
    // bits, and the loop ends when the shift drops the top bit and leaves 0.
    int wanted = message - UMSG_OPTION1;
    for (std::uint32_t bit = 1; bit != 0; bit <<= 1) {
        if ((mask & bit) != 0 && wanted-- == 0) {
            return bit;
        }
    }
    return IO_NONE;
}

void REVInterface::Step() {
    if (mpNewTaskMsg.load(std::memory_order_acquire) != nullptr || mTaskManager.CurrentTask() == nullptr) {
        return;
    }
    const ScopedLock lock(gInterfaceMutex);
    Task* const current = mTaskManager.CurrentTask();
    if (current == nullptr) {
        return;
    }
    Clear(mTaskMsg);
    mpNewTaskMsg.store(nullptr, std::memory_order_relaxed);
    // The lock is held during the update, so a task that called SendMessage or ClearTask would
    // lock it a second time; tasks use SetUserMsg, which takes no lock.
    current->Update(*this);
    if (mTaskMsg.mMsg != LMSG_NONE) {
        mpNewTaskMsg.store(&mTaskMsg, std::memory_order_release);
    }
}

int REVInterface::TaskThread(void*) {
    REVInterface* const core = gThreadCore.load(std::memory_order_acquire);
    while (core != nullptr && !core->mExitThread) {
        core->Step();
        if (gInterfaceThread != nullptr) {
            gInterfaceThread->Sleep(kStepMilliseconds);
        }
    }
    return 0;
}

}  // namespace Memvo
