// Our VP6 key-frame (intra) coder: a picture in, a frame a VP6 decoder turns back into that picture (to
// within the quantizer's steps) out. Coefficients go through the boolean coder with the format's default
// models and scan; no model is updated, so every frame stands alone.
#pragma once
#include <cstdint>
#include <vector>

namespace Tools {

// Planes of 8-bit samples, top row first: Y of width x height, U and V of half that, rounded up.
struct YuvPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> y, u, v;

    [[nodiscard]] int ChromaWidth() const { return (width + 1) / 2; }
    [[nodiscard]] int ChromaHeight() const { return (height + 1) / 2; }
};

// RGBA pixels (row by row, top first) as the movie player's YUV: full-range BT.601 (Y 0 to 255, U and V
// about 128), chroma the mean of each 2 x 2.
[[nodiscard]] YuvPicture YuvFromRgba(const std::uint8_t* rgba, int width, int height);

inline constexpr int kVp6MaxPictureSide = 255 * 16;  // the header counts macroblocks in a byte
inline constexpr int kVp6DefaultQuantizer = 44;      // 0 coarsest to 63 finest

// A key frame of the picture; empty for a picture of no pixels, larger than the format holds or with
// planes of the wrong size, or for a quantizer outside 0 to 63.
[[nodiscard]] std::vector<std::uint8_t> Vp6KeyFrame(const YuvPicture& picture, int quantizer = kVp6DefaultQuantizer);

}  // namespace Tools
