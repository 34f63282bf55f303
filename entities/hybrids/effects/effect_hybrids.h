// Hybrids that carry effects into a level: an effect with a sound (also the template of effect pools), an
// effect with two blend values, an effect whose scaler follows a waveform, and the control that sets the
// particle renderer's level-of-detail distances.
#pragma once
#include <array>
#include <cstdint>

#include "effects/particle_waveform.h"
#include "entities/plugins/audio/plugin_audio.h"
#include "entities/plugins/behaviour/plugin_non_combat.h"
#include "entities/plugins/rfw/plugin_pyra.h"

class cHybridPyraEffect final : public Hybrid {
public:
    static inline std::uint32_t mBaseID = 0;

    // The plug-ins built, without a type id (the factory stamps it).
    cHybridPyraEffect() = default;
    // Leaves no effect-file registration behind when a pooled copy is destroyed.
    ~cHybridPyraEffect() override { mPyra.DeInit(); }

    // Makes copy, raw storage or a destroyed earlier copy, a working duplicate of this effect: built as
    // the factory builds it, the same effect file and switch, and a silent sound.
    void Clone(cHybridPyraEffect* copy) const;

    PluginPyra mPyra;
    PluginAudio mAudio;
};

// An effect with a sound that the player's spells can also react to; no behaviour beyond its plug-ins.
class cHybridPyraEffectTargetable final : public Hybrid {
public:
    static inline std::uint32_t mBaseID = 0;

    PluginPyra mPyra;
    PluginAudio mAudio;
    PluginNonCombat mNonCombat;
};

struct alignas(16) HybridSeedBlendablePyra : HybridSeed {
    float m_BlendZeroValue;
    float m_BlendOneValue;
};

class cHybridBlendablePyra final : public Hybrid {
public:
    static inline std::uint32_t mBaseID = 0;

    bool Init(HybridSeed* seed) override;

    PluginPyra m_PyraEffect;
    float m_BlendZeroValue = 0.0f;  // kept for whoever blends the effect
    float m_BlendOneValue = 0.0f;
};

struct alignas(16) cHybridSeedPyraEffectBlender : HybridSeed {
    std::uint32_t mType;
    std::array<float, 12> mValues;  // base, phase, freq, amp, clamp min and max, then their variances
};

void HybridPyraEffectBlender_SeedInit(HybridSeed* seed);

class cHybridPyraEffectBlender final : public Hybrid {
public:
    static inline std::uint32_t mBaseID = 0;

    bool Init(HybridSeed* seed) override;
    void Tweak(std::uint32_t attribute, const void* value) override;
    // Sets the effect's scaler from the waveform; the effect plug-in gets no step from here.
    void SimUpdate(const cTime& now) override;

    cParticleWaveForm mWaveForm;
    PluginPyra mPyra;

private:
    [[nodiscard]] std::array<float*, 12> Floats();
};

struct alignas(16) cHybridSeedPyraControl : HybridSeed {
    std::array<float, 8> mLod;
};

void HybridPyraControl_SeedInit(HybridSeed* seed);

class cHybridPyraControl final : public Hybrid {
public:
    static inline std::uint32_t mBaseID = 0;

    // The distances are global: the last control initialised wins, and none is restored when it goes.
    bool Init(HybridSeed* seed) override;
    void Tweak(std::uint32_t attribute, const void* value) override;
    void SimUpdate(const cTime& /*time*/) override {}
};
