// What a draw can reach and what it overwrites whole: lets a frame nobody looks at go undrawn when the next
// frame paints over everything it drew before reading any of it.
#include <algorithm>
#include <cmath>

#include "platform/gx/gx_draw.h"
#include "platform/gx/rasteriser.h"
#include "platform/gx/texel_decode.h"

namespace Host {

namespace {

// Pixel centres this far inside a rectangle's edges are surely inside: the set-up's float operations
// differ from these by far less.
constexpr float kCoverMargin = 1.0f / 64;

// The pixels [first, last) whose centres lie inside (low, high) by the margin, clamped to [0, limit].
void CentresInside(float low, float high, std::uint32_t limit, std::uint32_t& first, std::uint32_t& last) {
    const float from = std::floor(low + kCoverMargin - 0.5f) + 1.0f;
    const float to = std::ceil(high - kCoverMargin - 0.5f);
    const auto bound = static_cast<float>(limit);
    first = static_cast<std::uint32_t>(std::clamp(from, 0.0f, bound));
    last = static_cast<std::uint32_t>(std::clamp(to, 0.0f, bound));
}

}  // namespace

GXArea GXArea::Joined(const GXArea& other) const {
    if (Empty()) {
        return other;
    }
    if (other.Empty()) {
        return *this;
    }
    return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1), std::max(y1, other.y1)};
}

GXArea GXRasteriser::DrawableArea() const {
    // The scissor box is on the screen; the frame buffer holds the screen less the box offset.
    const auto place = [](std::uint32_t at, std::int32_t offset, std::uint32_t limit) {
        return static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(std::int64_t{at} - offset, 0, static_cast<std::int64_t>(limit)));
    };
    const auto end = [&place](std::uint32_t at, std::uint32_t size, std::int32_t offset, std::uint32_t limit) {
        return place(static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{at} + size, 0xFFFFFFFFu)), offset,
                     limit);
    };
    return {place(mScissor[0], mScissorOffset[0], mColour.width), place(mScissor[1], mScissorOffset[1], mColour.height),
            end(mScissor[0], mScissor[2], mScissorOffset[0], mColour.width),
            end(mScissor[1], mScissor[3], mScissorOffset[1], mColour.height)};
}

std::size_t GXRasteriser::ImageBytes(const Texture& tex) {
    std::size_t bytes = 0;
    std::uint32_t w = tex.width, h = tex.height;
    for (std::uint32_t level = 0; level < tex.levels; ++level) {
        bytes += GXTiledSize(tex.format, w, h);
        w = std::max(w / 2, 1u);
        h = std::max(h / 2, 1u);
    }
    return bytes;
}

std::vector<GXRasteriser::SampledImage> GXRasteriser::SampledImages() const {
    std::vector<SampledImage> images;
    for (std::uint32_t n = 0; n < mNumStages && n < mStages.size(); ++n) {
        const std::uint32_t map = mStages[n].map;
        if (map >= mTextures.size() || mTextures[map].image == nullptr) {
            continue;
        }
        images.push_back({mTextures[map].image, ImageBytes(mTextures[map])});
    }
    return images;
}

std::size_t GXRasteriser::TexCopyBytes() const {
    const std::uint32_t step = mTexCopyDst[3] != 0 ? 2 : 1;
    const std::uint32_t lines = std::min(mTexCopySrc[3] / step, mTexCopyDst[1]);
    return GXTiledSize(mTexCopyDst[2], mTexCopyDst[0], std::max(lines, 1u));
}

GXArea GXRasteriser::OverwrittenBy(std::uint32_t primitive, const std::vector<std::array<float, 3>>& positions) const {
    // Every pixel must pass and write colour, alpha and depth, none of them read from the frame buffer.
    const bool depthWritten = mZMode[0] != 0 && mZMode[1] == GX_ALWAYS && mZMode[2] != 0;
    const bool replaces =
        mBlend[0] == GX_BM_NONE || (mBlend[0] == GX_BM_BLEND && mBlend[1] == GX_BL_ONE && mBlend[2] == GX_BL_ZERO) ||
        (mBlend[0] == GX_BM_LOGIC &&
         (mBlend[3] == 0 || mBlend[3] == 3 || mBlend[3] == 12 || mBlend[3] == 15));  // clear, copy, inverse copy, set
    if (primitive != GX_QUADS || positions.size() != 4 || mPerspective || !depthWritten || !replaces ||
        !mColourUpdate || !mAlphaUpdate) {
        return {};
    }
    for (std::uint32_t alpha = 0; alpha < 256; ++alpha) {
        if (!AlphaPasses(alpha)) {
            return {};
        }
    }
    const auto& m = mPosMtx[mCurrentMtx];
    std::array<std::array<float, 2>, 4> screen{};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& p = positions[i];
        float world[4] = {0, 0, 0, 1};
        for (int r = 0; r < 3; ++r) {
            world[r] = m[r * 4] * p[0] + m[r * 4 + 1] * p[1] + m[r * 4 + 2] * p[2] + m[r * 4 + 3];
        }
        float clip[3];
        for (int r = 0; r < 3; ++r) {
            clip[r] = mProjection[r][0] * world[0] + mProjection[r][1] * world[1] + mProjection[r][2] * world[2] +
                      mProjection[r][3] * world[3];
        }
        screen[i] = {mViewport[0] + mViewport[2] * (clip[0] + 1.0f) * 0.5f - static_cast<float>(mScissorOffset[0]),
                     mViewport[1] + mViewport[3] * (1.0f - clip[1]) * 0.5f - static_cast<float>(mScissorOffset[1])};
        const float depth = mViewport[4] + (mViewport[5] - mViewport[4]) * (clip[2] + 1.0f);
        if (!std::isfinite(screen[i][0]) || !std::isfinite(screen[i][1]) || !std::isfinite(depth)) {
            return {};
        }
    }
    const float turn = (screen[1][0] - screen[0][0]) * (screen[2][1] - screen[0][1]) -
                       (screen[1][1] - screen[0][1]) * (screen[2][0] - screen[0][0]);
    if (Culled(turn, false)) {
        return {};
    }
    // Corners in turn round an upright rectangle: each side keeps x or y, the sides alternating, so the
    // quad's two triangles fill it.
    const bool firstKeepsX = screen[0][0] == screen[1][0];
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& a = screen[i];
        const auto& b = screen[(i + 1) % 4];
        const bool keepsX = (i % 2 == 0) == firstKeepsX;
        if (keepsX ? a[0] != b[0] : a[1] != b[1]) {
            return {};
        }
    }
    const auto [minX, maxX] = std::minmax({screen[0][0], screen[1][0], screen[2][0], screen[3][0]});
    const auto [minY, maxY] = std::minmax({screen[0][1], screen[1][1], screen[2][1], screen[3][1]});
    GXArea area;
    CentresInside(minX, maxX, mColour.width, area.x0, area.x1);
    CentresInside(minY, maxY, mColour.height, area.y0, area.y1);
    const GXArea drawable = DrawableArea();
    area = {std::max(area.x0, drawable.x0), std::max(area.y0, drawable.y0), std::min(area.x1, drawable.x1),
            std::min(area.y1, drawable.y1)};
    return area.Empty() ? GXArea{} : area;
}

}  // namespace Host
