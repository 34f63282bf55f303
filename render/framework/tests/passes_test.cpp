/*
 * Drives the full-screen passes, namely fades, bloom, depth of field, motion blur, fog maps and
 * safe zones, and checks their timing, materials and arithmetic. The passes are singletons reached
 * through GetMe, so what a test changes in them outlives it, and several tests put state back at
 * their end. Most checks read values straight from a pass. Only the finished fade is rendered and
 * rasterised through the shader core fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/modules/camera.h"
#include "framework/modules/render_scene.h"
#include "framework/services/flow_neighbour_services.h"
#include "render/framework/layer_manager.h"
#include "render/framework/passes/bloom_render.h"
#include "render/framework/passes/blur_passes.h"
#include "render/framework/passes/fade_render.h"
#include "render/framework/passes/fog_map_render.h"
#include "render/framework/passes/safe_zone_render.h"
#include "render/framework/tests/orvik_font_fixture.h"

namespace orvik_test {

class PassesTest : public ShaderCoreTest {};

TEST_F(PassesTest, FadesRequestedThroughTheFlowServiceRunOnViewTime) {
    cFadeRender& fade = cFadeRender::GetMe();
    ASSERT_EQ(fade.PreInit(nullptr), eCALL_SUCCESS);
    iFlowRenderServices* flow = Service<iFlowRenderServices>::Get();
    ASSERT_NE(flow, nullptr);
    // Sets the time from which the first step is measured. Times are in ticks of 1/3000 s, so 1500
    // is half a second.
    fade.Advance(cTime{0});
    // The first argument is the direction: 1 fades out to the colour and 0 fades back in.
    flow->FadeRequest(1, 2.0f, false, 0x00102030);
    EXPECT_TRUE(flow->IsFadeActive());
    EXPECT_TRUE(flow->IsFadeTransitioning());
    std::vector<std::uint32_t> alphas;
    for (std::int32_t step = 1; step <= 4; ++step) {
        fade.Advance(cTime{1500 * step});  // frames of 0.5 s
        alphas.push_back(fade.Alpha());
    }
    // The alpha eases out towards 128 as 128 x (1 - (1 - t)²): at a quarter of the 2 s it is 128 x
    // 0.4375 = 56, at half 96, at three quarters 120.
    EXPECT_EQ(alphas, (std::vector<std::uint32_t>{56, 96, 120, 128}));
    EXPECT_FALSE(flow->IsFadeTransitioning());
    EXPECT_TRUE(flow->IsFadeActive()) << "a finished fade-out stays drawn";

    // A frame 3 s late moves the fade by 1.1 times the last step.
    flow->FadeRequest(0, 4.0f, false, 0);
    // The previous call was at 6000, so this is a normal step of 0.5 s. The next one spans 9000
    // ticks, or 3 s, but counts as only 0.55 s.
    fade.Advance(cTime{6000 + 1500});
    fade.Advance(cTime{7500 + 9000});
    EXPECT_FLOAT_EQ(fade.CurrentTime(), 0.5f + 0.55f);
    for (std::int32_t step = 1; step <= 5; ++step) {
        fade.Advance(cTime{16500 + 1500 * step});  // 3.55 s in
    }
    EXPECT_TRUE(flow->IsFadeActive());
    // The sixth step brings the fade's own time to 1.05 + 6 x 0.5 = 4.05 s, past its length of 4
    // s.
    fade.Advance(cTime{16500 + 1500 * 6});  // 4 s reached
    EXPECT_FALSE(flow->IsFadeActive()) << "a finished fade-in is gone";

    // Below 0.01 s a fade is immediate.
    flow->FadeRequest(1, 0.005f, false, 0);
    // An immediate fade-out is active at once but not in transition; an immediate fade-in, below,
    // leaves nothing active.
    EXPECT_TRUE(flow->IsFadeActive());
    EXPECT_FALSE(flow->IsFadeTransitioning());
    EXPECT_FLOAT_EQ(fade.Fade(), 1.0f);
    flow->FadeRequest(0, 0.0f, false, 0);
    EXPECT_FALSE(flow->IsFadeActive());
}

TEST_F(PassesTest, AFinishedFadeOutCoversTheWholeVirtualScreenInItsColour) {
    cFadeRender& fade = cFadeRender::GetMe();
    ASSERT_EQ(fade.Init(), eCALL_SUCCESS);
    sRenderView view;
    view.mRegionHandle = static_cast<std::int32_t>(region);
    view.mTime = cTime{0};
    fade.FadeRequest({1, 0.0f, 0, 0x000020FF});  // red 0xFF, green 0x20 (0x80 is full): immediate
    ASSERT_EQ(fade.Render(view, cTime{0}), eCALL_SUCCESS);
    sRenderView other = view;
    other.mWorldIndex = 1;  // views of other worlds are not faded
    ASSERT_EQ(fade.Render(other, cTime{0}), eCALL_SUCCESS);
    const Host::GXPicture picture = EndFrame();
    for (const auto& [x, y] : {std::pair{0u, 0u}, {kWidth - 1, kHeight - 1}, {kWidth / 2, kHeight / 2}}) {
        const Host::GXRgba p = picture.At(x, y);
        EXPECT_EQ(p.r, 0xFF) << x << "," << y;
        // 0x20 is a quarter of the full 0x80, and a quarter of 255 rounds to 0x40. Red's 0xFF lies
        // above full and saturates.
        EXPECT_EQ(p.g, 0x40);
        EXPECT_EQ(p.b, 0);
    }
    // An immediate fade-in clears the shared fade, so that later tests do not start under a
    // covered screen.
    fade.FadeRequest({0, 0.0f, 0, 0});
    EXPECT_EQ(fade.DeInit(), eCALL_SUCCESS);
}

TEST_F(PassesTest, ThePassesRegisterTheirMaterialsOnTheirGroupsAndTheOptionalOnesStayDisabled) {
    cFadeRender& fade = cFadeRender::GetMe();
    cBloomRender& bloom = cBloomRender::GetMe();
    cSafeZoneRender& safe = cSafeZoneRender::GetMe();
    cDofRender& dof = cDofRender::GetMe();
    cMotionBlurRenderCG& blur = cMotionBlurRenderCG::GetMe();
    cFogMapRender& fog = cFogMapRender::GetMe();
    iModule* modules[] = {&fade, &bloom, &safe, &dof, &blur, &fog};
    for (iModule* m : modules) {
        // Every module is enabled first, so the disabled state checked below must come from its
        // own PreInit or Init and not from an earlier test.
        m->SetDisabled(false);
        ASSERT_EQ(m->PreInit(nullptr), eCALL_SUCCESS) << m->GetpModuleName();
        ASSERT_EQ(m->Init(), eCALL_SUCCESS) << m->GetpModuleName();
    }
    EXPECT_TRUE(dof.IsDisabled());
    EXPECT_TRUE(blur.IsDisabled());
    EXPECT_TRUE(fog.IsDisabled());
    EXPECT_FALSE(bloom.IsDisabled());
    LayerManager::UpdateLayerMapping();
    struct Case {
        const char* what;
        std::int16_t material;
        const char* group;
    };
    const Case cases[] = {
        {"fade under the front end", fade.NormalMaterial(), "FE"},
        {"fade over the front end", fade.PausedMaterial(), "FX2"},
        {"bloom screen clear", bloom.mScreenClearMaterial, "BLOOM"},
        {"bloom copy", bloom.mCopyMaterial, "BLOOM"},
        {"bloom alpha clear", bloom.mAlphaClearMaterial, "BLOOM"},
        {"bloom pixel format swap", bloom.mPSMSwapToRGB, "BLOOM"},
        {"bloom mip-map debug", bloom.mMipMapDebugMaterial, "FE"},
        {"safe zone", safe.m_SafeZoneMaterial, "FEDEBUG"},
        {"depth of field far", cDofRender::depth_sprite_far_material, "FX"},
        {"depth of field near", cDofRender::depth_sprite_near_material, "FX"},
        {"motion blur", blur.mBlurMaterial, "FX"},
        {"motion blur copy", blur.mCopyBlurMaterial, "FX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Handle 0 stands for no material, which is also what the fields hold again after DeInit.
        ASSERT_NE(c.material, 0);
        // The group is reached in steps, from the material to its layer and from the layer to its
        // group record.
        const LayerManager::LayerGroup* group =
            LayerManager::GetGroupRecord(LayerManager::GetGroup(LayerManager::MaterialLayer(c.material)));
        ASSERT_NE(group, nullptr);
        EXPECT_STREQ(group->name, c.group);
    }
    for (iModule* m : modules) {
        if (m != &fog) {  // the fog map holds nothing to release
            EXPECT_EQ(m->DeInit(), eCALL_SUCCESS) << m->GetpModuleName();
        }
    }
    EXPECT_EQ(fade.NormalMaterial(), 0);
    EXPECT_EQ(blur.mBlurMaterial, 0);
}

TEST_F(PassesTest, BloomRegistriesHoldThirtyTwoSlots) {
    cBloomRender& bloom = cBloomRender::GetMe();
    ASSERT_EQ(bloom.PreInit(nullptr), eCALL_SUCCESS);
    EXPECT_FLOAT_EQ(bloom.mLuminance, 0.5f);
    std::vector<sBloomInstance*> taken;
    for (int i = 0; i < 32; ++i) {
        taken.push_back(bloom.BloomRegister());
        ASSERT_NE(taken.back(), nullptr);
    }
    // With all 32 slots taken the registry returns null. Slot 7 is then the only free one, so the
    // next request must get exactly that address back; unregistering null in between changes
    // nothing.
    EXPECT_EQ(bloom.BloomRegister(), nullptr);
    bloom.BloomUnRegister(taken[7]);
    bloom.BloomUnRegister(nullptr);
    EXPECT_EQ(bloom.BloomRegister(), taken[7]);
    std::vector<sBloomRayInstance*> rays;
    for (int i = 0; i < 32; ++i) {
        rays.push_back(bloom.BloomRayRegister());
    }
    EXPECT_EQ(bloom.BloomRayRegister(), nullptr);
    bloom.BloomRayUnRegister(rays[31]);
    bloom.BloomRayUnRegister(nullptr);
    EXPECT_EQ(bloom.BloomRayRegister(), rays[31]);
    // The rays are handed back because the registry belongs to the singleton and outlives this
    // test.
    for (sBloomRayInstance* r : rays) {
        bloom.BloomRayUnRegister(r);
    }
}

TEST_F(PassesTest, FogMapsMixByDistanceAndPackTheirColour) {
    cFogMapRender& fog = cFogMapRender::GetMe();
    ASSERT_EQ(fog.Init(), eCALL_SUCCESS);
    cFogMapRender::FogMapInstance* a = fog.CreateFogMap();
    cFogMapRender::FogMapInstance* b = fog.CreateFogMap();
    ASSERT_NE(b, nullptr);
    // New fog maps go to the end of the list, so the first one created stays at the head.
    EXPECT_EQ(fog.Head(), a);
    EXPECT_EQ(a->next, b);
    cFogMapRender::SetRadius(a, 10);
    cFogMapRender::SetFalloffStart(a, 0.5f);
    cFogMapRender::SetRadius(nullptr, 3);  // ignored
    // The weight is 1 up to the falloff start, here 0.5 x 10 = 5, and then drops linearly to 0 at
    // the radius: at 7.5 it is (10 - 7.5) / (10 - 5) = 0.5.
    for (const auto& [distance, weight] : {std::pair{4.0f, 1.0f}, {7.5f, 0.5f}, {10.0f, 0.0f}}) {
        EXPECT_FLOAT_EQ(cFogMapRender::Weight(*a, distance), weight) << distance;
    }
    // A component of 1 packs to 0x7F and one of 2 to 0xFF, but alpha, in the top byte, stops at
    // 0x80.
    cFogMapRender::SetColour(a, cVector(1, 1, 1, 1));
    EXPECT_EQ(a->rgba, 0x7F7F7F7Fu);
    cFogMapRender::SetColour(a, cVector(2, 2, 2, 2));
    EXPECT_EQ(a->rgba, 0x80FFFFFFu);

    // Equal weights: the nearer supplies the image; colours and ranges are weighted means.
    cCamera camera;
    camera.mPos = cVector(0, 0, 0, 0);
    // From the camera at the origin a is 3 away and b is 2, both inside the falloff start of 5, so
    // both weigh 1. The image then comes from b, and the far distances 10 and 20 average to 15.
    cFogMapRender::SetPosition(a, cVector(3, 0, 0, 0));
    cFogMapRender::SetPosition(b, cVector(0, 0, 2, 0));
    cFogMapRender::SetRadius(b, 10);
    cFogMapRender::SetFalloffStart(b, 0.5f);
    cFogMapRender::SetColour(a, cVector(1, 0, 0, 0.5f));
    cFogMapRender::SetColour(b, cVector(0, 1, 0, 1.5f));
    cFogMapRender::SetFar(a, 10);
    cFogMapRender::SetFar(b, 20);
    cFogMapRender::FogMapInstance mixed;
    const cFogMapRender::FogMap_Image* image = nullptr;
    ASSERT_TRUE(fog.MixFog(camera, mixed, image));
    EXPECT_EQ(image, &b->fogmap_image);
    EXPECT_FLOAT_EQ(mixed.colour.x, 0.5f);
    EXPECT_FLOAT_EQ(mixed.colour.y, 0.5f);
    EXPECT_FLOAT_EQ(mixed.colour.w, 1.0f);  // the larger alpha, capped
    EXPECT_FLOAT_EQ(mixed.z_far, 15.0f);

    fog.DestroyFogMap(a);
    EXPECT_EQ(fog.Head(), b);
    // The remaining map has a radius of 10, so at a distance of about 100 nothing has any weight
    // and MixFog returns false.
    camera.mPos = cVector(100, 0, 0, 0);
    EXPECT_FALSE(fog.MixFog(camera, mixed, image));
    fog.DestroyFogMap(b);
    EXPECT_EQ(fog.Head(), nullptr);
}

TEST_F(PassesTest, SafeZonesAndMotionBlurPasses) {
    EXPECT_FLOAT_EQ(cSafeZoneRender::GetPlatformHeight(0, cSafeZoneRender::TV_STANDARD), 9.6f);
    EXPECT_FLOAT_EQ(cSafeZoneRender::GetPlatformWidth(0, cSafeZoneRender::TV_WIDE), 6.5f);
    EXPECT_FLOAT_EQ(cSafeZoneRender::GetPlatformWidth(3, cSafeZoneRender::TV_STANDARD), 7.5f);
    EXPECT_FLOAT_EQ(cSafeZoneRender::GetPlatformWidth(4, cSafeZoneRender::TV_WIDE), 0.0f);

    cMotionBlurRenderCG& blur = cMotionBlurRenderCG::GetMe();
    blur.m_BlurFactor = 0.5f;
    // A negative override is ignored and m_BlurFactor applies; the override of 1 set further down
    // takes its place.
    blur.mBlurFactorOverride = -1.0f;
    std::vector<std::int32_t> offsets;
    std::vector<std::uint32_t> alphas;
    for (std::uint32_t i = 0; i < blur.mNumPasses; ++i) {
        offsets.push_back(blur.PassOf(i).offset);
        alphas.push_back(blur.PassOf(i).alpha);
    }
    // The offset is 20 x factor x (pass + 1), so a factor of 0.5 gives steps of 10, and the
    // override of 1 doubles the first to 20.
    EXPECT_EQ(offsets, (std::vector<std::int32_t>{10, 20, 30, 40}));
    // These are 128 / (pass + 2) with the fraction dropped: 128 / 3 = 42.67 gives 42, and 128 / 5
    // = 25.6 gives 25.
    EXPECT_EQ(alphas, (std::vector<std::uint32_t>{64, 42, 32, 25}));
    blur.mBlurFactorOverride = 1.0f;
    EXPECT_EQ(blur.PassOf(0).offset, 20);
    // Leaves the shared pass with no blur and no override.
    blur.m_BlurFactor = 0;
    blur.mBlurFactorOverride = -1.0f;

    // Depth of field: with no focus range the f-number is 2.5; planes come nearer to the focus.
    cCamera camera;
    camera.mFocusDistance = 5.0f;
    const cDofRender::BlurPlanes planes = cDofRender::CalculateBlurPlanes(camera);
    EXPECT_GT(planes.farAlpha[0], 0);
    // Plane 0 lies farthest from the focus and plane 2 nearest to it, with the near planes staying
    // in front of the focus distance of 5 and the far ones behind.
    EXPECT_LT(planes.nearDistance[0], planes.nearDistance[2]);
    EXPECT_LT(planes.nearDistance[2], 5.0f);
    EXPECT_GT(planes.farDistance[2], 5.0f);
}

}  // namespace orvik_test
