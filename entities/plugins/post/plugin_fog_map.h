// A fog map placed where its hybrid is created: texture, colour, projection and extent copied into one
// instance of the fog-map pass. It does not follow the hybrid afterwards.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"
#include "render/framework/passes/fog_map_render.h"

struct alignas(16) cPluginSeedFogMap : HybridPluginSeed {
    const char* mTexture;
    std::uint32_t mColour;  // 0xAARRGGBB, 0x80 per channel the normal full value
    std::uint32_t mProjectionType;
    float mZnear;
    float mZfar;
    float mYbottom;
    float mYtop;
    float mRadius;
    float mFalloffStart;  // percent of the radius
};

void HybridPluginSeedFogMap_Init(HybridPluginSeed* seed);

// The colour word 0xAARRGGBB as (RR, GG, BB, AA) x 2 / 255.
[[nodiscard]] cVector FogMapColour(std::uint32_t argb);

class cPluginFogMap final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 67;
    enum Attribute : std::uint32_t {
        kTexture = 0,
        kColour = 1,
        kProjection = 2,
        kNear = 3,
        kFar = 4,
        kBottom = 5,
        kTop = 6,
        kRadius = 7,
        kFalloffStart = 8,
    };

    void DeInit() override;
    void Tweak(std::uint32_t attribute, const void* value) override;
    [[nodiscard]] bool HasSimUpdate() const override { return false; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    cFogMapRender::FogMapInstance* mpFogMapInstance = nullptr;
    static inline std::uint32_t mBaseID = 0;
};
