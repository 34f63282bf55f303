// Framing of the parse-callback stream reader: any bytes as a file of records (a kind byte, a length
// byte for the whole record, then data) split by a callback that trusts the length byte. Every chunk
// handed out lies inside the ring and the stream always comes to rest.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/chunk/parse_stream.h"
#include "assets/file/file_system.h"
#include "foundation/threads/thread.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"

namespace {

using OrvikFile::Stream;

Stream::ParseReturnValue ParseFuzzRecord(const void* data, unsigned long available, int, void*, std::uint32_t kind,
                                         std::uint32_t, unsigned long* length) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (available < 2 || bytes[0] != kind) {
        return Stream::kParseNeedMore;
    }
    *length = bytes[1];  // may be shorter than a header or longer than what was shown: the reader checks
    return kind == 'E' ? Stream::kParseLastChunk : Stream::kParseChunk;
}

const std::filesystem::path& ParseDisc() {
    static const std::filesystem::path root = [] {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("vantor-fuzz-parse-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        Host::Disc::SetRoot(dir.string());
        Host::Clock::SetMode(Host::Clock::Mode::Simulated);
        // The corpus replay runs every target in one process: the file layer may be up already.
        if (!FILE_isinitialised()) {
            THREAD_init();
            if (FILE_init(nullptr, 0) != 1) {
                __builtin_trap();
            }
        }
        return dir;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    std::ofstream(ParseDisc() / "records.bin", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::vector<std::uint8_t> block(static_cast<std::size_t>(Stream::Overhead(4, 3, 2, 16) + 8192));
    OrvikFile::TAPSTRUCT* tap1 =
        Stream::Create(4, 3, 2, 16, block.data(), static_cast<int>(block.size()), &ParseFuzzRecord, nullptr);
    if (tap1 == nullptr) {
        __builtin_trap();
    }
    Stream::SetFilter(tap1, 1, 'A', 0, 1);
    Stream::SetFilter(tap1, 2, 'B', 0, 2);
    Stream::SetFilter(tap1, 3, 'E', 0, 1);
    if (Stream::QueueFile(tap1, "records.bin", 0, nullptr, nullptr) == 0) {
        __builtin_trap();
    }
    OrvikFile::TAPSTRUCT* const taps[2] = {tap1, Stream::TapHandle(tap1, 2)};
    std::size_t bytes = 0;
    for (int idle = 0; idle < 3;) {
        Host::SettleThreads();
        bool any = false;
        for (OrvikFile::TAPSTRUCT* tap : taps) {
            while (Stream::Chunk* chunk = Stream::Get(tap)) {
                any = true;
                if (chunk->length <= 0 || chunk->data < block.data() ||
                    chunk->data + chunk->length > block.data() + block.size()) {
                    __builtin_trap();  // a chunk lies inside the ring
                }
                bytes += static_cast<std::size_t>(chunk->length);
                if (bytes > size) {
                    __builtin_trap();  // never more than the file held
                }
                Stream::Release(tap, chunk);
            }
        }
        idle = any || Stream::State(tap1) == 1 ? 0 : idle + 1;
    }
    Stream::Destroy(tap1);
    return 0;
}
