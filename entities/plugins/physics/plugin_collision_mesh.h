// The collision-mesh plug-in: a world entity's static collision, one world body over a clustered mesh
// loaded as an asset.
#pragma once
#include "entities/hybrid_system/hybrid.h"
#include "entities/plugins/collision_asset_client.h"
#include "render/framework/memory/resources.h"

struct alignas(16) PluginSeedCollisionMesh : HybridPluginSeed {
    ResourceIdentifier CollisionMesh;  // first word: the asset's name hash, 0 for none
};

class PluginCollisionMesh final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 12;

    void DeInit() override;
    [[nodiscard]] bool HasSimUpdate() const override { return false; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    cPluginColMeshAssetClient mColMeshClient;

    static inline std::uint32_t mBaseID = 0;
};
