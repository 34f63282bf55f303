// Writes bitmap font files (asset type "TTF", signature "FntG"): the 32-byte header and its 24 state
// words (word 1 the line height), the character table sorted by code (12- or 16-byte records), the
// kerning table in the form of the record size, and the texture shape (format word, size, flag word,
// texels and an optional palette whose entries begin 16 bytes after its offset). Big-endian throughout.
#pragma once
#include <cstdint>
#include <vector>

namespace Tools {

struct TtfKern {
    std::uint16_t current = 0;  // the pair's second character
    std::uint16_t previous = 0;
    std::int8_t amount = 0;
};

struct TtfCharacter {
    std::uint16_t code = 0;
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::uint16_t u = 0;
    std::uint16_t v = 0;
    std::int8_t byte8 = 0;  // the advance in 12-byte records, the vertical advance in 16-byte ones
    std::int8_t xoffset = 0;
    std::int8_t yoffset = 0;
    std::uint8_t numkern = 0;     // replaced by the count of its pairs when `kerning` has any
    std::uint16_t kernindex = 0;  // 16-byte records only; replaced likewise
    std::int16_t advancex = 0;    // 16-byte records only
};

struct TtfFont {
    bool wideRecords = true;  // header flag 0x00040000: 16-byte records
    std::int8_t centerx = 0;
    std::int8_t centery = 0;
    std::int8_t ascent = 0;
    std::int8_t descent = 0;
    std::int32_t lineHeight = 0;           // state word 1, file offset 36
    std::vector<TtfCharacter> characters;  // written sorted by code
    std::vector<TtfKern> kerning;          // grouped by their second character
    std::uint8_t pixelFormat = 0;
    std::uint16_t width = 8;
    std::uint16_t height = 8;
    std::uint32_t shapeFlags = 0;
    std::vector<std::uint8_t> texels;
    bool palette = false;  // 16 entries of 16 bits after the texels
};

inline constexpr std::uint32_t kTtfWideRecords = 0x00040000u;
inline constexpr std::uint32_t kTtfHeaderSize = 128;  // 32 bytes of fields, 24 state words
inline constexpr std::uint32_t kTtfLineHeightOffset = 36;

[[nodiscard]] std::vector<std::uint8_t> WriteTtf(const TtfFont& font);

}  // namespace Tools
