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
[[nodiscard, gnu::always_inline]] inline std::uint32_t WrapIndex(std::int64_t i, std::uint32_t size,
                                                                 std::uint32_t mode) {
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

// A texel's four channels in 16-bit lanes, so one multiply weighs them all: a lane's sum stays below 65536.
[[nodiscard]] std::uint64_t Spread(GXRgba c) {
    return std::uint64_t{c.r} | std::uint64_t{c.g} << 16 | std::uint64_t{c.b} << 32 | std::uint64_t{c.a} << 48;
}

// Mix of every lane of two spread texels.
[[nodiscard]] std::uint64_t MixSpread(std::uint64_t p, std::uint64_t q, std::uint32_t w) {
    constexpr std::uint64_t kHalf = 0x0080008000800080u, kLow = 0x00FF00FF00FF00FFu;
    return ((p * (256 - w) + q * w + kHalf) >> 8) & kLow;
}

[[nodiscard]] GXRgba Gather(std::uint64_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 32),
            static_cast<std::uint8_t>(v >> 48)};
}

[[nodiscard]] bool LinearBase(std::uint32_t filter) {
    return filter == GX_LINEAR || filter == GX_LIN_MIP_NEAR || filter == GX_LIN_MIP_LIN;
}

// floor for the bounded texel positions (|v| <= 1e9), without the library call.
[[nodiscard]] float Floor(float v) {
    const auto f = static_cast<float>(static_cast<std::int64_t>(v));
    return f > v ? f - 1.0f : f;
}

[[nodiscard, gnu::always_inline]] inline GXRgba SampleLevel(const GXMapState& map, std::uint32_t level, bool linear,
                                                            float s, float t) {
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
    const std::uint64_t top = MixSpread(Spread(row0[x0]), Spread(row0[x1]), fx);
    const std::uint64_t bottom = MixSpread(Spread(row1[x0]), Spread(row1[x1]), fx);
    return Gather(MixSpread(top, bottom, fy));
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
    // x / 255 for x up to 255 * 255 + 127: (x + x / 256 + 1) / 256 is the same below 65535.
    const auto sum = static_cast<std::uint32_t>(a * (255 - c) + b * c + 127);
    const auto lerp = static_cast<std::int32_t>((sum + (sum >> 8) + 1) >> 8);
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

// The colour the TEV stages give a pixel, before the alpha test; v holds the draw's constant slots, the
// registers are set here.
// With one stage v keeps the registers and the stage's constant as the triangle set them.
void Shade(const GXDrawState& state, const GXTriangle& tri, GXDrawState::Slots& v, const std::int32_t (&ras)[4],
           const Coords& coords, std::int32_t (&src)[4]) {
    const bool single = state.numStages == 1;
    if (!single) {
        std::copy(state.initial.begin(), state.initial.begin() + GX_CC_TEXC, v.begin());
    }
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
        if (!single) {
            v[GX_CC_KONST] = st.konst;
        }
        std::int32_t out[4];
        for (int c = 0; c < 3; ++c) {
            out[c] = Combine(v[st.colourIn[0]][c], v[st.colourIn[1]][c], v[st.colourIn[2]][c], v[st.colourIn[3]][c],
                             st.colourOp);
        }
        out[3] = Combine(v[st.alphaIn[0]][3], v[st.alphaIn[1]][3], v[st.alphaIn[2]][3], v[st.alphaIn[3]][3],
                         st.alphaOp);
        if (single) {  // the previous register is what the draw shows; the stage may have written another
            for (int c = 0; c < 3; ++c) {
                src[c] = Clamp8(st.colourOp.dest == 0 ? out[c] : v[0][c]);
            }
            src[3] = Clamp8(st.alphaOp.dest == 0 ? out[3] : v[0][3]);
            return;
        }
        // A register's colour and its alpha seen as a colour.
        std::array<std::int32_t, 4>& colourSlot = v[2 * st.colourOp.dest];
        colourSlot[0] = out[0];
        colourSlot[1] = out[1];
        colourSlot[2] = out[2];
        v[2 * st.alphaOp.dest][3] = out[3];
        v[2 * st.alphaOp.dest + 1] = {out[3], out[3], out[3], out[3]};
    }
    for (int c = 0; c < 4; ++c) {
        src[c] = Clamp8(v[0][c]);
    }
}

// The depth test, and the depth written when it passes.
[[nodiscard]] bool DepthPasses(const GXDrawState& state, std::uint32_t* depthAt, float depth) {
    const auto z =
        static_cast<std::uint32_t>(RoundHalfAway(std::clamp(depth, 0.0f, 1.0f) * static_cast<float>(0xFFFFFF)));
    if (!GXCompare(state.zFunc, z, *depthAt)) {
        return false;
    }
    if (state.zUpdate) {
        *depthAt = z;
    }
    return true;
}

// Four pixels' floats side by side: each lane's arithmetic is the scalar arithmetic, to the bit.
using Lanes = float __attribute__((vector_size(16)));
constexpr std::uint32_t kLanes = 4;

[[nodiscard]] Lanes Splat(float v) {
    return Lanes{v, v, v, v};
}

using LaneInts = std::int32_t __attribute__((vector_size(16)));

// Clamp8(RoundHalfAway(v)) of every lane, the first count of which are used.
[[nodiscard]] LaneInts RoundClamp8(Lanes v, std::uint32_t count) {
    const LaneInts near = (v < Splat(1.0e9f)) & (v > Splat(-1.0e9f));  // false for NaN
    if (!(near[0] && near[1] && near[2] && near[3])) {
        LaneInts out{};
        for (std::uint32_t i = 0; i < count; ++i) {
            out[i] = Clamp8(RoundHalfAway(v[i]));
        }
        return out;
    }
    LaneInts i = __builtin_convertvector(v, LaneInts);  // toward zero, as the scalar cast
    const Lanes rest = v - __builtin_convertvector(i, Lanes);
    i -= rest >= Splat(0.5f);  // true is -1
    i += rest <= Splat(-0.5f);
    i &= ~(i < LaneInts{});
    const LaneInts over = i > LaneInts{255, 255, 255, 255};
    return (i & ~over) | (LaneInts{255, 255, 255, 255} & over);
}

// The blender: the source colour src over the pixel.
void Blend(const GXDrawState& state, const std::int32_t (&src)[4], std::uint8_t* pixel) {
    const std::int32_t dst[4] = {pixel[0], pixel[1], pixel[2], pixel[3]};
    std::uint8_t result[4];
    switch (state.blendMode) {
        case GX_BM_BLEND: {
            float fs[4], fd[4];
            Factors(state.blendSrc, true, src, dst, fs);
            Factors(state.blendDst, false, src, dst, fd);
            const auto lanes = [](const std::int32_t (&v)[4]) {
                return Lanes{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                             static_cast<float>(v[3])};
            };
            const Lanes mixed =
                lanes(src) * Lanes{fs[0], fs[1], fs[2], fs[3]} + lanes(dst) * Lanes{fd[0], fd[1], fd[2], fd[3]};
            const LaneInts rounded = RoundClamp8(mixed, kLanes);
            for (int c = 0; c < 4; ++c) {
                result[c] = static_cast<std::uint8_t>(rounded[c]);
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
    v[GX_CC_KONST] = state.stages[0].konst;
    Coords st{};  // the sets no stage samples stay zero
    for (std::uint32_t y = tri.y0; y < tri.y1; ++y) {
        if (!band.Holds(y)) {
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
        // Four pixels at a time: the edge values, weights, depth and interpolated attributes of each.
        for (std::uint32_t x = left; x < right; x += kLanes) {
            const auto fx = static_cast<float>(x);
            const Lanes cx = Lanes{fx, fx + 1.0f, fx + 2.0f, fx + 3.0f} + Splat(0.5f);
            Lanes l[3];
            for (int e = 0; e < 3; ++e) {
                const Lanes w = Splat(rowTerm[e]) - Splat(edges[e].dy) * (cx - Splat(edges[e].fromX));
                l[e] = w / Splat(tri.area);
            }
            Lanes invW = Splat(0.0f);
            Lanes depth = Splat(0.0f);
            for (int i = 0; i < 3; ++i) {
                invW += l[i] * Splat(tri.corner[i].invW);
            }
            Lanes k[3];
            for (int i = 0; i < 3; ++i) {
                depth += l[i] * Splat(tri.corner[i].depth);
                k[i] = l[i] * Splat(tri.corner[i].invW) / invW;  // perspective-correct weight
            }
            const std::uint32_t lanes = std::min(kLanes, right - x);
            bool tested[kLanes] = {false, false, false, false};
            if (state.zEnable && state.alphaAlways) {  // hidden pixels are not shaded
                std::uint32_t visible = 0;
                for (std::uint32_t i = 0; i < lanes; ++i) {
                    tested[i] = DepthPasses(state, depthRow + x + i, depth[i]);
                    visible += tested[i] ? 1u : 0u;
                }
                if (visible == 0) {
                    continue;
                }
            }
            Lanes colour[4] = {Splat(0.0f), Splat(0.0f), Splat(0.0f), Splat(0.0f)};
            if (state.usesRasterised) {
                for (int i = 0; i < 3; ++i) {
                    const GXRgba& vc = tri.colour[i];
                    colour[0] += k[i] * Splat(vc.r);
                    colour[1] += k[i] * Splat(vc.g);
                    colour[2] += k[i] * Splat(vc.b);
                    colour[3] += k[i] * Splat(vc.a);
                }
            }
            const LaneInts rounded[4] = {RoundClamp8(colour[0], lanes), RoundClamp8(colour[1], lanes),
                                         RoundClamp8(colour[2], lanes), RoundClamp8(colour[3], lanes)};
            Lanes s[8][2];
            for (std::uint32_t bits = used; bits != 0; bits &= bits - 1) {
                const auto n = static_cast<std::uint32_t>(std::countr_zero(bits));
                s[n][0] = s[n][1] = Splat(0.0f);
                for (int i = 0; i < 3; ++i) {
                    s[n][0] += k[i] * Splat(tri.coords[i][n][0]);
                    s[n][1] += k[i] * Splat(tri.coords[i][n][1]);
                }
            }
            for (std::uint32_t i = 0; i < lanes; ++i) {
                if (state.zEnable && state.alphaAlways && !tested[i]) {
                    continue;
                }
                for (std::uint32_t bits = used; bits != 0; bits &= bits - 1) {
                    const auto n = static_cast<std::uint32_t>(std::countr_zero(bits));
                    st[n] = {s[n][0][i], s[n][1][i]};
                }
                const std::int32_t ras[4] = {rounded[0][i], rounded[1][i], rounded[2][i], rounded[3][i]};
                std::int32_t src[4];
                Shade(state, tri, v, ras, st, src);
                if (!state.alphaAlways && (!state.alphaPasses[static_cast<std::uint32_t>(src[3])] ||
                                           (state.zEnable && !DepthPasses(state, depthRow + x + i, depth[i])))) {
                    continue;
                }
                Blend(state, src, row + static_cast<std::size_t>(x + i) * 4);
            }
        }
    }
}

}  // namespace Host
