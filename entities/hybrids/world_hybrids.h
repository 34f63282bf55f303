// The level's static pieces: the world hybrid with its model, collision mesh and navigation mesh, and the
// world-level hybrid with the navigation world.
#pragma once
#include <cstdint>

#include "entities/plugins/world_plugins.h"

struct alignas(16) HybridSeedWorld : HybridSeed {
    std::uint32_t mLoadingScreenDisable;
};

void HybridSeedWorld_Init(HybridSeed* seed);

class cHybridWorld final : public Hybrid {
public:
    static inline std::uint32_t mBaseID = 0;

    bool Init(HybridSeed* seed) override;

    cPluginModel mMesh;
    PluginCollisionMesh mCollision;
    PluginNavigationMesh mNavigation;
    bool mDisableLoadingScreenInMyZone = false;
    bool mFirstUpdate = false;
};

class cHybridWorldLevel final : public Hybrid {
public:
    static inline std::uint32_t mBaseID = 0;

    PluginNavigationWorld mWorldMap;
};
