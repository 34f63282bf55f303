/*
 * Runs one colour fade at a time and draws it as an untextured quad. FadeRequest stores the target
 * and restarts the clock; Render then steps the fade through Advance and draws while it is active.
 * A finished fade-out stays active and keeps covering the picture until another request replaces
 * it, whereas a finished fade-in stops drawing.
 */
#include "render/framework/passes/fade_render.h"

#include <algorithm>

#include "framework/modules/render_scene.h"
#include "render/framework/layer_manager.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"

namespace {

cFadeRender gFadeRender;

// Depth compare is off so that scene depth cannot cut holes in the quad.
std::int16_t FadeMaterial(const char* group) {
    const std::int16_t m = LayerManager::_Register_Material(EngineTextureManager::NOTEXTURE_HANDLE, group, 0, 0, 0,
                                                            LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
    EngineMaterialManager::SetAlphaMode(m, BLENDMODE_SRCALPHA_KEEP);
    EngineMaterialManager::SetTexturingEnable(m, false);
    EngineMaterialManager::SetZWriteEnable(m, false);
    EngineMaterialManager::SetZCompareEnable(m, false);
    return m;
}

}  // namespace

cFadeRender& cFadeRender::GetMe() {
    return gFadeRender;
}

eCallResult cFadeRender::PreInit(QV::Allocator::ITaggedAllocator* allocator) {
    m_pAllocator = allocator;
    // Seeds the step that Advance falls back on if its very first interval is a stall.
    mLastTimeDiff = 0.1f;
    return eCALL_SUCCESS;
}

eCallResult cFadeRender::Init() {
    m_FadeMaterialHandleNormal = FadeMaterial(LayerManager::GROUP_DEFAULT_FE);
    m_FadeMaterialHandlePaused = FadeMaterial(LayerManager::GROUP_DEFAULT_FX2);
    return eCALL_SUCCESS;
}

eCallResult cFadeRender::DeInit() {
    LayerManager::UnRegister_Material(m_FadeMaterialHandleNormal);
    LayerManager::UnRegister_Material(m_FadeMaterialHandlePaused);
    return eCALL_SUCCESS;
}

// Replaces a running fade without blending from its current level. For a timed fade mFade keeps
// its old value until the next Advance.
void cFadeRender::FadeRequest(const cFadeRequest& request) {
    mColour = request.colour;
    mActive = true;
    mTransitioning = true;
    mCurrentTime = 0;
    mFadeOut = request.type == 1;
    mDuration = request.duration;
    if (mDuration < 0.01f) {
        // Immediate: a fade-out stays drawn at full coverage, a fade-in is gone.
        mFade = mFadeOut ? 1.0f : 0.0f;
        mActive = mFadeOut;
        mTransitioning = false;
        mDuration = 0;
    }
}

void cFadeRender::Advance(const cTime& viewTime) {
    if (mTransitioning) {
        const std::int32_t ticks = (viewTime - mLastUpdateTime).mTicks;
        // There are 3000 ticks to the second. The integer division drops part milliseconds: 50
        // ticks count as 0.016 s.
        float dt = static_cast<float>(ticks / 3) * 0.001f;  // whole milliseconds
        if (dt < 0) {
            // The view's clock went backwards, so the fade creeps forward instead of reversing.
            dt = 0.0001f;
        } else if (dt >= 1.0f) {
            dt = 1.1f * mLastTimeDiff;  // a long stall does not jump the fade
        }
        mCurrentTime += dt;
        if (mCurrentTime >= mDuration) {
            // Clamping makes the last step land exactly on full or no coverage.
            mCurrentTime = mDuration;
            mTransitioning = false;
            if (!mFadeOut) {
                mActive = false;
            }
        }
        mLastTimeDiff = dt;
        const float t = mDuration > 0 ? mCurrentTime / mDuration : 1.0f;
        mFade = mFadeOut ? t : 1.0f - t;
    }
    // Stamped even when no fade runs, so the first step of a new fade covers only the time since
    // the last view and not the whole idle period.
    mLastUpdateTime = viewTime;
}

// Squaring the remainder makes coverage rise quickly and then level off: a fade of 0.25 gives 56,
// 0.5 gives 96 and 1 gives 128.
std::uint32_t cFadeRender::Alpha() const {
    const float rest = 1.0f - mFade;
    return static_cast<std::uint32_t>(128.0f * (1.0f - rest * rest));
}

eCallResult cFadeRender::Render(sRenderView& view, const cTime& /*time*/) {
    // Views of other worlds neither step the fade nor draw it.
    if (view.mWorldIndex != 0) {
        return eCALL_SUCCESS;
    }
    Advance(view.mTime);
    if (!mActive) {
        return eCALL_SUCCESS;
    }
    const RenderRegion* region = RenderRegionManager::Find(view.mRegionHandle);
    const float w = region != nullptr ? static_cast<float>(region->VirtualWidth) : 640.0f;
    const float h = region != nullptr ? static_cast<float>(region->VirtualHeight) : 448.0f;
    const std::uint32_t word = (mColour & 0x00FFFFFFu) | Alpha() << 24;
    // Doubling 128 gives 256, which would spill out of the byte, hence the cap.
    const std::uint32_t alpha = std::min<std::uint32_t>((word >> 24) * 2, 255);
    // Reverses the byte order and puts alpha lowest: colour 0x112233 at full fade becomes
    // 0x332211FF.
    const std::uint32_t colour = (word & 0xFF) << 24 | ((word >> 8) & 0xFF) << 16 | ((word >> 16) & 0xFF) << 8 | alpha;
    PRIMITIVE_BUILDER builder;
    builder.Begin(0x1A, 0, PBT_DYNAMIC);
    // Strip order zigzags between the two edges; going round the outline would leave part of the
    // screen uncovered.
    const float corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    PRIM_VERTEX v[4] = {};
    for (int i = 0; i < 4; ++i) {
        v[i].pos.xyz32[0] = corners[i][0];
        v[i].pos.xyz32[1] = corners[i][1];
        v[i].pos.xyz32[2] = -1.0f;
        v[i].colour.rgba32 = colour;
    }
    builder.AddStrip(4, v);
    if (const std::uint32_t* prim = builder.End()) {
        Scene::Add2DPrimitive(mPaused ? m_FadeMaterialHandleNormal : m_FadeMaterialHandlePaused, prim, 0);
    }
    return eCALL_SUCCESS;
}
