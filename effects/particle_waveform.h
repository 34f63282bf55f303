// Particle waveforms over the runtime's six 512-entry tables, with the render driver whose level-of-detail
// distances the effect hybrids set. Header-only, so that the entity model, which sits below the effects
// runtime, can use them.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "effects/particle_random.h"
#include "effects/pyra_runtime/particle_render.h"
#include "foundation/maths/float_convert.h"

struct cParticleWaveFormTable {
    static constexpr std::uint32_t kEntries = 512;
    using Table = std::array<float, kEntries>;

    Table mNoiseTable;
    Table mSawToothTable;
    Table mSawToothInvTable;
    Table mSinTable;
    Table mSquareTable;
    Table mTriangleTable;

    // Built once, on first use.
    [[nodiscard]] static const cParticleWaveFormTable& Get() {
        static const cParticleWaveFormTable table = Build();
        return table;
    }

private:
    static cParticleWaveFormTable Build() {
        cParticleWaveFormTable t{};
        std::uint32_t s = 0x12345678;
        for (std::uint32_t i = 0; i < kEntries; ++i) {
            t.mNoiseTable[i] = static_cast<float>(s & 0xFFFFu) / 65535.0f;
            s = s * 69069u + 41u;
        }
        for (std::uint32_t i = 0; i < kEntries; ++i) {
            const float f = static_cast<float>(i);
            t.mSawToothTable[i] = f / 511.0f;
            t.mSawToothInvTable[i] = 1.0f - f / 511.0f;
            t.mSinTable[i] = 0.5f + 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * f / 511.0f);
            t.mSquareTable[i] = i < 256 ? 1.0f : 0.0f;
            t.mTriangleTable[i] = i < 256 ? f / 256.0f : 1.0f - (f - 256.0f) / 256.0f;
        }
        return t;
    }
};

struct cParticleWaveForm {
    enum eType : std::uint32_t { kNull, kNoise, kNoiseSmooth, kSquare, kSaw, kSawInv, kSin, kTriangle };

    std::uint32_t mID = 0;
    std::uint32_t mType = 0;
    float mBase = 0.0f;
    float mPhase = 0.0f;
    float mFreq = 0.0f;
    float mAmp = 0.0f;
    float mClampMin = 0.0f;
    float mClampMax = 0.0f;
    float mBaseVariance = 0.0f;
    float mPhaseVariance = 0.0f;
    float mFreqVariance = 0.0f;
    float mAmpVariance = 0.0f;
    float mClampMinVariance = 0.0f;
    float mClampMaxVariance = 0.0f;

    void Init() { *this = cParticleWaveForm{0, kSin, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f}; }

    // shape x amplitude + base, held below the maximum and then above the minimum (so the minimum wins when
    // the two cross). The table index wraps, negative times included.
    [[nodiscard]] float Evaluate(float t) const {
        const cParticleWaveFormTable& tables = cParticleWaveFormTable::Get();
        const float x = (t * mFreq + mPhase) * 511.0f;
        const std::int32_t i = TruncateToInt32(x);
        const auto at = [i](const cParticleWaveFormTable::Table& table, std::int32_t k = 0) {
            return table[static_cast<std::uint32_t>(i + k) & 511u];
        };
        float shape = 1.0f;
        switch (mType) {
            case kNoise:
                shape = at(tables.mNoiseTable);
                break;
            case kNoiseSmooth: {
                const float a = at(tables.mNoiseTable);
                shape = a + (x - static_cast<float>(i)) * (at(tables.mNoiseTable, 1) - a);
                break;
            }
            case kSquare:
                shape = at(tables.mSquareTable);
                break;
            case kSaw:
                shape = at(tables.mSawToothTable);
                break;
            case kSawInv:
                shape = at(tables.mSawToothInvTable);
                break;
            case kSin:
                shape = at(tables.mSinTable);
                break;
            case kTriangle:
                shape = at(tables.mTriangleTable);
                break;
            default:
                break;
        }
        float v = shape * mAmp + mBase;
        if (v >= mClampMax) {
            v = mClampMax;
        }
        if (v <= mClampMin) {
            v = mClampMin;
        }
        return v;
    }

    // A copy with its parameters drawn from the seed (six steps), evaluated; 1.0 for the null type.
    [[nodiscard]] float Evaluate(float t, cParticleRandomSeed& seed) const {
        if (mType == kNull) {
            return 1.0f;
        }
        cParticleWaveForm w = *this;
        w.mAmp = seed.Build(mAmp, mAmpVariance);
        w.mBase = seed.Build(mBase, mBaseVariance);
        w.mClampMin = seed.Build(mClampMin, mClampMinVariance);
        w.mClampMax = seed.Build(mClampMax, mClampMaxVariance);
        w.mFreq = seed.Build(mFreq, mFreqVariance);
        w.mPhase = seed.Build(mPhase, mPhaseVariance);
        return w.Evaluate(t);
    }
};
