// The demo disc's lantern token seen through two shots of the camera manager: each frame's camera is read
// from the render camera slots at render time and drawn, and a change of shot shows no in-between frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "assets/tests/stream_test_fixture.h"
#include "entities/camera_shot.h"
#include "foundation/memory/global_allocator.h"
#include "foundation/memory/pyra_small_alloc.h"
#include "framework/clocks/clocks.h"
#include "framework/modules/render_scene.h"
#include "platform/gx/rasteriser.h"
#include "platform/os/os_report.h"
#include "render/framework/camera_man.h"
#include "render/framework/layer_manager.h"
#include "render/framework/lights/lights.h"
#include "render/framework/meshes/dynamic_mesh.h"
#include "render/framework/models/model_asset_manager.h"
#include "render/framework/models/model_prop.h"
#include "render/framework/render_framework.h"
#include "render/framework/scubi/scubi.h"
#include "render/framework/scubi/scubi_module.h"
#include "render/framework/tests/scubi_fixture.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/tests/scene_test_setup.h"
#include "render/shader/tests/texture_test_memory.h"
#include "tests/support/golden_picture.h"
#include "world/camera_system/camera_manager.h"

namespace {

// The region, the frame buffers and the aspect of 4 to 3 all come from this size, and the golden
// pictures are compared at it.
constexpr std::uint32_t kWidth = 96;
constexpr std::uint32_t kHeight = 72;
// At 3000 ticks a second this is a sixtieth of a second.
constexpr std::int32_t kTick = 50;  // game-clock ticks between simulation steps

// A shot standing still, looking from its position at the token.
class StillShot final : public CameraShotBase {
public:
    // The name given to Init is the one ActivateShot looks for. A shot is made after the camera
    // manager and has to be destroyed before it.
    StillShot(const char* name, const cVector& position) {
        Init(name, true);
        m_State.m_Position = position;
        m_State.m_TargetPosition = cVector(0.0f, 0.55f, 0.0f, 1.0f);
        m_State.m_Fov = 60.0f;
    }
    ~StillShot() override { DeInit(); }
    // The state does not change between steps, so a camera that differs from it can only come from
    // mixing two shots.
    CameraShotState& UpdateShotState() override { return m_State; }
};

class CameraCutPictureTest : public stream_test::StreamFixture {
protected:
    void SetUp() override {
        KRELL::GlobalAllocator::GetSingleton()->InitAlloc();
        StreamFixture::SetUp();
        // Static because PyraSmallAlloc still holds the pointer after this fixture is gone.
        static CountingAllocator pages;
        PyraSmallAlloc::SetPageAllocator(&pages);
        gScubiModule.PreInit(&mAlloc);
        // Starting at zero puts step n at n x 50 ticks, which the render times in the test rely
        // on.
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime{0};
        ASSERT_TRUE(scene_test::OpenScene(mMemory));
        LayerManager::Init();
        cModelRender::AppInit(&mAlloc);
        ASSERT_EQ(cModelAssetManager::sInstance.Init(), eCALL_SUCCESS);
        ASSERT_EQ(cModelInstanceManager::mSingleton.PreInit(&mAlloc), eCALL_SUCCESS);
        ASSERT_EQ(cModelPropManager::mSingleton.PreInit(&mAlloc), eCALL_SUCCESS);
        ASSERT_EQ(cLights::Singleton.PreInit(nullptr), eCALL_SUCCESS);
        mCameras = std::make_unique<CameraManager>();
        mCameras->Initialise();
    }
    void TearDown() override {
        // The shots go while the camera manager they belong to still exists.
        mShots[0].reset();
        mShots[1].reset();
        mCameras.reset();
        CameraMan::Reset();
        // Frames are finished before the model managers that supplied their contents shut down.
        // Those then stop in the reverse of their starting order: props, instances, assets.
        scene_test::FinishFrames();
        (void)cModelPropManager::mSingleton.PostDeInit();
        (void)cModelInstanceManager::mSingleton.PostDeInit();
        (void)cModelAssetManager::sInstance.DeInit();
        cModelRender::AppDeInit();
        scene_test::CloseScene();
        gScubiModule.PostDeInit();
        SCUBI::mpAllocator = nullptr;
        StreamFixture::TearDown();
    }

    // The token streamed from the disc and prepared, lit by a sun and the sky.
    void LoadToken() {
        std::filesystem::copy_file(std::filesystem::path(VANTOR_DEMO_DISC_DIR) / "Token.rpk", mRoot / "token.rpk");
        ResourceIdentifier id;
        id.m_Data[0] = cVoskFileIdentifier::NameHashOf("token_lantern.rpm");
        // The token is told which resource it wants before the stream is started, so it has to
        // wait for the load below.
        mToken.SetResource(id, "demo/lantern", eUNATTACHED);
        (void)SOV::SlotLoad(SOV::SOV_SLOT_GLOBAL, "Token.str", nullptr, nullptr);
        // The model renderer is updated while the stream runs. Loading counts as over only when no
        // request is pending and the stream itself is idle, since either one alone may hold
        // between two stages.
        ASSERT_TRUE(Pump([] {
            cModelRender::Update();
            return !SOV::AsyncStreamManager::It().StreamsPending() &&
                   SOV::Stream::It().GetState() == SOV::STREAMSTATE_NULL;
        })) << mQuiet.Text();
        // The end of streaming does not mean the model is ready: its preparation may need further
        // updates.
        while (!cModelRender::IsPrepareComplete()) {
            cModelRender::Update();
        }
        // Fails here with the captured reports, so a token that did not load is not mistaken for a
        // wrong picture later.
        ASSERT_TRUE(cModelPropManager::GetModelInstance(mToken.Prop())->mModel.IsDrawable()) << mQuiet.Text();
        cLights& lights = cLights::Singleton;
        const std::uint32_t sun = lights.world_lights.CreateLight();
        lights.world_lights.SetDirectionalLight(sun, cVector(1.0f, 0.9f, 0.8f, 1), cVector(0.5f, 0.8f, -0.3f, 0), 0);
        lights.world_lights.GetLight(sun)->localmask_type = cLight::LOCALMASK_OFF;
        const std::uint32_t sky = lights.world_lights.CreateLight();
        lights.world_lights.SetAmbientLight(sky, cVector(0.45f, 0.45f, 0.5f, 1));
        lights.world_lights.GetLight(sky)->localmask_type = cLight::LOCALMASK_OFF;
        cMatrix place;
        // Places the token at the origin, where both shots aim 0.55 above it.
        place.BuildIdentity();
        mToken.SetWorldFrameForTeleport(place);
    }

    // One simulation step: the clock moves on and the camera manager writes the current shot.
    void Step() {
        // The clock moves before the camera manager runs, so the shot is written for the new time.
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] =
            KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] + cTime{kTick};
        mCameras->Process(false);
    }

    // A frame drawn with the camera read from the selected slot at render time ticks.
    void Draw(std::int32_t ticks, sCameraUpdate& camera, Host::GXRasteriser& rasteriser) {
        // Works out the camera for the given time from the slots that Step filled. The view below
        // is set up from it, and the caller checks its position afterwards.
        CameraMan::CameraBuild(&camera, 0, cTime{ticks});
        ASSERT_TRUE(Scene::Begin());
        // The region covers the whole picture and clears colour and depth, so nothing of an
        // earlier frame can show in the comparison.
        const long region = RenderRegionManager::Create(
            "view", 0, 0, kWidth, kHeight, RegionFlags::RR_FLAG_CLEAR_COLOUR | RegionFlags::RR_FLAG_CLEAR_DEPTH, 0, 1,
            0, kWidth, kHeight);
        ASSERT_GE(region, 0);
        RenderRegionManager::SetClearColour(region, 0x80302018);
        LayerManager::UpdateLayerMapping();
        sRenderView view;
        view.mRegionHandle = static_cast<std::int32_t>(region);
        view.mViewType = RENDERVIEW_FULL;
        view.mCam.mAspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
        cRenderFrameWork::GetMe()->ViewInit(view, &camera);
        sRenderScene scene;
        // Props are brought up to the render time first, then the instances are drawn for the same
        // time.
        ASSERT_EQ(cModelPropManager::mSingleton.RenderUpdate(scene, cTime{ticks}), eCALL_SUCCESS);
        ASSERT_EQ(cModelInstanceManager::mSingleton.Render(view, cTime{ticks}), eCALL_SUCCESS);
        Scene::End(false);
        // The display list is complete only after Scene::End, so the software rasteriser reads it
        // here, before WaitRender closes the frame.
        ASSERT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
        Scene::WaitRender(true);
    }

    CountingAllocator mAlloc;
    texture_test::TextureTestMemory mMemory;
    // Holds the reports made during the test, which the checks in LoadToken add to their failure
    // messages.
    Host::ReportCapture mQuiet;
    DynamicMesh mToken;
    std::unique_ptr<CameraManager> mCameras;
    std::unique_ptr<StillShot> mShots[2];
};

TEST_F(CameraCutPictureTest, TheTokenThroughTwoShotsWithACutBetween) {
    // The two positions differ in x, y and z, so a mixture of them would show in each coordinate.
    const cVector front(0.0f, 1.8f, -3.2f, 1.0f);
    const cVector side(3.0f, 1.2f, 0.5f, 1.0f);
    mShots[0] = std::make_unique<StillShot>("Front", front);
    mShots[1] = std::make_unique<StillShot>("Side", side);
    LoadToken();
    // A failed ASSERT inside LoadToken leaves only that function. Without this check the test
    // would go on without a drawable token.
    if (HasFatalFailure()) {
        return;
    }
    mCameras->GetDirector()->ActivateShot("Front", 0.0f, 0);
    // Two steps, at 50 and 100 ticks, give the first shot a sample on both sides of the render
    // time of 75 used below.
    Step();
    Step();
    sCameraUpdate camera{};
    {
        Host::GXRasteriser frame(kWidth, kHeight);
        Draw(kTick + kTick / 2, camera, frame);
        EXPECT_FLOAT_EQ(camera.Pos.x, front.x);
        EXPECT_FLOAT_EQ(camera.Pos.z, front.z);
        EXPECT_TRUE(golden::MatchesPicture("world/tests/golden", "token_front_shot", frame.FrameBuffer()));
    }

    // Half way between the last step of the first shot and the first of the second, an interpolated
    // camera would stand between them: the cut shows the second shot whole.
    mCameras->GetDirector()->ActivateShot("Side", 0.0f, 0);
    // This third step falls at 150 ticks, and the frame is drawn at 125, between the last sample
    // of Front and the first of Side. Interpolating would put x at 1.5, half way from 0 to 3.
    Step();
    Host::GXRasteriser between(kWidth, kHeight);
    Draw(2 * kTick + kTick / 2, camera, between);
    EXPECT_FLOAT_EQ(camera.Pos.x, side.x);
    EXPECT_FLOAT_EQ(camera.Pos.y, side.y);
    EXPECT_FLOAT_EQ(camera.Pos.z, side.z);
    EXPECT_TRUE(golden::MatchesPicture("world/tests/golden", "token_side_shot", between.FrameBuffer()));
    Host::GXRasteriser settled(kWidth, kHeight);
    // Drawn exactly at the step of 150 ticks. It is held against the same picture as the frame at
    // 125, so the first frame after the cut has to look like the settled shot.
    Draw(3 * kTick, camera, settled);
    EXPECT_TRUE(golden::MatchesPicture("world/tests/golden", "token_side_shot", settled.FrameBuffer()));
    // The token lets go of its model while the model managers are still running; TearDown stops
    // them.
    mToken.RemoveResource();
}

}  // namespace
