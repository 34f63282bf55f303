// The stream queue: requests for stream files ordered by priority, each driven through a small state
// machine (empty the buffer, open, read, finish) while the stream loads one file at a time. The
// asynchronous stream manager is its front: it accepts requests and keeps the queue serviced.
#pragma once
#include <array>
#include <cstdint>

#include "assets/stream/slot_file_name.h"
#include "assets/stream/stream_callbacks.h"

namespace SOV {

enum StreamQueueState : std::int32_t {
    STREAMQUEUE_NULL = 0,  // free
    STREAMQUEUE_WAITING = 1,
    STREAMQUEUE_PREPARINGSLOT = 2,
    STREAMQUEUE_DEFERREDPRING = 3,  // waiting for the buffer's deferred unload
    STREAMQUEUE_SLOTCLEAN = 4,      // buffer empty, ready to open
    STREAMQUEUE_OPENING = 5,
    STREAMQUEUE_READING = 6,
    STREAMQUEUE_FINISHED = 7,
    STREAMQUEUE_CANCELED = 8,
    STREAMQUEUE_STATE_NUM = 9,
};

class StreamQueueEntry {
public:
    StreamQueueEntry();

    void Init(const FileName& name, BufferId id, int priority, void* userData, cStreamCBs* callbacks);
    void UnInit();
    // Runs the handler of (state, target) while it changes the state.
    void Process();
    [[nodiscard]] StreamQueueState GetStreamState() const { return mState; }
    void SetTargetStreamState(StreamQueueState target);  // ignored once the target is CANCELED
    void Cancel() { mTargetState = STREAMQUEUE_CANCELED; }
    // Cancelled before it started opening: it can leave the queue without a word.
    [[nodiscard]] bool IsCancelled() const {
        return mTargetState == STREAMQUEUE_CANCELED && mState < STREAMQUEUE_OPENING;
    }

    void InsertAfter(StreamQueueEntry* entry);   // this goes after entry
    void InsertBefore(StreamQueueEntry* entry);  // this goes before entry
    void Unlink();

    static inline int mGlobalStreamQueueEntryCounter = 1;

    StreamQueueEntry* mNextEntry = nullptr;
    StreamQueueEntry* mPrevEntry = nullptr;
    int mPriority = 0;  // larger runs first
    int mStreamQueueEntryID = 0;
    cStreamCBs* mpStreamCBs = nullptr;
    StreamQueueState mState = STREAMQUEUE_WAITING;
    StreamQueueState mTargetState = STREAMQUEUE_WAITING;
    BufferId mId = SOV_BUFFER_INVALID_ID;
    FileName mPath;  // hash 0: an unload request
    void* mUserData = nullptr;

private:
    void StartSlotPreparation();
    void PreparingSlot();
    void DeferredProcessing();
    void StartOpeningFile();
    void OpeningFile();
    void ReadingFile();
    void StartCancel();
};

class StreamQueueHandler {
public:
    static constexpr int kMaxQueueSize = 45;

    StreamQueueHandler();
    StreamQueueHandler(const StreamQueueHandler&) = delete;
    StreamQueueHandler& operator=(const StreamQueueHandler&) = delete;

    // Every entry fresh (a new id, no request) and free, the queue empty.
    void Reset();

    // Queues a request; while no entry is free the caller services the queue until one frees. Returns
    // the request's id.
    int AddFileStream(const FileName& name, BufferId id, int priority, void* userData, cStreamCBs* callbacks);
    // Cancels every queued request of a buffer; true when all of them could be removed at once.
    bool CancelSlot(BufferId id);
    void Process();

    [[nodiscard]] bool IsEmpty() const { return mFirstStreamQueueEntry == nullptr; }
    [[nodiscard]] const StreamQueueEntry* First() const { return mFirstStreamQueueEntry; }
    [[nodiscard]] bool HoldsEntry(int entryId) const;
    [[nodiscard]] bool HoldsRequest(std::uint32_t hash, BufferId id, int priority) const;
    [[nodiscard]] int FreeCount() const;

    long mMaxQueueSize = kMaxQueueSize;

private:
    void Free(StreamQueueEntry* entry);

    std::array<StreamQueueEntry, kMaxQueueSize> mEntryArray;
    StreamQueueEntry* mFirstStreamQueueEntry = nullptr;
    StreamQueueEntry* mFirstFreeEntry = nullptr;
};

enum EStreamState : std::int32_t {
    StreamStateIdle = 0,
    StreamStatePaused = 1,
    StreamStatePausedQueuePending = 2,
    StreamStateBusy = 3,
};

class AsyncStreamManager {
public:
    [[nodiscard]] static AsyncStreamManager& It();

    // A fresh queue, idle, not servicing (the module's PreInit).
    void Reset(StreamQueueHandler* handler);

    int Load(const FileName& name, BufferId id, int priority, void* userData, cStreamCBs* callbacks);
    [[nodiscard]] bool IsFileStillLoading(int entryId) const;
    [[nodiscard]] bool IsFileInQueue(std::uint32_t hash, BufferId id, int priority) const;
    bool CancelSlot(BufferId id);
    void Process();
    void StartServicing() { mTaskPending = true; }
    void StopServicing() { mTaskPending = false; }
    [[nodiscard]] bool IsServicing() const { return mTaskPending; }
    [[nodiscard]] bool IsStreaming() const { return mStreamState != StreamStateIdle; }
    [[nodiscard]] bool StreamsPending() const {
        return mStreamQueueHandler != nullptr && !mStreamQueueHandler->IsEmpty();
    }
    [[nodiscard]] StreamQueueHandler* GetQueue() const { return mStreamQueueHandler; }

    EStreamState mStreamState = StreamStateIdle;
    StreamQueueHandler* mStreamQueueHandler = nullptr;
    StreamQueueEntry* mCurrentStream = nullptr;
    long mTickInterval = 1;
    bool mTaskPending = false;
};

}  // namespace SOV
