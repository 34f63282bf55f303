// The rail camera between rail-camera entities of the real hybrid manager, over the real camera manager.
#include "world/camera_system/brimbo_rail_camera.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/anim_manager/anim_manager.h"

#include "entities/plugins/tests/plugin_fixture.h"
#include "render/framework/camera_man.h"
#include "render/framework/tests/scubi_fixture.h"
#include "tools/formats/anim_writer.h"
#include "world/camera_system/camera_manager.h"

namespace {

// Puts a real camera manager on top of the plug-in fixture. A test creates its entities with
// Camera, starts the shot with Rail and then moves time with Advance, which needs the camera that
// Rail made.
class RailCameraTest : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        // Static because PyraSmallAlloc keeps the pointer and TearDown does not take it back, so
        // the allocator has to outlive each test's fixture.
        static CountingAllocator pages;
        PyraSmallAlloc::SetPageAllocator(&pages);
        gScubiModule.PreInit(&mScubiHeap);
        mManager = std::make_unique<CameraManager>();
        mManager->Initialise();
    }
    void TearDown() override {
        // The rail camera goes before the manager, which knows it by its shot name.
        mRail.reset();
        mManager.reset();
        CameraMan::Reset();
        gScubiModule.PostDeInit();
        // mScubiHeap is a member and dies with the fixture, so the global allocator pointer is
        // cleared.
        SCUBI::mpAllocator = nullptr;
        PluginFixture::TearDown();
    }
    // A rail-camera entity at position, turned by yaw about +Y, with the given spring stiffness.
    Hybrid* Camera(const char* name, const cVector& position, float yaw, float stiffness = 2.0f) {
        Hybrid* hybrid = Create("HybridBrimboRailCamera", name, [&](HybridPluginSeed& seed) {
            // An entity may bring seeds for several plug-ins; only the rail camera's has the type
            // cast to here.
            if (seed.mID == PluginBrimboRailCamera::kEnum) {
                auto& rail = static_cast<PluginSeedBrimboRailCamera&>(seed);
                rail.mFOV = 40.0f;
                rail.mLookSpringStiffness = stiffness;
                rail.mPositionSpringStiffness = stiffness;
                rail.mOffset = cVector(0.0f, 0.0f, 0.0f, 0.0f);
            }
        });
        // The rotation is built first and the position row written after it, so that building the
        // matrix cannot overwrite the position.
        hybrid->mPosition.BuildRotateY(yaw);
        hybrid->mPosition.wa = position;
        return hybrid;
    }
    void Advance(float seconds) {
        // The game clock runs at 3000 ticks a second, so half a second adds 1500. It moves before
        // the update, which then sees the time as passed.
        SetNow(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME].mTicks +
               static_cast<std::int32_t>(seconds * 3000.0f));
        mRail->UpdateCamera();
    }
    BrimboRailCamera& Rail(const char* first) {
        mRail = std::make_unique<BrimboRailCamera>();
        mRail->Init(nullptr, first);
        // One update without any time passing, so each test starts from a view that has already
        // reached the first camera.
        mRail->UpdateCamera();
        return *mRail;
    }
    [[nodiscard]] cVector ViewPosition() const { return mRail->m_State.m_ViewMatrix.wa; }

    CountingAllocator mScubiHeap;
    std::unique_ptr<CameraManager> mManager;
    std::unique_ptr<BrimboRailCamera> mRail;
};

// The expected values follow (1 - cos(pi t)) / 2: at 0.25 the cosine is 0.7071, which leaves
// 0.1464.
TEST(RailCameraWeights, CosineEaseOfTheLinearWeight) {
    const struct {
        float linear;
        float eased;
    } cases[] = {{0.0f, 0.0f}, {0.25f, 0.1464466f}, {0.5f, 0.5f}, {0.75f, 0.8535534f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(BrimboRailCamera::CosineWeight(c.linear), c.eased, 1e-5f) << c.linear;
    }
}

TEST_F(RailCameraTest, ChangingCamerasBlendsWithACosineEaseAndThenFollowsTheEntity) {
    Camera("CamA", cVector(0.0f, 0.0f, 0.0f, 1.0f), 0.0f);
    // The yaw of 0.5 gives CamB turned axes, so the row comparison below would notice a view that
    // took over the position but not the rotation.
    Hybrid* b = Camera("CamB", cVector(100.0f, 0.0f, 0.0f, 1.0f), 0.5f);
    BrimboRailCamera& rail = Rail("CamA");
    EXPECT_EQ(mManager->GetShotByName(BrimboRailCamera::kShotName), &rail);
    EXPECT_EQ(rail.m_Blending, BrimboRailCamera::e_LINEAR) << "the first camera is reached at once";
    EXPECT_FLOAT_EQ(rail.m_State.m_Fov, 40.0f);
    EXPECT_TRUE(rail.m_State.m_UseViewMatrix);
    EXPECT_FLOAT_EQ(rail.m_State.m_ViewMatrix.xa.x, -1.0f) << "side and view rows are the entity's negated";
    EXPECT_FLOAT_EQ(rail.m_State.m_ViewMatrix.za.z, -1.0f);

    // Over 2 s, the steps of 0.5, 0.5 and 1 s reach the linear weights 0.25, 0.5 and 1. Eased,
    // these are 0.1464, 0.5 and 1 of the 100 units between the cameras.
    rail.ChangeCamera("CamB", 2.0f);
    EXPECT_EQ(rail.m_Blending, BrimboRailCamera::e_COSINE);
    Advance(0.5f);
    EXPECT_NEAR(ViewPosition().x, 14.64466f, 1e-2f) << "a quarter of the time, 0.1464 of the way";
    Advance(0.5f);
    EXPECT_NEAR(ViewPosition().x, 50.0f, 1e-2f);
    Advance(1.0f);
    EXPECT_FLOAT_EQ(ViewPosition().x, 100.0f);
    for (int row = 0; row < 3; ++row) {
        // The axis rows lie one after another in the matrix, so the row number steps from xa to
        // za. Row 1, the up axis, keeps its sign, while the other two are negated.
        const cVector& view = (&rail.m_State.m_ViewMatrix.xa)[row];
        const cVector& entity = (&b->mPosition.xa)[row];
        const float sign = row == 1 ? 1.0f : -1.0f;
        EXPECT_NEAR(view.x, sign * entity.x, 1e-5f) << row;
        EXPECT_NEAR(view.z, sign * entity.z, 1e-5f) << row;
    }
    b->mPosition.wa = cVector(120.0f, 0.0f, 0.0f, 1.0f);
    Advance(1.0f);
    EXPECT_FLOAT_EQ(ViewPosition().x, 120.0f) << "after the blend the camera keeps following the entity";
}

TEST_F(RailCameraTest, WithoutANamedCameraTheBlendIsLinear) {
    Camera("CamB", cVector(100.0f, 0.0f, 0.0f, 1.0f), 0.0f);
    BrimboRailCamera& rail = Rail("");
    rail.ChangeCamera("CamB", 2.0f);
    EXPECT_EQ(rail.m_Blending, BrimboRailCamera::e_LINEAR);
    Advance(0.5f);
    // 0.5 s of 2 s is a weight of 0.25, which puts a linear blend from the origin at 25. The
    // cosine ease would give 14.64.
    EXPECT_NEAR(ViewPosition().x, 25.0f, 1e-2f);
}

TEST_F(RailCameraTest, AnUnknownCameraLeavesTheViewWhereItIs) {
    Camera("CamA", cVector(10.0f, 0.0f, 0.0f, 1.0f), 0.0f);
    BrimboRailCamera& rail = Rail("CamA");
    rail.ChangeCamera("Nowhere", 1.0f);
    Advance(0.5f);
    EXPECT_FLOAT_EQ(ViewPosition().x, 10.0f);
    // The name is taken over even though no entity has it; only the view stays behind.
    EXPECT_STREQ(rail.m_ActiveCamName, "Nowhere");
}

TEST_F(RailCameraTest, ALoadedTransitionAnimationPlaysAndKeepsItsLastFrame) {
    ASSERT_EQ(g_AnimManager.Init(), eCALL_SUCCESS);
    // From A's place along x to 30 over 2 s: the link from the present view has no length.
    Tools::AnimSource source;
    source.endTime = 2.0f;
    source.channels.push_back(Tools::LinearAnimChannel("path.translateX", {{0.0f, 10.0f}, {2.0f, 30.0f}}));
    // The other channels are held at zero over the same 2 s, so x alone moves.
    for (const char* attribute : {"translateY", "translateZ", "rotateX", "rotateY", "rotateZ"}) {
        source.channels.push_back(
            Tools::LinearAnimChannel(std::string("path.") + attribute, {{0.0f, 0.0f}, {2.0f, 0.0f}}));
    }
    std::vector<std::uint8_t> bytes = Tools::WriteAnim(source);
    cVoskFileIdentifier id;
    // ChangeCamera is given no file name: it finds the animation by this pattern of the old and
    // the new camera's names, so the entities below must be called CamA and CamB.
    id.SetFileName("cameras/CamA_To_CamB.anim", "ANIM");
    ASSERT_TRUE(gVoskAssetManager.AssetLoad(bytes.data(), static_cast<std::uint32_t>(bytes.size()), id));

    Camera("CamA", cVector(10.0f, 0.0f, 0.0f, 1.0f), 0.0f);
    Camera("CamB", cVector(100.0f, 0.0f, 0.0f, 1.0f), 0.0f);
    BrimboRailCamera& rail = Rail("CamA");
    // The 7 s differ from the animation's 2 s, so the check on the duration can tell which of the
    // two was used.
    rail.ChangeCamera("CamB", 7.0f);
    EXPECT_EQ(rail.m_Blending, BrimboRailCamera::e_ANIM);
    EXPECT_FLOAT_EQ(rail.m_CameraBlendDuration, 2.0f) << "the animation's length, not the asked one";
    Advance(1.0f);
    // Half of the 2 s is half way from 10 to 30.
    EXPECT_NEAR(ViewPosition().x, 20.0f, 1e-3f);
    EXPECT_FLOAT_EQ(rail.m_State.m_ViewMatrix.xa.x, -1.0f) << "shown in shot convention";
    EXPECT_FLOAT_EQ(rail.m_State.m_ViewMatrix.za.z, -1.0f);
    // This brings the time to 6 s, well past the animation's end. The view stays at its last key
    // of 30 and does not go on to CamB at 100.
    Advance(5.0f);
    EXPECT_NEAR(ViewPosition().x, 30.0f, 1e-3f) << "the last frame stays";
    EXPECT_EQ(rail.m_Blending, BrimboRailCamera::e_ANIM);

    gVoskAssetManager.AssetUnLoad(bytes.data(), static_cast<std::uint32_t>(bytes.size()), id);
    // Goes back to CamA first, so that the next change is again from CamA to CamB, the pair whose
    // animation has just been unloaded.
    rail.ChangeCamera("CamA", 1.0f);
    rail.ChangeCamera("CamB", 2.0f);
    EXPECT_EQ(rail.m_Blending, BrimboRailCamera::e_COSINE) << "without the animation: the blend";
    rail.StartPlayingAnimFile(nullptr, nullptr);
    EXPECT_EQ(rail.m_Blending, BrimboRailCamera::e_COSINE) << "a missing animation changes nothing";
    EXPECT_EQ(g_AnimManager.DeInit(), eCALL_SUCCESS);
    // The asset manager is global, so its list is emptied for the tests that follow.
    gVoskAssetManager.Assets().Clear();
}

TEST_F(RailCameraTest, RailModePullsPositionAndLookPointOnSprings) {
    Camera("CamA", cVector(0.0f, 0.0f, 0.0f, 1.0f), 0.0f, 2.0f);
    BrimboRailCamera& rail = Rail("CamA");
    // This is only a request: the camera changes its type in the next UpdateCamera, here without
    // any time passing.
    rail.m_WantedType = BrimboRailCamera::e_CAM_TYPE_RAIL;
    rail.UpdateCamera();
    ASSERT_EQ(rail.m_CameraType, BrimboRailCamera::e_CAM_TYPE_RAIL);
    EXPECT_FLOAT_EQ(rail.m_LookAtActual.z, -100.0f) << "100 units along the view";
    rail.m_PositionTarget = cVector(10.0f, 0.0f, 0.0f, 1.0f);
    // With target and actual look point equal, the look spring has nothing to pull, and only the
    // position moves.
    rail.m_LookAtTarget = rail.m_LookAtActual;
    Advance(0.5f);
    // a = 2 x 10, moved 0.5 a s^2 with s = 0.5 s.
    EXPECT_NEAR(rail.m_PositionActual.x, 2.5f, 1e-4f);
    EXPECT_NEAR(ViewPosition().x, 2.5f, 1e-4f);
    // From x 2.5 to the look point at z -100 the distance is 100.031, and 100 / 100.031 gives
    // 0.99969.
    EXPECT_NEAR(rail.m_State.m_ViewMatrix.za.z, -0.99969f, 1e-4f) << "looking at the look point";

    rail.ChangeCamera("CamA", 0.0f);
    EXPECT_EQ(rail.m_CameraType, BrimboRailCamera::e_CAM_TYPE_STANDARD) << "a camera change leaves rail mode";
}

TEST(RailCameraLookAt, ZeroLengthLeavesZeroAxes) {
    const cMatrix m = BrimboRailCamera::CreateLookAt(cVector(1.0f, 2.0f, 3.0f, 1.0f), cVector(1.0f, 2.0f, 3.0f, 1.0f));
    // With eye and target in one place there is no direction to normalise. A NaN in one of the
    // components would make the sum NaN and fail the check.
    EXPECT_FLOAT_EQ(m.za.x + m.za.y + m.za.z, 0.0f);
    EXPECT_FLOAT_EQ(m.wa.y, 2.0f);
    EXPECT_FLOAT_EQ(m.wa.w, 1.0f);
}

}  // namespace
