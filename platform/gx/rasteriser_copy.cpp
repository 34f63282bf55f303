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

[[nodiscard]] bool PlainTaps(const std::array<std::uint32_t, 7>& taps) {
    return taps[0] + taps[1] == 0 && taps[5] + taps[6] == 0 && taps[2] + taps[3] + taps[4] == 64;
}

// A line of texels through the vertical filter's three lines: taps 0 and 1 weigh the line above, 2 to 4
// the line itself, 5 and 6 the line below, in 64ths. Alpha is the line's own.
void FilterLine(const std::array<std::uint32_t, 7>& taps, const std::uint8_t* above, const std::uint8_t* at,
                const std::uint8_t* below, std::uint32_t texels, std::uint8_t* out) {
    const std::uint32_t up = taps[0] + taps[1], mid = taps[2] + taps[3] + taps[4], down = taps[5] + taps[6];
    const std::size_t bytes = static_cast<std::size_t>(texels) * 4;
    std::size_t i = 0;
    if (up + mid + down <= 256) {  // then no sum of a byte's three weighed lines and the rounding carries past 16 bits
        // Four texels a step.
        using Bytes = std::uint8_t __attribute__((vector_size(16)));
        using Sums = std::uint16_t __attribute__((vector_size(32)));
        const Bytes alpha = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
        const auto weigh = [](const std::uint8_t* line, std::uint32_t weight) {
            Bytes b;
            std::memcpy(&b, line, sizeof b);
            return __builtin_convertvector(b, Sums) * static_cast<std::uint16_t>(weight);
        };
        for (; i + sizeof(Bytes) <= bytes; i += sizeof(Bytes)) {
            Sums sum = (weigh(above + i, up) + weigh(at + i, mid) + weigh(below + i, down) + 32) >> 6;
            sum = sum > 255 ? 255 : sum;
            Bytes own;
            std::memcpy(&own, at + i, sizeof own);
            const Bytes filtered = (__builtin_convertvector(sum, Bytes) & ~alpha) | (own & alpha);
            std::memcpy(out + i, &filtered, sizeof filtered);
        }
    }
    for (; i < bytes; ++i) {
        const std::uint32_t sum = up * above[i] + mid * at[i] + down * below[i];
        out[i] = i % 4 == 3 ? at[i] : static_cast<std::uint8_t>(std::min<std::uint32_t>((sum + 32) >> 6, 255));
    }
}

// The box filter of a halving copy: texel x of out is the mean of texels 2x and 2x + 1 of the lines top and
// bottom, channel by channel, rounded to nearest (halves up).
void HalveLines(const std::uint8_t* top, const std::uint8_t* bottom, std::uint32_t texels, GXRgba* out) {
    std::uint32_t x = 0;
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    using Sums = std::uint16_t __attribute__((vector_size(32)));
    using Halves = std::uint16_t __attribute__((vector_size(16)));
    using Means = std::uint8_t __attribute__((vector_size(8)));
    // Two texels of out a step: the channels of the even and the odd source texels side by side.
    const auto pairs = [](const std::uint8_t* line) {
        Bytes b;
        std::memcpy(&b, line, sizeof b);
        const Sums wide = __builtin_convertvector(b, Sums);
        return Halves(__builtin_shufflevector(wide, wide, 0, 1, 2, 3, 8, 9, 10, 11)) +
               Halves(__builtin_shufflevector(wide, wide, 4, 5, 6, 7, 12, 13, 14, 15));
    };
    for (; x + 2 <= texels; x += 2) {
        const std::size_t at = 8 * static_cast<std::size_t>(x);
        const Means mean = __builtin_convertvector((pairs(top + at) + pairs(bottom + at) + 2) >> 2, Means);
        std::memcpy(&out[x], &mean, sizeof mean);
    }
    for (; x < texels; ++x) {
        const std::uint8_t* a = top + 8 * static_cast<std::size_t>(x);
        const std::uint8_t* b = bottom + 8 * static_cast<std::size_t>(x);
        std::uint8_t mean[4];
        for (int c = 0; c < 4; ++c) {
            mean[c] = static_cast<std::uint8_t>((a[c] + a[c + 4] + b[c] + b[c + 4] + 2) >> 2);
        }
        std::memcpy(&out[x], mean, 4);
    }
}

// The video encoder's gamma tables for 1.0, 1.7 and 2.2: 1.0 keeps the colours, the others lift them.
[[nodiscard]] const std::array<std::uint8_t, 256>& GammaTable(std::uint32_t gamma) {
    static const auto tables = [] {
        std::array<std::array<std::uint8_t, 256>, 3> out{};
        const float exponents[3] = {1.0f, 1.0f / 1.7f, 1.0f / 2.2f};
        for (std::size_t g = 0; g < 3; ++g) {
            for (std::uint32_t i = 0; i < 256; ++i) {
                out[g][i] = static_cast<std::uint8_t>(
                    std::lround(255.0f * std::pow(static_cast<float>(i) / 255.0f, exponents[g])));
            }
        }
        return out;
    }();
    return tables[gamma <= 2 ? gamma : 0];
}

}  // namespace

std::vector<GXRasteriser::MemoryRange> GXRasteriser::ConsoleMemory() {
    return {MemoryRange{reinterpret_cast<const std::uint8_t*>(AddressSpace::Base()), kRegionSize}};
}

bool GXRasteriser::InMemory(const void* p, std::size_t size) const {
    if (p == nullptr) {
        return false;
    }
    return !mLimited || InRanges(mMemory, p, size);
}

bool GXRasteriser::InRanges(const std::vector<MemoryRange>& ranges, const void* p, std::size_t size) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    return std::any_of(ranges.begin(), ranges.end(), [at, size](const MemoryRange& m) {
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
    if (!mCopyPixels) {
        if (clear) {
            ClearRect(mTexCopySrc);
        }
        return;
    }
    const bool depth = IsDepthFormat(format);
    const bool plain = PlainTaps(mVFilter);
    const std::uint32_t texels = w * step;  // of each source line read
    // A source line from texel r[0] on: the depth's bytes from the top down, or the colour through the
    // vertical filter (read where it stands when the filter keeps it).
    const auto sourceLine = [&](std::uint32_t sy, std::uint8_t* scratch) -> const std::uint8_t* {
        const std::size_t first = static_cast<std::size_t>(sy) * mColour.width + r[0];
        if (depth) {
            for (std::uint32_t x = 0; x < texels; ++x) {
                const std::uint32_t z = mDepth[first + x];
                scratch[4 * x] = static_cast<std::uint8_t>(z >> 16);
                scratch[4 * x + 1] = static_cast<std::uint8_t>(z >> 8);
                scratch[4 * x + 2] = static_cast<std::uint8_t>(z);
                scratch[4 * x + 3] = 255;
            }
            return scratch;
        }
        const std::uint8_t* at = &mColour.rgba[first * 4];
        if (plain) {
            return at;
        }
        const std::size_t rowBytes = static_cast<std::size_t>(mColour.width) * 4;
        const std::uint8_t* above = sy > r[1] ? at - rowBytes : at;  // the filter clamps at the rectangle's edges
        const std::uint8_t* below = sy + 1 < r[1] + r[3] ? at + rowBytes : at;
        FilterLine(mVFilter, above, at, below, texels, scratch);
        return scratch;
    };
    // Where every block of source lines that a row of tiles reads (and the lines a row reads) lies in one group of
    // the frame buffer's rows, the drawing threads copy a group's rows as soon as they have drawn it, in the same
    // run: no draw still to be made reads the destination (they read the textures decoded when they were set
    // up, and no texture they hold takes the copy's texels).
    const bool inGroups = mThreadCount > 1 && (plain || depth) && r[1] % (4 * step) == 0;
    if (!inGroups) {
        DrawPending();
    }
    const std::vector<CopyPatch> patches = PatchesOf(dest, format, dw, w, h);
    const std::size_t tileRowBytes = static_cast<std::size_t>((dw + 3) / 4) * 64;
    // Rows [from, to) of the destination: a texel's bytes are its own, and the texels that share a byte lie in
    // one row (and the rows of a tile in one band).
    const auto copyRows = [&](std::uint32_t from, std::uint32_t to) {
        std::vector<GXRgba> line(w);
        std::vector<std::uint8_t> scratch(static_cast<std::size_t>(texels) * 8);
        for (std::uint32_t y = from; y < to; ++y) {
            const std::uint32_t sy = r[1] + y * step;
            const std::uint8_t* top = sourceLine(sy, scratch.data());
            if (!halve) {
                std::memcpy(line.data(), top, static_cast<std::size_t>(w) * 4);
            } else {  // the box filter: the mean of two by two texels
                const std::uint8_t* bottom = sourceLine(sy + 1, scratch.data() + static_cast<std::size_t>(texels) * 4);
                HalveLines(top, bottom, w, line.data());
            }
            static_cast<void>(GXWriteRow(format, dest, dw, y, line.data(), w));
            for (const CopyPatch& patch : patches) {
                GXDecodedTexture::Level& level = patch.texture->levels.front();
                std::memcpy(&level.texels[static_cast<std::size_t>(patch.y + y) * level.width + patch.x], line.data(),
                            static_cast<std::size_t>(w) * 4);
                if (y % 4 == 3) {  // a row of tiles written whole
                    const std::size_t at = static_cast<std::size_t>(y / 4) * tileRowBytes;
                    std::memcpy(patch.texture->imageBytes.data() + patch.offset + at, dest + at,
                                static_cast<std::size_t>(w / 4) * 64);
                }
            }
        }
    };
    if (inGroups) {
        // The rows whose source lines lie in the group of rows [top, bottom).
        const auto rowFrom = [&](std::uint32_t line) {
            return std::min(h, line > r[1] ? (line - r[1] + step - 1) / step : 0);
        };
        DrawPending([&](std::uint32_t top, std::uint32_t bottom) { copyRows(rowFrom(top), rowFrom(bottom)); });
    } else {
        ForEachBand([&](GXBand band) {
            for (std::uint32_t y = band.From(0); y < h; y += GXBand::kBandRows * band.count) {
                copyRows(y, std::min(h, y + GXBand::kBandRows));
            }
        });
    }
    for (const CopyPatch& patch : patches) {
        patch.texture->uniform = GXUniform(*patch.texture);
    }
    if (clear) {
        ClearRect(mTexCopySrc);
    }
}

std::vector<GXRasteriser::CopyPatch> GXRasteriser::PatchesOf(const std::uint8_t* dest, std::uint32_t format,
                                                             std::uint32_t dw, std::uint32_t w, std::uint32_t h) {
    std::vector<CopyPatch> patches;
    const auto from = reinterpret_cast<std::uintptr_t>(dest);
    const std::uintptr_t to = from + GXTiledSize(format, dw, std::max(h, 1u));
    for (const auto& decoded : mDecoded) {
        const auto image = reinterpret_cast<std::uintptr_t>(decoded->image);
        if (!(image < to && from < image + decoded->imageBytes.size())) {
            continue;
        }
        // RGBA8 is written and read back as it is, so the copy's texels are what a decoding would give, where
        // the destination is a block of whole tiles inside the texture, in its format and rows of its width.
        // No draw may still read the texels (the draws before the copy are drawn).
        const std::uintptr_t offset = from - image;
        const std::size_t tile = offset / 64;
        const std::uint32_t tilesAcross = (dw + 3) / 4;
        const std::uint32_t x = static_cast<std::uint32_t>(tile % tilesAcross) * 4;
        const std::uint32_t y = static_cast<std::uint32_t>(tile / tilesAcross) * 4;
        if (from >= image && offset % 64 == 0 && (format == GX_TF_RGBA8 || format == GX_TF_Z24X8) &&
            decoded->format == format && decoded->width == dw && decoded->levels.size() == 1 && w % 4 == 0 &&
            h % 4 == 0 && x + w <= decoded->width && y + h <= decoded->height && decoded.use_count() == 1) {
            patches.push_back(CopyPatch{decoded.get(), x, y, static_cast<std::size_t>(offset)});
        } else {
            decoded->checked = 0;  // compared with the bytes written before its next use
        }
    }
    return patches;
}

void GXRasteriser::CopyDisp(bool clear) {
    ++mEpoch;  // a new frame: the program may have written texture memory since the last
    if (mGamma > 2) {
        Unmodelled("GXSetDispCopyGamma", mGamma);
    }
    if (!mCopyPixels) {  // the last picture stays as it was
        if (clear) {
            ClearRect(mDispCopySrc);
        }
        return;
    }
    const auto& r = mDispCopySrc;
    const std::uint32_t x0 = std::min(r[0], mColour.width), y0 = std::min(r[1], mColour.height);
    mDisplay.width = std::min(r[2], mColour.width - x0);
    const std::uint32_t lines = std::min(r[3], mColour.height - y0);
    // The scaler stretches the copied lines to the display's; a scale that is not a number or would
    // leave the picture outside the video interface's 1 to 1024 lines keeps the lines as they are.
    const float scaled = std::floor(static_cast<float>(lines) * mYScale);
    const bool scaling = std::isfinite(scaled) && scaled >= 1.0f && scaled <= 1024.0f;
    // A source with no columns or no lines copies an empty picture: no line of the frame buffer is read.
    mDisplay.height = mDisplay.width == 0 ? 0 : (scaling ? static_cast<std::uint32_t>(scaled) : lines);
    mDisplay.rgba.resize(static_cast<std::size_t>(mDisplay.width) * mDisplay.height * 4);
    const bool plain = PlainTaps(mVFilter);
    const std::array<std::uint8_t, 256>& gamma = GammaTable(mGamma);
    const bool lifted = mGamma == 1 || mGamma == 2;
    const std::size_t rowBytes = static_cast<std::size_t>(mColour.width) * 4;
    const std::size_t outBytes = static_cast<std::size_t>(mDisplay.width) * 4;
    // The source line of display line y, from y0.
    const auto lineOf = [&](std::uint32_t y) {
        return mDisplay.height == lines
                   ? y
                   : std::min(lines - 1, static_cast<std::uint32_t>((static_cast<float>(y) + 0.5f) / mYScale));
    };
    const auto copyLine = [&](std::uint32_t y) {
        const std::uint32_t line = lineOf(y);
        const std::uint8_t* at = &mColour.rgba[(static_cast<std::size_t>(y0 + line) * mColour.width + x0) * 4];
        std::uint8_t* out = &mDisplay.rgba[static_cast<std::size_t>(y) * outBytes];
        if (plain) {
            std::memcpy(out, at, outBytes);
        } else {  // the filter clamps at the top and bottom
            FilterLine(mVFilter, line == 0 ? at : at - rowBytes, at, line + 1 == lines ? at : at + rowBytes,
                       mDisplay.width, out);
        }
        if (lifted) {
            for (std::size_t i = 0; i < outBytes; ++i) {
                out[i] = gamma[out[i]];
            }
        }
        // The video picture carries no alpha: what the frame buffer leaves undrawn shows as its colour.
        static_assert(std::endian::native == std::endian::little, "a texel's alpha is its word's high byte");
        for (std::size_t i = 0; i < outBytes; i += 4) {
            std::uint32_t texel;
            std::memcpy(&texel, out + i, 4);
            texel |= 0xFF000000u;
            std::memcpy(out + i, &texel, 4);
        }
    };
    // Lines are copied in the drawing threads' run of the draws before the copy, each as soon as the rows it
    // reads are drawn, on the thread that drew them (one run fewer a frame); a line whose filter reads rows of
    // two groups is copied after the run.
    std::vector<std::uint8_t> copied(mDisplay.height, 0);
    DrawPending([&](std::uint32_t top, std::uint32_t bottom) {
        for (std::uint32_t y = 0; y < mDisplay.height; ++y) {
            const std::uint32_t line = lineOf(y);
            const std::uint32_t first = y0 + (plain || line == 0 ? line : line - 1);
            const std::uint32_t last = y0 + (plain || line + 1 == lines ? line : line + 1);
            if (top <= first && last < bottom) {
                copyLine(y);
                copied[y] = 1;
            }
        }
    });
    for (std::uint32_t y = 0; y < mDisplay.height; ++y) {
        if (copied[y] == 0) {
            copyLine(y);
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
    const PendingClear clear{x0, y0, x1, y1, mClearColour, mClearZ};
    if (!mPending.empty()) {
        DrawPending();  // the clear comes after the triangles queued before it
    }
    // Made with the next draws, in the same run of the drawing threads: each clears the rows it then draws.
    std::erase_if(mPendingClears, [&clear](const PendingClear& p) {
        return clear.x0 <= p.x0 && clear.y0 <= p.y0 && p.x1 <= clear.x1 && p.y1 <= clear.y1;
    });
    mPendingClears.push_back(clear);
}

void GXRasteriser::Fill(const PendingClear& clear, GXBand band) const {
    const std::uint32_t x0 = clear.x0, y0 = clear.y0, x1 = clear.x1, y1 = clear.y1;
    // One row of the colour, copied to every row.
    std::vector<std::uint8_t> line(static_cast<std::size_t>(x1 - x0) * 4);
    for (std::size_t at = 0; at < line.size(); at += 4) {
        std::memcpy(&line[at], &clear.colour, 4);
    }
    for (std::uint32_t y = band.From(y0); y < y1; y = band.After(y)) {
        const std::size_t first = static_cast<std::size_t>(y) * mColour.width + x0;
        std::memcpy(&mColour.rgba[first * 4], line.data(), line.size());
        std::fill_n(mDepth.begin() + static_cast<std::ptrdiff_t>(first), x1 - x0, clear.z);
    }
}

}  // namespace Host
