/*
 * Ties the asset clients of the navigation mesh and navigation world plug-ins to the plug-ins'
 * lifetimes and describes both types to the hybrid system. Init copies the resource out of the
 * seed and attaches the client through the asset manager, and DeInit detaches it again. The static
 * tables at the end list the editable seed fields by offset, along with object and seed sizes and
 * an optional seed initialiser.
 */
#include "entities/plugins/world_plugins.h"

#include "assets/manager/asset_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"

// The base initialiser runs first, so the three height defaults written afterwards stand. The cast
// is unchecked: the seed must really be a PluginSeedNavigationMesh.
void HybridPluginNavMesh_Init(HybridPluginSeed* seed) {
    HybridPluginSeed_Init(seed);
    auto* mesh = static_cast<PluginSeedNavigationMesh*>(seed);
    mesh->mUpHeightDistance = 0.5f;
    mesh->mHeightCheck = 1.0f;
    mesh->mAdvancedHeightCheck = 1.0f;
}

namespace {

// Attaches a client to the asset whose name hash is the resource's first word; none for a zero word.
void Attach(cVoskAssetClient& client, const ResourceIdentifier& resource, const char* label, const char* type) {
    // A null mpAsset is what Detach reads as "not attached", so a plug-in without a resource is
    // never removed from the manager.
    if (resource.m_Data[0] == 0) {
        client.mpAsset = nullptr;
        return;
    }
    cVoskFileIdentifier id;
    id.SetFileName(label, resource.m_Data[0], type);
    gVoskAssetManager.AssetClientAdd(&client, id);
}

// Clearing mpAsset after the removal makes a repeated call do nothing.
void Detach(cVoskAssetClient& client) {
    if (client.mpAsset != nullptr) {
        gVoskAssetManager.AssetClientRemove(&client);
        client.mpAsset = nullptr;
    }
}

}  // namespace

void PluginNavigationMesh::Init(HybridPluginSeed* seed) {
    const auto* mesh = static_cast<const PluginSeedNavigationMesh*>(seed);
    mNavigationResource = mesh->mNavigationResource;
    // Any nonzero mDynamic counts as true. The client's settings are filled in before Attach hands
    // it to the asset manager, so they are already in place when the asset reaches it.
    mNavMeshClient.m_Dynamic = mesh->mDynamic != 0;
    mNavMeshClient.m_UpHeightDistance = mesh->mUpHeightDistance;
    mNavMeshClient.m_Height = mesh->mHeightCheck;
    mNavMeshClient.m_AdvancedHeight = mesh->mAdvancedHeightCheck;
    Attach(mNavMeshClient, mNavigationResource, "PluginNavigationMesh/Client", kNavMeshAssetType);
}

void PluginNavigationMesh::DeInit() {
    Detach(mNavMeshClient);
}

void PluginNavigationWorld::Init(HybridPluginSeed* seed) {
    mNavigationWorld = static_cast<const PluginSeedNavigationWorld*>(seed)->mNavigationWorld;
    Attach(mNavWorldClient, mNavigationWorld, "PluginNavigationWorld/Client", kNavWorldAssetType);
}

void PluginNavigationWorld::DeInit() {
    Detach(mNavWorldClient);
}

namespace {

// Offsets refer to the seed, not to the plug-in object. The float heights share the 32-bit entry
// kind with mDynamic, and AttrEnd closes the list.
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
// The null last argument means this seed has no initialiser of its own, unlike the mesh seed.
HybridPluginInfo gPluginNavigationWorldInfo("PluginNavigationWorld", &PluginNavigationWorld::mBaseID,
                                            PluginNavigationWorld::kEnum, sizeof(PluginNavigationWorld),
                                            sizeof(PluginSeedNavigationWorld), &gPluginNavigationWorldAttributeTable,
                                            nullptr);

}  // namespace
