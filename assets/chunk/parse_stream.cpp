#include "assets/chunk/parse_stream.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "assets/file/file_operations.h"
#include "assets/file/file_system.h"
#include "foundation/threads/sync_task.h"
#include "foundation/threads/system_mutex.h"
#include "foundation/threads/thread.h"
#include "platform/os/os_report.h"

namespace OrvikFile {

struct REQUESTSTRUCT {
    int id;
    int state;
    REQUESTSTRUCT* older;
    REQUESTSTRUCT* newer;  // also the free list's link
    char name[256];
    int offset;
    int endFlag;  // the request's data has been read completely
    Stream::ParseCallback callback;
    void* userData;
    std::uint8_t* dataStart;
};

struct PARSEFILTER {
    std::uint32_t value1;
    std::uint32_t value2;
    int tap;
    int pad;
};

struct TAPSTRUCT {
    STREAMHEADER* stream;
    int number;
    int bytes;
    Stream::Chunk* first;
};

struct STREAMHEADER {
    OrvikSystem::Mutex lock;
    bool live;
    REQUESTSTRUCT* requests;
    int requestCount;
    PARSEFILTER* filters;
    int filterCount;
    TAPSTRUCT* taps;
    int tapCount;
    Stream::Chunk* descriptors;
    int descriptorCount;
    Stream::Chunk* freeDescriptors;
    int freeCount;
    Stream::Chunk* deliveryHead;
    Stream::Chunk* deliveryTail;
    Stream::ParseCallback defaultCallback;
    void* defaultUserData;
    std::uint64_t fileSize;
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
    REQUESTSTRUCT* oldest;
    REQUESTSTRUCT* current;
    REQUESTSTRUCT* newest;
    REQUESTSTRUCT* freeRequests;
    char fileName[256];
    int fileHandle;
    int readPosition;
    int operation;
    int asked;
    int readSize;
};

}  // namespace OrvikFile

namespace parse_stream {

using OrvikFile::REQUESTSTRUCT;
using OrvikFile::STREAMHEADER;
using OrvikFile::Stream;
using OrvikFile::TAPSTRUCT;

constexpr int kMinRing = 6144;
constexpr int kMinReadSize = 2048;
enum Parsed : int { kMoreData = 1, kNoDescriptor = 2, kLastDelivered = 3 };
enum RequestState : int { kFree = 0, kQueued = 1, kActive = 2, kRead = 3, kCancelled = 4 };
enum StreamState : int { kIdle = 0, kReading = 1, kStalled = 2 };

std::atomic<int> gSerial{0};

[[nodiscard]] std::uintptr_t AlignUp(std::uintptr_t value, std::uintptr_t align) {
    return (value + align - 1) / align * align;
}
[[nodiscard]] std::uint8_t* AlignUp32(std::uint8_t* p) {
    return reinterpret_cast<std::uint8_t*>(AlignUp(reinterpret_cast<std::uintptr_t>(p), 32));
}

[[nodiscard]] STREAMHEADER* StreamOf(TAPSTRUCT* handle) {
    return handle != nullptr && handle->stream != nullptr && handle->stream->live ? handle->stream : nullptr;
}

[[nodiscard]] REQUESTSTRUCT* FindRequest(STREAMHEADER* s, int id) {
    const int index = id & 0xFF;
    if (index >= s->requestCount) {
        return nullptr;
    }
    REQUESTSTRUCT* r = &s->requests[index];
    return r->id == id && r->state != kFree ? r : nullptr;
}

void FreeRequest(STREAMHEADER* s, REQUESTSTRUCT* r) {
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

// Lock held.
void DecBufferUsage(STREAMHEADER* s, int bytes) {
    const bool wasAbove = s->buffered >= s->greedyLevel;
    s->buffered -= bytes;
    if (wasAbove && s->buffered < s->greedyLevel) {
        s->greedy = 1;
        if (s->state == kReading && s->operation != 0) {
            FILESYS_priorityop(s->operation, s->urgentPriority);
        }
    }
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

void StartNextRequest(STREAMHEADER* s, int priority);
void Refill(STREAMHEADER* s, int priority);

int ParseChunks(STREAMHEADER* s, REQUESTSTRUCT* r) {
    for (;;) {
        if (s->freeDescriptors == nullptr) {
            return kNoDescriptor;
        }
        if (s->parse == s->write) {
            return kMoreData;
        }
        if (r->state == kCancelled) {
            return kMoreData;
        }
        const auto available = static_cast<unsigned long>(s->write - s->parse);
        unsigned long length = 0;
        int tap = 0;
        bool last = false;
        bool found = false;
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
        if (r->state == kCancelled) {
            s->lock.Unlock();
            return kMoreData;
        }
        Stream::Chunk* c = s->freeDescriptors;
        s->freeDescriptors = c->next;
        --s->freeCount;
        c->requestId = r->id;
        c->length = static_cast<int>(length);
        c->data = s->parse;
        c->next = nullptr;
        c->tap = tap;
        if (tap >= 1 && tap <= s->tapCount) {
            c->state = Stream::kChunkWaiting;
            TAPSTRUCT& t = s->taps[tap - 1];
            if (t.first == nullptr) {
                t.first = c;
            }
            t.bytes += c->length;
            const bool wasBelow = s->buffered < s->greedyLevel;
            s->buffered += c->length;
            if (wasBelow && s->buffered >= s->greedyLevel) {
                s->greedy = 0;
            }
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

void FinishRequest(STREAMHEADER* s, REQUESTSTRUCT* r) {
    s->lock.Lock();
    if (r->state != kCancelled) {
        r->state = kRead;
    }
    s->lock.Unlock();
    StartNextRequest(s, s->urgentPriority);
}

void ReadDone(int operation, int, void* user) {
    auto* s = static_cast<STREAMHEADER*>(user);
    const int n = FILESYS_completeop(operation);
    s->lock.Lock();
    s->operation = 0;
    s->lock.Unlock();
    REQUESTSTRUCT* r = s->current;
    if (r == nullptr) {
        StartNextRequest(s, s->urgentPriority);
        return;
    }
    if (n < s->asked) {
        r->endFlag = 1;
    }
    s->readPosition += n;
    s->write += n;
    const int parsed = ParseChunks(s, r);
    if (r->state == kCancelled) {
        StartNextRequest(s, s->urgentPriority);
    } else if (parsed == kNoDescriptor) {
        s->lock.Lock();
        s->state = kStalled;
        s->lock.Unlock();
    } else if (parsed != kLastDelivered && r->endFlag == 0) {
        Refill(s, s->urgentPriority - 1);
    } else {
        FinishRequest(s, r);
    }
}

void Refill(STREAMHEADER* s, int priority) {
    REQUESTSTRUCT* r = s->current;
    if (r == nullptr) {
        StartNextRequest(s, priority);
        return;
    }
    s->lock.Lock();
    // 1. Released descriptors at the head go back to the pool; the first one in use marks the consumed
    // position, and with none in use only the unparsed bytes at the parse position are.
    while (s->deliveryHead != nullptr && s->deliveryHead->state == Stream::kChunkReleased) {
        Stream::Chunk* c = s->deliveryHead;
        s->deliveryHead = c->next;
        if (s->deliveryHead == nullptr) {
            s->deliveryTail = nullptr;
        }
        c->next = s->freeDescriptors;
        s->freeDescriptors = c;
        ++s->freeCount;
    }
    s->consumed = s->deliveryHead != nullptr ? s->deliveryHead->data : s->parse;
    s->lock.Unlock();
    // 2. Parse what is there.
    if (s->freeDescriptors == nullptr) {
        s->lock.Lock();
        s->state = kStalled;
        s->lock.Unlock();
        return;
    }
    const int parsed = ParseChunks(s, r);
    if (r->state == kCancelled) {
        StartNextRequest(s, s->urgentPriority);
        return;
    }
    if (parsed == kNoDescriptor) {
        s->lock.Lock();
        s->state = kStalled;
        s->lock.Unlock();
        return;
    }
    if (parsed == kLastDelivered || r->endFlag != 0) {
        FinishRequest(s, r);
        return;
    }
    s->lock.Lock();
    // 3. Free finished requests whose data the consumer has passed.
    while (s->oldest != nullptr && s->oldest != s->current && s->oldest->newer != nullptr &&
           s->oldest->newer->state != kQueued) {
        bool inUse = false;
        for (Stream::Chunk* c = s->deliveryHead; c != nullptr && !inUse; c = c->next) {
            inUse = c->requestId == s->oldest->id;
        }
        if (inUse) {
            break;
        }
        FreeRequest(s, s->oldest);
    }
    // 4. Room for the next read; the incomplete bytes move to the ring's start when the end is near.
    std::ptrdiff_t room = 0;
    if (s->write < s->consumed) {
        room = (s->consumed - s->write) - 33;
    } else {
        room = (s->ringEnd - s->write) - 32;
        if (room < s->readSize) {
            const std::ptrdiff_t e = s->write - s->parse;
            const bool everythingConsumed = s->deliveryHead == nullptr;
            std::uint8_t* start = s->ringBase;
            if (e % 32 != 0) {
                start += 32 - e % 32;
            }
            const std::ptrdiff_t front = everythingConsumed ? (s->parse - s->ringBase) : (s->consumed - s->ringBase);
            if (front - 32 < e + 1) {
                s->state = kStalled;
                s->lock.Unlock();
                return;
            }
            std::memmove(start, s->parse, static_cast<std::size_t>(e));
            s->ringStart = start;
            s->parse = start;
            s->write = start + e;
            if (everythingConsumed) {
                s->consumed = s->ringStart;
                room = (s->ringEnd - s->write) - 32;
            } else {
                room = (s->consumed - s->write) - 1;
            }
        }
    }
    if (room < s->readSize) {
        s->state = kStalled;
        s->lock.Unlock();
        return;
    }
    s->asked = s->readSize;
    s->lock.Unlock();
    const int operation = FILESYS_read(s->fileHandle, s->readPosition, s->write, s->readSize, priority, s);
    if (operation == 0) {
        r->endFlag = 1;
        FinishRequest(s, r);
        return;
    }
    s->lock.Lock();
    s->operation = operation;
    s->lock.Unlock();
    FILESYS_callbackop(operation, &ReadDone);
}

void OpenDone(int operation, int, void* user) {
    auto* s = static_cast<STREAMHEADER*>(user);
    const int handle = operation != 0 ? FILESYS_completeop(operation) : 0;
    s->lock.Lock();
    s->operation = 0;
    if (handle != 0) {
        s->fileHandle = handle;
        std::uint64_t location = 0;
        (void)OrvikFile::GetInfoFastByHandle(handle, location, s->fileSize);
        s->lock.Unlock();
        Refill(s, s->urgentPriority);
        return;
    }
    OSReport("Stream: '%s' does not open\n", s->fileName);
    s->fileName[0] = '\0';
    if (s->current != nullptr) {
        FreeRequest(s, s->current);
    }
    s->lock.Unlock();
    StartNextRequest(s, s->urgentPriority);
}

void QueueOpen(STREAMHEADER* s, int priority) {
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
    auto* s = static_cast<STREAMHEADER*>(user);
    (void)FILESYS_completeop(operation);
    s->lock.Lock();
    s->operation = 0;
    s->lock.Unlock();
    QueueOpen(s, s->urgentPriority);
}

void StartNextRequest(STREAMHEADER* s, int priority) {
    s->lock.Lock();
    REQUESTSTRUCT* r = s->oldest;
    while (r != nullptr && r->state != kQueued) {
        r = r->newer;
    }
    if (r == nullptr) {
        s->state = kIdle;
        s->lock.Unlock();
        return;
    }
    s->current = r;
    std::uint8_t* start = AlignUp32(s->parse);
    s->parse = start;
    s->write = start;
    if (s->deliveryHead == nullptr) {
        s->consumed = start;
    }
    r->dataStart = start;
    r->endFlag = 0;
    r->state = kActive;
    s->state = kReading;
    s->readPosition = r->offset;
    if (s->fileHandle != 0 && std::strcmp(r->name, s->fileName) == 0) {
        s->lock.Unlock();
        Refill(s, priority);
        return;
    }
    std::snprintf(s->fileName, sizeof s->fileName, "%s", r->name);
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

void Resume(STREAMHEADER* s) {
    s->lock.Lock();
    const bool stalled = s->state == kStalled;
    if (stalled) {
        s->state = kReading;
    }
    const int priority = s->greedy != 0 ? s->urgentPriority : s->priority;
    s->lock.Unlock();
    if (stalled) {
        Refill(s, priority);
    }
}

}  // namespace parse_stream

namespace OrvikFile {

int Stream::Overhead(int requests, int filters, int taps, int descriptors) {
    return static_cast<int>(sizeof(STREAMHEADER) + static_cast<std::size_t>(requests) * sizeof(REQUESTSTRUCT) +
                            static_cast<std::size_t>(filters) * sizeof(PARSEFILTER) +
                            static_cast<std::size_t>(taps) * sizeof(TAPSTRUCT) +
                            static_cast<std::size_t>(descriptors) * sizeof(Chunk) + 32 + 8);
}

TAPSTRUCT* Stream::Create(int requests, int filters, int taps, int descriptors, void* block, int blockSize,
                          ParseCallback defaultCallback, void* defaultUserData) {
    using parse_stream::AlignUp;
    if (block == nullptr || defaultCallback == nullptr || requests < 2 || requests > 256 || filters < 1 ||
        filters > 16 || taps < 1 || taps > filters || descriptors < 1 || descriptors > 0x10000 ||
        blockSize - Overhead(requests, filters, taps, descriptors) < parse_stream::kMinRing) {
        return nullptr;
    }
    auto* base = static_cast<std::uint8_t*>(block);
    auto* at = reinterpret_cast<std::uint8_t*>(AlignUp(reinterpret_cast<std::uintptr_t>(base), 8));
    auto* s = new (at) STREAMHEADER{};
    at += sizeof(STREAMHEADER);
    s->lock.Create();
    s->requests = reinterpret_cast<REQUESTSTRUCT*>(at);
    s->requestCount = requests;
    at += static_cast<std::size_t>(requests) * sizeof(REQUESTSTRUCT);
    s->filters = reinterpret_cast<PARSEFILTER*>(at);
    s->filterCount = filters;
    at += static_cast<std::size_t>(filters) * sizeof(PARSEFILTER);
    s->taps = reinterpret_cast<TAPSTRUCT*>(at);
    s->tapCount = taps;
    at += static_cast<std::size_t>(taps) * sizeof(TAPSTRUCT);
    s->descriptors = reinterpret_cast<Chunk*>(at);
    s->descriptorCount = descriptors;
    at += static_cast<std::size_t>(descriptors) * sizeof(Chunk);
    s->ringBase = parse_stream::AlignUp32(at);
    s->ringStart = s->ringBase;
    s->ringEnd = base + blockSize;
    s->consumed = s->parse = s->write = s->ringBase;
    s->priority = 150;
    s->urgentPriority = 50;
    s->defaultCallback = defaultCallback;
    s->defaultUserData = defaultUserData;
    for (int i = requests - 1; i >= 0; --i) {
        REQUESTSTRUCT* r = new (&s->requests[i]) REQUESTSTRUCT{};
        r->id = i;
        r->newer = s->freeRequests;
        s->freeRequests = r;
    }
    for (int i = 0; i < filters; ++i) {
        new (&s->filters[i]) PARSEFILTER{0, 0, 1, 0};
    }
    for (int i = 0; i < taps; ++i) {
        new (&s->taps[i]) TAPSTRUCT{s, i + 1, 0, nullptr};
    }
    for (int i = descriptors - 1; i >= 0; --i) {
        Chunk* c = new (&s->descriptors[i]) Chunk{};
        c->next = s->freeDescriptors;
        s->freeDescriptors = c;
    }
    s->freeCount = descriptors;
    int log = -1;
    for (auto ring = static_cast<unsigned int>(blockSize - Overhead(requests, filters, taps, descriptors)); ring != 0;
         ring >>= 1) {
        ++log;
    }
    s->readSize = log - 2 >= 11 ? 1 << (log - 2) : parse_stream::kMinReadSize;
    s->live = true;
    return &s->taps[0];
}

void Stream::SetFilter(TAPSTRUCT* handle, int entry, std::uint32_t value1, std::uint32_t value2, int tap) {
    STREAMHEADER* s = parse_stream::StreamOf(handle);
    if (s == nullptr || s->state != parse_stream::kIdle || entry < 1 || entry > s->filterCount) {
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
        s->lock.Lock();
        s->greedyLevel = bytes;
        s->greedy = s->buffered < bytes ? 1 : 0;
        if (s->greedy != 0 && s->state == parse_stream::kReading && s->operation != 0) {
            FILESYS_priorityop(s->operation, s->urgentPriority);
        }
        s->lock.Unlock();
    }
}

int Stream::QueueFile(TAPSTRUCT* handle, const char* name, int offset, ParseCallback callback, void* userData) {
    STREAMHEADER* s = parse_stream::StreamOf(handle);
    if (s == nullptr || name == nullptr || offset < 0) {
        return 0;
    }
    s->lock.Lock();
    REQUESTSTRUCT* r = s->freeRequests;
    if (r == nullptr) {
        s->lock.Unlock();
        return 0;
    }
    s->freeRequests = r->newer;
    const int serial = parse_stream::gSerial.fetch_add(1) % 0xFFFFFF + 1;
    r->id = (serial << 8) | static_cast<int>(r - s->requests);
    std::snprintf(r->name, 255, "%s", name);
    r->offset = offset;
    r->endFlag = 0;
    r->callback = callback != nullptr ? callback : s->defaultCallback;
    r->userData = userData != nullptr ? userData : s->defaultUserData;
    r->dataStart = nullptr;
    r->state = parse_stream::kQueued;
    r->newer = nullptr;
    r->older = s->newest;
    (s->newest != nullptr ? s->newest->newer : s->oldest) = r;
    s->newest = r;
    const bool idle = s->state == parse_stream::kIdle;
    if (idle) {
        s->state = parse_stream::kReading;
    }
    const int id = r->id;
    const int priority = s->greedy != 0 ? s->urgentPriority : s->priority;
    s->lock.Unlock();
    if (idle) {
        parse_stream::StartNextRequest(s, priority);
    }
    return id;
}

void Stream::CancelRequest(TAPSTRUCT* handle, int requestId) {
    STREAMHEADER* s = parse_stream::StreamOf(handle);
    if (s == nullptr) {
        return;
    }
    s->lock.Lock();
    REQUESTSTRUCT* r = parse_stream::FindRequest(s, requestId);
    if (r == nullptr || r->state == parse_stream::kCancelled) {
        s->lock.Unlock();
        return;
    }
    if (r->state == parse_stream::kQueued) {
        parse_stream::FreeRequest(s, r);
        s->lock.Unlock();
        return;
    }
    r->state = parse_stream::kCancelled;
    bool dropped = false;
    for (Chunk* c = s->deliveryHead; c != nullptr; c = c->next) {
        if (c->requestId == requestId && c->state == kChunkWaiting) {
            c->state = kChunkReleased;
            s->taps[c->tap - 1].bytes -= c->length;
            parse_stream::DecBufferUsage(s, c->length);
            dropped = true;
        }
    }
    if (dropped) {
        for (int i = 0; i < s->tapCount; ++i) {
            TAPSTRUCT& t = s->taps[i];
            t.first = t.bytes > 0 ? parse_stream::NextWaiting(s, t.number, nullptr) : nullptr;
        }
    }
    s->lock.Unlock();
    parse_stream::Resume(s);
}

int Stream::GetRequestState(TAPSTRUCT* handle, int requestId) {
    STREAMHEADER* s = parse_stream::StreamOf(handle);
    if (s == nullptr) {
        return 0;
    }
    s->lock.Lock();
    const REQUESTSTRUCT* r = parse_stream::FindRequest(s, requestId);
    const int state = r != nullptr ? r->state : 0;
    s->lock.Unlock();
    return state;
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
        handle->first = parse_stream::NextWaiting(s, handle->number, c);
    }
    s->lock.Unlock();
    return c;
}

void Stream::Release(TAPSTRUCT* handle, Chunk* chunk) {
    STREAMHEADER* s = parse_stream::StreamOf(handle);
    if (s == nullptr || chunk == nullptr || chunk < s->descriptors || chunk >= s->descriptors + s->descriptorCount) {
        return;
    }
    s->lock.Lock();
    if (chunk->state != kChunkTaken) {
        s->lock.Unlock();
        return;
    }
    chunk->state = kChunkReleased;
    parse_stream::DecBufferUsage(s, chunk->length);
    s->lock.Unlock();
    parse_stream::Resume(s);
}

void Stream::Destroy(TAPSTRUCT* handle) {
    STREAMHEADER* s = parse_stream::StreamOf(handle);
    if (s == nullptr) {
        return;
    }
    s->lock.Lock();
    for (REQUESTSTRUCT* r = s->oldest; r != nullptr; r = r->newer) {
        if (r->state == parse_stream::kQueued || r->state == parse_stream::kActive) {
            r->state = parse_stream::kCancelled;
        }
    }
    s->lock.Unlock();
    for (;;) {
        s->lock.Lock();
        const bool busy = s->operation != 0 || s->state == parse_stream::kReading;
        if (!busy) {
            s->state = parse_stream::kIdle;
        }
        s->lock.Unlock();
        if (!busy) {
            break;
        }
        SYNCTASK_run();
        THREAD_yield(1);
    }
    s->live = false;
    if (s->fileHandle != 0) {
        (void)FILESYS_closesync(s->fileHandle, 100);
        s->fileHandle = 0;
    }
    s->lock.Destroy();
    s->~STREAMHEADER();
}

int Stream::State(TAPSTRUCT* handle) {
    STREAMHEADER* s = parse_stream::StreamOf(handle);
    return s != nullptr ? s->state : 0;
}

int Stream::WaitingBytes(TAPSTRUCT* handle) { return parse_stream::StreamOf(handle) != nullptr ? handle->bytes : 0; }

}  // namespace OrvikFile
