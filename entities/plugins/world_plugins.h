// The plug-ins a level's world hybrids embed, at their least: each keeps what its seed names (the model,
// the navigation mesh or world) and does nothing else yet. The model instance, the
// static collision body and navigation grow here when their subsystems' plug-ins are built.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"
#include "entities/plugins/physics/plugin_collision_mesh.h"
#include "render/framework/memory/resources.h"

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

    [[nodiscard]] bool HasSimUpdate() const override { return false; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    ResourceIdentifier mMeshName{};

    static inline std::uint32_t mBaseID = 0;
};

struct alignas(16) PluginSeedNavigationMesh : HybridPluginSeed {
    ResourceIdentifier mNavigationResource;
    std::uint32_t mDynamic;
    float mUpHeightDistance;
    float mHeightCheck;
    float mAdvancedHeightCheck;
};

void HybridPluginNavMesh_Init(HybridPluginSeed* seed);

class PluginNavigationMesh final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 14;

    [[nodiscard]] bool HasSimUpdate() const override { return false; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    ResourceIdentifier mNavigationResource{};
    bool mDynamic = false;

    static inline std::uint32_t mBaseID = 0;
};

struct alignas(16) PluginSeedNavigationWorld : HybridPluginSeed {
    ResourceIdentifier mNavigationWorld;
};

class PluginNavigationWorld final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 61;

    [[nodiscard]] bool HasSimUpdate() const override { return false; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    ResourceIdentifier mNavigationWorld{};

    static inline std::uint32_t mBaseID = 0;
};
