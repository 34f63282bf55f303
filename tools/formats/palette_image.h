// A picture reduced to a palette of RGB5A3 colours: every distinct colour kept when there are few enough,
// else the colours split by median cut, each pixel taken to its nearest entry.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/formats/ico_writer.h"
#include "tools/formats/texture_image_writer.h"

namespace Tools {

struct PalettedImage {
    std::vector<std::uint16_t> palette;  // RGB5A3 words, at most the count asked for
    std::vector<std::uint8_t> indices;   // one a pixel, row by row
};

// `maxColours` from 2 to 256; the pixels must match the image's size.
[[nodiscard]] PalettedImage QuantizeRGB5A3(const RgbaImage& image, std::size_t maxColours);

// The colour an RGB5A3 word stands for, 8 bits a channel.
[[nodiscard]] Rgba DecodeRGB5A3(std::uint16_t word);

}  // namespace Tools
