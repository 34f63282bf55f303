// Camera plug-ins over the real camera manager and hybrid manager.
#include "entities/plugins/camera/plugin_camera.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "entities/hybrids/hybrid_curves.h"
#include "entities/plugins/tests/plugin_fixture.h"
#include "foundation/hash/elf_hash.h"
#include "render/framework/camera_man.h"
#include "render/framework/tests/scubi_fixture.h"
#include "world/camera_system/camera_manager.h"

namespace {

// A shot that never moves: it registers itself under its name on construction, so the director can
// activate it by that name, and it hands back its state unchanged.
class StillShot final : public CameraShotBase {
public:
    explicit StillShot(const char* name) { Init(name, true); }
    CameraShotState& UpdateShotState() override { return m_State; }
};

// Puts a camera manager and the render module over the plug-in fixture. TearDown runs the set-up
// backwards, so the manager goes before the render module it was created after, and the base
// fixture goes last.
class CameraPluginTest : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        // Static because its address is handed to the small-block allocator and TearDown does not
        // take it back; a member would leave a dangling pointer once the fixture is gone.
        static CountingAllocator pages;
        PyraSmallAlloc::SetPageAllocator(&pages);
        gScubiModule.PreInit(&mScubiHeap);
        mManager = std::make_unique<CameraManager>();
        mManager->Initialise();
    }
    void TearDown() override {
        mManager.reset();
        CameraMan::Reset();
        gScubiModule.PostDeInit();
        // Cleared so that no allocator pointer carries over from this test's heap into the next
        // test.
        SCUBI::mpAllocator = nullptr;
        PluginFixture::TearDown();
    }

    // A straight one-segment curve from a to b, owned by the test.
    cHybridBezier* Line(const char* name, const cVector& a, const cVector& b) {
        auto* hybrid = static_cast<cHybridBezier*>(Create("HybridBezier", name));
        // Inner control points at one and two thirds make the cubic run at constant speed, so its
        // parameter equals the fraction of the length covered. The rail from x 0 to 100 gets
        // points near 33.3 and 66.7, and parameter 0.5 lies at x 50.
        const cVector third = (b - a) * (1.0f / 3.0f);
        // Growing the outer vector moves the inner ones without moving their heap buffers, so
        // addresses given to earlier curves stay valid.
        mCurves.push_back({a, a + third, a + third * 2.0f, b});
        hybrid->m_Bezier = BezierAttribute(mCurves.back().data(), 4);
        return hybrid;
    }
    // The identifier carries the name's hash in its first word, which is enough for the rail test
    // to find its curves by name.
    static ResourceIdentifier IdOf(const char* name) {
        ResourceIdentifier id;
        id.m_Data[0] = ELFHASH::BuildHash(name);
        return id;
    }

    CountingAllocator mScubiHeap;
    std::unique_ptr<CameraManager> mManager;
    std::vector<std::vector<cVector>> mCurves;
};

PluginSeedGenericCamera GenericSeed() {
    PluginSeedGenericCamera seed{};
    PluginSeedGenericCamera_Init(&seed);
    return seed;
}

// Two plug-ins share one shot name, so the second Init must leave the first registered. Entering
// and leaving work on the object itself, which is why the second can still take the director over.
TEST_F(CameraPluginTest, OnlyTheFirstGenericCameraRegistersAndEnteringHandsTheDirectorBack) {
    StillShot previous("Previous");
    mManager->GetDirector()->ActivateShot("Previous", 0.0f, 0);

    PluginSeedGenericCamera seed = GenericSeed();
    EXPECT_EQ(seed.mMinYaw, -60.0f);
    PluginGenericCamera first;
    PluginGenericCamera second;
    first.Init(&seed);
    second.Init(&seed);
    EXPECT_EQ(mManager->GetShotByName("Generic"), &first);
    // The two are "Previous" and the first generic camera; a third would mean the duplicate name
    // was accepted.
    EXPECT_EQ(mManager->GetNumActiveShots(), 2);
    EXPECT_FLOAT_EQ(first.m_Yaw, 0.0f);
    EXPECT_FLOAT_EQ(first.m_Pitch, 37.5f);

    second.EnterShot();
    // The repeated call must not remember the camera itself as the replaced shot, or ExitShot
    // would hand the director back to it instead of to the previous shot.
    second.EnterShot();
    EXPECT_EQ(mManager->GetDirector()->GetCurrentShot(), &second) << "an unregistered generic camera still works";
    second.ExitShot();
    EXPECT_EQ(mManager->GetDirector()->GetCurrentShot(), &previous);
    EXPECT_EQ(second.m_pOldCamShot, nullptr);

    const CameraShotState& state = first.UpdateShotState();
    EXPECT_FLOAT_EQ(state.m_Position.x, 10.0f);
    EXPECT_FLOAT_EQ(state.m_TargetPosition.z, 10.0f);
    EXPECT_FLOAT_EQ(state.m_Fov, 90.0f);
    first.DeInit();
    EXPECT_EQ(mManager->GetShotByName("Generic"), nullptr);
}

TEST(PluginGenericCamera, DeadZoneRescalesOutsideTheBand) {
    // Outside the band the expected value is (|x| - 0.2) / 0.8 with the sign of x, held within ±1:
    // 0.6 gives 0.4 / 0.8 = 0.5, while 3.0 would give 3.5 and stops at 1.
    const struct {
        float in, out;
    } cases[] = {{0.0f, 0.0f},   {0.2f, 0.0f}, {-0.2f, 0.0f},  {0.6f, 0.5f},
                 {-0.6f, -0.5f}, {1.0f, 1.0f}, {-1.5f, -1.0f}, {3.0f, 1.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(PluginGenericCamera::DeadZone(c.in), c.out) << c.in;
    }
}

TEST_F(CameraPluginTest, TheRailCameraRegistersUnderItsEntityAndMapsTheGuideOntoTheRail) {
    Line("Rail", cVector(0, 5, 0), cVector(100, 5, 0));
    Line("Guide", cVector(0, 0, 10), cVector(10, 0, 10));
    Hybrid* owner = Line("RailCam", cVector(0, 0, 0), cVector(1, 0, 0));

    PluginSeedBrimboRailCamera seed{};
    seed.mFOV = 55.0f;
    seed.mNearClip = 0.5f;
    seed.mFarClip = 800.0f;
    seed.mRailBezier = IdOf("Rail");
    seed.mGuideBezier = IdOf("Guide");
    seed.mForwardWanderLimit = 4.0f;
    seed.mForwardWanderGuide = 2.0f;
    PluginBrimboRailCamera rail;
    // Set before Init, which takes the shot's name from the owning entity.
    rail.mpHybrid = owner;
    rail.Init(&seed);
    EXPECT_EQ(mManager->GetShotByName("RailCam"), &rail);
    EXPECT_FLOAT_EQ(rail.m_State.m_NearClipDistance, 0.5f);
    EXPECT_FLOAT_EQ(rail.m_State.m_FarClipDistance, 800.0f);
    EXPECT_FLOAT_EQ(rail.m_State.m_Fov, 90.0f) << "the plug-in keeps its field of view to itself";
    ASSERT_NE(rail.mpRailBezier, nullptr);
    ASSERT_NE(rail.mpGuideBezier, nullptr);

    // The guide runs along +X at z 10; its wander side is +Z.
    const struct {
        cVector subject;
        cVector expected;
    } cases[] = {
        {cVector(-5, 0, 10), cVector(0, 5, 0)},    // before the start: the rail's start
        {cVector(20, 0, 10), cVector(100, 5, 0)},  // beyond the end: the rail's end
        {cVector(5, 0, 10), cVector(50, 5, 0)},    // halfway, on the line
        {cVector(5, 0, 11), cVector(50, 5, 2)},    // one unit to the side: half the wander limit
        {cVector(5, 0, 20), cVector(50, 5, 4)},    // beyond the guide distance: the full limit
        {cVector(5, 0, 8), cVector(50, 5, 0)},     // the other side counts as on the line
    };
    // At (5, 0, 11) progress is 5 / 10, so x is 50 on the rail; the side distance of 1 over the
    // guide distance of 2, times the limit of 4, gives z 2. At z 20 the ratio of 5 is held to 1,
    // giving 4.
    for (const auto& c : cases) {
        const cVector out = rail.SpecifyGuidePosition(c.subject);
        EXPECT_NEAR(out.x, c.expected.x, 1e-3f) << c.subject.x << "," << c.subject.z;
        EXPECT_NEAR(out.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(out.z, c.expected.z, 1e-3f) << c.subject.x << "," << c.subject.z;
    }
    // With an ordinary ramp this subject, 10 units to the side, would get the full offset of 4;
    // the expected 0 pins down that a distance of 1 is a special case.
    rail.mForwardWanderGuide = 1.0f;
    EXPECT_NEAR(rail.SpecifyGuidePosition(cVector(5, 0, 20)).z, 0.0f, 1e-3f) << "a guide distance of 1 never wanders";

    rail.DeInit();
    EXPECT_EQ(mManager->GetShotByName("RailCam"), nullptr);
}

// The guide resolves, to the owner's own curve, and the rail does not, so one missing path is
// enough to return the subject's position unchanged.
TEST_F(CameraPluginTest, UnresolvedOrForeignPathsLeaveTheSubjectWhereItIs) {
    Hybrid* owner = Line("RailCam", cVector(0, 0, 0), cVector(1, 0, 0));
    PluginSeedBrimboRailCamera seed{};
    seed.mRailBezier = IdOf("Missing");
    seed.mGuideBezier = IdOf("RailCam");
    seed.mForwardWanderGuide = 2.0f;
    PluginBrimboRailCamera rail;
    rail.mpHybrid = owner;
    rail.Init(&seed);
    EXPECT_EQ(rail.mpRailBezier, nullptr);
    const cVector subject(3, 4, 5);
    EXPECT_FLOAT_EQ(rail.SpecifyGuidePosition(subject).y, 4.0f);

    // A pointer that is set but leads to a hybrid of another type must be turned down as well, so
    // a null check alone would not pass here.
    Hybrid* locator = Create("HybridLocator", "NotACurve");
    rail.mpRailBezier = locator;
    EXPECT_FLOAT_EQ(rail.SpecifyGuidePosition(subject).z, 5.0f);
}

}  // namespace
