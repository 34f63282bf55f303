/*
 * Puts a model instance in the world for a hybrid and keeps its settings in step with the
 * plug-in's attributes. Init creates the instance through SetMeshResource and then applies the
 * seed to it; Tweak changes one setting or swaps the mesh, and SimUpdate copies the hybrid's
 * matrix to it. The plug-in owns mpIns and destroys it on a mesh change and in DeInit. It also
 * keeps its own copy of the light mask, since lights are switched bit by bit but handed over as a
 * whole.
 */
#include "entities/plugins/rfw/plugin_model.h"

#include <cstring>

#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/plugins/plugin_values.h"
#include "render/framework/layer_manager.h"
#include "render/framework/lights/light.h"
#include "render/framework/models/model_instance.h"
#include "render/framework/models/render_types.h"
#include "render/framework/visibility/visibility.h"

void HybridPluginSeedModel_Init(HybridPluginSeed* seed) {
    auto* model = static_cast<cPluginSeedModel*>(seed);
    model->mLightingType = eLIT;
    // GetModelManagerShadowType turns 0 into eNOSHADOW, so a model casts no shadow unless its data
    // asks for one.
    model->mShadowType = 0;
    model->mColour = 0x80808080u;
    model->mWorldIndex = 0;
    model->mCameraAttach = eUNATTACHED;
    // With no name, SetVisibilityCell returns early and leaves the instance's cell mask alone.
    model->mVizCellName = nullptr;
}

std::int32_t cPluginModel::GetModelManagerShadowType(std::uint32_t value) {
    // Level data has its own shadow numbering, so it must be translated before it reaches the
    // model manager: 3 becomes eQBLOB, while 0 and anything above 6 mean no shadow.
    switch (value) {
        case 1:
            return eBLOB;
        case 2:
            return ePROJECTED;
        case 3:
            return eQBLOB;
        case 4:
            return eSQUARE;
        case 5:
            return eQSQUARE;
        case 6:
            return ePROJECTEDGEOM;
        default:
            return eNOSHADOW;
    }
}

std::uint32_t cPluginModel::ReorderColour(std::uint32_t colour) {
    // Swaps the first and third bytes and keeps the top byte and the second: 0x80FF4010 becomes
    // 0x801040FF. Doing it twice gives back the original, so it must be applied exactly once on
    // the way to SetRGBA.
    return (colour & 0xFF000000u) | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
}

void cPluginModel::SetMeshResource(const ResourceIdentifier* resource, long attach) {
    cModelInstanceManager& instances = cModelInstanceManager::mSingleton;
    // The old instance goes first, even when the new resource is empty, so an empty mesh name
    // removes the model.
    if (mpIns != nullptr) {
        instances.Destroy(mpIns);
        mpIns = nullptr;
    }
    if (resource == nullptr || resource->IsNull()) {
        return;
    }
    // A negative attach type is replaced by 0 for creation: -1 becomes 0, while 2 stays 2.
    mpIns = instances.Create(resource, 0, static_cast<eAttachType>(attach < 0 ? 0 : attach));
    cModelInstanceManager::SetInstanceID(mpIns, 1);
}

void cPluginModel::Init(HybridPluginSeed* seed) {
    const auto& model = *static_cast<const cPluginSeedModel*>(seed);
    cModelInstanceManager& instances = cModelInstanceManager::mSingleton;
    // Cleared first so that SetMeshResource does not take an old value for an instance it has to
    // destroy.
    mpIns = nullptr;
    // This must come before the setters below, as they all work on the instance it creates.
    SetMeshResource(&model.mMeshName, static_cast<long>(model.mCameraAttach));
    // Just the low 16 bits count: 0x10001 is stored as 1, and 0x10000 as 0.
    instances.SetHiddenFlag(mpIns, static_cast<std::uint16_t>(model.mHiddenFlag & 0xFFFF));
    cModelInstanceManager::SetLightingType(mpIns, static_cast<std::int32_t>(model.mLightingType));
    cModelInstanceManager::SetShadowType(mpIns, GetModelManagerShadowType(model.mShadowType));
    cModelInstanceManager::SetRGBA(mpIns, ReorderColour(model.mColour));
    // Models attached to the camera in XZ or XYZ go to the backdrop layer group, others to the
    // world group; the seed's render layer is used in both.
    const bool backdrop = model.mCameraAttach == eATTACH_XZ || model.mCameraAttach == eATTACH_XYZ;
    cModelInstanceManager::SetBaseLayer(
        mpIns, backdrop ? LayerManager::GROUP_DEFAULT_BACKDROP : LayerManager::GROUP_DEFAULT_WORLD, model.mRenderLayer);
    cModelInstanceManager::SetShadowReceive(mpIns, model.mShadowReceive != 0);
    cModelInstanceManager::SetWorldIndex(mpIns, static_cast<std::uint32_t>(model.mWorldIndex));
    cModelInstanceManager::SetAttachMode(mpIns, static_cast<eAttachType>(model.mCameraAttach));
    // Fading is switched before the level is set, the same order PluginFade uses when it starts a
    // fade.
    instances.SetFadeEnable(mpIns, model.mFadeFlag != 0);
    cModelInstanceManager::SetFadeLevel(mpIns, model.mFadeLevel);
    // The locator has to be set before SetVisibilityCell, which finds the zone from the instance's
    // position.
    cModelInstanceManager::SetLocator(mpIns, mpHybrid->mPosition);
    SetVisibilityCell(model.mVizCellName);
    // The global lights are always included and the seed adds groups to them: people and prop set,
    // creature clear, gives global, people and prop.
    mLightSet = cLight::LIGHTSET_GLOBAL;
    mLightSet |= model.mLightPeople != 0 ? std::uint32_t{cLight::LIGHTSET_PEOPLE} : 0;
    mLightSet |= model.mLightCreature != 0 ? std::uint32_t{cLight::LIGHTSET_CREATURE} : 0;
    mLightSet |= model.mLightProp != 0 ? std::uint32_t{cLight::LIGHTSET_PROP} : 0;
    cModelInstanceManager::SetLightSet(mpIns, mLightSet);
    cModelInstanceManager::SetRimLight(mpIns, model.mRimLight != 0);
}

// The first cell of the instance's zone with the given name lends its bit to the instance's cell mask.
void cPluginModel::SetVisibilityCell(const char* name) {
    const Visibility::VisibilityModule& vis = Visibility::VisibilityModule::msSingleton;
    const Visibility::Level* level = vis.GetLevel();
    if (name == nullptr || level == nullptr || mpIns == nullptr) {
        return;
    }
    // The zone is looked up once, from where the instance stands at this call; moving the hybrid
    // later does not change the mask. A negative index means no zone, and the loop below then does
    // not run.
    const int zoneIndex = vis.ZoneFromPoint(mpIns->mLocator.wa);
    const Visibility::Zone* zone = zoneIndex >= 0 ? level->GetZone(static_cast<std::uint32_t>(zoneIndex)) : nullptr;
    for (std::uint32_t i = 0; zone != nullptr && i < zone->mNumCells; ++i) {
        const Visibility::Cell* cell = level->GetZoneCell(*zone, i);
        // Names must match exactly, including case. If no cell matches, the mask is left as it
        // was.
        if (cell != nullptr && std::strcmp(level->Name(cell->mName), name) == 0) {
            Visibility::CellMask mask;
            // The bit comes from the cell's index in the level, not from i, which only counts
            // within the zone.
            mask.SetBit(static_cast<std::uint32_t>(level->GetIndex(cell)));
            cModelInstanceManager::SetCellMask(mpIns, mask);
            return;
        }
    }
}

void cPluginModel::SetLightSetBit(std::uint32_t bit, bool on) {
    // The other bits are kept: with mask 5, turning bit 4 off leaves 1, and turning bit 2 on gives
    // 7.
    mLightSet = on ? (mLightSet | bit) : (mLightSet & ~bit);
    cModelInstanceManager::SetLightSet(mpIns, mLightSet);
}

void cPluginModel::Tweak(std::uint32_t attribute, const void* value) {
    cModelInstanceManager& instances = cModelInstanceManager::mSingleton;
    switch (attribute) {
        case 0: {
            ResourceIdentifier mesh;
            // Copying the bytes puts no alignment demand on value, but it must point at a whole
            // ResourceIdentifier.
            std::memcpy(&mesh, value, sizeof mesh);
            // This replaces the instance, and the settings Init applied are not repeated on the
            // new one. Send a mesh tweak before other tweaks meant for the new model; its position
            // follows at the next SimUpdate.
            SetMeshResource(&mesh, 0);
            break;
        }
        case 1:
            instances.SetHiddenFlag(mpIns, static_cast<std::uint16_t>(TweakWord(value) & 0xFFFF));
            break;
        case 2:
            cModelInstanceManager::SetLightingType(mpIns, static_cast<std::int32_t>(TweakWord(value)));
            break;
        case 3:
            cModelInstanceManager::SetShadowType(mpIns, GetModelManagerShadowType(TweakWord(value)));
            break;
        case 4:
            cModelInstanceManager::SetRGBA(mpIns, ReorderColour(TweakWord(value)));
            break;
        case 5:
            cModelInstanceManager::SetBaseLayer(mpIns, LayerManager::GROUP_DEFAULT_WORLD,
                                                static_cast<std::int32_t>(TweakWord(value)));
            break;
        case 6:
            cModelInstanceManager::SetShadowReceive(mpIns, TweakWord(value) != 0);
            break;
        case 7:
            cModelInstanceManager::SetWorldIndex(mpIns, TweakWord(value));
            break;
        case 8:
            cModelInstanceManager::SetAttachMode(mpIns, static_cast<eAttachType>(TweakWord(value)));
            break;
        case 9:
            instances.SetFadeEnable(mpIns, TweakWord(value) != 0);
            break;
        case 10:
            // The fade level is the one attribute here read as a float; the seed's entry for it is
            // still a 32-bit word.
            cModelInstanceManager::SetFadeLevel(mpIns, TweakFloat(value));
            break;
        case 11:
            // The three light switches go through the kept mask, so changing one leaves the others
            // as they are. No attribute turns the global lights off.
            SetLightSetBit(cLight::LIGHTSET_PEOPLE, TweakWord(value) != 0);
            break;
        case 12:
            SetLightSetBit(cLight::LIGHTSET_CREATURE, TweakWord(value) != 0);
            break;
        case 13:
            SetLightSetBit(cLight::LIGHTSET_PROP, TweakWord(value) != 0);
            break;
        case 14:
            cModelInstanceManager::SetRimLight(mpIns, TweakWord(value) != 0);
            break;
        default:
            break;
    }
}

void cPluginModel::SimUpdate(const cTime&) {
    // Copies the whole matrix, so rotation and scale follow the hybrid as well as position.
    cModelInstanceManager::SetLocator(mpIns, mpHybrid->mPosition);
}

void cPluginModel::HybridTurnedOn() {
    // Writes 0 whatever the seed or a tweak had set, so a model hidden by its data becomes visible
    // once its hybrid is turned on.
    cModelInstanceManager::mSingleton.SetHiddenFlag(mpIns, 0);
}

void cPluginModel::HybridTurnedOff() {
    cModelInstanceManager::mSingleton.SetHiddenFlag(mpIns, 1);
}

void cPluginModel::DeInit() {
    cModelInstanceManager::mSingleton.Destroy(mpIns);
    // The instance is gone after Destroy, so the pointer must not be kept.
    mpIns = nullptr;
}

namespace {

// The ids are plain numbers that must match the cases in Tweak by hand, as there is no enum to
// link them. VizCellName is used from the seed in Init; Tweak has no case for 15.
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
// The table is built from the entries above and the info below points to the table, so keep all
// three in this order.
HybridAttributeTable gPluginModelAttributeTable(gPluginModelMetaTags);
HybridPluginInfo gPluginModelInfo("cPluginModel", &cPluginModel::mBaseID, cPluginModel::kEnum, sizeof(cPluginModel),
                                  sizeof(cPluginSeedModel), &gPluginModelAttributeTable, &HybridPluginSeedModel_Init);

}  // namespace
