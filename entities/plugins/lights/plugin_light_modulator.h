// Makes a hybrid the projector of a light-modulation map: the map comes from an image asset and follows
// the hybrid's position and axes every tick while the image is loaded.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"
#include "entities/light_modulator_client.h"
#include "render/framework/memory/resources.h"

struct alignas(16) cPluginSeedLightModulator : HybridPluginSeed {
    ResourceIdentifier mTexture;  // word 0: the image's name hash, 0 for none
    float mMin;
    float mMax;
};

void HybridPluginSeedLightModulator_Init(HybridPluginSeed* seed);

class cPluginLightModulator final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 44;
    static constexpr const char* kImageType = "LightModulationMap";
    enum Attribute : std::uint32_t { kTexture = 0, kMin = 1, kMax = 2 };

    void DeInit() override;
    void Tweak(std::uint32_t attribute, const void* value) override;
    void SimUpdate(const cTime& time) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    cPluginLightModulatorClient mModClient;
    bool mClientAdded = false;
    // Kept as given; the map's range is fixed when the image loads.
    float mMin = 0.0f;
    float mMax = 0.0f;

    static inline std::uint32_t mBaseID = 0;
};
