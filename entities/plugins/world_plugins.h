// The navigation plug-ins a level's world hybrids embed, at their least: each keeps the navigation mesh
// or world its seed names and does nothing else yet; navigation grows here when its subsystem is built.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"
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
