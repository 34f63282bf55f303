// The parse-callback stream reader: a variant of the chunk stream reader (chunk_stream.h) for data
// whose chunk boundaries the reader cannot see by itself. Each request carries a parse callback that
// decides, for the bytes at the parse position, whether they form a complete chunk and how long it
// is; chunks are described by descriptors in a delivery list, and the data in the ring stays exactly
// as read. A length the callback reports is checked against the bytes it was shown.
#pragma once
#include <cstdint>

namespace OrvikFile {

struct STREAMHEADER;
struct TAPSTRUCT;

class Stream {
public:
    enum ParseReturnValue : int {
        kParseNeedMore = 0,   // no complete chunk of the kind the filter values select
        kParseChunk = 1,      // a chunk; its length through the last argument
        kParseLastChunk = 2,  // the request's last chunk
    };

    // data, bytes available, request id, user data, the filter entry's two values, the chunk's length.
    using ParseCallback = ParseReturnValue (*)(const void* data, unsigned long available, int requestId, void* userData,
                                               std::uint32_t value1, std::uint32_t value2, unsigned long* length);

    enum ChunkState : int { kChunkWaiting = 0, kChunkTaken = 1, kChunkReleased = 2 };

    struct Chunk {
        int requestId;
        int length;
        std::uint8_t* data;  // in the ring
        Chunk* next;
        int state;
        int tap;
    };

    // Bytes of a stream block that are not ring.
    [[nodiscard]] static int Overhead(int requests, int filters, int taps, int descriptors);
    // Builds a stream in the block with the default parse callback and user data for requests that
    // give none; tap 1's handle, or null when the ring would be below 6144 bytes or the counts are out
    // of range (requests 2 to 256, filters 1 to 16, taps 1 up to the filters, descriptors 1 and up).
    // Every filter entry starts with the values 0, 0 and tap 1.
    [[nodiscard]] static TAPSTRUCT* Create(int requests, int filters, int taps, int descriptors, void* block,
                                           int blockSize, ParseCallback defaultCallback, void* defaultUserData);
    // Sets filter entry `entry` (from 1) while idle: the values passed to the callback and the tap.
    static void SetFilter(TAPSTRUCT* handle, int entry, std::uint32_t value1, std::uint32_t value2, int tap);
    [[nodiscard]] static TAPSTRUCT* TapHandle(TAPSTRUCT* handle, int tap);
    static void SetPriority(TAPSTRUCT* handle, int priority, int urgentPriority);
    static void SetGreedyLevel(TAPSTRUCT* handle, int bytes);

    // Queues a file request (a name of at most 254 characters); the request id, or 0 when no request
    // record is free.
    [[nodiscard]] static int QueueFile(TAPSTRUCT* handle, const char* name, int offset, ParseCallback callback,
                                       void* userData);
    static void CancelRequest(TAPSTRUCT* handle, int requestId);
    // 1 queued, 2 active, 3 read to its end, 4 cancelled; 0 when the id is not live.
    [[nodiscard]] static int GetRequestState(TAPSTRUCT* handle, int requestId);

    // The tap's oldest waiting chunk, now taken, or null.
    [[nodiscard]] static Chunk* Get(TAPSTRUCT* handle);
    // Gives a taken chunk back; its ring space is reused once every older chunk is released too.
    static void Release(TAPSTRUCT* handle, Chunk* chunk);
    // Cancels everything, waits until no file operation is in flight and closes the file.
    static void Destroy(TAPSTRUCT* handle);
    // 0 idle, 1 reading, 2 stalled.
    [[nodiscard]] static int State(TAPSTRUCT* handle);
    [[nodiscard]] static int WaitingBytes(TAPSTRUCT* handle);
};

}  // namespace OrvikFile
