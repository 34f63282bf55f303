/*
 * Describes two hybrid classes to the hybrid system and carries the world seed's one setting into
 * the live object. Each HybridInfo ties a name to a construct function, a table of plug-in
 * offsets, the object and seed sizes, an attribute table and a seed initialiser. The initialiser
 * gives the seed its defaults, and Init later reads the seed.
 */
#include "entities/hybrids/world_hybrids.h"

#include "entities/hybrid_system/start_up_types.h"

#include <cstddef>

#include "entities/hybrid_system/hybrid_registry.h"

void HybridSeedWorld_Init(HybridSeed* seed) {
    HybridSeed_Init(seed);
    // Zero is the value Init reads as "not disabled", so a seed whose attribute is never written
    // leaves the loading screen alone.
    static_cast<HybridSeedWorld*>(seed)->mLoadingScreenDisable = 0;
}

bool cHybridWorld::Init(HybridSeed* seed) {
    Hybrid::Init(seed);
    mFirstUpdate = false;
    // Any nonzero number counts as true: 1 and 2 both set the flag.
    mDisableLoadingScreenInMyZone = static_cast<const HybridSeedWorld*>(seed)->mLoadingScreenDisable != 0;
    return true;
}

namespace {

HybridAttributeEntry gHybridWorldMetaTags[] = {
    AttrU32(0, "LoadingScreenDisable", SeedOffset(&HybridSeedWorld::mLoadingScreenDisable)),
    AttrEnd(),
};
HybridAttributeTable gHybridWorldAttributeTable(gHybridWorldMetaTags);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Listed collision mesh, model, navigation mesh, as level data orders the plug-in seeds.
HybridPluginOffset gHybridWorldOffsetEntries[] = {
    HybridPluginOffset::Entry(offsetof(cHybridWorld, mCollision), PluginCollisionMesh::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridWorld, mMesh), cPluginModel::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridWorld, mNavigation), PluginNavigationMesh::kEnum),
    HybridPluginOffset::End(),
};
HybridPluginOffset gHybridWorldLevelOffsetEntries[] = {
    HybridPluginOffset::Entry(offsetof(cHybridWorldLevel, mWorldMap), PluginNavigationWorld::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
}  // namespace

HybridInfo& HybridWorldRegistration() {
    // Built on the first call and returned by each later one, so the class has a single HybridInfo
    // whichever start-up code asks first.
    static HybridInfo info("HybridWorld", &ConstructHybrid<cHybridWorld>, gHybridWorldOffsetEntries,
                           &cHybridWorld::mBaseID, sizeof(cHybridWorld), sizeof(HybridSeedWorld),
                           &gHybridWorldAttributeTable, &HybridSeedWorld_Init);
    return info;
}

namespace {

// At this file's start-up unless the program's start-up table registered it earlier.
const HybridInfo& gHybridWorldInfo = HybridWorldRegistration();

HybridAttributeEntry gHybridWorldLevelMetaTags[] = {AttrEnd()};
HybridAttributeTable gHybridWorldLevelAttributeTable(gHybridWorldLevelMetaTags);
// This class adds no seed fields, hence the plain HybridSeed size and initialiser and an attribute
// table holding only its end mark.
HybridInfo gHybridWorldLevelInfo("HybridWorldLevel", &ConstructHybrid<cHybridWorldLevel>,
                                 gHybridWorldLevelOffsetEntries, &cHybridWorldLevel::mBaseID, sizeof(cHybridWorldLevel),
                                 sizeof(HybridSeed), &gHybridWorldLevelAttributeTable, &HybridSeed_Init);

}  // namespace
