// Chunk framing of the chunk stream reader: any bytes queued as a memory request and drained through a
// small ring; every chunk handed out lies inside the ring and the stream always comes to its end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/chunk/chunk_stream.h"
#include "assets/file/file_system.h"
#include "foundation/threads/thread.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"

namespace {

constexpr int kChunksRing = 8192;
constexpr std::uint32_t kChunksEnd = 0x444E4521;

void StartChunkStreams() {
    static const bool started = [] {
        Host::Clock::SetMode(Host::Clock::Mode::Simulated);
        if (FILE_isinitialised()) {
            return true;  // the corpus replay runs every target in one process
        }
        THREAD_init();
        return FILE_init(nullptr, 0) == 1;
    }();
    if (!started) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > (1u << 16)) {
        return 0;  // a size of 0 asks the reader to walk the block for its own size
    }
    StartChunkStreams();
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::vector<std::uint8_t> block(static_cast<std::size_t>(STREAM_overhead(4, 1, 1) + kChunksRing));
    STREAMHANDLE tap = STREAM_create(4, 1, 1, block.data(), static_cast<int>(block.size()));
    if (tap == nullptr ||
        STREAM_queuemem(tap, bytes.data(), static_cast<int>(size), static_cast<int>(kChunksEnd)) == 0) {
        __builtin_trap();
    }
    std::size_t chunks = 0;
    for (int idle = 0; idle < 3;) {
        Host::SettleThreads();
        STREAMCHUNKHDR* chunk = STREAM_get(tap);
        if (chunk == nullptr) {
            idle += STREAM_state(tap) != kStreamReading ? 1 : 0;
            continue;
        }
        idle = 0;
        const auto* at = reinterpret_cast<const std::uint8_t*>(chunk);
        const std::uint32_t length = chunk->size.Get() & 0x00FFFFFFu;
        if (at < block.data() || at + length > block.data() + block.size() || ++chunks > size / 8) {
            __builtin_trap();  // inside the ring, and never more chunks than headers fit in the input
        }
        STREAM_release(tap, chunk);
    }
    if (!STREAM_isendofstream(tap)) {
        __builtin_trap();
    }
    STREAM_destroy(tap);
    return 0;
}
