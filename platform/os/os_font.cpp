/*
 * Builds a fixed-width font in caller memory, then measures and draws from it. OSLoadFont writes
 * the header and 256 entries of eight bytes, and keeps a pointer to them, so that memory must stay
 * in place while the queries are used. Each query handles one byte of the string as one character
 * and returns the next position; the caller advances the drawing column itself.
 */
#include "platform/os/os_font.h"

#include <cstring>

#include "platform/os/os_glyphs.h"

namespace {

// A 5 x 7 glyph at scale 4 covers 20 x 28 texels, which leaves a margin of 2 on each side of the
// 24 x 32 cell.
constexpr std::uint16_t kScale = 4;
constexpr std::uint16_t kCellWidth = 24;
constexpr std::uint16_t kCellHeight = 32;
constexpr std::uint16_t kInvalid = '?';

const OSFontHeader* gLoaded = nullptr;

// The glyph rows of a code in the loaded font: 8 bytes a code after the header, rows 0 to 6.
[[nodiscard]] const std::uint8_t* Rows(const OSFontHeader& font, std::uint8_t code) {
    // Byte 7 of an entry is the presence flag that OSLoadFont sets; without it the entry of
    // invalChar is drawn instead.
    const auto* table = reinterpret_cast<const std::uint8_t*>(&font + 1);
    const std::uint8_t* rows = table + static_cast<std::size_t>(code) * 8;
    return rows[7] != 0 ? rows : table + static_cast<std::size_t>(font.invalChar) * 8;
}

}  // namespace

std::uint16_t OSGetFontEncode() {
    return OS_FONT_ENCODE_ANSI;
}

std::uint32_t OSLoadFont(OSFontHeader* font, void*) {
    if (font == nullptr) {
        return 0;
    }
    *font = OSFontHeader{OS_FONT_ENCODE_ANSI, 32, 255, kInvalid, kCellWidth, kCellHeight, kScale, 0};
    auto* table = reinterpret_cast<std::uint8_t*>(font + 1);
    // Clears the presence flags, so codes that get no glyph below fall back to invalChar.
    std::memset(table, 0, 256 * 8);
    for (std::uint32_t code = 0; code < 256; ++code) {
        if (const std::uint8_t* glyph = Host::Glyph5x7(code)) {
            std::memcpy(table + code * 8, glyph, 7);
            table[code * 8 + 7] = 1;  // present
        }
    }
    gLoaded = font;
    return kOSFontBytes;
}

const char* OSGetFontWidth(const char* string, std::int32_t* width) {
    if (width != nullptr) {
        *width = gLoaded != nullptr ? gLoaded->cellWidth : 0;
    }
    // Stays on the terminator, so a loop over the string cannot step past its end.
    return string != nullptr && *string != 0 ? string + 1 : string;
}

const char* OSGetFontTexel(const char* string, void* image, std::int32_t pos, std::int32_t stride,
                           std::int32_t* width) {
    const char* next = OSGetFontWidth(string, width);
    if (gLoaded == nullptr || string == nullptr || *string == 0 || image == nullptr || stride <= 0 || pos < 0) {
        return next;
    }
    const std::uint8_t* rows = Rows(*gLoaded, static_cast<std::uint8_t>(*string));
    auto* out = static_cast<std::uint8_t*>(image);
    const auto across = static_cast<std::uint32_t>(stride) * 4;  // texels a row
    const std::uint32_t tilesAcross = across / 8;
    const std::uint32_t scale = gLoaded->glyphScale;
    for (std::uint32_t row = 0; row < 7 * scale; ++row) {
        for (std::uint32_t col = 0; col < 5 * scale; ++col) {
            // Bit 4 is the leftmost dot: columns 0 to 3 test bit 4 and columns 16 to 19 test bit
            // 0.
            if ((rows[row / scale] >> (4 - col / scale) & 1u) == 0) {
                continue;
            }
            const std::uint32_t x = static_cast<std::uint32_t>(pos) + 2 + col;
            const std::uint32_t y = 2 + row;
            // Without this test the texel would land in the next row of tiles. The lowest row
            // drawn is 2 + 27 = 29, inside the cell.
            if (x >= across) {
                continue;  // past the image's right edge
            }
            // With stride 12 there are 6 tiles across; x 10, y 9 falls in tile 7, at byte 224 + 4
            // + 1 = 229, in the high half because x is even.
            std::uint8_t& byte = out[((y / 8) * tilesAcross + x / 8) * 32 + (y % 8) * 4 + (x % 8) / 2];
            // Only lit dots are written, so whatever the image held before shows through
            // elsewhere.
            byte = static_cast<std::uint8_t>(byte | (x % 2 == 0 ? 0xF0 : 0x0F));
        }
    }
    return next;
}
