/*
 * Implements the save core's thread and mutex interfaces as counted objects that start at 1 and
 * delete themselves when Release brings the count to 0. A thread takes its stack from the module
 * allocator in Begin, runs the static EntryProc on it, and gives the stack back in WaitForEnd once
 * the framework thread has exited. The mutex is shared through a file-level pointer, which its
 * destructor clears so that the next Create makes a new one.
 */
#include "save/storage/memcard_thread.h"

#include "foundation/containers/default_allocator.h"

namespace KRELL::MEMCARD {

QV::Allocator::IAllocator* gStorageSystemAllocator = nullptr;

namespace {

Mutex* pCreateInstanceMutex = nullptr;

// Asked again for Alloc and for Free, so the allocator global must not change while a thread stack
// is in use.
[[nodiscard]] QV::Allocator::IAllocator* StackAllocator() {
    return gStorageSystemAllocator != nullptr ? gStorageSystemAllocator
                                              : TOLV::Common::DefaultIAllocator::GetSingletonPtr();
}

}  // namespace

Memvo::IThread* Thread::CreateInstance() {
    return new Thread();
}

int Thread::AddRef() {
    return ++mRefcount;
}

int Thread::Release() {
    if (--mRefcount <= 0) {
        delete this;
        return 0;
    }
    return mRefcount;
}

Thread::~Thread() {
    if (mStarted) {
        WaitForEnd(0);
        THREAD_destroy(&mThreadData);
    }
}

void Thread::Begin(EntryFunction entry) {
    mEntryFunc = entry;
    const QV::TagValuePair name{QV::TagValuePair::kName,
                                reinterpret_cast<std::uintptr_t>("MemCardImpl::Thread::StatckBuffer"), nullptr};
    const QV::TagValuePair align{QV::TagValuePair::kAlignment, 16, &name};
    mStackBuffer = StackAllocator()->Alloc(mStackSize, &align);
    mStarted = THREAD_create(&mThreadData, &Thread::EntryProc, this, mStackBuffer,
                             static_cast<std::int32_t>(mStackSize), mPriority);
    // The new thread may already be running and waits in EntryProc for this store. The release
    // order makes mStarted, written just before, visible to the entry function.
    mActive.store(true, std::memory_order_release);
}

int Thread::EntryProc(void* argument) {
    auto* const thread = static_cast<Thread*>(argument);
    while (!thread->IsActive()) {
        THREAD_yield(1);
    }
    thread->mEntryFunc(thread);
    return 0;
}

void Thread::WaitForEnd(int) {
    if (mStarted) {
        THREAD_waitexit(&mThreadData, 0);
        mStarted = false;
    }
    // Checked apart from mStarted, so the stack is also freed when thread creation failed. A
    // second call finds null here and frees nothing.
    if (mStackBuffer != nullptr) {
        StackAllocator()->Free(mStackBuffer, mStackSize);
        mStackBuffer = nullptr;
    }
    mActive.store(false, std::memory_order_release);
}

void Thread::Sleep(int milliseconds) {
    THREAD_yield(milliseconds);
}

void Thread::SetPriority(int priority) {
    mPriority = priority;
    if (mStarted) {
        THREAD_setpriority(&mThreadData, priority);
    }
}

Mutex* Mutex::Create() {
    if (pCreateInstanceMutex != nullptr) {
        pCreateInstanceMutex->AddRef();
        return pCreateInstanceMutex;
    }
    pCreateInstanceMutex = new Mutex();
    return pCreateInstanceMutex;
}

Mutex::Mutex() {
    mMutex.Create();
}

Mutex::~Mutex() {
    mMutex.Destroy();
    if (pCreateInstanceMutex == this) {
        pCreateInstanceMutex = nullptr;
    }
}

// Counted, so that the core's two releases of what it was handed leave the owner's reference alone.
Memvo::IMutex* Mutex::CreateInstance() {
    Mutex* const shared = pCreateInstanceMutex != nullptr ? pCreateInstanceMutex : this;
    shared->AddRef();
    return shared;
}

int Mutex::AddRef() {
    return ++mRefcount;
}

int Mutex::Release() {
    // Kept in a local because another thread may change the count after the decrement.
    const int left = --mRefcount;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return left;
}

}  // namespace KRELL::MEMCARD
