// Our tunes, encoded by Tools::EncodeLayer3, back through libmpg123, libavcodec and our own decoder, every decode as
// floats at 16-bit scale, one vector a channel.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sound/sound_layer3_packer.h"

namespace layer3_references {

using Channels = std::vector<std::vector<float>>;

// One of our recipes' tunes (data/demo/sounds/<name>.recipe from the working directory) at the wanted
// rate (linear interpolation), two seconds at most; empty when the recipe cannot be read.
[[nodiscard]] std::vector<std::int16_t> Tune(const std::string& name, int rate);

[[nodiscard]] Channels DecodeMpg123(const std::vector<std::uint8_t>& mp3, int rate, int channels);
[[nodiscard]] Channels DecodeAvcodec(const std::vector<std::uint8_t>& mp3);
// How far ours is from a reference decode `shift` samples later, over the samples both have.
struct Difference {
    double rms = 0;
    double peak = 0;
    std::size_t compared = 0;
};
[[nodiscard]] Difference Compare(const std::vector<float>& ours, const std::vector<float>& reference, int shift);
// The full accuracy of the compliance test at 16-bit scale: RMS under 2^-15/sqrt(12) of full scale, peak
// under 2^-14.
[[nodiscard]] bool FullAccuracy(const Difference& difference);

// Fed in one piece and decoded in requests of `request` samples.
[[nodiscard]] Channels DecodeOurs(const Tools::Layer3Segment& segment, int request);

// Our XA blocks laid out as CD-XA sound groups of 128 bytes (eight blocks a group), and libavcodec's
// decode of such groups (one channel).
[[nodiscard]] std::vector<std::uint8_t> XaSoundGroups(const std::vector<std::uint8_t>& blocks);
[[nodiscard]] std::vector<float> DecodeAvcodecXa(const std::vector<std::uint8_t>& groups);

}  // namespace layer3_references
