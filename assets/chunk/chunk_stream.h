// The chunk stream reader: a queue of files (or memory blocks) made of chunks, read one after the other
// into a ring buffer in fixed-size reads through the file operations; every complete chunk is routed
// by its type through a filter to a tap (or dropped), and the consumer takes each tap's chunks in
// order and releases them, which frees ring space. When the buffered bytes fall below the greedy
// level, reading becomes urgent and the pending read moves forward in the device queue.
//
// Chunks are two little-endian words, type and total size (header included, below 2^24), then data.
// A request ends after its first chunk of the request's end type. Chunk sizes from the file are
// checked: a size below the header, at or above 2^24, or larger than the ring can hold ends the
// request at that point, and so does a chunk of one of the two types the ring keeps for its markers.
// A request whose end type is one of those is refused.
#pragma once
#include <cstdint>

#include "foundation/image/byte_order.h"

struct STREAMHEADERtag;
struct TAPSTRUCTtag;

using STREAMHANDLE = TAPSTRUCTtag*;

// Chunks lie at any address in the ring: the header is bytes, read in little-endian order.
struct STREAMCHUNKHDR {
    Image::LeU32 type;
    Image::LeU32 size;  // in the ring the top byte holds the owning tap's number
};
static_assert(sizeof(STREAMCHUNKHDR) == 8 && alignof(STREAMCHUNKHDR) == 1);

inline constexpr std::uint32_t kStreamChunkWrap = 0xFFFFFFFF;  // the data goes on at the ring's start
inline constexpr std::uint32_t kStreamChunkFree = 0xFFFFFFFE;  // released or dropped; skip by its size
inline constexpr std::uint32_t kStreamTag = 0x4D525453;
inline constexpr int kStreamMinRing = 6144;

enum StreamState : int { kStreamIdle = 0, kStreamReading = 1, kStreamStalled = 2 };
enum StreamRequestState : int {
    kStreamRequestFree = 0,
    kStreamRequestQueued = 1,
    kStreamRequestActive = 2,
    kStreamRequestRead = 3,
    kStreamRequestCancelled = 4,
};

// The calls have C linkage for the sound engine's streamed sounds.
extern "C" {
// Bytes of a stream block that are not ring.
[[nodiscard]] int STREAM_overhead(int requests, int filters, int taps);
// Builds a stream in the block; tap 1's handle, or null when the ring would be below 6144 bytes or the
// counts are out of range (requests 2 to 256, filters 1 to 16, taps 1 up to the filters).
[[nodiscard]] STREAMHANDLE STREAM_create(int requests, int filters, int taps, void* block, int blockSize);
// Sets filter entry `entry` (from 1) while idle; the last entry stays a catch-all (mask 0, value 0).
void STREAM_setfilter(STREAMHANDLE handle, int entry, int mask, int value, int tap);
[[nodiscard]] STREAMHANDLE STREAM_taphandle(STREAMHANDLE handle, int tap);
void STREAM_setpriority(STREAMHANDLE handle, int priority, int urgentPriority);
void STREAM_setgreedylevel(STREAMHANDLE handle, int bytes);
void STREAM_setgreedystate(STREAMHANDLE handle, int greedy);
// Queues a request; its id, or 0 when no request record is free or the end type is a ring marker's.
[[nodiscard]] int STREAM_queuefile(STREAMHANDLE handle, const char* name, int offset, int endType);
// A size of 0 is found by walking the block's chunk headers up to and including the first chunk of the
// end type (0 is returned when no such chunk is found within a bounded walk).
[[nodiscard]] int STREAM_queuemem(STREAMHANDLE handle, const void* block, int size, int endType);
// The bytes of the block's chunks up to and including the first chunk of the end type, walking only the
// first `limit` bytes; 0 when no such chunk ends inside them.
[[nodiscard]] int STREAM_memsize(const void* block, int limit, int endType);
// The tap's oldest waiting chunk, or null.
[[nodiscard]] STREAMCHUNKHDR* STREAM_get(STREAMHANDLE handle);
void STREAM_release(STREAMHANDLE handle, STREAMCHUNKHDR* chunk);
void STREAM_cancelrequest(STREAMHANDLE handle, int requestId);
void STREAM_kill(STREAMHANDLE handle);
void STREAM_destroy(STREAMHANDLE handle);
[[nodiscard]] int STREAM_gettable(STREAMHANDLE handle);
[[nodiscard]] int STREAM_state(STREAMHANDLE handle);
[[nodiscard]] bool STREAM_isendofstream(STREAMHANDLE handle);
[[nodiscard]] int STREAM_buffersize(STREAMHANDLE handle);
}

// The state of a request (StreamRequestState), 0 when the id is not live.
[[nodiscard]] int STREAM_requeststate(STREAMHANDLE handle, int requestId);
// The size of every file read.
[[nodiscard]] int STREAM_readsize(STREAMHANDLE handle);
