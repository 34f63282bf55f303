// Writes our own 24-bit uncompressed BMP pictures: the 54-byte header, then rows bottom-up of blue,
// green and red bytes, each row padded to four bytes.
#pragma once
#include <cstdint>
#include <vector>

namespace Tools {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

// pixels holds width x height colours, top row first.
[[nodiscard]] std::vector<std::uint8_t> WriteBmp24(int width, int height, const std::vector<Rgb>& pixels);

// The ban icon of the home-menu controller: 56 x 56, a light disc with a dark bar on black.
[[nodiscard]] std::vector<std::uint8_t> BanIconBmp();

}  // namespace Tools
