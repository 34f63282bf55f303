// Fades the models of its hybrid's render plug-ins in or out over a time, between two levels.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"

class cModelInstance;
class cModelProp;
class cModelSkin;

struct alignas(16) PluginSeedFade : HybridPluginSeed {
    std::uint32_t mEnableFade;
    std::int32_t mFadeInTimeMS;
    std::int32_t mFadeOutTimeMS;
    float mFadeRangeUpper;
    float mFadeRangeLower;
};

void HybridPluginSeedFade_Init(HybridPluginSeed* seed);

class PluginFade final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 105;
    enum Attribute : std::uint32_t {
        kEnableFade = 0,
        kFadeInTime = 1,
        kFadeOutTime = 2,
        kFadeRangeUpper = 3,
        kFadeRangeLower = 4,
    };
    enum FadeState : std::int32_t { FadeState_None = 0, FadeState_In = 1, FadeState_Out = 2 };

    void DeInit() override {}
    void Tweak(std::uint32_t attribute, const void* value) override;
    void SimUpdate(const cTime& time) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    // Starts (or restarts) a fade from now; nothing while fading is disabled. A hybrid with no model to
    // fade stays at FadeState_None.
    void SetFadeState(FadeState state);
    [[nodiscard]] bool IsFading() const { return meFadingState != FadeState_None; }
    void UpdateFade();
    void SetFadeLevels(float level);

    // Game time in milliseconds.
    [[nodiscard]] static std::int32_t NowMS();

    std::int32_t mFadeInTimeMS = 0;
    std::int32_t mFadeOutTimeMS = 0;
    float mFadeRangeUpper = 0.0f;
    float mFadeRangeLower = 0.0f;
    bool mbEnableFade = false;
    std::int32_t mFadeStartTimeMS = 0;
    FadeState meFadingState = FadeState_None;
    // The models found at the fade's start, not owned: the model plug-in's instance and the rigid and the
    // skinned render plug-ins' meshes.
    cModelInstance* mpModelInstance = nullptr;
    cModelProp* mpModelProp = nullptr;
    cModelSkin* mpModelSkin = nullptr;

    static inline std::uint32_t mBaseID = 0;
};
