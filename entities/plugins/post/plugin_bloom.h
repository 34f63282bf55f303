// Glows placed in the world: a bloom of four coloured layers, or a bloom ray, held in a slot of the bloom
// pass at the hybrid's position. With every slot taken the plug-in stays inert.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"
#include "render/framework/passes/bloom_render.h"

struct alignas(16) cPluginSeedBloom : HybridPluginSeed {
    std::uint32_t mActiveFlag;
    std::uint32_t mColour0;
    std::uint32_t mActive0;
    std::uint32_t mColour1;
    std::uint32_t mActive1;
    std::uint32_t mColour2;
    std::uint32_t mActive2;
    std::uint32_t mColour3;
    std::uint32_t mActive3;
};

struct alignas(16) cPluginSeedBloomRay : HybridPluginSeed {
    std::uint32_t mActiveFlag;
    std::uint32_t mColour0;
    std::uint32_t mColour1;
    float mScale0;
    float mScale1;
    std::uint32_t mLayerCount;
    float mRadius0;
    float mRadius1;
};

void HybridPluginSeedBloom_Init(HybridPluginSeed* seed);
void HybridPluginSeedBloomRay_Init(HybridPluginSeed* seed);

// A level colour word as the bloom pass stores it: the top byte stays, the other three are reversed.
[[nodiscard]] constexpr std::uint32_t BloomColour(std::uint32_t word) {
    return (word & 0xFF00FF00u) | ((word & 0xFFu) << 16) | ((word >> 16) & 0xFFu);
}

class cPluginBloom final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 54;
    enum Attribute : std::uint32_t {
        kActive = 0,
        kColour0 = 1,
        kActive0 = 2,
        kColour1 = 3,
        kActive1 = 4,
        kColour2 = 5,
        kActive2 = 6,
        kColour3 = 7,
        kActive3 = 8,
    };

    void DeInit() override;
    void Tweak(std::uint32_t attribute, const void* value) override;
    void SimUpdate(const cTime& time) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    sBloomInstance* mpInstance = nullptr;
    static inline std::uint32_t mBaseID = 0;

private:
    void Place();
};

class cPluginBloomRay final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 56;
    enum Attribute : std::uint32_t {
        kActive = 0,
        kColour0 = 1,
        kColour1 = 2,
        kScale0 = 3,
        kScale1 = 4,
        kLayerCount = 5,
        kRadius0 = 6,
        kRadius1 = 7,
    };

    void DeInit() override;
    void Tweak(std::uint32_t attribute, const void* value) override;
    void SimUpdate(const cTime& time) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    sBloomRayInstance* mpInstance = nullptr;
    static inline std::uint32_t mBaseID = 0;
};
