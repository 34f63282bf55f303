/*
 * Finds the stream header in a section's first block by skipping the optional user-data chunk and
 * testing for the magic word at the aligned offset. Each magic word goes through one bounds check,
 * so an offset beyond the bytes read ends as kStreamErrorNoHeader.
 */
#include "audio/runtime/brisel/stream_header.h"

#include <algorithm>

namespace audio::BriselRT {

namespace {

bool HasBeWordAt(const std::uint8_t* block, std::uint32_t size, std::uint64_t at, std::uint32_t word) {
    if (at + 4 > size) {
        return false;
    }
    Image::BeU32 field;
    std::copy_n(block + at, 4, reinterpret_cast<std::uint8_t*>(&field));
    return field.Get() == word;
}

}  // namespace

StreamHeaderSearch FindStreamHeader(const std::uint8_t* block, std::uint32_t size) {
    StreamHeaderSearch found;
    size = std::min(size, kUserDataBlockBytes);
    std::uint64_t offset = 0;
    if (HasBeWordAt(block, size, 0, kUserDataMagic) && size >= sizeof(UserDataChunk)) {
        UserDataChunk chunk;
        std::copy_n(block, sizeof chunk, reinterpret_cast<std::uint8_t*>(&chunk));
        // Another format leaves offset at 0, where the block holds the chunk's own magic, so the
        // search ends without a header.
        if (chunk.mFormat.Get() == kUserDataFormat) {
            // In 64 bits: a length near 2^32 must not wrap round to a small offset.
            offset = std::uint64_t{chunk.mLength.Get()} + sizeof(UserDataChunk);
            if (offset < kUserDataBlockBytes && offset <= size) {
                found.mUserDataBytes = static_cast<std::uint32_t>(offset);
            }
        }
    } else if (HasBeWordAt(block, size, 4, kOldUserDataMagic)) {
        found.mError = kStreamErrorOldUserData;
        return found;
    }
    if (offset > 0) {
        // A payload of 100 bytes ends at 112 and rounds up to 128; one of 20 ends at 32 and stays
        // there.
        offset = (offset + kStreamHeaderAlign - 1) / kStreamHeaderAlign * kStreamHeaderAlign;
    }
    if (!HasBeWordAt(block, size, offset, kStreamHeaderMagic)) {
        found.mError = kStreamErrorNoHeader;
        return found;
    }
    found.mHeaderOffset = static_cast<std::uint32_t>(offset);
    return found;
}

}  // namespace audio::BriselRT
