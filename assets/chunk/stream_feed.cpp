/*
 * Reads queued requests one after another into a ring buffer, with one file operation in flight at
 * a time. Submit queues a request and starts an idle stream; StartNextRequest makes the oldest
 * queued one current and, when it needs another file, goes through close and open, each continued
 * from the previous operation's callback. The derived reader's Refill and ReadCompleted then take
 * over, with QueueRead and ReadDone as their way to the file. RoomOrStall stops a stream whose
 * ring lacks space and Resume restarts it. InitFeed creates the lock that guards this state, so it
 * comes first; WaitAndClose destroys it at the end.
 */
#include "assets/chunk/stream_feed.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "assets/file/file_operations.h"
#include "assets/file/file_system.h"
#include "foundation/threads/sync_task.h"
#include "foundation/threads/thread.h"
#include "platform/os/os_report.h"

namespace stream_feed {

std::atomic<int> gRequestSerial{0};

constexpr int kClosePriority = 100;

// Gives -1 for 0, otherwise the index of the highest set bit: 6144 gives 12, as 4096 is the
// largest power of two within it.
[[nodiscard]] int FloorLog2(unsigned int value) {
    int log = -1;
    while (value != 0) {
        value >>= 1;
        ++log;
    }
    return log;
}

}  // namespace stream_feed

void FeedStream::InitFeed(int count, std::uint8_t* base, std::uint8_t* end, unsigned int ringBytes) {
    lock.Create();
    requestCount = count;
    // Going from the last index down leaves record 0 at the head of the free list.
    for (int i = count - 1; i >= 0; --i) {
        FeedRequest* r = RequestAt(i);
        r->id = i;
        r->index = i;
        r->state = StreamFeed::kFree;
        r->newer = freeRequests;
        freeRequests = r;
    }
    ringBase = ringStart = base;
    ringEnd = end;
    consumed = parse = write = base;
    // Every read is the same size: a quarter of the ring's power of two, at least 2048 bytes.
    const int log = stream_feed::FloorLog2(ringBytes) - 2;
    // A ring of 100000 bytes gives 16 - 2 = 14, so reads of 16384 bytes; one of 6144 gives 10 and
    // falls back to 2048.
    readSize = log >= 11 ? 1 << log : StreamFeed::kMinReadSize;
}

// The record stays kFree until Submit, so FindRequest does not report it while the caller fills it
// in.
FeedRequest* FeedStream::TakeRequest() {
    FeedRequest* r = freeRequests;
    if (r == nullptr) {
        return nullptr;
    }
    freeRequests = r->newer;
    const int serial = stream_feed::gRequestSerial.fetch_add(1) % 0xFFFFFF + 1;  // an id is never 0
    r->id = (serial << 8) | r->index;
    r->name[0] = '\0';
    r->offset = 0;
    r->dataStart = nullptr;
    return r;
}

int FeedStream::Submit(FeedRequest* r) {
    r->state = StreamFeed::kQueued;
    r->newer = nullptr;
    r->older = newest;
    (newest != nullptr ? newest->newer : oldest) = r;
    newest = r;
    const bool idle = state == StreamFeed::kIdle;
    if (idle) {
        state = StreamFeed::kReading;
    }
    // Id and priority are copied before the lock goes, as the record may be freed after that. The
    // state already says kReading, so a second Submit in between does not start the stream again.
    const int id = r->id;
    const int start = ReadyPriority();
    lock.Unlock();
    if (idle) {
        StartNextRequest(start);
    }
    return id;
}

FeedRequest* FeedStream::FindRequest(int id) {
    const int index = id & 0xFF;
    if (index >= requestCount) {
        return nullptr;
    }
    FeedRequest* r = RequestAt(index);
    // The whole id is compared, so an id from an earlier use of the record, with another serial,
    // finds nothing.
    return r->id == id && r->state != StreamFeed::kFree ? r : nullptr;
}

// Lock held. The neighbours are joined before newer is reused as the free list's link. When the
// current request is freed, the next older one takes its place, which may be null.
void FeedStream::FreeRequest(FeedRequest* r) {
    (r->older != nullptr ? r->older->newer : oldest) = r->newer;
    (r->newer != nullptr ? r->newer->older : newest) = r->older;
    if (current == r) {
        current = r->older;
    }
    r->id = r->index;
    r->state = StreamFeed::kFree;
    r->older = nullptr;
    r->name[0] = '\0';
    r->dataStart = nullptr;
    r->newer = freeRequests;
    freeRequests = r;
}

int FeedStream::RequestState(int id) {
    lock.Lock();
    const FeedRequest* r = FindRequest(id);
    const int result = r != nullptr ? r->state : StreamFeed::kFree;
    lock.Unlock();
    return result;
}

FeedRequest* FeedStream::MarkCancelled(int id) {
    FeedRequest* r = FindRequest(id);
    if (r == nullptr || r->state == StreamFeed::kCancelled || r->state == StreamFeed::kQueued) {
        if (r != nullptr && r->state == StreamFeed::kQueued) {
            // A queued request has not reached BeginRequest, so no read and no ring data depend on
            // its record.
            FreeRequest(r);
        }
        lock.Unlock();
        return nullptr;
    }
    r->state = StreamFeed::kCancelled;
    return r;
}

void FeedStream::AddBufferUsage(int bytes) {
    const bool wasBelow = buffered < greedyLevel;
    buffered += bytes;
    if (wasBelow && buffered >= greedyLevel) {
        greedy = 0;
    }
}

// Lock held. Only a crossing of greedyLevel changes greedy: with a level of 4096, going from 5000
// to 3000 sets it and going on to 1000 does nothing. The operation in flight is raised too, since
// it was queued with the priority of that moment.
void FeedStream::DecBufferUsage(int bytes) {
    const bool wasAbove = buffered >= greedyLevel;
    buffered -= bytes;
    if (wasAbove && buffered < greedyLevel) {
        greedy = 1;
        if (state == StreamFeed::kReading && operation != 0) {
            FILESYS_priorityop(operation, urgentPriority);
        }
    }
}

void FeedStream::FreePassedRequests() {
    // Stops at the current request and at one whose successor is absent or still queued, so the
    // last record in the queue is not freed here.
    while (oldest != nullptr && oldest != current && oldest->newer != nullptr &&
           oldest->newer->state != StreamFeed::kQueued && !DataInUse(oldest)) {
        FreeRequest(oldest);
    }
}

void FeedStream::SetGreedyState(int greedyState) {
    lock.Lock();
    greedy = greedyState;
    if (greedyState != 0 && state == StreamFeed::kReading && operation != 0) {
        FILESYS_priorityop(operation, urgentPriority);
    }
    lock.Unlock();
}

void FeedStream::SetGreedyLevel(int bytes) {
    lock.Lock();
    greedyLevel = bytes;
    const int below = buffered < bytes ? 1 : 0;
    const bool change = below != greedy;
    lock.Unlock();
    if (change) {
        SetGreedyState(below);
    }
}

std::ptrdiff_t FeedStream::WrapTo(std::uint8_t* start, bool everythingConsumed) {
    const std::ptrdiff_t incomplete = write - parse;
    std::memmove(start, parse, static_cast<std::size_t>(incomplete));
    ringStart = start;
    parse = start;
    write = start + incomplete;
    if (everythingConsumed) {
        consumed = ringStart;
        return (ringEnd - write) - 32;
    }
    // The room ends one byte short of consumed, so a read cannot bring write level with it. With
    // start at the base, 100 incomplete bytes and consumed 5000 bytes in, the room is 4899.
    return (consumed - write) - 1;
}

bool FeedStream::RoomOrStall(std::ptrdiff_t room) {
    const bool enough = room >= readSize;
    if (!enough) {
        state = StreamFeed::kStalled;  // a release resumes reading
    }
    lock.Unlock();
    return enough;
}

void FeedStream::Stall() {
    lock.Lock();
    state = StreamFeed::kStalled;
    lock.Unlock();
}

void FeedStream::Resume() {
    lock.Lock();
    const bool stalled = state == StreamFeed::kStalled;
    if (stalled) {
        state = StreamFeed::kReading;
    }
    const int resume = ReadyPriority();
    lock.Unlock();
    // Only the caller that found kStalled refills; as the state changed under the lock, two
    // releases at once cannot both do so.
    if (stalled) {
        Refill(resume);
    }
}

void FeedStream::SetOperation(int id) {
    lock.Lock();
    operation = id;
    lock.Unlock();
}

void FeedStream::StartNextRequest(int filePriority) {
    lock.Lock();
    FeedRequest* r = oldest;
    while (r != nullptr && r->state != StreamFeed::kQueued) {
        r = r->newer;
    }
    if (r == nullptr) {
        state = StreamFeed::kIdle;
        lock.Unlock();
        return;
    }
    current = r;
    BeginRequest(r);  // anything read beyond the last chunk is dropped
    r->state = StreamFeed::kActive;
    state = StreamFeed::kReading;
    readPosition = r->kind == StreamFeed::kFile ? r->offset : 0;
    // A file that is already open under the same name is read on without a new open; a memory
    // request leaves it open.
    if (r->kind != StreamFeed::kFile || (fileHandle != 0 && std::strcmp(r->name, fileName) == 0)) {
        lock.Unlock();
        Refill(filePriority);
        return;
    }
    std::snprintf(fileName, sizeof fileName, "%s", r->name);
    const int open = fileHandle;
    fileHandle = 0;
    lock.Unlock();
    if (open != 0) {
        const int close = FILESYS_close(open, filePriority, this);
        if (close != 0) {
            // The id is stored before the callback is attached. The callback sets operation to 0,
            // and storing afterwards could leave a finished id there for WaitAndClose to wait on.
            SetOperation(close);
            FILESYS_callbackop(close, &FeedStream::CloseDone);
            return;
        }
    }
    QueueOpen(filePriority);
}

void FeedStream::QueueOpen(int filePriority) {
    const int open = FILESYS_open(fileName, kFileModeRead, filePriority, this);
    if (open == 0) {
        // Operation 0 sends OpenDone down its failure path, which drops the request and starts the
        // next.
        OpenDone(0, 0, this);
        return;
    }
    SetOperation(open);
    FILESYS_callbackop(open, &FeedStream::OpenDone);
}

void FeedStream::OpenDone(int operation, int, void* user) {
    auto* s = static_cast<FeedStream*>(user);
    const int handle = operation != 0 ? FILESYS_completeop(operation) : 0;
    s->lock.Lock();
    s->operation = 0;
    if (handle != 0) {
        s->fileHandle = handle;
        std::uint64_t location = 0;
        (void)OrvikFile::GetInfoFastByHandle(handle, location, s->fileSize);
        s->lock.Unlock();
        s->Refill(s->urgentPriority);
        return;
    }
    // The file does not open: its request is dropped and reading goes on with the next.
    OSReport("stream: '%s' does not open\n", s->fileName);
    s->fileName[0] = '\0';
    if (s->current != nullptr) {
        s->FreeRequest(s->current);
    }
    const int next = s->ReadyPriority();
    s->lock.Unlock();
    s->StartNextRequest(next);
}

void FeedStream::CloseDone(int operation, int, void* user) {
    auto* s = static_cast<FeedStream*>(user);
    (void)FILESYS_completeop(operation);
    s->SetOperation(0);
    s->QueueOpen(s->urgentPriority);
}

bool FeedStream::QueueRead(int filePriority) {
    // Needs readSize free bytes at write, which RoomOrStall tests, because the full size is asked
    // for even near the file's end. On failure the state and the current request stay as they are,
    // for the caller to deal with.
    asked = readSize;
    const int read = FILESYS_read(fileHandle, readPosition, write, readSize, filePriority, this);
    if (read == 0) {
        OSReport("stream: read of '%s' could not be queued; request ended\n", fileName);
        return false;
    }
    SetOperation(read);
    FILESYS_callbackop(read, &FeedStream::ReadDone);
    return true;
}

void FeedStream::ReadDone(int operation, int, void* user) {
    auto* s = static_cast<FeedStream*>(user);
    const int n = FILESYS_completeop(operation);
    // Cleared before ReadCompleted: a read queued from there stores its own id, which a later
    // clear would wipe out.
    s->SetOperation(0);
    s->ReadCompleted(n);
}

void FeedStream::WaitAndClose() {
    for (;;) {
        lock.Lock();
        // Both tests are needed: between two operations, operation is 0 while the state still says
        // kReading.
        const bool busy = operation != 0 || state == StreamFeed::kReading;
        if (!busy) {
            state = StreamFeed::kIdle;
        }
        lock.Unlock();
        if (!busy) {
            break;
        }
        SYNCTASK_run();
        THREAD_yield(1);
    }
    if (fileHandle != 0) {
        (void)FILESYS_closesync(fileHandle, stream_feed::kClosePriority);
        fileHandle = 0;
    }
    lock.Destroy();
}
