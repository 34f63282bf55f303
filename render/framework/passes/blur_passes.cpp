/*
 * Sets up the textures and materials of two screen blur effects and computes how strong the blur
 * is. Init registers the textures first, because the materials are created on their handles, and
 * DeInit releases the materials before the textures. CalculateBlurPlanes turns a camera's lens
 * settings into depth planes with alphas, and PassOf turns the blur factor into the inset and
 * alpha of one pass. Both only read their inputs and change no module state.
 */
#include "render/framework/passes/blur_passes.h"

#include <algorithm>
#include <cmath>

#include "framework/modules/camera.h"
#include "render/framework/layer_manager.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/scene.h"

namespace {

cDofRender gDofRender;
cMotionBlurRenderCG gMotionBlurRender;

// Alphas at full blur, starting with the plane farthest from the focus; CalculateBlurPlanes scales
// them by the blur of the side.
constexpr std::int32_t kPlaneAlpha[3] = {0x80, 0x40, 0x40};

// Depth writes are off so that a blur quad leaves the depth buffer as it was for later draws. The
// caller picks the depth test.
std::int16_t BlurMaterial(std::int32_t texture, std::int16_t layer, std::uint32_t depthTest) {
    const std::int16_t m = LayerManager::_Register_Material(texture, LayerManager::GROUP_DEFAULT_FX, layer, 0, 1,
                                                            LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
    EngineMaterialManager::SetZWriteEnable(m, false);
    EngineMaterialManager::SetZTestMode(m, depthTest);
    return m;
}

void BlurRelease(std::int16_t& material) {
    if (material != EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
        LayerManager::UnRegister_Material(material);
    }
}

// Resetting the handle to 0 makes a second release do nothing.
void BlurRelease(std::int32_t& texture) {
    if (texture != 0 && texture != EngineTextureManager::INVALID_TEXTURE_HANDLE) {
        EngineTextureManager::UnRegister_Texture(texture);
    }
    texture = 0;
}

}  // namespace

cDofRender& cDofRender::GetMe() {
    return gDofRender;
}

cMotionBlurRenderCG& cMotionBlurRenderCG::GetMe() {
    return gMotionBlurRender;
}

eCallResult cDofRender::PreInit(QV::Allocator::ITaggedAllocator* allocator) {
    m_pAllocator = allocator;
    mIsModuleDisabled = true;
    return eCALL_SUCCESS;
}

eCallResult cDofRender::Init() {
    m_ScreenTex = EngineTextureManager::Register_TextureUnBound("DOF", 1);
    // The two materials share one texture and differ in the depth test, which selects the side of
    // a plane that gets drawn.
    depth_sprite_far_material = BlurMaterial(m_ScreenTex, 1, ZDEPTHTEST_GREATER);
    EngineMaterialManager::SetTextureColourComponent(depth_sprite_far_material, 0);
    depth_sprite_near_material = BlurMaterial(m_ScreenTex, 1, ZDEPTHTEST_LESS);
    EngineMaterialManager::SetTextureColourComponent(depth_sprite_near_material, 0);
    return eCALL_SUCCESS;
}

eCallResult cDofRender::DeInit() {
    BlurRelease(depth_sprite_far_material);
    BlurRelease(depth_sprite_near_material);
    BlurRelease(m_ScreenTex);
    return eCALL_SUCCESS;
}

// Finds the blur at the near limit and at 5 km, then solves the same lens formula backwards for
// the distances where one, two and three thirds of that blur occur. Lengths are in millimetres
// until the final 0.001 turns them into metres.
cDofRender::BlurPlanes cDofRender::CalculateBlurPlanes(const cCamera& camera) {
    const float t = std::tan(camera.mHfov);
    // Focal length for an image 31.92 mm wide; mHfov acts as the half angle, so a tangent of 0.5
    // gives 31.92 mm.
    const float f = 31.92f / (2.0f * t);
    const float s = 1000.0f * std::max(camera.mFocusDistance, 0.5f);
    // The lens's f-number: a focus range of 40 gives 4, and a range of 0 falls back to 2.5 because
    // n is a divisor below.
    const float n = camera.mFocusRange / 10.0f != 0 ? camera.mFocusRange / 10.0f : 2.5f;
    const float dn = 1000.0f * std::max(camera.mNear, 1.0f);
    const float df = 1000.0f * 5000.0f;
    // Diameter of the blur circle for a point at distance d: zero at the focus s, growing to
    // either side. Needs s to differ from f.
    const auto blur = [&](float d) { return std::fabs(f * f * (s / d - 1.0f) / (n * (s - f))); };
    // A blur circle of 0.5 mm or more counts as full strength, 1.
    const float cn = std::min(blur(dn) / 0.5f, 1.0f);
    const float cf = std::min(blur(df) / 0.5f, 1.0f);
    BlurPlanes planes{};
    // Example: f 31.92, focus 10 m, n 2.5 and near 1 m give a blur of 0.368 and cn 0.736. The near
    // planes land at 1, 1.43 and 2.5 m with alphas 94, 47 and 47.
    for (int i = 0; i < 3; ++i) {
        const float k = 1.0f - static_cast<float>(i) / 3.0f;
        planes.nearDistance[i] = -1.0f;
        planes.farDistance[i] = -1.0f;
        if (cn > 0.03f) {
            const float h = f * f / (n * 0.5f * k * cn);
            planes.nearDistance[i] = 0.001f * h * s / (h + s - f);
            planes.nearAlpha[i] = static_cast<std::int32_t>(static_cast<float>(kPlaneAlpha[i]) * cn);
        }
        if (cf > 0.03f) {
            const float h = f * f / (n * 0.5f * k * cf);
            // The divisor stays positive while the focus lies beyond the focal length and nearer
            // than 5 km, since cf is measured at 5 km.
            planes.farDistance[i] = 0.001f * h * s / (h - (s - f));
            planes.farAlpha[i] = static_cast<std::int32_t>(static_cast<float>(kPlaneAlpha[i]) * cf);
        }
    }
    return planes;
}

eCallResult cMotionBlurRenderCG::PreInit(QV::Allocator::ITaggedAllocator* allocator) {
    m_pAllocator = allocator;
    mIsModuleDisabled = true;
    return eCALL_SUCCESS;
}

eCallResult cMotionBlurRenderCG::Init() {
    m_BlurFactor = 0;
    // A negative value means no override, as BlurFactor accepts only values above 0.
    mBlurFactorOverride = -1.0f;
    m_ScreenTex = EngineTextureManager::Register_TextureUnBound("MotionBlur", 1);
    mMaskTex = EngineTextureManager::Register_Texture("ET_mask_01", 0xC0000);
    mBlurTex = EngineTextureManager::Register_TextureUnBound("MotionBlurDownsampled", 1);
    m_ScreenImageMat = BlurMaterial(m_ScreenTex, 3, ZDEPTHTEST_ALWAYS);
    EngineMaterialManager::SetAlphaMode(m_ScreenImageMat, BLENDMODE_COPYRGB);
    EngineMaterialManager::SetFramemask(m_ScreenImageMat, 0xFF000000);
    EngineMaterialManager::SetTextureColourComponent(m_ScreenImageMat, 0);
    mMaskMaterial = BlurMaterial(mMaskTex, 3, ZDEPTHTEST_ALWAYS);
    EngineMaterialManager::SetAlphaMode(mMaskMaterial, BLENDMODE_COPYALPHA);
    mBlurMaterial = BlurMaterial(mBlurTex, 3, ZDEPTHTEST_ALWAYS);
    EngineMaterialManager::SetAlphaMode(mBlurMaterial, BLENDMODE_SRCALPHA);
    EngineMaterialManager::SetFramemask(mBlurMaterial, 0xFF000000);
    mCopyBlurMaterial = BlurMaterial(mMaskTex, 3, ZDEPTHTEST_ALWAYS);
    // This material samples two textures: the mask as its base and the downsampled picture as pass
    // texture 1.
    EngineMaterialManager::RegisterPassTexture(mCopyBlurMaterial, mBlurTex, 1);
    EngineMaterialManager::SetAlphaMode(mCopyBlurMaterial, BLENDMODE_SRCALPHA);
    EngineMaterialManager::SetFramemask(mCopyBlurMaterial, 0xFF000000);
    EngineMaterialManager::SetPixelShader(mCopyBlurMaterial, Scene::GetPixelShaderHandle(23, 0));
    mDebugMaterial = BlurMaterial(mBlurTex, 3, ZDEPTHTEST_ALWAYS);
    return eCALL_SUCCESS;
}

eCallResult cMotionBlurRenderCG::DeInit() {
    BlurRelease(m_ScreenImageMat);
    BlurRelease(mMaskMaterial);
    BlurRelease(mBlurMaterial);
    BlurRelease(mCopyBlurMaterial);
    BlurRelease(mDebugMaterial);
    BlurRelease(m_ScreenTex);
    BlurRelease(mMaskTex);
    BlurRelease(mBlurTex);
    return eCALL_SUCCESS;
}

cMotionBlurRenderCG::Pass cMotionBlurRenderCG::PassOf(std::uint32_t i) const {
    Pass pass{};
    // Truncated to whole units: factor 1 and scale 0.005 give 20 for pass 0 and 81 for pass 3.
    pass.offset = static_cast<std::int32_t>(4096.0f * BlurFactor() * mBlurScale * static_cast<float>(i + 1));
    // Gives 64, 42, 32 and 25 for passes 0 to 3. With 128 as full weight these are about 1/2, 1/3,
    // 1/4 and 1/5, so blending the passes in order weights the base picture and the copies
    // equally.
    pass.alpha = std::min<std::uint32_t>(128, static_cast<std::uint32_t>(128.0f / static_cast<float>(i + 2)));
    return pass;
}
