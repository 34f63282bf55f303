/*
 * Keeps a picture as a flat RGBA byte buffer and draws shapes given as functions of their own
 * coordinates. Fill and FillSmooth follow one path: Bounds turns the shape's box into a clamped
 * pixel range, ToLocal takes sample points back into shape coordinates, the coverage function
 * judges them there, and Blend lays the colour over the stored pixel. Set overwrites a pixel
 * instead. Transpose and Resize rebuild the buffer and change the dimensions, so later drawing
 * works in the new size.
 */
#include "tools/art/art_canvas.h"

#include <algorithm>
#include <cmath>

namespace Art {

// Takes the axes from exact unit vectors, so no sine or cosine rounding creeps in, then solves for
// the origin that maps (cx, cy) to itself. One quarter about (10, 20) gives across (0, 1), down
// (-1, 0) and origin (30, 10); ToCanvas(10, 20) is then (30 - 20, 10 + 10), the centre again.
Placement Placement::Turned(float cx, float cy, int quarters) {
    static constexpr std::array<std::array<float, 2>, 4> kAcross{{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
    // The second modulo brings negative counts into the table's range: -1 becomes (-1 + 4) % 4 =
    // 3.
    const int q = ((quarters % 4) + 4) % 4;
    Placement p;
    p.across = kAcross[static_cast<std::size_t>(q)];
    p.down = {-p.across[1], p.across[0]};
    // The centre stays where it is.
    p.origin = {cx - (p.across[0] * cx + p.down[0] * cy), cy - (p.across[1] * cx + p.down[1] * cy)};
    return p;
}

// Inverts ToCanvas with two dot products. This holds only while the axes are orthonormal; a scaled
// or skewed placement would need a real matrix inverse.
std::array<float, 2> Placement::ToLocal(float x, float y) const {
    const float dx = x - origin[0];
    const float dy = y - origin[1];
    return {dx * across[0] + dy * across[1], dx * down[0] + dy * down[1]};
}

std::array<float, 2> Placement::ToCanvas(float u, float v) const {
    return {origin[0] + u * across[0] + v * down[0], origin[1] + u * across[1] + v * down[1]};
}

Canvas::Canvas(std::uint32_t width, std::uint32_t height, Colour fill)
    : mWidth(width), mHeight(height), mPixels(std::size_t{width} * height * 4) {
    for (std::size_t i = 0; i < mPixels.size(); i += 4) {
        mPixels[i] = fill.r;
        mPixels[i + 1] = fill.g;
        mPixels[i + 2] = fill.b;
        mPixels[i + 3] = fill.a;
    }
}

// The indices are not checked: x must be below the width and y below the height.
Colour Canvas::At(std::uint32_t x, std::uint32_t y) const {
    const std::uint8_t* p = &mPixels[(std::size_t{y} * mWidth + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Canvas::Set(std::uint32_t x, std::uint32_t y, Colour c) {
    std::uint8_t* p = &mPixels[(std::size_t{y} * mWidth + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// Source-over blending with colours not premultiplied by alpha. Opaque white at coverage 0.5 over
// opaque black gives sa 0.5, oa 1 and a level of 127.5, stored as 128. Over a clear pixel da is 0,
// so the colour goes in undimmed and only the alpha is halved.
void Canvas::Blend(std::uint32_t x, std::uint32_t y, Colour c, float coverage) {
    const float sa = std::clamp(coverage, 0.0f, 1.0f) * static_cast<float>(c.a) / 255.0f;
    // Leaving here also keeps oa above zero for the division in mix.
    if (sa <= 0.0f) {
        return;
    }
    std::uint8_t* p = &mPixels[(std::size_t{y} * mWidth + x) * 4];
    const float da = static_cast<float>(p[3]) / 255.0f;
    const float oa = sa + da * (1.0f - sa);
    const auto mix = [&](std::uint8_t s, std::uint8_t d) {
        const float v = (static_cast<float>(s) * sa + static_cast<float>(d) * da * (1.0f - sa)) / oa;
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
    };
    p[0] = mix(c.r, p[0]);
    p[1] = mix(c.g, p[1]);
    p[2] = mix(c.b, p[2]);
    p[3] = static_cast<std::uint8_t>(std::lround(oa * 255.0f));
}

// Projects the four corners because a turn changes which of them is smallest. Floor and ceil widen
// the box to whole pixels, so 2.3 to 5.1 becomes 2 to 6, end excluded. A box wholly off the canvas
// clamps to equal ends, and the callers' loops do nothing.
void Canvas::Bounds(const Placement& place, float u0, float v0, float u1, float v1, std::int64_t& x0, std::int64_t& y0,
                    std::int64_t& x1, std::int64_t& y1) const {
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const auto& [u, v] : {std::array<float, 2>{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}}) {
        const auto c = place.ToCanvas(u, v);
        minX = std::min(minX, c[0]);
        maxX = std::max(maxX, c[0]);
        minY = std::min(minY, c[1]);
        maxY = std::max(maxY, c[1]);
    }
    x0 = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(minX)), 0, mWidth);
    y0 = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(minY)), 0, mHeight);
    x1 = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(maxX)), 0, mWidth);
    y1 = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(maxY)), 0, mHeight);
}

// Counts how many of 16 sample points lie inside, so 8 hits blend at coverage 0.5. The colour is
// asked for once, at the pixel's centre, which may lie just outside the shape; `shade` must cope
// with that.
void Canvas::Fill(const Placement& place, float u0, float v0, float u1, float v1, const Coverage& inside,
                  const std::function<Colour(float u, float v)>& shade) {
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Bounds(place, u0, v0, u1, v1, x0, y0, x1, y1);
    constexpr int kSamples = 4;
    for (std::int64_t y = y0; y < y1; ++y) {
        for (std::int64_t x = x0; x < x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const auto l = place.ToLocal(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples,
                                                 static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples);
                    hits += inside(l[0], l[1]) > 0.5f ? 1 : 0;
                }
            }
            if (hits > 0) {
                const auto centre = place.ToLocal(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                Blend(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), shade(centre[0], centre[1]),
                      static_cast<float>(hits) / (kSamples * kSamples));
            }
        }
    }
}

void Canvas::FillSmooth(const Placement& place, float u0, float v0, float u1, float v1, const Coverage& amount,
                        Colour colour) {
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Bounds(place, u0, v0, u1, v1, x0, y0, x1, y1);
    for (std::int64_t y = y0; y < y1; ++y) {
        for (std::int64_t x = x0; x < x1; ++x) {
            const auto l = place.ToLocal(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            const float a = amount(l[0], l[1]);
            if (a > 0.0f) {
                Blend(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), colour, a);
            }
        }
    }
}

// Pixel (x, y) moves to (y, x). The new rows are mHeight long, so in a 4 x 2 picture pixel (2, 1)
// goes from index 6 to 2 * 2 + 1 = 5. The sides are swapped last because the loop needs the old
// ones.
void Canvas::Transpose() {
    std::vector<std::uint8_t> out(mPixels.size());
    for (std::uint32_t y = 0; y < mHeight; ++y) {
        for (std::uint32_t x = 0; x < mWidth; ++x) {
            std::copy_n(&mPixels[(std::size_t{y} * mWidth + x) * 4], 4, &out[(std::size_t{x} * mHeight + y) * 4]);
        }
    }
    mPixels = std::move(out);
    std::swap(mWidth, mHeight);
}

void Canvas::Resize(const std::uint32_t width, const std::uint32_t height) {
    // Bilinear, on colours weighted by their alpha so that a clear edge adds no dark fringe.
    std::vector<std::uint8_t> out(std::size_t{width} * height * 4);
    // Repeats the edge pixels for positions past the border, such as column -1 when enlarging.
    const auto texel = [this](std::int64_t x, std::int64_t y) {
        x = std::clamp<std::int64_t>(x, 0, mWidth - 1);
        y = std::clamp<std::int64_t>(y, 0, mHeight - 1);
        return &mPixels[(static_cast<std::size_t>(y) * mWidth + static_cast<std::size_t>(x)) * 4];
    };
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // The half-pixel shifts line up pixel centres: from 8 to 4 columns, column 0 reads at
            // 0.5 * 8 / 4 - 0.5 = 0.5, midway between source columns 0 and 1.
            const float u =
                (static_cast<float>(x) + 0.5f) * static_cast<float>(mWidth) / static_cast<float>(width) - 0.5f;
            const float v =
                (static_cast<float>(y) + 0.5f) * static_cast<float>(mHeight) / static_cast<float>(height) - 0.5f;
            const auto x0 = static_cast<std::int64_t>(std::floor(u));
            const auto y0 = static_cast<std::int64_t>(std::floor(v));
            const float fx = u - static_cast<float>(x0);
            const float fy = v - static_cast<float>(y0);
            float sum[4] = {};
            const std::uint8_t* corners[4] = {texel(x0, y0), texel(x0 + 1, y0), texel(x0, y0 + 1),
                                              texel(x0 + 1, y0 + 1)};
            const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            for (int k = 0; k < 4; ++k) {
                const float a = static_cast<float>(corners[k][3]) * weights[k];
                for (int c = 0; c < 3; ++c) {
                    sum[c] += static_cast<float>(corners[k][c]) * a;
                }
                sum[3] += a;
            }
            std::uint8_t* to = &out[(std::size_t{y} * width + x) * 4];
            for (int c = 0; c < 3; ++c) {
                // Dividing by the summed alpha undoes the weighting: half opaque red and half
                // clear gives full red at alpha 128. Where all four texels are clear there is
                // nothing to divide by, and the colour becomes black.
                to[c] =
                    sum[3] > 0 ? static_cast<std::uint8_t>(std::lround(std::clamp(sum[c] / sum[3], 0.0f, 255.0f))) : 0;
            }
            to[3] = static_cast<std::uint8_t>(std::lround(std::clamp(sum[3], 0.0f, 255.0f)));
        }
    }
    mPixels = std::move(out);
    mWidth = width;
    mHeight = height;
}

}  // namespace Art
