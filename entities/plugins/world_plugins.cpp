#include "entities/plugins/world_plugins.h"

#include "entities/hybrid_system/hybrid_registry.h"

void HybridPluginSeedModel_Init(HybridPluginSeed* seed) {
    HybridPluginSeed_Init(seed);
    auto* model = static_cast<cPluginSeedModel*>(seed);
    model->mLightingType = 2;
    model->mColour = 0x80808080u;
}

void cPluginModel::Init(HybridPluginSeed* seed) {
    mMeshName = static_cast<const cPluginSeedModel*>(seed)->mMeshName;
}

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

HybridAttributeEntry gPluginModelMetaTags[] = {
    Attr16(0, "MeshName", SeedOffset(&cPluginSeedModel::mMeshName)),
    AttrU32(1, "HiddenFlag", SeedOffset(&cPluginSeedModel::mHiddenFlag)),
    AttrU32(2, "Lighting", SeedOffset(&cPluginSeedModel::mLightingType)),
    AttrU32(3, "Shadow", SeedOffset(&cPluginSeedModel::mShadowType)),
    AttrU32(4, "Colour", SeedOffset(&cPluginSeedModel::mColour)),
    AttrU32(5, "RenderLayer", SeedOffset(&cPluginSeedModel::mRenderLayer)),
    AttrU32(6, "ShadowReceive", SeedOffset(&cPluginSeedModel::mShadowReceive)),
    AttrU32(7, "WorldIndex", SeedOffset(&cPluginSeedModel::mWorldIndex)),
    AttrU32(8, "CameraAttach", SeedOffset(&cPluginSeedModel::mCameraAttach)),
    AttrU32(9, "FadeFlag", SeedOffset(&cPluginSeedModel::mFadeFlag)),
    AttrU32(10, "FadeLevel", SeedOffset(&cPluginSeedModel::mFadeLevel)),
    AttrU32(11, "LightPeople", SeedOffset(&cPluginSeedModel::mLightPeople)),
    AttrU32(12, "LightCreature", SeedOffset(&cPluginSeedModel::mLightCreature)),
    AttrU32(13, "LightProp", SeedOffset(&cPluginSeedModel::mLightProp)),
    AttrU32(14, "RimLight", SeedOffset(&cPluginSeedModel::mRimLight)),
    AttrString(15, "VizCellName", SeedOffset(&cPluginSeedModel::mVizCellName)),
    AttrEnd(),
};
HybridAttributeTable gPluginModelAttributeTable(gPluginModelMetaTags);
HybridPluginInfo gPluginModelInfo("cPluginModel", &cPluginModel::mBaseID, cPluginModel::kEnum, sizeof(cPluginModel),
                                  sizeof(cPluginSeedModel), &gPluginModelAttributeTable, &HybridPluginSeedModel_Init);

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
