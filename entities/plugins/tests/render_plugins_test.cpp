// The render plug-ins on the render framework's own meshes and model managers, the real value channels and
// a recording ground: matrices, hidden flags, shadows kept on the ground, the skins that follow another
// skin, and the cells a hybrid is seen in.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "assets/manager/asset_manager.h"
#include "entities/hybrid_system/game_camera_services.h"
#include "entities/plugins/plugin_time.h"
#include "entities/plugins/rfw/plugin_render.h"
#include "entities/plugins/tests/model_managers.h"
#include "entities/plugins/tests/plugin_fixture.h"
#include "physics/dynamics/physics_helper.h"
#include "render/framework/lights/light.h"
#include "render/framework/models/model_prop.h"
#include "render/framework/models/model_skin.h"
#include "render/framework/models/render_types.h"
#include "render/framework/render_framework.h"
#include "render/framework/tests/scubi_fixture.h"

namespace {

// Stands in for the physics world: every ray hits, at the fraction a test has chosen, and the last
// ray and filter are kept along with a count. Counting casts is how the tests see whether a shadow
// was grounded again.
class Ground final : public iPhysicsRayCast {
public:
    bool CastRay(const cVector& from, const cVector& to, bool, std::uint32_t filter, float& fraction, cVector&,
                 std::uint32_t*, Hybrid**) override {
        ++mCasts;
        mFrom = from;
        mTo = to;
        mFilter = filter;
        // The fraction runs along the ray from its start: 0.25 of a ray 8 units long is a hit 2
        // units below where it began.
        fraction = mFraction;
        return true;
    }
    int mCasts = 0;
    float mFraction = 0.25f;
    cVector mFrom{0.0f, 0.0f, 0.0f, 0.0f};
    cVector mTo{0.0f, 0.0f, 0.0f, 0.0f};
    std::uint32_t mFilter = 0;
};

// Holds two multi-render plug-ins because a second one of the same kind needs its own index and
// its own channel.
class cHybridTestRender final : public Hybrid {
public:
    PluginRender mRender;
    PluginMultiRender mMultiFirst;
    PluginMultiRender mMultiSecond;
    static inline std::uint32_t mBaseID = 0;
};

// The two subordinates take their parent from the skinned plug-in in the same hybrid, so the three
// are kept together.
class cHybridTestSkin final : public Hybrid {
public:
    PluginRenderSkinned mSkinned;
    PluginRenderSkinnedSubordinate mSubordinate;
    PluginRenderSkinnedSubordinateSimple mSimple;
    static inline std::uint32_t mBaseID = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// PluginMultiRender::kEnum appears twice, so the enum alone does not identify a plug-in; the index
// in its seed does.
HybridPluginOffset gHybridTestRenderOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestRender, mRender), PluginRender::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestRender, mMultiFirst), PluginMultiRender::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestRender, mMultiSecond), PluginMultiRender::kEnum),
    HybridPluginOffset::End(),
};
HybridPluginOffset gHybridTestSkinOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestSkin, mSkinned), PluginRenderSkinned::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestSkin, mSubordinate), PluginRenderSkinnedSubordinate::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestSkin, mSimple), PluginRenderSkinnedSubordinateSimple::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
HybridAttributeTable gHybridTestRenderAttributes(nullptr);
HybridInfo gHybridTestRenderInfo("HybridTestRender", &ConstructHybrid<cHybridTestRender>, gHybridTestRenderOffsets,
                                 &cHybridTestRender::mBaseID, sizeof(cHybridTestRender), sizeof(HybridSeed),
                                 &gHybridTestRenderAttributes, nullptr);
HybridInfo gHybridTestSkinInfo("HybridTestSkin", &ConstructHybrid<cHybridTestSkin>, gHybridTestSkinOffsets,
                               &cHybridTestSkin::mBaseID, sizeof(cHybridTestSkin), sizeof(HybridSeed),
                               &gHybridTestRenderAttributes, nullptr);

class RenderPluginsTest : public ModelPluginFixture {
protected:
    // Seeds all three plug-ins with the same mesh, but gives the shadow to the rigid one alone, so
    // that the multi-render plug-ins add no ray casts to the ground's count. A mesh of 0 makes a
    // hybrid without models.
    cHybridTestRender& MakeRender(std::uint32_t shadow, const cVector& at, std::uint32_t mesh = 0x51) {
        Hybrid* hybrid = Create(
            "HybridTestRender", "prop",
            [&](HybridPluginSeed& seed) {
                auto& render = static_cast<PluginSeedRender&>(seed);
                EXPECT_EQ(render.mLightType, 2u);
                render.mMeshName.m_Data[0] = mesh;
                render.mShadow = seed.mID == PluginRender::kEnum ? shadow : 0;
                render.mWorldIndex = 4;
                // One seed field serves two readings: the rigid plug-in takes it as its
                // shadow-receive flag, the multi-render ones as their index. With seed index 0 the
                // rigid model does not receive shadows.
                render.mRecieveShadows = seed.mIndex;  // the multi-render plug-ins' "ThisIndex"
            },
            at);
        return *static_cast<cHybridTestRender*>(hybrid);
    }
    // Without a skin the mesh name is 0, and the subordinates, though they still name a model,
    // have nothing to follow. Both subordinate plug-ins are seeded through the same seed type.
    cHybridTestSkin& MakeSkin(std::uint32_t shadow, bool withSkin = true) {
        Hybrid* hybrid = Create("HybridTestSkin", "skin", [&](HybridPluginSeed& seed) {
            if (seed.mID == PluginRenderSkinned::kEnum) {
                auto& skinned = static_cast<PluginSeedRenderSkinned&>(seed);
                skinned.mMeshName.m_Data[0] = withSkin ? 0x61 : 0;
                skinned.mShadow = shadow;
                skinned.mWorldIndex = 3;
                skinned.mClipNode = "Hand";
            } else {
                static_cast<PluginSeedRenderSkinnedSubordinate&>(seed).mMeshName.m_Data[0] = 0x71;
            }
        });
        return *static_cast<cHybridTestSkin*>(hybrid);
    }
    // The instance of a plug-in's prop with its channels read at the current time.
    static cModelInstance& Placed(const PluginRenderRigid& plugin) {
        cModelProp* prop = plugin.mDynamicMesh.Prop();
        EXPECT_NE(prop, nullptr);
        // The plug-in publishes its state on channels and the prop copies it into its instance
        // only when updated. Without this call a test would read the state of the previous update.
        // The returned reference is to the live instance, not a copy.
        prop->Update(PluginNow());
        return *prop->mpInstance;
    }
    // The matrix last written to a shadow channel, read at the writer's time.
    static cMatrix ReadShadow(const char* channel) {
        // Opens a reader of its own on the channel and closes it again. The matrix starts as
        // zeros, so a read that delivers nothing fails the checks instead of passing on stray
        // values.
        cScubiReader* reader = SCUBI::ReaderCreate(nullptr, channel, "shadowLoc", "cMatrix", cTime(0), 0);
        cMatrix out;
        out.BuildZero();
        EXPECT_NE(reader, nullptr);
        (void)SCUBI::ReaderUpdate(reader, &out, PluginNow());
        SCUBI::ReaderDestroy(reader, PluginNow());
        return out;
    }
    static std::string Channel(const Hybrid* hybrid, std::uint32_t add) {
        char channel[64];
        // The name is the hybrid's address, cut to 32 bits and written as eight hex digits, with
        // the plug-in's index added to it: a second multi-render plug-in is found at the address
        // plus 1.
        std::snprintf(channel, sizeof channel, "HybridTestRender//%08x",
                      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hybrid)) + add);
        return channel;
    }

    // Declared before mPhysics, which holds its address: members are destroyed in reverse order,
    // so the service is withdrawn while the ground still exists.
    Ground mGround;
    ScopedService<iPhysicsRayCast> mPhysics{&mGround};
};

TEST_F(RenderPluginsTest, InitSetsTheModelUpAtTheHybrid) {
    // Shadow value 1 is the plain blob, which is not grounded and so needs neither a writer nor a
    // locator reader on the prop.
    PluginRender& render = MakeRender(1, cVector(1.0f, 2.0f, 3.0f, 1.0f)).mRender;
    ASSERT_TRUE(render.mDynamicMesh.IsValid());
    EXPECT_EQ(render.ChannelName(), Channel(render.mpHybrid, 0));
    const cModelInstance& instance = Placed(render);
    EXPECT_EQ(instance.mAssetName, 0x51u);
    EXPECT_EQ(instance.mLocator.wa.z, 3.0f) << "placed through the mesh's own channel";
    EXPECT_EQ(instance.mHiddenFlag, 0);
    EXPECT_EQ(instance.mShadowType, eBLOB);
    EXPECT_EQ(instance.mWorldIndex, 4u);
    EXPECT_FALSE(instance.mShadowReceive);
    EXPECT_EQ(render.mpScubiWriter, nullptr) << "a blob that does not follow the ground has no writer";
    EXPECT_EQ(render.mDynamicMesh.Prop()->mpShadowLocatorReader, nullptr);

    auto& hybrid = *static_cast<cHybridTestRender*>(render.mpHybrid);
    EXPECT_EQ(hybrid.mMultiSecond.mThisIndex, 1u) << "two multi-render plug-ins, told apart by index";
    EXPECT_EQ(hybrid.mMultiSecond.ChannelName(), Channel(render.mpHybrid, 1));

    // This one asks for a grounded blob but has no mesh. Each call below must do nothing rather
    // than reach for a missing prop, and the lighting type reads 0.
    PluginRender& bare = MakeRender(3, cVector(1.0f, 0.0f, 0.0f, 1.0f), 0).mRender;  // no model
    EXPECT_FALSE(bare.mDynamicMesh.IsValid());
    bare.SetHiddenFlag(true);
    bare.SetAsTargetForLighting(true);
    bare.TeleportWithCut();
    (void)gHybridManager.SimUpdate(cTime(0));
    EXPECT_EQ(bare.GetLightingType(), 0u);
}

TEST_F(RenderPluginsTest, TheModelFollowsTheHybridAndItsHiddenFlag) {
    PluginRender& render = MakeRender(0, cVector(0.0f, 0.0f, 0.0f, 1.0f)).mRender;
    // The plug-in clock and the time given to SimUpdate move together, because the value is
    // written to the channel at one and read back at the other.
    SetNow(1);
    render.mpHybrid->mPosition.wa = cVector(5.0f, 0.0f, 0.0f, 1.0f);
    (void)gHybridManager.SimUpdate(cTime(1));
    EXPECT_EQ(Placed(render).mLocator.wa.x, 5.0f);
    // Cuts the link from the hybrid's matrix to the model. The update at 2 therefore leaves x at
    // 5, while TeleportWithCut writes the matrix regardless and brings x to 6 with the link still
    // cut.
    render.DisableUpdateWorldFrame(true);
    SetNow(2);
    render.mpHybrid->mPosition.wa = cVector(6.0f, 0.0f, 0.0f, 1.0f);
    (void)gHybridManager.SimUpdate(cTime(2));
    EXPECT_EQ(Placed(render).mLocator.wa.x, 5.0f) << "left where it is";
    SetNow(3);
    render.TeleportWithCut();
    EXPECT_EQ(Placed(render).mLocator.wa.x, 6.0f);

    // Turning the hybrid off hides the model whatever the plug-in's own flag says. The flag is
    // only remembered meanwhile and applied when the hybrid comes back on.
    render.mpHybrid->SetOff(1);
    EXPECT_EQ(Placed(render).mHiddenFlag, 1);
    render.SetHiddenFlag(false);
    render.SetHiddenFlag(true);
    render.SetHiddenFlag(false);  // stored, not applied, while the hybrid is off
    EXPECT_EQ(Placed(render).mHiddenFlag, 1);
    render.mpHybrid->SetOff(0);
    EXPECT_EQ(Placed(render).mHiddenFlag, 0) << "the state last asked for";
    const std::uint32_t hide = 1;
    // Field 3 sets the hidden flag, as the check below shows, and with the hybrid on it takes
    // effect at once.
    render.Tweak(3, &hide);
    EXPECT_EQ(Placed(render).mHiddenFlag, 1);

    const cModelProp* prop = render.mDynamicMesh.Prop();
    // The light set is a mask, so its earlier value is kept to show that targeting adds one bit
    // and takes only that bit away again.
    const std::uint32_t before = cModelPropManager::GetLightSet(prop);
    render.SetAsTargetForLighting(true);
    EXPECT_EQ(cModelPropManager::GetLightSet(prop), before | cLight::LIGHTSET_TARGET);
    render.SetAsTargetForLighting(false);
    EXPECT_EQ(cModelPropManager::GetLightSet(prop), before);
}

TEST_F(RenderPluginsTest, AGroundedBlobWritesOneLocatorPerMoveAtItsFadedLevel) {
    SetNow(10);
    PluginRender& render = MakeRender(RenderShadow::kQuickBlob, cVector(2.0f, 3.0f, 4.0f, 1.0f)).mRender;
    ASSERT_NE(render.mpScubiWriter, nullptr);
    EXPECT_NE(render.mDynamicMesh.Prop()->mpShadowLocatorReader, nullptr) << "the prop follows the locator";
    // Flattening drops the y part and normalises the rest: (0, 1, 3) becomes (0, 0, 3) and then
    // (0, 0, 1). The written y axis points straight up.
    render.mpHybrid->mPosition.xa = cVector(0.0f, 1.0f, 3.0f, 0.0f);  // tilted: flattened onto the ground
    // Three updates with the same position: the first casts and writes the locator, and the other
    // two find nothing changed.
    for (int tick = 0; tick < 3; ++tick) {
        (void)gHybridManager.SimUpdate(cTime(10 + tick));
    }
    EXPECT_EQ(mGround.mCasts, 1) << "standing still: once";
    EXPECT_EQ(mGround.mFilter, PhysicsHelper::GetCollisionFilter(3, 0, 0, 0));
    // The ray starts 0.1 above the hybrid, at 3.1, and goes 8 down to -4.9. A hit at a fraction of
    // 0.25 is 2 units down, so the shadow lies at y = 1.1.
    EXPECT_FLOAT_EQ(mGround.mFrom.y, 3.1f);
    EXPECT_FLOAT_EQ(mGround.mTo.y, 3.1f - 8.0f);
    const cMatrix written = ReadShadow(Channel(render.mpHybrid, 0).c_str());
    EXPECT_FLOAT_EQ(written.wa.y, 3.1f - 2.0f);
    EXPECT_EQ(written.wa.x, 2.0f);
    EXPECT_EQ(written.xa.x, 0.0f);
    EXPECT_EQ(written.xa.z, 1.0f);
    EXPECT_EQ(written.ya.y, 1.0f);
    EXPECT_FLOAT_EQ(Placed(render).mShadowLocator.wa.y, 3.1f - 2.0f) << "the prop reads the same channel";
    // At a fraction of 0.25 the formula gives 1.5, which is held to 1.
    EXPECT_EQ(Placed(render).mShadowLevel, 1.0f);

    // The hybrid has to move as well, or the new fraction would never be asked for. At 0.75 the
    // level is 2 * 0.25 = 0.5.
    mGround.mFraction = 0.75f;
    render.mpHybrid->mPosition.wa.x = 2.5f;
    (void)gHybridManager.SimUpdate(cTime(13));
    EXPECT_EQ(mGround.mCasts, 2);
    EXPECT_EQ(Placed(render).mShadowLevel, 0.5f) << "min(1, 2(1 - f))";

    // The first hybrid stands still during this update too, so the unchanged count covers both of
    // them.
    static_cast<void>(MakeRender(RenderShadow::kQuickSquare, cVector(0.0f, 0.0f, 0.0f, 1.0f)));
    const int casts = mGround.mCasts;
    (void)gHybridManager.SimUpdate(cTime(14));
    EXPECT_EQ(mGround.mCasts, casts) << "at the origin it casts nothing until it moves";
}

TEST_F(RenderPluginsTest, ShadowValuesMapOntoTheManagersTypesAndReplaceTheirWriter) {
    PluginRender& render = MakeRender(RenderShadow::kQuickBlob, cVector(1.0f, 0.0f, 0.0f, 1.0f)).mRender;
    cHybridTestSkin& skin = MakeSkin(0);
    // Counted after the skin is made, so that only the shadow writers can change the number. Going
    // from blob to square and back ends with the same kind of writer as at the start; a writer
    // left behind would raise the count.
    const std::size_t blocks = mScubiMemory.mLive.size();
    render.SetShadow(RenderShadow::kQuickSquare);
    render.SetShadow(RenderShadow::kQuickBlob);
    EXPECT_EQ(mScubiMemory.mLive.size(), blocks) << "the earlier writers are gone";
    struct Case {
        std::uint32_t value;
        eShadowType type;
    };
    // Values 2 and 6 both give projected geometry, and 9, beyond the known range, falls back to no
    // shadow. The same plug-ins are reused from case to case, so a case without a writer also
    // shows that the writer of the case before was removed.
    for (const Case& c : {Case{0, eNOSHADOW}, Case{1, eBLOB}, Case{2, ePROJECTEDGEOM}, Case{3, eQBLOB},
                          Case{4, eSQUARE}, Case{5, eQSQUARE}, Case{6, ePROJECTEDGEOM}, Case{9, eNOSHADOW}}) {
        render.SetShadow(c.value);
        EXPECT_EQ(Placed(render).mShadowType, c.type) << c.value;
        EXPECT_EQ(render.mpScubiWriter != nullptr, c.value == 3 || c.value == 5) << c.value;
        skin.mSkinned.SetShadow(c.value);
        EXPECT_EQ(skin.mSkinned.mSkinnedMesh.Skin()->mShadowType, c.type) << c.value;
        EXPECT_EQ(skin.mSkinned.mpScubiWriter != nullptr, c.value == 3) << "skins ground only the blob";
    }
}

TEST_F(RenderPluginsTest, SkinnedModelsScaleTheirAxesAndGroundOnlyTheBlob) {
    // Value 5 is the quick square: a rigid model would ground it, but a skin only takes over the
    // type and gets no writer, so the update that follows casts no ray.
    cHybridTestSkin& skin = MakeSkin(5);
    const cModelSkin* model = skin.mSkinned.mSkinnedMesh.Skin();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->mShadowType, eQSQUARE);
    EXPECT_EQ(model->mWorldIndex, 3u);
    EXPECT_EQ(skin.mSkinned.mpScubiWriter, nullptr);
    EXPECT_NE(model->mpClipLocatorReader, nullptr) << "the clip node is read from the mesh's node";
    (void)gHybridManager.SimUpdate(cTime(1));
    EXPECT_EQ(mGround.mCasts, 0);
    // The scale is not applied when it is set but when the world frame is next built. The hybrid's
    // axes have length 1 here, so they come out as 2.
    skin.mSkinned.mScale = 2.0f;
    skin.mSkinned.UpdateWorldFrame();
    EXPECT_EQ(skin.mSkinned.mSkinnedMesh.GetWorldFrame().xa.x, 2.0f);
    EXPECT_EQ(skin.mSkinned.mSkinnedMesh.GetWorldFrame().ya.y, 2.0f);

    // The writer and the model's locator reader are made together when the shadow changes after
    // creation; no new model is needed.
    skin.mSkinned.SetShadow(RenderShadow::kQuickBlob);
    ASSERT_NE(skin.mSkinned.mpScubiWriter, nullptr);
    EXPECT_NE(model->mpShadowLocatorReader, nullptr);
    // The level is 2 * (1 - 0.9) = 0.2. The skin does not move between the two updates, yet each
    // casts a ray, unlike the rigid model, which skips a position it has already grounded.
    mGround.mFraction = 0.9f;
    (void)gHybridManager.SimUpdate(cTime(2));
    (void)gHybridManager.SimUpdate(cTime(3));
    EXPECT_EQ(mGround.mCasts, 2) << "every tick, moving or not";
    EXPECT_FLOAT_EQ(model->mShadowLevel, 0.2f);

    skin.SetOff(1);
    EXPECT_EQ(model->mHiddenFlag, 1u);
    skin.SetOff(0);
    EXPECT_EQ(model->mHiddenFlag, 0u);
}

TEST_F(RenderPluginsTest, SubordinatesFollowTheSkinOrStayEmpty) {
    cHybridTestSkin& skin = MakeSkin(0);
    // Valid and loaded are different states: the mesh is valid as soon as its instance hangs under
    // the parent skin, and loaded only when the model data is there. GetMesh answers the main mesh
    // in that state already.
    const SkinnedMeshSubordinate& main = skin.mSubordinate.mSkinnedMeshSubordinateMain;
    ASSERT_TRUE(main.IsValid());
    EXPECT_EQ(main.Skin()->mpParent, skin.mSkinned.mSkinnedMesh.Skin());
    EXPECT_EQ(&skin.mSubordinate.GetMesh(), &main);
    EXPECT_FALSE(skin.mSubordinate.IsLoaded()) << "its model has not arrived";
    ASSERT_TRUE(skin.mSimple.mSkinnedMeshSubordinate.IsValid());
    skin.SetOff(1);
    EXPECT_EQ(main.Skin()->mHiddenFlag, 1u);
    skin.SetOff(0);
    EXPECT_EQ(main.Skin()->mHiddenFlag, 0u);

    // With no parent the main mesh stays invalid, and GetMesh falls back to the alternate one, so
    // a caller still gets a reference to a mesh.
    cHybridTestSkin& bare = MakeSkin(0, false);  // no skin: the subordinates make nothing
    EXPECT_FALSE(bare.mSubordinate.IsValid());
    EXPECT_EQ(&bare.mSubordinate.GetMesh(), &bare.mSubordinate.mSkinnedMeshSubordinateAlternate);
    EXPECT_FALSE(bare.mSubordinate.IsLoaded());
    EXPECT_FALSE(bare.mSimple.mSkinnedMeshSubordinate.IsValid());
}

TEST_F(RenderPluginsTest, AMultiRenderModelTakesItsDepthTestAndLayer) {
    PluginMultiRender& multi = MakeRender(0, cVector(0.0f, 0.0f, 0.0f, 1.0f)).mMultiFirst;
    // The mode keeps only its low twelve bits: 0x12345 becomes 0x345. mZCompareEnableSet records
    // that a choice was made, so that a false in mZCompareEnable can be told from one that was
    // never set.
    multi.SetZCompare(false, 0x12345);
    const cModelRender& model = multi.mDynamicMesh.Prop()->mpInstance->mModel;
    EXPECT_TRUE(model.mZCompareEnableSet);
    EXPECT_FALSE(model.mZCompareEnable);
    EXPECT_EQ(model.mZCompareMode, 0x0345u);
    multi.SetBaseLayer("CHARS", 2);
    EXPECT_STREQ(multi.mDynamicMesh.Prop()->mpGroupName, "CHARS");
    EXPECT_EQ(multi.mDynamicMesh.Prop()->mBaseLayer, 2);
}

// A hybrid is seen through its rigid model's cells, else its skin's, else the cells around it.
TEST_F(RenderPluginsTest, AHybridIsInViewUnlessOnlyTheLowestCellIsShared) {
    PluginRender& render = MakeRender(0, cVector(0.0f, 0.0f, 0.0f, 1.0f)).mRender;
    cHybridTestSkin& skin = MakeSkin(0);
    cHybridTestSkin& bare = MakeSkin(0, false);
    // References into the live instances, so the loop can place both models in chosen cells
    // without a level.
    Visibility::CellMask& propCells = render.mDynamicMesh.Prop()->mpInstance->mLastKnownCellMask;
    Visibility::CellMask& skinCells = skin.mSkinned.mSkinnedMesh.Skin()->mLastKnownCellMask;
    struct Case {
        std::uint64_t model[2];
        std::uint64_t visible[2];
        bool inView;
    };
    // The rule works on the cells common to model and view. 0b11 and 0b1 share 0b1, the lowest
    // cell alone, so the hybrid is out of view; 0b11 and 0b11 share a second cell, so it is in
    // view. The fourth case shares its extra cell in the upper word, so both words must be looked
    // at. The last shares no cell and still counts as in view.
    for (const Case& c :
         {Case{{0b1, 0}, {0b1, 0}, false}, Case{{0b11, 0}, {0b1, 0}, false}, Case{{0b11, 0}, {0b11, 0}, true},
          Case{{0b1, 1}, {0b1, 1}, true}, Case{{0b10, 0}, {0b1, 0}, true}}) {
        propCells.v[0] = skinCells.v[0] = c.model[0];
        propCells.v[1] = skinCells.v[1] = c.model[1];
        gHybridManager.SetVisibleCellMask({c.visible[0], c.visible[1]});
        EXPECT_EQ(render.mpHybrid->IsInView(), c.inView) << c.model[0] << " " << c.visible[0];
        EXPECT_EQ(skin.IsInView(), c.inView) << c.model[0] << " " << c.visible[0];
    }
    // The last case left the upper words at zero, so setting the low word makes the skin share the
    // lowest cell alone. Under that same mask the hybrid without a model stays in view.
    gHybridManager.SetVisibleCellMask({1, 0});
    skinCells.v[0] = 0b1;
    EXPECT_FALSE(skin.IsInView());
    EXPECT_TRUE(bare.IsInView()) << "no model, no level: no cells around it";
}

// Hands out a fixed shot. The shot is copied even when the answer is false, so the caller has to
// go by the return value.
class ShotCamera final : public iGameCameraServices {
public:
    bool CurrentShot(GameCameraShot& shot) const override {
        shot = mShot;
        return mHasShot;
    }
    GameCameraShot mShot;
    bool mHasShot = false;
};

TEST(GameCameraProjection, TheCurrentShotIsInvertedMirroredAndProjectedAtTheRenderAspect) {
    ShotCamera camera;
    const ScopedService<iGameCameraServices> installed(&camera);
    cMatrix m = HybridManager::BuildProjMatFromGameCamera();
    EXPECT_EQ(m.xa.x, 1.0f);
    EXPECT_EQ(m.wa.w, 1.0f) << "identity without a shot";

    camera.mHasShot = true;
    camera.mShot.view.BuildTranslation(cVector(0.0f, 0.0f, 5.0f, 0.0f));
    camera.mShot.fovDegrees = 90.0f;
    camera.mShot.nearClip = 1.0f;
    camera.mShot.farClip = 3.0f;
    cRenderFrameWork* frame = cRenderFrameWork::GetMe();
    // The render framework is a singleton, so its aspect is saved and put back as soon as the
    // matrix is built, before any check.
    const float aspect = frame->GetRenderAspect();
    frame->SetRenderAspect(2.0f);
    m = HybridManager::BuildProjMatFromGameCamera();
    frame->SetRenderAspect(aspect);
    // The inverse moves by -5 along z; the mirror negates x; P scales x by 1/2 and maps z to depth.
    EXPECT_FLOAT_EQ(m.xa.x, -0.5f);
    // Half of the 90 degree field of view is 45, whose cotangent is 1: that is the y scale, and x
    // is 1 / 2 for the aspect, negated by the mirror. With clips at 1 and 3 the depth scale is 3 /
    // (3 - 1) = 1.5.
    EXPECT_FLOAT_EQ(m.ya.y, 1.0f);
    EXPECT_FLOAT_EQ(m.za.z, 1.5f);
    EXPECT_FLOAT_EQ(m.za.w, 1.5f);
    // The view's translation of 5 is undone first, so the origin goes in at z = -5: -5 * 1.5 =
    // -7.5 lands in w, and the further -1 makes z -8.5.
    EXPECT_FLOAT_EQ(m.wa.z, -1.0f - 1.5f * 5.0f);
    EXPECT_FLOAT_EQ(m.wa.w, -5.0f * 1.5f);
}

}  // namespace
