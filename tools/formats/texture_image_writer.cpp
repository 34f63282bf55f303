/*
 * Turns rows of RGBA pixels into texel bytes, either tile by tile or in plain row order, and
 * colours into palette entries. Both texel writers fetch a pixel through PixelAt and convert it
 * with Encode, which leaves the 16-bit formats to EncodeEntry, the function the palettes use too.
 * They differ only in the order of the walk and in how they split the encoded value into bytes.
 * Nothing is shared between calls.
 */
#include "tools/formats/texture_image_writer.h"

namespace Tools {

namespace {

struct TileShape {
    std::uint32_t w, h;
};

// Tile sizes follow from the texel size: 8 x 8 at 4 bits, 8 x 4 at 8 bits and 4 x 4 at 16 bits all
// fill 32 bytes. 32-bit texels also take the 4 x 4 shape, and so need 64.
TileShape TileOf(TexelFormat format) {
    switch (TexelBits(format)) {
        case 4:
            return {8, 8};
        case 8:
            return {8, 4};
        default:
            return {4, 4};
    }
}

// The weights add up to 256, so the shift by 8 keeps the full range: white gives 255 * 256 >> 8 =
// 255.
std::uint8_t Intensity(Rgba c) {
    return static_cast<std::uint8_t>((c.r * 77 + c.g * 150 + c.b * 29) >> 8);
}

// The bytes of one texel (two 4-bit texels share a byte and are handled by the callers).
std::uint32_t Encode(TexelFormat format, Rgba c) {
    switch (format) {
        case TexelFormat::kRGBA8:
            // Alpha and red go in the upper 16 bits and green and blue in the lower, because
            // WriteTexels cuts the value into those two halves.
            return static_cast<std::uint32_t>(c.a) << 24 | static_cast<std::uint32_t>(c.r) << 16 |
                   static_cast<std::uint32_t>(c.g) << 8 | c.b;
        case TexelFormat::kRGB5A3:
        case TexelFormat::kRGB565:
        case TexelFormat::kIA8:
            return EncodeEntry(format, c);
        case TexelFormat::kIA4:
            // Shifts bind tighter than the bitwise or, so each nibble is formed first: alpha 0xFF
            // with intensity 0x80 gives 0xF8.
            return static_cast<std::uint32_t>((c.a >> 4) << 4 | Intensity(c) >> 4);
        case TexelFormat::kI8:
            return Intensity(c);
        case TexelFormat::kA8:
            return c.a;
        case TexelFormat::kC8:
            return c.r;
        case TexelFormat::kC4:
            // The mask keeps an index above 15 from spilling into the other texel of the shared
            // byte.
            return c.r & 0xFu;
    }
    return 0;
}

Rgba PixelAt(const std::vector<Rgba>& pixels, std::uint32_t width, std::uint32_t height, std::uint32_t x,
             std::uint32_t y) {
    // Tiles are written whole even where they reach past the picture, so coordinates outside it
    // read as transparent black, which is index 0 in the palette formats.
    return x < width && y < height ? pixels[y * width + x] : Rgba{0, 0, 0, 0};
}

}  // namespace

std::uint32_t TexelBits(TexelFormat format) {
    switch (format) {
        case TexelFormat::kRGBA8:
            return 32;
        case TexelFormat::kRGB5A3:
        case TexelFormat::kRGB565:
        case TexelFormat::kIA8:
            return 16;
        case TexelFormat::kIA4:
        case TexelFormat::kI8:
        case TexelFormat::kA8:
        case TexelFormat::kC8:
            return 8;
        case TexelFormat::kC4:
            return 4;
    }
    return 0;
}

std::uint32_t TiledImageSize(TexelFormat format, std::uint32_t width, std::uint32_t height) {
    const TileShape t = TileOf(format);
    const std::uint32_t tileBytes = format == TexelFormat::kRGBA8 ? 64 : 32;
    // Both sides are rounded up to whole tiles. A 10 x 5 kC4 image takes 2 x 1 tiles of 32 bytes,
    // so 64 bytes.
    return (width + t.w - 1) / t.w * ((height + t.h - 1) / t.h) * tileBytes;
}

std::uint16_t EncodeEntry(TexelFormat format, Rgba c) {
    switch (format) {
        case TexelFormat::kRGB565:
            return static_cast<std::uint16_t>((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3);
        case TexelFormat::kIA8:
            return static_cast<std::uint16_t>(c.a << 8 | Intensity(c));
        default:
            break;
    }
    // From 0xE0 the three alpha bits would be at their maximum of 7, so the texel takes the form
    // without alpha and gains a fifth bit for each colour. Below that, alpha >> 5 is at most 6 and
    // bit 15 stays clear, which marks the other form: alpha 0x80 gives 4 in bits 12 to 14. Formats
    // without a case above end up here as well.
    if (c.a >= 0xE0) {  // opaque: 1 RRRRR GGGGG BBBBB
        return static_cast<std::uint16_t>(0x8000 | (c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3);
    }
    return static_cast<std::uint16_t>((c.a >> 5) << 12 | (c.r >> 4) << 8 | (c.g >> 4) << 4 | c.b >> 4);
}

std::vector<std::uint8_t> WritePalette(TexelFormat format, const std::vector<Rgba>& colours) {
    std::vector<std::uint8_t> out;
    for (const Rgba& c : colours) {
        const std::uint16_t e = EncodeEntry(format, c);
        out.push_back(static_cast<std::uint8_t>(e >> 8));
        out.push_back(static_cast<std::uint8_t>(e));
    }
    return out;
}

std::vector<std::uint8_t> WriteTexels(TexelFormat format, const std::vector<Rgba>& pixels, std::uint32_t width,
                                      std::uint32_t height) {
    std::vector<std::uint8_t> out;
    out.reserve(TiledImageSize(format, width, height));
    const TileShape t = TileOf(format);
    const std::uint32_t bits = TexelBits(format);
    // Tiles go left to right, then top to bottom, and so do the texels inside each one. The bounds
    // of the inner loops are the tile's, not the picture's, which makes the output as long as
    // TiledImageSize says.
    for (std::uint32_t ty = 0; ty < height; ty += t.h) {
        for (std::uint32_t tx = 0; tx < width; tx += t.w) {
            if (format == TexelFormat::kRGBA8) {
                // Two halves: A R of the sixteen texels, then G B.
                for (int half = 0; half < 2; ++half) {
                    for (std::uint32_t y = ty; y < ty + 4; ++y) {
                        for (std::uint32_t x = tx; x < tx + 4; ++x) {
                            const std::uint32_t v = Encode(format, PixelAt(pixels, width, height, x, y));
                            // The first pass emits bits 31 to 16 of all sixteen texels and the
                            // second bits 15 to 0, 32 bytes each.
                            const int shift = half == 0 ? 16 : 0;
                            out.push_back(static_cast<std::uint8_t>(v >> (shift + 8)));
                            out.push_back(static_cast<std::uint8_t>(v >> shift));
                        }
                    }
                }
                continue;
            }
            for (std::uint32_t y = ty; y < ty + t.h; ++y) {
                for (std::uint32_t x = tx; x < tx + t.w; x += (bits == 4 ? 2 : 1)) {
                    const std::uint32_t v = Encode(format, PixelAt(pixels, width, height, x, y));
                    if (bits == 4) {
                        const std::uint32_t next = Encode(format, PixelAt(pixels, width, height, x + 1, y));
                        // The left texel takes the high nibble; v is below 16 for a 4-bit format,
                        // so the two cannot overlap.
                        out.push_back(static_cast<std::uint8_t>(v << 4 | next));
                    } else if (bits == 16) {
                        out.push_back(static_cast<std::uint8_t>(v >> 8));
                        out.push_back(static_cast<std::uint8_t>(v));
                    } else {
                        out.push_back(static_cast<std::uint8_t>(v));
                    }
                }
            }
        }
    }
    return out;
}

std::vector<std::uint8_t> WriteLinearTexels(TexelFormat format, const std::vector<Rgba>& pixels, std::uint32_t width,
                                            std::uint32_t height) {
    std::vector<std::uint8_t> out;
    const std::uint32_t bits = TexelBits(format);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; x += (bits == 4 ? 2 : 1)) {
            const std::uint32_t v = Encode(format, PixelAt(pixels, width, height, x, y));
            if (bits == 4) {
                // Each row starts on a new byte. With an odd width the last byte has a zero low
                // nibble, so 5 texels take 3 bytes.
                const std::uint32_t next = x + 1 < width ? Encode(format, PixelAt(pixels, width, height, x + 1, y)) : 0;
                out.push_back(static_cast<std::uint8_t>(v << 4 | next));
                continue;
            }
            // The highest byte goes first, so a kRGBA8 texel comes out as A, R, G, B without the
            // split into halves used in tiles.
            for (int b = static_cast<int>(bits / 8) - 1; b >= 0; --b) {
                out.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
            }
        }
    }
    return out;
}

}  // namespace Tools
