// Writes our own movie files: chunks of the chunk stream's format (little-endian type word, whose four
// bytes are the tag in file order, and total size, then the payload), beginning with the "MVhd" video
// header, then key and other frames ("MV0K", "MV0F") and audio chunks (tags beginning "SC"). Payloads
// are whatever the caller gives: the writer does not encode pictures.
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

}  // namespace Tools
