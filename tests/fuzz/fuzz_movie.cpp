// The movie container: any bytes played as an in-memory movie through the chunk stream, the decoder
// front and the VP6 codec (with the test decoder behind the VP6 calls), at goals that make the codec
// drop and skip frames. Every block the movie library takes is given back, and nothing hangs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "assets/file/file_system.h"
#include "foundation/threads/thread.h"
#include "framework/movie/av_player.h"
#include "framework/movie/movie_header.h"
#include "framework/movie/movie_system.h"
#include "framework/movie/tests/test_vp6_backend.h"
#include "platform/os/os_time.h"

namespace {

int g_outstanding = 0;

void* Alloc(const char*, std::uint32_t size, int, int, int, int) {
    ++g_outstanding;
    return std::aligned_alloc(128, (static_cast<std::size_t>(size) + 127) / 128 * 128);
}

void Free(void* block, MOVRA::MOVRA_SYSTEM*) {
    --g_outstanding;
    std::free(block);
}

void StartMovies() {
    static const bool started = [] {
        Host::Clock::SetMode(Host::Clock::Mode::Simulated);
        if (!FILE_isinitialised()) {  // the corpus replay runs every target in one process
            THREAD_init();
            if (FILE_init(nullptr, 0) != 1) {
                return false;
            }
        }
        MOVRA::movra_sys.AllocMemFunc = Alloc;
        MOVRA::movra_sys.FreeMemFunc = Free;
        return true;
    }();
    if (!started) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > (1u << 16)) {
        return 0;
    }
    StartMovies();
    MOVRA::MovieHeader header;
    (void)MOVRA::ReadMovieHeader(data, size, header);

    const std::vector<std::uint8_t> bytes(data, data + size);
    movie_test::TestVp6Backend backend;
    {
        MOVRA::AV_PLAYER player(bytes.data(), static_cast<int>(size), 0x8000, nullptr, 0, 0, MOVRA::FROM_MEM,
                                MOVRA::SOUND_OFF);
        MOVRA::FRAME* frame = player.GetFirstFrame(1, 33);
        for (int request = 0; frame != nullptr && request < 64; ++request) {
            player.Decoder()->ReleaseFrame(frame);
            frame = player.GetFrame(static_cast<float>(player.CurrentFrame() + (request * 7) % 24));
        }
        if (frame != nullptr) {
            player.Decoder()->ReleaseFrame(frame);
        }
    }
    if (g_outstanding != 0) {
        __builtin_trap();  // the library kept a block
    }
    return 0;
}
