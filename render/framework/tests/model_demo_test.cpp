// The demo disc's lantern token, streamed from the disc our tools wrote, shown through a dynamic mesh
// with one light and a blob shadow, and rasterised.
#include <gtest/gtest.h>

#include <filesystem>

#include "assets/tests/stream_test_fixture.h"
#include "effects/pyra_small_alloc.h"
#include "foundation/memory/global_allocator.h"
#include "platform/gx/png_image.h"
#include "platform/gx/rasteriser.h"
#include "platform/os/os_report.h"
#include "platform/vi/vi.h"
#include "render/framework/layer_manager.h"
#include "render/framework/lights/lights.h"
#include "render/framework/meshes/dynamic_mesh.h"
#include "render/framework/models/model_asset_manager.h"
#include "render/framework/models/model_prop.h"
#include "render/framework/render_scene.h"
#include "render/framework/scubi/scubi.h"
#include "render/framework/scubi/scubi_module.h"
#include "render/framework/shadows/shadow_render.h"
#include "render/framework/tests/model_fixture.h"
#include "render/framework/tests/perspective_view.h"
#include "render/framework/tests/scubi_fixture.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/tests/scene_test_setup.h"
#include "render/shader/tests/texture_test_memory.h"
#include "tests/support/golden_picture.h"

namespace {

constexpr std::uint32_t kWidth = 96;
constexpr std::uint32_t kHeight = 72;

testing::AssertionResult MatchesGolden(const std::string& name, const Host::GXPicture& picture) {
    return golden::MatchesPicture("render/framework/tests/golden", name, picture);
}

class ModelDemoTest : public stream_test::StreamFixture {
protected:
    void SetUp() override {
        KRELL::GlobalAllocator::GetSingleton()->InitAlloc();
        StreamFixture::SetUp();
        model_test::FinishRenderPass();
        static CountingAllocator pages;
        PyraSmallAlloc::SetPageAllocator(&pages);
        gScubiModule.PreInit(&mAlloc);
        ASSERT_TRUE(scene_test::OpenScene(mMemory));
        LayerManager::Init();
        cModelRender::AppInit(&mAlloc);
        ASSERT_EQ(cModelAssetManager::sInstance.Init(), eCALL_SUCCESS);
        ASSERT_EQ(cModelInstanceManager::mSingleton.PreInit(&mAlloc), eCALL_SUCCESS);
        ASSERT_EQ(cModelPropManager::mSingleton.PreInit(&mAlloc), eCALL_SUCCESS);
        ASSERT_EQ(cLights::Singleton.PreInit(nullptr), eCALL_SUCCESS);
        ASSERT_EQ(ShadowRender::mSingleton.PreInit(&mAlloc), eCALL_SUCCESS);
        ASSERT_EQ(ShadowRender::mSingleton.Init(), eCALL_SUCCESS);
    }
    void TearDown() override {
        scene_test::FinishFrames();
        (void)ShadowRender::mSingleton.DeInit();
        (void)cModelPropManager::mSingleton.PostDeInit();
        (void)cModelInstanceManager::mSingleton.PostDeInit();
        (void)cModelAssetManager::sInstance.DeInit();
        cModelRender::AppDeInit();
        RenderRegionManager::Reset();
        EngineMaterialManager::Close();
        EngineTextureManager::Close();
        Scene::Close();
        Scene::s_AntiAlias = Scene::ANTIALIAS_MSAA_4X;
        gScubiModule.PostDeInit();
        SCUBI::mpAllocator = nullptr;
        Host::ResetGX();
        Host::ResetVideo();
        Host::ResetDisplayCopy();
        StreamFixture::TearDown();
    }

    CountingAllocator mAlloc;
    texture_test::TextureTestMemory mMemory;
};

TEST_F(ModelDemoTest, TheLanternTokenDrawnLitWithItsBlobShadow) {
    std::filesystem::copy_file(std::filesystem::path(VANTOR_DEMO_DISC_DIR) / "Token.rpk", mRoot / "token.rpk");
    Host::ReportCapture quiet;
    ResourceIdentifier id;
    id.m_Data[0] = cVoskFileIdentifier::NameHashOf("token_lantern.rpm");
    DynamicMesh mesh;
    mesh.SetResource(id, "demo/lantern", eUNATTACHED);
    mesh.SetShadowType(eQBLOB);
    (void)SOV::SlotLoad(SOV::SOV_SLOT_GLOBAL, "Token.str", nullptr, nullptr);
    // The stream waits for the models it brought to finish preparing, as the frame's update does it.
    ASSERT_TRUE(Pump([] {
        cModelRender::Update();
        return !SOV::AsyncStreamManager::It().StreamsPending() && SOV::Stream::It().GetState() == SOV::STREAMSTATE_NULL;
    })) << quiet.Text()
        << " state " << SOV::Stream::It().GetState();
    while (!cModelRender::IsPrepareComplete()) {
        cModelRender::Update();
    }
    cModelInstance* instance = cModelPropManager::GetModelInstance(mesh.Prop());
    ASSERT_TRUE(instance->mModel.IsDrawable()) << quiet.Text();
    EXPECT_EQ(instance->mLightingType, eLIT) << "the model asks for lighting";

    cLights& lights = cLights::Singleton;
    const std::uint32_t sun = lights.world_lights.CreateLight();
    lights.world_lights.SetDirectionalLight(sun, cVector(1.0f, 0.9f, 0.8f, 1), cVector(0.5f, 0.8f, -0.3f, 0),
                                            cLight::FLAG_SHADOW);
    lights.world_lights.GetLight(sun)->localmask_type = cLight::LOCALMASK_OFF;
    const std::uint32_t sky = lights.world_lights.CreateLight();
    lights.world_lights.SetAmbientLight(sky, cVector(0.45f, 0.45f, 0.5f, 1));
    lights.world_lights.GetLight(sky)->localmask_type = cLight::LOCALMASK_OFF;

    cMatrix turn;
    turn.BuildRotateY(0.5f);
    mesh.SetWorldFrameForTeleport(turn);

    ASSERT_TRUE(Scene::Begin());
    const long region = RenderRegionManager::Create(
        "view", 0, 0, kWidth, kHeight, RegionFlags::RR_FLAG_CLEAR_COLOUR | RegionFlags::RR_FLAG_CLEAR_DEPTH, 0, 1, 0,
        kWidth, kHeight);
    ASSERT_GE(region, 0);
    RenderRegionManager::SetClearColour(region, 0x80302018);
    RenderRegionManager::SetActiveRenderRegion(region);
    LayerManager::UpdateLayerMapping();

    sRenderView view;
    const cVector eye(0.0f, 1.8f, -3.2f, 0);
    SetUpPerspectiveView(view, region, eye, Normalised(cVector(0.0f, 0.55f, 0.0f, 0) - eye), kWidth, kHeight);
    sRenderScene scene;
    ASSERT_EQ(cModelPropManager::mSingleton.RenderUpdate(scene, cTime{0}), eCALL_SUCCESS);
    ASSERT_EQ(cModelInstanceManager::mSingleton.Render(view, cTime{0}), eCALL_SUCCESS);
    EXPECT_EQ(instance->mSceneLights.m_NumDirectionalLights, 1u) << "the sun reached the token";
    EXPECT_EQ(instance->mLocator.wa.x, 0.0f);
    EXPECT_EQ(Scene::frame_data_dropped, 0u);
    Scene::End(false);

    Host::GXRasteriser rasteriser(kWidth, kHeight);
    ASSERT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
    EXPECT_TRUE(MatchesGolden("lantern_token", rasteriser.FrameBuffer()));
    mesh.RemoveResource();
}

}  // namespace
