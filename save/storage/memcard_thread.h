// The host's thread and mutex for the save-storage core, over the framework's threads and mutex.
#pragma once
#include <atomic>
#include <cstdint>

#include "foundation/memory/allocator.h"
#include "foundation/threads/system_mutex.h"
#include "foundation/threads/thread.h"
#include "save/memvocard/memvo_types.h"

namespace KRELL::MEMCARD {

// The storage module's allocator; the library's thread stacks come from it (the standard heap when
// none is set).
extern QV::Allocator::IAllocator* gStorageSystemAllocator;

class Thread final : public Memvo::IThread {
public:
    static constexpr std::uint32_t kDefaultStackSize = 0x1000;

    // A thread object with a count of 1: the factory the host hands to the core.
    [[nodiscard]] static Thread* Create() { return new Thread(); }
    // A new thread object with a count of 1.
    [[nodiscard]] IThread* CreateInstance() override;
    int AddRef() override;
    int Release() override;
    void SetStackSize(unsigned int bytes) override { mStackSize = bytes; }
    // Starts the thread: it calls `entry` with this object once the object counts as active.
    void Begin(EntryFunction entry) override;
    void WaitForEnd(int unused) override;
    void Sleep(int milliseconds) override;
    void SetPriority(int priority) override;

    [[nodiscard]] EntryFunction GetEntryFunc() const { return mEntryFunc; }
    [[nodiscard]] bool IsActive() const { return mActive.load(std::memory_order_acquire); }

private:
    Thread() = default;
    ~Thread() override;
    static int EntryProc(void* thread);

    int mRefcount = 1;
    EntryFunction mEntryFunc = nullptr;
    std::uint32_t mStackSize = kDefaultStackSize;
    void* mStackBuffer = nullptr;
    THREAD mThreadData{};
    int mPriority = 0;
    // Set by the game thread after creation and read by the new thread.
    std::atomic<bool> mActive{false};
    bool mStarted = false;  // a framework thread exists and has not been waited for
};

// One process-wide mutex: every CreateInstance hands out the same object, counted once more.
class Mutex final : public Memvo::IMutex {
public:
    // Makes the process-wide mutex (count 1) unless one exists, which is then counted once more.
    [[nodiscard]] static Mutex* Create();
    [[nodiscard]] IMutex* CreateInstance() override;
    int AddRef() override;
    int Release() override;
    void Lock() override { mMutex.Lock(); }
    void Unlock() override { mMutex.Unlock(); }

private:
    Mutex();
    ~Mutex() override;

    OrvikSystem::Mutex mMutex;
    std::atomic<int> mRefcount{1};
};

}  // namespace KRELL::MEMCARD
