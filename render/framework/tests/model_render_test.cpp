/*
 * Checks the model renderer from building to cleaning up. Models are described in code, written
 * out as file bytes and relocated by the fixture's Load, then built and drawn, and the results are
 * read from the logs of RecordingGropers. Most tests use Build, which prepares every material at
 * once; those about preparation and release call Init and BuildModel themselves to catch a
 * renderer half prepared. The draw log keeps growing, so a test that renders repeatedly clears it
 * between calls. Texture and allocation counts are shared state and are compared with values taken
 * beforehand.
 */
#include <gtest/gtest.h>

#include <set>

#include "foundation/memory/pyra_small_alloc.h"
#include "platform/os/os_time.h"
#include "render/framework/tests/model_render_fixture.h"

namespace {

using model_test::Box;
using model_test::ModelRenderTest;
using model_test::RecordingGropers;

// A model of n materials, each used by one primitive of its own sub-model.
Tools::RpmModel ManyMaterials(int n) {
    Tools::RpmModel m;
    m.bounds = Box(0, 1);
    // One texture whatever n is, so such a model adds one to the texture count while registering n
    // materials.
    m.textures = {"many"};
    for (int i = 0; i < n; ++i) {
        m.materials.push_back(Tools::RpmMaterial{});
        m.primitives.push_back(model_test::Triangle());
        Tools::RpmPrim prim;
        prim.bounds = Box(0, 1);
        // Primitive, material and sub-model share the index i, so no material is reused.
        prim.primitive = static_cast<std::uint32_t>(i);
        prim.material = static_cast<std::uint16_t>(i);
        Tools::RpmLevel level;
        level.bounds = Box(0, 1);
        level.prims = {prim};
        m.subModels.push_back(Tools::RpmSubModel{Box(0, 1), {level}});
    }
    return m;
}

// One sub-model of four levels, each level one primitive.
Tools::RpmModel FourLevels() {
    Tools::RpmModel m = ManyMaterials(1);
    m.bounds = Tools::RpmBound{{0, 0, 0}, {2, 1, 1}};  // lod radius 2
    Tools::RpmSubModel& sub = m.subModels[0];
    for (std::uint32_t l = 1; l < 4; ++l) {
        // ManyMaterials(1) already supplied primitive 0, so the one added here has index l and a
        // level's number equals its primitive's index. The level selection test depends on this.
        m.primitives.push_back(model_test::Triangle(static_cast<float>(l)));
        // Copies level 0 with its bounds and material, then changes the primitive alone. The
        // reference sub stays valid because m.subModels does not grow in this loop.
        Tools::RpmLevel level = sub.levels[0];
        level.prims[0].primitive = l;
        sub.levels.push_back(level);
    }
    return m;
}

TEST_F(ModelRenderTest, BuildDerivesMeasuresAndRefusesIncompleteModels) {
    // The counter is static and outlives a single renderer, so the test compares differences
    // rather than absolute values.
    const std::int32_t texturesBefore = EngineTextureManager::NumTexturesRegistered;
    cModelRender r;
    std::uint8_t* block = Load(model_test::RichModel());
    r.Init(nullptr, nullptr, 0, cModelRender::eTYPE_NORMAL, false);
    r.BuildModel(block, mSize, 0);
    EXPECT_EQ(r.Header(), reinterpret_cast<const ModelFile::FileGeomModelHeader*>(block));
    EXPECT_FALSE(r.IsLoaded()) << "identity 0 stores the header only";
    EXPECT_EQ(r.Render(mIdentity, mIdentity, mCamera, nullptr, 0, nullptr), 0);

    // The same renderer is initialised again on the same block, this time with an identity that
    // lets the build go through.
    Build(r, block);
    EXPECT_TRUE(r.IsDrawable());
    // 1.7320508 is the square root of 3, the length of (1, 1, 1). The value used for detail levels
    // is a separate measure, 4 for the same model.
    EXPECT_FLOAT_EQ(r.radius, 1.7320508f);
    EXPECT_FLOAT_EQ(r.lod_radius, 4.0f);
    EXPECT_EQ(r.lods, 2u);
    EXPECT_TRUE(r.mHasSoftDiffuse);
    EXPECT_FALSE(r.IsQuantised());
    EXPECT_STREQ(r.GroupName(), "CHARS") << "a character with no group given";
    // The block was given to BuildModel twice but its two textures count once, so the header-only
    // build registered none.
    EXPECT_EQ(EngineTextureManager::NumTexturesRegistered, texturesBefore + 2);

    Tools::RpmModel quantised = model_test::RichModel();
    quantised.primitives[0].format = 0x1;
    cModelRender q;
    Build(q, Load(quantised));
    EXPECT_TRUE(q.IsQuantised()) << "the first primitive's lowest format bit";

    Tools::RpmModel noMaterials = ManyMaterials(1);
    noMaterials.materials.clear();
    // The level's one primitive referred to material 0, which has just been removed, so it has to
    // go as well.
    noMaterials.subModels[0].levels[0].prims.clear();
    cModelRender empty;
    Build(empty, Load(noMaterials));
    // A model without materials ends up loaded but not loaded successfully, and its header is
    // dropped, so a caller must test IsLoadedOk or IsDrawable rather than IsLoaded.
    EXPECT_TRUE(empty.IsLoaded());
    EXPECT_FALSE(empty.IsLoadedOk());
    EXPECT_EQ(empty.Header(), nullptr);
}

TEST_F(ModelRenderTest, PreparationRunsTwoMillisecondsOfTheClockPerUpdate) {
    Host::ScopedSimulatedClock clock;
    // Each registration costs one simulated millisecond, so a budget of two covers two materials.
    // Five materials then take three updates: two of a, the last of a with the first of b, and the
    // last of b.
    mGropers.mOnRegister = [] { Host::Clock::AdvanceMilliseconds(1); };
    cModelRender a;
    cModelRender b;
    a.Init(nullptr, nullptr, 0, cModelRender::eTYPE_NORMAL, false);
    b.Init(nullptr, nullptr, 0, cModelRender::eTYPE_NORMAL, false);
    a.BuildModel(Load(ManyMaterials(3)), mSize, cModelRender::kNoIdentity);
    b.BuildModel(Load(ManyMaterials(2)), mSize, cModelRender::kNoIdentity);
    EXPECT_FALSE(cModelRender::IsPrepareComplete());
    EXPECT_FALSE(a.IsDrawable()) << "not drawable until every material is prepared";
    EXPECT_EQ(a.Render(mIdentity, mIdentity, mCamera, nullptr, 0, nullptr), 0);

    cModelRender::Update();
    EXPECT_EQ(mGropers.mRegistered.size(), 2u);
    cModelRender::Update();
    // The budget belongs to the call and not to a renderer: a needs one more material, and the
    // millisecond left over goes to b.
    EXPECT_EQ(mGropers.mRegistered.size(), 4u) << "the next renderer continues in the same call";
    EXPECT_TRUE(a.IsDrawable());
    EXPECT_FALSE(b.IsDrawable());
    cModelRender::Update();
    EXPECT_TRUE(cModelRender::IsPrepareComplete());
    EXPECT_TRUE(b.IsDrawable());

    // Without the clock moving one call does everything.
    mGropers.mOnRegister = nullptr;
    cModelRender c;
    c.Init(nullptr, nullptr, 0, cModelRender::eTYPE_NORMAL, false);
    c.BuildModel(Load(ManyMaterials(5)), mSize, cModelRender::kNoIdentity);
    cModelRender::Update();
    EXPECT_TRUE(cModelRender::IsPrepareComplete());
}

TEST_F(ModelRenderTest, GroperArraysComeFromTheSmallAllocatorUpToSixtyTwoMaterials) {
    // 62 and 63 lie on either side of the limit, so a change of the limit or of the array's
    // element size shows up here.
    for (const int n : {62, 63}) {
        const std::uint32_t smallBefore = PyraSmallAlloc::UsedCount();
        const std::size_t generalBefore = mAlloc.mLive.size();
        cModelRender r;
        Build(r, Load(ManyMaterials(n)));
        ASSERT_TRUE(r.IsDrawable()) << n;
        // Exactly one more small block means the groper array went there. At 62 the general
        // allocator gains one block, the texture table; at 63 it gains two.
        const bool small = PyraSmallAlloc::UsedCount() == smallBefore + 1;
        EXPECT_EQ(small, n == 62) << n;
        // The texture table always comes from the general allocator; the groper array when not small.
        EXPECT_EQ(mAlloc.mLive.size(), generalBefore + (small ? 1u : 2u)) << n;
        // Cleaned explicitly, so that the counts below are read after the release and while r
        // still exists.
        r.Clean();
        EXPECT_EQ(PyraSmallAlloc::UsedCount(), smallBefore);
        EXPECT_EQ(mAlloc.mLive.size(), generalBefore);
    }
}

TEST_F(ModelRenderTest, MaterialsRegisterInTheirGroupsWithTheirSettings) {
    std::uint8_t* block = Load(model_test::RichModel());
    cModelRender normal;
    Build(normal, block, "PROPS");
    cModelRender fade;
    Build(fade, block, "FADE", cModelRender::eTYPE_FADE);
    // Two builds of a two-material model give four entries, the normal renderer's first. Stopping
    // here on a mismatch keeps the loop below from indexing past the log.
    ASSERT_EQ(mGropers.mRegistered.size(), 4u);
    struct Expect {
        const char* texture;
        const char* group;
        long layer;
        bool prePass;
        std::uint32_t blend;
        bool zwrite;
    };
    // Material 0: base pass flags 0x0105 (alpha test, reference 1, wrap 1); material 1 draws into BLOOM.
    const Expect expected[] = {{"skin_a", "PROPS", 0, false, 0, true},
                               {"skin_b", "BLOOM", 0, false, 0, true},
                               {"skin_a", "FADE", 1, true, 3, false},
                               {"skin_b", "BLOOM", 0, false, 0, true}};
    for (std::size_t i = 0; i < 4; ++i) {
        const RecordingGropers::Registration& got = mGropers.mRegistered[i];
        EXPECT_EQ(got.texture, expected[i].texture) << i;
        EXPECT_EQ(got.group, expected[i].group) << i;
        EXPECT_EQ(got.layer, expected[i].layer) << i;
        EXPECT_EQ(got.prePass, expected[i].prePass) << i;
        // Finds the engine material that RecordingGropers created for this slot. It holds the
        // settings the renderer applied during the build.
        const EngineMaterial* m = EngineMaterialManager::Find(got.material);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->rstate.alpha_mode, expected[i].blend) << i;
        EXPECT_EQ(m->rstate.zwrite_enable, expected[i].zwrite) << i;
    }
    const EngineMaterial* first = EngineMaterialManager::Find(mGropers.mRegistered[0].material);
    EXPECT_EQ(first->rstate.alphatest_enable, 1u);
    EXPECT_EQ(first->rstate.alphatest_value, 1u);
    EXPECT_EQ(first->rstate.tcc, 1u);
}

TEST_F(ModelRenderTest, AMaterialWithoutShaderIsWarnedAboutAndGetsShaderOne) {
    Tools::RpmModel m = ManyMaterials(1);
    m.materials[0].shader = 0;
    Tools::RpmLayout layout;
    std::uint8_t* block = Load(m, &layout);
    cModelRender r;
    Build(r, block);
    EXPECT_NE(mQuiet.Text().find("WARNING: shader for material many is set to NONE!"), std::string::npos);
    // The replacement shader is written into the loaded block itself, at byte 7 of the first
    // material record, so the model data differs after a build.
    EXPECT_EQ(block[layout.materials + 7], 1);
}

TEST_F(ModelRenderTest, DetailLevelFollowsDistanceOffsetAndMinimum) {
    cModelRender r;
    Tools::RpmLayout layout;
    std::uint8_t* block = Load(FourLevels(), &layout);
    Build(r, block);
    ASSERT_FLOAT_EQ(r.lod_radius, 2.0f);
    // f = 4 (1 - s 2 / (0.25 d2)); at d2 = 16, s = 0.675 gives f = 2.7.
    mCamera.mPos = cVector(0.5f, 0.5f, 4.5f, 0);
    mCamera.mLodScale2 = 0.675f;
    // A scale of 0.1 keeps the model well inside the clip cube, its largest coordinate 2 becoming
    // 0.2, so culling cannot hide the draw being checked. The w term is set to 1 so that the scale
    // is not divided out again.
    RenderRegionManager::ScreenCull[0].BuildScale(0.1f);
    RenderRegionManager::ScreenCull[0].wa.w = 1.0f;
    struct Case {
        float offset;
        std::int32_t min;
        int level;
    };
    // From 2.65, no offset gives level 2 and a minimum of 3 raises that to 3. Adding 1.5 gives
    // 4.15, past the end, so the last level 3 is used; adding -2 gives 0.65, so level 0.
    for (const Case c : {Case{0, 0, 2}, Case{0, 3, 3}, Case{1.5f, 0, 3}, Case{-2.0f, 0, 0}}) {
        mCamera.mLodOffset = c.offset;
        mCamera.mLodIndexMin = c.min;
        mGropers.mDraws.clear();
        ASSERT_EQ(r.Render(mIdentity, mIdentity, mCamera, nullptr, 0, nullptr), 1);
        ASSERT_EQ(mGropers.mDraws.size(), 1u);
        // The chosen level is recognised by its primitive's address: the block's console address
        // plus the offset the writer noted for the primitive of that index.
        EXPECT_EQ(Host::AddressSpace::ToConsole(mGropers.mDraws[0].draw.primitive),
                  Host::AddressSpace::ToConsole(block) + layout.primitives[static_cast<std::size_t>(c.level)])
            << c.offset << " " << c.min;
    }
    EXPECT_EQ(r.SelectLevel(1, cVector(0, 0, 0, 0), mCamera), 0) << "a single level is always level 0";
}

// Every variant: its animated-material entry, what it draws and what goes with each primitive.
TEST_F(ModelRenderTest, DrawVariantsAddTheirRecords) {
    cModelRender r;
    Build(r, Load(model_test::RichModel()));
    cSceneLights lights;
    lights.m_NumDirectionalLights = 1;
    lights.m_DirectionalLight[0].diffuse_colour = cVector(1.2f, 1.2f, 1.2f, 1);
    // One matrix per sub-model. The rigid variants take this array in place of a single model
    // matrix, which is why they expect two distinct matrices without drawing a copy.
    cMatrix rigid[2];
    rigid[0].BuildIdentity();
    rigid[1].BuildIdentity();
    using Call = std::function<int()>;
    struct Case {
        const char* name;
        Call call;
        eGroperEntry entry;
        std::size_t draws;     // three prims at level 0, and two copies' of which one is in view
        std::size_t matrices;  // one per draw (per sub-model when rigid), one more per copy drawn
        bool lit;
        std::uint32_t colour;
    };
    // Render, RenderFade and RenderLit also draw the visible copy, giving 3 + 1 draws and 1 + 1
    // matrices. RenderFlat and RenderLitFade leave copies out, giving 3 and 1. The rigid variants
    // leave them out too but use a matrix per sub-model, giving 3 and 2. Variants without a colour
    // argument pass 0x80808080.
    const Case cases[] = {
        {"Render", [&] { return r.Render(mIdentity, mIdentity, mCamera, &lights, 0, nullptr); }, eGroperEntry::Render,
         4, 2, true, 0x80808080},
        {"RenderFlat", [&] { return r.RenderFlat(mIdentity, mIdentity, mCamera, 0x11223344, 0, nullptr); },
         eGroperEntry::RenderFlat, 3, 1, false, 0x11223344},
        {"RenderFade", [&] { return r.RenderFade(mIdentity, mIdentity, mCamera, nullptr, 0x40808080, 0, nullptr); },
         eGroperEntry::RenderFade, 4, 2, false, 0x40808080},
        {"RenderLit", [&] { return r.RenderLit(mIdentity, mIdentity, mCamera, lights, 0, nullptr); },
         eGroperEntry::RenderLit, 4, 2, true, 0x80808080},
        {"RenderLitFade",
         [&] { return r.RenderLitFade(mIdentity, mIdentity, mCamera, lights, 0x20808080, 0, nullptr); },
         eGroperEntry::RenderLitFade, 3, 1, true, 0x20808080},
        {"RenderRigidAnimation", [&] { return r.RenderRigidAnimation(mIdentity, rigid, mCamera, nullptr, 0); },
         eGroperEntry::Render, 3, 2, false, 0x80808080},
        {"RenderLitRigidAnimation", [&] { return r.RenderLitRigidAnimation(mIdentity, rigid, mCamera, lights, 0); },
         eGroperEntry::RenderLit, 3, 2, true, 0x80808080},
    };
    for (const Case& c : cases) {
        mGropers.mDraws.clear();
        ASSERT_EQ(c.call(), 1) << c.name;
        ASSERT_EQ(mGropers.mDraws.size(), c.draws) << c.name;
        // Collects addresses, so primitives drawn with one shared matrix count once.
        std::set<const std::uint8_t*> matrices;
        for (const RecordingGropers::DrawCall& d : mGropers.mDraws) {
            EXPECT_EQ(d.entry, c.entry) << c.name;
            EXPECT_NE(d.draw.flags & cModelRender::kDrawFlag, 0u) << c.name;
            EXPECT_EQ(d.draw.lights != nullptr, c.lit) << c.name;
            EXPECT_EQ(d.draw.colour, c.colour) << c.name;
            ASSERT_NE(d.draw.matrix, nullptr) << c.name;
            matrices.insert(d.draw.matrix);
        }
        EXPECT_EQ(matrices.size(), c.matrices) << c.name;
        // The soft-diffuse primitive gets its own light block in the lit variants.
        if (c.lit) {
            // Render also passes lights on, but there the first two primitives share one block.
            // The split is tied to the RenderLit and RenderLitFade entries, so the rigid lit
            // variant has it as well.
            const bool soft = c.entry == eGroperEntry::RenderLit || c.entry == eGroperEntry::RenderLitFade;
            EXPECT_EQ(mGropers.mDraws[0].draw.lights != mGropers.mDraws[1].draw.lights, soft) << c.name;
        }
    }
    mGropers.mDraws.clear();
    cMatrix away;
    away.BuildTranslation(cVector(50, 0, 0));
    // The result is 1 although nothing is drawn. Zero is what a renderer that is not drawable
    // returns, so callers cannot use the result to learn whether anything was visible.
    EXPECT_EQ(r.Render(away, away, mCamera, nullptr, 0, nullptr), 1);
    EXPECT_TRUE(mGropers.mDraws.empty()) << "everything outside the view";
}

TEST_F(ModelRenderTest, FlagSixteenSwitchesSubModelCullingOffAndIsNotPassedOn) {
    Tools::RpmModel m = model_test::RichModel();
    // Only the sub-model's box leaves the view. The box of its primitive stays, so once sub-model
    // culling is off the primitive passes its own test.
    m.subModels[1].bounds = Box(5, 6);  // out of view, its primitive in view
    m.subModels[1].levels[0].prims[0].engineFlags = 0x0400;
    cModelRender r;
    Build(r, Load(m));
    r.Render(mIdentity, mIdentity, mCamera, nullptr, 0x4, nullptr);
    // Uncut, this model gives four draws, three primitives and one copy; losing the second
    // sub-model leaves three.
    EXPECT_EQ(mGropers.mDraws.size(), 3u);
    mGropers.mDraws.clear();
    r.Render(mIdentity, mIdentity, mCamera, nullptr, cModelRender::kNoSubModelCull | 0x4, nullptr);
    ASSERT_EQ(mGropers.mDraws.size(), 4u);
    // The mask 0x8414 picks out the draw flag 0x8000, the primitive's engine flag 0x0400, the
    // culling switch 0x10 and the caller's 0x4. The expected 0x8404 has all of them but 0x10,
    // which the renderer keeps to itself.
    EXPECT_EQ(mGropers.mDraws[3].draw.flags & 0x8414u, 0x8404u) << "draw flag, caller's flags and engine flags";
}

TEST_F(ModelRenderTest, SkinsApplyBlendShapesOnlyAboveTheTolerance) {
    Tools::RpmModel m = model_test::RichModel();
    // One run of one float delta at the first position of primitive 0: +1 in x.
    std::vector<std::uint8_t> delta = {0x04, 0x00, 0x00, 0x20};
    for (const float f : {1.0f, 0.0f, 0.0f}) {
        const auto bits = std::bit_cast<std::uint32_t>(f);
        // Writes the most significant byte first, the console's byte order: 1.0f is 0x3F800000 and
        // becomes 3F 80 00 00.
        for (int s = 24; s >= 0; s -= 8) {
            delta.push_back(static_cast<std::uint8_t>(bits >> s));
        }
    }
    m.subModels[0].levels[0].prims[0].blendShapes.shapes = {delta, {}};
    cModelRender r;
    Tools::RpmLayout layout;
    std::uint8_t* block = Load(m, &layout);
    Build(r, block);
    // Address of primitive 0 inside the loaded block. A draw with this pointer uses the stored
    // data; a different pointer means a blended copy was made.
    const std::uint32_t* stored = static_cast<const std::uint32_t*>(
        Host::AddressSpace::ToHost(Host::AddressSpace::ToConsole(block) + layout.primitives[0]));
    cSceneLights lights;
    // Zero everywhere, so the one slot changed in the loop decides whether blending happens.
    float weights[64] = {};
    cModelRender::SkinDraw skin;
    skin.viewM = &mIdentity;
    skin.clip = &mIdentity;
    skin.camera = &mCamera;
    skin.lights = &lights;
    skin.weights = weights;
    struct Case {
        float w;
        bool copied;
    };
    // Slot 1 of the morph table names morph target 1.
    for (const Case c : {Case{0.01f, false}, Case{-0.01f, false}, Case{-0.02f, true}, Case{0.5f, true}}) {
        weights[1] = c.w;
        mGropers.mDraws.clear();
        ASSERT_EQ(r.RenderLitSkin(skin), 1);
        ASSERT_EQ(mGropers.mDraws.size(), 3u) << "no per-primitive culling, no copies";
        EXPECT_EQ(mGropers.mDraws[0].entry, eGroperEntry::RenderSkinnedBy1Lit);
        EXPECT_EQ(mGropers.mDraws[0].draw.primitive != stored, c.copied) << c.w;
        // Bones go with the skinned primitive alone; the second draw of the same call has none.
        EXPECT_NE(mGropers.mDraws[0].draw.bones, nullptr);
        EXPECT_EQ(mGropers.mDraws[1].draw.bones, nullptr);
        EXPECT_EQ(mGropers.mDraws[0].draw.palette, skin.palette);
    }
    // The box from 50 to 51 lies far outside the clip cube, so the whole skin is skipped. The call
    // still returns 1, as Render does when everything is out of view.
    const cBound out{cVector(50, 50, 50, 0), cVector(51, 51, 51, 0)};
    skin.bounds = &out;
    mGropers.mDraws.clear();
    EXPECT_EQ(r.RenderSkin(skin), 1);
    EXPECT_TRUE(mGropers.mDraws.empty()) << "a skin culled by its whole bound";
}

TEST_F(ModelRenderTest, CleanReleasesTexturesSlotsAndArrays) {
    const std::size_t liveBefore = mAlloc.mLive.size();
    const std::int32_t texturesBefore = EngineTextureManager::NumTexturesRegistered;
    cModelRender done;
    Build(done, Load(model_test::RichModel()));
    cModelRender pending;
    pending.Init(nullptr, nullptr, 0, cModelRender::eTYPE_NORMAL, false);
    pending.BuildModel(Load(ManyMaterials(3)), mSize, cModelRender::kNoIdentity);
    // One call prepares one material and reports that more remain. The finished model holds slots
    // 1 and 2, so pending now holds slot 3 and has two materials left.
    ASSERT_FALSE(pending.ContinuePrepare());
    EXPECT_EQ(EngineTextureManager::NumTexturesRegistered, texturesBefore + 3);

    // Cleaning in the middle of preparation must release the single slot taken and also unlink the
    // renderer, or a later Update would continue with a model that is gone.
    pending.Clean();
    EXPECT_EQ(mGropers.mUnregistered, (std::vector<std::uint16_t>{3})) << "only what was prepared";
    EXPECT_TRUE(cModelRender::IsPrepareComplete()) << "and it leaves the preparing list";
    done.Clean();
    // The log is cumulative: slot 3 from the first Clean, then the finished renderer's slots in
    // the order they were registered.
    EXPECT_EQ(mGropers.mUnregistered, (std::vector<std::uint16_t>{3, 1, 2}));
    EXPECT_EQ(EngineTextureManager::NumTexturesRegistered, texturesBefore);
    EXPECT_EQ(mAlloc.mLive.size(), liveBefore);
    EXPECT_FALSE(done.IsLoaded());
    EXPECT_EQ(done.Header(), nullptr);
    EXPECT_EQ(done.Render(mIdentity, mIdentity, mCamera, nullptr, 0, nullptr), 0);
}

}  // namespace
