// The X-ray drawing of the doctor's game: the background image draws nothing itself; instead a full
// quad resets the depth, each searching player's window shape stamps nearer depth through the mask's
// alpha test, and the X-ray picture then passes the depth test inside the windows only.
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "game/minigames/doctorsfee/minigame_doctorsfee.h"
#include "render/framework/layer_manager.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"

namespace DoctorsFee {
namespace {

constexpr std::uint32_t kQuadFormat = 0x1A;  // position, colour, one set of texture coordinates
constexpr std::uint32_t kQuadFlags = 0x8030;
constexpr std::int16_t kUvOne = 4096;
constexpr std::uint32_t kFrameMaskAll = 0xFFFFFFFFu;
constexpr unsigned char kMaskAlphaReference = 1;
constexpr std::uint32_t kMaskAlphaMethod = 3;
constexpr std::uint32_t kBackgroundHash = FEHashUpper("Doctors_Fee_Background");

using MM = EngineMaterialManager;

// Every handle from here needs a matching UnRegister_Material; UnregisterXRay does this, save for
// the one handed to the background.
std::int16_t RegisterMaterial(const std::int32_t texture) {
    return LayerManager::_Register_Material(texture, LayerManager::GROUP_DEFAULT_FE, 0, 0, 1,
                                            LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
}

// With no valid active region both sizes stay zero, and the full-region quads shrink to nothing.
void RegionSize(float& w, float& h) {
    w = 0.0f;
    h = 0.0f;
    const long active = RenderRegionManager::active_RenderRegion;
    if (active >= 0 && active < RenderRegionManager::kMaxRegions) {
        w = static_cast<float>(RenderRegionManager::RenderRegionList[active].VirtualWidth);
        h = static_cast<float>(RenderRegionManager::RenderRegionList[active].VirtualHeight);
    }
}

// Corners and texture coordinates run round the quad in the same order, so the texture is
// stretched once over it. An invalid material or a builder that returns null draws nothing.
void DrawQuad(const cXRayQuad& q, const std::int16_t material, const std::uint32_t colour) {
    if (material == MM::INVALID_MATERIAL_HANDLE) {
        return;
    }
    const float corners[4][2] = {{q.x0, q.y0}, {q.x1, q.y0}, {q.x1, q.y1}, {q.x0, q.y1}};
    const std::int16_t uv[4][2] = {{0, 0}, {kUvOne, 0}, {kUvOne, kUvOne}, {0, kUvOne}};
    PRIM_VERTEX quad[4] = {};
    for (int i = 0; i < 4; ++i) {
        quad[i].pos.xyz32[0] = corners[i][0];
        quad[i].pos.xyz32[1] = corners[i][1];
        quad[i].pos.xyz32[2] = q.depth;
        quad[i].uv[0].uv16s.u = uv[i][0];
        quad[i].uv[0].uv16s.v = uv[i][1];
        quad[i].colour.rgba32 = colour;
    }
    PRIMITIVE_BUILDER builder;
    builder.Begin(kQuadFormat, 0, PBT_DYNAMIC);
    builder.AddQuad(quad);
    if (const std::uint32_t* prim = builder.End()) {
        Scene::Add2DPrimitive(material, prim, kQuadFlags);
    }
}

}  // namespace
}  // namespace DoctorsFee

// Textures come first because two of the materials are built on their handles. UnregisterXRay
// undoes the work, including after the early return for a missing background.
void cMiniGameDoctorsFee::RegisterXRay() {
    using namespace DoctorsFee;
    mXRayMaskTextureHandle = EngineTextureManager::Register_Texture(kMaskTexture, kTextureFlags);
    mBackgroundTextureHandle = EngineTextureManager::Register_Texture(
        IsWide() ? kWideBackgroundTexture : kStandardBackgroundTexture, kTextureFlags);

    // This one goes on the background image itself. With depth compare and write both off, the
    // image's own drawing cannot disturb the depths that shape the windows.
    mDontRenderMeMaterial = RegisterMaterial(0);
    MM::SetZCompareEnable(mDontRenderMeMaterial, false);
    MM::SetZWriteEnable(mDontRenderMeMaterial, false);
    MM::SetFramemask(mDontRenderMeMaterial, kFrameMaskAll);

    mClearZBufferMaterial = RegisterMaterial(0);
    // Comparing stays on although the test always passes, because graphics interfaces commonly
    // drop depth writes when depth testing is off. The quad must overwrite whatever depth earlier
    // drawing left.
    MM::SetZCompareEnable(mClearZBufferMaterial, true);
    MM::SetZTestMode(mClearZBufferMaterial, ZDEPTHTEST_ALWAYS);
    MM::SetZWriteEnable(mClearZBufferMaterial, true);
    MM::SetFramemask(mClearZBufferMaterial, kFrameMaskAll);

    mAlphaMaskMaterial = RegisterMaterial(mXRayMaskTextureHandle);
    MM::SetZCompareEnable(mAlphaMaskMaterial, true);
    MM::SetZTestMode(mAlphaMaskMaterial, ZDEPTHTEST_ALWAYS);
    MM::SetZWriteEnable(mAlphaMaskMaterial, true);
    // A pixel that fails the alpha test writes no depth, so the window takes the shape of the
    // texture's alpha and not of the whole quad.
    MM::SetAlphaTest(mAlphaMaskMaterial, true);
    MM::SetAlphaTest_Value(mAlphaMaskMaterial, kMaskAlphaReference);
    MM::SetAlphaTest_Method(mAlphaMaskMaterial, kMaskAlphaMethod);
    MM::SetFramemask(mAlphaMaskMaterial, kFrameMaskAll);

    mFailZTestMaterial = RegisterMaterial(mBackgroundTextureHandle);
    MM::SetAlphaMode(mFailZTestMaterial, BLENDMODE_SRCALPHA);
    MM::SetZCompareEnable(mFailZTestMaterial, true);
    // The picture lies at the same depth as the masks, so inside a window the two are equal. The
    // test has to accept equality; a strict one would leave the windows empty.
    MM::SetZTestMode(mFailZTestMaterial, ZDEPTHTEST_GEQUAL);
    MM::SetZWriteEnable(mFailZTestMaterial, true);

    FEObject* background = GetFEngObject(kBackgroundHash);
    // The type is checked before the cast, so an object of another kind under this name counts as
    // no background.
    mpBackground = background != nullptr && background->Type == FE_Image ? static_cast<FEImage*>(background) : nullptr;
    if (mpBackground == nullptr) {
        return;  // no X-ray without its host
    }
    // The callback holds a bare pointer to this game, which must therefore outlive any drawing of
    // the background.
    mpBackground->mCallBack = FECallback0{&cMiniGameDoctorsFee::RenderXRay, this};
    FEInterface* fe = gFEngManager.mpFEInterface;
    FEngImageHandle* handle = fe != nullptr ? fe->GetImageHandle(mpBackground) : nullptr;
    if (handle != nullptr) {
        // The image's previous material is released before it is overwritten, since its handle
        // would otherwise be lost with its registration still held.
        if (handle->material != MM::INVALID_MATERIAL_HANDLE) {
            LayerManager::UnRegister_Material(handle->material);
        }
        handle->material = mDontRenderMeMaterial;
        // From here the material belongs to the image handle, and the flag tells UnregisterXRay to
        // leave it alone.
        mRegisteredMaterialWithBackground = true;
    }
}

void cMiniGameDoctorsFee::UnregisterXRay() {
    // Released here only if no image handle took it over; otherwise it would be given up while the
    // background still refers to it.
    if (!mRegisteredMaterialWithBackground) {
        LayerManager::UnRegister_Material(mDontRenderMeMaterial);
    }
    mpBackground = nullptr;
    EngineTextureManager::UnRegister_Texture(mBackgroundTextureHandle);
    EngineTextureManager::UnRegister_Texture(mXRayMaskTextureHandle);
    LayerManager::UnRegister_Material(mClearZBufferMaterial);
    LayerManager::UnRegister_Material(mAlphaMaskMaterial);
    LayerManager::UnRegister_Material(mFailZTestMaterial);
}

// A static function fits the callback's plain pointer; game is the object that RegisterXRay stored
// with it.
void cMiniGameDoctorsFee::RenderXRay(void* game) {
    if (game != nullptr) {
        static_cast<const cMiniGameDoctorsFee*>(game)->DrawXRay();
    }
}

// Gathers the window centres, has BuildXRayQuads lay out the quads and submits them in that order:
// clear, masks, picture. Another order would test the picture against depths not yet written.
void cMiniGameDoctorsFee::DrawXRay() const {
    using namespace DoctorsFee;
    float w = 0.0f;
    float h = 0.0f;
    RegionSize(w, h);
    float maskW = 0.0f;
    float maskH = 0.0f;
    // If the texture cannot be found the mask size stays zero, and each window collapses to a
    // point.
    if (const EngineTexture* mask = EngineTextureManager::Find(mXRayMaskTextureHandle)) {
        maskW = static_cast<float>(mask->width);
        maskH = static_cast<float>(mask->height);
    }
    FEVector2 windows[4];
    std::uint32_t count = 0;
    // Up to and including the intro there are no windows, though the clear and the picture are
    // still submitted. Later a player loses the window on finishing, and for as long as the
    // pointer shakes after a wrong place.
    if (meMiniGameFrameworkState > eMiniGameFrameworkState_Intro) {
        for (const PerPlayerInfo& info : maPlayers) {
            const cMGComponentDoctorsFeePerPlayer* player = info.mpPlayer;
            if (player != nullptr && player->muNumOrgansToFix > 0 && !player->mPointer.mIsShaking) {
                windows[count++] = FEVector2{player->mPointer.mVirtualPos.x, player->mPointer.mVirtualPos.y};
            }
        }
    }
    cXRayQuad quads[kMaxXRayQuads];
    const std::uint32_t n = BuildXRayQuads(w, h, maskW, maskH, IsWide(), windows, count, quads);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::int16_t material = quads[i].material == eXRay_Clear  ? mClearZBufferMaterial
                                      : quads[i].material == eXRay_Mask ? mAlphaMaskMaterial
                                                                        : mFailZTestMaterial;
        DrawQuad(quads[i], material, kXRayColour);
    }
}
