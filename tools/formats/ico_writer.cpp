/*
 * Turns 8-bit RGBA pictures into RGB5A3 tiles for the save banner and into shape-file textures,
 * direct or through a palette. ReadPng fills an RgbaImage; EncodeIco or EncodeTexture then checks
 * its sides and pixel count before a texel is read, because TiledRGB5A3 indexes the pixels without
 * checks of its own. Failures come back as an empty vector or false, with the reason in `error`.
 */
#include "tools/formats/ico_writer.h"

#include <png.h>

#include "tools/formats/palette_image.h"
#include "tools/formats/shape_writer.h"
#include "tools/formats/texture_image_writer.h"

namespace Tools {

namespace {

// RGB5A3 words in 4 x 4 tiles, big-endian; both sides are multiples of 4.
std::vector<std::uint8_t> TiledRGB5A3(const RgbaImage& image) {
    // A tile is finished before the next starts, 16 words or 32 bytes at a time, so the pixel at x
    // 4, y 0 lands at byte 32. A side that is no multiple of 4 would take the inner loops past the
    // picture's edge.
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t{image.width} * image.height * 2);
    for (std::uint32_t ty = 0; ty < image.height; ty += 4) {
        for (std::uint32_t tx = 0; tx < image.width; tx += 4) {
            for (std::uint32_t y = ty; y < ty + 4; ++y) {
                for (std::uint32_t x = tx; x < tx + 4; ++x) {
                    const std::uint8_t* p = &image.pixels[(std::size_t{y} * image.width + x) * 4];
                    const std::uint16_t value = ToRGB5A3(p[0], p[1], p[2], p[3]);
                    out.push_back(static_cast<std::uint8_t>(value >> 8));
                    out.push_back(static_cast<std::uint8_t>(value));
                }
            }
        }
    }
    return out;
}

constexpr std::uint8_t kShapeRGB5A3 = 0x15;
constexpr std::uint8_t kShapeC4 = 0x18;
constexpr std::uint8_t kShapeC8 = 0x19;
constexpr std::uint8_t kShapePaletteRGB5A3 = 0x32;
constexpr std::uint32_t kMaxTextureSide = 1024;

}  // namespace

// The top bit tells the two layouts apart. Opaque (255, 128, 0) gives 0x8000 | 31 << 10 | 16 << 5
// = 0xFE00; at alpha 128 it gives 4 << 12 | 15 << 8 | 8 << 4 = 0x4F80. Alpha 254 already takes the
// second layout.
std::uint16_t ToRGB5A3(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    if (a == 0xFF) {
        return static_cast<std::uint16_t>(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    }
    return static_cast<std::uint16_t>((a >> 5) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
}

std::vector<std::uint8_t> EncodeIco(const RgbaImage& image, std::string& error) {
    const bool icon = image.width == 48 && image.height == 48;
    const bool banner = image.width == 192 && image.height == 64;
    if (!icon && !banner) {
        error = "an icon frame is 48 x 48 and the banner 192 x 64, not " + std::to_string(image.width) + " x " +
                std::to_string(image.height);
        return {};
    }
    if (image.pixels.size() != std::size_t{image.width} * image.height * 4) {
        error = "the pixels do not match the size";
        return {};
    }
    return TiledRGB5A3(image);
}

std::vector<std::uint8_t> EncodeTexture(const RgbaImage& image, std::string& error, const TextureStorage storage) {
    const auto fits = [](std::uint32_t side) { return side >= 4 && side <= kMaxTextureSide && side % 4 == 0; };
    if (!fits(image.width) || !fits(image.height)) {
        error = "a texture's sides are multiples of 4 from 4 to 1024, not " + std::to_string(image.width) + " x " +
                std::to_string(image.height);
        return {};
    }
    if (image.pixels.size() != std::size_t{image.width} * image.height * 4) {
        error = "the pixels do not match the size";
        return {};
    }
    const auto w = static_cast<std::uint16_t>(image.width);
    const auto h = static_cast<std::uint16_t>(image.height);
    ShapeWriter writer;
    if (storage == TextureStorage::kRGB5A3) {
        writer.AddEntry({ShapeItem::Image(kShapeRGB5A3, w, h, {TiledRGB5A3(image)})});
        return writer.Build();
    }
    // C4 tiles are 8 x 8 and C8 tiles 8 x 4 texels.
    const bool four = storage == TextureStorage::kC4;
    // Multiples of 4 are settled above, so 16 x 12 passes as C8 but not as C4.
    if (image.width % 8 != 0 || image.height % (four ? 8 : 4) != 0) {
        error = "a palette texture's sides are multiples of 8, not " + std::to_string(image.width) + " x " +
                std::to_string(image.height);
        return {};
    }
    const std::size_t entries = four ? 16 : 256;
    const PalettedImage paletted = QuantizeRGB5A3(image, entries);
    // WriteTexels takes Rgba values, so an index travels in the first member.
    std::vector<Rgba> indices(paletted.indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        indices[i] = Rgba{paletted.indices[i], 0, 0, 0};
    }
    // Slots the quantizer leaves unfilled stay clear, so the palette still holds the 16 or 256
    // entries declared for it.
    std::vector<Rgba> colours(entries, Rgba{0, 0, 0, 0});
    for (std::size_t k = 0; k < paletted.palette.size(); ++k) {
        colours[k] = DecodeRGB5A3(paletted.palette[k]);
    }
    const TexelFormat format = four ? TexelFormat::kC4 : TexelFormat::kC8;
    writer.AddEntry({ShapeItem::Image(four ? kShapeC4 : kShapeC8, w, h, {WriteTexels(format, indices, w, h)}),
                     ShapeItem::Palette(kShapePaletteRGB5A3, static_cast<std::uint16_t>(entries), 1,
                                        WritePalette(TexelFormat::kRGB5A3, colours))});
    return writer.Build();
}

bool ReadPng(const std::string& path, RgbaImage& image, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        error = path + ": " + png.message;
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    // This caps the buffer at 4096 x 4096 x 4 bytes, 64 MiB. Leaving here needs the explicit free,
    // as the begun read still holds its state.
    if (png.width > 4096 || png.height > 4096) {
        png_image_free(&png);
        error = path + ": too large";
        return false;
    }
    image.width = png.width;
    image.height = png.height;
    // PNG_IMAGE_SIZE depends on the format set above. If the read below fails, `image` keeps its
    // new size with blank or partial pixels, so its contents count only when true is returned.
    image.pixels.assign(PNG_IMAGE_SIZE(png), 0);
    if (png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0) {
        error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

}  // namespace Tools
