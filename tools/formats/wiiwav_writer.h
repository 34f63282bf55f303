// Writes "WiiWAV" samples: the 96-byte big-endian header and 4-bit ADPCM data in 8-byte frames (a
// predictor-and-scale byte, then 14 sample nibbles). The encoder is our own: for each frame it tries
// each predictor of a fixed table at each scale, decoding as the player will, and keeps the pair with
// the least error.
#pragma once
#include <cstdint>
#include <vector>

namespace Tools {

struct WiiWavOptions {
    std::uint32_t sampleRate = 32000;
    bool loop = false;
    std::uint32_t loopStartSample = 0;
};

[[nodiscard]] std::vector<std::uint8_t> WriteWiiWav(const std::vector<std::int16_t>& pcm, const WiiWavOptions& options);

// The predictor pairs every sample we write carries, in 1/2048 units.
inline constexpr std::int16_t kWiiWavCoefficients[16] = {0,    0,     2048, 0, 4096, -2048, 3072, -1024,
                                                         3584, -1536, 1024, 0, 3840, -1792, 2560, -512};

}  // namespace Tools
