// The console's ROM font as the host stands it in: one encoding (ANSI) with our own glyphs, the 5 x 7 set
// drawn four times as large in cells of 24 x 32 texels. A font is loaded into caller memory; the width
// and texel queries read the font loaded last.
#pragma once
#include <cstdint>

inline constexpr std::uint16_t OS_FONT_ENCODE_ANSI = 0;
inline constexpr std::uint16_t OS_FONT_ENCODE_SJIS = 1;

struct OSFontHeader {
    std::uint16_t fontType;  // the encoding
    std::uint16_t firstChar;
    std::uint16_t lastChar;
    std::uint16_t invalChar;  // drawn for codes without a glyph
    std::uint16_t cellWidth;
    std::uint16_t cellHeight;
    std::uint16_t glyphScale;  // texels a glyph dot
    std::uint16_t reserved;
};

[[nodiscard]] std::uint16_t OSGetFontEncode();
// Loads the font into font (which must hold kOSFontBytes); temp is not needed here. Returns the bytes
// written, 0 when font is null.
std::uint32_t OSLoadFont(OSFontHeader* font, void* temp);
inline constexpr std::uint32_t kOSFontBytes = sizeof(OSFontHeader) + 256 * 8;
// The width of the first character of string; returns the next character.
const char* OSGetFontWidth(const char* string, std::int32_t* width);
// Draws the first character of string into image, 4-bit intensities in 8 x 8 tiles of 32 bytes, at texel
// column pos; stride is texels a row over 4 (tiles a row = stride / 2), and image holds stride x 128
// bytes. Returns the next character; width takes the character's width.
const char* OSGetFontTexel(const char* string, void* image, std::int32_t pos, std::int32_t stride, std::int32_t* width);
