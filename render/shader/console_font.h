// The font built into the program under the name "ConsoleFont": our own 5 x 7 glyphs in cells of 7 x 11
// texels on one 128 x 128 page of 4-bit indices, codes 32 to 126 and 160 to 255, every advance 8.
#pragma once
#include <cstdint>
#include <span>

// The font data in the bitmap font format (big-endian header, character table, page and palette).
[[nodiscard]] std::span<const std::uint8_t> ConsoleFontData();
