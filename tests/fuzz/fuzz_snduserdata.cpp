// The first block of a streamed section: any bytes are searched for the user-data chunk and the stream
// header; whatever is found lies inside the bytes given and inside the block the player reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "audio/runtime/brisel/stream_header.h"

namespace rt = audio::BriselRT;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = static_cast<std::uint32_t>(size < rt::kUserDataBlockBytes ? size : rt::kUserDataBlockBytes);
    const rt::StreamHeaderSearch found = rt::FindStreamHeader(data, bytes);
    if (found.mUserDataBytes > bytes || found.mUserDataBytes >= rt::kUserDataBlockBytes) {
        std::abort();
    }
    if (found.mError == 0) {
        const std::uint8_t magic[4] = {'S', 'C', 'H', 'l'};
        if (std::uint64_t{found.mHeaderOffset} + 4 > bytes || found.mHeaderOffset % rt::kStreamHeaderAlign != 0 ||
            std::memcmp(data + found.mHeaderOffset, magic, 4) != 0) {
            std::abort();
        }
    } else if (found.mError != rt::kStreamErrorOldUserData && found.mError != rt::kStreamErrorNoHeader) {
        std::abort();
    }
    return 0;
}
