// Writes our own movie files: chunks of the chunk stream's format (little-endian type word, whose four
// bytes are the tag in file order, and total size, then the payload), beginning with the "MVhd" video
// header, then key and other frames ("MV0K", "MV0F") and audio chunks (tags beginning "SC"). Payloads
// are whatever the caller gives; the one picture of our own is Vp6FlatKeyFrame's.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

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

    [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const { return mBytes; }

private:
    std::vector<std::uint8_t> mBytes;
};

// A VP6 key frame of our own for a picture of mbCols x mbRows macroblocks (16 x 16 pixels each): the
// key-frame header (quantizer, version, loop-filter flag, stored and displayed macroblock counts) and a
// coded payload of zero bytes, which a VP6 decoder takes for a flat picture.
[[nodiscard]] std::vector<std::uint8_t> Vp6FlatKeyFrame(std::uint8_t mbCols, std::uint8_t mbRows);

}  // namespace Tools
