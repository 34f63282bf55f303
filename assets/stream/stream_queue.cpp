/*
 * Orders stream requests by priority and takes them through the shared Stream, from unloading the
 * buffer's old content to loading the file and telling the requester. The manager passes requests
 * to a queue handler, whose entries sit in one array and move between a queued and a free list. A
 * queue pass drives the head towards FINISHED, lets the second entry empty its buffer in advance,
 * then steps the stream. Process has to be called repeatedly, since a step that must wait just
 * leaves its entry's state unchanged.
 */
#include "assets/stream/stream_queue.h"

#include "assets/stream/stream.h"
#include "foundation/core/service.h"
#include "foundation/threads/thread.h"
#include "framework/services/render_framework_services.h"

namespace SOV {

namespace stream_queue {

AsyncStreamManager gAsyncStreamManager;

// Targets other than FINISHED and CANCELED use the SLOTCLEAN column.
int TargetColumn(StreamQueueState target) {
    switch (target) {
        case STREAMQUEUE_FINISHED:
            return 1;
        case STREAMQUEUE_CANCELED:
            return 2;
        default:
            return 0;
    }
}

using Handler = void (StreamQueueEntry::*)();

}  // namespace stream_queue

// ---- entries ----

StreamQueueEntry::StreamQueueEntry() : mStreamQueueEntryID(mGlobalStreamQueueEntryCounter++) {}

void StreamQueueEntry::Init(const FileName& name, BufferId id, int priority, void* userData, cStreamCBs* callbacks) {
    mPath = name;
    mId = id;
    mPriority = priority;
    mUserData = userData;
    mpStreamCBs = callbacks;
    mState = STREAMQUEUE_WAITING;
    mTargetState = STREAMQUEUE_WAITING;
    // Entries are reused, so a fresh id keeps one handed out earlier from matching the new
    // request.
    mStreamQueueEntryID = mGlobalStreamQueueEntryCounter++;
}

void StreamQueueEntry::UnInit() {
    mState = STREAMQUEUE_NULL;
    mTargetState = STREAMQUEUE_NULL;
}

void StreamQueueEntry::SetTargetStreamState(StreamQueueState target) {
    // Cancellation sticks: the queue sets FINISHED or SLOTCLEAN on its passes, which would
    // otherwise revive a cancelled request.
    if (mTargetState != STREAMQUEUE_CANCELED) {
        mTargetState = target;
    }
}

void StreamQueueEntry::InsertAfter(StreamQueueEntry* entry) {
    mPrevEntry = entry;
    mNextEntry = entry->mNextEntry;
    if (mNextEntry != nullptr) {
        mNextEntry->mPrevEntry = this;
    }
    entry->mNextEntry = this;
}

// A list head that points at the given entry is not moved; the caller must do that, as Free and
// AddFileStream do.
void StreamQueueEntry::InsertBefore(StreamQueueEntry* entry) {
    mNextEntry = entry;
    mPrevEntry = entry->mPrevEntry;
    if (mPrevEntry != nullptr) {
        mPrevEntry->mNextEntry = this;
    }
    entry->mPrevEntry = this;
}

void StreamQueueEntry::Unlink() {
    if (mPrevEntry != nullptr) {
        mPrevEntry->mNextEntry = mNextEntry;
    }
    if (mNextEntry != nullptr) {
        mNextEntry->mPrevEntry = mPrevEntry;
    }
    mPrevEntry = nullptr;
    mNextEntry = nullptr;
}

void StreamQueueEntry::Process() {
    using stream_queue::Handler;
    // Rows by state, columns by target (SLOTCLEAN, FINISHED, CANCELED).
    static constexpr Handler kTable[STREAMQUEUE_STATE_NUM][3] = {
        /* NULL */ {nullptr, nullptr, nullptr},
        /* WAITING */
        {&StreamQueueEntry::StartSlotPreparation, &StreamQueueEntry::StartSlotPreparation,
         &StreamQueueEntry::StartCancel},
        /* PREPARINGSLOT */
        {&StreamQueueEntry::PreparingSlot, &StreamQueueEntry::PreparingSlot, &StreamQueueEntry::PreparingSlot},
        /* DEFERREDPRING */
        {&StreamQueueEntry::DeferredProcessing, &StreamQueueEntry::DeferredProcessing,
         &StreamQueueEntry::DeferredProcessing},
        /* SLOTCLEAN */ {nullptr, &StreamQueueEntry::StartOpeningFile, &StreamQueueEntry::StartCancel},
        /* OPENING */ {nullptr, &StreamQueueEntry::OpeningFile, &StreamQueueEntry::OpeningFile},
        /* READING */ {nullptr, &StreamQueueEntry::ReadingFile, &StreamQueueEntry::ReadingFile},
        /* FINISHED */ {nullptr, nullptr, &StreamQueueEntry::StartCancel},
        /* CANCELED */ {nullptr, nullptr, nullptr},
    };
    // Runs handlers until one leaves the state as it was or the table has none. With target
    // FINISHED and nothing to unload, one call can go from WAITING to READING; with target
    // SLOTCLEAN it stops at SLOTCLEAN, where that column is empty. A cancel takes effect only at
    // WAITING, SLOTCLEAN and FINISHED, so an unload or load under way runs to its end first.
    for (;;) {
        if (mState < 0 || mState >= STREAMQUEUE_STATE_NUM) {
            return;
        }
        const Handler handler = kTable[mState][stream_queue::TargetColumn(mTargetState)];
        if (handler == nullptr) {
            return;
        }
        const StreamQueueState before = mState;
        (this->*handler)();
        if (mState == before) {
            return;
        }
    }
}

void StreamQueueEntry::StartSlotPreparation() {
    mState = STREAMQUEUE_PREPARINGSLOT;
    if (mpStreamCBs != nullptr) {
        mpStreamCBs->OnSlotCleared(mId, mUserData);
    }
}

void StreamQueueEntry::PreparingSlot() {
    if (Stream::It().VoskUnload(mId)) {
        mState = STREAMQUEUE_DEFERREDPRING;
    }
}

void StreamQueueEntry::DeferredProcessing() {
    if (Stream::It().GetUnloadState(mId) == UNLOADSTATE_NULL) {
        // An unload request ends here, without a load notification.
        mState = mPath.mHashCode == 0 ? STREAMQUEUE_FINISHED : STREAMQUEUE_SLOTCLEAN;
    }
}

void StreamQueueEntry::StartOpeningFile() {
    if (mpStreamCBs != nullptr) {
        mpStreamCBs->OnSlotStartLoad(mId, mUserData, mPath.Get());
    }
    mState = STREAMQUEUE_OPENING;
}

void StreamQueueEntry::OpeningFile() {
    Stream& stream = Stream::It();
    // The target buffer must be set before Load, which writes into mWriteBufferId. When Load
    // refuses, the state stays OPENING and the next pass tries again.
    stream.mWriteBufferId = mId;
    stream.mReadBufferId = mId;
    if (stream.Load(mPath.Get())) {
        mState = STREAMQUEUE_READING;
    }
}

void StreamQueueEntry::ReadingFile() {
    const Stream& stream = Stream::It();
    // The stream returns to NULL after success and failure alike, so LastError has to tell them
    // apart, and must be read before another load ends.
    if (stream.GetState() != STREAMSTATE_NULL) {
        return;
    }
    // With a cancelled target the table goes on from FINISHED to StartCancel, so that requester
    // hears the load's result first and OnSlotOperationCanceled after it.
    mState = STREAMQUEUE_FINISHED;
    if (mpStreamCBs == nullptr) {
        return;
    }
    if (stream.LastError() == StreamError::None) {
        mpStreamCBs->OnStreamLoaded(mId, mUserData, mPath.Get());
    } else {
        mpStreamCBs->OnStreamFailed(mId, mUserData, mPath.Get(), stream.LastError());
    }
}

void StreamQueueEntry::StartCancel() {
    mState = STREAMQUEUE_CANCELED;
    if (mpStreamCBs != nullptr) {
        mpStreamCBs->OnSlotOperationCanceled(mId, mUserData, mPath.Get());
    }
}

// ---- the queue ----

StreamQueueHandler::StreamQueueHandler() {
    Reset();
}

void StreamQueueHandler::Reset() {
    // Requests still queued are dropped without a callback; the whole array goes back onto the
    // free list.
    mFirstStreamQueueEntry = nullptr;
    mFirstFreeEntry = nullptr;
    StreamQueueEntry* previous = nullptr;
    for (StreamQueueEntry& entry : mEntryArray) {
        entry = StreamQueueEntry();
        if (previous == nullptr) {
            mFirstFreeEntry = &entry;
        } else {
            entry.InsertAfter(previous);
        }
        previous = &entry;
    }
}

int StreamQueueHandler::FreeCount() const {
    int count = 0;
    for (const StreamQueueEntry* entry = mFirstFreeEntry; entry != nullptr; entry = entry->mNextEntry) {
        ++count;
    }
    return count;
}

bool StreamQueueHandler::HoldsEntry(int entryId) const {
    for (const StreamQueueEntry* entry = mFirstStreamQueueEntry; entry != nullptr; entry = entry->mNextEntry) {
        if (entry->mStreamQueueEntryID == entryId) {
            return true;
        }
    }
    return false;
}

bool StreamQueueHandler::HoldsRequest(std::uint32_t hash, BufferId id, int priority) const {
    for (const StreamQueueEntry* entry = mFirstStreamQueueEntry; entry != nullptr; entry = entry->mNextEntry) {
        if (entry->mPath.mHashCode == hash && entry->mId == id && entry->mPriority == priority) {
            return true;
        }
    }
    return false;
}

void StreamQueueHandler::Free(StreamQueueEntry* entry) {
    // The head must move on before Unlink clears the entry's links.
    if (entry == mFirstStreamQueueEntry) {
        mFirstStreamQueueEntry = entry->mNextEntry;
    }
    entry->Unlink();
    if (mFirstFreeEntry != nullptr) {
        entry->InsertBefore(mFirstFreeEntry);
    }
    mFirstFreeEntry = entry;
    entry->UnInit();
}

int StreamQueueHandler::AddFileStream(const FileName& name, BufferId id, int priority, void* userData,
                                      cStreamCBs* callbacks) {
    // The caller services the queue until an entry frees; the file worker needs the processor meanwhile.
    while (mFirstFreeEntry == nullptr) {
        AsyncStreamManager::It().Process();
        THREAD_yield(0);
    }
    StreamQueueEntry* entry = mFirstFreeEntry;
    mFirstFreeEntry = entry->mNextEntry;
    entry->Unlink();
    entry->Init(name, id, priority, userData, callbacks);

    StreamQueueEntry* before = nullptr;
    StreamQueueEntry* last = nullptr;
    // Only waiting entries can be overtaken, so one that has started keeps its place, and the
    // strict comparison keeps equal priorities in order of arrival. With waiting priorities 5, 3,
    // 3, a new 4 goes before the first 3 and a new 3 goes to the end.
    for (StreamQueueEntry* queued = mFirstStreamQueueEntry; queued != nullptr; queued = queued->mNextEntry) {
        if (queued->GetStreamState() == STREAMQUEUE_WAITING && queued->mPriority < priority) {
            before = queued;
            break;
        }
        last = queued;
    }
    if (before != nullptr) {
        entry->InsertBefore(before);
        if (before == mFirstStreamQueueEntry) {
            mFirstStreamQueueEntry = entry;
        }
    } else if (last != nullptr) {
        entry->InsertAfter(last);
    } else {
        mFirstStreamQueueEntry = entry;
    }
    return entry->mStreamQueueEntryID;
}

bool StreamQueueHandler::CancelSlot(BufferId id) {
    bool allRemoved = true;
    StreamQueueEntry* entry = mFirstStreamQueueEntry;
    while (entry != nullptr) {
        // Free moves the entry to the free list and changes its links, so the next one is read
        // first.
        StreamQueueEntry* next = entry->mNextEntry;
        if (entry->mId == id) {
            entry->Cancel();
            if (entry->IsCancelled()) {
                Free(entry);
            } else {
                allRemoved = false;
            }
        }
        entry = next;
    }
    return allRemoved;
}

void StreamQueueHandler::Process() {
    Stream& stream = Stream::It();
    // Unloads move on even while unfinished model preparation holds back the rest of this pass.
    stream.DeferredProcessing();
    if (const iRenderFrameworkServices* render = Service<iRenderFrameworkServices>::Get()) {
        if (!render->ModelRenderIsPrepareComplete()) {
            return;
        }
    }
    while (mFirstStreamQueueEntry != nullptr && mFirstStreamQueueEntry->IsCancelled()) {
        Free(mFirstStreamQueueEntry);
    }
    StreamQueueEntry* head = mFirstStreamQueueEntry;
    if (head == nullptr) {
        return;
    }
    head->SetTargetStreamState(STREAMQUEUE_FINISHED);
    head->Process();
    StreamQueueEntry* next = head->mNextEntry;
    // The second entry is prepared ahead only when it uses another buffer; with the same one it
    // would unload what the head is loading. Its SLOTCLEAN target keeps it from opening a file, as
    // the stream loads one at a time.
    if (next != nullptr && next->mId != head->mId) {
        next->SetTargetStreamState(STREAMQUEUE_SLOTCLEAN);
        next->Process();
    }
    // Coming after the entries, this gives a load started above its first step in the same pass;
    // ReadingFile notices the end on a later one.
    stream.Process();
    // Only the head is freed here, so a second entry that has already ended, such as an unload
    // request, stays queued until it becomes the head.
    if (head->GetStreamState() == STREAMQUEUE_FINISHED || head->GetStreamState() == STREAMQUEUE_CANCELED) {
        Free(head);
    }
}

// ---- the manager ----

AsyncStreamManager& AsyncStreamManager::It() {
    return stream_queue::gAsyncStreamManager;
}

void AsyncStreamManager::Reset(StreamQueueHandler* handler) {
    mStreamState = StreamStateIdle;
    mStreamQueueHandler = handler;
    mCurrentStream = nullptr;
    mTickInterval = 1;
    mTaskPending = false;
}

int AsyncStreamManager::Load(const FileName& name, BufferId id, int priority, void* userData, cStreamCBs* callbacks) {
    if (mStreamQueueHandler == nullptr) {
        // IsFileStillLoading answers true for id 0.
        return 0;
    }
    const int entryId = mStreamQueueHandler->AddFileStream(name, id, priority, userData, callbacks);
    // The request is already queued at this point, which matters because Process stops the
    // servicing when it finds the queue empty. A paused manager only records that work is waiting.
    if (mStreamState == StreamStateIdle) {
        StartServicing();
        mStreamState = StreamStateBusy;
    } else if (mStreamState == StreamStatePaused) {
        mStreamState = StreamStatePausedQueuePending;
    }
    return entryId;
}

bool AsyncStreamManager::IsFileStillLoading(int entryId) const {
    // False means only that the request has left the queue, whether it loaded, failed or was
    // cancelled; the callbacks carry the outcome.
    return entryId == 0 || (mStreamQueueHandler != nullptr && mStreamQueueHandler->HoldsEntry(entryId));
}

bool AsyncStreamManager::IsFileInQueue(std::uint32_t hash, BufferId id, int priority) const {
    return mStreamQueueHandler != nullptr && mStreamQueueHandler->HoldsRequest(hash, id, priority);
}

bool AsyncStreamManager::CancelSlot(BufferId id) {
    return mStreamQueueHandler == nullptr || mStreamQueueHandler->CancelSlot(id);
}

void AsyncStreamManager::Process() {
    if (mTaskPending) {
        if (mStreamQueueHandler != nullptr && !mStreamQueueHandler->IsEmpty()) {
            mStreamQueueHandler->Process();
        } else {
            StopServicing();
            mStreamState = StreamStateIdle;
        }
    } else {
        // The queue's own Process does not run in this case, so unloads still in progress are
        // moved on from here.
        Stream::It().DeferredProcessing();
    }
}

}  // namespace SOV
