// Turns an MP3 of standard Layer III frames coded without a bit reservoir into the engine's Layer III
// data segment: one packet a granule, each behind a separator byte, with a one-byte header and the
// granule's own side information and main data, padded to a byte.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

struct Layer3Segment {
    std::vector<std::uint8_t> bytes;  // separator, packet, separator, packet, ..., separator
    int packets = 0;
    int channels = 0;
    int sampleRate = 0;
    std::vector<std::size_t> packetAt;  // each packet's separator
    // What the engine's decoder delivers of it: every granule less the decoder's lead-in.
    [[nodiscard]] int Samples() const;
};

// False with the error for data that is not such an MP3: no frames, a frame that is not Layer III, a
// frame that borrows from the reservoir, a frame cut short, or frames that change format. Tags and
// bytes between frames are skipped.
[[nodiscard]] bool PackLayer3(const std::vector<std::uint8_t>& mp3, Layer3Segment& segment, std::string& error);

// The byte offsets and lengths of the MP3's frames (for feeding other decoders frame by frame).
[[nodiscard]] std::vector<std::pair<std::size_t, std::size_t>> Layer3Frames(const std::vector<std::uint8_t>& mp3);

}  // namespace Tools
