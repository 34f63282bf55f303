/*
 * Writes pixels, given top row first, as an uncompressed 32-bit TGA image: an 18-byte header with
 * little-endian sizes, then the rows in BGRA order.
 */
#include "tools/formats/modulation_image_writer.h"

namespace Tools {

std::vector<std::uint8_t> WriteModulationImage(const std::vector<Rgba>& pixels, std::uint16_t width,
                                               std::uint16_t height, bool topDown) {
    std::vector<std::uint8_t> out(18, 0);
    out[2] = 2;  // uncompressed true colour
    out[12] = static_cast<std::uint8_t>(width & 0xFF);
    out[13] = static_cast<std::uint8_t>(width >> 8);
    out[14] = static_cast<std::uint8_t>(height & 0xFF);
    out[15] = static_cast<std::uint8_t>(height >> 8);
    out[16] = 32;
    out[17] = static_cast<std::uint8_t>(8 | (topDown ? 0x20 : 0));  // 8 alpha bits
    out.reserve(out.size() + static_cast<std::size_t>(width) * height * 4);
    for (std::uint32_t r = 0; r < height; ++r) {
        // Without the top-down flag 0x20, TGA rows run from the bottom, so a height of 4 writes
        // row 3 first.
        const std::uint32_t row = topDown ? r : height - 1 - r;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(row) * width + x;
            // Pixels missing from a short list become clear.
            const Rgba p = i < pixels.size() ? pixels[i] : Rgba{0, 0, 0, 0};
            out.insert(out.end(), {p.b, p.g, p.r, p.a});
        }
    }
    return out;
}

}  // namespace Tools
