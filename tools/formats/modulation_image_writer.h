// Writes the 32-bit uncompressed true-colour images that light modulators read: an 18-byte header, then
// the texels as blue, green, red, alpha, stored top row first or (the format's default) bottom row first.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/formats/texture_image_writer.h"

namespace Tools {

// pixels row by row from the top, width x height of them.
[[nodiscard]] std::vector<std::uint8_t> WriteModulationImage(const std::vector<Rgba>& pixels, std::uint16_t width,
                                                             std::uint16_t height, bool topDown);

}  // namespace Tools
