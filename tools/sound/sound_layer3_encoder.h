// Our tunes as MP3s of standard Layer III frames through libmp3lame: no tag frame, and by default no bit
// reservoir, so that every granule packs on its own.
#pragma once
#include <cstdint>
#include <vector>

namespace Tools {

// One vector a channel (one or two, of equal length); kbps is a bit rate the rate's version allows. Mono
// for one channel, joint stereo for two. Empty when the encoder refuses the settings.
[[nodiscard]] std::vector<std::uint8_t> EncodeLayer3(const std::vector<std::vector<std::int16_t>>& pcm, int rate,
                                                     int kbps, bool reservoir = false);

}  // namespace Tools
