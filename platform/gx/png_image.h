// Pictures of frames as PNG files (8-bit RGBA), and the comparison of two pictures within a tolerance.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gx/rasteriser.h"

namespace Host {

// False (with a message on standard error) when the file cannot be written.
bool WritePng(const std::string& path, const GXPicture& picture);
// The bytes of the picture's PNG file, compressed for speed over size; false for an empty picture.
bool EncodePng(const GXPicture& picture, std::vector<std::uint8_t>& png);
// False when the file is missing or not a PNG; any PNG is read as 8-bit RGBA.
bool ReadPng(const std::string& path, GXPicture& picture);

struct PictureDifference {
    std::uint32_t pixels = 0;   // pixels with a channel further apart than the tolerance
    std::uint32_t largest = 0;  // the largest channel difference
    GXPicture map;              // white where pixels differ beyond the tolerance, else a dim copy of the actual
};
// Pictures of different sizes differ at every pixel of the larger one.
[[nodiscard]] PictureDifference ComparePictures(const GXPicture& expected, const GXPicture& actual,
                                                std::uint32_t tolerance);

}  // namespace Host
