/*
 * Packs pairs of 16-bit samples into bytes of two 4-bit codes and turns a code back into a sample.
 * Both directions use the kLevels table, so they must change together.
 */
#include "platform/wpad/wenc.h"

#include <cstdlib>
#include <cstring>

namespace wenc {

// Magnitudes on a logarithmic ladder; each code decodes to the middle of its interval.
constexpr std::int16_t kLevels[8] = {0, 600, 1500, 3000, 5500, 9500, 16000, 26000};

std::uint8_t Encode(std::int16_t sample) {
    // Taken as an int because 32768, the magnitude of the lowest sample, does not fit in 16 bits.
    const int magnitude = std::abs(static_cast<int>(sample));
    int best = 0;
    for (int i = 1; i < 8; ++i) {
        // A tie keeps the lower level: 300 becomes 0 and 301 becomes 600. Anything above the table
        // becomes 26000.
        if (std::abs(magnitude - kLevels[i]) < std::abs(magnitude - kLevels[best])) {
            best = i;
        }
    }
    // -1200 is nearest to level 2, so its code is 0xA, which decodes to -1500. Zero never gets a
    // sign.
    const std::uint8_t sign = (sample < 0 && best != 0) ? 0x8 : 0x0;
    return static_cast<std::uint8_t>(sign | best);
}

}  // namespace wenc

std::int32_t WENCGetEncodeData(WENCInfo* info, std::uint32_t flag, const std::int16_t* pcm, std::int32_t samples,
                               std::uint8_t* out) {
    if (info != nullptr && flag == WENC_FLAG_FIRST) {
        std::memset(info->data, 0, sizeof(info->data));
    }
    std::int32_t bytes = 0;
    // An odd last sample is left out. The pair 700, -1200 gives the byte 0x1A.
    for (std::int32_t i = 0; i + 1 < samples; i += 2) {
        out[bytes++] = static_cast<std::uint8_t>((wenc::Encode(pcm[i]) << 4) | wenc::Encode(pcm[i + 1]));
    }
    if (info != nullptr) {
        std::uint32_t packets = 0;
        // The first four bytes of data count the packets. They are copied because a byte array
        // need not be aligned for a 32-bit value.
        std::memcpy(&packets, info->data, sizeof(packets));
        ++packets;
        std::memcpy(info->data, &packets, sizeof(packets));
    }
    return bytes;
}

std::int16_t Host::WencDecodeNibble(std::uint8_t code) {
    // Bits above the low four are ignored, so the high nibble must be shifted down first.
    const std::int16_t level = wenc::kLevels[code & 0x7];
    return (code & 0x8) != 0 ? static_cast<std::int16_t>(-level) : level;
}
