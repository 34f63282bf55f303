// The model plug-in: one rigid model instance placed at the hybrid's world matrix every tick, set up
// directly on the instance manager (no channel mesh), with lighting, fade, rim light, attach mode, render
// layer and an optional visibility cell.
#pragma once
#include "entities/hybrid_system/hybrid.h"
#include "render/framework/memory/resources.h"

class cModelInstance;

struct alignas(16) cPluginSeedModel : HybridPluginSeed {
    ResourceIdentifier mMeshName;
    std::uint32_t mHiddenFlag;
    std::uint32_t mLightingType;
    std::uint32_t mShadowType;
    std::uint32_t mColour;
    std::int32_t mRenderLayer;
    std::int32_t mShadowReceive;
    std::int32_t mWorldIndex;
    std::uint32_t mCameraAttach;
    std::uint32_t mFadeFlag;
    float mFadeLevel;
    std::uint32_t mLightPeople;
    std::uint32_t mLightCreature;
    std::uint32_t mLightProp;
    std::uint32_t mRimLight;
    const char* mVizCellName;
};

void HybridPluginSeedModel_Init(HybridPluginSeed* seed);

class cPluginModel final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 45;

    void DeInit() override;
    void Tweak(std::uint32_t attribute, const void* value) override;
    void SimUpdate(const cTime& time) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    void HybridTurnedOn() override;
    void HybridTurnedOff() override;
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    // Replaces the instance; a negative attach type is taken as unattached.
    void SetMeshResource(const ResourceIdentifier* resource, long attach);
    [[nodiscard]] static std::int32_t GetModelManagerShadowType(std::uint32_t value);
    // The colour word with its three low bytes reversed (A B C D becomes A D C B).
    [[nodiscard]] static std::uint32_t ReorderColour(std::uint32_t colour);

    cModelInstance* mpIns = nullptr;
    std::uint32_t mLightSet = 0;
    static inline std::uint32_t mBaseID = 0;

private:
    void SetVisibilityCell(const char* name);
    void SetLightSetBit(std::uint32_t bit, bool on);
};
