// Writes texel data in the console's tiled texture formats, from 8-bit RGBA pixels (or palette
// indices), and palettes as big-endian 16-bit entries. For fixtures: written tile by tile on its own,
// apart from the engine's conversions, so that the two check each other.
#pragma once
#include <cstdint>
#include <vector>

namespace Tools {

struct Rgba {
    std::uint8_t r, g, b, a;
};

enum class TexelFormat : std::uint8_t {
    kRGBA8,   // 4 x 4 tiles of 64 bytes: A R pairs, then G B pairs
    kRGB5A3,  // 4 x 4 tiles of 16-bit texels
    kRGB565,
    kIA8,  // alpha, then intensity
    kIA4,  // one byte: alpha high nibble
    kI8,   // 8 x 4 tiles of bytes
    kA8,
    kC8,  // palette indices
    kC4,  // 8 x 8 tiles, two indices a byte, the first high
};

// Bits of one texel.
[[nodiscard]] std::uint32_t TexelBits(TexelFormat format);
// Bytes of the tiled image.
[[nodiscard]] std::uint32_t TiledImageSize(TexelFormat format, std::uint32_t width, std::uint32_t height);

// Pixels row by row, width x height of them; for kC8 and kC4 only the red channel is read, as the index.
[[nodiscard]] std::vector<std::uint8_t> WriteTexels(TexelFormat format, const std::vector<Rgba>& pixels,
                                                    std::uint32_t width, std::uint32_t height);
// The same texels in plain row order: the bytes a linear source holds.
[[nodiscard]] std::vector<std::uint8_t> WriteLinearTexels(TexelFormat format, const std::vector<Rgba>& pixels,
                                                          std::uint32_t width, std::uint32_t height);

// One 16-bit palette entry: kRGB5A3, kRGB565 or kIA8.
[[nodiscard]] std::uint16_t EncodeEntry(TexelFormat format, Rgba colour);
[[nodiscard]] std::vector<std::uint8_t> WritePalette(TexelFormat format, const std::vector<Rgba>& colours);

}  // namespace Tools
