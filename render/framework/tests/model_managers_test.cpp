/*
 * These tests drive the model instance, prop and skin managers, and the meshes that feed them
 * through channels, with small models built in memory. The fixture starts the global managers,
 * lets a model arrive through the asset manager and runs its preparation to the end; the tests
 * then set state, update or render, and read back the fields and the recorded draws. An instance
 * or mesh may be made before its model arrives, and several tests depend on that order. The
 * managers are shared by the whole process, so each test has to give back what it made. The last
 * two tests need no model and check a component table and shadow geometry on their own.
 */
#include <gtest/gtest.h>

#include <string>

#include "animation/anim_view_info.h"
#include "assets/manager/asset_manager.h"
#include "framework/clocks/clocks.h"
#include "framework/modules/render_scene.h"
#include "render/framework/meshes/dynamic_mesh.h"
#include "render/framework/meshes/fadable_geometry_manager.h"
#include "render/framework/meshes/skinned_mesh.h"
#include "render/framework/models/model_asset_manager.h"
#include "render/framework/models/model_prop.h"
#include "render/framework/models/model_skin.h"
#include "render/framework/scubi/scubi_io.h"
#include "render/framework/scubi/scubi_node.h"
#include "render/framework/shadows/shadow_render.h"
#include "render/framework/tests/model_render_fixture.h"

namespace {

using model_test::RecordingGropers;

// Starts the managers in the order assets, instances, props, skins and stops them in reverse. The
// asset manager's table is cleared at both ends, because it is global and would otherwise carry
// entries from one test to the next.
class ModelManagersTest : public model_test::ModelRenderTest {
protected:
    void SetUp() override {
        ModelRenderTest::SetUp();
        gVoskAssetManager.Assets().Clear();
        ASSERT_EQ(cModelAssetManager::sInstance.Init(), eCALL_SUCCESS);
        ASSERT_EQ(instances.PreInit(&mAlloc), eCALL_SUCCESS);
        ASSERT_EQ(props.PreInit(&mAlloc), eCALL_SUCCESS);
        ASSERT_EQ(skins.PreInit(&mAlloc), eCALL_SUCCESS);
        // Only the name hash is kept here; Identity() adds the type to the same hash, so that an
        // arriving model matches what the tests asked for.
        mId.m_Data[0] = cVoskFileIdentifier::NameHashOf("token.rpm");
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime{0};
        mView.mWorldIndex = 0;
        mView.mCam.mLodScale2 = 1.0f;
        mView.mRenderMat.BuildIdentity();
    }
    void TearDown() override {
        // The model is unloaded while the managers are still running, so they can let go of it.
        // Tests that never call Arrive leave the pointer null and skip this.
        if (mLoaded != nullptr) {
            gVoskAssetManager.AssetUnLoad(mLoaded, mSize, Identity());
        }
        (void)skins.PostDeInit();
        (void)props.PostDeInit();
        (void)instances.PostDeInit();
        (void)cModelAssetManager::sInstance.DeInit();
        gVoskAssetManager.Assets().Clear();
        ModelRenderTest::TearDown();
    }
    [[nodiscard]] cVoskFileIdentifier Identity() const {
        cVoskFileIdentifier id;
        id.SetFileName(mId.m_Data[0], "QV3");
        return id;
    }
    // The model arrives as the stream system hands it over: unrelocated, in console memory.
    void Arrive(const Tools::RpmModel& model) {
        const std::vector<std::uint8_t> bytes = model_test::Write(model);
        // The block and its size are kept because TearDown has to unload with the same values.
        mLoaded = model_test::ConsoleMemory::Copy(bytes);
        mSize = static_cast<std::uint32_t>(bytes.size());
        ASSERT_TRUE(gVoskAssetManager.AssetLoad(mLoaded, mSize, Identity()));
        Prepare();
    }
    // Preparation is spread over several Update calls, so a model can be drawn only after this
    // loop has run out.
    static void Prepare() {
        while (!cModelRender::IsPrepareComplete()) {
            cModelRender::Update();
        }
    }
    // The rich model turned into a prop: type 2 instead of 4, and no bone map.
    static Tools::RpmModel LitProp() {
        Tools::RpmModel m = model_test::RichModel();
        m.type = 2;
        m.hasBoneMap = false;
        return m;
    }

    cModelInstanceManager& instances = cModelInstanceManager::mSingleton;
    cModelPropManager& props = cModelPropManager::mSingleton;
    cModelSkinManager& skins = cModelSkinManager::mSingleton;
    ResourceIdentifier mId;
    std::uint8_t* mLoaded = nullptr;
    sRenderView mView;
};

TEST_F(ModelManagersTest, LightingAndShadowTypeRules) {
    // The instance is made before its model arrives, so the settings below must outlast the moment
    // the model is bound to it.
    cModelInstance* instance = instances.Create(&mId, 0, eUNATTACHED);
    cModelInstanceManager::SetLightingType(instance, eLIT);
    EXPECT_EQ(instance->mLightingType, eNONE) << "only flat is accepted";
    cModelInstanceManager::SetLightingType(instance, eFLAT);
    cModelInstanceManager::SetInstanceID(instance, cModelInstance::kNoIdentity);
    Arrive(LitProp());
    EXPECT_TRUE(instance->mModel.IsDrawable());
    EXPECT_EQ(instance->mLightingType, eFLAT) << "flat survives the model's own choice";
    EXPECT_EQ(instance->mLightSet, cLight::LIGHTSET_PROP);

    struct Case {
        std::int32_t asked;
        eShadowType stored;
    };
    // Only the projected type is changed on the way in, to its geometry form; the other two are
    // stored as asked.
    for (const Case c : {Case{ePROJECTED, ePROJECTEDGEOM}, Case{eQBLOB, eQBLOB}, Case{eSQUARE, eSQUARE}}) {
        cModelInstanceManager::SetShadowType(instance, c.asked);
        EXPECT_EQ(instance->mShadowType, c.stored);
    }
    cModelProp* prop = props.Create(&mId, eUNATTACHED);
    // A prop passes the type on to the instance it owns, where 3 is stored as 7.
    cModelPropManager::SetShadowType(prop, 3);
    EXPECT_EQ(prop->mpInstance->mShadowType, 7);
    // A prop is lit by the global set as well, while the bare instance above has the prop set
    // alone.
    EXPECT_EQ(cModelPropManager::GetLightSet(prop), cLight::LIGHTSET_GLOBAL | cLight::LIGHTSET_PROP);
    props.Destroy(prop);
    instances.Destroy(instance);
}

TEST_F(ModelManagersTest, FadeLevelsZeroAndOne) {
    cModelInstance* instance = instances.Create(&mId, 0, eUNATTACHED);
    cModelInstanceManager::SetInstanceID(instance, cModelInstance::kNoIdentity);
    instances.SetFadeEnable(instance, true);
    Arrive(LitProp());
    // Written straight to the field, since the setter accepts only flat, and after the arrival,
    // since an arriving model makes its own choice of lighting.
    instance->mLightingType = eNONE;
    struct Case {
        float level;
        std::size_t draws;
        eGroperEntry entry;
        std::uint32_t colour;
    };
    // The level says how far the model has faded out: 0 draws it normally, 1 draws nothing. At 0.5
    // the fade entry is used and the top byte of the colour is halved, from 0x80 to 0x40.
    for (const Case c : {Case{0.0f, 4, eGroperEntry::Render, 0x80808080}, Case{1.0f, 0, eGroperEntry::Render, 0},
                         Case{0.5f, 4, eGroperEntry::RenderFade, 0x40808080}}) {
        cModelInstanceManager::SetFadeLevel(instance, c.level);
        // Draws pile up in the recorder, so it is emptied to count this case's frame alone.
        mGropers.mDraws.clear();
        EXPECT_EQ(instances.Render(mView, cTime{0}), eCALL_SUCCESS);
        ASSERT_EQ(mGropers.mDraws.size(), c.draws) << c.level;
        if (c.draws != 0) {
            EXPECT_EQ(mGropers.mDraws[0].entry, c.entry) << c.level;
            EXPECT_EQ(mGropers.mDraws[0].draw.colour, c.colour) << c.level;
        }
    }
    instances.Destroy(instance);
}

TEST_F(ModelManagersTest, AttachedToTheCameraInXzDrawsInTheBackdrop) {
    // The group has to be registered before the instance is made, as the instance already names it
    // right after Create.
    LayerManager::Init();
    ASSERT_NE(LayerManager::RegisterGroup("BACKDROP", LayerManager::LT_NONE), nullptr);
    cModelInstance* instance = instances.Create(&mId, 3, eATTACH_XZ);
    EXPECT_STREQ(instance->mModel.GroupName(), "BACKDROP");
    cMatrix locator;
    locator.BuildTranslation(cVector(1, 2, 3));
    cModelInstanceManager::SetLocator(instance, locator);
    // Every coordinate differs between camera and locator, so the result shows where each came
    // from: x 10 and z 30 from the camera, y 2 from the locator.
    mView.mCam.mPos = cVector(10, 20, 30, 0);
    cMatrix placed;
    // Starts false, so the true checked below can only come from the call.
    bool viewDependent = false;
    instance->UpdateInstanceTransform(mView, placed, viewDependent);
    EXPECT_TRUE(viewDependent);
    EXPECT_EQ(placed.wa.x, 10.0f);
    EXPECT_EQ(placed.wa.y, 2.0f);
    EXPECT_EQ(placed.wa.z, 30.0f);
    instances.Destroy(instance);
}

TEST_F(ModelManagersTest, LocatorMovesMarkTheCellMaskAboveTheThreshold) {
    cModelInstance* instance = instances.Create(&mId, 0, eUNATTACHED);
    // Cleared by hand, so that only the moves below can set it again. The threshold lies between
    // the two moves: 0.003 leaves the flag alone, 0.007 sets it.
    instance->mCellMaskUpdateRequired = false;
    cMatrix m;
    m.BuildTranslation(cVector(0.003f, 0, 0));
    cModelInstanceManager::SetLocator(instance, m);
    EXPECT_FALSE(instance->mCellMaskUpdateRequired);
    m.BuildTranslation(cVector(0.007f, 0, 0));
    cModelInstanceManager::SetLocator(instance, m);
    EXPECT_TRUE(instance->mCellMaskUpdateRequired);
    instances.Destroy(instance);
}

TEST_F(ModelManagersTest, MoreThanThreeHundredInstancesFallBackToTheHeap) {
    std::vector<cModelInstance*> made;
    // Five instances more than there are slots: the slots fill up and the rest must still be
    // created.
    for (std::uint32_t i = 0; i < cModelInstanceManager::kSlots + 5; ++i) {
        made.push_back(instances.Create(&mId, 0, eUNATTACHED));
        ASSERT_NE(made.back(), nullptr) << i;
    }
    EXPECT_TRUE(instances.Slots().SlotsFull());
    for (cModelInstance* i : made) {
        instances.Destroy(i);
    }
    // An empty list shows that the instances beyond the slots were unlinked along with the others.
    EXPECT_EQ(instances.Visible(), nullptr);
    EXPECT_EQ(instances.Create(nullptr, 0, eUNATTACHED), nullptr);
}

// A lit model's own skinned draws, its bone palette and its weights.
TEST_F(ModelManagersTest, BonePalettesOfRealBonesAndBlendedCombinations) {
    Tools::RpmModel m = model_test::RichModel();
    // Names and matrices are replaced together, because the map needs one of each per bone;
    // parents are resized to 40 below for the same reason.
    m.boneMap.names.clear();
    m.boneMap.modelToBone.clear();
    for (int b = 0; b < 40; ++b) {
        m.boneMap.names.push_back("bone" + std::to_string(b));
        Tools::RpmMatrix t = Tools::RpmIdentity();
        t[12] = static_cast<float>(b);  // model to bone: a move of b along x
        m.boneMap.modelToBone.push_back(t);
    }
    m.boneMap.parents.assign(40, 0);
    // Ten equal combinations follow the 40 real bones, so the palette has 50 entries, with the
    // combinations at 40 to 49.
    m.boneMap.blendIndices.assign(10, {1, 2, 3, 0});
    m.boneMap.blendWeights.assign(10, {0.5f, 0.5f, 0.0f, 0.3f});
    Arrive(m);
    cModelSkinBase skin;
    skin.InitBase();
    skin.mModel.Init(nullptr, nullptr, 0, cModelRender::eTYPE_NORMAL, true);
    skin.mModel.BuildModel(mLoaded, mSize, cModelRender::kNoIdentity);
    while (!cModelRender::IsPrepareComplete()) {
        cModelRender::Update();
    }
    static cSkinBones bones;
    // With every bone at identity, a palette entry comes down to the model-to-bone matrix, or to
    // the weighted sum of several.
    for (cMatrix& b : bones.mBones) {
        b.BuildIdentity();
    }
    static cMatrix memory[ModelFile::kMaxPaletteBones];
    BonePalettes palettes;
    // The palettes write into memory supplied by the caller, which has to have room for the real
    // bones and the combinations together.
    palettes.mpMatrixMemory = memory;
    ASSERT_TRUE(skin.BuildBoneMatrices(bones, palettes));
    EXPECT_EQ(palettes.mPaletteSize, 50u);
    EXPECT_TRUE(palettes.mIsValid);
    EXPECT_EQ(memory[7].wa.x, 7.0f);
    // 0.5 of bone 1 and 0.5 of bone 2; the 0.3 after the zero weight is not used.
    EXPECT_FLOAT_EQ(memory[40].wa.x, 1.5f);
    // Bone 0 does not move, so a counted weight of 0.3 would leave the x position at 1.5. It would
    // show here, where the weights add up: 0.5 + 0.5 + 0.3 would give 1.3 instead of 1.
    EXPECT_EQ(memory[49].xa.x, 1.0f);
    EXPECT_EQ(memory[40].wa.w, 1.0f);
    skin.DeInitBase();
}

TEST_F(ModelManagersTest, BoneNamesMatchTheirCanonicalFormAndMissingMorphsReadTheNullSlot) {
    char canonical[cModelSkinBase::kCanonicalChars + 1];
    struct Case {
        const char* name;
        const char* canonical;
    };
    // Letters are raised, hyphens and dots dropped, underscores kept. The limit of 31 counts the
    // characters kept, not those read, so the long name runs on to "31CH".
    for (const Case c : {Case{"spine-01", "SPINE01"}, Case{"L_Arm.2", "L_ARM2"},
                         Case{"a-very-long-bone-name-of-more-than-31-chars", "AVERYLONGBONENAMEOFMORETHAN31CH"}}) {
        cModelSkinBase::CanonicalName(c.name, canonical);
        EXPECT_STREQ(canonical, c.canonical);
    }

    Arrive(model_test::RichModel());
    SkinnedMesh mesh;
    mesh.SetResource(mId, "chars/hero");
    // The model lists root, spine-01, head. The channel has them in the opposite order and in
    // canonical spelling, so a match needs both the name conversion and the remapping.
    const char* boneNames[] = {"HEAD", "SPINE01", "ROOT"};
    const char* shapeNames[] = {"blink"};
    mesh.BindAnimation(3, boneNames, 1, shapeNames);
    Prepare();
    cModelSkin* skin = mesh.Skin();
    ASSERT_TRUE(skin->mModel.IsDrawable()) << "the bone reader is the identity that builds it";
    cMatrix boneMatrices[3];
    for (cMatrix& b : boneMatrices) {
        b.BuildIdentity();
    }
    ChrCntl_ChrInfo_s character;
    // Version 26 brings blend shapes; the test with a version 25 record further down gets none.
    character.version = 26;
    character.mNumBlendShapes = 1;
    ChrCntl_AnimViewInfo_s info;
    info.character = &character;
    info.boneMatrices = boneMatrices;
    // Weight 0 belongs to the first bound shape name, "blink", which is the model's second morph
    // target.
    info.aMorphTargetCtrl[0] = 0.75f;
    mesh.UpdateAnimation(&info, true, 3);
    cSkinBlendShapes in{};
    ASSERT_TRUE(skin->Update(skin->mCurrBlends, in, true, false, cTime{0}));
    EXPECT_EQ(skin->mMismatchFlag, 0u);
    // The remap goes from the model's bone number to the channel's: root is 0 in the model and 2
    // in the channel.
    EXPECT_EQ(cModelSkinManager::GetBoneRemap(skin, 0), 2) << "root";
    EXPECT_EQ(cModelSkinManager::GetBoneRemap(skin, 1), 1) << "spine-01";
    EXPECT_EQ(cModelSkinManager::GetBoneRemap(skin, 2), 0) << "head";
    EXPECT_EQ(skin->mIdxBlendRemap[0], cModelSkinBase::kNullWeight) << "smile is not in the channel";
    EXPECT_EQ(skin->mIdxBlendRemap[1], 0) << "blink is";
    // A morph target the channel lacks reads the null slot and gets weight 0, instead of taking a
    // neighbour's value.
    EXPECT_EQ(skin->mCurrBlends.mWeights[0], 0.0f);
    EXPECT_EQ(skin->mCurrBlends.mWeights[1], 0.75f);
}

TEST_F(ModelManagersTest, BindAnimationSizesTheBonesChannel) {
    struct Case {
        long bones;
        std::uint32_t bytes;
    };
    // The sizes work out to 64 bytes per bone plus 128: 40 * 64 + 128 = 2688 and 128 * 64 + 128 =
    // 8320. Asking for 300 bones gives the size for 128, so the channel stops growing there.
    for (const Case c : {Case{40, 2688}, Case{128, 8320}, Case{300, 8320}}) {
        SkinnedMesh mesh;
        mesh.SetResource(mId, ("chars/n" + std::to_string(c.bones)).c_str());
        mesh.BindAnimation(c.bones, nullptr, 0, nullptr);
        ASSERT_NE(mesh.BonesWriter().GetWriter(), nullptr);
        EXPECT_EQ(mesh.BonesWriter().GetWriter()->mpVar->mSize, c.bytes) << c.bones;
    }
}

// More bones asked than bound: only the bound ones are written (the channel holds no more).
TEST_F(ModelManagersTest, UpdateAnimationWritesNoMoreBonesThanWereBound) {
    SkinnedMesh mesh;
    mesh.SetResource(mId, "chars/short");
    mesh.BindAnimation(40, nullptr, 0, nullptr);
    // Holds 300 matrices, since the larger request below may read that many; the mesh was bound
    // with 40.
    static cMatrix boneMatrices[300];
    for (cMatrix& b : boneMatrices) {
        b.BuildTranslation(cVector(1, 2, 3));
    }
    cMatrix frame;
    frame.BuildTranslation(cVector(10, 0, 0));
    mesh.SetWorldFrame(frame);
    ChrCntl_ChrInfo_s character;
    character.version = 25;
    // A count the update must ignore, because the record's version is 25.
    character.mNumBlendShapes = 5;
    ChrCntl_AnimViewInfo_s info;
    info.character = &character;
    info.boneMatrices = boneMatrices;
    info.aMorphTargetCtrl[3] = 1.0f;
    for (const unsigned long asked : {128ul, 300ul}) {
        mesh.UpdateAnimation(&info, false, asked);
        cSkinBones* first = nullptr;
        cSkinBones* second = nullptr;
        // Reads back what the writer holds at time 0, so the checks see the channel's contents and
        // not the input.
        SCUBI::WriterUpdateGetPtrs(mesh.BonesWriter().GetWriter(), reinterpret_cast<void*&>(first),
                                   reinterpret_cast<void*&>(second), cTime{0});
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->mCount, 40u);
        // Bone 39 is the last one bound: its own x of 1 plus the frame's 10 gives 11.
        EXPECT_EQ(first->mBones[39].wa.x, 11.0f) << "bone applied first, then the world frame";
    }
    EXPECT_EQ(info.numBlendShapes, 0) << "a version 25 record carries no blend shapes";
}

TEST_F(ModelManagersTest, SkinnedMeshKeepsAtMost127CharactersOfItsNode) {
    SkinnedMesh mesh;
    const std::string node(200, 'n');
    // 200 characters go in. What comes back has to be cut at 127 and still be terminated, as the
    // string built from it relies on that.
    mesh.SetResource(mId, node.c_str());
    EXPECT_EQ(std::string(mesh.NodeName()), node.substr(0, 127));
}

TEST_F(ModelManagersTest, MeshesWithoutResourcesAnswerDefaultsAndIgnoreSetters) {
    // No resource has been set, so there is no prop behind the mesh: getters have to answer with
    // defaults and setters have to return without touching anything.
    DynamicMesh mesh;
    EXPECT_FALSE(mesh.IsValid());
    EXPECT_EQ(mesh.GetLightingType(), 0);
    EXPECT_EQ(mesh.GetLightSet(), 1u);
    mesh.SetShadowType(3);
    mesh.SetHidden(true);
    mesh.SetShadowReceive(true);
    cMatrix m;
    m.BuildIdentity();
    mesh.SetWorldFrame(m);
    SkinnedMesh skinned;
    EXPECT_FALSE(skinned.IsLoaded());
    EXPECT_EQ(skinned.GetNumBones(), 0u);
    // Even a null record has to be tolerated while nothing is bound.
    skinned.UpdateAnimation(nullptr, false, 3);
}

// A prop follows its channels: placement, teleport without an in-between frame, and hiding.
TEST_F(ModelManagersTest, DynamicMeshDrivesItsPropThroughChannels) {
    Arrive(LitProp());
    DynamicMesh mesh;
    mesh.SetResource(mId, "board/token", eUNATTACHED);
    mesh.SetResource(mId, "board/token2", eUNATTACHED);
    Prepare();
    ASSERT_NE(props.Props(), nullptr);
    EXPECT_EQ(props.Props()->mpNext, nullptr) << "the second resource replaced the first";
    // The prop is reached through the mesh, but its placement and visibility are kept in the
    // instance the prop owns, so the checks below look there.
    cModelInstance* instance = cModelPropManager::GetModelInstance(mesh.Prop());
    EXPECT_TRUE(instance->mModel.IsDrawable()) << "binding the placement built the model";

    cMatrix a;
    a.BuildTranslation(cVector(0, 0, 0));
    cMatrix b;
    b.BuildTranslation(cVector(8, 0, 0));
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime{0};
    mesh.SetWorldFrame(a);
    // A second sample at the same place gives the channel a history, so that the jump at 200 has
    // something to be blended with.
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime{100};
    mesh.SetWorldFrame(a);
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime{200};
    // The render time 150 lies halfway between the samples at 100 and 200. Blending would put the
    // prop at 4; after a teleport it must stand at 8.
    mesh.SetWorldFrameForTeleport(b);
    sRenderScene scene;
    (void)props.RenderUpdate(scene, cTime{150});
    EXPECT_EQ(instance->mLocator.wa.x, 8.0f) << "no frame between the two placements";
    EXPECT_EQ(instance->mShadowLocator.wa.x, 8.0f) << "the shadow follows the placement";

    // The setter only writes to the channel. The instance changes lists when RenderUpdate next
    // reads it, which is why an update follows each call.
    mesh.SetHidden(true);
    (void)props.RenderUpdate(scene, cTime{200});
    EXPECT_EQ(instances.Visible(), nullptr);
    EXPECT_EQ(instances.Hidden(), instance);
    mesh.SetHidden(false);
    (void)props.RenderUpdate(scene, cTime{200});
    EXPECT_EQ(instances.Visible(), instance);
}

TEST(FadableGeometryManager, InitialiseMakesAnEmptyTableOf256) {
    FadableGeometryManager manager;
    // Constructing the object is enough to make it the instance; the table exists only after
    // Initialise.
    EXPECT_EQ(FadableGeometryManager::GetInstance(), &manager);
    manager.Initialise();
    ASSERT_NE(manager.m_FadableComponents, nullptr);
    EXPECT_EQ(manager.m_FadableComponentsSize, 256);
    EXPECT_EQ(manager.m_NumFabableComponents, 0);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(manager.m_FadableComponents[i], nullptr);
    }
    // Besides giving up the table this must null the pointer, so that a later look at it finds
    // none.
    manager.DeInitialise();
    EXPECT_EQ(manager.m_FadableComponents, nullptr);
}

TEST(ShadowGeometry, QuadsAndProjection) {
    const ShadowRender& shadows = ShadowRender::mSingleton;
    cMatrix flat;
    flat.BuildIdentity();
    // The smallest extent, y, serves as the normal, so the quad is 2 by 1 in x and z. Corners 0
    // and 3 are opposite, centred on the origin, and lifted by 0.01.
    std::array<cVector, 4> q = shadows.QuadCorners(flat, cVector(2, 0, 1, 0));
    EXPECT_FLOAT_EQ(q[3].x - q[0].x, 2.0f);
    EXPECT_FLOAT_EQ(q[3].z - q[0].z, 1.0f);
    EXPECT_FLOAT_EQ(q[0].y, 0.01f);
    EXPECT_FLOAT_EQ(q[0].x + q[3].x, 0.0f);

    // Turned a quarter about x: z stands upright and becomes the normal; the quad is x by y.
    cMatrix turned;
    turned.BuildRotateX(1.5707964f);
    // Now the smallest extent is the model's z. Its y, 4 long, lies along world z after the turn;
    // absolute values are compared because the turn may swap the order of the corners.
    q = shadows.QuadCorners(turned, cVector(2, 4, 1, 0));
    EXPECT_NEAR(std::fabs(q[3].x - q[0].x), 2.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(q[3].z - q[0].z), 4.0f, 1e-5f);

    // Projecting straight down keeps x and z and replaces the height: the point at y 7 lands on
    // the plane at -0.2.
    const cVector p = ShadowRender::Projection(cVector(0, -1, 0, 0)).Apply(cVector(3, 7, -2, 0));
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.y, -0.2f);
    EXPECT_FLOAT_EQ(p.z, -2.0f);
}

}  // namespace
