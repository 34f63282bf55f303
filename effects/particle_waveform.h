// A particle waveform and the particle renderer's level-of-detail distances: the least of the effects
// runtime that the effect hybrids use. Header-only, so that the entity model, which sits below the
// effects runtime, can use them.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

struct cParticleWaveForm {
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

    // shape x amplitude + base, clamped. The shapes read from the runtime's 512-entry tables come with the
    // runtime; until then every shape is the one without a table, 1.0.
    [[nodiscard]] float Evaluate(float /*t*/) const {
        const float shape = 1.0f;
        return std::clamp(shape * mAmp + mBase, mClampMin, std::max(mClampMin, mClampMax));
    }
};

struct cParticleRender {
    static inline std::array<float, 8> mLodDistances{};
};
