/*
 * Converts texel images between plain row order and the console's tiled order. One mapping,
 * TiledOffset, gives the place of a linear byte in the tiled image; the conversion loops apply it
 * byte by byte in one direction or the other, so tiling and untiling undo each other. The caller
 * owns the buffers and sizes them with TiledSize and LinearSize, which round in the same way as
 * the mapping.
 */
#include "render/shader/texture_image_tiling.h"

namespace {

struct ByteTiling {
    std::uint32_t rowBytes;     // bytes of one tile row
    std::uint32_t rowsPerTile;  // texel rows in a tile
};
constexpr std::uint32_t kTileBytes = 32;

// Both shapes fill 32 bytes: 8 x 4 for 16-bit and 8-bit texels, 4 x 8 for 4-bit ones. 32-bit
// texels are handled before this is called.
[[nodiscard]] ByteTiling ByteTilingOf(TexelTiling tiling) {
    switch (tiling) {
        case TexelTiling::k16:
        case TexelTiling::k8:
            return {8, 4};
        case TexelTiling::k4:
        case TexelTiling::k32:
            break;
    }
    return {4, 8};
}

[[nodiscard]] std::uint64_t SourceRowBytes(TexelTiling tiling, std::uint32_t width) {
    switch (tiling) {
        case TexelTiling::k32:
            return 4ull * width;
        case TexelTiling::k16:
            return 2ull * width;
        case TexelTiling::k8:
            return width;
        case TexelTiling::k4:
            break;
    }
    // Two texels share a byte, and an odd last texel takes a whole one: width 5 gives 3 bytes.
    return (width + 1ull) / 2;
}

[[nodiscard]] std::uint64_t Ceil(std::uint64_t value, std::uint64_t unit) {
    return (value + unit - 1) / unit;
}

// Where byte x of row y of the linear image lies in the tiled one.
[[nodiscard]] std::uint64_t TiledOffset(TexelTiling tiling, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
    // A 64-byte tile keeps bytes 0 and 1 of its 16 texels in the first half and bytes 2 and 3 in
    // the second. For x = 6, y = 1 that is texel 1, byte 2: 8 + 2 + 0 + 32 = 42.
    if (tiling == TexelTiling::k32) {
        const std::uint32_t texel = x / 4;
        const std::uint32_t b = x % 4;
        const std::uint64_t tile = (y / 4) * Ceil(width, 4) + texel / 4;
        return tile * 64 + (y % 4) * 8 + (texel % 4) * 2 + (b % 2) + 32 * (b / 2);
    }
    const ByteTiling t = ByteTilingOf(tiling);
    // Tiles in one tile row, counting a cut one: 16-bit texels at width 6 make 12 bytes, so 2
    // tiles.
    const std::uint64_t across = Ceil(SourceRowBytes(tiling, width), t.rowBytes);
    const std::uint64_t tile = (y / t.rowsPerTile) * across + x / t.rowBytes;
    return tile * kTileBytes + (y % t.rowsPerTile) * t.rowBytes + x % t.rowBytes;
}

}  // namespace

std::uint64_t TiledSize(TexelTiling tiling, std::uint32_t width, std::uint32_t height) {
    if (tiling == TexelTiling::k32) {
        return Ceil(width, 4) * Ceil(height, 4) * 64;
    }
    const ByteTiling t = ByteTilingOf(tiling);
    return Ceil(SourceRowBytes(tiling, width), t.rowBytes) * Ceil(height, t.rowsPerTile) * kTileBytes;
}

std::uint64_t LinearSize(TexelTiling tiling, std::uint32_t width, std::uint32_t height) {
    return SourceRowBytes(tiling, width) * height;
}

void TileTexels(TexelTiling tiling, const std::uint8_t* linear, std::uint32_t width, std::uint32_t height,
                std::uint8_t* dst) {
    const std::uint64_t rowBytes = SourceRowBytes(tiling, width);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < rowBytes; ++x) {
            dst[TiledOffset(tiling, width, x, y)] = linear[y * rowBytes + x];
        }
    }
}

void UntileTexels(TexelTiling tiling, const std::uint8_t* tiled, std::uint32_t width, std::uint32_t height,
                  std::uint8_t* dst) {
    const std::uint64_t rowBytes = SourceRowBytes(tiling, width);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < rowBytes; ++x) {
            dst[y * rowBytes + x] = tiled[TiledOffset(tiling, width, x, y)];
        }
    }
}

void GC_swizzle32(const std::uint8_t* src, std::uint32_t width, std::uint32_t height, std::uint32_t rowBytes,
                  std::uint8_t* dst) {
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < 4 * width; ++x) {
            dst[TiledOffset(TexelTiling::k32, width, x, y)] = src[static_cast<std::uint64_t>(y) * rowBytes + x];
        }
    }
}
