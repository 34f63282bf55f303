/*
 * Converts between RGBA colours and images stored as tiles of 32 or 64 bytes, by texel, by row or,
 * for reading, by whole image. The tile is found from the format's tile size and the texel's
 * position, then the bytes inside it; palette formats can be read, through the caller's palette,
 * but not written. Row and image calls reuse the per-texel code, except that RGBA8 and Z24X8 move
 * four texels at a time and use it just for the end of a row. Nothing is kept between calls, and
 * callers must keep x and y inside the image.
 */
#include "platform/gx/texel_decode.h"

#include <bit>
#include <cstring>
#include <type_traits>

#include "platform/gx/gx_draw.h"

namespace Host {

namespace {

// Opaque magenta, the answer for a texel with no colour to give: no image, an unknown format, or
// an index outside the palette.
constexpr GXRgba kMissing{255, 0, 255, 255};

// Width and height are in texels. An 8 x 8 tile at 4 bits a texel takes 32 bytes, a 4 x 4 tile at
// 32 bits takes 64.
struct Tile {
    std::uint32_t w, h, bytes;
};

// False means an unknown format and leaves tile as it was.
[[nodiscard]] bool TileOf(std::uint32_t format, Tile& tile) {
    switch (format) {
        case GX_TF_I4:
        case GX_TF_C4:
            tile = {8, 8, 32};
            return true;
        case GX_TF_I8:
        case GX_TF_IA4:
        case GX_TF_C8:
        case GX_TF_Z8:
            tile = {8, 4, 32};
            return true;
        case GX_TF_Z16:
        case GX_TF_IA8:
        case GX_TF_RGB565:
        case GX_TF_RGB5A3:
        case GX_TF_C14X2:
            tile = {4, 4, 32};
            return true;
        case GX_TF_RGBA8:
        case GX_TF_Z24X8:
            tile = {4, 4, 64};
            return true;
        default:
            return false;
    }
}

// Where texel (x, y) starts in an image whose rows of tiles are `across` tiles wide.
[[nodiscard]] std::size_t TileStart(const Tile& t, std::uint32_t across, std::uint32_t x, std::uint32_t y) {
    // Tiles run left to right, then down. With 4 x 4 tiles of 32 bytes, three across, texel (5, 6)
    // is in column 1 of row 1: (1 * 3 + 1) * 32 = 128.
    return static_cast<std::size_t>((y / t.h) * across + x / t.w) * t.bytes;
}

[[nodiscard]] std::uint8_t Intensity(GXRgba c) {
    // The weights add up to 256, so the shift gives a grey back unchanged and white stays 255.
    return static_cast<std::uint8_t>((c.r * 77 + c.g * 150 + c.b * 29) >> 8);
}

// Repeats the high bits in the low ones, so that 0 stays 0 and the largest value becomes 255: for
// 5 bits, 31 gives 248 | 7 and 16 gives 128 | 4 = 132. The value must already fit in its bits.
[[nodiscard]] std::uint8_t Expand(std::uint32_t value, int bits) {
    switch (bits) {
        case 3:
            return static_cast<std::uint8_t>(value << 5 | value << 2 | value >> 1);
        case 4:
            return static_cast<std::uint8_t>(value * 17);
        case 5:
            return static_cast<std::uint8_t>(value << 3 | value >> 2);
        case 6:
            return static_cast<std::uint8_t>(value << 2 | value >> 4);
        default:
            return static_cast<std::uint8_t>(value);
    }
}

[[nodiscard]] GXRgba FromIndex(std::uint32_t index, const GXPaletteView& palette) {
    if (palette.entries == nullptr || index >= palette.count) {
        return kMissing;
    }
    const std::uint8_t* e = palette.entries + 2 * index;
    // Entries are stored high byte first, whatever the host's order: bytes F8 00 make 0xF800,
    // which is pure red in RGB565.
    return GXDecodeEntry(palette.format, static_cast<std::uint16_t>(e[0] << 8 | e[1]));
}

}  // namespace

// Serves palette entries and sixteen-bit texels alike, since both use the same layouts. A format
// that is neither IA8 nor RGB565 is read as RGB5A3.
GXRgba GXDecodeEntry(std::uint32_t tlutFormat, std::uint16_t e) {
    switch (tlutFormat) {
        case GX_TL_IA8: {
            const auto i = static_cast<std::uint8_t>(e & 0xFF);
            return {i, i, i, static_cast<std::uint8_t>(e >> 8)};
        }
        case GX_TL_RGB565:
            return {Expand(e >> 11 & 0x1F, 5), Expand(e >> 5 & 0x3F, 6), Expand(e & 0x1F, 5), 255};
        default:
            // The top bit picks the layout: set, the colour is opaque with five bits a channel;
            // clear, it has three bits of alpha and four a channel. 0x3F00 is full red with alpha
            // 3, which widens to 109.
            if ((e & 0x8000) != 0) {
                return {Expand(e >> 10 & 0x1F, 5), Expand(e >> 5 & 0x1F, 5), Expand(e & 0x1F, 5), 255};
            }
            return {Expand(e >> 8 & 0xF, 4), Expand(e >> 4 & 0xF, 4), Expand(e & 0xF, 4), Expand(e >> 12 & 0x7, 3)};
    }
}

std::uint32_t GXTiledSize(std::uint32_t format, std::uint32_t width, std::uint32_t height) {
    Tile t{};
    if (!TileOf(format, t)) {
        return 0;
    }
    // Partly covered tiles count whole: a 10 x 5 image in I4 needs 2 x 1 tiles, 64 bytes.
    return (width + t.w - 1) / t.w * ((height + t.h - 1) / t.h) * t.bytes;
}

// True for the palette formats too, although GXWriteTexel refuses them.
bool GXDecodes(std::uint32_t format) {
    Tile t{};
    return TileOf(format, t);
}

namespace {

// Returns false and touches no byte for an unknown format or a palette one, as a colour alone
// gives no index. Unlike the reader it does not test image for null, so the caller must pass a
// real one. The width is the whole image's, since it sets how far apart the rows of tiles lie.
[[gnu::always_inline]] inline bool WriteTexelAt(std::uint32_t format, std::uint8_t* image, std::uint32_t width,
                                           std::uint32_t x, std::uint32_t y, GXRgba c) {
    Tile t{};
    if (!TileOf(format, t) || format == GX_TF_C4 || format == GX_TF_C8 || format == GX_TF_C14X2) {
        return false;
    }
    std::uint8_t* tile = image + TileStart(t, (width + t.w - 1) / t.w, x, y);
    const std::uint32_t tx = x % t.w;
    const std::uint32_t ty = y % t.h;
    // High byte first, in a 4 x 4 tile: texel (2, 1) goes to bytes 12 and 13.
    const auto put16 = [&tile, tx, ty](std::uint32_t e) {
        tile[2 * (ty * 4 + tx)] = static_cast<std::uint8_t>(e >> 8);
        tile[2 * (ty * 4 + tx) + 1] = static_cast<std::uint8_t>(e);
    };
    switch (format) {
        case GX_TF_I4: {
            std::uint8_t& byte = tile[ty * 4 + tx / 2];
            const std::uint32_t n = Intensity(c) >> 4;
            // Two texels share a byte, the even one in the high half, so the other half has to be
            // kept: writing 3 to the even texel of 0xAB gives 0x3B. Two threads must not write
            // such neighbours at once.
            byte = static_cast<std::uint8_t>(tx % 2 == 0 ? (byte & 0x0Fu) | n << 4 : (byte & 0xF0u) | n);
            return true;
        }
        case GX_TF_I8:
        case GX_TF_Z8:  // a depth copy hands its value in red
            tile[ty * 8 + tx] = format == GX_TF_Z8 ? c.r : Intensity(c);
            return true;
        case GX_TF_IA4:
            // Alpha takes the high half: alpha 0x80 with intensity 0xFF is stored as 0x8F, and
            // reads back as alpha 136.
            tile[ty * 8 + tx] = static_cast<std::uint8_t>((c.a >> 4) << 4 | Intensity(c) >> 4);
            return true;
        case GX_TF_IA8:
            put16(static_cast<std::uint32_t>(c.a) << 8 | Intensity(c));
            return true;
        case GX_TF_Z16:
            // The depth's high byte is in red and its low byte in green, the same channels
            // ReadTexelAt returns them in.
            put16(static_cast<std::uint32_t>(c.r) << 8 | c.g);
            return true;
        case GX_TF_RGB565:
            put16(static_cast<std::uint32_t>(c.r >> 3) << 11 | static_cast<std::uint32_t>(c.g >> 2) << 5 | c.b >> 3);
            return true;
        case GX_TF_RGB5A3:
            // From 0xE0 up, three bits of alpha would be 7, which reads back as 255 anyway, so the
            // opaque layout loses nothing in alpha and keeps five bits a channel instead of four.
            // Below it, 0xDF becomes 6 and reads back as 219.
            if (c.a >= 0xE0) {
                put16(0x8000u | static_cast<std::uint32_t>(c.r >> 3) << 10 | static_cast<std::uint32_t>(c.g >> 3) << 5 |
                      c.b >> 3);
            } else {
                put16(static_cast<std::uint32_t>(c.a >> 5) << 12 | static_cast<std::uint32_t>(c.r >> 4) << 8 |
                      static_cast<std::uint32_t>(c.g >> 4) << 4 | c.b >> 4);
            }
            return true;
        default: {  // RGBA8 and Z24X8: alpha and red, then green and blue, in two halves of the tile
            // Texel (1, 2) has at = 18: alpha and red in bytes 18 and 19, green and blue in bytes
            // 50 and 51.
            const std::uint32_t at = 2 * (ty * 4 + tx);
            tile[at] = c.a;
            tile[at + 1] = c.r;
            tile[32 + at] = c.g;
            tile[32 + at + 1] = c.b;
            return true;
        }
    }
}

[[gnu::always_inline]] inline GXRgba ReadTexelAt(std::uint32_t format, const std::uint8_t* image, std::uint32_t width,
                                             std::uint32_t x, std::uint32_t y, const GXPaletteView& palette) {
    Tile t{};
    // Tested before any address is formed, so a null image gives kMissing instead of a read.
    if (image == nullptr || !TileOf(format, t)) {
        return kMissing;
    }
    const std::uint32_t across = (width + t.w - 1) / t.w;
    const std::uint8_t* tile = image + TileStart(t, across, x, y);
    const std::uint32_t tx = x % t.w;
    const std::uint32_t ty = y % t.h;
    switch (format) {
        case GX_TF_I4:
        case GX_TF_C4: {
            const std::uint8_t byte = tile[ty * 4 + tx / 2];
            const std::uint32_t n = (tx % 2 == 0) ? byte >> 4 : byte & 0xF;
            if (format == GX_TF_C4) {
                return FromIndex(n, palette);
            }
            const std::uint8_t i = Expand(n, 4);
            // The intensity stands for alpha as well, so a colour written to I4 or I8 does not get
            // its own alpha back.
            return {i, i, i, i};
        }
        case GX_TF_I8:
        case GX_TF_Z8: {
            const std::uint8_t i = tile[ty * 8 + tx];
            return {i, i, i, i};
        }
        case GX_TF_IA4: {
            const std::uint8_t byte = tile[ty * 8 + tx];
            const std::uint8_t i = Expand(byte & 0xFu, 4);
            return {i, i, i, Expand(byte >> 4u, 4)};
        }
        case GX_TF_C8:
            return FromIndex(tile[ty * 8 + tx], palette);
        case GX_TF_RGBA8:
        case GX_TF_Z24X8: {
            const std::uint32_t at = 2 * (ty * 4 + tx);
            return {tile[at + 1], tile[32 + at], tile[32 + at + 1], tile[at]};
        }
        default: {
            const std::uint8_t* p = tile + 2 * (ty * 4 + tx);
            const auto e = static_cast<std::uint16_t>(p[0] << 8 | p[1]);
            switch (format) {
                case GX_TF_IA8:
                    return GXDecodeEntry(GX_TL_IA8, e);
                case GX_TF_Z16:
                    return {p[0], p[1], 0, 255};
                case GX_TF_RGB565:
                    return GXDecodeEntry(GX_TL_RGB565, e);
                case GX_TF_RGB5A3:
                    return GXDecodeEntry(GX_TL_RGB5A3, e);
                default:
                    // What is left here is C14X2: the index is the low 14 bits and the top two are
                    // ignored, so 0xC005 is entry 5.
                    return FromIndex(e & 0x3FFFu, palette);
            }
        }
    }
}

// Each format's loop is its own copy of the texel code with the format fixed, so the switches on it fold
// away; the texels are those of the per-texel calls.
template <class Each>
[[gnu::always_inline]] inline void ForEachTexelFormat(std::uint32_t format, const Each& each) {
    switch (format) {
        case GX_TF_I4:
            return each(std::integral_constant<std::uint32_t, GX_TF_I4>{});
        case GX_TF_C4:
            return each(std::integral_constant<std::uint32_t, GX_TF_C4>{});
        case GX_TF_I8:
            return each(std::integral_constant<std::uint32_t, GX_TF_I8>{});
        case GX_TF_Z8:
            return each(std::integral_constant<std::uint32_t, GX_TF_Z8>{});
        case GX_TF_IA4:
            return each(std::integral_constant<std::uint32_t, GX_TF_IA4>{});
        case GX_TF_C8:
            return each(std::integral_constant<std::uint32_t, GX_TF_C8>{});
        case GX_TF_IA8:
            return each(std::integral_constant<std::uint32_t, GX_TF_IA8>{});
        case GX_TF_Z16:
            return each(std::integral_constant<std::uint32_t, GX_TF_Z16>{});
        case GX_TF_RGB565:
            return each(std::integral_constant<std::uint32_t, GX_TF_RGB565>{});
        case GX_TF_RGB5A3:
            return each(std::integral_constant<std::uint32_t, GX_TF_RGB5A3>{});
        case GX_TF_C14X2:
            return each(std::integral_constant<std::uint32_t, GX_TF_C14X2>{});
        case GX_TF_RGBA8:
            return each(std::integral_constant<std::uint32_t, GX_TF_RGBA8>{});
        case GX_TF_Z24X8:
            return each(std::integral_constant<std::uint32_t, GX_TF_Z24X8>{});
        default:
            // An unknown format still gets its one call, with the plain number, so readers fill
            // their output with kMissing and writers report false.
            return each(format);
    }
}

// RGBA8 (and Z24X8) rows: in each 4 x 4 tile of 64 bytes a row of four texels is eight bytes of alpha and red
// pairs in the first half and eight of green and blue pairs in the second, so four texels of a row move as
// two words of four sixteen-bit pairs.
using Words = std::uint32_t __attribute__((vector_size(16)));
using Pairs = std::uint16_t __attribute__((vector_size(16)));
using Quarter = std::uint16_t __attribute__((vector_size(8)));

// Where row y starts in the image's first tile.
[[nodiscard]] std::size_t Rgba8RowStart(std::uint32_t width, std::uint32_t y) {
    // Each row of a tile's half is 8 bytes. For width 10 and y = 6 the image is 3 tiles across, so
    // the row starts at 1 * 3 * 64 + 8 * 2 = 208.
    return static_cast<std::size_t>(y / 4) * ((width + 3) / 4) * 64 + 8 * (y % 4);
}

void WriteRgba8Row(std::uint8_t* image, std::uint32_t width, std::uint32_t y, const GXRgba* colours,
                   std::uint32_t count) {
    static_assert(std::endian::native == std::endian::little, "a texel's bytes are read as one word");
    std::uint8_t* tiles = image + Rgba8RowStart(width, y);
    std::uint32_t x = 0;
    for (; x + 4 <= count; x += 4) {
        Words texels;  // r, g, b, a from the low byte up
        std::memcpy(&texels, colours + x, sizeof texels);
        // Each word now holds its result in the low pair and zero in the high one. A texel 11 22
        // 33 44 is the word 0x44332211, giving 0x1144 here and 0x3322 below, stored as bytes 44 11
        // and 22 33.
        const auto alphaRed = reinterpret_cast<Pairs>((texels >> 24) | (texels & 0xFFu) << 8);
        const auto greenBlue = reinterpret_cast<Pairs>((texels >> 8) & 0xFFFFu);
        // Takes the low pair of every word, dropping the zero ones: four of alpha and red, then
        // four of green and blue.
        const Pairs both = __builtin_shufflevector(alphaRed, greenBlue, 0, 2, 4, 6, 8, 10, 12, 14);
        std::uint8_t* tile = tiles + static_cast<std::size_t>(x / 4) * 64;
        std::memcpy(tile, &both, 8);
        std::memcpy(tile + 32, reinterpret_cast<const std::uint8_t*>(&both) + 8, 8);
    }
    // The last one to three texels go singly, so nothing past count is read from colours or
    // written to the tile. Z24X8 can pass as RGBA8 here, the bytes being laid out alike.
    for (; x < count; ++x) {
        static_cast<void>(WriteTexelAt(GX_TF_RGBA8, image, width, x, y, colours[x]));
    }
}

// Undoes WriteRgba8Row over the full width. The image must not be null, which both callers test
// first.
void ReadRgba8Row(const std::uint8_t* image, std::uint32_t width, std::uint32_t y, GXRgba* out) {
    const std::uint8_t* tiles = image + Rgba8RowStart(width, y);
    std::uint32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const std::uint8_t* tile = tiles + static_cast<std::size_t>(x / 4) * 64;
        Quarter alphaRed, greenBlue;
        std::memcpy(&alphaRed, tile, 8);
        std::memcpy(&greenBlue, tile + 32, 8);
        const Words ar = __builtin_convertvector(alphaRed, Words), gb = __builtin_convertvector(greenBlue, Words);
        // With ar = 0x1144 and gb = 0x3322 the three parts are 0x11, 0x332200 and 0x44000000,
        // which join to 0x44332211: bytes r, g, b, a again.
        const Words texels = (ar >> 8) | gb << 8 | (ar & 0xFFu) << 24;
        std::memcpy(out + x, &texels, sizeof texels);
    }
    for (; x < width; ++x) {
        // An empty palette will do, as RGBA8 never looks one up.
        out[x] = ReadTexelAt(GX_TF_RGBA8, image, width, x, y, {});
    }
}

}  // namespace

bool GXWriteTexel(std::uint32_t format, std::uint8_t* image, std::uint32_t width, std::uint32_t x, std::uint32_t y,
                  GXRgba colour) {
    return WriteTexelAt(format, image, width, x, y, colour);
}

GXRgba GXReadTexel(std::uint32_t format, const std::uint8_t* image, std::uint32_t width, std::uint32_t x,
                   std::uint32_t y, const GXPaletteView& palette) {
    return ReadTexelAt(format, image, width, x, y, palette);
}

void GXReadImage(std::uint32_t format, const std::uint8_t* image, std::uint32_t width, std::uint32_t height,
                 const GXPaletteView& palette, GXRgba* out) {
    // A null image skips the fast path and takes the loop below, where each texel comes out as
    // kMissing.
    if (image != nullptr && (format == GX_TF_RGBA8 || format == GX_TF_Z24X8)) {
        for (std::uint32_t y = 0; y < height; ++y, out += width) {
            ReadRgba8Row(image, width, y, out);
        }
        return;
    }
    // Colours go out row by row without padding, so out needs room for width * height of them,
    // even when the image is null or the format unknown.
    ForEachTexelFormat(format, [&](auto fixed) {
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                *out++ = ReadTexelAt(fixed, image, width, x, y, palette);
            }
        }
    });
}

void GXReadImageRow(std::uint32_t format, const std::uint8_t* image, std::uint32_t width, std::uint32_t y,
                    const GXPaletteView& palette, GXRgba* out) {
    if (image != nullptr && (format == GX_TF_RGBA8 || format == GX_TF_Z24X8)) {
        ReadRgba8Row(image, width, y, out);
        return;
    }
    ForEachTexelFormat(format, [&](auto fixed) {
        for (std::uint32_t x = 0; x < width; ++x) {
            out[x] = ReadTexelAt(fixed, image, width, x, y, palette);
        }
    });
}

// The count may be less than width, which still sets the tile layout. With a count of 0 the result
// is true, even for a format that cannot be written.
bool GXWriteRow(std::uint32_t format, std::uint8_t* image, std::uint32_t width, std::uint32_t y,
                const GXRgba* colours, std::uint32_t count) {
    if (format == GX_TF_RGBA8 || format == GX_TF_Z24X8) {
        WriteRgba8Row(image, width, y, colours, count);
        return true;
    }
    bool written = true;
    ForEachTexelFormat(format, [&](auto fixed) {
        for (std::uint32_t x = 0; x < count; ++x) {
            // The write stands left of the && so that it runs for every texel, whatever the
            // earlier ones returned.
            written = WriteTexelAt(fixed, image, width, x, y, colours[x]) && written;
        }
    });
    return written;
}

}  // namespace Host
