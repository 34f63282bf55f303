/*
 * Cuts file data, read piece by piece into a ring buffer, into chunks whose bounds a caller's
 * callback decides, and hands them out through numbered taps. A finished read enters
 * ReadCompleted, where ParseChunks puts one descriptor per chunk on a single delivery list shared
 * by the taps. The consumer pairs Get with Release; Refill then recycles descriptors from the head
 * of that list, moves the consumed position forward and queues the next read. The list keeps
 * reading order, so a chunk still held also holds back the space of those behind it. The lock
 * guards the list, the taps' counts and the request states.
 */
#include "assets/chunk/parse_stream.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "assets/chunk/stream_feed.h"
#include "assets/file/file_operations.h"
#include "platform/os/os_report.h"

namespace OrvikFile {

struct REQUESTSTRUCT : FeedRequest {
    // Set by a short read or a read that could not be queued. From then on ParseChunks delivers an
    // unrecognised remainder as the last chunk instead of waiting for more.
    int endFlag;  // the request's data has been read completely
    Stream::ParseCallback callback;
    void* userData;
};

// The two values are handed to the callback uninterpreted; only the tap number has a meaning here.
struct PARSEFILTER {
    std::uint32_t value1;
    std::uint32_t value2;
    int tap;
    int pad;
};

// The public handle. bytes and first cover waiting chunks only: Get takes a chunk out of both,
// though its ring space stays in use until Release.
struct TAPSTRUCT {
    STREAMHEADER* stream;
    int number;
    int bytes;
    Stream::Chunk* first;
};

struct STREAMHEADER final : FeedStream {
    bool live = false;
    REQUESTSTRUCT* requests = nullptr;
    PARSEFILTER* filters = nullptr;
    int filterCount = 0;
    TAPSTRUCT* taps = nullptr;
    int tapCount = 0;
    // Descriptors live in this fixed array and are linked through next into either the free list
    // or the delivery list, never both.
    Stream::Chunk* descriptors = nullptr;
    int descriptorCount = 0;
    Stream::Chunk* freeDescriptors = nullptr;
    Stream::Chunk* deliveryHead = nullptr;
    Stream::Chunk* deliveryTail = nullptr;
    Stream::ParseCallback defaultCallback = nullptr;
    void* defaultUserData = nullptr;

protected:
    // The base class cannot index the array itself, because a REQUESTSTRUCT is larger than the
    // FeedRequest it starts with.
    FeedRequest* RequestAt(int index) override { return &requests[index]; }
    void BeginRequest(FeedRequest* request) override;
    bool DataInUse(const FeedRequest* oldestRequest) override;
    void Refill(int filePriority) override;
    void ReadCompleted(int bytes) override;
};

}  // namespace OrvikFile

namespace parse_stream {

using OrvikFile::REQUESTSTRUCT;
using OrvikFile::STREAMHEADER;
using OrvikFile::Stream;
using OrvikFile::TAPSTRUCT;

// Why ParseChunks stopped. kMoreData also covers a cancelled request and an empty buffer, so
// callers test for cancellation first; kLastDelivered also covers a chunk length that was refused.
enum Parsed : int { kMoreData = 1, kNoDescriptor = 2, kLastDelivered = 3 };

[[nodiscard]] std::uintptr_t AlignUp(std::uintptr_t value, std::uintptr_t align) {
    // Rounds up to a multiple of align: 33 with 32 gives 64 / 32 * 32 = 64, while 64 gives 95 / 32
    // * 32 = 64 and stays put.
    return (value + align - 1) / align * align;
}
[[nodiscard]] std::uint8_t* AlignUp32(std::uint8_t* p) {
    return reinterpret_cast<std::uint8_t*>(AlignUp(reinterpret_cast<std::uintptr_t>(p), 32));
}

// Every public call resolves its handle here, so a null handle or a destroyed stream turns the
// call into a no-op or a zero result.
[[nodiscard]] STREAMHEADER* StreamOf(TAPSTRUCT* handle) {
    return handle != nullptr && handle->stream != nullptr && handle->stream->live ? handle->stream : nullptr;
}

// The first waiting descriptor of a tap in the delivery list after `from` (from the head when null).
Stream::Chunk* NextWaiting(STREAMHEADER* s, int tap, Stream::Chunk* from) {
    for (Stream::Chunk* c = from != nullptr ? from->next : s->deliveryHead; c != nullptr; c = c->next) {
        if (c->tap == tap && c->state == Stream::kChunkWaiting) {
            return c;
        }
    }
    return nullptr;
}

// Delivers chunks until data, descriptors or the request run out. With 1000 bytes buffered and a
// first chunk of 400, the callback sees 1000 bytes, parse moves on by 400, and the next round
// offers 600.
int ParseChunks(STREAMHEADER* s, REQUESTSTRUCT* r) {
    for (;;) {
        // Tested before the data, so an empty pool reports kNoDescriptor even when nothing is left
        // to parse; a request at its end is then finished only after a descriptor has come back.
        if (s->freeDescriptors == nullptr) {
            return kNoDescriptor;
        }
        if (s->parse == s->write || r->state == StreamFeed::kCancelled) {
            return kMoreData;
        }
        const auto available = static_cast<unsigned long>(s->write - s->parse);
        unsigned long length = 0;
        int tap = 0;
        bool last = false;
        bool found = false;
        // Filters are tried in order and the first one that does not answer kParseNeedMore wins,
        // so an earlier entry hides later ones that would match the same data.
        for (int i = 0; i < s->filterCount && !found; ++i) {
            unsigned long reported = 0;
            const Stream::ParseReturnValue result = r->callback(s->parse, available, r->id, r->userData,
                                                                s->filters[i].value1, s->filters[i].value2, &reported);
            if (result != Stream::kParseNeedMore) {
                found = true;
                length = reported;
                tap = s->filters[i].tap;
                last = result == Stream::kParseLastChunk;
            }
        }
        if (!found) {
            // Without the end flag the chunk may just be incomplete, so it stays at parse until
            // another read has added to it.
            if (r->endFlag == 0) {
                return kMoreData;
            }
            length = available;  // the rest of the request's data is its last chunk
            tap = 1;
            last = true;
        }
        if (length == 0 || length > available) {
            // A length of 0 would never advance, one beyond the bytes shown would deliver bytes not read.
            OSReport("Stream: parse of '%s' reported a chunk of %lu bytes with %lu available; request ended\n",
                     r->name, length, available);
            return kLastDelivered;
        }
        s->lock.Lock();
        // The callback ran without the lock, so a cancel may have come in meanwhile. CancelRequest
        // sweeps the delivery list once; a chunk added after that sweep would stay waiting for a
        // dead request.
        if (r->state == StreamFeed::kCancelled) {
            s->lock.Unlock();
            return kMoreData;
        }
        Stream::Chunk* c = s->freeDescriptors;
        s->freeDescriptors = c->next;
        c->requestId = r->id;
        c->length = static_cast<int>(length);
        c->data = s->parse;
        c->next = nullptr;
        c->tap = tap;
        if (tap >= 1 && tap <= s->tapCount) {
            c->state = Stream::kChunkWaiting;
            TAPSTRUCT& t = s->taps[tap - 1];
            // A new chunk is the newest, so it becomes the tap's first only when nothing else
            // waits there.
            if (t.first == nullptr) {
                t.first = c;
            }
            t.bytes += c->length;
            // Dropped chunks are not counted here, and they can never reach the taken state that
            // Release demands, so usage is not lowered for them either.
            s->AddBufferUsage(c->length);
        } else {
            c->state = Stream::kChunkReleased;  // no such tap: dropped, its space comes back in order
        }
        (s->deliveryTail != nullptr ? s->deliveryTail->next : s->deliveryHead) = c;
        s->deliveryTail = c;
        s->parse += length;
        s->lock.Unlock();
        if (last) {
            return kLastDelivered;
        }
    }
}

// Ends the active request and starts the next. A cancelled request keeps that state, so it is not
// reported as fully read.
void FinishRequest(STREAMHEADER* s, REQUESTSTRUCT* r) {
    s->lock.Lock();
    if (r->state != StreamFeed::kCancelled) {
        r->state = StreamFeed::kRead;
    }
    s->lock.Unlock();
    s->StartNextRequest(s->urgentPriority);
}

}  // namespace parse_stream

namespace OrvikFile {

void STREAMHEADER::BeginRequest(FeedRequest* request) {
    // Rounding up to 32 starts the request's data on an aligned address. Setting write to the same
    // place discards any bytes the previous request left unparsed.
    std::uint8_t* start = parse_stream::AlignUp32(parse);
    parse = start;
    write = start;
    // With chunks still on the list, consumed must stay at the oldest of them; moving it would
    // open their bytes to overwriting.
    if (deliveryHead == nullptr) {
        consumed = start;
    }
    request->dataStart = start;
    static_cast<REQUESTSTRUCT*>(request)->endFlag = 0;
}

bool STREAMHEADER::DataInUse(const FeedRequest* oldestRequest) {
    // Released chunks count too until Refill has taken them off the list.
    for (const Stream::Chunk* c = deliveryHead; c != nullptr; c = c->next) {
        if (c->requestId == oldestRequest->id) {
            return true;
        }
    }
    return false;
}

void STREAMHEADER::ReadCompleted(int n) {
    auto* r = static_cast<REQUESTSTRUCT*>(current);
    if (r == nullptr) {
        StartNextRequest(urgentPriority);
        return;
    }
    // Fewer bytes than asked for means the end of the file. A file that ends exactly with a full
    // read is recognised one read later, when 0 bytes arrive.
    if (n < asked) {
        r->endFlag = 1;
    }
    readPosition += n;
    write += n;
    const int parsed = parse_stream::ParseChunks(this, r);
    // Must come before the other tests: ParseChunks answers kMoreData for a cancelled request,
    // which would otherwise lead to another read for it.
    if (r->state == StreamFeed::kCancelled) {
        StartNextRequest(urgentPriority);
    } else if (parsed == parse_stream::kNoDescriptor) {
        Stall();
    } else if (parsed != parse_stream::kLastDelivered && r->endFlag == 0) {
        Refill(urgentPriority - 1);
    } else {
        parse_stream::FinishRequest(this, r);
    }
}

// Gets the active request moving again: reclaims space, parses what is buffered, then queues a
// read, stalls or finishes. Reclaiming comes first because parsing needs free descriptors.
void STREAMHEADER::Refill(int filePriority) {
    auto* r = static_cast<REQUESTSTRUCT*>(current);
    if (r == nullptr) {
        StartNextRequest(filePriority);
        return;
    }
    lock.Lock();
    // 1. Released descriptors at the head go back to the pool; the first one in use marks the consumed
    // position, and with none in use only the unparsed bytes at the parse position are.
    while (deliveryHead != nullptr && deliveryHead->state == Stream::kChunkReleased) {
        Stream::Chunk* c = deliveryHead;
        deliveryHead = c->next;
        if (deliveryHead == nullptr) {
            deliveryTail = nullptr;
        }
        c->next = freeDescriptors;
        freeDescriptors = c;
    }
    // Only a released run at the head frees space. If chunks A, B and C are listed and B is
    // released first, consumed stays at A; once A goes too, it jumps to C.
    consumed = deliveryHead != nullptr ? deliveryHead->data : parse;
    lock.Unlock();
    // 2. Parse what is there.
    if (freeDescriptors == nullptr) {
        Stall();
        return;
    }
    const int parsed = parse_stream::ParseChunks(this, r);
    if (r->state == StreamFeed::kCancelled) {
        StartNextRequest(urgentPriority);
        return;
    }
    if (parsed == parse_stream::kNoDescriptor) {
        Stall();
        return;
    }
    // With the end flag set, ParseChunks has by now delivered everything or refused a length, so
    // no further read is wanted.
    if (parsed == parse_stream::kLastDelivered || r->endFlag != 0) {
        parse_stream::FinishRequest(this, r);
        return;
    }
    lock.Lock();
    // 3. Free finished requests whose data the consumer has passed.
    FreePassedRequests();
    // 4. Room for the next read; the incomplete bytes move to the ring's start when the end is near.
    std::ptrdiff_t room = 0;
    if (write < consumed) {
        // The write position has wrapped and the free space is the gap up to consumed. Stopping 33
        // bytes short keeps write below consumed even after BeginRequest rounds up by as much as
        // 31; if they met, the ring would look unwrapped.
        room = (consumed - write) - 33;
    } else {
        // The 32 bytes held back before the ring's end leave space for the same rounding in
        // BeginRequest.
        room = (ringEnd - write) - 32;
        if (room < readSize) {
            const std::ptrdiff_t e = write - parse;
            const bool everythingConsumed = deliveryHead == nullptr;
            std::uint8_t* start = ringBase;
            // Pads the start so that the moved bytes end on a multiple of 32 from ringBase, where
            // the next read goes. With e = 40 they start at 24 and end at 64.
            if (e % 32 != 0) {
                start += 32 - e % 32;
            }
            // Free bytes at the ring's start. While chunks are in use, front must be at least e +
            // 33: padding takes up to 31, so the moved bytes end at least 2 bytes below consumed.
            // For e = 40 that means 73.
            const std::ptrdiff_t front = everythingConsumed ? (parse - ringBase) : (consumed - ringBase);
            // With everything delivered released, no release will ever come: the incomplete bytes are all
            // that lives in the ring and may move over their own place.
            if (front - 32 < e + 1 && !everythingConsumed) {
                state = StreamFeed::kStalled;
                lock.Unlock();
                return;
            }
            room = WrapTo(start, everythingConsumed);
        }
    }
    // The lock taken before step 3 is still held when RoomOrStall is called.
    if (!RoomOrStall(room)) {
        return;
    }
    // A read that cannot be queued ends the request just as the end of its file would.
    if (!QueueRead(filePriority)) {
        r->endFlag = 1;
        parse_stream::FinishRequest(this, r);
    }
}

}  // namespace OrvikFile

namespace OrvikFile {

// The final 32 + 8 covers alignment: up to 7 bytes to bring the block to 8 and up to 31 to bring
// the ring to 32. Create relies on this when it takes the rest of the block as ring.
int Stream::Overhead(int requests, int filters, int taps, int descriptors) {
    return static_cast<int>(sizeof(STREAMHEADER) + static_cast<std::size_t>(requests) * sizeof(REQUESTSTRUCT) +
                            static_cast<std::size_t>(filters) * sizeof(PARSEFILTER) +
                            static_cast<std::size_t>(taps) * sizeof(TAPSTRUCT) +
                            static_cast<std::size_t>(descriptors) * sizeof(Chunk) + 32 + 8);
}

TAPSTRUCT* Stream::Create(int requests, int filters, int taps, int descriptors, void* block, int blockSize,
                          ParseCallback defaultCallback, void* defaultUserData) {
    using parse_stream::AlignUp;
    // The counts are checked before Overhead is evaluated, which keeps its sums small, and nothing
    // is written to the block until all tests have passed.
    if (block == nullptr || defaultCallback == nullptr || requests < 2 || requests > 256 || filters < 1 ||
        filters > 16 || taps < 1 || taps > filters || descriptors < 1 || descriptors > 0x10000 ||
        blockSize - Overhead(requests, filters, taps, descriptors) < StreamFeed::kMinRing) {
        return nullptr;
    }
    auto* base = static_cast<std::uint8_t*>(block);
    auto* at = reinterpret_cast<std::uint8_t*>(AlignUp(reinterpret_cast<std::uintptr_t>(base), 8));
    auto* s = new (at) STREAMHEADER();
    at += sizeof(STREAMHEADER);
    s->requests = reinterpret_cast<REQUESTSTRUCT*>(at);
    for (int i = 0; i < requests; ++i) {
        new (&s->requests[i]) REQUESTSTRUCT{};
    }
    at += static_cast<std::size_t>(requests) * sizeof(REQUESTSTRUCT);
    s->filters = reinterpret_cast<PARSEFILTER*>(at);
    s->filterCount = filters;
    for (int i = 0; i < filters; ++i) {
        // Until SetFilter changes it, each entry passes two zeros to the callback and routes to
        // tap 1.
        new (&s->filters[i]) PARSEFILTER{0, 0, 1, 0};
    }
    at += static_cast<std::size_t>(filters) * sizeof(PARSEFILTER);
    s->taps = reinterpret_cast<TAPSTRUCT*>(at);
    s->tapCount = taps;
    for (int i = 0; i < taps; ++i) {
        new (&s->taps[i]) TAPSTRUCT{s, i + 1, 0, nullptr};
    }
    at += static_cast<std::size_t>(taps) * sizeof(TAPSTRUCT);
    s->descriptors = reinterpret_cast<Chunk*>(at);
    s->descriptorCount = descriptors;
    // Built from the back so that the free list hands out descriptor 0 first.
    for (int i = descriptors - 1; i >= 0; --i) {
        Chunk* c = new (&s->descriptors[i]) Chunk{};
        c->next = s->freeDescriptors;
        s->freeDescriptors = c;
    }
    at += static_cast<std::size_t>(descriptors) * sizeof(Chunk);
    s->defaultCallback = defaultCallback;
    s->defaultUserData = defaultUserData;
    s->InitFeed(requests, parse_stream::AlignUp32(at), base + blockSize,
                static_cast<unsigned int>(blockSize - Overhead(requests, filters, taps, descriptors)));
    s->live = true;
    return &s->taps[0];
}

// Takes effect only while the stream is idle, since ParseChunks reads the table without the lock.
// The tap number is not checked: one outside 1 to tapCount makes ParseChunks drop the matching
// chunks.
void Stream::SetFilter(TAPSTRUCT* handle, int entry, std::uint32_t value1, std::uint32_t value2, int tap) {
    STREAMHEADER* s = parse_stream::StreamOf(handle);
    if (s == nullptr || s->LockedRead([s] { return s->state; }) != StreamFeed::kIdle || entry < 1 ||
        entry > s->filterCount) {
        return;
    }
    s->filters[entry - 1] = PARSEFILTER{value1, value2, tap, 0};
}

TAPSTRUCT* Stream::TapHandle(TAPSTRUCT* handle, int tap) {
    STREAMHEADER* s = parse_stream::StreamOf(handle);
    return s != nullptr && tap >= 1 && tap <= s->tapCount ? &s->taps[tap - 1] : nullptr;
}

void Stream::SetPriority(TAPSTRUCT* handle, int priority, int urgentPriority) {
    if (STREAMHEADER* s = parse_stream::StreamOf(handle)) {
        s->priority = priority;
        s->urgentPriority = urgentPriority;
    }
}

void Stream::SetGreedyLevel(TAPSTRUCT* handle, int bytes) {
    if (STREAMHEADER* s = parse_stream::StreamOf(handle)) {
        s->SetGreedyLevel(bytes);
    }
}

int Stream::QueueFile(TAPSTRUCT* handle, const char* name, int offset, ParseCallback callback, void* userData) {
    STREAMHEADER* s = parse_stream::StreamOf(handle);
    if (s == nullptr || name == nullptr || offset < 0) {
        return 0;
    }
    s->lock.Lock();
    auto* r = static_cast<REQUESTSTRUCT*>(s->TakeRequest());
    if (r == nullptr) {
        s->lock.Unlock();
        return 0;
    }
    r->kind = StreamFeed::kFile;
    // A longer name is cut to kNameTaken characters.
    std::snprintf(r->name, StreamFeed::kNameTaken + 1, "%s", name);
    r->offset = offset;
    r->endFlag = 0;
    r->callback = callback != nullptr ? callback : s->defaultCallback;
    // Falls back separately from the callback: a null userData selects the default even when the
    // caller gave its own callback.
    r->userData = userData != nullptr ? userData : s->defaultUserData;
    return s->Submit(r);
}

// Marks the request and releases its waiting chunks. Chunks already taken remain valid for the
// consumer, who must still release them.
void Stream::CancelRequest(TAPSTRUCT* handle, int requestId) {
    STREAMHEADER* s = parse_stream::StreamOf(handle);
    if (s == nullptr) {
        return;
    }
    s->lock.Lock();
    if (s->MarkCancelled(requestId) == nullptr) {
        return;
    }
    bool dropped = false;
    for (Chunk* c = s->deliveryHead; c != nullptr; c = c->next) {
        // Only waiting chunks have a checked tap number, so this test also protects the index into
        // taps below.
        if (c->requestId == requestId && c->state == kChunkWaiting) {
            c->state = kChunkReleased;
            s->taps[c->tap - 1].bytes -= c->length;
            s->DecBufferUsage(c->length);
            dropped = true;
        }
    }
    if (dropped) {
        for (int i = 0; i < s->tapCount; ++i) {
            TAPSTRUCT& t = s->taps[i];
            // bytes works as the test for waiting chunks because ParseChunks refuses a length of
            // 0. The search restarts at the head, since the old first may just have been released.
            t.first = t.bytes > 0 ? parse_stream::NextWaiting(s, t.number, nullptr) : nullptr;
        }
    }
    s->lock.Unlock();
    s->Resume();
}

int Stream::GetRequestState(TAPSTRUCT* handle, int requestId) {
    STREAMHEADER* s = parse_stream::StreamOf(handle);
    return s != nullptr ? s->RequestState(requestId) : 0;
}

Stream::Chunk* Stream::Get(TAPSTRUCT* handle) {
    STREAMHEADER* s = parse_stream::StreamOf(handle);
    if (s == nullptr) {
        return nullptr;
    }
    s->lock.Lock();
    Chunk* c = handle->first;
    if (c != nullptr) {
        c->state = kChunkTaken;
        handle->bytes -= c->length;
        // Searching onward from c is enough: first was the tap's oldest waiting chunk, so none
        // waits before it. The chunk itself stays listed, which protects its bytes in the ring.
        handle->first = parse_stream::NextWaiting(s, handle->number, c);
    }
    s->lock.Unlock();
    return c;
}

// Gives a taken chunk back. The descriptor stays on the delivery list until Refill finds it at the
// head. The handle only serves to find the stream, so any of its taps will do.
void Stream::Release(TAPSTRUCT* handle, Chunk* chunk) {
    STREAMHEADER* s = parse_stream::StreamOf(handle);
    if (s == nullptr || chunk == nullptr || chunk < s->descriptors || chunk >= s->descriptors + s->descriptorCount) {
        return;
    }
    s->lock.Lock();
    // Ignores a repeated release and a chunk that was never taken, so its length is subtracted
    // from the usage only once.
    if (chunk->state != kChunkTaken) {
        s->lock.Unlock();
        return;
    }
    chunk->state = kChunkReleased;
    s->DecBufferUsage(chunk->length);
    s->lock.Unlock();
    s->Resume();
}

void Stream::Destroy(TAPSTRUCT* handle) {
    STREAMHEADER* s = parse_stream::StreamOf(handle);
    if (s == nullptr) {
        return;
    }
    s->lock.Lock();
    // Cancelling the queued requests along with the active one leaves nothing further to start
    // while WaitAndClose runs.
    for (FeedRequest* r = s->oldest; r != nullptr; r = r->newer) {
        if (r->state == StreamFeed::kQueued || r->state == StreamFeed::kActive) {
            r->state = StreamFeed::kCancelled;
        }
    }
    s->lock.Unlock();
    s->WaitAndClose();
    s->live = false;  // the object stays in the block, so that later calls on the handle see it dead
}

int Stream::State(TAPSTRUCT* handle) {
    STREAMHEADER* s = parse_stream::StreamOf(handle);
    return s != nullptr ? s->LockedRead([s] { return s->state; }) : 0;
}

// Bytes delivered to this tap and not yet taken by Get; chunks the consumer is holding are not
// included.
int Stream::WaitingBytes(TAPSTRUCT* handle) {
    STREAMHEADER* s = parse_stream::StreamOf(handle);
    return s != nullptr ? s->LockedRead([handle] { return handle->bytes; }) : 0;
}

}  // namespace OrvikFile
