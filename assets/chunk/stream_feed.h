// What the two ring-buffer stream readers share (the chunk stream of chunk_stream.h and the
// parse-callback stream of parse_stream.h): the request queue, the file that feeds the ring (open,
// close, fixed-size reads through the file operations), the stream state, the greedy level and the
// buffered byte count. Each reader adds how it finds chunks in the ring and hands them out.
#pragma once
#include <atomic>
#include <cstdint>

#include "foundation/threads/system_mutex.h"

namespace StreamFeed {

enum RequestState : int { kFree = 0, kQueued = 1, kActive = 2, kRead = 3, kCancelled = 4 };
enum State : int { kIdle = 0, kReading = 1, kStalled = 2 };
enum Kind : int { kFile = 0, kMemory = 1 };

inline constexpr int kNameSize = 256;
inline constexpr int kNameTaken = 254;  // characters a request keeps of a file name
inline constexpr int kMinRing = 6144;
inline constexpr int kMinReadSize = 2048;

}  // namespace StreamFeed

// The part of a request record both readers keep.
struct FeedRequest {
    int id;  // bits 0 to 7 the record's index, above it a serial shared by all streams
    int index;
    int state;  // StreamFeed::RequestState
    FeedRequest* older;
    FeedRequest* newer;  // also the free list's link
    int kind;            // StreamFeed::Kind
    char name[StreamFeed::kNameSize];
    int offset;  // where a file request starts reading
    std::uint8_t* dataStart;
};

class FeedStream {
public:
    virtual ~FeedStream() = default;

    // Called once the derived reader has laid out its request records (constructed, in index order)
    // and its ring.
    void InitFeed(int requestCount, std::uint8_t* ringBase, std::uint8_t* ringEnd, unsigned int ringBytes);

    // Lock held: a free request with a fresh id, or null.
    [[nodiscard]] FeedRequest* TakeRequest();
    // Lock held on entry, released on return: queues a filled request and starts reading when idle.
    int Submit(FeedRequest* request);
    // Lock held.
    [[nodiscard]] FeedRequest* FindRequest(int id);
    // Takes the lock: a request's state, 0 when the id is not live.
    [[nodiscard]] int RequestState(int id);
    void FreeRequest(FeedRequest* request);
    void AddBufferUsage(int bytes);
    void DecBufferUsage(int bytes);
    // Lock held on entry. A queued request is freed; an unknown or cancelled one is left alone; both give
    // null with the lock released. An active or finished one is marked cancelled and returned, the lock
    // still held.
    FeedRequest* MarkCancelled(int id);
    // Frees finished requests at the old end whose data the consumer has passed.
    void FreePassedRequests();

    [[nodiscard]] int ReadyPriority() const { return greedy != 0 ? urgentPriority.load() : priority.load(); }
    void SetGreedyLevel(int bytes);
    void SetGreedyState(int greedyState);
    void Stall();
    // A release or cancellation: a stalled stream reads again.
    void Resume();
    void StartNextRequest(int filePriority);
    // Lock held: moves the incomplete bytes between the parse and write pointers to `start` near the
    // ring's base and returns the room for reads behind them. `everythingConsumed`: the consumer holds
    // nothing, so the whole ring behind them is free.
    std::ptrdiff_t WrapTo(std::uint8_t* start, bool everythingConsumed);
    // Lock held on entry, released on return: false (and stalled) when the room is below one read.
    bool RoomOrStall(std::ptrdiff_t room);
    // Queues the next fixed-size read at the write pointer; false when it could not be queued.
    bool QueueRead(int filePriority);
    // Waits until no file operation is in flight and the stream is not reading, then closes the file.
    void WaitAndClose();
    // What read() returns, read under the lock: the worker thread changes the stream's state.
    template <class Read>
    [[nodiscard]] auto LockedRead(Read read) {
        lock.Lock();
        const auto value = read();
        lock.Unlock();
        return value;
    }

    OrvikSystem::Mutex lock;
    int requestCount = 0;
    std::uint8_t* ringBase = nullptr;
    std::uint8_t* ringStart = nullptr;
    std::uint8_t* ringEnd = nullptr;
    int state = StreamFeed::kIdle;
    // Set by the consumer while the device's worker reads them.
    std::atomic<int> priority = 150;
    std::atomic<int> urgentPriority = 50;
    int greedyLevel = 0;
    int greedy = 0;
    int buffered = 0;
    std::uint8_t* consumed = nullptr;
    std::uint8_t* parse = nullptr;
    std::uint8_t* write = nullptr;
    FeedRequest* oldest = nullptr;
    FeedRequest* current = nullptr;
    FeedRequest* newest = nullptr;
    FeedRequest* freeRequests = nullptr;
    char fileName[StreamFeed::kNameSize] = {};
    int fileHandle = 0;
    int readPosition = 0;
    int operation = 0;  // the file operation in flight, 0 when none
    int asked = 0;
    int readSize = 0;
    std::uint64_t fileSize = 0;

protected:
    [[nodiscard]] virtual FeedRequest* RequestAt(int index) = 0;
    // Lock held: where a request's data starts as it becomes active (sets parse, write, dataStart).
    virtual void BeginRequest(FeedRequest* request) = 0;
    // Lock held: whether the consumer may still use the oldest request's data.
    [[nodiscard]] virtual bool DataInUse(const FeedRequest* oldestRequest) = 0;
    virtual void Refill(int filePriority) = 0;
    virtual void ReadCompleted(int bytes) = 0;

private:
    void QueueOpen(int filePriority);
    static void OpenDone(int operation, int status, void* user);
    static void CloseDone(int operation, int status, void* user);
    static void ReadDone(int operation, int status, void* user);
    void SetOperation(int id);
};
