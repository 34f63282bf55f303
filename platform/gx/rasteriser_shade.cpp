// The per-pixel work: the walk over a triangle's pixels, interpolation, texture sampling from decoded
// texels, the TEV stages, the alpha and depth tests and the blender.
#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/gx/gx_draw.h"
#include "platform/gx/rasteriser_draw.h"

namespace Host {

namespace {

// lround for the values the rasteriser rounds (finite, well inside the int32 range), without the call.
[[nodiscard]] std::int32_t RoundHalfAway(float v) {
    if (!(std::fabs(v) < 1.0e9f)) {
        return static_cast<std::int32_t>(std::lround(v));  // what lround gives far out and for NaN
    }
    auto i = static_cast<std::int32_t>(v);  // toward zero; v - i is exact
    const float rest = v - static_cast<float>(i);
    if (rest >= 0.5f) {
        ++i;
    } else if (rest <= -0.5f) {
        --i;
    }
    return i;
}

[[nodiscard]] std::uint8_t Clamp8(std::int32_t v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// A texel index inside [0, size) for the wrap mode.
[[nodiscard]] std::uint32_t WrapIndex(std::int64_t i, std::uint32_t size, std::uint32_t mode) {
    const auto n = static_cast<std::int64_t>(size);
    if ((size & (size - 1)) == 0) {  // powers of two: masks do what the remainders do
        switch (mode) {
            case GX_REPEAT:
                return static_cast<std::uint32_t>(i & (n - 1));
            case GX_MIRROR: {
                const std::int64_t period = i & (2 * n - 1);
                return static_cast<std::uint32_t>(period < n ? period : 2 * n - 1 - period);
            }
            default:
                return static_cast<std::uint32_t>(std::clamp<std::int64_t>(i, 0, n - 1));
        }
    }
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

// floor for the bounded texel positions (|v| <= 1e9), without the library call.
[[nodiscard]] float Floor(float v) {
    const auto f = static_cast<float>(static_cast<std::int64_t>(v));
    return f > v ? f - 1.0f : f;
}

[[nodiscard]] GXRgba SampleLevel(const GXMapState& map, std::uint32_t level, bool linear, float s, float t) {
    const GXDecodedTexture::Level& l = map.texture->levels[level];
    const std::uint32_t w = l.width, h = l.height;
    const GXRgba* texels = l.texels.data();
    const float u = Bounded(s * static_cast<float>(w)), v = Bounded(t * static_cast<float>(h));
    if (!linear) {
        const std::uint32_t x = WrapIndex(static_cast<std::int64_t>(Floor(u)), w, map.wrapS);
        const std::uint32_t y = WrapIndex(static_cast<std::int64_t>(Floor(v)), h, map.wrapT);
        return texels[static_cast<std::size_t>(y) * w + x];
    }
    const float u0 = Floor(u - 0.5f), v0 = Floor(v - 0.5f);
    const auto fx = static_cast<std::uint32_t>((u - 0.5f - u0) * 256.0f);
    const auto fy = static_cast<std::uint32_t>((v - 0.5f - v0) * 256.0f);
    const auto x = static_cast<std::int64_t>(u0), y = static_cast<std::int64_t>(v0);
    const std::uint32_t x0 = WrapIndex(x, w, map.wrapS), x1 = WrapIndex(x + 1, w, map.wrapS);
    const GXRgba* row0 = texels + static_cast<std::size_t>(WrapIndex(y, h, map.wrapT)) * w;
    const GXRgba* row1 = texels + static_cast<std::size_t>(WrapIndex(y + 1, h, map.wrapT)) * w;
    const GXRgba top = MixRgba(row0[x0], row0[x1], fx);
    const GXRgba bottom = MixRgba(row1[x0], row1[x1], fx);
    return MixRgba(top, bottom, fy);
}

// The texel of a map at (s, t), filtered as its object asks at the level of detail lod.
[[nodiscard]] GXRgba Sample(const GXMapState& map, float s, float t, float lod) {
    if (map.texture == nullptr) {
        return {0, 0, 0, 0};
    }
    const auto levels = static_cast<std::uint32_t>(map.texture->levels.size());
    if (lod <= 0.0f || levels <= 1) {
        return SampleLevel(map, 0, LinearBase(lod <= 0.0f ? map.magFilter : map.minFilter), s, t);
    }
    const float top = std::min(map.maxLod, static_cast<float>(levels - 1));
    const float at = std::clamp(lod, std::max(map.minLod, 0.0f), std::max(top, 0.0f));
    const bool linear = LinearBase(map.minFilter);
    if (map.minFilter == GX_NEAR_MIP_LIN || map.minFilter == GX_LIN_MIP_LIN) {
        const auto lower = static_cast<std::uint32_t>(std::floor(at));
        const std::uint32_t upper = std::min(lower + 1, levels - 1);
        const auto w = static_cast<std::uint32_t>((at - std::floor(at)) * 256.0f);
        return MixRgba(SampleLevel(map, lower, linear, s, t), SampleLevel(map, upper, linear, s, t), w);
    }
    return SampleLevel(map, static_cast<std::uint32_t>(RoundHalfAway(at)), linear, s, t);
}

[[nodiscard]] std::int32_t Combine(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                                   const GXStageState::Op& op) {
    a = std::clamp(a, 0, 255);
    b = std::clamp(b, 0, 255);
    c = std::clamp(c, 0, 255);
    // Non-negative: the unsigned division is the same and cheaper.
    const auto lerp = static_cast<std::int32_t>(static_cast<std::uint32_t>(a * (255 - c) + b * c + 127) / 255u);
    std::int32_t v = d + (op.subtract ? -lerp : lerp) + op.bias;
    switch (op.scale) {
        case GX_CS_SCALE_2:
            v *= 2;
            break;
        case GX_CS_SCALE_4:
            v *= 4;
            break;
        case GX_CS_DIVIDE_2:
            v /= 2;
            break;
        default:
            break;
    }
    return op.clamp ? std::clamp(v, 0, 255) : std::clamp(v, -1024, 1023);
}

// The sixteen logic operations of the blender, bit by bit of source s and destination d.
[[nodiscard]] std::uint8_t LogicOp(std::uint32_t op, std::uint8_t s, std::uint8_t d) {
    const auto v = [](std::uint32_t x) { return static_cast<std::uint8_t>(x); };
    switch (op & 15u) {
        case 0:
            return 0;
        case 1:
            return v(s & d);
        case 2:
            return v(s & ~d);
        case 3:
            return s;
        case 4:
            return v(~s & d);
        case 5:
            return d;
        case 6:
            return v(s ^ d);
        case 7:
            return v(s | d);
        case 8:
            return v(~(s | d));
        case 9:
            return v(~(s ^ d));
        case 10:
            return v(~d);
        case 11:
            return v(s | ~d);
        case 12:
            return v(~s);
        case 13:
            return v(~s | d);
        case 14:
            return v(~(s & d));
        default:
            return 255;
    }
}

// x / 255 and 1 - x / 255 for every byte, as the blender's factors give them.
struct FactorTables {
    std::array<float, 256> over255{}, oneMinus{};
    FactorTables() {
        for (std::uint32_t x = 0; x < 256; ++x) {
            over255[x] = static_cast<float>(x) / 255.0f;
            oneMinus[x] = 1.0f - static_cast<float>(x) / 255.0f;
        }
    }
};
const FactorTables kFactors;

// A blend factor for each of the four components; source tells the source's factor from the destination's.
void Factors(std::uint32_t factor, bool source, const std::int32_t (&src)[4], const std::int32_t (&dst)[4],
             float (&out)[4]) {
    const auto each = [&out](const std::array<float, 256>& table, const std::int32_t (&v)[4]) {
        for (int c = 0; c < 4; ++c) {
            out[c] = table[static_cast<std::uint32_t>(v[c])];
        }
    };
    const auto all = [&out](float f) { out[0] = out[1] = out[2] = out[3] = f; };
    switch (factor) {
        case GX_BL_ZERO:
            all(0.0f);
            break;
        case GX_BL_ONE:
            all(1.0f);
            break;
        case GX_BL_SRCCLR:  // the other side's colour
            each(kFactors.over255, source ? dst : src);
            break;
        case GX_BL_INVSRCCLR:
            each(kFactors.oneMinus, source ? dst : src);
            break;
        case GX_BL_SRCALPHA:
            all(kFactors.over255[static_cast<std::uint32_t>(src[3])]);
            break;
        case GX_BL_INVSRCALPHA:
            all(kFactors.oneMinus[static_cast<std::uint32_t>(src[3])]);
            break;
        case GX_BL_DSTALPHA:
            all(kFactors.over255[static_cast<std::uint32_t>(dst[3])]);
            break;
        default:
            all(kFactors.oneMinus[static_cast<std::uint32_t>(dst[3])]);
            break;
    }
}

using Coords = std::array<std::array<float, 2>, 8>;

// v holds the draw's constant slots; the registers are set here.
void ShadePixel(const GXDrawState& state, const GXTriangle& tri, GXDrawState::Slots& v, std::uint8_t* pixel,
                std::uint32_t* depthAt, float depth, const std::int32_t (&ras)[4], const Coords& coords) {
    std::copy(state.initial.begin(), state.initial.begin() + GX_CC_TEXC, v.begin());
    for (std::uint32_t n = 0; n < state.numStages; ++n) {
        const GXStageState& st = state.stages[n];
        if (st.map != GX_TEXMAP_NULL) {
            const std::array<float, 2>& coord = coords[st.coord];
            const GXRgba texel = st.map < state.maps.size()
                                     ? Sample(state.maps[st.map], coord[0], coord[1], tri.lod[st.map])
                                     : GXRgba{0, 0, 0, 0};
            const std::int32_t t[4] = {texel.r, texel.g, texel.b, texel.a};
            v[GX_CC_TEXC] = {t[st.texSwap[0]], t[st.texSwap[1]], t[st.texSwap[2]], t[st.texSwap[3]]};
        } else {
            v[GX_CC_TEXC] = {255, 255, 255, 255};
        }
        v[GX_CC_TEXA] = {v[GX_CC_TEXC][3], v[GX_CC_TEXC][3], v[GX_CC_TEXC][3], v[GX_CC_TEXC][3]};
        if (st.lit) {
            v[GX_CC_RASC] = {ras[st.rasSwap[0]], ras[st.rasSwap[1]], ras[st.rasSwap[2]], ras[st.rasSwap[3]]};
        } else {
            v[GX_CC_RASC] = {0, 0, 0, 0};
        }
        v[GX_CC_RASA] = {v[GX_CC_RASC][3], v[GX_CC_RASC][3], v[GX_CC_RASC][3], v[GX_CC_RASC][3]};
        v[GX_CC_KONST] = st.konst;
        std::int32_t out[4];
        for (int c = 0; c < 3; ++c) {
            out[c] = Combine(v[st.colourIn[0]][c], v[st.colourIn[1]][c], v[st.colourIn[2]][c], v[st.colourIn[3]][c],
                             st.colourOp);
        }
        out[3] = Combine(v[st.alphaIn[0]][3], v[st.alphaIn[1]][3], v[st.alphaIn[2]][3], v[st.alphaIn[3]][3],
                         st.alphaOp);
        // A register's colour and its alpha seen as a colour.
        std::array<std::int32_t, 4>& colourSlot = v[2 * st.colourOp.dest];
        colourSlot[0] = out[0];
        colourSlot[1] = out[1];
        colourSlot[2] = out[2];
        v[2 * st.alphaOp.dest][3] = out[3];
        v[2 * st.alphaOp.dest + 1] = {out[3], out[3], out[3], out[3]};
    }
    const std::int32_t src[4] = {Clamp8(v[0][0]), Clamp8(v[0][1]), Clamp8(v[0][2]), Clamp8(v[0][3])};
    if (!state.alphaPasses[static_cast<std::uint32_t>(src[3])]) {
        return;
    }
    if (state.zEnable) {
        const auto z = static_cast<std::uint32_t>(
            RoundHalfAway(std::clamp(depth, 0.0f, 1.0f) * static_cast<float>(0xFFFFFF)));
        if (!GXCompare(state.zFunc, z, *depthAt)) {
            return;
        }
        if (state.zUpdate) {
            *depthAt = z;
        }
    }
    const std::int32_t dst[4] = {pixel[0], pixel[1], pixel[2], pixel[3]};
    std::uint8_t result[4];
    switch (state.blendMode) {
        case GX_BM_BLEND: {
            float fs[4], fd[4];
            Factors(state.blendSrc, true, src, dst, fs);
            Factors(state.blendDst, false, src, dst, fd);
            for (int c = 0; c < 4; ++c) {
                result[c] = Clamp8(RoundHalfAway(static_cast<float>(src[c]) * fs[c] + static_cast<float>(dst[c]) * fd[c]));
            }
            break;
        }
        case GX_BM_SUBTRACT:
            for (int c = 0; c < 4; ++c) {
                result[c] = Clamp8(dst[c] - src[c]);
            }
            break;
        case GX_BM_LOGIC:
            for (int c = 0; c < 4; ++c) {
                result[c] = LogicOp(state.logicOp, static_cast<std::uint8_t>(src[c]), static_cast<std::uint8_t>(dst[c]));
            }
            break;
        default:
            for (int c = 0; c < 4; ++c) {
                result[c] = static_cast<std::uint8_t>(src[c]);
            }
            break;
    }
    if (state.colourUpdate) {
        pixel[0] = result[0];
        pixel[1] = result[1];
        pixel[2] = result[2];
    }
    if (state.alphaUpdate) {
        pixel[3] = state.dstAlpha >= 0 ? static_cast<std::uint8_t>(state.dstAlpha) : result[3];
    }
}

}  // namespace

bool GXCompare(std::uint32_t func, std::uint32_t value, std::uint32_t ref) {
    switch (func) {
        case GX_NEVER:
            return false;
        case GX_LESS:
            return value < ref;
        case GX_EQUAL:
            return value == ref;
        case GX_LEQUAL:
            return value <= ref;
        case GX_GREATER:
            return value > ref;
        case GX_NEQUAL:
            return value != ref;
        case GX_GEQUAL:
            return value >= ref;
        default:
            return true;
    }
}

void GXDrawTriangle(const GXDrawState& state, const GXTriangle& tri, const GXTarget& target, GXBand band) {
    // Edge e runs from one corner to the next; a pixel centre exactly on an edge belongs to one of the
    // two triangles that share it, by the edge's direction, so shared edges are drawn once.
    struct Edge {
        float fromX, fromY, dx, dy;
        bool owns;
    };
    Edge edges[3];
    for (int e = 0; e < 3; ++e) {
        const GXTriangle::Corner& from = tri.corner[(e + 1) % 3];
        const GXTriangle::Corner& to = tri.corner[(e + 2) % 3];
        edges[e] = {from.x, from.y, to.x - from.x, to.y - from.y, to.y < from.y || (to.y == from.y && to.x > from.x)};
    }
    const std::uint32_t used = state.usedCoords;
    GXDrawState::Slots v = state.initial;
    Coords st{};  // the sets no stage samples stay zero
    for (std::uint32_t y = tri.y0; y < tri.y1; ++y) {
        if ((y / GXBand::kBandRows) % band.count != band.index) {
            continue;
        }
        const float cy = static_cast<float>(y) + 0.5f;
        float rowTerm[3];
        for (int e = 0; e < 3; ++e) {
            rowTerm[e] = edges[e].dx * (cy - edges[e].fromY);
        }
        std::uint8_t* row = target.colour + static_cast<std::size_t>(y) * target.width * 4;
        std::uint32_t* depthRow = target.depth + static_cast<std::size_t>(y) * target.width;
        // Along a row each edge's value only grows or only falls (float rounding keeps the order), so the
        // pixels inside form one run, found by halving: its ends are those a test of every pixel finds.
        const auto inside = [&rowTerm, &edges](int e, std::uint32_t x) {
            const float w = rowTerm[e] - edges[e].dy * ((static_cast<float>(x) + 0.5f) - edges[e].fromX);
            return w > 0 || (w == 0 && edges[e].owns);
        };
        std::uint32_t left = tri.x0, right = tri.x1;
        for (int e = 0; e < 3 && left < right; ++e) {
            std::uint32_t lo = left, hi = right;
            if (edges[e].dy < 0) {  // inside from some pixel on
                while (lo < hi) {
                    const std::uint32_t mid = lo + (hi - lo) / 2;
                    if (inside(e, mid)) {
                        hi = mid;
                    } else {
                        lo = mid + 1;
                    }
                }
                left = lo;
            } else if (edges[e].dy > 0) {  // inside up to some pixel
                while (lo < hi) {
                    const std::uint32_t mid = lo + (hi - lo) / 2;
                    if (inside(e, mid)) {
                        lo = mid + 1;
                    } else {
                        hi = mid;
                    }
                }
                right = lo;
            } else if (!inside(e, left)) {
                right = left;
            }
        }
        for (std::uint32_t x = left; x < right; ++x) {
            const float cx = static_cast<float>(x) + 0.5f;
            float w[3];
            for (int e = 0; e < 3; ++e) {
                w[e] = rowTerm[e] - edges[e].dy * (cx - edges[e].fromX);
            }
            float l[3];
            float invW = 0;
            for (int i = 0; i < 3; ++i) {
                l[i] = w[i] / tri.area;
                invW += l[i] * tri.corner[i].invW;
            }
            float depth = 0, colour[4] = {0, 0, 0, 0};
            for (std::uint32_t bits = used; bits != 0; bits &= bits - 1) {
                st[static_cast<std::uint32_t>(std::countr_zero(bits))] = {0.0f, 0.0f};
            }
            for (int i = 0; i < 3; ++i) {
                depth += l[i] * tri.corner[i].depth;
                const float k = l[i] * tri.corner[i].invW / invW;  // perspective-correct weight
                if (state.usesRasterised) {
                    const GXRgba& vc = tri.colour[i];
                    colour[0] += k * vc.r;
                    colour[1] += k * vc.g;
                    colour[2] += k * vc.b;
                    colour[3] += k * vc.a;
                }
                for (std::uint32_t bits = used; bits != 0; bits &= bits - 1) {
                    const auto n = static_cast<std::uint32_t>(std::countr_zero(bits));
                    st[n][0] += k * tri.coords[i][n][0];
                    st[n][1] += k * tri.coords[i][n][1];
                }
            }
            const std::int32_t ras[4] = {Clamp8(RoundHalfAway(colour[0])), Clamp8(RoundHalfAway(colour[1])),
                                         Clamp8(RoundHalfAway(colour[2])), Clamp8(RoundHalfAway(colour[3]))};
            ShadePixel(state, tri, v, row + static_cast<std::size_t>(x) * 4, depthRow + x, depth, ras, st);
        }
    }
}

}  // namespace Host
