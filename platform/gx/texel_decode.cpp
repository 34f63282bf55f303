#include "platform/gx/texel_decode.h"

#include "platform/gx/gx_draw.h"

namespace Host {

namespace {

constexpr GXRgba kMissing{255, 0, 255, 255};

struct Tile {
    std::uint32_t w, h, bytes;
};

[[nodiscard]] bool TileOf(std::uint32_t format, Tile& tile) {
    switch (format) {
        case GX_TF_I4:
        case GX_TF_C4:
            tile = {8, 8, 32};
            return true;
        case GX_TF_I8:
        case GX_TF_IA4:
        case GX_TF_C8:
            tile = {8, 4, 32};
            return true;
        case GX_TF_IA8:
        case GX_TF_RGB565:
        case GX_TF_RGB5A3:
        case GX_TF_C14X2:
            tile = {4, 4, 32};
            return true;
        case GX_TF_RGBA8:
            tile = {4, 4, 64};
            return true;
        default:
            return false;
    }
}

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
    return GXDecodeEntry(palette.format, static_cast<std::uint16_t>(e[0] << 8 | e[1]));
}

}  // namespace

GXRgba GXDecodeEntry(std::uint32_t tlutFormat, std::uint16_t e) {
    switch (tlutFormat) {
        case GX_TL_IA8: {
            const auto i = static_cast<std::uint8_t>(e & 0xFF);
            return {i, i, i, static_cast<std::uint8_t>(e >> 8)};
        }
        case GX_TL_RGB565:
            return {Expand(e >> 11 & 0x1F, 5), Expand(e >> 5 & 0x3F, 6), Expand(e & 0x1F, 5), 255};
        default:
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
    return (width + t.w - 1) / t.w * ((height + t.h - 1) / t.h) * t.bytes;
}

GXRgba GXReadTexel(std::uint32_t format, const std::uint8_t* image, std::uint32_t width, std::uint32_t x,
                   std::uint32_t y, const GXPaletteView& palette) {
    Tile t{};
    if (image == nullptr || !TileOf(format, t)) {
        return kMissing;
    }
    const std::uint32_t across = (width + t.w - 1) / t.w;
    const std::uint8_t* tile = image + static_cast<std::size_t>((y / t.h) * across + x / t.w) * t.bytes;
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
            return {i, i, i, i};
        }
        case GX_TF_I8: {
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
        case GX_TF_RGBA8: {
            const std::uint32_t at = 2 * (ty * 4 + tx);
            return {tile[at + 1], tile[32 + at], tile[32 + at + 1], tile[at]};
        }
        default: {
            const std::uint8_t* p = tile + 2 * (ty * 4 + tx);
            const auto e = static_cast<std::uint16_t>(p[0] << 8 | p[1]);
            switch (format) {
                case GX_TF_IA8:
                    return GXDecodeEntry(GX_TL_IA8, e);
                case GX_TF_RGB565:
                    return GXDecodeEntry(GX_TL_RGB565, e);
                case GX_TF_RGB5A3:
                    return GXDecodeEntry(GX_TL_RGB5A3, e);
                default:
                    return FromIndex(e & 0x3FFFu, palette);
            }
        }
    }
}

}  // namespace Host
