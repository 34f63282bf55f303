// The per-pixel work: the walk over a triangle's pixels, interpolation, texture sampling from decoded
// texels, the TEV stages, the alpha and depth tests and the blender.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#endif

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

// floor for the bounded texel positions (|v| <= 1e9), without the library call.
[[nodiscard]] float Floor(float v) {
    const auto f = static_cast<float>(static_cast<std::int64_t>(v));
    return f > v ? f - 1.0f : f;
}

// The vectors of a number of lanes. Outside PixelWalk so that its members see them as dependent types: GCC
// would take a member's vector size, which depends on the lanes, for a plain scalar.
template <std::uint32_t kLanes>
struct LaneTypes {
    typedef float Lanes __attribute__((vector_size(4 * kLanes)));
    typedef std::int32_t LaneInts __attribute__((vector_size(4 * kLanes)));
    typedef std::uint32_t LaneWords __attribute__((vector_size(4 * kLanes)));
    typedef std::uint16_t Shorts __attribute__((vector_size(2 * kLanes * 2)));
    typedef std::uint8_t Bytes __attribute__((vector_size(4 * kLanes)));
};

// GCC alone: the clang of the fuzz build knows no "x86-64-v3" processor check, and draws with the baseline.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// AVX2 forms of the walk's tests and multiply-adds on eight lanes. Only the walk on eight lanes calls them, and it
// is built into the AVX2 path alone, where they are inlined.
[[nodiscard, gnu::target("arch=x86-64-v3")]] inline int SignBits(LaneTypes<8>::LaneInts mask) {
    return _mm256_movemask_ps(reinterpret_cast<__m256>(mask));
}
[[nodiscard, gnu::target("arch=x86-64-v3")]] inline LaneTypes<8>::LaneInts MultiplyAdd(LaneTypes<8>::LaneInts pairs,
                                                                                       LaneTypes<8>::LaneInts weights) {
    return reinterpret_cast<LaneTypes<8>::LaneInts>(
        _mm256_madd_epi16(reinterpret_cast<__m256i>(pairs), reinterpret_cast<__m256i>(weights)));
}
#endif

// The pixel work for a number of lanes: four on the path for any x86-64, eight on the AVX2 path.
template <std::uint32_t kLanes>
struct PixelWalk {
    static_assert(kLanes == 4 || kLanes == 8);
    // The lanes' pixels' values side by side: each lane's arithmetic is the scalar arithmetic, to the bit, so
    // the pixels do not depend on how many lanes there are.
    using Lanes = typename LaneTypes<kLanes>::Lanes;
    using LaneInts = typename LaneTypes<kLanes>::LaneInts;
    using LaneWords = typename LaneTypes<kLanes>::LaneWords;
    // A colour's four channels, each of the lanes' pixels.
    using Quad = std::array<LaneInts, 4>;
    using QuadSlots = std::array<Quad, GXDrawState::kSlots>;

    static_assert(std::endian::native == std::endian::little, "a pixel's bytes are read as one word");

    [[nodiscard, gnu::always_inline]] static inline Lanes Splat(float v) { return Lanes{} + v; }

    [[nodiscard, gnu::always_inline]] static inline LaneInts SplatInt(std::int32_t v) { return LaneInts{} + v; }

    // Each lane's index: 0, 1, 2 and so on.
    [[nodiscard, gnu::always_inline]] static inline LaneInts LaneIndex() {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return LaneInts{static_cast<std::int32_t>(I)...};
        }
        (std::make_index_sequence<kLanes>{});
    }

    // The centres of the lanes' pixels from column x of the bounds on: x + 0.5, x + 1.5 and so on.
    [[nodiscard, gnu::always_inline]] static inline Lanes LaneCentres(std::uint32_t x) {
        // Exact: x and the index are small integers.
        return (Splat(static_cast<float>(x)) + __builtin_convertvector(LaneIndex(), Lanes)) + Splat(0.5f);
    }

    [[nodiscard, gnu::always_inline]] static inline LaneInts ClampLanes(LaneInts v, std::int32_t lo, std::int32_t hi) {
        const LaneInts low = SplatInt(lo), high = SplatInt(hi);
        v = v < low ? low : v;
        return v > high ? high : v;
    }

    // All ones in the lanes of the live pixels.
    [[nodiscard, gnu::always_inline]] static inline LaneInts LiveMask(const bool (&live)[kLanes]) {
        return [&live]<std::size_t... I>(std::index_sequence<I...>) {
            return LaneInts{-static_cast<std::int32_t>(live[I])...};
        }
        (std::make_index_sequence<kLanes>{});
    }

    // All ones in the first count lanes.
    [[nodiscard, gnu::always_inline]] static inline LaneInts FirstLanes(std::uint32_t count) {
        return LaneIndex() < SplatInt(static_cast<std::int32_t>(count));
    }

    [[nodiscard, gnu::always_inline]] static inline Quad SplatQuad(const std::array<std::int32_t, 4>& c) {
        return {SplatInt(c[0]), SplatInt(c[1]), SplatInt(c[2]), SplatInt(c[3])};
    }

    [[nodiscard, gnu::always_inline]] static inline Quad Broadcast(LaneInts v) { return {v, v, v, v}; }

    // RoundHalfAway of every lane, all of which are finite and well inside the int32 range.
    [[nodiscard, gnu::always_inline]] static inline LaneInts RoundNear(Lanes v) {
        LaneInts i = __builtin_convertvector(v, LaneInts);  // toward zero, as the scalar cast
        const Lanes rest = v - __builtin_convertvector(i, Lanes);
        i -= rest >= Splat(0.5f);  // true is -1
        i += rest <= Splat(-0.5f);
        return i;
    }

    // Whether every lane of a comparison's mask is set (all ones), in one test rather than one a lane.
    [[nodiscard, gnu::always_inline]] static inline bool AllSet(LaneInts mask) {
        if constexpr (kLanes == 8) {
            return SignBits(mask) == 0xFF;
        } else {
#if defined(__SSE2__)
            return _mm_movemask_ps(reinterpret_cast<__m128>(mask)) == 0xF;
#else
            return mask[0] && mask[1] && mask[2] && mask[3];
#endif
        }
    }

    [[nodiscard, gnu::always_inline]] static inline bool AnySet(LaneInts mask) {
        if constexpr (kLanes == 8) {
            return SignBits(mask) != 0;
        } else {
#if defined(__SSE2__)
            return _mm_movemask_ps(reinterpret_cast<__m128>(mask)) != 0;
#else
            return mask[0] || mask[1] || mask[2] || mask[3];
#endif
        }
    }

    // Every lane a normal number from 1e-30 up, not infinite nor NaN.
    [[nodiscard, gnu::always_inline]] static inline bool AllNormal(Lanes v) {
        return AllSet((v >= Splat(1.0e-30f)) & (v <= Splat(3.0e38f)));
    }

    [[nodiscard, gnu::always_inline]] static inline bool AllNear(Lanes v) {
        return AllSet((v < Splat(1.0e9f)) & (v > Splat(-1.0e9f)));  // false for NaN
    }

    [[nodiscard, gnu::always_inline]] static inline GXRgba SampleLevel(const GXMapState& map, std::uint32_t level,
                                                                       bool linear, float s, float t) {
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

    // Texel channels of half the lanes' pixels in 16-bit lanes, and the bytes of all of them.
    using Shorts = typename LaneTypes<kLanes>::Shorts;
    using Bytes = typename LaneTypes<kLanes>::Bytes;

    // The texels of the lanes' pixels, one word each, as the first half's channels and the second half's.
    struct WideTexels {
        Shorts low, high;
    };

    // Bytes widened to shorts by interleaving them with zeros: one zero-extending move on either path.
    [[nodiscard, gnu::always_inline]] static inline WideTexels Widen(LaneWords words) {
        const auto b = reinterpret_cast<Bytes>(words);
        const Bytes z{};
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return WideTexels{
                reinterpret_cast<Shorts>(__builtin_shufflevector(b, z, (I % 2 == 0 ? I / 2 : 4 * kLanes)...)),
                reinterpret_cast<Shorts>(
                    __builtin_shufflevector(b, z, (I % 2 == 0 ? 2 * kLanes + I / 2 : 4 * kLanes)...))};
        }
        (std::make_index_sequence<4 * kLanes>{});
    }

    // Every 16-bit lane holds a byte's value: the low bytes of both halves.
    [[nodiscard, gnu::always_inline]] static inline LaneWords Narrow(WideTexels t) {
        const auto low = reinterpret_cast<Bytes>(t.low), high = reinterpret_cast<Bytes>(t.high);
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return reinterpret_cast<LaneWords>(__builtin_shufflevector(low, high, (2 * I)...));
        }
        (std::make_index_sequence<4 * kLanes>{});
    }

    // Each pixel's weight (0 to 256) for all four of its channels: short 2i of w is pixel i's.
    [[nodiscard, gnu::always_inline]] static inline WideTexels WidenWeights(LaneInts w) {
        const auto s = reinterpret_cast<Shorts>(w);
        return [&s]<std::size_t... I>(std::index_sequence<I...>) {
            return WideTexels{__builtin_shufflevector(s, s, (2 * (I / 4))...),
                              __builtin_shufflevector(s, s, (kLanes + 2 * (I / 4))...)};
        }
        (std::make_index_sequence<2 * kLanes>{});
    }

    // Mix, channel by channel: the sums stay below 65536, as in MixSpread.
    [[nodiscard, gnu::always_inline]] static inline WideTexels MixWide(WideTexels p, WideTexels q, WideTexels w) {
        const Shorts full = Shorts{} + 256, half = Shorts{} + 128;
        return {(p.low * (full - w.low) + q.low * w.low + half) >> 8,
                (p.high * (full - w.high) + q.high * w.high + half) >> 8};
    }

    [[nodiscard, gnu::always_inline]] static inline LaneInts FloorLanes(Lanes v) {  // |v| < 1e9
        LaneInts i = __builtin_convertvector(v, LaneInts);
        i += __builtin_convertvector(i, Lanes) > v;  // true is -1
        return i;
    }

    // WrapIndex of every lane.
    [[nodiscard, gnu::always_inline]] static inline LaneInts WrapLanes(LaneInts i, std::uint32_t size,
                                                                       std::uint32_t mode) {
        const auto n = static_cast<std::int32_t>(size);
        if (mode != GX_REPEAT && mode != GX_MIRROR) {
            return ClampLanes(i, 0, n - 1);
        }
        if ((size & (size - 1)) != 0) {
            LaneInts out;
            for (std::uint32_t k = 0; k < kLanes; ++k) {
                out[k] = static_cast<std::int32_t>(WrapIndex(i[k], size, mode));
            }
            return out;
        }
        if (mode == GX_REPEAT) {
            return i & SplatInt(n - 1);
        }
        const LaneInts period = i & SplatInt(2 * n - 1);
        return period < SplatInt(n) ? period : SplatInt(2 * n - 1) - period;
    }

    // Texels at the given indices, all inside the level.
    [[nodiscard, gnu::always_inline]] static inline LaneWords Fetch(const GXRgba* texels, LaneInts index) {
        const auto at = [texels](std::int32_t i) {
            std::uint32_t word;
            std::memcpy(&word, texels + i, 4);
            return word;
        };
        // Built in registers: words stored one by one and read back as a vector stall the load.
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return LaneWords{at(index[I])...};
        }
        (std::make_index_sequence<kLanes>{});
    }

    // SampleLevel for the lanes' pixels, one texel word each. The pixels that are not live (lanes of liveMask not set)
    // sample at 0 (or not at all) and their texels mean nothing.
    [[nodiscard]] static LaneWords SampleLevelLanes(const GXMapState& map, std::uint32_t level, bool linear, Lanes s,
                                                    Lanes t, LaneInts liveMask) {
        const GXDecodedTexture::Level& l = map.texture->levels[level];
        const std::uint32_t w = l.width, h = l.height;
        const Lanes u = liveMask ? s * Splat(static_cast<float>(w)) : Splat(0.0f);
        const Lanes v = liveMask ? t * Splat(static_cast<float>(h)) : Splat(0.0f);
        if (!AllNear(u) || !AllNear(v)) {  // far out or not a number: lane by lane
            LaneWords out{};
            for (std::uint32_t k = 0; k < kLanes; ++k) {
                if (liveMask[k] != 0) {
                    const GXRgba texel = SampleLevel(map, level, linear, s[k], t[k]);
                    std::uint32_t word;
                    std::memcpy(&word, &texel, 4);
                    out[k] = word;
                }
            }
            return out;
        }
        const GXRgba* texels = l.texels.data();
        const LaneInts width = SplatInt(static_cast<std::int32_t>(w));
        if (!linear) {
            const LaneInts x = WrapLanes(FloorLanes(u), w, map.wrapS), y = WrapLanes(FloorLanes(v), h, map.wrapT);
            return Fetch(texels, y * width + x);
        }
        const Lanes us = u - Splat(0.5f), vs = v - Splat(0.5f);
        const LaneInts x = FloorLanes(us), y = FloorLanes(vs);
        const LaneInts fx = __builtin_convertvector((us - __builtin_convertvector(x, Lanes)) * Splat(256.0f), LaneInts);
        const LaneInts fy = __builtin_convertvector((vs - __builtin_convertvector(y, Lanes)) * Splat(256.0f), LaneInts);
        const LaneInts x0 = WrapLanes(x, w, map.wrapS);
        const LaneInts row0 = WrapLanes(y, h, map.wrapT) * width;
        // A mix by a weight of 0 is its first texel exactly: where every live pixel sits on a texel's centre, that
        // texel is all it reads.
        if (!AnySet(((fx | fy) != SplatInt(0)) & liveMask)) {
            return Fetch(texels, row0 + x0);
        }
        const LaneInts x1 = WrapLanes(x + SplatInt(1), w, map.wrapS);
        const LaneInts row1 = WrapLanes(y + SplatInt(1), h, map.wrapT) * width;
        const WideTexels wx = WidenWeights(fx);
        // Where every live pixel's two texels of a row lie side by side, each row's pair is one eight-byte read
        // (the pixels that are not live read their row's first two).
        if (w >= 2 && AllSet((x1 == x0 + SplatInt(1)) | ~liveMask)) {
            const LaneInts first = liveMask ? x0 : SplatInt(0);
            const auto pairs = [texels](LaneInts at, LaneWords& left, LaneWords& right) {
                typedef std::uint64_t Pairs __attribute__((vector_size(4 * kLanes)));
                const auto pair = [texels](std::int32_t i) {
                    std::uint64_t words;
                    std::memcpy(&words, texels + i, 8);
                    return words;
                };
                const auto [low, high] = [&]<std::size_t... I>(std::index_sequence<I...>) {
                    return std::pair{reinterpret_cast<LaneWords>(Pairs{pair(at[I])...}),
                                     reinterpret_cast<LaneWords>(Pairs{pair(at[kLanes / 2 + I])...})};
                }
                (std::make_index_sequence<kLanes / 2>{});
                // The first and the second word of every pixel's pair.
                [&]<std::size_t... I>(std::index_sequence<I...>) {
                    left = __builtin_shufflevector(low, high, (2 * I)...);
                    right = __builtin_shufflevector(low, high, (2 * I + 1)...);
                }
                (std::make_index_sequence<kLanes>{});
            };
            LaneWords topLeft, topRight, bottomLeft, bottomRight;
            pairs(row0 + first, topLeft, topRight);
            pairs(row1 + first, bottomLeft, bottomRight);
            const WideTexels top = MixWide(Widen(topLeft), Widen(topRight), wx);
            const WideTexels bottom = MixWide(Widen(bottomLeft), Widen(bottomRight), wx);
            return Narrow(MixWide(top, bottom, WidenWeights(fy)));
        }
        const WideTexels top = MixWide(Widen(Fetch(texels, row0 + x0)), Widen(Fetch(texels, row0 + x1)), wx);
        const WideTexels bottom = MixWide(Widen(Fetch(texels, row1 + x0)), Widen(Fetch(texels, row1 + x1)), wx);
        return Narrow(MixWide(top, bottom, WidenWeights(fy)));
    }

    // The same with a flag for each pixel.
    [[nodiscard, gnu::always_inline]] static inline LaneWords SampleLevelLanes(const GXMapState& map,
                                                                               std::uint32_t level, bool linear,
                                                                               Lanes s, Lanes t,
                                                                               const bool (&live)[kLanes]) {
        return SampleLevelLanes(map, level, linear, s, t, LiveMask(live));
    }

    // SampleLevelLanes with each pixel's own level and filter (linear: all ones), the pixels that share them
    // sampled together.
    [[nodiscard]] static LaneWords SampleMixed(const GXMapState& map, LaneInts level, LaneInts linear, Lanes s, Lanes t,
                                               const bool (&live)[kLanes]) {
        std::uint32_t first = 0;
        while (first + 1 < kLanes && !live[first]) {
            ++first;
        }
        const LaneInts same = (level == SplatInt(level[first])) & (linear == SplatInt(linear[first]));
        const LaneInts alike = same | ~LiveMask(live);
        if (AllSet(alike)) {  // the common case: one level and filter
            return SampleLevelLanes(map, static_cast<std::uint32_t>(level[first]), linear[first] != 0, s, t, live);
        }
        bool left[kLanes];
        std::copy(live, live + kLanes, left);
        LaneWords out{};
        for (std::uint32_t k = 0; k < kLanes; ++k) {
            if (!left[k]) {
                continue;
            }
            bool these[kLanes];
            bool all = true;
            for (std::uint32_t j = 0; j < kLanes; ++j) {
                these[j] = left[j] && level[j] == level[k] && linear[j] == linear[k];
                left[j] = left[j] && !these[j];
                all = all && these[j] == live[j];
            }
            const LaneWords got =
                SampleLevelLanes(map, static_cast<std::uint32_t>(level[k]), linear[k] != 0, s, t, these);
            if (all) {
                return got;
            }
            out = LiveMask(these) ? got : out;
        }
        return out;
    }

    // Sample for the lanes' pixels at their levels of detail, one texel word each; the texels of pixels that are not
    // live mean nothing. A pixel at a level of 0 or less is magnified: the base level, the magnifying filter.
    [[nodiscard]] static LaneWords SampleLanes(const GXMapState& map, Lanes s, Lanes t, Lanes lod,
                                               const bool (&live)[kLanes]) {
        if (map.texture == nullptr) {
            return LaneWords{};
        }
        if (!map.lodMatters) {  // one level, and the same filter magnified or minified
            return SampleLevelLanes(map, 0, LinearBase(map.magFilter), s, t, live);
        }
        const auto levels = static_cast<std::uint32_t>(map.texture->levels.size());
        const LaneInts minified = lod > Splat(0.0f);
        const LaneInts linear =
            minified ? SplatInt(LinearBase(map.minFilter) ? -1 : 0) : SplatInt(LinearBase(map.magFilter) ? -1 : 0);
        if (levels <= 1) {
            return SampleMixed(map, SplatInt(0), linear, s, t, live);
        }
        const float top = std::max(std::min(map.maxLod, static_cast<float>(levels - 1)), 0.0f);
        const float bottom = std::max(map.minLod, 0.0f);
        Lanes at = lod < Splat(bottom) ? Splat(bottom) : lod;
        at = at > Splat(top) ? Splat(top) : at;
        if (map.minFilter == GX_NEAR_MIP_LIN || map.minFilter == GX_LIN_MIP_LIN) {
            const LaneInts floor = FloorLanes(at);
            const LaneInts lower = minified ? floor : SplatInt(0);
            const LaneInts last = SplatInt(static_cast<std::int32_t>(levels - 1));
            const LaneInts next = lower + SplatInt(1);
            const LaneInts upper = minified ? (next < last ? next : last) : SplatInt(0);
            const LaneInts w = minified ? __builtin_convertvector(
                                              (at - __builtin_convertvector(floor, Lanes)) * Splat(256.0f), LaneInts)
                                        : SplatInt(0);
            const LaneWords low = SampleMixed(map, lower, linear, s, t, live);
            const LaneInts mixes = (w != SplatInt(0)) & LiveMask(live);
            if (!AnySet(mixes)) {
                return low;
            }
            return Narrow(MixWide(Widen(low), Widen(SampleMixed(map, upper, linear, s, t, live)), WidenWeights(w)));
        }
        return SampleMixed(map, minified ? RoundNear(at) : SplatInt(0), linear, s, t, live);
    }

    // The differences of a coordinate set across the 2 x 2 group of pixels holding each lane's pixel.
    struct LaneGradient {
        Lanes dsdx, dtdx, dsdy, dtdy;
    };
    using LaneGradients = std::array<LaneGradient, 8>;

    // The differences of the sets in coords from each group's top left pixel to the pixel right of it and to
    // the one below it, at the pixels' centres, whether inside the triangle or not. groupX and groupY are the
    // top left pixel's centre relative to the triangle's bounds.
    [[gnu::always_inline]] static inline void GroupGradients(const GXTriangle& tri, std::uint32_t coords, Lanes groupX,
                                                             float groupY, LaneGradients& out) {
        const Lanes px[3] = {groupX, groupX + Splat(1.0f), groupX};
        const float py[3] = {groupY, groupY, groupY + 1.0f};
        std::array<std::array<Lanes, 2>, 8> at[3];
        for (int p = 0; p < 3; ++p) {
            Lanes q[3];
            for (int i = 0; i < 3; ++i) {
                q[i] = Splat(tri.weight[i].at + tri.weight[i].dy * py[p]) + Splat(tri.weight[i].dx) * px[p];
            }
            const Lanes inverse = Splat(1.0f) / (q[0] + q[1] + q[2]);
            for (std::uint32_t bits = coords; bits != 0; bits &= bits - 1) {
                const auto n = static_cast<std::uint32_t>(std::countr_zero(bits));
                for (int c = 0; c < 2; ++c) {
                    at[p][n][c] = (q[0] * Splat(tri.coords[0][n][c]) + q[1] * Splat(tri.coords[1][n][c]) +
                                   q[2] * Splat(tri.coords[2][n][c])) *
                                  inverse;
                }
            }
        }
        for (std::uint32_t bits = coords; bits != 0; bits &= bits - 1) {
            const auto n = static_cast<std::uint32_t>(std::countr_zero(bits));
            out[n] = {at[1][n][0] - at[0][n][0], at[1][n][1] - at[0][n][1], at[2][n][0] - at[0][n][0],
                      at[2][n][1] - at[0][n][1]};
        }
    }

    // The level of detail of each stage whose map's level matters: log 2 of the texels a pixel steps over in its
    // group, to the right or down, whichever is more, plus the map's bias. No step at all magnifies.
    [[gnu::always_inline]] static inline void StageLods(const GXDrawState& state, const LaneGradients& gradients,
                                                        std::array<Lanes, 16>& lod) {
        for (std::uint32_t bits = state.lodStages; bits != 0; bits &= bits - 1) {
            const auto n = static_cast<std::uint32_t>(std::countr_zero(bits));
            const GXStageState& st = state.stages[n];
            const GXMapState& map = state.maps[st.map];
            const LaneGradient& g = gradients[st.coord];
            const Lanes w = Splat(static_cast<float>(map.texture->levels.front().width));
            const Lanes h = Splat(static_cast<float>(map.texture->levels.front().height));
            const Lanes sx = g.dsdx * w, tx = g.dtdx * h, sy = g.dsdy * w, ty = g.dtdy * h;
            const Lanes across = sx * sx + tx * tx, down = sy * sy + ty * ty;
            const Lanes most = across > down ? across : down;
            for (std::uint32_t k = 0; k < kLanes; ++k) {
                const float l = 0.5f * std::log2(most[k]) + map.lodBias;
                lod[n][k] = std::isnan(l) ? 0.0f : l;
            }
        }
    }

    // One TEV combine of the lanes' pixels: d plus or minus the mix of a and b by c, biased, scaled and clamped.
    [[nodiscard, gnu::always_inline]] static inline LaneInts Combine(LaneInts a, LaneInts b, LaneInts c, LaneInts d,
                                                                     const GXStageState::Op& op, bool clampInputs) {
        if (clampInputs) {
            a = ClampLanes(a, 0, 255);
            b = ClampLanes(b, 0, 255);
            c = ClampLanes(c, 0, 255);
        }
#if defined(__SSE2__)
        // a and b, 255 - c and c as pairs of 16-bit lanes: one multiply-add gives a * (255 - c) + b * c.
        const LaneInts pairs = a | b << 16;
        const LaneInts weights = (SplatInt(255) - c) | c << 16;
        LaneInts sum;
        if constexpr (kLanes == 8) {
            sum = MultiplyAdd(pairs, weights);
        } else {
            sum = reinterpret_cast<LaneInts>(
                _mm_madd_epi16(reinterpret_cast<__m128i>(pairs), reinterpret_cast<__m128i>(weights)));
        }
        sum += SplatInt(127);
#else
        const LaneInts sum = a * (SplatInt(255) - c) + b * c + SplatInt(127);
#endif
        // x / 255 for x up to 255 * 255 + 127: (x + x / 256 + 1) / 256 is the same below 65535.
        const LaneInts lerp = (sum + (sum >> 8) + SplatInt(1)) >> 8;
        LaneInts v = d + (op.subtract ? -lerp : lerp) + SplatInt(op.bias);
        switch (op.scale) {
            case GX_CS_SCALE_2:
                v *= 2;
                break;
            case GX_CS_SCALE_4:
                v *= 4;
                break;
            case GX_CS_DIVIDE_2:
                v /= 2;  // toward zero, as the scalar division
                break;
            default:
                break;
        }
        return op.clamp ? ClampLanes(v, 0, 255) : ClampLanes(v, -1024, 1023);
    }

    // The sixteen logic operations of the blender, bit by bit of source s and destination d.
    [[nodiscard]] static LaneWords LogicOp(std::uint32_t op, LaneWords s, LaneWords d) {
        switch (op & 15u) {
            case 0:
                return LaneWords{};
            case 1:
                return s & d;
            case 2:
                return s & ~d;
            case 3:
                return s;
            case 4:
                return ~s & d;
            case 5:
                return d;
            case 6:
                return s ^ d;
            case 7:
                return s | d;
            case 8:
                return ~(s | d);
            case 9:
                return ~(s ^ d);
            case 10:
                return ~d;
            case 11:
                return s | ~d;
            case 12:
                return ~s;
            case 13:
                return ~s | d;
            case 14:
                return ~(s & d);
            default:
                return ~LaneWords{};
        }
    }

    // x / 255 of every lane, as the blender's factors give them.
    [[nodiscard, gnu::always_inline]] static inline Lanes Over255(LaneInts x) {
        return __builtin_convertvector(x, Lanes) / Splat(255.0f);
    }

    // A blend factor for each channel of the lanes' pixels; source tells the source's factor from the destination's.
    static void Factors(std::uint32_t factor, bool source, const Quad& src, const Quad& dst, Lanes (&out)[4]) {
        const auto all = [&out](Lanes f) { out[0] = out[1] = out[2] = out[3] = f; };
        const Quad& other = source ? dst : src;
        switch (factor) {
            case GX_BL_ZERO:
                all(Splat(0.0f));
                break;
            case GX_BL_ONE:
                all(Splat(1.0f));
                break;
            case GX_BL_SRCCLR:  // the other side's colour
                for (int c = 0; c < 4; ++c) {
                    out[c] = Over255(other[c]);
                }
                break;
            case GX_BL_INVSRCCLR:
                for (int c = 0; c < 4; ++c) {
                    out[c] = Splat(1.0f) - Over255(other[c]);
                }
                break;
            case GX_BL_SRCALPHA:
                all(Over255(src[3]));
                break;
            case GX_BL_INVSRCALPHA:
                all(Splat(1.0f) - Over255(src[3]));
                break;
            case GX_BL_DSTALPHA:
                all(Over255(dst[3]));
                break;
            default:
                all(Splat(1.0f) - Over255(dst[3]));
                break;
        }
    }

    using LaneCoords = std::array<std::array<Lanes, 2>, 8>;

    // The colours the TEV stages give the lanes' pixels, before the alpha test; v holds the draw's constant slots,
    // the registers are set here. Only the live pixels sample their textures.
    // With one stage v keeps the registers and the stage's constant as the triangle set them.
    static void Shade(const GXDrawState& state, QuadSlots& v, const Quad& ras, const LaneCoords& coords,
                      const std::array<Lanes, 16>& lod, const bool (&live)[kLanes], Quad& src) {
        const bool single = state.numStages == 1;
        if (!single) {
            for (std::uint32_t slot = 0; slot < GX_CC_TEXC; ++slot) {
                v[slot] = SplatQuad(state.initial[slot]);
            }
        }
        for (std::uint32_t n = 0; n < state.numStages; ++n) {
            const GXStageState& st = state.stages[n];
            if (st.map != GX_TEXMAP_NULL) {
                LaneWords words{};
                if (st.map < state.maps.size()) {
                    const GXMapState& map = state.maps[st.map];
                    if (map.texture != nullptr && map.texture->uniform) {
                        std::uint32_t word;
                        std::memcpy(&word, map.texture->levels.front().texels.data(), 4);
                        words = LaneWords{} + word;
                    } else {
                        const std::array<Lanes, 2>& coord = coords[st.coord];
                        words = SampleLanes(map, coord[0], coord[1], lod[n], live);
                    }
                }
                const LaneWords byte = LaneWords{} + 255;
                const auto channel = [&words, &byte](int c) {
                    return reinterpret_cast<LaneInts>((words >> (8 * c)) & byte);
                };
                const Quad texel = {channel(0), channel(1), channel(2), channel(3)};
                v[GX_CC_TEXC] = {texel[st.texSwap[0]], texel[st.texSwap[1]], texel[st.texSwap[2]],
                                 texel[st.texSwap[3]]};
            } else {
                v[GX_CC_TEXC] = Broadcast(SplatInt(255));
            }
            v[GX_CC_TEXA] = Broadcast(v[GX_CC_TEXC][3]);
            if (st.lit) {
                v[GX_CC_RASC] = {ras[st.rasSwap[0]], ras[st.rasSwap[1]], ras[st.rasSwap[2]], ras[st.rasSwap[3]]};
            } else {
                v[GX_CC_RASC] = Broadcast(LaneInts{});
            }
            v[GX_CC_RASA] = Broadcast(v[GX_CC_RASC][3]);
            if (!single) {
                v[GX_CC_KONST] = SplatQuad(st.konst);
            }
            Quad out;
            for (int c = 0; c < 3; ++c) {
                out[c] = Combine(v[st.colourIn[0]][c], v[st.colourIn[1]][c], v[st.colourIn[2]][c], v[st.colourIn[3]][c],
                                 st.colourOp, st.clampInputs);
            }
            out[3] = Combine(v[st.alphaIn[0]][3], v[st.alphaIn[1]][3], v[st.alphaIn[2]][3], v[st.alphaIn[3]][3],
                             st.alphaOp, st.clampInputs);
            if (single) {  // the previous register is what the draw shows; the stage may have written another
                // A clamped combine is in 0 to 255 already.
                if (st.colourOp.dest == 0 && st.colourOp.clamp && st.alphaOp.dest == 0 && st.alphaOp.clamp) {
                    src = out;
                    return;
                }
                for (int c = 0; c < 3; ++c) {
                    src[c] = ClampLanes(st.colourOp.dest == 0 ? out[c] : v[0][c], 0, 255);
                }
                src[3] = ClampLanes(st.alphaOp.dest == 0 ? out[3] : v[0][3], 0, 255);
                return;
            }
            // A register's colour and its alpha seen as a colour.
            Quad& colourSlot = v[2 * st.colourOp.dest];
            colourSlot[0] = out[0];
            colourSlot[1] = out[1];
            colourSlot[2] = out[2];
            v[2 * st.alphaOp.dest][3] = out[3];
            v[2 * st.alphaOp.dest + 1] = Broadcast(out[3]);
        }
        for (int c = 0; c < 4; ++c) {
            src[c] = ClampLanes(v[0][c], 0, 255);
        }
    }

    // The stage set-up most draws use: one stage whose colour and alpha are the texture's times the rasterised
    // colour's, scaled and clamped, from a map of one level whose texels differ; every alpha passes. Its combine
    // needs neither the table of slots nor the input clamps (a texel and a rasterised channel lie in 0 to 255).
    [[nodiscard]] static bool Modulates(const GXDrawState& state) {
        if (state.numStages != 1 || !state.alphaAlways) {
            return false;
        }
        const GXStageState& st = state.stages[0];
        if (st.map >= state.maps.size() || !st.lit) {
            return false;
        }
        const GXMapState& map = state.maps[st.map];
        if (map.texture == nullptr || map.texture->uniform || map.lodMatters) {
            return false;
        }
        constexpr std::array<std::uint32_t, 4> kProduct = {GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO};
        constexpr std::array<std::uint32_t, 4> kInOrder = {0, 1, 2, 3};
        const auto plain = [](const GXStageState::Op& op) {
            return !op.subtract && op.bias == 0 && op.clamp && op.dest == 0;
        };
        return st.colourIn == kProduct && st.alphaIn == kProduct && st.texSwap == kInOrder && st.rasSwap == kInOrder &&
               plain(st.colourOp) && plain(st.alphaOp);
    }

    // A combine's scale as a multiplier of its sum, halved after: 2, 4 and 8, or 1 to halve it.
    [[nodiscard]] static std::uint16_t ScaleTimesTwo(std::uint32_t scale) {
        switch (scale) {
            case GX_CS_SCALE_2:
                return 4;
            case GX_CS_SCALE_4:
                return 8;
            case GX_CS_DIVIDE_2:
                return 1;
            default:
                return 2;
        }
    }

    // The colours of the lanes' pixels under a draw that Modulates: Combine's arithmetic on 16-bit lanes, half the
    // pixels' four channels in each half (the product of two bytes and the rounding's sums stay below 65536). ras is
    // the rasterised colour so widened, scale each channel's ScaleTimesTwo.
    [[nodiscard, gnu::always_inline]] static inline LaneWords Modulate(LaneWords texels, WideTexels ras, Shorts scale) {
        const WideTexels tex = Widen(texels);
        const Shorts round = Shorts{} + 127, one = Shorts{} + 1;
        const Shorts most = Shorts{} + 255;
        const auto channel = [&](Shorts t, Shorts r) {
            const Shorts sum = t * r + round;
            const Shorts lerp = (sum + (sum >> 8) + one) >> 8;
            const Shorts scaled = (lerp * scale) >> 1;
            return scaled > most ? most : scaled;
        };
        return Narrow({channel(tex.low, ras.low), channel(tex.high, ras.high)});
    }

    // The four channels of the lanes' packed pixels.
    [[nodiscard, gnu::always_inline]] static inline Quad Unpack(LaneWords words) {
        const LaneWords byte = LaneWords{} + 255;
        const auto channel = [&words, &byte](int c) { return reinterpret_cast<LaneInts>((words >> (8 * c)) & byte); };
        return {channel(0), channel(1), channel(2), channel(3)};
    }

    // Clamp8(RoundHalfAway(v)) of every lane, the first count of which are used.
    [[nodiscard, gnu::always_inline]] static inline LaneInts RoundClamp8(Lanes v, std::uint32_t count) {
        if (!AllNear(v)) {
            LaneInts out{};
            for (std::uint32_t i = 0; i < count; ++i) {
                out[i] = Clamp8(RoundHalfAway(v[i]));
            }
            return out;
        }
        return ClampLanes(RoundNear(v), 0, 255);
    }

    // Loads and stores of the first count words of the lanes, whole when there are as many as lanes.
    template <class V>
    [[nodiscard, gnu::always_inline]] static inline V LoadWords(const void* from, std::uint32_t count) {
        V v{};
        if (count == kLanes) {
            std::memcpy(&v, from, sizeof(V));
        } else {
            std::memcpy(&v, from, count * 4);
        }
        return v;
    }

    template <class V>
    [[gnu::always_inline]] static inline void StoreWords(void* to, const V& v, std::uint32_t count) {
        if (count == kLanes) {
            std::memcpy(to, &v, sizeof(V));
        } else {
            std::memcpy(to, &v, count * 4);
        }
    }

    // The depth test of the first count pixels of the lanes that are live (all ones in live), and the depth written
    // where it passes; a pixel failing it is no longer live.
    [[gnu::always_inline]] static inline void DepthTest(std::uint32_t zFunc, bool zUpdate, std::uint32_t* depthAt,
                                                        Lanes depth, std::uint32_t count, LaneInts& live) {
        Lanes clamped = depth < Splat(0.0f) ? Splat(0.0f) : depth;
        clamped = Splat(1.0f) < clamped ? Splat(1.0f) : clamped;  // NaN stays NaN, as std::clamp leaves it
        const Lanes scaled = clamped * Splat(static_cast<float>(0xFFFFFF));
        LaneInts z;
        if (AllNear(scaled)) {
            z = RoundNear(scaled);
        } else {
            for (std::uint32_t i = 0; i < kLanes; ++i) {
                z[i] = i < count ? RoundHalfAway(scaled[i]) : 0;  // NaN gives 0
            }
        }
        // Depths are 24-bit, so the signed comparisons are the unsigned ones.
        const auto stored = LoadWords<LaneInts>(depthAt, count);
        LaneInts pass;
        switch (zFunc) {
            case GX_NEVER:
                pass = LaneInts{};
                break;
            case GX_LESS:
                pass = z < stored;
                break;
            case GX_EQUAL:
                pass = z == stored;
                break;
            case GX_LEQUAL:
                pass = z <= stored;
                break;
            case GX_GREATER:
                pass = z > stored;
                break;
            case GX_NEQUAL:
                pass = z != stored;
                break;
            case GX_GEQUAL:
                pass = z >= stored;
                break;
            default:
                pass = SplatInt(-1);
                break;
        }
        pass &= live;
        if (zUpdate) {
            const LaneInts written = pass ? z : stored;
            StoreWords(depthAt, written, count);
        }
        live = pass;
    }

    [[gnu::always_inline]] static inline void DepthTest(const GXDrawState& state, std::uint32_t* depthAt, Lanes depth,
                                                        std::uint32_t count, LaneInts& live) {
        DepthTest(state.zFunc, state.zUpdate, depthAt, depth, count, live);
    }

    // Whether a blend factor reads the destination (the source's colour factor is the destination's colour).
    [[nodiscard]] static bool ReadsDestination(std::uint32_t factor, bool source) {
        return factor == GX_BL_DSTALPHA || factor == GX_BL_INVDSTALPHA ||
               (source && (factor == GX_BL_SRCCLR || factor == GX_BL_INVSRCCLR));
    }

    [[nodiscard, gnu::always_inline]] static inline LaneWords Pack(const Quad& q) {
        const auto w = [&q](int c) { return reinterpret_cast<LaneWords>(q[c]); };
        return w(0) | w(1) << 8 | w(2) << 16 | w(3) << 24;
    }

    // The bytes of a pixel the draw writes.
    [[nodiscard, gnu::always_inline]] static inline std::uint32_t WrittenBytes(const GXDrawState& state) {
        return (state.colourUpdate ? 0x00FFFFFFu : 0u) | (state.alphaUpdate ? 0xFF000000u : 0u);
    }

    // RoundClamp8 of a blend's sums: each of its two terms, a byte by a factor between 0 and 1, lies in [0, 255],
    // so the sum is neither negative nor far out and rounds up from a half without the checks.
    [[nodiscard, gnu::always_inline]] static inline LaneInts RoundBlended(Lanes sum) {
        LaneInts i = __builtin_convertvector(sum, LaneInts);  // toward zero, as RoundNear
        i -= (sum - __builtin_convertvector(i, Lanes)) >= Splat(0.5f);
        return i > SplatInt(255) ? SplatInt(255) : i;
    }

    // What the blender takes from the source before it reads the destination: the colours, packed, and where
    // neither factor reads the destination, the source's weighted term and the destination's factor.
    struct BlendSource {
        // The blender's settings, copied: the pixels' stores could otherwise alias the draw state.
        std::uint32_t mode = 0, srcFactorKind = 0, dstFactorKind = 0, logicOp = 0;
        Quad src;
        LaneWords packed;
        std::uint32_t written = 0;  // the bytes of a pixel the draw writes
        bool setsAlpha = false;     // the alpha written is the constant destination alpha, at alphaBits
        std::uint32_t alphaBits = 0;
        bool weighed = false;
        Lanes srcTerm[4]{}, dstFactor[4]{};
        bool alphaMix = false;  // the source's alpha and its complement weigh the source and the destination
        bool replaces = false;  // the packed source is written whole: no blend, every byte written
    };

    // weigh: work out the weighted terms where the factors allow (worth it for a source used many times).
    [[nodiscard, gnu::always_inline]] static inline BlendSource Source(const GXDrawState& state, const Quad& src,
                                                                       bool weigh) {
        BlendSource out{state.blendMode,
                        state.blendSrc,
                        state.blendDst,
                        state.logicOp,
                        src,
                        Pack(src),
                        WrittenBytes(state),
                        state.alphaUpdate && state.dstAlpha >= 0,
                        static_cast<std::uint32_t>(state.dstAlpha) << 24};
        out.alphaMix = state.blendSrc == GX_BL_SRCALPHA && state.blendDst == GX_BL_INVSRCALPHA;
        out.replaces = state.blendMode != GX_BM_BLEND && state.blendMode != GX_BM_SUBTRACT &&
                       state.blendMode != GX_BM_LOGIC && out.written == 0xFFFFFFFFu && !out.setsAlpha;
        if (weigh && state.blendMode == GX_BM_BLEND && !ReadsDestination(state.blendSrc, true) &&
            !ReadsDestination(state.blendDst, false)) {
            Lanes fs[4];
            Factors(state.blendSrc, true, src, src, fs);
            Factors(state.blendDst, false, src, src, out.dstFactor);
            for (int c = 0; c < 4; ++c) {
                out.srcTerm[c] = __builtin_convertvector(src[c], Lanes) * fs[c];
            }
            out.weighed = true;
        }
        return out;
    }

    // The blender: the source over the first count pixels at pixels, written where live (all ones).
    [[gnu::always_inline]] static inline void Blend(const BlendSource& source, std::uint8_t* pixels,
                                                    std::uint32_t count, LaneInts live) {
        if (source.replaces && count == kLanes && AllSet(live)) {  // nothing of the destination stays
            StoreWords(pixels, source.packed, kLanes);
            return;
        }
        const auto packed = LoadWords<LaneWords>(pixels, count);
        const auto dst = [&packed] {
            const LaneWords byte = LaneWords{} + 255;
            const auto channel = [&packed, &byte](int c) {
                return reinterpret_cast<LaneInts>((packed >> (8 * c)) & byte);
            };
            return Quad{channel(0), channel(1), channel(2), channel(3)};
        };
        const Quad& src = source.src;
        LaneWords result;
        switch (source.mode) {
            case GX_BM_BLEND: {
                if (source.alphaMix && !source.weighed) {
                    // An alpha of 255 weighs the source by 1 and the destination by 0, one of 0 the other way round:
                    // the mix is then exactly the one or the other.
                    const LaneInts ignored = ~live;
                    if (AllSet((src[3] == SplatInt(255)) | ignored)) {
                        result = source.packed;
                        break;
                    }
                    if (AllSet((src[3] == SplatInt(0)) | ignored)) {
                        if (!source.setsAlpha) {
                            return;
                        }
                        result = packed;
                        break;
                    }
                }
                const Quad d = dst();
                Quad mixed;
                if (source.weighed) {
                    for (int c = 0; c < 4; ++c) {
                        mixed[c] = RoundBlended(source.srcTerm[c] +
                                                __builtin_convertvector(d[c], Lanes) * source.dstFactor[c]);
                    }
                } else if (source.alphaMix) {  // Factors' two, the quotient worked out once
                    const Lanes fs = Over255(src[3]), fd = Splat(1.0f) - fs;
                    for (int c = 0; c < 4; ++c) {
                        mixed[c] = RoundBlended(__builtin_convertvector(src[c], Lanes) * fs +
                                                __builtin_convertvector(d[c], Lanes) * fd);
                    }
                } else {
                    Lanes fs[4], fd[4];
                    Factors(source.srcFactorKind, true, src, d, fs);
                    Factors(source.dstFactorKind, false, src, d, fd);
                    for (int c = 0; c < 4; ++c) {
                        mixed[c] = RoundBlended(__builtin_convertvector(src[c], Lanes) * fs[c] +
                                                __builtin_convertvector(d[c], Lanes) * fd[c]);
                    }
                }
                result = Pack(mixed);
                break;
            }
            case GX_BM_SUBTRACT: {
                const Quad d = dst();
                result = Pack({ClampLanes(d[0] - src[0], 0, 255), ClampLanes(d[1] - src[1], 0, 255),
                               ClampLanes(d[2] - src[2], 0, 255), ClampLanes(d[3] - src[3], 0, 255)});
                break;
            }
            case GX_BM_LOGIC:
                result = LogicOp(source.logicOp, source.packed, packed);
                break;
            default:
                result = source.packed;
                break;
        }
        if (source.setsAlpha) {
            result = (result & 0x00FFFFFFu) | source.alphaBits;
        }
        result = (result & source.written) | (packed & ~source.written);
        StoreWords(pixels, live ? result : packed, count);
    }

    // The word a blend that ignores the destination writes whole, or nothing: blending off, every byte written.
    [[nodiscard]] static std::optional<std::uint32_t> FillWord(const GXDrawState& state, const BlendSource& source) {
        if (state.blendMode == GX_BM_BLEND || state.blendMode == GX_BM_SUBTRACT || state.blendMode == GX_BM_LOGIC ||
            WrittenBytes(state) != 0xFFFFFFFFu) {
            return std::nullopt;
        }
        std::uint32_t word = source.packed[0];
        if (state.dstAlpha >= 0) {
            word = (word & 0x00FFFFFFu) | (static_cast<std::uint32_t>(state.dstAlpha) << 24);
        }
        return word;
    }

    // A triangle's three edges: edge e runs from one corner to the next; a pixel centre exactly on an edge
    // belongs to one of the two triangles that share it, by the edge's direction, so shared edges are drawn once.
    // In double, where the differences and products of the corners' floats are exact or nearly so: a corner may
    // lie millions of pixels off the picture.
    struct Edges {
        struct Edge {
            double fromX, fromY, dx, dy;
            bool owns;
        };
        Edge edge[3];

        explicit Edges(const GXTriangle& tri) {
            for (int e = 0; e < 3; ++e) {
                const GXTriangle::Corner& from = tri.corner[(e + 1) % 3];
                const GXTriangle::Corner& to = tri.corner[(e + 2) % 3];
                edge[e] = {from.x, from.y, static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y,
                           to.y < from.y || (to.y == from.y && to.x > from.x)};
            }
        }

        // The first x in [lo, hi) where changed(x) holds, hi if none, changed being false up to some x and true
        // from there on: guess (lo <= guess < hi) and its neighbour tested, then a halving search of the rest.
        template <class Changed>
        [[gnu::always_inline]] static std::uint32_t FirstWhere(std::uint32_t lo, std::uint32_t hi, std::uint32_t guess,
                                                               const Changed& changed) {
            const auto search = [&changed](std::uint32_t from, std::uint32_t to) {
                while (from < to) {
                    const std::uint32_t mid = from + (to - from) / 2;
                    if (changed(mid)) {
                        to = mid;
                    } else {
                        from = mid + 1;
                    }
                }
                return from;
            };
            if (changed(guess)) {
                return guess == lo || !changed(guess - 1) ? guess : search(lo, guess - 1);
            }
            return guess + 1 == hi || changed(guess + 1) ? guess + 1 : search(guess + 2, hi);
        }

        // The pixels of row y inside, [left, right) within the bounds [x0, x1). Along a row each edge's value only
        // grows or only falls (float rounding keeps the order), so they form one run: each end is searched for
        // from where the edge crosses the row, and is the one a test of every pixel finds.
        [[gnu::always_inline]] void Run(std::uint32_t y, std::uint32_t x0, std::uint32_t x1, std::uint32_t& left,
                                        std::uint32_t& right) const {
            const double cy = static_cast<double>(y) + 0.5;
            double rowTerm[3];
            for (int e = 0; e < 3; ++e) {
                rowTerm[e] = edge[e].dx * (cy - edge[e].fromY);
            }
            const auto inside = [this, &rowTerm](int e, std::uint32_t x) {
                const double w = rowTerm[e] - edge[e].dy * ((static_cast<double>(x) + 0.5) - edge[e].fromX);
                return w > 0 || (w == 0 && edge[e].owns);
            };
            left = x0;
            right = x1;
            for (int e = 0; e < 3 && left < right; ++e) {
                if (edge[e].dy == 0) {
                    if (!inside(e, left)) {
                        right = left;
                    }
                    continue;
                }
                // The pixel after the crossing, within [left, right) (the first one for a crossing not a number).
                const double crossing = edge[e].fromX - 0.5 + rowTerm[e] / edge[e].dy;
                std::uint32_t guess = left;
                if (crossing >= static_cast<double>(left)) {
                    guess = crossing < static_cast<double>(right - 1) ? static_cast<std::uint32_t>(crossing) + 1
                                                                      : right - 1;
                }
                if (edge[e].dy < 0) {  // inside from some pixel on
                    left = FirstWhere(left, right, guess, [&inside, e](std::uint32_t x) { return inside(e, x); });
                } else {  // inside up to some pixel
                    right = FirstWhere(left, right, guess, [&inside, e](std::uint32_t x) { return !inside(e, x); });
                }
            }
        }
    };

    // The depth plane at the lanes' pixels from x on, in row y.
    [[nodiscard, gnu::always_inline]] static inline Lanes DepthAt(const GXTriangle& tri, float rowDepth,
                                                                  std::uint32_t x) {
        const Lanes cx = LaneCentres(x - tri.x0);
        return Splat(rowDepth) + Splat(tri.depth.dx) * cx;
    }

    // A triangle whose stages give every pixel the same colour src, which passes the alpha test: only the depth
    // test and the blender are left for each pixel, and a run that neither tests depth nor reads what it covers
    // is filled.
    [[gnu::always_inline]] static inline void DrawSameColour(const GXDrawState& state, const GXTriangle& tri,
                                                             const GXTarget& target, GXBand band, const Quad& src,
                                                             bool depthTested) {
        const Edges edges(tri);
        const BlendSource source = Source(state, src, true);
        const std::optional<std::uint32_t> fill = depthTested ? std::nullopt : FillWord(state, source);
        for (std::uint32_t y = band.From(tri.y0); y < tri.y1; y = band.After(y)) {
            std::uint32_t left = 0, right = 0;
            edges.Run(y, tri.x0, tri.x1, left, right);
            std::uint8_t* row = target.colour + static_cast<std::size_t>(y) * target.width * 4;
            if (fill.has_value()) {
                const std::uint32_t word = *fill;
                for (std::uint32_t x = left; x < right; ++x) {
                    std::memcpy(row + static_cast<std::size_t>(x) * 4, &word, 4);
                }
                continue;
            }
            std::uint32_t* depthRow = target.depth + static_cast<std::size_t>(y) * target.width;
            const float rowDepth = tri.depth.at + tri.depth.dy * (static_cast<float>(y - tri.y0) + 0.5f);
            for (std::uint32_t x = left; x < right; x += kLanes) {
                const std::uint32_t lanes = std::min(kLanes, right - x);
                LaneInts live = FirstLanes(lanes);
                if (depthTested) {
                    DepthTest(state, depthRow + x, DepthAt(tri, rowDepth, x), lanes, live);
                    if (!AnySet(live)) {
                        continue;
                    }
                }
                Blend(source, row + static_cast<std::size_t>(x) * 4, lanes, live);
            }
        }
    }

    // Without depth or coordinates a pixel of a triangle of one colour needs its weights only to check that their
    // sum is a normal number, which holds for the whole triangle where every corner's 1/w lies well inside the
    // normal range and the triangle is large against its coordinates: rounding cannot then bring all three
    // weights of a pixel inside near 0 together, the largest staying above a third of their sum.
    [[nodiscard]] static bool SumNormalEverywhere(const GXTriangle& tri) {
        float extent = static_cast<float>(std::max(tri.x1, tri.y1)) + 1.0f;
        for (const GXTriangle::Corner& c : tri.corner) {
            if (!(c.invW >= 0x1p-30f && c.invW <= 0x1p30f)) {
                return false;
            }
            extent = std::max({extent, std::fabs(c.x) + 1.0f, std::fabs(c.y) + 1.0f});
        }
        return extent <= 0x1p20f && tri.area >= 8.0f * extent * extent * 0x1p-18f;
    }

    // A triangle under a draw that Modulates: DrawTriangleIn's walk with the stage worked out in place, every
    // alpha passing, and what the triangle and the draw give every pixel read once into locals (the pixels'
    // stores could otherwise alias them, so they would be read again for each group of lanes).
    [[gnu::always_inline]] static inline void DrawModulated(const GXDrawState& state, const GXTriangle& tri,
                                                            const GXTarget& target, GXBand band) {
        const bool depthTested = state.zEnable && !(state.zFunc == GX_ALWAYS && !state.zUpdate);
        const std::uint32_t zFunc = state.zFunc;
        const bool zUpdate = state.zUpdate;
        const GXStageState& stage = state.stages[0];
        const GXMapState& map = state.maps[stage.map];
        const bool linear = LinearBase(map.magFilter);
        const std::uint16_t colourScale = ScaleTimesTwo(stage.colourOp.scale);
        const std::uint16_t alphaScale = ScaleTimesTwo(stage.alphaOp.scale);
        Shorts scales;
        for (std::uint32_t i = 0; i < 2 * kLanes; ++i) {
            scales[i] = i % 4 == 3 ? alphaScale : colourScale;
        }
        const bool flat = tri.colour[0] == tri.colour[1] && tri.colour[1] == tri.colour[2];
        const bool flatEverywhere = flat && SumNormalEverywhere(tri);
        const WideTexels flatRas = Widen(LaneWords{} + std::bit_cast<std::uint32_t>(tri.colour[0]));
        const Lanes weightDx[3] = {Splat(tri.weight[0].dx), Splat(tri.weight[1].dx), Splat(tri.weight[2].dx)};
        Lanes corner[3][4], coordS[3], coordT[3];
        for (int i = 0; i < 3; ++i) {
            const GXRgba& c = tri.colour[i];
            corner[i][0] = Splat(c.r);
            corner[i][1] = Splat(c.g);
            corner[i][2] = Splat(c.b);
            corner[i][3] = Splat(c.a);
            coordS[i] = Splat(tri.coords[i][stage.coord][0]);
            coordT[i] = Splat(tri.coords[i][stage.coord][1]);
        }
        const Lanes depthDx = Splat(tri.depth.dx);
        const std::uint32_t x0 = tri.x0;
        const bool channelsBlended = state.blendMode == GX_BM_BLEND || state.blendMode == GX_BM_SUBTRACT;
        BlendSource blend = Source(state, Quad{}, false);
        const Edges edges(tri);
        for (std::uint32_t y = band.From(tri.y0); y < tri.y1; y = band.After(y)) {
            const auto rowY = static_cast<float>(y - tri.y0) + 0.5f;
            Lanes rowWeight[3];
            for (int i = 0; i < 3; ++i) {
                rowWeight[i] = Splat(tri.weight[i].at + tri.weight[i].dy * rowY);
            }
            const Lanes rowDepth = Splat(tri.depth.at + tri.depth.dy * rowY);
            std::uint8_t* row = target.colour + static_cast<std::size_t>(y) * target.width * 4;
            std::uint32_t* depthRow = target.depth + static_cast<std::size_t>(y) * target.width;
            std::uint32_t left = 0, right = 0;
            edges.Run(y, tri.x0, tri.x1, left, right);
            for (std::uint32_t x = left; x < right; x += kLanes) {
                const std::uint32_t lanes = std::min(kLanes, right - x);
                LaneInts live = FirstLanes(lanes);
                const Lanes cx = LaneCentres(x - x0);
                if (depthTested) {  // hidden pixels are not shaded, nor their weights divided
                    DepthTest(zFunc, zUpdate, depthRow + x, rowDepth + depthDx * cx, lanes, live);
                    if (!AnySet(live)) {
                        continue;
                    }
                }
                Lanes q[3];
                for (int i = 0; i < 3; ++i) {
                    q[i] = rowWeight[i] + weightDx[i] * cx;
                }
                const Lanes invW = q[0] + q[1] + q[2];
                Lanes k[3];
                for (int i = 0; i < 3; ++i) {
                    k[i] = q[i] / invW;  // perspective-correct weight
                }
                WideTexels ras = flatRas;
                if (!flat || !(flatEverywhere || AllNormal(invW))) {
                    Lanes colour[4] = {Splat(0.0f), Splat(0.0f), Splat(0.0f), Splat(0.0f)};
                    for (int i = 0; i < 3; ++i) {
                        for (int c = 0; c < 4; ++c) {
                            colour[c] += k[i] * corner[i][c];
                        }
                    }
                    ras = Widen(Pack({RoundClamp8(colour[0], lanes), RoundClamp8(colour[1], lanes),
                                      RoundClamp8(colour[2], lanes), RoundClamp8(colour[3], lanes)}));
                }
                Lanes s = Splat(0.0f), t = Splat(0.0f);
                for (int i = 0; i < 3; ++i) {
                    s += k[i] * coordS[i];
                    t += k[i] * coordT[i];
                }
                blend.packed = Modulate(SampleLevelLanes(map, 0, linear, s, t, live), ras, scales);
                if (channelsBlended) {
                    blend.src = Unpack(blend.packed);
                }
                Blend(blend, row + static_cast<std::size_t>(x) * 4, lanes, live);
            }
        }
    }

    // The walk over a triangle's pixels.
    [[gnu::always_inline]] static inline void DrawTriangleIn(const GXDrawState& state, const GXTriangle& tri,
                                                             const GXTarget& target, GXBand band) {
        const std::uint32_t used = state.usedCoords;
        // A test that passes every pixel and writes nothing needs no depth.
        const bool depthTested = state.zEnable && !(state.zFunc == GX_ALWAYS && !state.zUpdate);
        const bool early = depthTested && state.alphaAlways;
        // One colour at every corner: the perspective-correct weights of a pixel inside are at least 0 and sum
        // to 1 within a few units in the last place, so the interpolated colour rounds to the corners' colour
        // wherever their sum is a normal number (checked for each group of lanes).
        const bool flat = state.usesRasterised && tri.colour[0] == tri.colour[1] && tri.colour[1] == tri.colour[2];
        const Quad flatRas = SplatQuad({tri.colour[0].r, tri.colour[0].g, tri.colour[0].b, tri.colour[0].a});
        // Without depth or coordinates a pixel needs its weights only to check that sum (SumNormalEverywhere).
        const bool flatEverywhere = flat && SumNormalEverywhere(tri);
        QuadSlots v;
        for (std::uint32_t slot = 0; slot < GXDrawState::kSlots; ++slot) {
            v[slot] = SplatQuad(state.initial[slot]);
        }
        v[GX_CC_KONST] = SplatQuad(state.stages[0].konst);
        LaneCoords st{};  // the sets no stage samples stay zero
        std::array<Lanes, 16> stageLod{};
        // With no coordinates to sample by and one rasterised colour the stages give every pixel the same colour.
        if (used == 0 && (!state.usesRasterised || flatEverywhere)) {
            bool all[kLanes];
            std::fill_n(all, kLanes, true);
            Quad src;
            Shade(state, v, state.usesRasterised ? flatRas : Quad{}, st, stageLod, all, src);
            if (state.alphaAlways || state.alphaPasses[static_cast<std::uint32_t>(src[3][0])]) {
                DrawSameColour(state, tri, target, band, src, depthTested);
            }
            return;
        }
        const Edges edges(tri);
        const bool weighed = depthTested || used != 0 || (state.usesRasterised && !flatEverywhere);
        // The level of detail of each stage whose map's level matters: the triangle's where it is the same in
        // every group of pixels, else each group's own.
        const bool lodPerGroup = state.lodStages != 0 && !tri.affine;
        if (state.lodStages != 0 && tri.affine) {
            LaneGradients gradients;
            GroupGradients(tri, state.lodCoords, Splat(0.5f), 0.5f, gradients);
            StageLods(state, gradients, stageLod);
        }
        // Where the weights of a group allow the corners' one colour, the stages give it the colour they gave the
        // last such group.
        Quad shaded;
        bool haveShaded = false;
        BlendSource blend = Source(state, Quad{}, false);  // the source's colours set for each group
        for (std::uint32_t y = band.From(tri.y0); y < tri.y1; y = band.After(y)) {
            // The planes along the row, from the bounds' corner.
            const auto rowY = static_cast<float>(y - tri.y0) + 0.5f;
            float rowWeight[3];
            for (int i = 0; i < 3; ++i) {
                rowWeight[i] = tri.weight[i].at + tri.weight[i].dy * rowY;
            }
            const float rowDepth = tri.depth.at + tri.depth.dy * rowY;
            const float groupY = static_cast<float>(y & ~1u) - static_cast<float>(tri.y0) + 0.5f;
            std::uint8_t* row = target.colour + static_cast<std::size_t>(y) * target.width * 4;
            std::uint32_t* depthRow = target.depth + static_cast<std::size_t>(y) * target.width;
            std::uint32_t left = 0, right = 0;
            edges.Run(y, tri.x0, tri.x1, left, right);
            // A lane a pixel: the edge values, weights, depth and interpolated attributes of each.
            for (std::uint32_t x = left; x < right; x += kLanes) {
                const std::uint32_t lanes = std::min(kLanes, right - x);
                bool live[kLanes];
                for (std::uint32_t i = 0; i < kLanes; ++i) {
                    live[i] = i < lanes;
                }
                LaneInts liveMask = FirstLanes(lanes);
                Lanes depth = Splat(0.0f);
                Lanes k[3] = {};
                bool flatHere = flat;
                if (weighed) {
                    const Lanes cx = LaneCentres(x - tri.x0);
                    if (depthTested) {
                        depth = DepthAt(tri, rowDepth, x);
                    }
                    if (early) {  // hidden pixels are not shaded, nor their weights divided
                        DepthTest(state, depthRow + x, depth, lanes, liveMask);
                        if (!AnySet(liveMask)) {
                            continue;
                        }
                        for (std::uint32_t i = 0; i < kLanes; ++i) {
                            live[i] = liveMask[i] != 0;
                        }
                    }
                    Lanes q[3];
                    for (int i = 0; i < 3; ++i) {
                        q[i] = Splat(rowWeight[i]) + Splat(tri.weight[i].dx) * cx;
                    }
                    const Lanes invW = q[0] + q[1] + q[2];
                    flatHere = flat && (flatEverywhere || AllNormal(invW));
                    if (used != 0 || (state.usesRasterised && !flatHere)) {
                        for (int i = 0; i < 3; ++i) {
                            k[i] = q[i] / invW;  // perspective-correct weight
                        }
                    }
                }
                Quad ras;
                if (flatHere) {
                    ras = flatRas;
                } else {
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
                    ras = {RoundClamp8(colour[0], lanes), RoundClamp8(colour[1], lanes), RoundClamp8(colour[2], lanes),
                           RoundClamp8(colour[3], lanes)};
                }
                for (std::uint32_t bits = used; bits != 0; bits &= bits - 1) {
                    const auto n = static_cast<std::uint32_t>(std::countr_zero(bits));
                    st[n][0] = st[n][1] = Splat(0.0f);
                    for (int i = 0; i < 3; ++i) {
                        st[n][0] += k[i] * Splat(tri.coords[i][n][0]);
                        st[n][1] += k[i] * Splat(tri.coords[i][n][1]);
                    }
                }
                Quad src;
                const bool sameShade = used == 0 && (!state.usesRasterised || flatHere);
                if (sameShade && haveShaded) {
                    src = shaded;
                } else {
                    if (lodPerGroup) {
                        Lanes groupX;
                        for (std::uint32_t i = 0; i < kLanes; ++i) {
                            groupX[i] = static_cast<float>((x + i) & ~1u) - static_cast<float>(tri.x0) + 0.5f;
                        }
                        LaneGradients gradients;
                        GroupGradients(tri, state.lodCoords, groupX, groupY, gradients);
                        StageLods(state, gradients, stageLod);
                    }
                    Shade(state, v, ras, st, stageLod, live, src);
                    if (sameShade) {
                        shaded = src;
                        haveShaded = true;
                    }
                }
                if (!state.alphaAlways) {
                    for (std::uint32_t i = 0; i < lanes; ++i) {
                        live[i] = state.alphaPasses[static_cast<std::uint32_t>(src[3][i])];
                    }
                    liveMask = LiveMask(live);
                    if (depthTested) {
                        DepthTest(state, depthRow + x, depth, lanes, liveMask);
                    }
                }
                blend.src = src;
                blend.packed = Pack(src);
                Blend(blend, row + static_cast<std::size_t>(x) * 4, lanes, liveMask);
            }
        }
    }

    [[gnu::always_inline]] static inline void Draw(const GXDrawState& state, const GXTriangle& tri,
                                                   const GXTarget& target, GXBand band) {
        if (Modulates(state)) {
            DrawModulated(state, tri, target, band);
        } else {
            DrawTriangleIn(state, tri, target, band);
        }
    }
};

// The walk with everything it calls inlined, once for any x86-64 on four lanes and once for the processors
// with AVX2 on eight (eight-lane vectors; four-lane minimum, maximum and multiply of 32-bit integers, byte
// shuffles, three-operand forms). Both do the same IEEE arithmetic in the same order, and nothing is fused
// (-ffp-contract=off), so they draw the same pixels, inlined or not. The eight-lane walk must be inlined
// whole: a function it called outside the target would pass its eight-lane vectors another way. Under the
// sanitizers the four-lane walk, which they draw with unless a test asks for the processor's path, is left
// as it is written: inlined whole it draws at half the speed there (its one frame holds every local of the
// walk with their guards, set up at each triangle) and takes minutes to compile. An attribute cannot be
// chosen by a constant, so a macro names it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VANTOR_FLATTEN_WALK
#else
#define VANTOR_FLATTEN_WALK gnu::flatten
#endif
[[VANTOR_FLATTEN_WALK]] void DrawTriangleBaseline(const GXDrawState& state, const GXTriangle& tri,
                                                  const GXTarget& target, GXBand band) {
    PixelWalk<4>::Draw(state, tri, target, band);
}

// GCC alone: the clang of the fuzz build knows no "x86-64-v3" processor check, and draws with the baseline.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
[[gnu::flatten, gnu::target("arch=x86-64-v3")]] void DrawTriangleV3(const GXDrawState& state, const GXTriangle& tri,
                                                                    const GXTarget& target, GXBand band) {
    PixelWalk<8>::Draw(state, tri, target, band);
}

[[nodiscard]] bool ProcessorHasV3() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("x86-64-v3") != 0;
}
#endif
#undef VANTOR_FLATTEN_WALK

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
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    static const bool v3 = ProcessorHasV3();
    if (v3 && !target.portable) {
        DrawTriangleV3(state, tri, target, band);
        return;
    }
#endif
    DrawTriangleBaseline(state, tri, target, band);
}

}  // namespace Host
