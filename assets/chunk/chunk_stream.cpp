#include "assets/chunk/chunk_stream.h"

#include <atomic>
#include <cstring>
#include <new>

#include "assets/file/file_operations.h"
#include "assets/file/file_system.h"
#include "foundation/threads/sync_task.h"
#include "foundation/threads/system_mutex.h"
#include "foundation/threads/thread.h"
#include "platform/os/os_report.h"

struct REQUESTSTRUCTtag {
    int id;
    int state;
    REQUESTSTRUCTtag* older;
    REQUESTSTRUCTtag* newer;  // also the free list's link
    int kind;                 // 0 file, 1 memory
    char name[256];
    const std::uint8_t* memory;
    int offsetOrSize;  // file offset, or the memory block's total size
    std::uint32_t endType;
    std::uint8_t* dataStart;
};

struct alignas(8) STREAMFILTERtag {
    std::uint32_t mask;
    std::uint32_t value;
    int tap;
};

struct TAPSTRUCTtag {
    STREAMHEADERtag* stream;
    int number;
    int bytes;
    std::uint8_t* first;
};

struct STREAMHEADERtag {
    std::uint32_t tag;
    OrvikSystem::Mutex lock;
    REQUESTSTRUCTtag* requests;
    int requestCount;
    STREAMFILTERtag* filters;
    int filterCount;
    TAPSTRUCTtag* taps;
    int tapCount;
    std::uint8_t* ringBase;
    std::uint8_t* ringStart;
    std::uint8_t* ringEnd;
    int state;
    int priority;
    int urgentPriority;
    int greedyLevel;
    int greedy;
    int buffered;
    std::uint8_t* consumed;
    std::uint8_t* parse;
    std::uint8_t* write;
    REQUESTSTRUCTtag* oldest;
    REQUESTSTRUCTtag* current;
    REQUESTSTRUCTtag* newest;
    REQUESTSTRUCTtag* freeRequests;
    char fileName[256];
    int fileHandle;
    int readPosition;
    int operation;  // the file operation in flight, 0 when none
    int asked;
    int readSize;
    int maxChunk;  // the largest chunk the ring can ever hold whole
};

namespace chunk_stream {

constexpr std::uint32_t kHeaderSize = sizeof(STREAMCHUNKHDR);
constexpr std::uint32_t kSizeMask = 0x00FFFFFF;
constexpr int kMinReadSize = 2048;
constexpr int kKindFile = 0;
constexpr int kKindMemory = 1;
constexpr int kMaxMemoryWalk = 16 * 1024 * 1024;

std::atomic<int> gRequestSerial{0};

[[nodiscard]] std::uintptr_t AlignUp(std::uintptr_t value, std::uintptr_t align) {
    return (value + align - 1) / align * align;
}

// Chunk headers are little-endian whatever the host.
[[nodiscard]] std::uint32_t Get32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}
void Put32(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
    at[2] = static_cast<std::uint8_t>(value >> 16);
    at[3] = static_cast<std::uint8_t>(value >> 24);
}
[[nodiscard]] std::uint32_t TypeAt(const std::uint8_t* chunk) { return Get32(chunk); }
[[nodiscard]] std::uint32_t SizeAt(const std::uint8_t* chunk) { return Get32(chunk + 4) & kSizeMask; }
[[nodiscard]] int TapAt(const std::uint8_t* chunk) { return static_cast<int>(Get32(chunk + 4) >> 24); }
void SetChunk(std::uint8_t* chunk, std::uint32_t type, std::uint32_t size, int tap) {
    Put32(chunk, type);
    Put32(chunk + 4, (size & kSizeMask) | (static_cast<std::uint32_t>(tap) << 24));
}

[[nodiscard]] STREAMHEADERtag* StreamOf(STREAMHANDLE handle) {
    if (handle == nullptr || handle->stream == nullptr || handle->stream->tag != kStreamTag) {
        return nullptr;
    }
    return handle->stream;
}

[[nodiscard]] int FloorLog2(unsigned int value) {
    int log = -1;
    while (value != 0) {
        value >>= 1;
        ++log;
    }
    return log;
}

// The tap of a chunk type: 1 and up, or 0 to drop it.
[[nodiscard]] int Route(const STREAMHEADERtag* s, std::uint32_t type) {
    for (int i = 0; i < s->filterCount; ++i) {
        const STREAMFILTERtag& f = s->filters[i];
        if ((type & f.mask) == f.value) {
            return f.tap > 0 ? f.tap : 0;
        }
    }
    return 0;
}

// True when p lies in the used ring range [from, to), which may wrap.
[[nodiscard]] bool InRange(const std::uint8_t* p, const std::uint8_t* from, const std::uint8_t* to) {
    return from <= to ? (p >= from && p < to) : (p >= from || p < to);
}

void FreeRequest(STREAMHEADERtag* s, REQUESTSTRUCTtag* r) {
    (r->older != nullptr ? r->older->newer : s->oldest) = r->newer;
    (r->newer != nullptr ? r->newer->older : s->newest) = r->older;
    if (s->current == r) {
        s->current = r->older;
    }
    const int index = static_cast<int>(r - s->requests);
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    r->id = index;
    r->newer = s->freeRequests;
    s->freeRequests = r;
}

[[nodiscard]] REQUESTSTRUCTtag* FindRequest(STREAMHEADERtag* s, int id) {
    const int index = id & 0xFF;
    if (index >= s->requestCount) {
        return nullptr;
    }
    REQUESTSTRUCTtag* r = &s->requests[index];
    return r->id == id && r->state != kStreamRequestFree ? r : nullptr;
}

// Lock held.
void DecBufferUsage(STREAMHEADERtag* s, int bytes) {
    const bool wasAbove = s->buffered >= s->greedyLevel;
    s->buffered -= bytes;
    if (wasAbove && s->buffered < s->greedyLevel) {
        s->greedy = 1;
        if (s->state == kStreamReading && s->operation != 0) {
            FILESYS_priorityop(s->operation, s->urgentPriority);
        }
    }
}

void StartNextRequest(STREAMHEADERtag* s, int priority);
void Refill(STREAMHEADERtag* s, int priority);
void ReadDone(int operation, int status, void* user);

// Parses the chunks between the parse and write pointers. Returns true once the request's end chunk
// (or an invalid chunk, which ends it) has been delivered.
bool ParseChunks(STREAMHEADERtag* s, REQUESTSTRUCTtag* r, bool& cancelled) {
    while (s->write - s->parse >= static_cast<std::ptrdiff_t>(kHeaderSize)) {
        std::uint8_t* chunk = s->parse;
        const std::uint32_t raw = Get32(chunk + 4);
        std::uint32_t size = raw;
        std::uint32_t type = TypeAt(chunk);
        // Sizes from the data: one at or above 2^24, below the header or beyond what the ring can ever
        // hold ends the request here.
        if (raw > kSizeMask || raw < kHeaderSize || raw > static_cast<std::uint32_t>(s->maxChunk)) {
            OSReport("STREAM: invalid chunk (type 0x%08X, size 0x%08X) in '%s'; request ended\n", type, raw,
                     r->kind == kKindFile ? r->name : "memory");
            type = r->endType;
            size = kHeaderSize;
            SetChunk(chunk, type, size, 0);
        }
        if (s->write - chunk < static_cast<std::ptrdiff_t>(size)) {
            return false;  // not all of it has arrived
        }
        const bool isEnd = type == r->endType;
        if (isEnd) {
            // The next request's data starts on a 32-byte boundary.
            const auto end = reinterpret_cast<std::uintptr_t>(chunk) + size;
            size += static_cast<std::uint32_t>(AlignUp(end, 32) - end);
        }
        const int tap = Route(s, type);
        s->lock.Lock();
        cancelled = r->state == kStreamRequestCancelled;
        if (!cancelled) {
            if (tap == 0 || tap > s->tapCount) {
                SetChunk(chunk, kStreamChunkFree, size, 0);
            } else {
                SetChunk(chunk, type, size, tap);
                TAPSTRUCTtag& t = s->taps[tap - 1];
                if (t.bytes == 0) {
                    t.first = chunk;
                }
                t.bytes += static_cast<int>(size);
                const bool wasBelow = s->buffered < s->greedyLevel;
                s->buffered += static_cast<int>(size);
                if (wasBelow && s->buffered >= s->greedyLevel) {
                    s->greedy = 0;
                }
            }
            s->parse = chunk + size;
        }
        s->lock.Unlock();
        if (cancelled) {
            return false;
        }
        if (isEnd) {
            return true;
        }
    }
    return false;
}

// After a read (or a memory copy) of n bytes.
void Completed(STREAMHEADERtag* s, int n) {
    REQUESTSTRUCTtag* r = s->current;
    if (r == nullptr) {
        StartNextRequest(s, s->urgentPriority);
        return;
    }
    const bool reachedEnd = r->kind == kKindFile ? n < s->asked : s->readPosition + n >= r->offsetOrSize;
    s->readPosition += n;
    s->write += n;
    bool cancelled = false;
    const bool endChunk = ParseChunks(s, r, cancelled);
    s->lock.Lock();
    cancelled = cancelled || r->state == kStreamRequestCancelled;
    s->lock.Unlock();
    if (cancelled) {
        StartNextRequest(s, s->urgentPriority);
        return;
    }
    if (reachedEnd || endChunk) {
        s->lock.Lock();
        if (r->state != kStreamRequestCancelled) {
            r->state = kStreamRequestRead;
        }
        s->lock.Unlock();
        StartNextRequest(s, s->urgentPriority);
        return;
    }
    Refill(s, s->urgentPriority - 1);
}

void ReadDone(int operation, int, void* user) {
    auto* s = static_cast<STREAMHEADERtag*>(user);
    const int n = FILESYS_completeop(operation);
    s->lock.Lock();
    s->operation = 0;
    s->lock.Unlock();
    Completed(s, n);
}

void Stall(STREAMHEADERtag* s) {
    s->lock.Lock();
    s->state = kStreamStalled;
    s->lock.Unlock();
}

void Refill(STREAMHEADERtag* s, int priority) {
    REQUESTSTRUCTtag* r = s->current;
    if (r == nullptr) {
        StartNextRequest(s, priority);
        return;
    }
    s->lock.Lock();
    // 1. Past the chunks the consumer has released.
    while (s->consumed != s->parse) {
        const std::uint32_t type = TypeAt(s->consumed);
        if (type == kStreamChunkWrap) {
            s->consumed = s->ringStart;
        } else if (type == kStreamChunkFree) {
            s->consumed += SizeAt(s->consumed);
        } else {
            break;
        }
    }
    // 2. Free finished requests whose data the consumer has passed.
    while (s->oldest != nullptr && s->oldest->newer != nullptr && s->oldest->newer->state != kStreamRequestQueued &&
           s->oldest != s->current && !InRange(s->oldest->newer->dataStart - 1, s->consumed, s->write)) {
        FreeRequest(s, s->oldest);
    }
    // 3. Room for the next read.
    const bool file = r->kind == kKindFile;
    std::ptrdiff_t room = 0;
    if (s->write < s->consumed) {
        room = (s->consumed - s->write) - 33;
    } else {
        room = (s->ringEnd - s->write) - 32;
        if (room < s->readSize) {
            const std::ptrdiff_t e = s->write - s->parse;
            const std::ptrdiff_t front = (s->consumed - s->ringStart) - (file ? 32 : 0);
            if (front < e + 1) {
                s->state = kStreamStalled;
                s->lock.Unlock();
                return;
            }
            std::uint8_t* start = s->ringBase;
            if (file && e % 32 != 0) {
                start += 32 - e % 32;
            }
            std::memmove(start, s->parse, static_cast<std::size_t>(e));
            const bool consumedOnMarker = s->consumed == s->parse;
            SetChunk(s->parse, kStreamChunkWrap, kHeaderSize, 0);
            s->ringStart = start;
            s->parse = start;
            s->write = start + e;
            if (consumedOnMarker) {
                s->consumed = s->ringStart;
                room = (s->ringEnd - s->write) - 32;
            } else {
                room = (s->consumed - s->write) - 1;
            }
        }
    }
    // 4. No room: wait for a release.
    if (room < s->readSize) {
        s->state = kStreamStalled;
        s->lock.Unlock();
        return;
    }
    s->lock.Unlock();
    if (!file) {
        // 5. A memory block is copied at once.
        const std::ptrdiff_t left = r->offsetOrSize - s->readPosition;
        const std::ptrdiff_t n = left < room ? left : room;
        std::memcpy(s->write, r->memory, static_cast<std::size_t>(n));
        r->memory += n;
        Completed(s, static_cast<int>(n));
        return;
    }
    // 6. A file is read in pieces of the read size.
    s->asked = s->readSize;
    const int operation = FILESYS_read(s->fileHandle, s->readPosition, s->write, s->readSize, priority, s);
    if (operation == 0) {
        OSReport("STREAM: read of '%s' could not be queued; request ended\n", s->fileName);
        s->lock.Lock();
        r->state = kStreamRequestRead;
        s->lock.Unlock();
        StartNextRequest(s, s->urgentPriority);
        return;
    }
    s->lock.Lock();
    s->operation = operation;
    s->lock.Unlock();
    FILESYS_callbackop(operation, &ReadDone);
}

void OpenDone(int operation, int, void* user) {
    auto* s = static_cast<STREAMHEADERtag*>(user);
    const int handle = FILESYS_completeop(operation);
    s->lock.Lock();
    s->operation = 0;
    REQUESTSTRUCTtag* r = s->current;
    if (handle != 0) {
        s->fileHandle = handle;
        s->lock.Unlock();
        Refill(s, s->urgentPriority);
        return;
    }
    // The file does not open: its request is dropped and reading goes on with the next.
    OSReport("STREAM: '%s' does not open\n", s->fileName);
    s->fileName[0] = '\0';
    if (r != nullptr) {
        FreeRequest(s, r);
    }
    s->lock.Unlock();
    StartNextRequest(s, s->greedy != 0 ? s->urgentPriority : s->priority);
}

void QueueOpen(STREAMHEADERtag* s, int priority) {
    const int operation = FILESYS_open(s->fileName, kFileModeRead, priority, s);
    if (operation == 0) {
        OpenDone(0, 0, s);
        return;
    }
    s->lock.Lock();
    s->operation = operation;
    s->lock.Unlock();
    FILESYS_callbackop(operation, &OpenDone);
}

void CloseDone(int operation, int, void* user) {
    auto* s = static_cast<STREAMHEADERtag*>(user);
    (void)FILESYS_completeop(operation);
    s->lock.Lock();
    s->operation = 0;
    s->lock.Unlock();
    QueueOpen(s, s->urgentPriority);
}

void StartNextRequest(STREAMHEADERtag* s, int priority) {
    s->lock.Lock();
    REQUESTSTRUCTtag* r = s->oldest;
    while (r != nullptr && r->state != kStreamRequestQueued) {
        r = r->newer;
    }
    if (r == nullptr) {
        s->state = kStreamIdle;
        s->lock.Unlock();
        return;
    }
    s->current = r;
    r->dataStart = s->parse;
    r->state = kStreamRequestActive;
    s->write = s->parse;  // anything read beyond the last chunk is dropped
    s->state = kStreamReading;
    s->readPosition = r->kind == kKindFile ? r->offsetOrSize : 0;
    if (r->kind != kKindFile) {
        s->lock.Unlock();
        Refill(s, priority);
        return;
    }
    if (s->fileHandle != 0 && std::strcmp(r->name, s->fileName) == 0) {
        s->lock.Unlock();
        Refill(s, priority);
        return;
    }
    std::strcpy(s->fileName, r->name);
    const int open = s->fileHandle;
    s->fileHandle = 0;
    s->lock.Unlock();
    if (open != 0) {
        const int operation = FILESYS_close(open, priority, s);
        if (operation != 0) {
            s->lock.Lock();
            s->operation = operation;
            s->lock.Unlock();
            FILESYS_callbackop(operation, &CloseDone);
            return;
        }
    }
    QueueOpen(s, priority);
}

// Resumes a stalled stream (lock not held).
void Resume(STREAMHEADERtag* s) {
    s->lock.Lock();
    const bool stalled = s->state == kStreamStalled;
    if (stalled) {
        s->state = kStreamReading;
    }
    const int priority = s->greedy != 0 ? s->urgentPriority : s->priority;
    s->lock.Unlock();
    if (stalled) {
        Refill(s, priority);
    }
}

int Queue(STREAMHANDLE handle, int kind, const char* name, const std::uint8_t* memory, int offsetOrSize,
          std::uint32_t endType) {
    STREAMHEADERtag* s = StreamOf(handle);
    if (s == nullptr) {
        return 0;
    }
    s->lock.Lock();
    REQUESTSTRUCTtag* r = s->freeRequests;
    if (r == nullptr) {
        s->lock.Unlock();
        return 0;
    }
    s->freeRequests = r->newer;
    const int serial = gRequestSerial.fetch_add(1) % 0xFFFFFF + 1;  // 1 to 2^24 - 1: an id is never 0
    r->id = (serial << 8) | static_cast<int>(r - s->requests);
    r->kind = kind;
    r->name[0] = '\0';
    if (name != nullptr) {
        std::strncpy(r->name, name, 254);
        r->name[254] = '\0';
    }
    r->memory = memory;
    r->offsetOrSize = offsetOrSize;
    r->endType = endType;
    r->dataStart = nullptr;
    r->state = kStreamRequestQueued;
    r->newer = nullptr;
    r->older = s->newest;
    (s->newest != nullptr ? s->newest->newer : s->oldest) = r;
    s->newest = r;
    const bool idle = s->state == kStreamIdle;
    if (idle) {
        s->state = kStreamReading;
    }
    const int id = r->id;
    const int priority = s->greedy != 0 ? s->urgentPriority : s->priority;
    s->lock.Unlock();
    if (idle) {
        StartNextRequest(s, priority);
    }
    return id;
}

// Marks every chunk of a tap in [from, to) free, taking it off the tap and the buffered bytes; lock held.
void DropTapChunks(STREAMHEADERtag* s, TAPSTRUCTtag& tap, std::uint8_t* from, std::uint8_t* to) {
    std::uint8_t* at = from;
    while (at != to) {
        const std::uint32_t type = TypeAt(at);
        if (type == kStreamChunkWrap) {
            at = s->ringStart;
            continue;
        }
        const std::uint32_t size = SizeAt(at);
        if (size == 0) {
            break;
        }
        if (type != kStreamChunkFree && TapAt(at) == tap.number) {
            tap.bytes -= static_cast<int>(size);
            DecBufferUsage(s, static_cast<int>(size));
            SetChunk(at, kStreamChunkFree, size, 0);
        }
        at += size;
    }
}

// The oldest chunk still waiting for a tap, walking from `from` to the parse pointer; lock held.
std::uint8_t* FirstWaiting(STREAMHEADERtag* s, int tap, std::uint8_t* from) {
    std::uint8_t* at = from;
    while (at != s->parse) {
        const std::uint32_t type = TypeAt(at);
        if (type == kStreamChunkWrap) {
            at = s->ringStart;
            continue;
        }
        const std::uint32_t size = SizeAt(at);
        if (size == 0) {
            break;
        }
        if (type != kStreamChunkFree && TapAt(at) == tap) {
            return at;
        }
        at += size;
    }
    return nullptr;
}

}  // namespace chunk_stream

int STREAM_overhead(int requests, int filters, int taps) {
    return static_cast<int>(sizeof(STREAMHEADERtag) + static_cast<std::size_t>(requests) * sizeof(REQUESTSTRUCTtag) +
                            static_cast<std::size_t>(filters) * sizeof(STREAMFILTERtag) +
                            static_cast<std::size_t>(taps) * sizeof(TAPSTRUCTtag) + 32 + 8);
}

STREAMHANDLE STREAM_create(int requests, int filters, int taps, void* block, int blockSize) {
    using namespace chunk_stream;
    if (block == nullptr || requests < 2 || requests > 256 || filters < 1 || filters > 16 || taps < 1 ||
        taps > filters || blockSize - STREAM_overhead(requests, filters, taps) < kStreamMinRing) {
        return nullptr;
    }
    auto* base = static_cast<std::uint8_t*>(block);
    auto* at = reinterpret_cast<std::uint8_t*>(AlignUp(reinterpret_cast<std::uintptr_t>(base), 8));
    auto* s = new (at) STREAMHEADERtag{};
    at += sizeof(STREAMHEADERtag);
    s->tag = kStreamTag;
    s->lock.Create();
    s->requests = reinterpret_cast<REQUESTSTRUCTtag*>(at);
    s->requestCount = requests;
    at += static_cast<std::size_t>(requests) * sizeof(REQUESTSTRUCTtag);
    s->filters = reinterpret_cast<STREAMFILTERtag*>(at);
    s->filterCount = filters;
    at += static_cast<std::size_t>(filters) * sizeof(STREAMFILTERtag);
    s->taps = reinterpret_cast<TAPSTRUCTtag*>(at);
    s->tapCount = taps;
    at += static_cast<std::size_t>(taps) * sizeof(TAPSTRUCTtag);
    s->ringBase = reinterpret_cast<std::uint8_t*>(AlignUp(reinterpret_cast<std::uintptr_t>(at), 32));
    s->ringStart = s->ringBase;
    s->ringEnd = base + blockSize;
    s->state = kStreamIdle;
    s->priority = 150;
    s->urgentPriority = 50;
    s->consumed = s->parse = s->write = s->ringBase;
    for (int i = requests - 1; i >= 0; --i) {
        REQUESTSTRUCTtag* r = new (&s->requests[i]) REQUESTSTRUCTtag{};
        r->id = i;
        r->newer = s->freeRequests;
        s->freeRequests = r;
    }
    const auto ring = static_cast<unsigned int>(blockSize - STREAM_overhead(requests, filters, taps));
    const int log = FloorLog2(ring) - 2;
    s->readSize = log >= 11 ? 1 << log : kMinReadSize;
    // A chunk must fit whole behind a wrap with one read's room to spare, or it could never arrive.
    s->maxChunk = static_cast<int>(s->ringEnd - s->ringBase) - s->readSize - 96;
    for (int i = 0; i < filters; ++i) {
        new (&s->filters[i]) STREAMFILTERtag{0, 0, 1};
    }
    for (int i = 0; i < taps; ++i) {
        new (&s->taps[i]) TAPSTRUCTtag{s, i + 1, 0, nullptr};
    }
    return &s->taps[0];
}

void STREAM_setfilter(STREAMHANDLE handle, int entry, int mask, int value, int tap) {
    STREAMHEADERtag* s = chunk_stream::StreamOf(handle);
    if (s == nullptr || s->state != kStreamIdle || entry < 1 || entry > s->filterCount) {
        return;
    }
    if (!((tap >= 1 && tap <= s->tapCount) || tap == -1 || tap == -2)) {
        return;
    }
    if (entry == s->filterCount && (mask != 0 || value != 0)) {
        return;  // the last entry stays a catch-all
    }
    s->filters[entry - 1] = STREAMFILTERtag{static_cast<std::uint32_t>(mask), static_cast<std::uint32_t>(value), tap};
}

STREAMHANDLE STREAM_taphandle(STREAMHANDLE handle, int tap) {
    STREAMHEADERtag* s = chunk_stream::StreamOf(handle);
    return s != nullptr && tap >= 1 && tap <= s->tapCount ? &s->taps[tap - 1] : nullptr;
}

void STREAM_setpriority(STREAMHANDLE handle, int priority, int urgentPriority) {
    if (STREAMHEADERtag* s = chunk_stream::StreamOf(handle)) {
        s->priority = priority;
        s->urgentPriority = urgentPriority;
    }
}

void STREAM_setgreedystate(STREAMHANDLE handle, int greedy) {
    STREAMHEADERtag* s = chunk_stream::StreamOf(handle);
    if (s == nullptr) {
        return;
    }
    s->lock.Lock();
    s->greedy = greedy;
    if (greedy != 0 && s->state == kStreamReading && s->operation != 0) {
        FILESYS_priorityop(s->operation, s->urgentPriority);
    }
    s->lock.Unlock();
}

void STREAM_setgreedylevel(STREAMHANDLE handle, int bytes) {
    STREAMHEADERtag* s = chunk_stream::StreamOf(handle);
    if (s == nullptr) {
        return;
    }
    s->lock.Lock();
    s->greedyLevel = bytes;
    const int below = s->buffered < bytes ? 1 : 0;
    const bool change = below != s->greedy;
    s->lock.Unlock();
    if (change) {
        STREAM_setgreedystate(handle, below);
    }
}

int STREAM_queuefile(STREAMHANDLE handle, const char* name, int offset, int endType) {
    if (name == nullptr || offset < 0) {
        return 0;
    }
    return chunk_stream::Queue(handle, chunk_stream::kKindFile, name, nullptr, offset,
                               static_cast<std::uint32_t>(endType));
}

int STREAM_queuemem(STREAMHANDLE handle, const void* block, int size, int endType) {
    using namespace chunk_stream;
    if (block == nullptr || size < 0) {
        return 0;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    if (size == 0) {
        // Walk the chunk headers up to and including the first chunk of the end type.
        std::uint32_t at = 0;
        for (;;) {
            const std::uint32_t chunkSize = Get32(bytes + at + 4);
            if (chunkSize < kHeaderSize || chunkSize > kSizeMask || at + chunkSize > kMaxMemoryWalk) {
                return 0;
            }
            const std::uint32_t type = Get32(bytes + at);
            at += chunkSize;
            if (type == static_cast<std::uint32_t>(endType)) {
                break;
            }
        }
        size = static_cast<int>(at);
    }
    return Queue(handle, kKindMemory, nullptr, bytes, size, static_cast<std::uint32_t>(endType));
}

STREAMCHUNKHDR* STREAM_get(STREAMHANDLE handle) {
    using namespace chunk_stream;
    STREAMHEADERtag* s = StreamOf(handle);
    if (s == nullptr) {
        return nullptr;
    }
    s->lock.Lock();
    if (handle->bytes <= 0 || handle->first == nullptr) {
        s->lock.Unlock();
        return nullptr;
    }
    std::uint8_t* chunk = handle->first;
    const std::uint32_t size = SizeAt(chunk);
    SetChunk(chunk, TypeAt(chunk), size, 0);
    handle->bytes -= static_cast<int>(size);
    handle->first = handle->bytes > 0 ? FirstWaiting(s, handle->number, chunk + size) : nullptr;
    if (handle->bytes > 0 && handle->first == nullptr) {
        handle->bytes = 0;  // the count and the ring disagree: trust the ring
    }
    s->lock.Unlock();
    return reinterpret_cast<STREAMCHUNKHDR*>(chunk);
}

void STREAM_release(STREAMHANDLE handle, STREAMCHUNKHDR* chunk) {
    using namespace chunk_stream;
    STREAMHEADERtag* s = StreamOf(handle);
    if (s == nullptr || chunk == nullptr) {
        return;
    }
    auto* at = reinterpret_cast<std::uint8_t*>(chunk);
    if (at < s->ringBase || at > s->ringEnd - kHeaderSize) {
        return;
    }
    s->lock.Lock();
    const std::uint32_t type = TypeAt(at);
    // Only a taken chunk: a free one, a marker or one still waiting for its tap changes nothing.
    if (type == kStreamChunkFree || type == kStreamChunkWrap || TapAt(at) != 0) {
        s->lock.Unlock();
        return;
    }
    const std::uint32_t size = SizeAt(at);
    SetChunk(at, kStreamChunkFree, size, 0);
    DecBufferUsage(s, static_cast<int>(size));
    s->lock.Unlock();
    Resume(s);
}

void STREAM_cancelrequest(STREAMHANDLE handle, int requestId) {
    using namespace chunk_stream;
    STREAMHEADERtag* s = StreamOf(handle);
    if (s == nullptr) {
        return;
    }
    s->lock.Lock();
    REQUESTSTRUCTtag* r = FindRequest(s, requestId);
    if (r == nullptr || r->state == kStreamRequestCancelled) {
        s->lock.Unlock();
        return;
    }
    if (r->state == kStreamRequestQueued) {
        FreeRequest(s, r);
        s->lock.Unlock();
        return;
    }
    r->state = kStreamRequestCancelled;
    std::uint8_t* from = r == s->oldest ? s->consumed : r->dataStart;
    std::uint8_t* to = r->newer != nullptr && r->newer->state != kStreamRequestQueued ? r->newer->dataStart : s->parse;
    for (int i = 0; i < s->tapCount; ++i) {
        TAPSTRUCTtag& tap = s->taps[i];
        if (tap.bytes <= 0 || tap.first == nullptr) {
            continue;
        }
        if (from != to && !InRange(tap.first, from, to)) {
            DropTapChunks(s, tap, from, to);  // older chunks of this tap wait before the range
            continue;
        }
        while (tap.bytes > 0 && tap.first != nullptr && from != to && InRange(tap.first, from, to)) {
            std::uint8_t* chunk = tap.first;
            const std::uint32_t size = SizeAt(chunk);
            tap.bytes -= static_cast<int>(size);
            tap.first = tap.bytes > 0 ? FirstWaiting(s, tap.number, chunk + size) : nullptr;
            SetChunk(chunk, kStreamChunkFree, size, 0);
            DecBufferUsage(s, static_cast<int>(size));
        }
    }
    s->lock.Unlock();
    Resume(s);
}

void STREAM_kill(STREAMHANDLE handle) {
    using namespace chunk_stream;
    STREAMHEADERtag* s = StreamOf(handle);
    if (s == nullptr) {
        return;
    }
    s->lock.Lock();
    while (s->newest != nullptr &&
           (s->newest->state == kStreamRequestQueued || s->newest->state == kStreamRequestActive)) {
        if (s->newest->state == kStreamRequestQueued) {
            FreeRequest(s, s->newest);
        } else {
            s->newest->state = kStreamRequestCancelled;
        }
    }
    while (s->oldest != nullptr && s->oldest != s->current) {
        FreeRequest(s, s->oldest);
    }
    if (s->current != nullptr && s->current->state != kStreamRequestFree) {
        s->current->state = kStreamRequestCancelled;
    }
    for (int i = 0; i < s->tapCount; ++i) {
        s->taps[i].bytes = 0;
        s->taps[i].first = nullptr;
    }
    DecBufferUsage(s, s->buffered);
    std::uint8_t* at = s->consumed;
    std::uint8_t* last = nullptr;
    while (at != s->parse) {
        const std::uint32_t type = TypeAt(at);
        if (type == kStreamChunkWrap) {
            at = s->ringStart;
            continue;
        }
        const std::uint32_t size = SizeAt(at);
        if (size == 0) {
            break;
        }
        SetChunk(at, kStreamChunkFree, size, 0);
        last = at;
        at += size;
    }
    if (s->operation == 0) {
        if (s->state == kStreamStalled) {
            if (at == s->ringStart || last == nullptr) {
                s->ringStart = s->parse = s->write = s->consumed = s->ringBase;
            } else {
                const auto end = reinterpret_cast<std::uintptr_t>(s->parse);
                const auto pad = static_cast<std::uint32_t>(AlignUp(end, 32) - end);
                SetChunk(last, kStreamChunkFree, SizeAt(last) + pad, 0);
                s->parse += pad;
                s->write = s->parse;
            }
        }
        s->state = kStreamIdle;
    }
    // With a read in flight its completion finds every request cancelled and brings the stream to idle.
    s->lock.Unlock();
}

void STREAM_destroy(STREAMHANDLE handle) {
    STREAMHEADERtag* s = chunk_stream::StreamOf(handle);
    if (s == nullptr) {
        return;
    }
    STREAM_kill(handle);
    for (;;) {
        s->lock.Lock();
        const bool busy = s->operation != 0 || s->state == kStreamReading;
        s->lock.Unlock();
        if (!busy) {
            break;
        }
        SYNCTASK_run();
        THREAD_yield(1);
    }
    s->tag = 0;
    s->lock.Destroy();
    if (s->fileHandle != 0) {
        (void)FILESYS_closesync(s->fileHandle, 100);
        s->fileHandle = 0;
    }
    s->~STREAMHEADERtag();
}

int STREAM_gettable(STREAMHANDLE handle) { return chunk_stream::StreamOf(handle) != nullptr ? handle->bytes : 0; }

int STREAM_state(STREAMHANDLE handle) {
    STREAMHEADERtag* s = chunk_stream::StreamOf(handle);
    return s != nullptr ? s->state : 0;
}

bool STREAM_isendofstream(STREAMHANDLE handle) {
    STREAMHEADERtag* s = chunk_stream::StreamOf(handle);
    return s != nullptr && s->state == kStreamIdle && handle->bytes == 0;
}

int STREAM_buffersize(STREAMHANDLE handle) {
    STREAMHEADERtag* s = chunk_stream::StreamOf(handle);
    return s != nullptr ? static_cast<int>(s->ringEnd - s->ringBase) : 0;
}

int STREAM_requeststate(STREAMHANDLE handle, int requestId) {
    STREAMHEADERtag* s = chunk_stream::StreamOf(handle);
    if (s == nullptr) {
        return 0;
    }
    s->lock.Lock();
    const REQUESTSTRUCTtag* r = chunk_stream::FindRequest(s, requestId);
    const int state = r != nullptr ? r->state : 0;
    s->lock.Unlock();
    return state;
}

int STREAM_readsize(STREAMHANDLE handle) {
    STREAMHEADERtag* s = chunk_stream::StreamOf(handle);
    return s != nullptr ? s->readSize : 0;
}
