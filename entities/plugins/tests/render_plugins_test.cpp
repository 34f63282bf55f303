// The render plug-ins against recording meshes and physics and the real value channels: matrices, hidden
// flags, shadows kept on the ground, and the skins that follow another skin.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "entities/plugins/plugin_time.h"
#include "entities/plugins/rfw/plugin_render.h"
#include "entities/plugins/tests/plugin_fixture.h"
#include "physics/dynamics/physics_helper.h"
#include "render/framework/tests/scubi_fixture.h"

namespace {

class RecordingMesh final : public iRenderMesh {
public:
    void SetLightingType(std::uint32_t type) override { Log("light " + std::to_string(type)); }
    std::uint32_t GetLightingType() const override { return 0; }
    void SetWorldFrame(const cMatrix& world) override { Log("frame " + Position(world)); }
    void SetWorldFrameForTeleport(const cMatrix& world) override { Log("teleport " + Position(world)); }
    void SetHidden(bool hidden) override {
        mHidden = hidden;
        Log(hidden ? "hide" : "show");
    }
    void SetWorldIndex(std::uint32_t index) override { Log("world " + std::to_string(index)); }
    void SetShadowReceive(bool receive) override { Log(std::string("receive ") + (receive ? "1" : "0")); }
    void SetRigidAnimation(bool rigid) override { Log(std::string("rigid ") + (rigid ? "1" : "0")); }
    void SetClipNode(const char* name) override { Log(std::string("clip ") + name); }
    void SetLightNode(const char* name) override { Log(std::string("lightnode ") + name); }
    std::uint32_t GetLightSet() const override { return mLightSet; }
    void SetLightSet(std::uint32_t set) override { mLightSet = set; }
    bool IsLoaded() const override { return mLoaded; }
    void SetShadowType(std::uint32_t type) override { Log("shadow " + std::to_string(type)); }
    void SetShadowLocator(const char* channel, const char* variable, const cTime&) override {
        Log(std::string("locator ") + channel + " " + variable);
    }
    void SetShadowLevel(float level) override { mLevels.push_back(level); }

    static std::string Position(const cMatrix& m) {
        char text[64];
        std::snprintf(text, sizeof text, "%g %g %g / %g", m.wa.x, m.wa.y, m.wa.z, m.xa.x);
        return text;
    }
    void Log(const std::string& what) { mCalls.push_back(what); }

    std::vector<std::string> mCalls;
    std::vector<float> mLevels;
    std::uint32_t mLightSet = LightSet::LIGHTSET_PROP;
    bool mHidden = false;
    bool mLoaded = true;
    eMeshKind mKind = eMeshKind::Rigid;
    std::string mChannel;
    iRenderMesh* mpParent = nullptr;
    bool mRemoved = false;
};

class Meshes final : public iRenderMeshService {
public:
    iRenderMesh* Create(eMeshKind kind, const ResourceIdentifier& resource, const char* channel, std::int32_t,
                        iRenderMesh* parent) override {
        if (resource.m_Data[0] == 0xBAD) {
            return nullptr;
        }
        auto& mesh = mMeshes.emplace_back(std::make_unique<RecordingMesh>());
        mesh->mKind = kind;
        mesh->mChannel = channel != nullptr ? channel : "";
        mesh->mpParent = parent;
        return mesh.get();
    }
    void Remove(iRenderMesh* mesh) override { static_cast<RecordingMesh*>(mesh)->mRemoved = true; }
    std::vector<std::unique_ptr<RecordingMesh>> mMeshes;
};

class Ground final : public iPhysicsRayCast {
public:
    bool CastRay(const cVector& from, const cVector& to, bool, std::uint32_t filter, float& fraction, cVector&,
                 std::uint32_t*, Hybrid**) override {
        ++mCasts;
        mFrom = from;
        mTo = to;
        mFilter = filter;
        fraction = mFraction;
        return true;
    }
    int mCasts = 0;
    float mFraction = 0.25f;
    cVector mFrom{0.0f, 0.0f, 0.0f, 0.0f};
    cVector mTo{0.0f, 0.0f, 0.0f, 0.0f};
    std::uint32_t mFilter = 0;
};

class cHybridTestRender final : public Hybrid {
public:
    PluginRender mRender;
    PluginMultiRender mMultiFirst;
    PluginMultiRender mMultiSecond;
    static inline std::uint32_t mBaseID = 0;
};

class cHybridTestSkin final : public Hybrid {
public:
    PluginRenderSkinned mSkinned;
    PluginRenderSkinnedSubordinate mSubordinate;
    PluginRenderSkinnedSubordinateSimple mSimple;
    static inline std::uint32_t mBaseID = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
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

class RenderPluginsTest : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        static CountingAllocator pages;
        PyraSmallAlloc::SetPageAllocator(&pages);
        ASSERT_EQ(gScubiModule.PreInit(&mScubiMemory), eCALL_SUCCESS);
    }
    void TearDown() override {
        PluginFixture::TearDown();  // destroys every hybrid and with them their writers
        gScubiModule.PostDeInit();
        SCUBI::mpAllocator = nullptr;
        EXPECT_TRUE(mScubiMemory.mLive.empty()) << mScubiMemory.mLive.size() << " channel blocks left";
    }

    cHybridTestRender& MakeRender(std::uint32_t shadow, const cVector& at, std::uint32_t mesh = 0x51) {
        Hybrid* hybrid = Create(
            "HybridTestRender", "prop",
            [&](HybridPluginSeed& seed) {
                auto& render = static_cast<PluginSeedRender&>(seed);
                EXPECT_EQ(render.mLightType, 2u);
                render.mMeshName.m_Data[0] = mesh;
                render.mShadow = seed.mID == PluginRender::kEnum ? shadow : 0;
                render.mWorldIndex = 4;
                render.mRecieveShadows = seed.mIndex;  // the multi-render plug-ins' "ThisIndex"
            },
            at);
        return *static_cast<cHybridTestRender*>(hybrid);
    }
    cHybridTestSkin& MakeSkin(std::uint32_t shadow, bool withSkin = true) {
        Hybrid* hybrid = Create("HybridTestSkin", "skin", [&](HybridPluginSeed& seed) {
            if (seed.mID == PluginRenderSkinned::kEnum) {
                auto& skinned = static_cast<PluginSeedRenderSkinned&>(seed);
                skinned.mMeshName.m_Data[0] = withSkin ? 0x61 : 0;
                skinned.mShadow = shadow;
                skinned.mClipNode = "Hand";
            } else {
                static_cast<PluginSeedRenderSkinnedSubordinate&>(seed).mMeshName.m_Data[0] = 0x71;
            }
        });
        return *static_cast<cHybridTestSkin*>(hybrid);
    }
    RecordingMesh& MeshOf(const RenderMesh& handle) { return *static_cast<RecordingMesh*>(handle.Get()); }
    // The matrix last written to a shadow channel, read at the writer's time.
    cMatrix ReadShadow(const char* channel) {
        cScubiReader* reader = SCUBI::ReaderCreate(nullptr, channel, "shadowLoc", "cMatrix", cTime(0), 0);
        cMatrix out;
        out.BuildZero();
        EXPECT_NE(reader, nullptr);
        (void)SCUBI::ReaderUpdate(reader, &out, PluginNow());
        SCUBI::ReaderDestroy(reader, PluginNow());
        return out;
    }

    CountingAllocator mScubiMemory;
    Meshes mMeshes;
    ScopedService<iRenderMeshService> mMeshService{&mMeshes};
    Ground mGround;
    ScopedService<iPhysicsRayCast> mPhysics{&mGround};
};

TEST_F(RenderPluginsTest, InitSetsTheModelUpAtTheHybrid) {
    PluginRender& render = MakeRender(1, cVector(1.0f, 2.0f, 3.0f, 1.0f)).mRender;
    RecordingMesh& mesh = MeshOf(render.mDynamicMesh);
    char channel[64];
    std::snprintf(channel, sizeof channel, "HybridTestRender//%08x",
                  static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(render.mpHybrid)));
    EXPECT_EQ(mesh.mChannel, channel);
    EXPECT_EQ(mesh.mCalls,
              (std::vector<std::string>{"light 2", "frame 1 2 3 / 1", "show", "shadow 1", "world 4", "receive 0"}));
    EXPECT_EQ(render.mpScubiWriter, nullptr);  // a blob that does not follow the ground has no writer

    auto& hybrid = *static_cast<cHybridTestRender*>(render.mpHybrid);
    EXPECT_EQ(hybrid.mMultiSecond.mThisIndex, 1u);  // two multi-render plug-ins, told apart by index
    const auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(render.mpHybrid));
    std::snprintf(channel, sizeof channel, "HybridTestRender//%08x", address + 1);
    EXPECT_EQ(MeshOf(hybrid.mMultiSecond.mDynamicMesh).mChannel, channel);

    PluginRender& bare = MakeRender(3, cVector(1.0f, 0.0f, 0.0f, 1.0f), 0xBAD).mRender;  // no model
    EXPECT_FALSE(bare.mDynamicMesh.IsValid());
    bare.SetHiddenFlag(true);
    bare.TeleportWithCut();
    (void)gHybridManager.SimUpdate(cTime(0));
}

TEST_F(RenderPluginsTest, TheModelFollowsTheHybridAndItsHiddenFlag) {
    PluginRender& render = MakeRender(0, cVector(0.0f, 0.0f, 0.0f, 1.0f)).mRender;
    RecordingMesh& mesh = MeshOf(render.mDynamicMesh);
    mesh.mCalls.clear();
    render.mpHybrid->mPosition.wa = cVector(5.0f, 0.0f, 0.0f, 1.0f);
    (void)gHybridManager.SimUpdate(cTime(1));
    render.DisableUpdateWorldFrame(true);
    render.mpHybrid->mPosition.wa = cVector(6.0f, 0.0f, 0.0f, 1.0f);
    (void)gHybridManager.SimUpdate(cTime(2));
    render.TeleportWithCut();
    EXPECT_EQ(mesh.mCalls, (std::vector<std::string>{"frame 5 0 0 / 1", "teleport 6 0 0 / 1"}));

    render.mpHybrid->SetOff(1);
    EXPECT_TRUE(mesh.mHidden);
    render.SetHiddenFlag(false);
    render.SetHiddenFlag(true);
    render.SetHiddenFlag(false);  // stored, not applied, while the hybrid is off
    EXPECT_TRUE(mesh.mHidden);
    render.mpHybrid->SetOff(0);
    EXPECT_FALSE(mesh.mHidden);  // the state last asked for
    const std::uint32_t hide = 1;
    render.Tweak(3, &hide);
    EXPECT_TRUE(mesh.mHidden);

    render.SetAsTargetForLighting(true);
    EXPECT_EQ(mesh.mLightSet, LightSet::LIGHTSET_PROP | LightSet::LIGHTSET_TARGET);
    render.SetAsTargetForLighting(false);
    EXPECT_EQ(mesh.mLightSet, LightSet::LIGHTSET_PROP);
}

TEST_F(RenderPluginsTest, AGroundedBlobWritesOneLocatorPerMoveAtItsFadedLevel) {
    SetNow(10);
    PluginRender& render = MakeRender(RenderShadow::kQuickBlob, cVector(2.0f, 3.0f, 4.0f, 1.0f)).mRender;
    RecordingMesh& mesh = MeshOf(render.mDynamicMesh);
    ASSERT_NE(render.mpScubiWriter, nullptr);
    EXPECT_EQ(std::count(mesh.mCalls.begin(), mesh.mCalls.end(), "locator " + mesh.mChannel + " shadowLoc"), 1);
    render.mpHybrid->mPosition.xa = cVector(0.0f, 1.0f, 3.0f, 0.0f);  // tilted: flattened onto the ground
    for (int tick = 0; tick < 3; ++tick) {
        (void)gHybridManager.SimUpdate(cTime(10 + tick));
    }
    EXPECT_EQ(mGround.mCasts, 1);  // standing still: once
    EXPECT_EQ(mGround.mFilter, PhysicsHelper::GetCollisionFilter(3, 0, 0, 0));
    EXPECT_FLOAT_EQ(mGround.mFrom.y, 3.1f);
    EXPECT_FLOAT_EQ(mGround.mTo.y, 3.1f - 8.0f);
    const cMatrix written = ReadShadow(mesh.mChannel.c_str());
    EXPECT_FLOAT_EQ(written.wa.y, 3.1f - 2.0f);
    EXPECT_EQ(written.wa.x, 2.0f);
    EXPECT_EQ(written.xa.x, 0.0f);
    EXPECT_EQ(written.xa.z, 1.0f);
    EXPECT_EQ(written.ya.y, 1.0f);
    EXPECT_EQ(mesh.mLevels, std::vector<float>{1.0f});

    mGround.mFraction = 0.75f;
    render.mpHybrid->mPosition.wa.x = 2.5f;
    (void)gHybridManager.SimUpdate(cTime(13));
    EXPECT_EQ(mGround.mCasts, 2);
    EXPECT_EQ(mesh.mLevels.back(), 0.5f);  // min(1, 2(1 - f))

    PluginRender& atOrigin = MakeRender(RenderShadow::kQuickSquare, cVector(0.0f, 0.0f, 0.0f, 1.0f)).mRender;
    (void)atOrigin;
    const int casts = mGround.mCasts;
    (void)gHybridManager.SimUpdate(cTime(14));
    EXPECT_EQ(mGround.mCasts, casts);  // at the origin it casts nothing until it moves
}

TEST_F(RenderPluginsTest, SettingTheShadowAgainReplacesItsWriter) {
    PluginRender& render = MakeRender(RenderShadow::kQuickBlob, cVector(1.0f, 0.0f, 0.0f, 1.0f)).mRender;
    const std::size_t blocks = mScubiMemory.mLive.size();
    render.SetShadow(RenderShadow::kQuickSquare);
    render.SetShadow(RenderShadow::kQuickBlob);
    EXPECT_EQ(mScubiMemory.mLive.size(), blocks);  // the earlier writers are gone
    render.SetShadow(0);
    EXPECT_EQ(render.mpScubiWriter, nullptr);
    EXPECT_EQ(MeshOf(render.mDynamicMesh).mCalls.back(), "shadow 0");
    render.SetShadow(6);
    EXPECT_EQ(MeshOf(render.mDynamicMesh).mCalls.back(), "shadow 7");
}

TEST_F(RenderPluginsTest, SkinnedModelsScaleTheirAxesAndGroundOnlyTheBlob) {
    cHybridTestSkin& skin = MakeSkin(5);
    RecordingMesh& mesh = MeshOf(skin.mSkinned.mSkinnedMesh);
    EXPECT_EQ(std::count(mesh.mCalls.begin(), mesh.mCalls.end(), "shadow 5"), 1);  // the quick square
    EXPECT_EQ(skin.mSkinned.mpScubiWriter, nullptr);
    EXPECT_EQ(std::count(mesh.mCalls.begin(), mesh.mCalls.end(), "clip Hand"), 1);
    (void)gHybridManager.SimUpdate(cTime(1));
    EXPECT_EQ(mGround.mCasts, 0);
    skin.mSkinned.mScale = 2.0f;
    skin.mSkinned.UpdateWorldFrame();
    EXPECT_EQ(mesh.mCalls.back(), "frame 0 0 0 / 2");

    skin.mSkinned.SetShadow(RenderShadow::kQuickBlob);
    ASSERT_NE(skin.mSkinned.mpScubiWriter, nullptr);
    (void)gHybridManager.SimUpdate(cTime(2));
    (void)gHybridManager.SimUpdate(cTime(3));
    EXPECT_EQ(mGround.mCasts, 2);  // every tick, moving or not
    skin.mSkinned.SetShadow(6);
    EXPECT_EQ(mesh.mCalls.back(), "shadow 6");
}

TEST_F(RenderPluginsTest, SubordinatesFollowTheSkinOrStayEmpty) {
    cHybridTestSkin& skin = MakeSkin(0);
    const RenderMesh& main = skin.mSubordinate.mSkinnedMeshSubordinateMain;
    ASSERT_TRUE(main.IsValid());
    EXPECT_EQ(MeshOf(main).mKind, eMeshKind::Subordinate);
    EXPECT_EQ(MeshOf(main).mpParent, skin.mSkinned.mSkinnedMesh.Get());
    EXPECT_EQ(MeshOf(main).mChannel, "skin");
    EXPECT_EQ(&skin.mSubordinate.GetMesh(), &main);
    EXPECT_TRUE(skin.mSubordinate.IsLoaded());

    cHybridTestSkin& bare = MakeSkin(0, false);  // no skin: the subordinates make nothing
    EXPECT_FALSE(bare.mSubordinate.IsValid());
    EXPECT_EQ(&bare.mSubordinate.GetMesh(), &bare.mSubordinate.mSkinnedMeshSubordinateAlternate);
    EXPECT_FALSE(bare.mSubordinate.IsLoaded());
    EXPECT_FALSE(bare.mSimple.mSkinnedMeshSubordinate.IsValid());
}

}  // namespace
