// Texture sampling: the level of detail of a triangle, nearest and bilinear filters, mip-map levels and
// the wrap modes.
#include <algorithm>
#include <cmath>

#include "platform/gx/gx_draw.h"
#include "platform/gx/rasteriser.h"

namespace Host {

namespace {

// A texel index inside [0, size) for the wrap mode.
[[nodiscard]] std::uint32_t WrapIndex(std::int64_t i, std::uint32_t size, std::uint32_t mode) {
    const auto n = static_cast<std::int64_t>(size);
    switch (mode) {
        case GX_REPEAT:
            return static_cast<std::uint32_t>(((i % n) + n) % n);
        case GX_MIRROR: {
            const std::int64_t period = ((i % (2 * n)) + 2 * n) % (2 * n);
            return static_cast<std::uint32_t>(period < n ? period : 2 * n - 1 - period);
        }
        default:
            return static_cast<std::uint32_t>(std::clamp<std::int64_t>(i, 0, n - 1));
    }
}

// Far coordinates lose precision anyway: keep texel positions where a 64-bit index holds them.
[[nodiscard]] float Bounded(float v) {
    return std::isfinite(v) ? std::clamp(v, -1.0e9f, 1.0e9f) : 0.0f;
}

[[nodiscard]] std::uint8_t Mix(std::uint32_t p, std::uint32_t q, std::uint32_t w) {  // w in 256ths of q
    return static_cast<std::uint8_t>((p * (256 - w) + q * w + 128) >> 8);
}

[[nodiscard]] GXRgba MixRgba(GXRgba p, GXRgba q, std::uint32_t w) {
    return {Mix(p.r, q.r, w), Mix(p.g, q.g, w), Mix(p.b, q.b, w), Mix(p.a, q.a, w)};
}

[[nodiscard]] bool LinearBase(std::uint32_t filter) {
    return filter == GX_LINEAR || filter == GX_LIN_MIP_NEAR || filter == GX_LIN_MIP_LIN;
}

}  // namespace

void GXRasteriser::TriangleLod(const float (&x)[3], const float (&y)[3], const Coords (&coords)[3]) {
    const float pixels = std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]));
    std::array<float, 8> lod{};
    for (std::uint32_t n = 0; n < mNumStages; ++n) {
        const Stage& st = mStages[n];
        if (st.map >= mTextures.size()) {
            continue;
        }
        const Texture& tex = mTextures[st.map];
        const std::uint32_t c = st.coord < kTexCoords ? st.coord : 0;
        const auto w = static_cast<float>(tex.width), h = static_cast<float>(tex.height);
        const float du1 = (coords[1][c][0] - coords[0][c][0]) * w, dv1 = (coords[1][c][1] - coords[0][c][1]) * h;
        const float du2 = (coords[2][c][0] - coords[0][c][0]) * w, dv2 = (coords[2][c][1] - coords[0][c][1]) * h;
        const float texels = std::fabs(du1 * dv2 - dv1 * du2);
        float l = pixels > 0.0f && texels > 0.0f ? 0.5f * std::log2(texels / pixels) : 0.0f;
        if (!std::isfinite(l)) {
            l = 0.0f;
        }
        lod[st.map] = l + tex.lodBias;
    }
    mLod = lod;
}

GXRgba GXRasteriser::Texel(const Texture& tex, const std::uint8_t* image, std::uint32_t width, std::uint32_t height,
                           std::int64_t x, std::int64_t y) const {
    GXPaletteView palette;
    if (tex.tlut < mTluts.size()) {
        palette = {mTluts[tex.tlut].entries, mTluts[tex.tlut].format, mTluts[tex.tlut].count};
    }
    return GXReadTexel(tex.format, image, width, WrapIndex(x, width, tex.wrapS), WrapIndex(y, height, tex.wrapT),
                       palette);
}

GXRgba GXRasteriser::SampleLevel(const Texture& tex, std::uint32_t level, bool linear, float s, float t) const {
    const std::uint8_t* image = tex.image;
    std::uint32_t w = tex.width, h = tex.height;
    for (std::uint32_t l = 0; l < level; ++l) {
        image += GXTiledSize(tex.format, w, h);
        w = std::max(w / 2, 1u);
        h = std::max(h / 2, 1u);
    }
    const float u = Bounded(s * static_cast<float>(w)), v = Bounded(t * static_cast<float>(h));
    if (!linear) {
        return Texel(tex, image, w, h, static_cast<std::int64_t>(std::floor(u)),
                     static_cast<std::int64_t>(std::floor(v)));
    }
    const float u0 = std::floor(u - 0.5f), v0 = std::floor(v - 0.5f);
    const auto fx = static_cast<std::uint32_t>((u - 0.5f - u0) * 256.0f);
    const auto fy = static_cast<std::uint32_t>((v - 0.5f - v0) * 256.0f);
    const auto x = static_cast<std::int64_t>(u0), y = static_cast<std::int64_t>(v0);
    const GXRgba top = MixRgba(Texel(tex, image, w, h, x, y), Texel(tex, image, w, h, x + 1, y), fx);
    const GXRgba bottom = MixRgba(Texel(tex, image, w, h, x, y + 1), Texel(tex, image, w, h, x + 1, y + 1), fx);
    return MixRgba(top, bottom, fy);
}

GXRgba GXRasteriser::Sample(std::uint32_t map, float s, float t, float lod) const {
    if (map >= mTextures.size()) {
        return {0, 0, 0, 0};
    }
    const Texture& tex = mTextures[map];
    if (tex.image == nullptr || tex.width == 0 || tex.height == 0) {
        return {0, 0, 0, 0};
    }
    if (lod <= 0.0f || tex.levels <= 1) {
        return SampleLevel(tex, 0, LinearBase(lod <= 0.0f ? tex.magFilter : tex.minFilter), s, t);
    }
    const float top = std::min(tex.maxLod, static_cast<float>(tex.levels - 1));
    const float at = std::clamp(lod, std::max(tex.minLod, 0.0f), std::max(top, 0.0f));
    const bool linear = LinearBase(tex.minFilter);
    if (tex.minFilter == GX_NEAR_MIP_LIN || tex.minFilter == GX_LIN_MIP_LIN) {
        const auto lower = static_cast<std::uint32_t>(std::floor(at));
        const std::uint32_t upper = std::min(lower + 1, tex.levels - 1);
        const auto w = static_cast<std::uint32_t>((at - std::floor(at)) * 256.0f);
        return MixRgba(SampleLevel(tex, lower, linear, s, t), SampleLevel(tex, upper, linear, s, t), w);
    }
    return SampleLevel(tex, static_cast<std::uint32_t>(std::lround(at)), linear, s, t);
}

}  // namespace Host
