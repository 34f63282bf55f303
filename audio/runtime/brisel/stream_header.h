// The start of a streamed sample's section: an optional user-data chunk ("ADAT", format, length L, then
// L bytes), then the stream's "SCHl" header at the first multiple of 32 bytes after the chunk. The
// stream player reads one block of the section and finds the header in it.
#pragma once
#include <cstdint>

#include "foundation/image/byte_order.h"

namespace audio::BriselRT {

inline constexpr std::uint32_t kUserDataBlockBytes = 9216;
inline constexpr std::uint32_t kUserDataMagic = 0x41444154;      // "ADAT"
inline constexpr std::uint32_t kOldUserDataMagic = 0x48415348;   // "HASH", at bytes 4 to 7
inline constexpr std::uint32_t kStreamHeaderMagic = 0x5343486C;  // "SCHl"
inline constexpr std::uint32_t kUserDataFormat = 2;              // the only format read
inline constexpr std::uint32_t kStreamHeaderAlign = 32;

struct UserDataChunk {
    Image::BeU32 mMagic;   // 0x00
    Image::BeU32 mFormat;  // 0x04
    Image::BeU32 mLength;  // 0x08 payload bytes after this header
};
static_assert(sizeof(UserDataChunk) == 12);

// Stream errors a slot can carry.
inline constexpr std::int32_t kStreamErrorUserDataFormat = -2;
inline constexpr std::int32_t kStreamErrorOldUserData = -3;
inline constexpr std::int32_t kStreamErrorNoFile = -4;
inline constexpr std::int32_t kStreamErrorNoHeader = -5;

struct StreamHeaderSearch {
    std::int32_t mError = 0;           // 0, kStreamErrorOldUserData or kStreamErrorNoHeader
    std::uint32_t mHeaderOffset = 0;   // from the section start, when found
    std::uint32_t mUserDataBytes = 0;  // the whole chunk for the notifier; 0 when none
};

// Looks only at the `size` bytes read (at most a block); a chunk that leaves no header in them, or wraps,
// finds none.
[[nodiscard]] StreamHeaderSearch FindStreamHeader(const std::uint8_t* block, std::uint32_t size);

}  // namespace audio::BriselRT
