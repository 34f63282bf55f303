/*
 * Draws a row of dots as a progress sign, by two routes that share the cStartScreen singleton.
 * Next builds and ends a scene of its own and adds one dot per call; the module's Render draws
 * into a frame already under way and derives the count from elapsed time, carrying on from the
 * count it finds. Both pass through cStartScreen::Render, which draws nothing while mActiveFlag is
 * 0.
 */
#include "render/framework/start_screen.h"

#include <algorithm>

#include "framework/clocks/clocks.h"
#include "render/framework/render_framework.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/screen.h"

namespace {

constexpr unsigned long kRegionFlags = 0x36;
constexpr unsigned long kRegionPsm = 7;
constexpr unsigned long kRegionZPsm = 0x30;
constexpr long kVirtualWidth = 800;
constexpr long kVirtualHeight = 450;

cTime SystemNow() {
    cTime now{0};
    KRELL::Clocks::Time::GetTimeStamp().To_cTime(now);
    return now;
}

cStartScreenModule::Clock gStartScreenClock = &SystemNow;

}  // namespace

cStartScreenModule gStartScreenModule;
cStartScreenModule* gpStartScreenModule = &gStartScreenModule;

cStartScreen* cStartScreen::GetMe() {
    static cStartScreen screen;
    return &screen;
}

// Count 5 shows 5, 6 shows 6 % 5 + 1 = 2, 9 shows 5 and 10 shows 1, so the first wrap skips the
// single dot.
std::uint32_t cStartScreen::DotsShown(const std::uint32_t count) {
    return count > kMaxDots ? count % kMaxDots + 1 : count;
}

// For example 0x40112233 becomes 0x33221180; an alpha of 0x80 or more is capped at 0xFF.
std::uint32_t cStartScreen::VertexColour(const unsigned long colour) {
    const auto c = static_cast<std::uint32_t>(colour);
    const std::uint32_t alpha = std::min<std::uint32_t>(2u * (c >> 24), 255u);
    return (c & 0xFFu) << 24 | ((c >> 8) & 0xFFu) << 16 | ((c >> 16) & 0xFFu) << 8 | alpha;
}

// Negative places are resolved first, so sizes count from the final position: y = -64 with h = 2
// in a height of 450 gives 386 to 388.
cStartScreen::Rect cStartScreen::QuadRect(long x, long y, const long w, const long h, const long vw, const long vh) {
    if (x < 0) {
        x += vw;
    }
    if (y < 0) {
        y += vh;
    }
    const long right = w != 0 ? x + w : vw;
    const long bottom = h != 0 ? y + h : vh;
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(right), static_cast<float>(bottom)};
}

void cStartScreen::QuadDraw(const long x, const long y, const long w, const long h, const unsigned long colour) {
    const long active = RenderRegionManager::active_RenderRegion;
    if (active < 0 || active >= RenderRegionManager::kMaxRegions) {
        return;
    }
    const RenderRegion& region = RenderRegionManager::RenderRegionList[active];
    const Rect r = QuadRect(x, y, w, h, region.VirtualWidth, region.VirtualHeight);
    // The corners run around the rectangle, not in the zigzag order of a strip, because they go to
    // AddQuad.
    const float corners[4][2] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    PRIM_VERTEX v[4] = {};
    for (int i = 0; i < 4; ++i) {
        v[i].pos.xyz32[0] = corners[i][0];
        v[i].pos.xyz32[1] = corners[i][1];
        v[i].pos.xyz32[2] = -1.0f;
        v[i].colour.rgba32 = VertexColour(colour);
    }
    PRIMITIVE_BUILDER builder;
    builder.Begin(0x0A, 0, PBT_DYNAMIC);
    builder.AddQuad(v);
    if (const std::uint32_t* prim = builder.End()) {
        Scene::Add2DPrimitive(mMaterial, prim, 0);
    }
}

void cStartScreen::Render() {
    if (mActiveFlag == 0) {
        return;
    }
    const std::uint32_t dots = DotsShown(mDotCount);
    for (std::uint32_t i = 0; i < dots; ++i) {
        QuadDraw(gStartScreenDotX + static_cast<long>(i) * gStartScreenDotSpacing, gStartScreenDotY,
                 gStartScreenDotWidth, gStartScreenDotHeight, 0);
    }
}

void cStartScreen::Next() {
    // The count and the cleared module pointer come before the tests, so they take effect even
    // when no frame is drawn.
    ++mDotCount;
    gpStartScreenModule = nullptr;
    // Begin is tested last so that a scene is opened only when it will be used. Once it succeeds,
    // End must be reached, even if no region could be created.
    if (!Scene::IsRenderDone() || mActiveFlag == 0 || !Scene::Begin()) {
        return;
    }
    const long region =
        RenderRegionManager::Create("fullscreen", 0, 0, Screen::current_ScreenWidth, Screen::current_ScreenHeight,
                                    kRegionFlags, -1, kRegionPsm, kRegionZPsm, kVirtualWidth, kVirtualHeight);
    if (region >= 0) {
        RenderRegionManager::SetActiveRenderRegion(region);
        mView.mRegionHandle = region;
        cRenderFrameWork::GetMe()->ViewInit(mView, &mCam);
        RenderRegionManager::SetCulling_Params(region, mView.mRenderMat, mView.mCullMat, mView.mCullScisMat,
                                               mView.mCullTileMatrices);
        Render();
        if (gpStartScreenFrontEnd != nullptr) {
            gpStartScreenFrontEnd(mView);
        }
    }
    Scene::End(false);
}

cStartScreenModule::cStartScreenModule() = default;

void cStartScreenModule::SetClock(const Clock clock) {
    // Null restores the system clock, so Render can call the pointer without a test.
    gStartScreenClock = clock != nullptr ? clock : &SystemNow;
}

eCallResult cStartScreenModule::Init() {
    mLastTime = cTime(0);
    return eCALL_SUCCESS;
}

eCallResult cStartScreenModule::Render(sRenderView& view, const cTime& /*time*/) {
    if (view.mWorldIndex != 0) {
        return eCALL_SUCCESS;
    }
    cStartScreen& screen = *cStartScreen::GetMe();
    const cTime now = gStartScreenClock();
    // Zero ticks mean that timing has not started. The count so far becomes the base: with 3 dots
    // at the start and 1 dot a second, 2.7 seconds give 3 + 2 = 5.
    if (screen.mTimeFirst.mTicks == 0) {
        screen.mTimeFirst = now;
        screen.mDotFirst = screen.mDotCount;
    }
    const float seconds =
        static_cast<float>((now - screen.mTimeFirst).mTicks) / static_cast<float>(cTime::kTicksPerSecond);
    screen.mDotCount = screen.mDotFirst + static_cast<std::uint32_t>(gStartScreenDotSpeed * seconds);
    screen.Render();
    return eCALL_SUCCESS;
}

void ExtBSShowNextScreen() {}
