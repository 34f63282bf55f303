#include "entities/plugins/world_plugins.h"

#include "entities/hybrid_system/hybrid_registry.h"

void HybridPluginNavMesh_Init(HybridPluginSeed* seed) {
    HybridPluginSeed_Init(seed);
    auto* mesh = static_cast<PluginSeedNavigationMesh*>(seed);
    mesh->mUpHeightDistance = 0.5f;
    mesh->mHeightCheck = 1.0f;
    mesh->mAdvancedHeightCheck = 1.0f;
}

void PluginNavigationMesh::Init(HybridPluginSeed* seed) {
    const auto* mesh = static_cast<const PluginSeedNavigationMesh*>(seed);
    mNavigationResource = mesh->mNavigationResource;
    mDynamic = mesh->mDynamic != 0;
}

void PluginNavigationWorld::Init(HybridPluginSeed* seed) {
    mNavigationWorld = static_cast<const PluginSeedNavigationWorld*>(seed)->mNavigationWorld;
}

namespace {

HybridAttributeEntry gPluginNavigationMeshMetaTags[] = {
    Attr16(0, "Navigation Mesh", SeedOffset(&PluginSeedNavigationMesh::mNavigationResource)),
    AttrU32(1, "Dynamic", SeedOffset(&PluginSeedNavigationMesh::mDynamic)),
    AttrU32(2, "Up Height Distance", SeedOffset(&PluginSeedNavigationMesh::mUpHeightDistance)),
    AttrU32(3, "Height Check", SeedOffset(&PluginSeedNavigationMesh::mHeightCheck)),
    AttrU32(4, "Advanced Height Check", SeedOffset(&PluginSeedNavigationMesh::mAdvancedHeightCheck)),
    AttrEnd(),
};
HybridAttributeTable gPluginNavigationMeshAttributeTable(gPluginNavigationMeshMetaTags);
HybridPluginInfo gPluginNavigationMeshInfo("PluginNavigationMesh", &PluginNavigationMesh::mBaseID,
                                           PluginNavigationMesh::kEnum, sizeof(PluginNavigationMesh),
                                           sizeof(PluginSeedNavigationMesh), &gPluginNavigationMeshAttributeTable,
                                           &HybridPluginNavMesh_Init);

HybridAttributeEntry gPluginNavigationWorldMetaTags[] = {
    Attr16(0, "Navigation World", SeedOffset(&PluginSeedNavigationWorld::mNavigationWorld)),
    AttrEnd(),
};
HybridAttributeTable gPluginNavigationWorldAttributeTable(gPluginNavigationWorldMetaTags);
HybridPluginInfo gPluginNavigationWorldInfo("PluginNavigationWorld", &PluginNavigationWorld::mBaseID,
                                            PluginNavigationWorld::kEnum, sizeof(PluginNavigationWorld),
                                            sizeof(PluginSeedNavigationWorld), &gPluginNavigationWorldAttributeTable,
                                            nullptr);

}  // namespace
