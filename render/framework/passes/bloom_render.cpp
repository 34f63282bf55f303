/*
 * Sets up and tears down the materials and textures used for bloom, and hands out bloom and ray
 * instances from fixed pools. PreInit resets the shared values and marks the bloom slots free,
 * Init registers the materials, and DeInit releases them. Registration claims the first slot whose
 * flag is clear, and unregistering just clears that flag.
 */
#include "render/framework/passes/bloom_render.h"

#include <cstdio>

#include "render/framework/layer_manager.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"

namespace {

cBloomRender gBloomRender;

// The width of the handle picks the overload: 16 bits for materials, 32 for textures. An invalid
// handle is skipped, so a material that was never registered does no harm here.
void BloomRelease(std::int16_t& material) {
    if (material != EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
        LayerManager::UnRegister_Material(material);
    }
}

// Both 0 and the invalid handle mean there is nothing to release. The handle always ends as 0, so
// a second release does nothing.
void BloomRelease(std::int32_t& texture) {
    if (texture != 0 && texture != EngineTextureManager::INVALID_TEXTURE_HANDLE) {
        EngineTextureManager::UnRegister_Texture(texture);
    }
    texture = 0;
}

}  // namespace

cBloomRender& cBloomRender::GetMe() {
    return gBloomRender;
}

eCallResult cBloomRender::PreInit(QV::Allocator::ITaggedAllocator* /*allocator*/) {
    mLuminance = 0.5f;
    mBloomDebugFlag = 0;
    for (std::uint32_t& c : mRGBA) {
        c = 0x80808080;
    }
    for (sBloomInstance& i : mBloomInstances) {
        i.mAllocFlag = 0;
    }
    return eCALL_SUCCESS;
}

// The texture pointer is written only when texturing is true; otherwise the material gets
// NOTEXTURE_HANDLE and the pointer is left alone.
void cBloomRender::BloomMaterialInit(std::int32_t* texture, std::int16_t* material, std::uint32_t mode, bool texturing,
                                     std::uint32_t framemask, long layer, const char* group) {
    if (texturing) {
        // The texture is named after the address of its handle, which differs for each member:
        // 0x00a1b2c0 gives "blm00a1b2c0". That is 11 characters and a terminator, within the 16
        // allowed.
        char name[16];
        std::snprintf(name, sizeof(name), "blm%08x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(texture)));
        *texture = EngineTextureManager::Register_TextureUnBound(name, 1);
    }
    // The material member's own address serves as its distinguishing value, so materials that
    // share a group and layer, such as the copy and mipmap ones at 111, still register with
    // different arguments.
    const auto unique = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(material));
    *material = LayerManager::_Register_Material(texturing ? *texture : EngineTextureManager::NOTEXTURE_HANDLE, group,
                                                 static_cast<std::int16_t>(layer), unique, 1,
                                                 LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
    // Depth is neither tested nor written, so these passes cover the picture whatever was drawn
    // before and leave the depth buffer as it was.
    EngineMaterialManager::SetZCompareEnable(*material, false);
    EngineMaterialManager::SetZTestMode(*material, ZDEPTHTEST_ALWAYS);
    EngineMaterialManager::SetZWriteEnable(*material, false);
    EngineMaterialManager::SetAlphaMode(*material, mode);
    EngineMaterialManager::SetFramemask(*material, framemask);
    EngineMaterialManager::SetTexturingEnable(*material, texturing);
}

eCallResult cBloomRender::Init() {
    const char* bloom = LayerManager::GROUP_DEFAULT_BLOOM;
    std::int32_t none = 0;
    BloomMaterialInit(&none, &mScreenClearMaterial, BLENDMODE_COPYRGB, false, 0, 109, bloom);
    BloomMaterialInit(&mCopyTexture, &mCopyMaterial, BLENDMODE_COPYRGB, true, 0xFF000000, 111, bloom);
    BloomMaterialInit(&none, &mClearEdgeMaterial, BLENDMODE_COPYRGB, false, 0xFF000000, 111, bloom);
    BloomMaterialInit(&none, &mAlphaClearMaterial, BLENDMODE_COPYALPHA, false, 0x00FFFFFF, 0, bloom);
    const auto own = [](std::int16_t* m) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(m)); };
    // The two swap materials are registered directly, so they get none of the depth, blend or mask
    // settings made in BloomMaterialInit. They use a shared built-in texture handle, which is why
    // DeInit releases no texture for them.
    mPSMSwapToRGBA =
        LayerManager::_Register_Material(EngineTextureManager::PSMCHANGE_TEXTURE_HANDLE, bloom, 0, own(&mPSMSwapToRGBA),
                                         1, LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
    mPSMSwapToRGB =
        LayerManager::_Register_Material(EngineTextureManager::PSMCHANGE_TEXTURE_HANDLE, bloom, 110,
                                         own(&mPSMSwapToRGB), 1, LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
    BloomMaterialInit(&mScreenTexture, &mScreenMaterial, BLENDMODE_SRCALPHA, true, 0xFF000000, 110, bloom);
    BloomMaterialInit(&mMipMapTexture, &mMipMapMaterial, BLENDMODE_SRCADDDEST, true, 0xFF000000, 111, bloom);
    // Goes into the FE group, unlike the other materials, which are all in the bloom group.
    BloomMaterialInit(&mMipMapDebugTexture, &mMipMapDebugMaterial, BLENDMODE_COPYRGB, true, 0xFF000000, 111,
                      LayerManager::GROUP_DEFAULT_FE);
    return eCALL_SUCCESS;
}

// Each textured material is released before its texture, so no registered bloom material is left
// referring to a texture that is gone.
eCallResult cBloomRender::DeInit() {
    BloomRelease(mMipMapDebugMaterial);
    BloomRelease(mMipMapDebugTexture);
    BloomRelease(mMipMapMaterial);
    BloomRelease(mMipMapTexture);
    BloomRelease(mAlphaClearMaterial);
    BloomRelease(mClearEdgeMaterial);
    BloomRelease(mCopyMaterial);
    BloomRelease(mCopyTexture);
    BloomRelease(mScreenMaterial);
    BloomRelease(mScreenTexture);
    BloomRelease(mScreenClearMaterial);
    BloomRelease(mPSMSwapToRGBA);
    BloomRelease(mPSMSwapToRGB);
    return eCALL_SUCCESS;
}

// Returns null when every slot is taken, so callers must check. Only the flag is set; the other
// fields keep what the previous user left in them.
sBloomInstance* cBloomRender::BloomRegister() {
    for (sBloomInstance& i : mBloomInstances) {
        if (i.mAllocFlag == 0) {
            i.mAllocFlag = 1;
            return &i;
        }
    }
    return nullptr;
}

// The slot may be handed out again at once, so the caller must drop its pointer. Null is ignored.
void cBloomRender::BloomUnRegister(sBloomInstance* instance) {
    if (instance != nullptr) {
        instance->mAllocFlag = 0;
    }
}

// Rays come from their own pool, so running out of them does not affect bloom instances; a full
// pool again gives null.
sBloomRayInstance* cBloomRender::BloomRayRegister() {
    for (sBloomRayInstance& r : mBloomRayInstances) {
        if (r.mAllocFlag == 0) {
            r.mAllocFlag = 1;
            return &r;
        }
    }
    return nullptr;
}

void cBloomRender::BloomRayUnRegister(sBloomRayInstance* ray) {
    if (ray != nullptr) {
        ray->mAllocFlag = 0;
    }
}
