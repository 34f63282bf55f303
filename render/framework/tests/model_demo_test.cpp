// The demo disc's lantern token, streamed from the disc our tools wrote, shown through a dynamic mesh
// with one light and a blob shadow, and rasterised.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>

#include "animation/anim_view_info.h"
#include "assets/tests/stream_test_fixture.h"
#include "effects/particle_render/particle_render_sc.h"
#include "effects/pyra_runtime/particle_descriptor.h"
#include "effects/pyra_runtime/particle_effect_manager.h"
#include "effects/pyra_runtime/particle_emitter.h"
#include "effects/pyra_runtime/pyra_asset_handlers.h"
#include "effects/pyra_runtime/pyra_fx.h"
#include "foundation/memory/global_allocator.h"
#include "foundation/memory/pyra_small_alloc.h"
#include "framework/modules/render_scene.h"
#include "platform/gx/png_image.h"
#include "platform/gx/rasteriser.h"
#include "platform/os/os_report.h"
#include "platform/vi/vi.h"
#include "render/framework/layer_manager.h"
#include "render/framework/lights/lights.h"
#include "render/framework/meshes/dynamic_mesh.h"
#include "render/framework/meshes/skinned_mesh.h"
#include "render/framework/models/model_asset_manager.h"
#include "render/framework/models/model_prop.h"
#include "render/framework/models/model_skin.h"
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
#include "tools/formats/effect_writer.h"

namespace {

// One size serves the render region, the view and the rasteriser, and the golden pictures were
// made at it, so changing it invalidates every comparison.
constexpr std::uint32_t kWidth = 96;
constexpr std::uint32_t kHeight = 72;

testing::AssertionResult MatchesGolden(const std::string& name, const Host::GXPicture& picture) {
    return golden::MatchesPicture("render/framework/tests/golden", name, picture);
}

// The warm sun (with the given flags) and the cool sky every picture here is lit by.
void LightTheScene(const std::uint32_t sunFlags) {
    // The lights go into the shared world pool and are not destroyed here; the PreInit in the
    // fixture's SetUp is what empties the pool for the next test.
    cLights& lights = cLights::Singleton;
    const std::uint32_t sun = lights.world_lights.CreateLight();
    lights.world_lights.SetDirectionalLight(sun, cVector(1.0f, 0.9f, 0.8f, 1), cVector(0.5f, 0.8f, -0.3f, 0), sunFlags);
    // With the local mask off the light reaches models whatever cells they are in, since these
    // scenes set up none.
    lights.world_lights.GetLight(sun)->localmask_type = cLight::LOCALMASK_OFF;
    const std::uint32_t sky = lights.world_lights.CreateLight();
    lights.world_lights.SetAmbientLight(sky, cVector(0.45f, 0.45f, 0.5f, 1));
    lights.world_lights.GetLight(sky)->localmask_type = cLight::LOCALMASK_OFF;
}

// A frame begun over a region that clears the whole picture, and a perspective view from `eye` to `target`.
void OpenView(sRenderView& view, const cVector& eye, const cVector& target) {
    // A failing ASSERT only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    ASSERT_TRUE(Scene::Begin());
    const long region = RenderRegionManager::Create(
        "view", 0, 0, kWidth, kHeight, RegionFlags::RR_FLAG_CLEAR_COLOUR | RegionFlags::RR_FLAG_CLEAR_DEPTH, 0, 1, 0,
        kWidth, kHeight);
    ASSERT_GE(region, 0);
    RenderRegionManager::SetClearColour(region, 0x80302018);
    RenderRegionManager::SetActiveRenderRegion(region);
    // Materials registered while models were prepared have engine layers that the scene's remap
    // table does not list yet. Publishing the mapping here, before anything is drawn, gives them
    // their place in the draw order.
    LayerManager::UpdateLayerMapping();
    // The view takes a direction and not a target, so eye and target must differ for the
    // difference to be normalised.
    SetUpPerspectiveView(view, region, eye, Normalised(target - eye), kWidth, kHeight);
}

// Brings up everything a model needs to get from the disc to a picture: memory, streaming, scene,
// layers, model managers, lights and shadows. The order in SetUp matters, because later parts use
// earlier ones, and TearDown takes the model managers down from the users to the assets they use.
class ModelDemoTest : public stream_test::StreamFixture {
protected:
    void SetUp() override {
        KRELL::GlobalAllocator::GetSingleton()->InitAlloc();
        StreamFixture::SetUp();
        model_test::FinishRenderPass();
        // Static, because TearDown leaves it installed as the page allocator and it must therefore
        // outlive the fixture.
        static CountingAllocator pages;
        PyraSmallAlloc::SetPageAllocator(&pages);
        gScubiModule.PreInit(&mAlloc);
        ASSERT_TRUE(scene_test::OpenScene(mMemory));
        // Comes after the scene is opened and before models are prepared, since preparing them
        // registers materials on layers.
        LayerManager::Init();
        cModelRender::AppInit(&mAlloc);
        ASSERT_EQ(cModelAssetManager::sInstance.Init(), eCALL_SUCCESS);
        ASSERT_EQ(cModelInstanceManager::mSingleton.PreInit(&mAlloc), eCALL_SUCCESS);
        ASSERT_EQ(cModelPropManager::mSingleton.PreInit(&mAlloc), eCALL_SUCCESS);
        ASSERT_EQ(cModelSkinManager::mSingleton.PreInit(&mAlloc), eCALL_SUCCESS);
        ASSERT_EQ(cLights::Singleton.PreInit(nullptr), eCALL_SUCCESS);
        ASSERT_EQ(ShadowRender::mSingleton.PreInit(&mAlloc), eCALL_SUCCESS);
        ASSERT_EQ(ShadowRender::mSingleton.Init(), eCALL_SUCCESS);
    }
    void TearDown() override {
        // Frames go first, before the managers whose data they may still refer to are taken down.
        scene_test::FinishFrames();
        (void)ShadowRender::mSingleton.DeInit();
        (void)cModelSkinManager::mSingleton.PostDeInit();
        (void)cModelPropManager::mSingleton.PostDeInit();
        (void)cModelInstanceManager::mSingleton.PostDeInit();
        (void)cModelAssetManager::sInstance.DeInit();
        cModelRender::AppDeInit();
        RenderRegionManager::Reset();
        EngineMaterialManager::Close();
        EngineTextureManager::Close();
        Scene::Close();
        // The anti-aliasing mode is a static, so it is put back for tests that run later in the
        // same process.
        Scene::s_AntiAlias = Scene::ANTIALIAS_MSAA_4X;
        gScubiModule.PostDeInit();
        // mAlloc dies with the fixture, so the static pointer to it must not stay behind.
        SCUBI::mpAllocator = nullptr;
        Host::ResetGX();
        Host::ResetVideo();
        Host::ResetDisplayCopy();
        // The streaming base was set up before the rendering parts and so goes down after them.
        StreamFixture::TearDown();
    }

    // Handed to the managers by address. As a member it is destroyed only after TearDown, when
    // they have given their memory back.
    CountingAllocator mAlloc;
    texture_test::TextureTestMemory mMemory;
};

// The lantern token from the demo disc's token stream, prepared for drawing.
struct Lantern {
    DynamicMesh mesh;
    // Borrowed from the prop manager and not owned. It stays null until Load has finished and is
    // of use only while the mesh keeps its resource.
    cModelInstance* instance = nullptr;
};

// Adds the two halves of a lantern test: Load streams the token and leaves it ready to draw, and
// Draw makes one frame of it and rasterises the resulting display list.
class ModelDemoDrawTest : public ModelDemoTest {
protected:
    // Copies the pack into the test's disc root, asks for the model by the hash of its name, then
    // streams the pack and pumps until the model is prepared. On success the instance is set and
    // the mesh stands at the origin, turned by half a radian.
    void Load(Lantern& lantern) {
        std::filesystem::copy_file(std::filesystem::path(VANTOR_DEMO_DISC_DIR) / "Token.rpk", mRoot / "token.rpk");
        // Gathers what the runtime reports while loading, so that a failed check below can print
        // it.
        Host::ReportCapture quiet;
        ResourceIdentifier id;
        id.m_Data[0] = cVoskFileIdentifier::NameHashOf("token_lantern.rpm");
        // The model is asked for before its stream is loaded, so the mesh is already waiting when
        // the model arrives.
        lantern.mesh.SetResource(id, "demo/lantern", eUNATTACHED);
        lantern.mesh.SetShadowType(eQBLOB);
        (void)SOV::SlotLoad(SOV::SOV_SLOT_GLOBAL, "Token.str", nullptr, nullptr);
        // The stream waits for the models it brought to finish preparing, as the frame's update does it.
        ASSERT_TRUE(Pump([] {
            cModelRender::Update();
            // Both must hold: no stream waiting in the async manager, and the current stream back
            // in its null state.
            return !SOV::AsyncStreamManager::It().StreamsPending() &&
                   SOV::Stream::It().GetState() == SOV::STREAMSTATE_NULL;
        })) << quiet.Text()
            << " state " << SOV::Stream::It().GetState();
        // The stream being finished does not by itself mean that every model is, so the remaining
        // preparation is driven to its end here. The loop has no limit and relies on each update
        // making progress.
        while (!cModelRender::IsPrepareComplete()) {
            cModelRender::Update();
        }
        // Looked up only now, after preparation, so that IsDrawable tests the finished model.
        lantern.instance = cModelPropManager::GetModelInstance(lantern.mesh.Prop());
        ASSERT_TRUE(lantern.instance->mModel.IsDrawable()) << quiet.Text();
        EXPECT_EQ(lantern.instance->mLightingType, eLIT) << "the model asks for lighting";
        cMatrix turn;
        turn.BuildRotateY(0.5f);
        lantern.mesh.SetWorldFrameForTeleport(turn);
    }

    // One frame of the model managers' draw, with what the caller does before the models are drawn.
    template <class BeforeModels>
    void Draw(Host::GXRasteriser& rasteriser, BeforeModels before) {
        sRenderView view;
        ASSERT_NO_FATAL_FAILURE(OpenView(view, cVector(0.0f, 1.8f, -3.2f, 0), cVector(0.0f, 0.55f, 0.0f, 0)));
        sRenderScene scene;
        // Runs with the frame open and before the managers look for lights or draw. An effect
        // rendered here therefore has its lights in the table in time to reach the models, and
        // particles drawn here land in the same display list.
        before(view);
        // The props' update goes ahead of the instance manager's Render, which draws the
        // instances.
        ASSERT_EQ(cModelPropManager::mSingleton.RenderUpdate(scene, cTime{0}), eCALL_SUCCESS);
        ASSERT_EQ(cModelInstanceManager::mSingleton.Render(view, cTime{0}), eCALL_SUCCESS);
        // Data dropped for want of room would leave the picture incomplete, so it is ruled out
        // before the picture is judged.
        EXPECT_EQ(Scene::frame_data_dropped, 0u);
        Scene::End(false);
        // The list is complete only once Scene::End has closed the frame, so rasterising comes
        // last.
        ASSERT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
    }
};

TEST_F(ModelDemoDrawTest, TheLanternTokenDrawnLitWithItsBlobShadow) {
    Lantern lantern;
    ASSERT_NO_FATAL_FAILURE(Load(lantern));
    // The sun carries the shadow flag here, unlike in the mesh particle test, because this picture
    // includes the blob shadow.
    LightTheScene(cLight::FLAG_SHADOW);

    Host::GXRasteriser rasteriser(kWidth, kHeight);
    ASSERT_NO_FATAL_FAILURE(Draw(rasteriser, [](const sRenderView&) {}));
    // Only the sun counts as directional; the sky goes into the ambient colour.
    EXPECT_EQ(lantern.instance->mSceneLights.m_NumDirectionalLights, 1u) << "the sun reached the token";
    // The lantern was turned but not moved, so its locator has no offset in x.
    EXPECT_EQ(lantern.instance->mLocator.wa.x, 0.0f);
    EXPECT_TRUE(MatchesGolden("lantern_token", rasteriser.FrameBuffer()));
    lantern.mesh.RemoveResource();
}

// A light effect's light, held by the effects runtime in the scene's effect light table, is all that
// lights the token: a dim white ambient and a red light from above.
TEST_F(ModelDemoDrawTest, TheLanternTokenLitByAnEffectsLights) {
    Lantern lantern;
    ASSERT_NO_FATAL_FAILURE(Load(lantern));
    // The effect is built with the tools' writer and then loaded through the runtime's handler, so
    // the two must agree on the format.
    Tools::Effect::Effect glow;
    glow.mLights.emplace();
    for (const std::uint32_t type : {1u, 2u}) {  // ambient, directional
        Tools::Effect::LightDescriptor light;
        light.mRecord.mFadeInTime.Set(1.0f);
        light.mRecord.mFlags.Set(0x1);  // until switched off
        light.mRecord.mSet.Set(0x1);
        light.mRecord.mType.Set(type);
        // A reference into the light's behaviour list. It is filled in completely before the
        // descriptor is copied into the effect below, as later changes would not reach that copy.
        Pyra::Bin::cPyraLightBehaviour& k = light.mBehaviours.emplace_back();
        k.mDir.Set(0.3f, 0.8f, -0.5f, 0.0f);  // towards the light, as the scene keeps it
        k.mSize.Set(1.0f);
        // The ambient is a dark grey with 0x28 = 40 in each channel. The directional light has red
        // 0xF0 = 240 against 0x18 = 24 in green and blue.
        k.mRGBA0.Set(type == 1 ? 0x80282828u : 0x801818F0u);  // red in the low byte
        // Both colours are equal, so the light does not change colour over its life and the
        // picture does not depend on the moment it is taken.
        k.mRGBA1.Set(k.mRGBA0.Get());
        glow.mLights->mDescriptors.push_back(light);
    }
    const std::vector<std::uint8_t> bytes = Tools::Effect::WriteEffectImage(glow);
    // The image lies in console memory, as the asset manager places it.
    KRELL::GlobalAllocator* const heap = KRELL::GlobalAllocator::GetSingleton();
    auto* image = static_cast<std::uint8_t*>(heap->Alloc(bytes.size(), "glow", 0, 32, 0));
    std::memcpy(image, bytes.data(), bytes.size());
    // The runtime keeps using the image after this call, so the block must stay allocated until
    // the handler has let go of it below.
    ASSERT_TRUE(gPyraPefHandler.Init(image, static_cast<std::uint32_t>(bytes.size()), nullptr));

    cPyraFX::Init(&mAlloc, &gParticleRenderSC, 4, 32, 32);
    // The definition has to be started before an instance of it can be created.
    Pyra::DefinitionStart(static_cast<Pyra::Bin::cPyraEffectDefinition*>(
        const_cast<void*>(Pyra::LoadedDefinition(image, static_cast<std::uint32_t>(bytes.size())))));
    cParticleLocator* locator = cPyraFX::LocatorRegister(nullptr);
    cParticleScaler* scaler = cPyraFX::ScalerRegister(nullptr);
    cParticleTrigger* trigger = cPyraFX::TriggerRegister(nullptr);
    // Switches the trigger on at time 3000. The frame below renders at 9000, which is 6000 later.
    cPyraFX::TriggerUpdate(trigger, 1, cTime{3000});
    cPyraEffectInstance* fx = cPyraFX::EffectCreate(
        Pyra::LoadedDefinition(image, static_cast<std::uint32_t>(bytes.size())), locator, scaler, trigger, 0);
    ASSERT_NE(fx, nullptr);

    Host::GXRasteriser rasteriser(kWidth, kHeight);
    // The effect renders before the models do, which puts its two lights into the effect table by
    // the time the token gathers its own.
    ASSERT_NO_FATAL_FAILURE(Draw(rasteriser, [](const sRenderView& view) {
        gParticleRenderSC.SetView(&view);
        cPyraFX::Render(cTime{3000 * 3}, 0, 0, 63);  // past the fade-in
    }));
    // Two lights in the table give one directional light on the token, because the ambient one is
    // folded into the ambient colour.
    EXPECT_EQ(cLights::Singleton.fx_lights.lights, 2u);
    EXPECT_EQ(lantern.instance->mSceneLights.m_NumDirectionalLights, 1u) << "the effect's light reached the token";
    EXPECT_TRUE(MatchesGolden("lantern_token_effect_lights", rasteriser.FrameBuffer()));

    // Torn down from the user to the used: the instance, which must take its lights out of the
    // table, then the runtime, the loaded image, and last the memory under it.
    cPyraFX::EffectDestroy(fx);
    EXPECT_EQ(cLights::Singleton.fx_lights.lights, 0u);
    cPyraFX::DeInit();
    EXPECT_TRUE(gPyraPefHandler.DeInit(image, 0, nullptr));
    heap->Free(image, 0);
    lantern.mesh.RemoveResource();
}

// The presenter is skinned: posed with his cane raised and his head turned, every box is drawn where its bone
// puts it through the palette; weighed fully, his crown's blend shape raises the hat's top, and nothing else.
TEST_F(ModelDemoTest, ThePresenterPosedBoxByBoneHisCrownRisingByItsWeight) {
    // Repeats the steps of the lantern's Load for a skinned mesh: copy the pack, ask for the model
    // by name hash, then stream and prepare it.
    std::filesystem::copy_file(std::filesystem::path(VANTOR_DEMO_DISC_DIR) / "Presenter.rpk", mRoot / "presenter.rpk");
    Host::ReportCapture quiet;
    ResourceIdentifier id;
    id.m_Data[0] = cVoskFileIdentifier::NameHashOf("presenter_vantor.rpm");
    SkinnedMesh mesh;
    mesh.SetResource(id, "demo/presenter");
    // This order fixes the indices of the bone matrices below: 3, 4 and 5 are head, brim and
    // crown, and 6 is the cane.
    const char* boneNames[] = {"body", "leg_l", "leg_r", "head", "brim", "crown", "cane"};
    const char* shapeNames[] = {"hat_tall"};
    // Each count must match its array: seven bones and one blend shape. The names are bound before
    // the stream is loaded.
    mesh.BindAnimation(7, boneNames, 1, shapeNames);
    (void)SOV::SlotLoad(SOV::SOV_SLOT_GLOBAL, "Presenter.str", nullptr, nullptr);
    ASSERT_TRUE(Pump([] {
        cModelRender::Update();
        return !SOV::AsyncStreamManager::It().StreamsPending() && SOV::Stream::It().GetState() == SOV::STREAMSTATE_NULL;
    })) << quiet.Text();
    while (!cModelRender::IsPrepareComplete()) {
        cModelRender::Update();
    }
    cModelSkin* skin = mesh.Skin();
    ASSERT_TRUE(skin->mModel.IsDrawable()) << quiet.Text();
    ASSERT_EQ(skin->mModel.Group()->type.Get(), ModelFile::kKindCharacter);
    EXPECT_EQ(skin->mRigidAnimationFlag, 0u) << "a character's skin is drawn through its palette";

    LightTheScene(cLight::FLAG_SHADOW);

    // Bone matrices in the character's space, in the bound order: each at its joint, the head turned, the
    // cane swung up about the hand.
    const auto at = [](float x, float y, float z) {
        cMatrix m;
        m.BuildTranslation(cVector(x, y, z));
        return m;
    };
    cMatrix bones[7] = {at(0, 0.8f, 0), at(-0.19f, 0.8f, 0), at(0.19f, 0.8f, 0), at(0, 1.7f, 0),
                        at(0, 1.7f, 0), at(0, 1.7f, 0),      at(0.54f, 1.1f, 0)};
    cMatrix turn;
    turn.BuildRotateY(0.6f);
    // Head, brim and crown share the joint at (0, 1.7, 0), so one turn moves them together. That
    // joint lies on the y axis, so turning about y leaves it in place.
    for (const int hat : {3, 4, 5}) {
        bones[hat] = turn * bones[hat];
    }
    cMatrix swing;
    swing.BuildRotateZ(-1.2f);
    // The swing acts ahead of the translation, so the cane turns about its own joint at (0.54,
    // 1.1). The other order would carry the joint itself round the origin.
    bones[6] = swing * bones[6];
    ChrCntl_ChrInfo_s character;
    character.version = ChrCntl_ChrInfo_s::kBlendShapeVersion;
    // One blend shape, matching the single name bound above.
    character.mNumBlendShapes = 1;
    ChrCntl_AnimViewInfo_s info;
    info.character = &character;
    // The info only points at the character and the bones, so both must live until the last draw.
    info.boneMatrices = bones;
    cMatrix place;
    place.BuildRotateY(0.3f);
    mesh.SetWorldFrame(place);
    // Draws one frame with the given blend shape weight. The picture is returned through a
    // parameter because ASSERT macros need a function that returns void.
    const auto draw = [&](float weight, Host::GXPicture& out) {
        info.aMorphTargetCtrl[0] = weight;
        // The pose is handed over again for each frame, after the weight is set, so that the new
        // weight is taken up.
        mesh.UpdateAnimation(&info, true, 7);
        sRenderView view;
        ASSERT_NO_FATAL_FAILURE(OpenView(view, cVector(0.0f, 1.3f, -2.4f, 0), cVector(0.0f, 1.2f, 0.0f, 0)));
        ASSERT_EQ(cModelSkinManager::mSingleton.Render(view, cTime{0}), eCALL_SUCCESS);
        EXPECT_EQ(Scene::frame_data_dropped, 0u);
        Scene::End(false);

        // A new rasteriser for each call, so nothing of the first picture is left in the second.
        Host::GXRasteriser rasteriser(kWidth, kHeight);
        ASSERT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
        out = rasteriser.FrameBuffer();
    };
    Host::GXPicture picture;
    ASSERT_NO_FATAL_FAILURE(draw(0.0f, picture));
    // He stands in the middle of the picture, and nothing of him reaches its corners.
    const Host::GXRgba clear = picture.At(0, kHeight - 1);
    const auto differs = [&](std::uint32_t x, std::uint32_t y) {
        const Host::GXRgba p = picture.At(x, y);
        return p.r != clear.r || p.g != clear.g || p.b != clear.b;
    };
    EXPECT_TRUE(differs(kWidth / 2, kHeight / 2)) << "his coat";
    EXPECT_TRUE(differs(kWidth / 2, kHeight / 4)) << "his hat";
    for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{kWidth - 1, 0u}, std::pair{kWidth - 1, kHeight - 1}}) {
        EXPECT_FALSE(differs(x, y)) << x << "," << y;
    }
    EXPECT_TRUE(MatchesGolden("presenter_posed", picture));

    // The weighed crown: the hat reaches higher, and below the hat's old top the picture is as it was.
    Host::GXPicture risen;
    ASSERT_NO_FATAL_FAILURE(draw(1.0f, risen));
    // Returns the first row from the top with a pixel unlike the background, or kHeight for an
    // empty picture, which then fails the comparison below.
    const auto top = [&](const Host::GXPicture& p) {
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                const Host::GXRgba c = p.At(x, y);
                if (c.r != clear.r || c.g != clear.g || c.b != clear.b) {
                    return y;
                }
            }
        }
        return kHeight;
    };
    const std::uint32_t standing = top(picture);
    // The hat must gain more than two rows: if it stood at row 14, it now has to start at row 11
    // or above.
    EXPECT_LT(top(risen) + 2, standing) << "the crown did not rise";
    std::uint32_t changedBelow = 0;
    // Starts two rows below the old top, which leaves out the edge that the raised crown redraws.
    // A pixel counts as changed when its red or blue differs.
    for (std::uint32_t y = standing + 2; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            changedBelow += picture.At(x, y).r != risen.At(x, y).r || picture.At(x, y).b != risen.At(x, y).b;
        }
    }
    // Some change is allowed where the crown itself is stretched: fewer than 96 * 4 = 384 pixels,
    // four rows' worth.
    EXPECT_LT(changedBelow, kWidth * 4) << "more than the crown moved";
    EXPECT_TRUE(MatchesGolden("presenter_posed_crown_risen", risen));
    mesh.RemoveResource();
}

// A mesh particle draws the lantern through the effects' renderer, lit and faded, in place of its own prop:
// the prop stands far out of sight, so everything in the picture is the particle's.
TEST_F(ModelDemoDrawTest, AMeshParticleDrawsItsModelLitInThePicture) {
    Lantern lantern;
    // Loading the lantern also brings its model into memory, where the particle renderer finds it
    // by name.
    ASSERT_NO_FATAL_FAILURE(Load(lantern));
    cMatrix away;
    away.BuildTranslation(cVector(0.0f, 0.0f, 500.0f));
    lantern.mesh.SetWorldFrameForTeleport(away);
    LightTheScene(0);

    // Descriptor, behaviour and material share one block, so a single allocation and a single free
    // cover all three.
    struct Records {
        Pyra::Bin::cParticleDescriptor descriptor;
        std::byte pad[4];
        Pyra::Bin::cParticleBehaviour behaviour;
        Pyra::Bin::cParticleMaterial material;
    };
    // The records lie in console memory, as a loaded effect's do.
    KRELL::GlobalAllocator* const heap = KRELL::GlobalAllocator::GetSingleton();
    // The empty braces zero every field, so only those the renderer needs here are set afterwards.
    auto* records = new (heap->Alloc(sizeof(Records), "records", 0, 32, 0)) Records{};
    // The records refer to each other by 32-bit console addresses, which is why the host pointers
    // are translated and the block comes from the console heap.
    records->descriptor.mpBehaviour.Set(static_cast<std::int32_t>(Host::AddressSpace::ToConsole(&records->behaviour)));
    records->descriptor.mpMaterial.Set(static_cast<std::int32_t>(Host::AddressSpace::ToConsole(&records->material)));
    records->descriptor.mShape.Set(Pyra::kMeshShape);
    cParticleEmitter emitter;
    emitter.mpDescriptor = &records->descriptor;
    cParticleRenderSC renderer;
    // Stores a handle for the named model in the material's first mesh slot, from which the
    // instance is fetched below.
    renderer.MeshRegister(&records->material, "token_lantern.rpm", 0);
    // The renderer's own instance may need preparing too, although the lantern's is already done.
    while (!cModelRender::IsPrepareComplete()) {
        cModelRender::Update();
    }
    cModelInstance* const mesh = renderer.MeshInstance(records->material.mMeshHandles[0].Get());
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(mesh->mModel.IsDrawable());
    EXPECT_EQ(mesh->mLightingType, eLIT);

    // All fields start at zero, so the particle sits at the origin, where the camera of Draw
    // looks, at size 1 and turned about y like the lantern in Load.
    sParticle coin{};
    coin.mPos = cVector(0.0f, 0.0f, 0.0f, 1.0f);
    coin.mRGBA = 0x80808080u;
    coin.mSizeX = coin.mSizeY = coin.mSizeZ = 1.0f;
    coin.mRotY = 0.5f;
    cMatrix identity;
    identity.BuildIdentity();
    // One matrix for the one particle. It is identity, so the particle's position is already its
    // world position.
    std::array<cMatrix*, 1> matrices{&identity};

    Host::GXRasteriser rasteriser(kWidth, kHeight);
    ASSERT_NO_FATAL_FAILURE(Draw(rasteriser, [&](const sRenderView& view) {
        renderer.SetView(&view);
        // The group is opened with the emitter before its particles are rendered, as the emitter's
        // descriptor leads to the mesh shape and the material.
        renderer.RenderGroupBegin(0, &emitter);
        renderer.Render(&coin, matrices.data(), 1, 0, &emitter);
    }));
    const Host::GXPicture& picture = rasteriser.FrameBuffer();
    // The upper left corner is taken as the background, so the lantern must not reach it.
    const Host::GXRgba clear = picture.At(0, 0);
    std::uint32_t drawn = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const Host::GXRgba p = picture.At(x, y);
            drawn += p.r != clear.r || p.g != clear.g || p.b != clear.b ? 1 : 0;
        }
    }
    // 200 of the 96 * 72 = 6912 pixels are about 3 percent, enough to tell a drawn model from a
    // stray speck.
    EXPECT_GT(drawn, 200u) << "the lantern covers a good part of the picture";
    EXPECT_TRUE(MatchesGolden("lantern_mesh_particle", picture));

    // The view lived inside Draw and is gone by now, so the renderer must not keep pointing at it.
    renderer.SetView(nullptr);
    // The mesh is released through the handle in the material, so this has to come before the
    // records are freed.
    renderer.MeshUnRegister(&records->material, 0);
    heap->Free(records, 0);
    lantern.mesh.RemoveResource();
}

}  // namespace
