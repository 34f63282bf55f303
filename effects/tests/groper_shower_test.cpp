// The groper shading paths: the records they queue on the shader core for each answer of a slot's walk,
// and for a slot with nothing to show, by path.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "effects/gropers/groper_render_sc.h"
#include "effects/gropers/groper_shower.h"
#include "effects/tests/recording_groper_renderer.h"
#include "platform/os/os_report.h"
#include "render/framework/layer_manager.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/primitive_list.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/tests/scene_test_setup.h"

namespace GroperShowerTests {

using namespace Groper::Bin;
using GroperTests::MakeBindGroup;
using GroperTests::MakeGroper;

// Records point at the primitive, and the tests compare that address, so the contents do not
// matter.
const std::uint32_t kPrimitive[8] = {};

// Draws through the shader-core renderer into one active region, so that a test can read the
// queued records back from the region's lists.
class GroperShowerTest : public testing::Test {
protected:
    // The order matters. The scene and the layer manager are up before the registry starts, the
    // registry has its renderer before a slot is registered, and the region's frame is open before
    // a test draws. The time is shared by the draws and outlives a test, so it is set back to
    // zero.
    void SetUp() override {
        ASSERT_TRUE(scene_test::OpenScene(mMemory));
        LayerManager::Init();
        GROPERS::AppInit(nullptr);
        GROPERS::SetpRenderer(&gGroperRender_SC);
        ASSERT_TRUE(scene_test::BeginRegionFrame("view", 64, 48, mRegion));
        LayerManager::UpdateLayerMapping();
        mWorld.BuildTranslation(cVector(1.0f, 2.0f, 3.0f, 0.0f));
        GROPERSHOWER::SetTime(cTime(0));
    }
    void TearDown() override {
        // Slots are released whether or not the test used them, so a test need not keep track of
        // its own. This comes before the scene closes, because the slots' materials belong to the
        // managers running on it.
        for (std::uint32_t slot = 1; slot < GROPERS::kMaterialCount; ++slot) {
            GROPERS::TextureUnRegister(static_cast<std::uint16_t>(slot));
        }
        GROPERS::AppInit(nullptr);
        scene_test::FinishFrames();
        scene_test::CloseScene();
    }

    // No instance identity is passed, unlike in the iterator's tests. A flags value of 1 asks for
    // a pre-pass material as well. A groper meant for the slot has to be attached before this
    // call.
    std::uint16_t Slot(const char* texture, std::uint32_t flags = 0) {
        const std::uint16_t slot = GROPERS::TextureRegister(texture, "PROPS", 5, 0, flags, nullptr, 0.0f, false);
        GROPERS::TexturePostRegister(slot);
        return slot;
    }
    // The records queued for a material in the active region, in order.
    static std::vector<PrimitiveParameters> Records(std::uint32_t material) {
        // Follows the chain from the material's entry in the start table and copies each record
        // out in full. Some entries are queued in a shorter form, so the later fields are worth
        // reading only where the flags call for them. The limit of 16 ends the loop if the chain
        // does not.
        std::vector<PrimitiveParameters> out;
        const auto* at =
            reinterpret_cast<const PrimitiveParameters*>(RenderRegionManager::PrimitiveList->start[material]);
        for (; at != nullptr && out.size() < 16; at = at->next) {
            out.push_back(*at);
        }
        return out;
    }
    // The time holds for the draws that follow until it is set again.
    static void SetNow(float seconds) {
        cTime time;
        time.SetTimeSeconds(seconds);
        GROPERSHOWER::SetTime(time);
    }

    texture_test::TextureTestMemory mMemory;
    long mRegion = -1;
    cMatrix mWorld;
    // The tests look at the addresses of these arrays and not at their contents. They are separate
    // arrays, so a path that mixed up two arguments would show a wrong pointer in its record.
    const std::uint8_t mLights[64] = {};
    const std::uint8_t mMatrix[64] = {};
    const std::uint8_t mPalette[128] = {};
    const std::uint8_t mBones[4] = {};
    Host::ReportCapture mQuiet;
};

// A slot without gropers draws once with its base material; each path adds its own fields, and the
// caller's private bits (0x2, 0x200, 0x2000) never reach the record.
TEST_F(GroperShowerTest, ASlotWithNothingToShowDrawsItsBaseMaterialOnceByPath) {
    const std::uint32_t caller = 0x8000 | 0x2000 | 0x20;
    const struct {
        const char* name;
        // The lambdas give the paths one common signature and hide the differences in argument
        // order: RenderFade, for one, takes the matrix before the lights.
        std::function<void(std::uint16_t, const std::uint8_t*, const std::uint8_t*, const cMatrix*, const std::uint8_t*,
                           const std::uint8_t*)>
            draw;
        // The caller's 0x8000 and 0x20 pass through and 0x2000 is dropped. Of the paths that hand
        // over lights, the lit ones set PPFLAG_LIT and the others 0x1000. The two flat paths hand
        // over none and set neither.
        std::uint32_t flags;
        // Compared only when the flags include a flat colour or a tint. The rows with 0 expect
        // neither, even where the path was given a colour, as in RenderLitFade and
        // RenderSkinnedBy1Flat.
        std::uint32_t rgba;
        bool lights;
        bool skinned;
    } cases[] = {
        {"Render",
         [&](auto slot, auto lights, auto matrix, auto world, auto, auto) {
             GROPERSHOWER::Render(slot, kPrimitive, lights, matrix, world, 0, 0, nullptr, nullptr, caller);
         },
         0x8000 | 0x20 | 0x1000, 0, true, false},
        {"RenderFlat",
         [&](auto slot, auto, auto matrix, auto world, auto, auto) {
             GROPERSHOWER::RenderFlat(slot, kPrimitive, matrix, world, 0x40102030u, 0, 0, nullptr, nullptr, caller);
         },
         0x8000 | 0x20 | PPFLAG_FLAT_COLOUR, 0x40102030u, false, false},
        {"RenderLit",
         [&](auto slot, auto lights, auto matrix, auto world, auto, auto) {
             GROPERSHOWER::RenderLit(slot, kPrimitive, lights, matrix, world, 0, 0, nullptr, nullptr, caller);
         },
         0x8000 | 0x20 | PPFLAG_LIT, 0, true, false},
        {"RenderFade",
         [&](auto slot, auto lights, auto matrix, auto world, auto, auto) {
             GROPERSHOWER::RenderFade(slot, kPrimitive, matrix, lights, world, 0x60808080u, 0, 0, caller);
         },
         0x8000 | 0x20 | PPFLAG_TINT | 0x1000, 0x60808080u, true, false},
        {"RenderLitFade",
         [&](auto slot, auto lights, auto matrix, auto world, auto, auto) {
             GROPERSHOWER::RenderLitFade(slot, kPrimitive, lights, matrix, world, 0x60808080u, 0, 0, caller);
         },
         0x8000 | 0x20 | PPFLAG_LIT, 0, true, false},
        {"RenderSkinnedBy1",
         [&](auto slot, auto lights, auto matrix, auto world, auto palette, auto bones) {
             GROPERSHOWER::RenderSkinnedBy1(slot, kPrimitive, lights, matrix, world, palette, bones, 0, 0, caller);
         },
         0x8000 | 0x20 | PPFLAG_SKINNED | 0x1000, 0, true, true},
        {"RenderSkinnedBy1Flat",
         [&](auto slot, auto, auto matrix, auto world, auto palette, auto bones) {
             GROPERSHOWER::RenderSkinnedBy1Flat(slot, kPrimitive, matrix, world, palette, bones, 0x40102030u, 0, 0,
                                                caller);
         },
         0x8000 | 0x20 | PPFLAG_SKINNED, 0, false, true},
        {"RenderSkinnedBy1LitFade",
         [&](auto slot, auto lights, auto matrix, auto world, auto palette, auto bones) {
             GROPERSHOWER::RenderSkinnedBy1LitFade(slot, kPrimitive, lights, matrix, world, palette, bones, 0x60808080u,
                                                   0, 0, caller);
         },
         0x8000 | 0x20 | PPFLAG_SKINNED | PPFLAG_LIT, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case registers a texture named after itself, so its base material's list holds the
        // record of that one draw.
        const std::uint16_t slot = Slot(c.name);
        const std::uint32_t material = GROPERS::mMaterials[slot].mBaseMaterialHandle;
        c.draw(slot, mLights, mMatrix, &mWorld, mPalette, mBones);
        const std::vector<PrimitiveParameters> records = Records(material);
        ASSERT_EQ(records.size(), 1u);
        const PrimitiveParameters& r = records[0];
        EXPECT_EQ(r.flags, c.flags) << std::hex << r.flags;
        EXPECT_EQ(r.matref1, mMatrix);
        EXPECT_EQ(r.prim, kPrimitive);
        // Without one of these flags the record's colour has no expected value, so it is left out
        // of the check.
        if ((c.flags & (PPFLAG_FLAT_COLOUR | PPFLAG_TINT)) != 0) {
            EXPECT_EQ(r.rgba, c.rgba);
        }
        if (c.lights) {
            EXPECT_EQ(r.litref1, mLights);
        }
        if (c.skinned) {
            EXPECT_EQ(r.matref3, mPalette);
            EXPECT_EQ(r.matref4, mBones);
        }
    }

    // Render's fallback hands the world matrix along when the caller asks with 0x2.
    const std::uint16_t slot = Slot("world");
    // No lights are passed this time, so 0x1000 is missing as well and 0x2 is the whole flag word.
    GROPERSHOWER::Render(slot, kPrimitive, nullptr, mMatrix, &mWorld, 0, 0, nullptr, nullptr, 0x2);
    const std::vector<PrimitiveParameters> records = Records(GROPERS::mMaterials[slot].mBaseMaterialHandle);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].flags, 0x2u);
    // The check is that a matrix is present, not that it is the caller's own address. matref4,
    // which holds the bones on the skinned paths, stays null.
    EXPECT_NE(records[0].matref3, nullptr);
    EXPECT_EQ(records[0].matref4, nullptr);
}

// A groper's pass answers with its own material: its colour as the material colour (ambient when vertex
// modulated), its scroll as a texture matrix, its cull type in place of the caller's; lit paths light
// only answers without a colour.
TEST_F(GroperShowerTest, AnswersCarryThePassColourTextureMatrixAndCullType) {
    cGroper* const groper = MakeGroper("glow", {{1}, {1}});
    cGroperPass* const passes = At<cGroperPass>(groper->mpPasses.Get());
    for (int p = 0; p < 2; ++p) {
        passes[p].mFlags.Set(FLAG_INFINITE);
        // Two different texture names give the passes two different materials, which is asserted
        // below. Without that, the records of both passes would share one list and could not be
        // told apart.
        passes[p].mpTextureNames[0].Set(GroperTests::Str(p == 0 ? "spark" : "ripple"));
    }
    passes[0].mRGBGrope = GROPE_CONST;
    // Only the first pass is given a colour. The second keeps no colour source, so the lit path
    // can light it.
    passes[0].mRGBA0.Set(0x80402010u);
    passes[0].mCullType = CULL_DOUBLESIDED;
    auto* const scroll = GroperTests::New<cGroperUV>();
    scroll->mType.Set(UV_SCROLL);
    scroll->mSpeedU.Set(0.25f);
    passes[1].mpUVs.Set(AddressOf(scroll));
    // The count has to agree with the array behind mpUVs, here a single operation.
    passes[1].mUVCount = 1;
    passes[1].mCullType = CULL_FRONTFACED;
    GROPERS::GroperAttach(groper);
    GROPERS::BindGroupAttach(MakeBindGroup("tag", FLAG_GLOBAL, {{"glow"}}));
    const std::uint16_t slot = Slot("tag");
    ASSERT_NE(GROPERS::mMaterials[slot].mpGroperInstance, nullptr);
    // State 0 of the only binding. Each pass has one texture, so the handles are simply one per
    // pass, in order.
    const std::uint32_t* handles = GROPERS::mMaterials[slot].mpGroperInstance->Controls()[0].Handles(0);
    ASSERT_NE(handles, nullptr);
    ASSERT_NE(handles[0], handles[1]);

    // The groper's clock starts at its first draw, so this one sets the start. One second later
    // the scroll has moved by 0.25. The checks below therefore begin at record 1: record 0 is this
    // draw, record 1 the second Render and record 2 the RenderLit.
    SetNow(1.0f);
    GROPERSHOWER::Render(slot, kPrimitive, mLights, mMatrix, &mWorld, 0, 0, nullptr, nullptr, 0x8000);
    SetNow(2.0f);
    GROPERSHOWER::Render(slot, kPrimitive, mLights, mMatrix, &mWorld, 0, 0, nullptr, nullptr, 0x8000);
    // The caller's 0x20 is not written out in the flags expected of this draw. The pass's own cull
    // type stands in its place.
    GROPERSHOWER::RenderLit(slot, kPrimitive, mLights, mMatrix, &mWorld, 0, 0, nullptr, nullptr, 0x8020);
    const std::vector<PrimitiveParameters> coloured = Records(handles[0]);
    const std::vector<PrimitiveParameters> scrolled = Records(handles[1]);
    ASSERT_EQ(coloured.size(), 3u);
    ASSERT_EQ(scrolled.size(), 3u);
    EXPECT_EQ(coloured[1].flags, 0x8000u | PPFLAG_NO_CULL | PPFLAG_FLAT_COLOUR | 0x1000);
    EXPECT_EQ(coloured[1].rgba, 0x80402010u);
    EXPECT_EQ(coloured[1].litref1, mLights);
    EXPECT_EQ(coloured[2].flags, 0x8000u | PPFLAG_NO_CULL | PPFLAG_FLAT_COLOUR);  // lit, but coloured: unlit
    EXPECT_EQ(scrolled[1].flags, 0x8000u | PPFLAG_CULL_FRONT | PPFLAG_TEXMTX | 0x1000);
    // The scroll needs a texture matrix, and a non-zero reference shows that one was attached. Its
    // contents are covered by the iterator's tests.
    EXPECT_NE(scrolled[1].matref2, 0u);
    EXPECT_EQ(scrolled[2].flags, 0x8000u | PPFLAG_CULL_FRONT | PPFLAG_TEXMTX | PPFLAG_LIT);
    EXPECT_EQ(scrolled[2].litref1, mLights);

    // Vertex-modulated colours are the ambient colour.
    passes[0].mMaterialSettings.mFlags.Set(FLAG_VERTEXMOD);
    GROPERSHOWER::RenderSkinnedBy1(slot, kPrimitive, nullptr, mMatrix, &mWorld, mPalette, mBones, 0, 0, 0);
    const std::vector<PrimitiveParameters> modulated = Records(handles[0]);
    ASSERT_EQ(modulated.size(), 4u);
    // The lights are null and the caller's flags are 0, so what remains comes from the path and
    // the pass. PPFLAG_TINT now stands where PPFLAG_FLAT_COLOUR stood in the records above.
    EXPECT_EQ(modulated[3].flags, PPFLAG_SKINNED | PPFLAG_NO_CULL | PPFLAG_TINT);
    EXPECT_EQ(modulated[3].matref3, mPalette);
}

// A faded slot's pre-pass: the lit fading path takes the fade colour's alpha into it.
TEST_F(GroperShowerTest, TheLitFadePrePassTakesTheFadeAlpha) {
    // The flags value of 1 gives the slot its pre-pass material, which the assertion below makes
    // sure of before its list is read.
    const std::uint16_t slot = Slot("ghost", 1);
    const cGroperMaterial& material = GROPERS::mMaterials[slot];
    ASSERT_NE(material.mPrePassMaterialHandle, 0u);
    // Without gropers the walk still answers the pre-pass and then the base material.
    GROPERSHOWER::RenderLitFade(slot, kPrimitive, mLights, mMatrix, &mWorld, 0x40808080u, 0, 0, 0);
    const std::vector<PrimitiveParameters> prePass = Records(material.mPrePassMaterialHandle);
    ASSERT_EQ(prePass.size(), 1u);
    // The two records of this draw differ: the pre-pass carries the fade as a flat colour and is
    // not lit, while the base material is lit and has no colour flag.
    EXPECT_EQ(prePass[0].flags, static_cast<std::uint32_t>(PPFLAG_FLAT_COLOUR));
    EXPECT_EQ(prePass[0].rgba, 0x40808080u);  // 0x80 x 0x40 >> 7
    const std::vector<PrimitiveParameters> base = Records(material.mBaseMaterialHandle);
    ASSERT_EQ(base.size(), 1u);
    EXPECT_EQ(base[0].flags, static_cast<std::uint32_t>(PPFLAG_LIT));
}

// The reflection set-up of a primitive: its bound's extent over 65535 as the scale, and the camera
// carried into the primitive's own position space (the stored 16-bit positions when there is a bound).
TEST_F(GroperShowerTest, TheReflectionScalesByTheBoundAndSeesTheCameraFromThePositions) {
    cCamera camera;
    camera.mPos = cVector(10.0f, 20.0f, 30.0f, 0.0f);
    GROPERSHOWER::SetCamera(camera);
    // The y extent is 131070, twice 65535, so the scale is 2 on that axis and 1 on the others. An
    // axis mix-up would therefore show.
    cBound packed;
    packed.min = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    packed.max = cVector(65535.0f, 131070.0f, 65535.0f, 0.0f);
    // Only x runs backwards, from 2 to 1, yet the expected scale is zero on all three axes: one
    // bad axis voids the whole bound.
    cBound inverted;
    inverted.min = cVector(2.0f, 0.0f, 0.0f, 0.0f);
    inverted.max = cVector(1.0f, 65535.0f, 65535.0f, 0.0f);
    const struct {
        const char* name;
        const cMatrix* world;
        const cBound* bound;
        cVector scale;
        // False for the inverted bound: with a scale of zero, a position in the primitive's space
        // cannot be worked out, so none is expected.
        bool eyeKnown;
        // The world matrix is undone first and the scale divided out after. For y under both, 20 -
        // 2 = 18 and 18 / 2 = 9. The other way round would give 20 / 2 - 2 = 8.
        cVector eye;
    } cases[] = {
        {"bound alone", nullptr, &packed, {1, 2, 1, 0}, true, {10, 10, 30, 0}},
        {"world alone", &mWorld, nullptr, {1, 1, 1, 0}, true, {9, 18, 27, 0}},
        {"bound under the world", &mWorld, &packed, {1, 2, 1, 0}, true, {9, 9, 27, 0}},
        {"inverted bound", nullptr, &inverted, {0, 0, 0, 0}, false, {}},
        {"neither", nullptr, nullptr, {1, 1, 1, 0}, true, {10, 20, 30, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GROPERSHOWER::Handle record = GROPERSHOWER::GetEnvReflection(c.world, c.bound, true);
        ASSERT_NE(record, nullptr);
        // The handle is opaque, so the record is copied out as sixteen floats. The scale sits in
        // the fourth element of the first three rows (3, 7 and 11) and the eye in the first three
        // elements of the last row (12 to 14).
        float env[16];
        std::memcpy(env, record, sizeof(env));
        EXPECT_FLOAT_EQ(env[3], c.scale.x);
        EXPECT_FLOAT_EQ(env[7], c.scale.y);
        EXPECT_FLOAT_EQ(env[11], c.scale.z);
        if (c.eyeKnown) {
            EXPECT_NEAR(env[12], c.eye.x, 1e-4f);
            EXPECT_NEAR(env[13], c.eye.y, 1e-4f);
            EXPECT_NEAR(env[14], c.eye.z, 1e-4f);
        }
    }
    // The camera is shared state that TearDown does not reset, so the test puts a default one
    // back.
    GROPERSHOWER::SetCamera(cCamera{});
}

// A record whose flags call for no colour, light, matrix or skin takes the short form on a sorted
// material's list; the unsorted list (an inter-frame blended pass) always takes the long one.
TEST_F(GroperShowerTest, ARecordIsShortOnlyWhenItsFlagsNeedNothingMore) {
    // These are the flags a record may carry and still take the short form. The draws below start
    // from this set and add one thing at a time.
    constexpr std::uint32_t kShortOnly = 0x10 | 0x20 | 0x400 | 0x8000 | 0x40000000;
    // Rounds up to the next multiple of the alignment, which must be a power of two for the mask
    // to work. With an alignment of 16, for example, 40 bytes would become 48.
    const auto Rounded = [](std::size_t bytes) { return (bytes + kEntryAlignment - 1) & ~(kEntryAlignment - 1); };
    // Measures a draw by how far it moves the scene's write pointer, so anything else a draw
    // stored there would count too. The draws below pass no lights and no world matrix, and each
    // is expected to queue a single entry.
    const auto Queued = [](const std::function<void()>& draw) {
        const std::uint8_t* const before = Scene::PrimDmaDataPtr;
        draw();
        return static_cast<std::size_t>(Scene::PrimDmaDataPtr - before);
    };
    const std::uint16_t plain = Slot("plain");
    EXPECT_EQ(Queued([&] {
                  GROPERSHOWER::Render(plain, kPrimitive, nullptr, mMatrix, nullptr, 0, 0, nullptr, nullptr,
                                       kShortOnly | 0x2 | 0x2000);
              }),
              Rounded(kShortEntryBytes))
        << "the caller's own bits are gone before the size is chosen";
    // 0x80000 is outside the short set, and that one bit is enough to bring the long form.
    EXPECT_EQ(Queued([&] {
                  GROPERSHOWER::Render(plain, kPrimitive, nullptr, mMatrix, nullptr, 0, 0, nullptr, nullptr,
                                       kShortOnly | 0x80000);
              }),
              Rounded(sizeof(PrimitiveParameters)));
    EXPECT_EQ(Queued([&] {
                  GROPERSHOWER::RenderFlat(plain, kPrimitive, mMatrix, nullptr, 0x80808080u, 0, 0, nullptr, nullptr,
                                           kShortOnly);
              }),
              Rounded(sizeof(PrimitiveParameters)))
        << "the flat colour needs the long form";

    cGroper* const groper = MakeGroper("blend", {{1}});
    // The blend flag has to be in place before the slot is registered, because the pass material
    // is given its sort type then. The assertion on sort_type further down confirms it.
    At<cGroperPass>(groper->mpPasses.Get())->mFlags.Set(FLAG_INFINITE | FLAG_INTERFRAMEBLEND);
    GROPERS::GroperAttach(groper);
    GROPERS::BindGroupAttach(MakeBindGroup("blended", FLAG_GLOBAL, {{"blend"}}));
    const std::uint16_t blended = Slot("blended");
    ASSERT_NE(GROPERS::mMaterials[blended].mpGroperInstance, nullptr);
    // The first texture of the only pass in state 0, whose material the draw below goes to.
    const std::uint32_t handle = GROPERS::mMaterials[blended].mpGroperInstance->Controls()[0].Handles(0)[0];
    const EngineMaterial* const material = EngineMaterialManager::Find(static_cast<std::int16_t>(handle));
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->sort_type, 1) << "an inter-frame blended pass draws unsorted";
    // The flags are the same short set that gave the short form on a sorted material, so the
    // difference in size comes from the list alone.
    EXPECT_EQ(Queued([&] {
                  GROPERSHOWER::Render(blended, kPrimitive, nullptr, mMatrix, nullptr, 0, 0, nullptr, nullptr,
                                       kShortOnly);
              }),
              Rounded(sizeof(UnsortedPrimitiveParameters)));
    // The unsorted list is kept per layer and not per material, so the entry has to name its
    // material itself. That is why the material is checked below along with the flags.
    const auto* unsorted =
        reinterpret_cast<const UnsortedPrimitiveParameters*>(Scene::m_UnsortedPrim_Start[material->layer]);
    ASSERT_NE(unsorted, nullptr);
    EXPECT_EQ(unsorted->flags, kShortOnly);
    EXPECT_EQ(unsorted->material, static_cast<std::int16_t>(handle));
}

}  // namespace GroperShowerTests
