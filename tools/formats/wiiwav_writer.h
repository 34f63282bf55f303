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

// The ADPCM frames of the samples alone, with the first frame's predictor-and-scale byte and, for a loop
// at `loopStartSample`, the byte and the two history samples of the frame the loop starts in.
struct DspAdpcm {
    std::vector<std::uint8_t> frames;
    std::uint8_t firstHeader = 0;
    std::uint8_t loopHeader = 0;
    std::int16_t loopHist1 = 0;
    std::int16_t loopHist2 = 0;
};
[[nodiscard]] DspAdpcm EncodeDspAdpcm(const std::vector<std::int16_t>& pcm, std::uint32_t loopStartSample);

[[nodiscard]] std::vector<std::uint8_t> WriteWiiWav(const std::vector<std::int16_t>& pcm, const WiiWavOptions& options);

// The predictor pairs every sample we write carries, in 1/2048 units.
inline constexpr std::int16_t kWiiWavCoefficients[16] = {0,    0,     2048, 0, 4096, -2048, 3072, -1024,
                                                         3584, -1536, 1024, 0, 3840, -1792, 2560, -512};

}  // namespace Tools
