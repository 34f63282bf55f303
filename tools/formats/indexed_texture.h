// Colour-indexed "TGA" textures: a picture's colours reduced to a palette of 16 (4-bit indices, C4) or 256
// (8-bit, C8) RGB5A3 entries, for pictures of few colours that would take four or two times the room as
// RGB5A3 texels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/formats/ico_writer.h"

namespace Tools {

struct IndexedPicture {
    std::vector<std::uint16_t> palette;  // RGB5A3 words, `colours` of them (unused ones 0)
    std::vector<std::uint8_t> indices;   // one a pixel, row by row
};

// The picture through a palette of `colours` (16 or 256) entries: exact when it has no more distinct RGB5A3
// colours than that, else reduced by median cut, every pixel taking its nearest entry.
[[nodiscard]] IndexedPicture ReduceColours(const RgbaImage& image, std::uint32_t colours);

// The pixels the indexed picture shows, as 8-bit RGBA (to look at what the texture will hold).
[[nodiscard]] std::vector<std::uint8_t> IndexedPixels(const IndexedPicture& picture);

// A shape file of the C4 or C8 image and its RGB5A3 palette. Empty (with `error` set) for a palette size
// other than 16 or 256, or a side that is not a multiple of the format's 8 x 8 or 8 x 4 tiles from 8 to 1024.
[[nodiscard]] std::vector<std::uint8_t> EncodeIndexedTexture(const RgbaImage& image, std::uint32_t colours,
                                                             std::string& error);

}  // namespace Tools
