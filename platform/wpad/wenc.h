// The remote speaker's 4-bit encoder. Our code is stateless from sample to sample: each 16-bit sample
// becomes a sign and a 3-bit logarithmic magnitude, so a remote decodes every packet alike, however
// packets were dropped or streams restarted.
#pragma once
#include <cstdint>

struct WENCInfo {
    std::uint8_t data[32];
};
static_assert(sizeof(WENCInfo) == 32);

inline constexpr std::uint32_t WENC_FLAG_FIRST = 0;
inline constexpr std::uint32_t WENC_FLAG_CONT = 1;

// Encodes `samples` 16-bit samples into samples / 2 bytes (first sample in the high nibble); returns
// the bytes written. A first packet clears the info's record of the stream.
std::int32_t WENCGetEncodeData(WENCInfo* info, std::uint32_t flag, const std::int16_t* pcm, std::int32_t samples,
                               std::uint8_t* out);

namespace Host {
// What the remote plays for one 4-bit code.
[[nodiscard]] std::int16_t WencDecodeNibble(std::uint8_t code);
}  // namespace Host
