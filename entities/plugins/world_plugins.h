// The navigation plug-ins a level's world hybrids embed: each names a navigation asset in its seed and
// attaches a client that registers the asset's body with the navigation manager while it is loaded.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"
#include "entities/plugins/navigation/nav_asset_clients.h"
#include "entities/plugins/physics/plugin_collision_mesh.h"
#include "entities/plugins/rfw/plugin_model.h"
#include "render/framework/memory/resources.h"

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

    void DeInit() override;
    void Tweak(std::uint32_t /*attribute*/, const void* /*value*/) override {}
    [[nodiscard]] bool HasSimUpdate() const override { return false; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    // Attaches the client when the seed names a mesh.
    void Init(HybridPluginSeed* seed) override;

    ResourceIdentifier mNavigationResource{};
    cPluginNavMeshAssetClient mNavMeshClient;

    static inline std::uint32_t mBaseID = 0;
};

struct alignas(16) PluginSeedNavigationWorld : HybridPluginSeed {
    ResourceIdentifier mNavigationWorld;
};

class PluginNavigationWorld final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 61;

    void DeInit() override;
    void Tweak(std::uint32_t /*attribute*/, const void* /*value*/) override {}
    [[nodiscard]] bool HasSimUpdate() const override { return false; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    ResourceIdentifier mNavigationWorld{};
    cPluginNavWorldAssetClient mNavWorldClient;

    static inline std::uint32_t mBaseID = 0;
};
