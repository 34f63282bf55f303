// The picture our art sources draw on: 8-bit RGBA pixels, shapes blended over them with anti-aliased
// edges, in the source's coordinates through a placement that can turn and move them.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace Art {

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Where a shape's own coordinates (u, v) land on the canvas: origin + u * across + v * down.
struct Placement {
    std::array<float, 2> origin{0, 0};
    std::array<float, 2> across{1, 0};
    std::array<float, 2> down{0, 1};

    // A quarter turn count (clockwise) about a centre.
    [[nodiscard]] static Placement Turned(float cx, float cy, int quarters);
    // The shape coordinates of a canvas point; across and down are orthonormal.
    [[nodiscard]] std::array<float, 2> ToLocal(float x, float y) const;
    [[nodiscard]] std::array<float, 2> ToCanvas(float u, float v) const;
};

// How much of a shape covers a point of its own coordinates: 0 outside, 1 inside, between at edges a
// shape blends itself (text).
using Coverage = std::function<float(float u, float v)>;

class Canvas {
public:
    Canvas(std::uint32_t width, std::uint32_t height, Colour fill);

    [[nodiscard]] std::uint32_t Width() const { return mWidth; }
    [[nodiscard]] std::uint32_t Height() const { return mHeight; }
    [[nodiscard]] const std::vector<std::uint8_t>& Pixels() const { return mPixels; }  // RGBA, row by row
    [[nodiscard]] Colour At(std::uint32_t x, std::uint32_t y) const;
    // Replaces one pixel (pictures computed pixel by pixel, such as a movie's resampled board).
    void Set(std::uint32_t x, std::uint32_t y, Colour c);

    // Blends the shape within its own box [u0, u1) x [v0, v1), each pixel sampled 4 x 4 times for
    // smooth edges. `shade` gives the colour at a point (flat colours ignore it).
    void Fill(const Placement& place, float u0, float v0, float u1, float v1, const Coverage& inside,
              const std::function<Colour(float u, float v)>& shade);
    // Blends a coverage that is already smooth (text masks), sampled once a pixel.
    void FillSmooth(const Placement& place, float u0, float v0, float u1, float v1, const Coverage& amount,
                    Colour colour);
    // Swaps rows and columns (a texture whose model maps its u along the world's other axis).
    void Transpose();
    // Resamples the picture to another size (a picture drawn at the shape it shows in, stored at a size the
    // game reads).
    void Resize(std::uint32_t width, std::uint32_t height);
    // The colours of the palette the texture is stored with (16 or 256), or 0 for RGB5A3 texels.
    [[nodiscard]] std::uint32_t PaletteColours() const { return mPaletteColours; }
    void SetPaletteColours(std::uint32_t colours) { mPaletteColours = colours; }

private:
    void Blend(std::uint32_t x, std::uint32_t y, Colour c, float coverage);
    // The canvas pixels a shape box covers, clamped to the canvas.
    void Bounds(const Placement& place, float u0, float v0, float u1, float v1, std::int64_t& x0, std::int64_t& y0,
                std::int64_t& x1, std::int64_t& y1) const;

    std::uint32_t mWidth;
    std::uint32_t mHeight;
    std::vector<std::uint8_t> mPixels;
    std::uint32_t mPaletteColours = 0;
};

}  // namespace Art
