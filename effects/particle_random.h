// The particles' deterministic generator, x * 69069 + 41: every draw of the effects runtime is one step.
// Header-only, so that effect instances below the runtime can seed their bindings.
#pragma once
#include <array>
#include <bit>
#include <cstdint>

#include "foundation/maths/vector.h"

// The draws made of a generator's next seed, whichever way it steps to it.
template <class Generator>
struct cParticleDraws : Generator {
    // [0, 1) with 23 bits of resolution.
    [[nodiscard]] static float Fraction(std::uint32_t s) {
        return std::bit_cast<float>((s & 0x7FFFFFu) | 0x3F800000u) - 1.0f;
    }
    float Draw() { return Fraction(this->Step()); }
    // 0 or 1.
    std::uint32_t DrawBit() { return ((this->Step() & 0xFFFFu) + 0x8000u) >> 16; }
    // 0 ... n, rounded.
    std::int32_t DrawScaled(std::int32_t n) {
        return static_cast<std::int32_t>((static_cast<std::int64_t>(this->Step() & 0xFFFFu) * n + 0x8000) >> 16);
    }
    float Build(float base, float variance) { return base + variance * Draw(); }
    // z first, then y, then x; w is 0.
    void Build(cVector& out, const cVector& base, const cVector& variance) {
        out.z = Build(base.z, variance.z);
        out.y = Build(base.y, variance.y);
        out.x = Build(base.x, variance.x);
        out.w = 0.0f;
    }
};

// The generator's state, one step at a time.
struct cParticleSeedSteps {
    static constexpr std::uint32_t kFirstBaseSeed = 0x12345678;

    std::uint32_t mSeed = 0;
    static inline std::uint32_t mBaseSeed = kFirstBaseSeed;

    // Each seed starts 42 above the last.
    void Init() {
        mBaseSeed += 42;
        mSeed = mBaseSeed;
    }
    std::uint32_t Step() {
        mSeed = mSeed * 69069u + 41u;
        return mSeed;
    }
};

using cParticleRandomSeed = cParticleDraws<cParticleSeedSteps>;

// The per-particle seed: the same generator.
using cParticleRandomSeedHW = cParticleRandomSeed;

// The same seeds from a first one, each taken from it by a jump of its own (after k steps the seed is
// a^k s + c_k, modulo 2^32), so that a particle's draws do not wait on one another.
struct cParticleSeedJumpsFrom {
    std::uint32_t mStart = 0;
    std::uint32_t mTaken = 0;  // draws so far

    std::uint32_t Step() {
        ++mTaken;
        return Current();
    }
    // The seed after the draws so far, as the generator's would be.
    [[nodiscard]] std::uint32_t Current() const {
        if (mTaken < kJumps) [[likely]] {
            return mStart * kTable[mTaken].multiplier + kTable[mTaken].addend;
        }
        std::uint32_t seed = mStart * kTable[kJumps - 1].multiplier + kTable[kJumps - 1].addend;
        for (std::uint32_t k = kJumps - 1; k < mTaken; ++k) {
            seed = seed * 69069u + 41u;
        }
        return seed;
    }

    static constexpr std::uint32_t kJumps = 64;  // more than a particle's most draws
    struct Jump {
        std::uint32_t multiplier;
        std::uint32_t addend;
    };
    static constexpr std::array<Jump, kJumps> kTable = [] {
        std::array<Jump, kJumps> table{};
        table[0] = {1u, 0u};
        for (std::uint32_t k = 1; k < kJumps; ++k) {
            table[k] = {table[k - 1].multiplier * 69069u, table[k - 1].addend * 69069u + 41u};
        }
        return table;
    }();
};

using cParticleSeedJumps = cParticleDraws<cParticleSeedJumpsFrom>;
