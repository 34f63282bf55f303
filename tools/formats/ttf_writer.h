// Writes "TTF" bitmap fonts: the 32-byte header, the character table sorted by code (12- or 16-byte
// records), an empty kerning table and the texture shape (format word, size, flag word, texels and an
// optional palette whose entries begin 16 bytes after its offset). Big-endian throughout.
#pragma once
#include <cstdint>
#include <vector>

namespace Tools {

struct TtfCharacter {
    std::uint16_t code = 0;
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::uint16_t u = 0;
    std::uint16_t v = 0;
    std::int8_t byte8 = 0;  // the advance in 12-byte records, the vertical advance in 16-byte ones
    std::int8_t xoffset = 0;
    std::int8_t yoffset = 0;
    std::uint8_t numkern = 0;
    std::uint16_t kernindex = 0;  // 16-byte records only
    std::int16_t advancex = 0;    // 16-byte records only
};

struct TtfFont {
    bool wideRecords = true;  // header flag 0x00040000: 16-byte records
    std::int8_t centerx = 0;
    std::int8_t centery = 0;
    std::int8_t ascent = 0;
    std::int8_t descent = 0;
    std::vector<TtfCharacter> characters;  // written sorted by code
    std::uint8_t pixelFormat = 0;
    std::uint16_t width = 8;
    std::uint16_t height = 8;
    std::uint32_t shapeFlags = 0;
    std::vector<std::uint8_t> texels;
    bool palette = false;  // 16 entries of 16 bits after the texels
};

inline constexpr std::uint32_t kTtfWideRecords = 0x00040000u;
inline constexpr std::uint32_t kTtfHeaderSize = 32;

[[nodiscard]] std::vector<std::uint8_t> WriteTtf(const TtfFont& font);

}  // namespace Tools
