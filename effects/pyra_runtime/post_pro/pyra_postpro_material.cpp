/*
 * Hands out render materials to post-processing plug-ins from fixed pools, counting references so
 * that descriptors with matching settings share a slot. Register first looks for a live slot to
 * share and otherwise claims a free one, whose Init builds the texture and the layer material;
 * UnRegister runs DeInit when the last reference goes. Callers can keep a slot as a small
 * one-based number, which HandleOf and FromHandle translate. Only the bulge and texture tint slots
 * build anything; the other pools' slots just carry names and counts. Each Register that returns a
 * slot needs one matching UnRegister.
 */
#include "effects/pyra_runtime/post_pro/pyra_postpro_material.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "render/framework/layer_manager.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_texture_manager.h"

namespace {

// The pools are static arrays, so a slot never moves and its address and handle mean the same slot
// for as long as the program runs.
cPyraPostProPluginMaterialSC gPyraPostProBloomMaterials[cPyraPostProPluginMaterialManagerSC::kMaterials];
cPyraPostProBulgeMaterials gPyraPostProBulgeMaterials[cPyraPostProPluginMaterialManagerSC::kMaterials];
cPyraPostProPluginMaterialSC gPyraPostProFlexibleTintMaterials[cPyraPostProPluginMaterialManagerSC::kMaterials];
cPyraPostProTextureTintMaterial gPyraPostProTextureTintMaterials[cPyraPostProPluginMaterialManagerSC::kMaterials];
cPyraPostProPluginMaterialSC gPyraPostProGloomMaterials[cPyraPostProPluginMaterialManagerSC::kMaterials];
cPyraPostProPluginMaterialSC gPyraPostProLensMaterials[cPyraPostProPluginMaterialManagerSC::kMaterials];

// The registered layer group of exactly that name, as the table spells it; null when there is none.
const char* PostProLayerGroup(const char* name) {
    // Returns the table's own string, so the group name kept in a slot does not depend on the
    // descriptor's text. The match is case-sensitive, and a null name skips the loop.
    for (int i = 0; name != nullptr && i < LayerManager::GroupCount(); ++i) {
        const LayerManager::LayerGroup* const g = LayerManager::GetGroupRecord(i);
        if (g != nullptr && std::strcmp(g->name, name) == 0) {
            return g->name;
        }
    }
    return nullptr;
}

// A null on either side counts as different, even when both are null, so a caller that accepts a
// missing name has to test for it first.
bool PostProSameText(const char* a, const char* b) {
    return a != nullptr && b != nullptr && strcasecmp(a, b) == 0;
}

// Both materials need the shader core's managers: before they are up a material makes nothing.
bool ShaderCoreUp() {
    return EngineMaterialManager::init && EngineTextureManager::init;
}

// The material on the layer of its render group in its layer group, drawn over the picture.
std::int16_t PostProMaterial(const cPyraPostProPluginMaterialSC& m, std::int32_t texture, std::uint32_t flags) {
    const char* const group = m.mpLayerGroupName != nullptr ? m.mpLayerGroupName : LayerManager::GROUP_DEFAULT_FSFX;
    // The group is registered before the material is put in it; if that fails, no material is
    // registered and the caller sees kInvalidMaterial.
    if (LayerManager::RegisterGroup(group, LayerManager::LT_NONE) == nullptr) {
        return LayerManager::kInvalidMaterial;
    }
    const auto unique = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&m));
    return LayerManager::_Register_Material(texture, group, static_cast<std::int16_t>(m.mRenderGroup), unique, flags,
                                            LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
}

// Gives back the material (its layer leaves the group once empty), then the texture unless it is none.
void PostProRelease(std::int16_t& material, std::int32_t& texture) {
    // The material goes before the texture it was registered with. Both handles are reset
    // afterwards, so a second call finds nothing left to give back.
    if (material > 0) {
        (void)LayerManager::UnRegister_Material(material);
    }
    material = -1;
    // NOTEXTURE is what a tint without a texture name holds and was never registered, so it is not
    // given back. Once the texture manager is down, only the handle is cleared.
    if (texture != EngineTextureManager::INVALID_TEXTURE_HANDLE && texture != EngineTextureManager::NOTEXTURE_HANDLE &&
        EngineTextureManager::init) {
        (void)EngineTextureManager::UnRegister_Texture(texture);
    }
    texture = EngineTextureManager::INVALID_TEXTURE_HANDLE;
}

}  // namespace

cPyraPostProPluginMaterialManagerSC gPyraPostProBloomMaterialManager{
    gPyraPostProBloomMaterials, sizeof(cPyraPostProPluginMaterialSC), cPyraPostProPluginMaterialManagerSC::kMaterials};
// The stride must be the size of the derived class held in the array: with the base size, At would
// land inside a slot instead of at its start.
cPyraPostProPluginMaterialManagerSC gPyraPostProBulgeMaterialManager{
    gPyraPostProBulgeMaterials, sizeof(cPyraPostProBulgeMaterials), cPyraPostProPluginMaterialManagerSC::kMaterials};
cPyraPostProPluginMaterialManagerSC gPyraPostProFlexibleTintMaterialManager{
    gPyraPostProFlexibleTintMaterials, sizeof(cPyraPostProPluginMaterialSC),
    cPyraPostProPluginMaterialManagerSC::kMaterials};
cPyraPostProPluginMaterialManagerSC gPyraPostProTextureTintMaterialManager{
    gPyraPostProTextureTintMaterials, sizeof(cPyraPostProTextureTintMaterial),
    cPyraPostProPluginMaterialManagerSC::kMaterials};
cPyraPostProPluginMaterialManagerSC gPyraPostProGloomMaterialManager{
    gPyraPostProGloomMaterials, sizeof(cPyraPostProPluginMaterialSC), cPyraPostProPluginMaterialManagerSC::kMaterials};
cPyraPostProPluginMaterialManagerSC gPyraPostProLensMaterialManager{
    gPyraPostProLensMaterials, sizeof(cPyraPostProPluginMaterialSC), cPyraPostProPluginMaterialManagerSC::kMaterials};

cPyraPostProPluginMaterialSC& cPyraPostProPluginMaterialManagerSC::At(std::uint32_t i) const {
    // Steps in bytes, because slots may be larger than the base class: At(2) lies 2 * mMatSize
    // bytes past the first. Nothing checks the range here, so i must be below mMatCount.
    return *reinterpret_cast<cPyraPostProPluginMaterialSC*>(reinterpret_cast<std::byte*>(mpMats) + mMatSize * i);
}

std::uint32_t cPyraPostProPluginMaterialManagerSC::HandleOf(const cPyraPostProPluginMaterialSC* material) const {
    // Compares addresses: the third slot gives 3, and FromHandle(3) leads back to At(2). A null
    // pointer, or one from another pool, gives 0.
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
    // The descriptor's group counts only if it is already registered; otherwise the default group
    // is used, in the table's spelling if listed and as the bare constant if not.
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
        // A request without a texture accepts a slot with any texture or none, while a named
        // texture needs the same name, ignoring case. So "smoke" does not match a slot whose
        // texture name is null.
        const bool textures = texture == nullptr || PostProSameText(texture, m.mpTextureName);
        // The count is tested because a released slot keeps its old names and must not be matched
        // by them.
        if (m.mRefCount > 0 && PostProSameText(m.mpLayerGroupName, group) && m.mRenderGroup == renderGroup &&
            textures) {
            ++m.mRefCount;
            return &m;
        }
    }
    // Reached only when no live slot matched. With every slot in use the result is null, which
    // HandleOf turns into 0.
    for (std::uint32_t i = 0; i < mMatCount; ++i) {
        cPyraPostProPluginMaterialSC& m = At(i);
        if (m.mRefCount == 0) {
            m.mRenderGroup = renderGroup;
            m.mpLayerGroupName = group;
            m.mpTextureName = texture;
            m.mRefCount = 1;
            // Init reads the group, render group and texture name from the slot, so it comes after
            // they are set. It runs for the first reference only; later sharers get the slot as it
            // is.
            m.Init();
            return &m;
        }
    }
    return nullptr;
}

void cPyraPostProPluginMaterialManagerSC::UnRegister(cPyraPostProPluginMaterialSC* material) {
    // A null or already free slot is ignored, which keeps the unsigned count from wrapping below
    // 0. Going from 2 to 1 leaves the material alone; from 1 to 0 tears it down.
    if (material != nullptr && material->mRefCount > 0 && --material->mRefCount == 0) {
        material->DeInit();
    }
}

void cPyraPostProBulgeMaterials::Init() {
    if (!ShaderCoreUp()) {
        return;
    }
    // Eight hex digits and the terminator fill mName exactly. An address ending in 0x00401a20
    // gives "00401a20", so the slot has the same name each time it is reused.
    std::snprintf(mName, sizeof mName, "%08x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)));
    // Stored before the material is attempted, so that DeInit still gives the texture back when
    // the material fails.
    mTexture = EngineTextureManager::Register_TextureUnBound(mName, 1);
    const std::int16_t material = PostProMaterial(*this, mTexture, 0);
    if (material == LayerManager::kInvalidMaterial) {
        return;
    }
    mMaterial = material;
    EngineMaterialManager::SetAlphaMode(mMaterial, BLENDMODE_COPYRGB);
    // The depth test always passes and depth is not written, so the picture is covered whatever
    // the scene left in the depth buffer.
    EngineMaterialManager::SetZTestMode(mMaterial, ZDEPTHTEST_ALWAYS);
    EngineMaterialManager::SetZWriteEnable(mMaterial, false);
    EngineMaterialManager::SetFramemask(mMaterial, 0xFF000000u);
    EngineMaterialManager::SetTextureMode(mMaterial, 0);
    EngineMaterialManager::SetIsWrapping(mMaterial, 0, 0);
}

void cPyraPostProBulgeMaterials::DeInit() {
    PostProRelease(mMaterial, mTexture);
}

void cPyraPostProTextureTintMaterial::Init() {
    if (!ShaderCoreUp()) {
        return;
    }
    // A missing texture name is not a failure: the material is still made, on the NOTEXTURE
    // handle.
    mTexture = mpTextureName != nullptr ? EngineTextureManager::Register_Texture(mpTextureName, 0xC0000u)
                                        : EngineTextureManager::NOTEXTURE_HANDLE;
    const std::int16_t material = PostProMaterial(*this, mTexture, 1);
    if (material == LayerManager::kInvalidMaterial) {
        return;
    }
    mMaterial = material;
    EngineMaterialManager::SetAlphaMode(mMaterial, BLENDMODE_DESTMINUSSRC);
    EngineMaterialManager::SetZCompareEnable(mMaterial, false);
    EngineMaterialManager::SetZTestMode(mMaterial, ZDEPTHTEST_ALWAYS);
    EngineMaterialManager::SetZWriteEnable(mMaterial, false);
    EngineMaterialManager::SetFramemask(mMaterial, 0);
    EngineMaterialManager::SetTextureMode(mMaterial, 1);
}

void cPyraPostProTextureTintMaterial::DeInit() {
    PostProRelease(mMaterial, mTexture);
}
