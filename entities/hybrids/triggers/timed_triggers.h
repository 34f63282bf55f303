// Triggers without a trigger plug-in: the cut-scene preload trigger, which polls its region for the
// streaming system's tracked position and asks the cut-scene memory manager to preload or force-load
// zones, and the effect timer trigger, which switches up to five effects on and off at random intervals.
#pragma once
#include <array>
#include <cstdint>

#include "entities/plugins/behaviour/plugin_region.h"
#include "render/framework/memory/resources.h"

struct alignas(16) HybridSeedCutscenePreloadTrigger : HybridSeed {
    std::uint32_t mStartOff;
    std::array<const char*, 4> mLoadZone;
    std::array<const char*, 3> mUnloadZone;
};

class cHybridCutscenePreloadTrigger final : public Hybrid {
public:
    static constexpr std::size_t kZoneNameSize = 64;
    static constexpr std::uint8_t RETURN_CONTROL_SLOWLY_FRAMES = 3;
    static inline std::uint32_t mBaseID = 0;
    static inline std::uint16_t s_NextUniqueId = 1;
    static inline std::uint16_t s_TriggerIdInControl = 0;

    bool Init(HybridSeed* seed) override;
    int DeInit() override;
    void SimUpdate(const cTime& time) override;
    void TurnedOff() override;

    PluginRegion mRegion;
    std::uint8_t mStartOff = 0;
    std::uint8_t mReturnControlSlowly = 0;
    std::uint16_t m_MyUniqueId = 0;
    char mLoadZone[4][kZoneNameSize] = {};
    char mUnloadZone[3][kZoneNameSize] = {};

private:
    void ReleaseIfInControl();
};

struct alignas(16) cHybridSeedPyraEffectTimerTrigger : HybridSeed {
    float mRepeatBase;
    float mRepeatVariance;
    float mDurationBase;
    float mDurationVariance;
    std::array<ResourceIdentifier, 5> mEffect;
};

void HybridSeedPyraEffectTimerTrigger_Init(HybridSeed* seed);

class cHybridPyraEffectTimerTrigger final : public Hybrid {
public:
    static inline std::uint32_t mBaseID = 0;

    bool Init(HybridSeed* seed) override;
    void Tweak(std::uint32_t attribute, const void* value) override;
    void SimUpdate(const cTime& now) override;
    void EffectsUpdate(const cTime& now, std::uint32_t on);
    // The next value in [0, 1) of the trigger's own generator.
    float NextRandom();

    float mRepeatBase = 0.0f;
    float mRepeatVariance = 0.0f;
    float mDurationBase = 0.0f;
    float mDurationVariance = 0.0f;
    std::uint32_t mState = 0;  // 0 waiting, 1 running
    cTime mRepeatNext{0};
    cTime mDurationNext{0};
    std::uint32_t mRandomSeed = 0;
    std::array<ResourceIdentifier, 5> mEntityGUIDs{};
};
