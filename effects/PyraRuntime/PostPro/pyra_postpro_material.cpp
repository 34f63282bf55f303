#include "effects/PyraRuntime/PostPro/pyra_postpro_material.h"

#include <strings.h>
#include <cstring>

#include "render/framework/layer_manager.h"

namespace {

cPyraPostProPluginMaterialSC gPyraPostProBloomMaterials[cPyraPostProPluginMaterialManagerSC::kMaterials];
cPyraPostProPluginMaterialSC gPyraPostProBulgeMaterials[cPyraPostProPluginMaterialManagerSC::kMaterials];
cPyraPostProPluginMaterialSC gPyraPostProFlexibleTintMaterials[cPyraPostProPluginMaterialManagerSC::kMaterials];
cPyraPostProPluginMaterialSC gPyraPostProTextureTintMaterials[cPyraPostProPluginMaterialManagerSC::kMaterials];
cPyraPostProPluginMaterialSC gPyraPostProGloomMaterials[cPyraPostProPluginMaterialManagerSC::kMaterials];
cPyraPostProPluginMaterialSC gPyraPostProLensMaterials[cPyraPostProPluginMaterialManagerSC::kMaterials];

// The registered layer group of exactly that name, as the table spells it; null when there is none.
const char* PostProLayerGroup(const char* name) {
    for (int i = 0; name != nullptr && i < LayerManager::GroupCount(); ++i) {
        const LayerManager::LayerGroup* const g = LayerManager::GetGroupRecord(i);
        if (g != nullptr && std::strcmp(g->name, name) == 0) {
            return g->name;
        }
    }
    return nullptr;
}

bool PostProSameText(const char* a, const char* b) {
    return a != nullptr && b != nullptr && strcasecmp(a, b) == 0;
}

}  // namespace

cPyraPostProPluginMaterialManagerSC gPyraPostProBloomMaterialManager{
    gPyraPostProBloomMaterials, sizeof(cPyraPostProPluginMaterialSC), cPyraPostProPluginMaterialManagerSC::kMaterials};
cPyraPostProPluginMaterialManagerSC gPyraPostProBulgeMaterialManager{
    gPyraPostProBulgeMaterials, sizeof(cPyraPostProPluginMaterialSC), cPyraPostProPluginMaterialManagerSC::kMaterials};
cPyraPostProPluginMaterialManagerSC gPyraPostProFlexibleTintMaterialManager{
    gPyraPostProFlexibleTintMaterials, sizeof(cPyraPostProPluginMaterialSC),
    cPyraPostProPluginMaterialManagerSC::kMaterials};
cPyraPostProPluginMaterialManagerSC gPyraPostProTextureTintMaterialManager{
    gPyraPostProTextureTintMaterials, sizeof(cPyraPostProPluginMaterialSC),
    cPyraPostProPluginMaterialManagerSC::kMaterials};
cPyraPostProPluginMaterialManagerSC gPyraPostProGloomMaterialManager{
    gPyraPostProGloomMaterials, sizeof(cPyraPostProPluginMaterialSC), cPyraPostProPluginMaterialManagerSC::kMaterials};
cPyraPostProPluginMaterialManagerSC gPyraPostProLensMaterialManager{
    gPyraPostProLensMaterials, sizeof(cPyraPostProPluginMaterialSC), cPyraPostProPluginMaterialManagerSC::kMaterials};

cPyraPostProPluginMaterialSC& cPyraPostProPluginMaterialManagerSC::At(std::uint32_t i) const {
    return *reinterpret_cast<cPyraPostProPluginMaterialSC*>(reinterpret_cast<std::byte*>(mpMats) + mMatSize * i);
}

std::uint32_t cPyraPostProPluginMaterialManagerSC::HandleOf(const cPyraPostProPluginMaterialSC* material) const {
    for (std::uint32_t i = 0; material != nullptr && i < mMatCount; ++i) {
        if (&At(i) == material) {
            return i + 1;
        }
    }
    return 0;
}

cPyraPostProPluginMaterialSC* cPyraPostProPluginMaterialManagerSC::FromHandle(std::uint32_t handle) const {
    return handle >= 1 && handle <= mMatCount ? &At(handle - 1) : nullptr;
}

cPyraPostProPluginMaterialSC* cPyraPostProPluginMaterialManagerSC::Register(
    const Pyra::Bin::cPyraPostProDescriptor* descriptor) {
    const char* wanted = descriptor != nullptr ? Pyra::FollowString(descriptor->mpLayerGroupName) : nullptr;
    const char* const found = PostProLayerGroup(wanted);
    const char* group = found != nullptr ? found : PostProLayerGroup(LayerManager::GROUP_DEFAULT_FSFX);
    if (group == nullptr) {
        group = LayerManager::GROUP_DEFAULT_FSFX;
    }
    const std::int32_t renderGroup =
        descriptor != nullptr ? static_cast<std::int32_t>(descriptor->mRenderGroup.Get()) : kDefaultRenderGroup;
    const char* const texture = descriptor != nullptr ? Pyra::FollowString(descriptor->mpTextureName) : nullptr;
    for (std::uint32_t i = 0; i < mMatCount; ++i) {
        cPyraPostProPluginMaterialSC& m = At(i);
        const bool textures = texture == nullptr || PostProSameText(texture, m.mpTextureName);
        if (m.mRefCount > 0 && PostProSameText(m.mpLayerGroupName, group) && m.mRenderGroup == renderGroup &&
            textures) {
            ++m.mRefCount;
            return &m;
        }
    }
    for (std::uint32_t i = 0; i < mMatCount; ++i) {
        cPyraPostProPluginMaterialSC& m = At(i);
        if (m.mRefCount == 0) {
            m.mRenderGroup = renderGroup;
            m.mpLayerGroupName = group;
            m.mpTextureName = texture;
            m.mRefCount = 1;
            m.Init();
            return &m;
        }
    }
    return nullptr;
}

void cPyraPostProPluginMaterialManagerSC::UnRegister(cPyraPostProPluginMaterialSC* material) {
    if (material != nullptr && material->mRefCount > 0 && --material->mRefCount == 0) {
        material->DeInit();
    }
}
