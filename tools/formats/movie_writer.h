// Writes our own movie files: chunks of the chunk stream's format (little-endian type word, whose four
// bytes are the tag in file order, and total size, then the payload), beginning with the "MVhd" video
// header, then key and other frames ("MV0K", "MV0F") and audio chunks (tags beginning "SC"). Payloads
// are whatever the caller gives; our pictures are Vp6KeyFrame's.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/formats/movie_soundtrack.h"

namespace Tools {

class MovieWriter {
public:
    // The 32-byte header chunk; the unread fields are zero.
    MovieWriter& Header(std::uint16_t width, std::uint16_t height, std::uint32_t rateNumerator,
                        std::uint16_t rateDenominator);
    MovieWriter& KeyFrame(const std::vector<std::uint8_t>& payload) { return Chunk("MV0K", payload); }
    MovieWriter& Frame(const std::vector<std::uint8_t>& payload) { return Chunk("MV0F", payload); }
    // Any chunk: `tag` holds four characters.
    MovieWriter& Chunk(std::string_view tag, const std::vector<std::uint8_t>& payload);
    // Whole chunks already written (a soundtrack's).
    MovieWriter& Raw(const std::vector<std::uint8_t>& chunks);

    [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const { return mBytes; }

private:
    std::vector<std::uint8_t> mBytes;
};

// A whole movie of key frames (`pictures`, one a frame) at `fps` frames a second, with the soundtrack's
// chunks among them each before the frame it is placed at and the rest after the last.
[[nodiscard]] std::vector<std::uint8_t> KeyFrameMovie(std::uint16_t width, std::uint16_t height, std::uint32_t fps,
                                                      const std::vector<std::vector<std::uint8_t>>& pictures,
                                                      const std::vector<SoundtrackChunk>& sound);

}  // namespace Tools
