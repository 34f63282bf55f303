// "ICO" images of the save banner: raw RGB5A3 pixels in 4 x 4 tiles, big-endian, a 48 x 48 icon frame
// (0x1200 bytes) or the 192 x 64 banner (0x6000 bytes), made from PNG pictures; and the save notices'
// textures, the same pixels in a shape file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // 4 bytes a pixel, row by row
};

// One pixel: opaque ones keep 5 bits a colour, others 3 bits of alpha and 4 a colour.
[[nodiscard]] std::uint16_t ToRGB5A3(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

// The image's bytes; empty (with `error` set) for a size that is neither an icon frame nor the banner.
[[nodiscard]] std::vector<std::uint8_t> EncodeIco(const RgbaImage& image, std::string& error);

// How a texture asset stores its texels: RGB5A3 words, or 4- or 8-bit indices into an RGB5A3 palette of
// at most 16 or 256 colours (a quarter or half the bytes, for pictures of few colours).
enum class TextureStorage : std::uint8_t { kRGB5A3, kC4, kC8 };

// A "TGA" texture asset: the picture as one image of a shape file, with its palette after it when it has
// one. Empty (with `error` set) when a side is not a multiple of 4 from 4 to 1024, or of 8 for C4 and C8.
[[nodiscard]] std::vector<std::uint8_t> EncodeTexture(const RgbaImage& image, std::string& error,
                                                      TextureStorage storage = TextureStorage::kRGB5A3);

// A PNG file as RGBA; false with `error` set when it cannot be read.
[[nodiscard]] bool ReadPng(const std::string& path, RgbaImage& image, std::string& error);

}  // namespace Tools
