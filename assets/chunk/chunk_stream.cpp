#include "assets/chunk/chunk_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "assets/chunk/stream_feed.h"
#include "assets/file/file_operations.h"
#include "platform/os/os_report.h"
#include "platform/os/os_report_once.h"

struct REQUESTSTRUCTtag : FeedRequest {
    const std::uint8_t* memory;  // the next byte to copy of a memory request
    int size;                    // a memory request's total size
    std::uint32_t endType;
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

struct STREAMHEADERtag final : FeedStream {
    std::uint32_t tag = 0;
    REQUESTSTRUCTtag* requests = nullptr;
    STREAMFILTERtag* filters = nullptr;
    int filterCount = 0;
    TAPSTRUCTtag* taps = nullptr;
    int tapCount = 0;
    int maxChunk = 0;  // the largest chunk the ring can ever hold whole

protected:
    FeedRequest* RequestAt(int index) override { return &requests[index]; }
    void BeginRequest(FeedRequest* request) override;
    bool DataInUse(const FeedRequest* oldestRequest) override;
    void Refill(int filePriority) override;
    void ReadCompleted(int bytes) override;
};

namespace chunk_stream {

constexpr std::uint32_t kHeaderSize = sizeof(STREAMCHUNKHDR);
constexpr std::uint32_t kSizeMask = 0x00FFFFFF;
constexpr int kMaxMemoryWalk = 16 * 1024 * 1024;
constexpr std::uint32_t kReadsToTheFileEnd = 0;  // the end type of a request whose file holds no end chunk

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
[[nodiscard]] std::uint32_t TypeAt(const std::uint8_t* chunk) {
    return Get32(chunk);
}
[[nodiscard]] std::uint32_t SizeAt(const std::uint8_t* chunk) {
    return Get32(chunk + 4) & kSizeMask;
}
[[nodiscard]] int TapAt(const std::uint8_t* chunk) {
    return static_cast<int>(Get32(chunk + 4) >> 24);
}
void SetChunk(std::uint8_t* chunk, std::uint32_t type, std::uint32_t size, int tap) {
    Put32(chunk, type);
    Put32(chunk + 4, (size & kSizeMask) | (static_cast<std::uint32_t>(tap) << 24));
}

[[nodiscard]] bool IsRingMarker(std::uint32_t type) {
    return type == kStreamChunkWrap || type == kStreamChunkFree;
}

[[nodiscard]] STREAMHEADERtag* StreamOf(STREAMHANDLE handle) {
    if (handle == nullptr || handle->stream == nullptr || handle->stream->tag != kStreamTag) {
        return nullptr;
    }
    return handle->stream;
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

// Parses the chunks between the parse and write pointers. Returns true once the request's end chunk
// (or an invalid chunk, which ends it) has been delivered.
bool ParseChunks(STREAMHEADERtag* s, REQUESTSTRUCTtag* r, bool& cancelled) {
    while (s->write - s->parse >= static_cast<std::ptrdiff_t>(kHeaderSize)) {
        std::uint8_t* chunk = s->parse;
        const std::uint32_t raw = Get32(chunk + 4);
        std::uint32_t size = raw;
        std::uint32_t type = TypeAt(chunk);
        // Sizes from the data: one at or above 2^24, below the header or beyond what the ring can ever
        // hold ends the request here. So does a type the ring keeps for its own markers: delivered, it
        // would read as a wrap or a free chunk, and walks over the ring would loop or lose it.
        if (raw > kSizeMask || raw < kHeaderSize || raw > static_cast<std::uint32_t>(s->maxChunk) ||
            IsRingMarker(type)) {
            OSReport("STREAM: invalid chunk (type 0x%08X, size 0x%08X) in '%s'; request ended\n", type, raw,
                     r->kind == StreamFeed::kFile ? r->name : "memory");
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
        cancelled = r->state == StreamFeed::kCancelled;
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
                s->AddBufferUsage(static_cast<int>(size));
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

int Queue(STREAMHANDLE handle, int kind, const char* name, const std::uint8_t* memory, int offsetOrSize,
          std::uint32_t endType) {
    STREAMHEADERtag* s = StreamOf(handle);
    if (s == nullptr) {
        return 0;
    }
    if (IsRingMarker(endType)) {
        // Bad data is turned into an end chunk: that chunk must not be a ring marker.
        OSReport("STREAM: end type 0x%08X is kept for the ring; request refused\n", endType);
        return 0;
    }
    s->lock.Lock();
    auto* r = static_cast<REQUESTSTRUCTtag*>(s->TakeRequest());
    if (r == nullptr) {
        s->lock.Unlock();
        return 0;
    }
    r->kind = kind;
    if (name != nullptr) {
        std::snprintf(r->name, StreamFeed::kNameTaken + 1, "%s", name);
    }
    r->memory = memory;
    r->offset = kind == StreamFeed::kFile ? offsetOrSize : 0;
    r->size = kind == StreamFeed::kFile ? 0 : offsetOrSize;
    r->endType = endType;
    return s->Submit(r);
}

// Calls visit(chunk, type, size) for each chunk from `from` up to `to`, following wrap markers, until it
// returns true; returns the chunk it stopped at, or `to`. Lock held.
template <class Visit>
std::uint8_t* WalkChunks(STREAMHEADERtag* s, std::uint8_t* from, const std::uint8_t* to, Visit visit) {
    std::uint8_t* at = from;
    while (at != to) {
        const std::uint32_t type = TypeAt(at);
        if (type == kStreamChunkWrap) {
            at = s->ringStart;
            continue;
        }
        const std::uint32_t size = SizeAt(at);
        if (size == 0 || visit(at, type, size)) {
            break;
        }
        at += size;
    }
    return at;
}

// Marks every chunk of a tap in [from, to) free, taking it off the tap and the buffered bytes; lock held.
void DropTapChunks(STREAMHEADERtag* s, TAPSTRUCTtag& tap, std::uint8_t* from, std::uint8_t* to) {
    (void)WalkChunks(s, from, to, [&](std::uint8_t* at, std::uint32_t type, std::uint32_t size) {
        if (type != kStreamChunkFree && TapAt(at) == tap.number) {
            tap.bytes -= static_cast<int>(size);
            s->DecBufferUsage(static_cast<int>(size));
            SetChunk(at, kStreamChunkFree, size, 0);
        }
        return false;
    });
}

// The oldest chunk still waiting for a tap, walking from `from` to the parse pointer, or null; lock held.
std::uint8_t* FirstWaiting(STREAMHEADERtag* s, int tap, std::uint8_t* from) {
    std::uint8_t* at = WalkChunks(s, from, s->parse, [&](std::uint8_t* chunk, std::uint32_t type, std::uint32_t) {
        return type != kStreamChunkFree && TapAt(chunk) == tap;
    });
    return at != s->parse && TypeAt(at) != kStreamChunkWrap && SizeAt(at) != 0 ? at : nullptr;
}

}  // namespace chunk_stream

void STREAMHEADERtag::BeginRequest(FeedRequest* request) {
    request->dataStart = parse;
    write = parse;
}

bool STREAMHEADERtag::DataInUse(const FeedRequest* oldestRequest) {
    return chunk_stream::InRange(oldestRequest->newer->dataStart - 1, consumed, write);
}

// After a read (or a memory copy) of n bytes.
void STREAMHEADERtag::ReadCompleted(int n) {
    auto* r = static_cast<REQUESTSTRUCTtag*>(current);
    if (r == nullptr) {
        StartNextRequest(urgentPriority);
        return;
    }
    const bool reachedEnd = r->kind == StreamFeed::kFile ? n < asked : readPosition + n >= r->size;
    readPosition += n;
    write += n;
    bool cancelled = false;
    const bool endChunk = chunk_stream::ParseChunks(this, r, cancelled);
    lock.Lock();
    cancelled = cancelled || r->state == StreamFeed::kCancelled;
    if (!cancelled && (reachedEnd || endChunk)) {
        r->state = StreamFeed::kRead;
    }
    lock.Unlock();
    // A file that ends inside a chunk, or between chunks before the end chunk its request asks for, has been
    // cut short. A request of end type 0 (a movie's) reads to the file's end, which holds no end chunk.
    const bool cutShort = write != parse || r->endType != chunk_stream::kReadsToTheFileEnd;
    if (!cancelled && reachedEnd && !endChunk && cutShort && r->kind == StreamFeed::kFile &&
        Host::FirstReportOf(r->name)) {
        // The request ends with what was read; the file is named once.
        OSReport(
            "stream: '%s' ends at byte %d, before the end of the data asked for at byte %d: the file is cut "
            "short\n",
            r->name, readPosition, r->offset);
    }
    if (cancelled || reachedEnd || endChunk) {
        StartNextRequest(urgentPriority);
        return;
    }
    Refill(urgentPriority - 1);
}

void STREAMHEADERtag::Refill(int filePriority) {
    using namespace chunk_stream;
    auto* r = static_cast<REQUESTSTRUCTtag*>(current);
    if (r == nullptr) {
        StartNextRequest(filePriority);
        return;
    }
    lock.Lock();
    // 1. Past the chunks the consumer has released.
    while (consumed != parse) {
        const std::uint32_t type = TypeAt(consumed);
        if (type == kStreamChunkWrap) {
            consumed = ringStart;
        } else if (type == kStreamChunkFree) {
            consumed += SizeAt(consumed);
        } else {
            break;
        }
    }
    // 2. Free finished requests whose data the consumer has passed.
    FreePassedRequests();
    // 3. Room for the next read.
    const bool file = r->kind == StreamFeed::kFile;
    std::ptrdiff_t room = 0;
    if (write < consumed) {
        room = (consumed - write) - 33;
    } else {
        room = (ringEnd - write) - 32;
        if (room < readSize) {
            const std::ptrdiff_t e = write - parse;
            const std::ptrdiff_t front = (consumed - ringStart) - (file ? 32 : 0);
            // With every chunk before it released, no release will ever come: the incomplete bytes are
            // all that lives in the ring and may move over their own place.
            if (front < e + 1 && consumed != parse) {
                state = StreamFeed::kStalled;
                lock.Unlock();
                return;
            }
            std::uint8_t* start = ringBase;
            if (file && e % 32 != 0) {
                start += 32 - e % 32;  // so that the next file read lands on a 32-byte boundary
            }
            std::uint8_t* const marker = parse;
            room = WrapTo(start, consumed == parse);
            SetChunk(marker, kStreamChunkWrap, kHeaderSize, 0);
        }
    }
    // 4. No room: wait for a release. Either way the lock is released.
    if (!RoomOrStall(room)) {
        return;
    }
    if (!file) {
        // 5. A memory block is copied at once.
        const std::ptrdiff_t left = r->size - readPosition;
        const std::ptrdiff_t n = left < room ? left : room;
        std::memcpy(write, r->memory, static_cast<std::size_t>(n));
        r->memory += n;
        ReadCompleted(static_cast<int>(n));
        return;
    }
    // 6. A file is read in pieces of the read size.
    if (!QueueRead(filePriority)) {
        lock.Lock();
        r->state = StreamFeed::kRead;
        lock.Unlock();
        StartNextRequest(urgentPriority);
    }
}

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
    auto* s = new (at) STREAMHEADERtag();
    at += sizeof(STREAMHEADERtag);
    s->tag = kStreamTag;
    s->requests = reinterpret_cast<REQUESTSTRUCTtag*>(at);
    for (int i = 0; i < requests; ++i) {
        new (&s->requests[i]) REQUESTSTRUCTtag{};
    }
    at += static_cast<std::size_t>(requests) * sizeof(REQUESTSTRUCTtag);
    s->filters = reinterpret_cast<STREAMFILTERtag*>(at);
    s->filterCount = filters;
    at += static_cast<std::size_t>(filters) * sizeof(STREAMFILTERtag);
    s->taps = reinterpret_cast<TAPSTRUCTtag*>(at);
    s->tapCount = taps;
    at += static_cast<std::size_t>(taps) * sizeof(TAPSTRUCTtag);
    s->InitFeed(requests, reinterpret_cast<std::uint8_t*>(AlignUp(reinterpret_cast<std::uintptr_t>(at), 32)),
                base + blockSize, static_cast<unsigned int>(blockSize - STREAM_overhead(requests, filters, taps)));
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
    if (s == nullptr || s->LockedRead([s] { return s->state; }) != StreamFeed::kIdle || entry < 1 ||
        entry > s->filterCount) {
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
    if (STREAMHEADERtag* s = chunk_stream::StreamOf(handle)) {
        s->SetGreedyState(greedy);
    }
}

void STREAM_setgreedylevel(STREAMHANDLE handle, int bytes) {
    if (STREAMHEADERtag* s = chunk_stream::StreamOf(handle)) {
        s->SetGreedyLevel(bytes);
    }
}

int STREAM_queuefile(STREAMHANDLE handle, const char* name, int offset, int endType) {
    if (name == nullptr || offset < 0) {
        return 0;
    }
    return chunk_stream::Queue(handle, StreamFeed::kFile, name, nullptr, offset, static_cast<std::uint32_t>(endType));
}

int STREAM_memsize(const void* block, int limit, int endType) {
    using namespace chunk_stream;
    if (block == nullptr || limit <= 0) {
        return 0;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    const auto end = static_cast<std::uint32_t>(std::min(limit, kMaxMemoryWalk));
    // Every header read lies inside the block: a chunk that claims more than is left ends the walk.
    for (std::uint32_t at = 0; end - at >= kHeaderSize;) {
        const std::uint32_t chunkSize = Get32(bytes + at + 4);
        if (chunkSize < kHeaderSize || chunkSize > kSizeMask || chunkSize > end - at) {
            return 0;
        }
        const std::uint32_t type = Get32(bytes + at);
        at += chunkSize;
        if (type == static_cast<std::uint32_t>(endType)) {
            return static_cast<int>(at);
        }
    }
    return 0;
}

int STREAM_queuemem(STREAMHANDLE handle, const void* block, int size, int endType) {
    using namespace chunk_stream;
    if (block == nullptr || size < 0) {
        return 0;
    }
    if (size == 0) {
        size = STREAM_memsize(block, kMaxMemoryWalk, endType);
        if (size == 0) {
            return 0;
        }
    }
    return Queue(handle, StreamFeed::kMemory, nullptr, static_cast<const std::uint8_t*>(block), size,
                 static_cast<std::uint32_t>(endType));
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
    s->DecBufferUsage(static_cast<int>(size));
    s->lock.Unlock();
    s->Resume();
}

void STREAM_cancelrequest(STREAMHANDLE handle, int requestId) {
    using namespace chunk_stream;
    STREAMHEADERtag* s = StreamOf(handle);
    if (s == nullptr) {
        return;
    }
    s->lock.Lock();
    FeedRequest* r = s->MarkCancelled(requestId);
    if (r == nullptr) {
        return;
    }
    std::uint8_t* from = r == s->oldest ? s->consumed : r->dataStart;
    std::uint8_t* to = r->newer != nullptr && r->newer->state != StreamFeed::kQueued ? r->newer->dataStart : s->parse;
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
            s->DecBufferUsage(static_cast<int>(size));
        }
    }
    s->lock.Unlock();
    s->Resume();
}

void STREAM_kill(STREAMHANDLE handle) {
    using namespace chunk_stream;
    STREAMHEADERtag* s = StreamOf(handle);
    if (s == nullptr) {
        return;
    }
    s->lock.Lock();
    while (s->newest != nullptr &&
           (s->newest->state == StreamFeed::kQueued || s->newest->state == StreamFeed::kActive)) {
        if (s->newest->state == StreamFeed::kQueued) {
            s->FreeRequest(s->newest);
        } else {
            s->newest->state = StreamFeed::kCancelled;
        }
    }
    while (s->oldest != nullptr && s->oldest != s->current) {
        s->FreeRequest(s->oldest);
    }
    if (s->current != nullptr && s->current->state != StreamFeed::kFree) {
        s->current->state = StreamFeed::kCancelled;
    }
    for (int i = 0; i < s->tapCount; ++i) {
        s->taps[i].bytes = 0;
        s->taps[i].first = nullptr;
    }
    s->DecBufferUsage(s->buffered);
    std::uint8_t* last = nullptr;
    std::uint8_t* const at =
        WalkChunks(s, s->consumed, s->parse, [&](std::uint8_t* chunk, std::uint32_t, std::uint32_t size) {
            SetChunk(chunk, kStreamChunkFree, size, 0);
            last = chunk;
            return false;
        });
    if (s->operation == 0) {
        if (s->state == StreamFeed::kStalled) {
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
        s->state = StreamFeed::kIdle;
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
    s->WaitAndClose();
    s->tag = 0;  // the object stays in the block, so that later calls on the handle see the cleared tag
}

int STREAM_gettable(STREAMHANDLE handle) {
    STREAMHEADERtag* s = chunk_stream::StreamOf(handle);
    return s != nullptr ? s->LockedRead([handle] { return handle->bytes; }) : 0;
}

int STREAM_state(STREAMHANDLE handle) {
    STREAMHEADERtag* s = chunk_stream::StreamOf(handle);
    return s != nullptr ? s->LockedRead([s] { return s->state; }) : 0;
}

bool STREAM_isendofstream(STREAMHANDLE handle) {
    STREAMHEADERtag* s = chunk_stream::StreamOf(handle);
    return s != nullptr && s->LockedRead([s, handle] { return s->state == StreamFeed::kIdle && handle->bytes == 0; });
}

int STREAM_buffersize(STREAMHANDLE handle) {
    STREAMHEADERtag* s = chunk_stream::StreamOf(handle);
    return s != nullptr ? static_cast<int>(s->ringEnd - s->ringBase) : 0;
}

int STREAM_requeststate(STREAMHANDLE handle, int requestId) {
    STREAMHEADERtag* s = chunk_stream::StreamOf(handle);
    return s != nullptr ? s->RequestState(requestId) : 0;
}

int STREAM_readsize(STREAMHANDLE handle) {
    STREAMHEADERtag* s = chunk_stream::StreamOf(handle);
    return s != nullptr ? s->readSize : 0;
}
