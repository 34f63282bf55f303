// How long a loaded effect definition runs, read from its records: the emitter duration (how long it emits
// while switched on) and the element duration (how long its last particles and post effects live on after
// switch-off). Seconds; a negative value means without limit, and once one is seen it is the result.
// Header-only: effect instances below the effects runtime ask it when their file loads.
#pragma once
#include <algorithm>
#include <cstdint>

#include "effects/pyra_runtime/pyra_image.h"

namespace Pyra {

namespace durations {

template <class T>
[[nodiscard]] inline const T* At(const Bin::Link& link) {
    return Follow<const T>(link);
}

// A negative length replaces the running value; otherwise the larger one wins.
[[nodiscard]] inline float Combine(float running, float length) {
    return length < 0.0f ? length : std::max(running, length);
}

[[nodiscard]] inline float LongestLife(const Bin::cParticleDescriptor& d) {
    float life = 0.0f;
    for (const auto* b = At<Bin::cParticleBehaviour>(d.mpBehaviours); b != nullptr;
         b = At<Bin::cParticleBehaviour>(b->mpNext)) {
        life = std::max(life, b->mLifeBase.Get() + b->mLifeVariance.Get());
    }
    return life;
}

[[nodiscard]] inline float Descriptor(const Bin::cParticleDescriptor& d) {
    if (d.mEmitterLifeInfiniteFlag.Get() != 0) {
        return -1.0f;
    }
    float length = LongestLife(d) + d.mPauseTime.Get() + d.mPauseTimeVariance.Get() + d.mEmitterLifeBase.Get() +
                   d.mEmitterLifeVariance.Get();
    if (const auto* child = At<Bin::cParticleDescriptor>(d.mpChild)) {
        const float c = Descriptor(*child);
        length = c < 0.0f ? c : length + c;
    }
    return length;
}

[[nodiscard]] inline float DescriptorParticles(const Bin::cParticleDescriptor& d) {
    float length = LongestLife(d);
    if (const auto* child = At<Bin::cParticleDescriptor>(d.mpChild)) {
        const float c = DescriptorParticles(*child);
        length = c < 0.0f ? c : length + c;
    }
    return length;
}

// The running value over a descriptor list, walked while it is not negative.
template <class Record, class Length>
[[nodiscard]] float Walk(float running, const Bin::Link& first, Length length) {
    for (const auto* d = At<Record>(first); d != nullptr && running >= 0.0f; d = At<Record>(d->mpNext)) {
        running = Combine(running, length(*d));
    }
    return running;
}

// A part's descriptors combined into the running value, while that is not negative.
template <class Part, class Record, class Length>
[[nodiscard]] float AddPart(float running, const Bin::Link& part, Length length) {
    const auto* p = At<Part>(part);
    return p != nullptr && running >= 0.0f ? Combine(running, Walk<Record>(0.0f, p->mpDescriptors, length)) : running;
}

inline constexpr std::uint32_t kGeomInfinite = 0x1;
inline constexpr std::uint32_t kPostProInfinite = 0x2;

}  // namespace durations

[[nodiscard]] inline float EmitterDuration(const void* definition) {
    using namespace durations;
    const auto* def = static_cast<const Bin::cPyraEffectDefinition*>(definition);
    if (def == nullptr) {
        return 0.0f;
    }
    float d = 0.0f;
    if (const auto* particles = At<Bin::cPyraParticleEffect>(def->mpParticles)) {
        d = Walk<Bin::cParticleDescriptor>(d, particles->mpDescriptors, Descriptor);
    }
    d = AddPart<Bin::cPyraGeomEffect, Bin::cPyraGeomDescriptor>(d, def->mpGeom, [](const auto& g) {
        return (g.mFlags.Get() & kGeomInfinite) != 0
                   ? -1.0f
                   : g.mDuration.Get() + g.mFadeInTime.Get() + g.mFadeOutTime.Get() + g.mPauseTime.Get();
    });
    return AddPart<Bin::cPyraPostProEffect, Bin::cPyraPostProDescriptor>(d, def->mpPostPro, [](const auto& p) {
        return (p.mFlags.Get() & kPostProInfinite) != 0 ? -1.0f
                                                         : p.mDuration.Get() + p.mFadeInTime.Get() + p.mFadeOutTime.Get();
    });
}

[[nodiscard]] inline float ElementDuration(const void* definition) {
    using namespace durations;
    const auto* def = static_cast<const Bin::cPyraEffectDefinition*>(definition);
    if (def == nullptr) {
        return 0.0f;
    }
    float d = 0.0f;
    if (const auto* particles = At<Bin::cPyraParticleEffect>(def->mpParticles)) {
        d = Walk<Bin::cParticleDescriptor>(d, particles->mpDescriptors, DescriptorParticles);
    }
    return AddPart<Bin::cPyraPostProEffect, Bin::cPyraPostProDescriptor>(
        d, def->mpPostPro, [](const auto& p) { return p.mFadeOutTime.Get(); });
}

}  // namespace Pyra
