// The rasteriser's memory: textures and palettes it reads, copies from the frame buffer into texture
// memory and to the display, and the refusal of commands whose bytes lie outside that memory.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/gx/gx_display.h"
#include "platform/gx/gx_draw.h"
#include "platform/gx/rasteriser.h"
#include "platform/os/os_address_space.h"

namespace Host {

namespace {

constexpr std::uint32_t kMaxTextureSide = 1024;
constexpr std::uint32_t kMaxTlutEntries = 16384;

[[nodiscard]] const std::uint8_t* CopyPointer(std::uint32_t low, std::uint32_t high) {
    return reinterpret_cast<const std::uint8_t*>(
        static_cast<std::uintptr_t>(static_cast<std::uint64_t>(high) << 32 | low));
}

[[nodiscard]] bool IsDepthFormat(std::uint32_t format) {
    return format == GX_TF_Z8 || format == GX_TF_Z16 || format == GX_TF_Z24X8;
}

[[nodiscard]] bool IsMipFilter(std::uint32_t filter) {
    return filter >= GX_NEAR_MIP_NEAR && filter <= GX_LIN_MIP_LIN;
}

// One channel through the vertical filter's three lines: taps 0 and 1 weigh the line above, 2 to 4 the
// line itself, 5 and 6 the line below, in 64ths.
[[nodiscard]] std::uint8_t Filter(const std::array<std::uint32_t, 7>& taps, std::uint32_t above, std::uint32_t at,
                                  std::uint32_t below) {
    const std::uint32_t sum =
        (taps[0] + taps[1]) * above + (taps[2] + taps[3] + taps[4]) * at + (taps[5] + taps[6]) * below;
    return static_cast<std::uint8_t>(std::min<std::uint32_t>((sum + 32) >> 6, 255));
}

[[nodiscard]] bool PlainTaps(const std::array<std::uint32_t, 7>& taps) {
    return taps[0] + taps[1] == 0 && taps[5] + taps[6] == 0 && taps[2] + taps[3] + taps[4] == 64;
}

}  // namespace

std::vector<GXRasteriser::MemoryRange> GXRasteriser::ConsoleMemory() {
    return {MemoryRange{reinterpret_cast<const std::uint8_t*>(AddressSpace::Base()), kRegionSize}};
}

bool GXRasteriser::InMemory(const void* p, std::size_t size) const {
    if (p == nullptr) {
        return false;
    }
    if (!mLimited) {
        return true;
    }
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    return std::any_of(mMemory.begin(), mMemory.end(), [at, size](const MemoryRange& m) {
        const auto base = reinterpret_cast<std::uintptr_t>(m.base);
        return at >= base && at - base <= m.size && size <= m.size - (at - base);
    });
}

void GXRasteriser::Refuse(const char* call, const char* why) const {
    ++mRefused;
    std::string key = std::string("refused ") + call;
    if (std::find(mNamed.begin(), mNamed.end(), key) == mNamed.end()) {
        std::fprintf(stderr, "gx: %s refused: %s (command dropped; later ones are only counted)\n", call, why);
        mNamed.push_back(std::move(key));
    }
}

void GXRasteriser::Unmodelled(const char* call, std::uint32_t mode) const {
    std::string key = std::string(call) + " " + std::to_string(mode);
    if (std::find(mNamed.begin(), mNamed.end(), key) == mNamed.end()) {
        std::fprintf(stderr, "gx: %s mode %u is not modelled by the host\n", call, mode);
        mNamed.push_back(std::move(key));
    }
}

void GXRasteriser::LoadTexture(const std::vector<std::uint32_t>& a) {
    Texture& slot = mTextures[a[0] & 7u];
    Texture tex{CopyPointer(a[1], a[2]), a[3], a[4], a[5], a[6], a[7], a[8]};
    if (a.size() >= 15) {
        tex.minFilter = a[9];
        tex.magFilter = a[10];
        tex.minLod = std::bit_cast<float>(a[11]);
        tex.maxLod = std::bit_cast<float>(a[12]);
        tex.lodBias = std::bit_cast<float>(a[13]);
        if (!std::isfinite(tex.minLod) || !std::isfinite(tex.maxLod) || !std::isfinite(tex.lodBias)) {
            tex.minLod = tex.maxLod = tex.lodBias = 0.0f;
        }
    }
    if (tex.wrapS > GX_MIRROR || tex.wrapT > GX_MIRROR) {
        Unmodelled("GXInitTexObj wrap", std::max(tex.wrapS, tex.wrapT));
    }
    if (tex.minFilter > GX_LIN_MIP_LIN || tex.magFilter > GX_LINEAR) {
        Unmodelled("GXInitTexObjLOD filter", std::max(tex.minFilter, tex.magFilter));
    }
    if (tex.image == nullptr) {
        slot = tex;  // an empty map reads as transparent black
        return;
    }
    if (tex.width == 0 || tex.height == 0 || tex.width > kMaxTextureSide || tex.height > kMaxTextureSide) {
        Refuse("GXLoadTexObj", "size outside 1 to 1024");
        slot = Texture{};
        return;
    }
    if (!GXDecodes(tex.format)) {
        Unmodelled("GXLoadTexObj format", tex.format);
        Refuse("GXLoadTexObj", "format the host does not read");
        slot = Texture{};
        return;
    }
    // Mip-map levels follow the base image, each half the one before.
    std::size_t bytes = GXTiledSize(tex.format, tex.width, tex.height);
    if (IsMipFilter(tex.minFilter)) {
        const auto wanted = static_cast<std::uint32_t>(std::clamp(tex.maxLod, 0.0f, 10.0f));
        std::uint32_t w = tex.width, h = tex.height;
        while (tex.levels <= wanted && (w > 1 || h > 1)) {
            w = std::max(w / 2, 1u);
            h = std::max(h / 2, 1u);
            bytes += GXTiledSize(tex.format, w, h);
            ++tex.levels;
        }
    }
    if (!InMemory(tex.image, bytes)) {
        Refuse("GXLoadTexObj", "image outside memory");
        slot = Texture{};
        return;
    }
    slot = tex;
}

void GXRasteriser::LoadTlut(const std::vector<std::uint32_t>& a) {
    Tlut tlut{CopyPointer(a[1], a[2]), a[3], a[4]};
    if (tlut.entries != nullptr && (tlut.count > kMaxTlutEntries || tlut.format > GX_TL_RGB5A3 ||
                                    !InMemory(tlut.entries, static_cast<std::size_t>(tlut.count) * 2))) {
        Refuse("GXLoadTlut", "palette outside memory or of an unknown format");
        tlut = Tlut{};
    }
    mTluts[a[0] & 15u] = tlut;
}

void GXRasteriser::CopyTex(std::uint8_t* dest, bool clear) {
    DrawPending();
    const auto& r = mTexCopySrc;
    const std::uint32_t dw = mTexCopyDst[0], dh = mTexCopyDst[1], format = mTexCopyDst[2];
    const bool halve = mTexCopyDst[3] != 0;
    const std::uint64_t right = static_cast<std::uint64_t>(r[0]) + r[2];
    const std::uint64_t bottom = static_cast<std::uint64_t>(r[1]) + r[3];
    if (r[2] == 0 || r[3] == 0 || right > mColour.width || bottom > mColour.height) {
        Refuse("GXCopyTex", "source rectangle outside the frame buffer");
        return;
    }
    if (dw == 0 || dh == 0 || dw > kMaxTextureSide || dh > kMaxTextureSide) {
        Refuse("GXCopyTex", "destination size outside 1 to 1024");
        return;
    }
    if (!GXDecodes(format) || format == GX_TF_C4 || format == GX_TF_C8 || format == GX_TF_C14X2) {
        Unmodelled("GXCopyTex format", format);
        Refuse("GXCopyTex", "format the host does not write");
        return;
    }
    // Rows of the destination are dw texels long; the copy writes as many of them as it has lines.
    const std::uint32_t step = halve ? 2 : 1;
    const std::uint32_t w = std::min(r[2] / step, dw), h = std::min(r[3] / step, dh);
    if (!InMemory(dest, GXTiledSize(format, dw, std::max(h, 1u)))) {
        Refuse("GXCopyTex", "destination outside memory");
        return;
    }
    const bool depth = IsDepthFormat(format);
    const bool plain = PlainTaps(mVFilter);
    // A source texel: the depth's bytes from the top down, or the colour through the vertical filter.
    const auto source = [&](std::uint32_t x, std::uint32_t y) -> GXRgba {
        if (depth) {
            const std::uint32_t z = mDepth[static_cast<std::size_t>(y) * mColour.width + x];
            return {static_cast<std::uint8_t>(z >> 16), static_cast<std::uint8_t>(z >> 8), static_cast<std::uint8_t>(z),
                    255};
        }
        const GXRgba at = mColour.At(x, y);
        if (plain) {
            return at;
        }
        const GXRgba above = mColour.At(x, std::max(y, r[1] + 1) - 1);
        const GXRgba below = mColour.At(x, std::min(y + 1, r[1] + r[3] - 1));
        return {Filter(mVFilter, above.r, at.r, below.r), Filter(mVFilter, above.g, at.g, below.g),
                Filter(mVFilter, above.b, at.b, below.b), at.a};
    };
    // Rows of the destination on the drawing threads: a texel's bytes are its own, and the texels that share
    // a byte lie in one row.
    ForEachBand([&](GXBand band) {
        std::vector<GXRgba> line(w);
        for (std::uint32_t y = 0; y < h; ++y) {
            if (!band.Holds(y)) {
                continue;
            }
            for (std::uint32_t x = 0; x < w; ++x) {
                const std::uint32_t sx = r[0] + x * step, sy = r[1] + y * step;
                GXRgba c = source(sx, sy);
                if (halve) {  // the box filter: the mean of two by two texels
                    const GXRgba b = source(sx + 1, sy), d = source(sx, sy + 1), e = source(sx + 1, sy + 1);
                    const auto mean = [](std::uint32_t p, std::uint32_t q, std::uint32_t s, std::uint32_t t) {
                        return static_cast<std::uint8_t>((p + q + s + t + 2) / 4);
                    };
                    c = {mean(c.r, b.r, d.r, e.r), mean(c.g, b.g, d.g, e.g), mean(c.b, b.b, d.b, e.b),
                         mean(c.a, b.a, d.a, e.a)};
                }
                line[x] = c;
            }
            static_cast<void>(GXWriteRow(format, dest, dw, y, line.data(), w));
        }
    });
    // Textures decoded from the bytes written are compared with them again before their next use.
    const auto from = reinterpret_cast<std::uintptr_t>(dest);
    const std::uintptr_t to = from + GXTiledSize(format, dw, std::max(h, 1u));
    for (const auto& decoded : mDecoded) {
        const auto image = reinterpret_cast<std::uintptr_t>(decoded->image);
        if (image < to && from < image + decoded->imageBytes.size()) {
            decoded->checked = 0;
        }
    }
    if (clear) {
        ClearRect(mTexCopySrc);
    }
}

void GXRasteriser::CopyDisp(bool clear) {
    DrawPending();
    ++mEpoch;  // a new frame: the program may have written texture memory since the last
    const auto& r = mDispCopySrc;
    const std::uint32_t x0 = std::min(r[0], mColour.width), y0 = std::min(r[1], mColour.height);
    mDisplay.width = std::min(r[2], mColour.width - x0);
    const std::uint32_t lines = std::min(r[3], mColour.height - y0);
    // The scaler stretches the copied lines to the display's; a scale that is not a number or would
    // leave the picture outside the video interface's 1 to 1024 lines keeps the lines as they are.
    const float scaled = std::floor(static_cast<float>(lines) * mYScale);
    const bool scaling = std::isfinite(scaled) && scaled >= 1.0f && scaled <= 1024.0f;
    mDisplay.height = scaling ? static_cast<std::uint32_t>(scaled) : lines;
    mDisplay.rgba.assign(static_cast<std::size_t>(mDisplay.width) * mDisplay.height * 4, 0);
    const bool plain = PlainTaps(mVFilter);
    // Gamma 1.0 keeps the colours; 1.7 and 2.2 lift them as the video encoder's table does.
    std::array<std::uint8_t, 256> gamma{};
    const float exponent = mGamma == 1 ? 1.0f / 1.7f : mGamma == 2 ? 1.0f / 2.2f : 1.0f;
    if (mGamma > 2) {
        Unmodelled("GXSetDispCopyGamma", mGamma);
    }
    for (std::uint32_t i = 0; i < 256; ++i) {
        gamma[i] = static_cast<std::uint8_t>(std::lround(255.0f * std::pow(static_cast<float>(i) / 255.0f, exponent)));
    }
    for (std::uint32_t y = 0; y < mDisplay.height; ++y) {
        const std::uint32_t line =
            mDisplay.height == lines
                ? y
                : std::min(lines - 1, static_cast<std::uint32_t>((static_cast<float>(y) + 0.5f) / mYScale));
        const std::uint32_t sy = y0 + line;
        const std::uint32_t above = line == 0 ? sy : sy - 1;  // the filter clamps at the top and bottom
        const std::uint32_t below = line + 1 == lines ? sy : sy + 1;
        for (std::uint32_t x = 0; x < mDisplay.width; ++x) {
            const std::uint32_t sx = x0 + x;
            const GXRgba at = mColour.At(sx, sy);
            GXRgba c = at;
            if (!plain) {
                const GXRgba u = mColour.At(sx, above), d = mColour.At(sx, below);
                c = {Filter(mVFilter, u.r, at.r, d.r), Filter(mVFilter, u.g, at.g, d.g),
                     Filter(mVFilter, u.b, at.b, d.b), at.a};
            }
            std::uint8_t* out = &mDisplay.rgba[(static_cast<std::size_t>(y) * mDisplay.width + x) * 4];
            out[0] = gamma[c.r];
            out[1] = gamma[c.g];
            out[2] = gamma[c.b];
            out[3] = c.a;
        }
    }
    if (clear) {
        ClearRect(mDispCopySrc);
    }
}

void GXRasteriser::ClearRect(const std::array<std::uint32_t, 4>& r) {
    const std::uint32_t x0 = std::min(r[0], mColour.width), y0 = std::min(r[1], mColour.height);
    const std::uint32_t x1 = x0 + std::min(r[2], mColour.width - x0);
    const std::uint32_t y1 = y0 + std::min(r[3], mColour.height - y0);
    if (x0 == x1 || y0 == y1) {
        return;
    }
    // One row of the colour, copied to every row.
    std::vector<std::uint8_t> line(static_cast<std::size_t>(x1 - x0) * 4);
    for (std::size_t at = 0; at < line.size(); at += 4) {
        std::memcpy(&line[at], &mClearColour, 4);
    }
    ForEachBand([&](GXBand band) {
        for (std::uint32_t y = y0; y < y1; ++y) {
            if (!band.Holds(y)) {
                continue;
            }
            const std::size_t first = static_cast<std::size_t>(y) * mColour.width + x0;
            std::memcpy(&mColour.rgba[first * 4], line.data(), line.size());
            std::fill_n(mDepth.begin() + static_cast<std::ptrdiff_t>(first), x1 - x0, mClearZ);
        }
    });
}

}  // namespace Host
