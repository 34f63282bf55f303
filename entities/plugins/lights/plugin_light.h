// Makes a hybrid one light of the world's light settings: ambient, directional, point or rim, with the
// light sets it lights and, optionally, only the visibility cells around it.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"
#include "render/framework/lights/light.h"

struct alignas(16) cPluginSeedLight : HybridPluginSeed {
    std::uint32_t mType;
    std::uint32_t mShadowCast;
    float mShadowLevel;
    float mModulation;
    float mRadius;
    float mFallOffStart;
    std::uint32_t mLSGlobal;
    std::uint32_t mLSPeople;
    std::uint32_t mLSCreature;
    std::uint32_t mLSProp;
    float mOffsetH;
    float mOffsetV;
    std::uint32_t mRimAsKey;
    std::uint32_t mColour;  // 0xAARRGGBB
    float mIntensity;
    std::uint32_t mLocalLight;
};

void HybridPluginSeedLight_Init(HybridPluginSeed* seed);

class cPluginLight final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 43;
    enum Attribute : std::uint32_t {
        kType = 0,
        kShadowCast = 1,
        kShadowLevel = 2,
        kModulation = 3,
        kRadius = 4,
        kFallOffStart = 5,
        kLightAll = 6,
        kLightPeople = 7,
        kLightCreature = 8,
        kLightProp = 9,
        kHorizontalOffset = 10,
        kVerticalOffset = 11,
        kRimAsKey = 12,
        kColour = 13,
        kIntensity = 14,
        kLocal = 15,
    };
    // Values of "Type"; any other switches the light off.
    enum LightType : std::uint32_t { kAmbient = 1, kDirectional = 2, kPoint = 3, kRim = 4 };

    void DeInit() override;
    void Tweak(std::uint32_t attribute, const void* value) override;
    [[nodiscard]] bool HasSimUpdate() const override { return false; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void TweakPosition() override;
    void Init(HybridPluginSeed* seed) override;

    // Writes this plug-in's values into its light slot and marks the lights changed.
    void SettingsUpdate();

    cVector mColour{0, 0, 0, 0};
    cVector mPosition{0, 0, 0, 0};
    cVector mDirection{0, 0, 0, 0};
    float mIntensity = 0.0f;
    float mRadius = 0.0f;
    float mFallOffStart = 0.0f;  // percent of the radius
    float mModulation = 0.0f;
    float mShadowLevel = 0.0f;
    float mHorizOffset = 0.0f;
    float mVertOffset = 0.0f;
    std::uint32_t mLightFlags = 0;
    std::uint32_t mRGBA = 0;  // the colour scaled by the intensity: blue << 16 | green << 8 | red
    std::uint32_t mType = 0;
    std::uint32_t mLightSet = 0;
    std::uint32_t mLightHandle = cLightSettings::kNone;
    std::uint32_t mShadowCast = 0;
    std::uint32_t mRimAsKey = 0;
    std::uint32_t mLocalLight = 0;

    static inline std::uint32_t mBaseID = 0;

private:
    void ReadPlacement();
    void SetLightSetBit(std::uint32_t bit, std::uint32_t on);
};

// The colour word 0xAARRGGBB as (RR, GG, BB, AA) / 255.
[[nodiscard]] cVector UnpackLightColour(std::uint32_t argb);
// 127.5 x intensity x each of red, green and blue, truncated to its low 8 bits, as blue << 16 | green << 8
// | red.
[[nodiscard]] std::uint32_t PackLightColour(const cVector& colour, float intensity);
