// The shader-core particle renderer: materials on their layers, each shape's quads as a recorded frame
// decodes them, the distortion pass, the effects' light table and the lighting value.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "effects/particle_render/particle_render_sc.h"
#include "effects/pyra_runtime/particle_descriptor.h"
#include "effects/pyra_runtime/particle_emitter.h"
#include "effects/tests/console_image.h"
#include "effects/tests/frame_draws.h"
#include "framework/modules/render_scene.h"
#include "platform/gx/gx_display.h"
#include "platform/gx/gx_stream.h"
#include "platform/gx/rasteriser.h"
#include "render/framework/layer_manager.h"
#include "render/framework/lights/lights.h"
#include "render/framework/tests/perspective_view.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/screen.h"
#include "render/shader/tests/texture_test_memory.h"
#include "tests/support/golden_picture.h"

namespace {

using Pyra::Bin::cParticleBehaviour;
using Pyra::Bin::cParticleDescriptor;
using Pyra::Bin::cParticleMaterial;

// The region, the view and the rasteriser all take this size, so the recorded frame and the
// compared picture agree.
constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 48;
constexpr float kPi = 3.14159265f;

using Vertex = frame_draws::Vertex;
using Quad = std::array<Vertex, 4>;

// The quads of every display list the frame called, in order.
[[nodiscard]] std::vector<Quad> FrameQuads(const std::vector<Host::GXCall>& calls) {
    // 0x80 is the GX command for quads. Draws of other kinds fail the loop condition at once, and
    // a tail of fewer than four vertices is dropped.
    std::vector<Quad> quads;
    frame_draws::ForEachDraw(calls, [&](std::uint32_t, std::uint8_t command, const std::vector<Vertex>& v) {
        for (std::size_t q = 0; command == 0x80 && q + 4 <= v.size(); q += 4) {
            quads.push_back(Quad{v[q], v[q + 1], v[q + 2], v[q + 3]});
        }
    });
    return quads;
}

// Descriptor, behaviour and material of one emitter, in console memory as a loaded image holds them.
struct Records {
    cParticleDescriptor descriptor;
    std::byte pad[4];
    cParticleBehaviour behaviour;
    cParticleMaterial material;
    // The name sits beside the records because the material refers to it by a 32-bit console
    // address, which ordinary host memory need not have.
    char texture[16];
};

// A test changes mRecords first, then calls BeginFrame, which builds the material from them, then
// Draw, which ends the scene and returns its quads. To draw a second frame it must first wait for
// the render and reset the regions.
class ParticleQuads : public testing::Test {
protected:
    void SetUp() override {
        Host::ResetGX();
        Screen::SetDispEnv(0, 1);
        // A static setting shared by all tests in the program, so TearDown puts the 4x value back.
        Scene::s_AntiAlias = Scene::ANTIALIAS_NONE;
        ASSERT_TRUE(Scene::Init(&mMemory, &mMemory, texture_test::kSmallestFrame, 1));
        ASSERT_TRUE(EngineTextureManager::Init(&mMemory, &mMemory));
        EngineMaterialManager::Init(nullptr);
        LayerManager::Init();
        cLights::Singleton.fx_lights.Init();
        cLights::Singleton.world_lights.Init();
        // MaterialBuild takes only a material, so the renderer has to be installed here before the
        // first BeginFrame.
        cParticleRender::AppInit(&mRenderer);
        mRenderer.Init();

        // The braces zero every field, so a test needs to set only what differs from zero, and
        // particles and materials carry no leftovers from the previous test.
        mRecords = new (ConsoleScratch(sizeof(Records))) Records{};
        cParticleDescriptor& d = mRecords->descriptor;
        d.mpBehaviour.Set(Console(&mRecords->behaviour));
        d.mpMaterial.Set(Console(&mRecords->material));
        // Sprites are the default; tests of other shapes overwrite this before they draw.
        d.mShape.Set(Pyra::kSprite);
        cParticleBehaviour& b = mRecords->behaviour;
        // A pivot of one half centres the quad on its particle: size 2 x 4 spans -1 to 1 and -2 to
        // 2. Ribbon points sit half a size above their position for the same reason.
        b.mPivotPoint.Set(0.5f, 0.5f, 0.0f, 0.0f);
        b.mEndOnAlphaFade.Set(1.0f);
        b.mEndOnEndAngle.Set(1.0f);
        std::strcpy(mRecords->texture, "fx_spark");
        cParticleMaterial& m = mRecords->material;
        // A 1 x 1 grid makes the whole texture one frame, so its corners are 0 and 4096.
        m.mXFrames = 1;
        m.mYFrames = 1;
        m.mBlendMode = 1;
        m.mRibbonStretch.Set(1.0f);
        m.mDistortionFactor.Set(1.0f);
        m.mpTextureName.Set(Console(mRecords->texture));
        mEmitter.mpDescriptor = &d;
        mIdentity.BuildIdentity();
        // With identity matrices the particle positions are world positions. A test that wants an
        // emitter frame replaces an entry.
        mMatrices.fill(&mIdentity);
    }
    void TearDown() override {
        // An assertion that fails between BeginFrame and Draw leaves the scene open; it has to be
        // ended before anything below is closed.
        if (Scene::in_scene) {
            Scene::End(true);
        }
        Scene::WaitRender(true);
        // The material is given back while its renderer and the engine's managers are still up;
        // they close afterwards, roughly in reverse of SetUp.
        cParticleRenderMaterial::UnRegister(mRecords->material);
        mRenderer.DeInit();
        cParticleRender::AppDeInit();
        RenderRegionManager::Reset();
        EngineMaterialManager::Close();
        EngineTextureManager::Close();
        Scene::Close();
        Scene::s_AntiAlias = Scene::ANTIALIAS_MSAA_4X;
        Host::ResetGX();
        Host::ResetDisplayCopy();
    }

    static std::int32_t Console(const void* p) { return static_cast<std::int32_t>(Host::AddressSpace::ToConsole(p)); }

    // Builds the material (registering it) and begins a frame seen from (0, 0, -6) looking along +z.
    void BeginFrame(float camX = 0.0f, std::uint32_t clear = 0) {
        // The material is built again on each call, so changes to the records made after this
        // point do not reach the frame. A failed assertion in here returns only from this helper,
        // not from the test.
        Pyra::MaterialBuild(mRecords->material);
        ASSERT_TRUE(Scene::Begin());
        // A clear colour of 0 means no clearing at all, so a test that wants a cleared view must
        // pass some other value.
        const std::uint32_t flags =
            clear != 0 ? RegionFlags::RR_FLAG_CLEAR_COLOUR | RegionFlags::RR_FLAG_CLEAR_DEPTH : 0;
        mRegion = RenderRegionManager::Create("view", 0, 0, kWidth, kHeight, flags, 0, 1, 0, kWidth, kHeight);
        ASSERT_GE(mRegion, 0);
        if (clear != 0) {
            RenderRegionManager::SetClearColour(mRegion, clear);
        }
        RenderRegionManager::SetActiveRenderRegion(mRegion);
        LayerManager::UpdateLayerMapping();
        SetUpPerspectiveView(mView, mRegion, cVector(camX, 0.0f, -6.0f, 0.0f), cVector(0.0f, 0.0f, 1.0f, 0.0f), kWidth,
                             kHeight);
        mView.mViewProjMat = mView.mCullMat;
        // The view must be set before the group begins and before anything reads BackMat, which
        // gives the camera axes used to work out the expected corners.
        mRenderer.SetView(&mView);
        mRenderer.RenderUpdate();
        mRenderer.RenderGroupBegin(0, &mEmitter);
    }

    std::vector<Quad> Draw(std::vector<sParticle> particles, std::uint32_t stripOffset = 0) {
        // All particles go in as one bucket. They are taken by value because Render wants a
        // pointer it may write through.
        mRenderer.Render(particles.data(), mMatrices.data(), static_cast<std::uint32_t>(particles.size()), stripOffset,
                         &mEmitter);
        Scene::End(false);
        std::vector<Host::GXCall> calls;
        // Decoding needs a finished list, so the scene is ended first. That is why a frame allows
        // only one Draw.
        EXPECT_TRUE(Host::GXDecode(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], calls));
        return FrameQuads(calls);
    }

    // Alpha 0x80 is full opacity here. The look-ahead position mPos1 equals the position, giving
    // no direction of travel, and its w of 0 leaves every flag bit clear.
    static sParticle At(const cVector& pos, float sx, float sy, std::uint32_t rgba = 0x80FFFFFFu) {
        sParticle p{};
        p.mPos = pos;
        p.mPos1 = cVector(pos.x, pos.y, pos.z, 0.0f);
        p.mRGBA = rgba;
        p.mSizeX = sx;
        p.mSizeY = sy;
        p.mSizeZ = 1.0f;
        return p;
    }

    // Where the camera-plane offset (x, y) about p lies in the world.
    [[nodiscard]] cVector InCameraPlane(const cVector& p, float x, float y) const {
        // xa and ya of the back matrix are the camera's right and up axes in the world, so the
        // expected corners follow the camera without repeating its numbers.
        const cMatrix& b = mRenderer.BackMat();
        return p + b.xa * x + b.ya * y;
    }

    texture_test::TextureTestMemory mMemory;
    cParticleRenderSC mRenderer;
    Records* mRecords = nullptr;
    cParticleEmitter mEmitter;
    cMatrix mIdentity;
    std::array<cMatrix*, 32> mMatrices{};
    sRenderView mView;
    long mRegion = -1;
};

// Compares with a small tolerance, since the corners pass through rotations and matrix products in
// float.
void ExpectAt(const Vertex& v, const cVector& at, const char* what) {
    EXPECT_NEAR(v.x, at.x, 1e-5f) << what;
    EXPECT_NEAR(v.y, at.y, 1e-5f) << what;
    EXPECT_NEAR(v.z, at.z, 1e-5f) << what;
}

TEST_F(ParticleQuads, ASpritesCornersLieInTheCameraPlaneInVertexOrderAndTurnWithItsRotation) {
    BeginFrame();
    const cVector p(1.0f, 2.0f, 3.0f, 1.0f);
    sParticle turned = At(p, 2.0f, 4.0f);
    // Same position and size as the first particle, so any difference between the two quads comes
    // from the rotation.
    turned.mRotZ = kPi / 2.0f;
    const std::vector<Quad> quads = Draw({At(p, 2.0f, 4.0f), turned});
    ASSERT_EQ(quads.size(), 2u);
    // Right-bottom, left-bottom, left-top, right-top of the (-1, -2) to (1, 2) rectangle.
    const float corners[4][2] = {{1, -2}, {-1, -2}, {-1, 2}, {1, 2}};
    for (int k = 0; k < 4; ++k) {
        ExpectAt(quads[0][k], InCameraPlane(p, corners[k][0], corners[k][1]), "upright");
        // A quarter turn takes (x, y) to (y, -x).
        ExpectAt(quads[1][k], InCameraPlane(p, corners[k][1], -corners[k][0]), "turned");
    }
    // 4096 stands for 1.0 in texture coordinates. The right-bottom vertex has (1, 1) and the
    // left-top has (0, 0), so v grows downwards.
    EXPECT_EQ(quads[0][0].u, 4096);
    EXPECT_EQ(quads[0][0].v, 4096);
    EXPECT_EQ(quads[0][2].u, 0);
    EXPECT_EQ(quads[0][2].v, 0);
}

TEST_F(ParticleQuads, AQuadTurnedOnlyAboutZMatchesTheRotationMatrixAndSitsInItsEmittersFrame) {
    mRecords->descriptor.mShape.Set(Pyra::kQuad);
    cMatrix at;
    at.BuildTranslation(cVector(5.0f, 0.0f, 0.0f, 0.0f));
    // The emitter's frame is moved 5 along x and the particle sits at y = 1 within it, so the
    // quad's centre must land at (5, 1, 0).
    mMatrices[0] = &at;
    BeginFrame();
    sParticle p = At(cVector(0.0f, 1.0f, 0.0f, 1.0f), 2.0f, 2.0f);
    p.mRotZ = kPi / 2.0f;
    const std::vector<Quad> quads = Draw({p});
    ASSERT_EQ(quads.size(), 1u);
    cMatrix r;
    r.BuildRotate(cVector(0.0f, 0.0f, kPi / 2.0f));
    const float corners[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
    for (int k = 0; k < 4; ++k) {
        // The expected corner is built from the axes of BuildRotate, so a quad turned the opposite
        // way fails. Corner (1, -1) turns to (-1, -1) and lands at (4, 0, 0).
        const cVector turned = r.xa * corners[k][0] + r.ya * corners[k][1];
        EXPECT_NEAR(quads[0][k].x, turned.x + 5.0f, 1e-5f);
        EXPECT_NEAR(quads[0][k].y, turned.y + 1.0f, 1e-5f);
        EXPECT_NEAR(quads[0][k].z, 0.0f, 1e-5f);
    }
}

TEST_F(ParticleQuads, TiltsRunFromTailToHeadAcrossTheLineOfSight) {
    mRecords->descriptor.mShape.Set(Pyra::kTilt);
    BeginFrame();
    sParticle still = At(cVector(0.0f, 0.0f, 0.0f, 1.0f), 2.0f, 4.0f);  // look-ahead on itself: drawn along y
    sParticle endOn = At(cVector(0.0f, 0.0f, 0.0f, 1.0f), 2.0f, 4.0f);
    // The camera lies on the same z axis, so the direction of travel is parallel to the line of
    // sight and leaves no sideways direction for the width.
    endOn.mPos1 = cVector(0.0f, 0.0f, -1.0f, 0.0f);  // straight at the camera
    const std::vector<Quad> quads = Draw({still, endOn});
    ASSERT_EQ(quads.size(), 2u);
    // Tail (0, -2), head (0, 2); the width runs along x, seen from -z.
    for (const Vertex& v : quads[0]) {
        EXPECT_NEAR(std::fabs(v.y), 2.0f, 1e-5f);
        EXPECT_NEAR(std::fabs(v.x), 1.0f, 1e-5f);
    }
    EXPECT_NEAR(quads[0][1].y, -2.0f, 1e-5f) << "vertex 1 is corner 0, the tail";
    EXPECT_NEAR(quads[0][2].y, 2.0f, 1e-5f) << "vertex 2 is corner 1, the head";
    for (const Vertex& v : quads[1]) {
        EXPECT_NEAR(v.x, 0.0f, 1e-6f) << "seen end-on, no width";
        // The length runs along z here, so tail and head share the same y.
        EXPECT_NEAR(v.y, 0.0f, 1e-6f);
    }
}

TEST_F(ParticleQuads, FramesOfTheGridFlipsAndBlendedAlphas) {
    cParticleMaterial& m = mRecords->material;
    m.mFlags.Set(Pyra::Bin::kMaterialMultiFrame);
    m.mXFrames = 4;
    m.mYFrames = 2;
    m.mUCoordOption = 2;  // random: bit 0 of the particle's flags
    BeginFrame();
    sParticle five = At(cVector(0, 0, 0, 1), 1, 1);
    five.mFrame = 5.0f;
    sParticle eight = five;
    // A 4 x 2 grid has frames 0 to 7, so 8 is the first number past its end.
    eight.mFrame = 8.0f;
    sParticle flipped = five;
    // The flags travel as a float in mPos1.w; 1.0 is bit 0, the one the random option reads to
    // flip u.
    flipped.mPos1.w = 1.0f;
    sParticle opaque = five;
    // The particle's colour has alpha in the top byte and red in the lowest, the vertex has red on
    // top and alpha lowest. Red 0x30, green 0x20 and blue 0x10 become 0x302010, and alpha 200 * 2
    // = 400 is held at 255.
    opaque.mRGBA = 0xC8102030u;
    const std::vector<Quad> quads = Draw({five, eight, flipped, opaque});
    ASSERT_EQ(quads.size(), 4u);
    // Frame 5 of 4 x 2: u 0.25 to 0.5, v 0.5 to 1.
    EXPECT_EQ(quads[0][0].u, 2048);
    EXPECT_EQ(quads[0][0].v, 4096);
    EXPECT_EQ(quads[0][2].u, 1024);
    EXPECT_EQ(quads[0][2].v, 2048);
    EXPECT_EQ(quads[1][2].u, 0) << "frame 8 is past the grid: frame 0";
    EXPECT_EQ(quads[1][2].v, 0);
    EXPECT_EQ(quads[2][0].u, 1024) << "the flag bit swaps u";
    EXPECT_EQ(quads[2][2].u, 2048);
    EXPECT_EQ(quads[0][0].colour, 0xFFFFFFFFu) << "alpha 128 is opaque";
    EXPECT_EQ(quads[3][0].colour, 0x302010FFu) << "alpha 200 doubles past 255; red moves to the top";
}

TEST_F(ParticleQuads, InterFrameBlendingDrawsTwoQuadsSharingTheAlpha) {
    cParticleMaterial& m = mRecords->material;
    m.mFlags.Set(Pyra::Bin::kMaterialMultiFrame | Pyra::kMaterialInterFrameBlend);
    m.mXFrames = 4;
    m.mYFrames = 2;
    BeginFrame();
    sParticle p = At(cVector(0, 0, 0, 1), 1, 1, 0x80FFFFFFu);
    // The fraction 0.25 shares out alpha 128: frame 2 gets 0.75 * 128 = 96 and frame 3 gets 32.
    // Doubled for the vertex these are 192 and 64.
    p.mFrame = 2.25f;
    const std::vector<Quad> quads = Draw({p});
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0][0].colour & 0xFFu, 192u) << "frame 2 with alpha 96";
    EXPECT_EQ(quads[1][0].colour & 0xFFu, 64u) << "frame 3 with alpha 32";
    // Columns 2 and 3 of four begin at 2/4 and 3/4 of 4096.
    EXPECT_EQ(quads[0][2].u, 2048);
    EXPECT_EQ(quads[1][2].u, 3072);
    for (int k = 0; k < 4; ++k) {
        // The two quads must coincide, or the blend between frames would show as a double image.
        EXPECT_EQ(quads[0][k].x, quads[1][k].x);
    }
}

TEST_F(ParticleQuads, ADistortionMaterialGoesToLayer51OfFXAndDrawsTheDistortionPassFirst) {
    cParticleMaterial& m = mRecords->material;
    m.mFlags.Set(0x400 | 0x80);  // distortion, and a layer group it ignores
    m.mLayer.Set(7);
    m.mBlendMode = 6;
    BeginFrame();
    const auto handle = static_cast<std::int16_t>(m.mMaterialHandle.Get());
    const std::uint16_t engineLayer = LayerManager::MaterialLayer(handle);
    ASSERT_NE(engineLayer, LayerManager::kInvalidLayer);
    const EngineMaterial* material = EngineMaterialManager::Find(handle);
    ASSERT_NE(material, nullptr);
    // The group is looked up by name, so the test does not depend on the order in which groups
    // were set up.
    int fx = -1;
    for (int i = 0; i < LayerManager::GroupCount(); ++i) {
        if (std::strcmp(LayerManager::GetGroupRecord(i)->name, "FX") == 0) {
            fx = i;
        }
    }
    ASSERT_GE(fx, 0);
    bool on51 = false;
    for (const LayerManager::LayerMap* map =
             LayerManager::GetGroupRecord(fx)->first_layer[LayerManager::LT_TRANSPARENT];
         map != nullptr; map = map->next_layer) {
        // Offset and engine layer must match in the same entry; an entry at 51 that belongs to
        // another engine layer proves nothing about this material.
        on51 = on51 || (map->layer_offset == 51 && map->engine_layer == engineLayer);
    }
    EXPECT_TRUE(on51);
    EXPECT_EQ(material->rstate.alpha_mode, BLENDMODE_COPYALPHA);

    // What fills the distortion texture is the game's: here a copy of the view.
    std::int32_t distortion = EngineTextureManager::Register_TextureUnBound("Pyra_DistortTexture", 1);
    // The copy is bound to the region BeginFrame created, so this has to come after it and before
    // Draw.
    ASSERT_TRUE(EngineTextureManager::Bind_Texture(distortion, static_cast<std::int32_t>(mRegion), 0));
    const std::vector<Quad> quads = Draw({At(cVector(0, 0, 0, 1), 2, 2)});
    (void)EngineTextureManager::UnRegister_Texture(distortion);
    ASSERT_EQ(quads.size(), 2u) << "a distortion quad and the normal one";
    // The normal quad keeps the frame's texture corners; the distortion quad's come from the screen: the
    // particle at the centre of the view spans the region's middle.
    int normal = quads[0][0].u == 4096 ? 0 : 1;
    // The normal quad is recognised by its right-bottom u of 4096; the other one is then the quad
    // with screen coordinates.
    EXPECT_EQ(quads[normal][0].u, 4096);
    const Quad& screen = quads[1 - normal];
    // The middle of two opposite edges is the quad's centre, and 2048 is half of 4096. The margin
    // of 2 allows for rounding to whole units.
    EXPECT_NEAR((screen[0].u + screen[1].u) / 2.0f, 2048.0f, 2.0f);
    EXPECT_NEAR((screen[0].v + screen[2].v) / 2.0f, 2048.0f, 2.0f);
}

// A ribbon point as the evaluation gives it: released (flag bit 2) or still attached with its strip fraction.
sParticle RibbonPoint(const cVector& pos, bool released, float strip = 0.0f, std::uint32_t rgba = 0x80FFFFFFu) {
    sParticle p{};
    // The position's w carries the strip fraction, which matters only for a point that is still
    // attached.
    p.mPos = cVector(pos.x, pos.y, pos.z, strip);
    // 4.0 is flag bit 2 held as a float, the mark of a released point.
    p.mPos1 = cVector(pos.x, pos.y, pos.z, released ? 4.0f : 0.0f);
    p.mRGBA = rgba;
    p.mSizeX = 2.0f;
    p.mSizeY = 1.0f;
    p.mSizeZ = 1.0f;
    return p;
}

TEST_F(ParticleQuads, ARibbonJoinsEachPointToThePreviousOneAndFadesItsFirstPointsIn) {
    mRecords->descriptor.mShape.Set(Pyra::kRibbonQuad);
    // This count sets how many points at the start of the strip fade in.
    mRecords->behaviour.mRibbonParticleCount.Set(4);
    BeginFrame();
    std::vector<sParticle> bucket;
    // 32 points use every entry of mMatrices, a full bucket.
    for (int i = 0; i < 32; ++i) {
        bucket.push_back(RibbonPoint(cVector(0.0f, static_cast<float>(i), 0.0f, 1.0f), true));
    }
    const std::vector<Quad> quads = Draw(bucket);
    // Each quad joins a point to the one before it, so n points give n - 1 quads.
    ASSERT_EQ(quads.size(), 31u) << "the first point only primes the strip";
    // Segment k runs from point k's pair (edge 0, edge 1) to point k + 1's (edge 1, edge 0), half a size
    // either side of x and the pivot's own y above the point.
    for (std::size_t k = 0; k < quads.size(); ++k) {
        // Size 1 in y with the pivot at one half lifts the pair 0.5 above its point, so segment 0
        // runs from y = 0.5 to 1.5.
        const float y0 = static_cast<float>(k) + 0.5f;
        ExpectAt(quads[k][0], cVector(-1.0f, y0, 0.0f), "previous edge 0");
        ExpectAt(quads[k][1], cVector(1.0f, y0, 0.0f), "previous edge 1");
        ExpectAt(quads[k][2], cVector(1.0f, y0 + 1.0f, 0.0f), "new edge 1");
        ExpectAt(quads[k][3], cVector(-1.0f, y0 + 1.0f, 0.0f), "new edge 0");
        EXPECT_EQ(quads[k][0].v, 4096);
        EXPECT_EQ(quads[k][1].v, 0);
        EXPECT_EQ(quads[k][2].v, 0);
        EXPECT_EQ(quads[k][3].v, 4096);
    }
    // Points 0 to 3 carry 0, 1/4, 1/2 and 3/4 of alpha 128 (doubled in the vertex colour); later ones all of it.
    const std::uint32_t alphas[] = {0, 64, 128, 192, 255};
    EXPECT_EQ(quads[0][0].colour & 0xFFu, alphas[0]);
    for (std::size_t k = 0; k < 4; ++k) {
        // Vertex 2 of segment k belongs to the newer point, k + 1; only the very first point has
        // to be read from vertex 0.
        EXPECT_EQ(quads[k][2].colour & 0xFFu, alphas[k + 1]) << "point " << k + 1;
    }
}

TEST_F(ParticleQuads, RibbonTextureCoordinatesRunAlongTheStripAndWrap) {
    mRecords->descriptor.mShape.Set(Pyra::kRibbonQuad);
    struct Case {
        const char* what;
        float stretch;
        std::uint32_t strip;  // of the first point
        std::vector<sParticle> points;
        std::int16_t uFrom, uTo;
    };
    // All points share one place because only the texture coordinates are checked; the quads have
    // no area.
    const cVector at(0.0f, 0.0f, 0.0f, 1.0f);
    // A released point's coordinate is its strip number times the stretch, without the whole part.
    // In the first case 3 * 0.5 = 1.5 leaves 0.5, which is 2048. 4 * 0.5 = 2 leaves 0, which would
    // run backwards, so the end becomes 1.0, or 4096.
    const Case cases[] = {
        {"released points 3 and 4 at half stretch wrap",
         0.5f,
         3,
         {RibbonPoint(at, true), RibbonPoint(at, true)},
         2048,
         4096},
        {"an equal fraction counts as a wrap", 1.0f, 1, {RibbonPoint(at, true), RibbonPoint(at, true)}, 0, 4096},
        {"points that do not wrap", 0.25f, 1, {RibbonPoint(at, true), RibbonPoint(at, true)}, 1024, 2048},
        {"the attached head slides on from the previous point",
         1.0f,
         0,
         {RibbonPoint(at, true), RibbonPoint(at, false, 0.25f)},
         0,
         1024},
    };
    for (const Case& c : cases) {
        // The stretch is set before BeginFrame because the material is built there.
        mRecords->material.mRibbonStretch.Set(c.stretch);
        BeginFrame();
        const std::vector<Quad> quads = Draw(c.points, c.strip);
        ASSERT_EQ(quads.size(), 1u) << c.what;
        EXPECT_EQ(quads[0][0].u, c.uFrom) << c.what;
        EXPECT_EQ(quads[0][1].u, c.uFrom) << c.what;
        EXPECT_EQ(quads[0][2].u, c.uTo) << c.what;
        EXPECT_EQ(quads[0][3].u, c.uTo) << c.what;
        // The next case begins a new frame and creates its region again, so this frame must be
        // finished and its region dropped first.
        Scene::WaitRender(true);
        RenderRegionManager::Reset();
    }
}

TEST_F(ParticleQuads, RibbonPairsTurnLikeTheRotationMatrixAndTiltsKeepTheTailOfTheirQuad) {
    mRecords->descriptor.mShape.Set(Pyra::kRibbonQuad);
    mRecords->behaviour.mRibbonParticleCount.Set(0);
    BeginFrame();
    sParticle turned = RibbonPoint(cVector(0.0f, 0.0f, 0.0f, 1.0f), true);
    turned.mRotZ = kPi / 2.0f;
    // The same point goes in twice: the first primes the strip, the second completes a quad whose
    // two pairs coincide.
    std::vector<Quad> quads = Draw({turned, turned});
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0][2].colour & 0xFFu, 255u) << "a count of 0 fades nothing";
    // (1, 0.5, 0) goes to (0.5, -1, 0), as BuildRotate turns it.
    cMatrix r;
    r.BuildRotate(cVector(0.0f, 0.0f, kPi / 2.0f));
    // Edge 1 before turning is half the width, 1, to the right and 0.5 up. The result is checked
    // both against plain numbers and against BuildRotate.
    const cVector edge1 = r.xa * 1.0f + r.ya * 0.5f;
    EXPECT_NEAR(quads[0][2].x, 0.5f, 1e-5f);
    EXPECT_NEAR(quads[0][2].y, -1.0f, 1e-5f);
    EXPECT_NEAR(quads[0][2].x, edge1.x, 1e-5f);
    EXPECT_NEAR(quads[0][2].y, edge1.y, 1e-5f);
    Scene::WaitRender(true);
    RenderRegionManager::Reset();

    // A ribbon tilt's pair is the tail edge of the tilt quad of the same particle.
    sParticle moving = At(cVector(0.5f, 0.0f, 0.0f, 1.0f), 2.0f, 4.0f);
    // The look-ahead is one unit up, so the tilt points along y, and w = 4 marks the point as
    // released for the ribbon. The plain tilt drawn first gives the reference corners.
    moving.mPos1 = cVector(0.5f, 1.0f, 0.0f, 4.0f);
    mRecords->descriptor.mShape.Set(Pyra::kTilt);
    BeginFrame();
    const std::vector<Quad> tilt = Draw({moving});
    Scene::WaitRender(true);
    RenderRegionManager::Reset();
    mRecords->descriptor.mShape.Set(Pyra::kRibbonTilt);
    BeginFrame();
    quads = Draw({moving, moving});
    ASSERT_EQ(tilt.size(), 1u);
    ASSERT_EQ(quads.size(), 1u);
    // The tilt quad's vertex 1 is its tail at edge 0, vertex 0 its tail at edge 1.
    ExpectAt(quads[0][3], cVector(tilt[0][1].x, tilt[0][1].y, tilt[0][1].z), "edge 0");
    // In a ribbon quad vertices 2 and 3 are the newer point's edge 1 and edge 0, hence the crossed
    // order against the tilt's vertices 0 and 1.
    ExpectAt(quads[0][2], cVector(tilt[0][0].x, tilt[0][0].y, tilt[0][0].z), "edge 1");
}

TEST_F(ParticleQuads, FramedSpritesBlendOverTheViewInThePicture) {
    // Our own 16 x 8 texture of 4 x 2 frames, each 4 x 4 texels of one colour with a clear border texel.
    std::vector<std::uint8_t> texels(16 * 8 * 2);
    // RGB5A3 texels with the top bit set are opaque with five bits a channel, as all eight are.
    // The border value 0x0000 has that bit clear and an alpha of 0.
    const std::uint16_t colours[8] = {0xFC00, 0x83E0, 0x801F, 0xFFE0, 0xFC1F, 0x83FF, 0xFFFF, 0xC210};
    for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 16; ++x) {
            const bool edge = x % 4 == 0 || y % 4 == 0;
            // Texel (5, 6) lies in column 1 of row 1, so it takes colour 1 * 4 + 1 = 5.
            const std::uint16_t t = edge ? 0x0000 : colours[(y / 4) * 4 + x / 4];
            // GX reads 16-bit texels with the high byte first, whatever the host's byte order.
            texels[(y * 16 + x) * 2] = static_cast<std::uint8_t>(t >> 8);
            texels[(y * 16 + x) * 2 + 1] = static_cast<std::uint8_t>(t);
        }
    }
    std::int32_t texture =
        EngineTextureManager::Register_Texture("fx_spark", 16, 8, texels, {}, TEXPSM_RGB5A3, 0, TEXFLAG_LINEAR, 1);
    cParticleMaterial& m = mRecords->material;
    m.mFlags.Set(Pyra::Bin::kMaterialMultiFrame);
    m.mXFrames = 4;
    m.mYFrames = 2;
    BeginFrame(0.0f, 0x80302010);
    std::vector<sParticle> particles;
    for (int i = 0; i < 4; ++i) {
        // The centres lie 1.6 apart from -2.4 to 2.4, and the frames are 1, 3, 5 and 7, so both
        // rows of the grid are sampled.
        sParticle p = At(cVector(-2.4f + 1.6f * static_cast<float>(i), 0.8f, 0.0f, 1.0f), 2.0f, 2.0f, 0x80808080u);
        p.mFrame = static_cast<float>(i * 2 + 1);
        particles.push_back(p);
    }
    // Frame 0 (red), half-transparent and tinted: the view shows through. 128 is a channel's full intensity.
    sParticle faint = At(cVector(0.0f, -1.6f, 0.0f, 1.0f), 3.0f, 2.0f, 0x4080FF80u);
    faint.mRotZ = 0.3f;
    particles.push_back(faint);
    (void)Draw(particles);
    // Replays the recorded list into pixels, which brings in sampling, tint and blending that the
    // vertex checks cannot see.
    Host::GXRasteriser rasteriser(kWidth, kHeight);
    ASSERT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
    (void)EngineTextureManager::UnRegister_Texture(texture);
    EXPECT_TRUE(golden::MatchesPicture("effects/tests/golden", "particle_sprites", rasteriser.FrameBuffer()));
}

TEST_F(ParticleQuads, EffectLightsFillTheTableToItsEndAndCountWhatDoesNotFit) {
    cParticleRenderSC& r = mRenderer;
    // 0 is also the first valid handle, so the returned value alone does not show a refusal; the
    // counter that stays at 0 does.
    EXPECT_EQ(r.LightRegister(4, nullptr), 0u) << "not a light the scene has";
    EXPECT_EQ(r.LightCounters().created_lights, 0u);
    std::vector<std::uint32_t> handles;
    // One more than the table's 128 places, with the types going round 1, 2, 3.
    for (int i = 0; i < 129; ++i) {
        handles.push_back(r.LightRegister(1 + i % 3, nullptr));
    }
    EXPECT_EQ(handles[0], 0u);
    EXPECT_EQ(handles[127], 127u);
    EXPECT_EQ(handles[128], cParticleRenderSC::kInvalidLight);
    EXPECT_EQ(cLights::Singleton.fx_lights.lights, 128u);
    EXPECT_EQ(r.LightCounters().lights_overflow, 1u);
    EXPECT_EQ(r.LightCounters().max_lights, 128u);
    // Giving back the invalid handle must touch no slot and is only counted.
    r.LightUnRegister(handles[128], 1);
    EXPECT_EQ(r.LightCounters().lights_underflow, 1u);
    // Slot 5 was made with type 1 + 5 % 3 = 3, so the release names the right type. The second
    // release finds the slot already free and counts as not removed.
    r.LightUnRegister(5, 3);
    r.LightUnRegister(5, 3);
    EXPECT_EQ(r.LightCounters().destroyed_lights, 1u);
    EXPECT_EQ(r.LightCounters().lights_not_removed, 1u);
    EXPECT_EQ(r.LightRegister(3, nullptr), 5u) << "the freed slot is the lowest free";

    // A point light sits where the locator puts the behaviour's position, in colour over 128.
    auto* behaviour = new (ConsoleScratch(sizeof(Pyra::Bin::cPyraLightBehaviour))) Pyra::Bin::cPyraLightBehaviour{};
    behaviour->mPos.Set(1.0f, 0.0f, 0.0f, 0.0f);
    behaviour->mSize.Set(3.0f);
    // Red is the lowest byte: 0x80 is 128 / 128 = 1.0. Blue 0x40 is 64 / 128 = 0.5.
    behaviour->mRGBA.Set(0x80400080u);
    cMatrix at;
    at.BuildTranslation(cVector(0.0f, 2.0f, 0.0f, 0.0f));
    // The position (1, 0, 0) is carried by the locator's translation (0, 2, 0) to (1, 2, 0).
    r.LightUpdate(5, 3, behaviour, at);
    const cLight& light = cLights::Singleton.fx_lights.light[5];
    EXPECT_EQ(light.type, cLight::ePOINT);
    EXPECT_EQ(light.position.x, 1.0f);
    EXPECT_EQ(light.position.y, 2.0f);
    EXPECT_EQ(light.colour.x, 1.0f);
    EXPECT_EQ(light.colour.z, 0.5f);
    EXPECT_EQ(light.size, 3.0f);
    EXPECT_EQ(light.flags, 1u);
}

TEST_F(ParticleQuads, TheLightingValueOfABlackSceneIsOpaqueBlack) {
    BeginFrame();
    cMatrix at;
    at.BuildIdentity();
    // SetUp initialised both light lists and this test adds no light, so the colour bytes are 0
    // while the alpha byte on top is still 255.
    EXPECT_EQ(mRenderer.GetLightingValue(at), 0xFF000000u);
}

}  // namespace
