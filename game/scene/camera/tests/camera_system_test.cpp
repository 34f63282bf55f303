// The board camera system: cuts, retargeting outros, paths through camera entities, orbits, the stack, and
// its place as the director's shot in the main view.
#include "game/scene/camera/camera_system.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/scene/actions/action.h"
#include "game/scene/camera/tests/camera_fixture.h"
#include "game/scene/entities/board_entities.h"

namespace {

using Info = cVNCameraSystem::CameraInfo;

// A transition whose outro lasts a given time and which counts its calls.
class Scripted final : public iVNCameraTransiiton {
public:
    explicit Scripted(float outro = 0.0f) : mOutro(outro) {}
    bool Intro(CameraShotState& state, float) override {
        ++mIntros;
        state.m_Fov = 33.0f;
        return true;
    }
    // Seconds are counted from the start of the outro, so the default length of 0 ends it on its
    // first call.
    bool Outro(CameraShotState&, float seconds) override { return seconds >= mOutro; }
    void Init(CameraShotState&) override { ++mInits; }
    void Deinit(CameraShotState&) override { ++mDeinits; }

    float mOutro;
    int mIntros = 0;
    int mInits = 0;
    int mDeinits = 0;
};

class CameraSystemTest : public BoardCameraFixture {};

TEST_F(CameraSystemTest, ACutFinishesInTheFrameItStartsAndFramesTheEntity) {
    Camera("BoardCam7", cVector(4.0f, 9.0f, -2.0f, 1.0f), 55.0f, 0.25f, 900.0f);
    gVNCameraSystem.ChangeCamera("BoardCam7");
    // The change is only noted so far; the cut itself happens in UpdateShotState, so a wait on the
    // camera still holds.
    EXPECT_FALSE(cVNAction::CameraWaitCallback());
    const CameraShotState& state = gVNCameraSystem.UpdateShotState();
    // Set for the one update that cuts, so the view is not blended from the old place to the new;
    // the next update clears it again.
    EXPECT_TRUE(gVNCameraSystem.m_SkipRenderInterpolation);
    EXPECT_TRUE(cVNAction::CameraWaitCallback());
    EXPECT_FLOAT_EQ(state.m_Position.x, 4.0f);
    EXPECT_FLOAT_EQ(state.m_Position.y, 9.0f);
    EXPECT_FLOAT_EQ(state.m_TargetPosition.z, -3.0f);  // one unit down the entity's -z
    EXPECT_FLOAT_EQ(state.m_Fov, 55.0f);
    EXPECT_FLOAT_EQ(state.m_NearClipDistance, 0.25f);
    EXPECT_FLOAT_EQ(state.m_FarClipDistance, 900.0f);
    (void)gVNCameraSystem.UpdateShotState();
    EXPECT_FALSE(gVNCameraSystem.m_SkipRenderInterpolation);
}

// A cut without a camera must still finish, or whatever waits for the camera would wait for good.
// The shot stays where BoardCam1 left it, at z 3.
TEST_F(CameraSystemTest, ACutToAMissingCameraFinishesAndKeepsTheShot) {
    Camera("BoardCam1", cVector(1.0f, 2.0f, 3.0f, 1.0f));
    gVNCameraSystem.ChangeCamera("BoardCam1");
    (void)gVNCameraSystem.UpdateShotState();
    gVNCameraSystem.ChangeCamera("NoSuchCamera");
    const CameraShotState& state = gVNCameraSystem.UpdateShotState();
    EXPECT_TRUE(gVNCameraSystem.IsIdle());
    EXPECT_FLOAT_EQ(state.m_Position.z, 3.0f);
}

// The second change comes while slow is still on its way out, so it replaces first as the next
// transition and leaves slow's outro running. First is never started; at 1.0 s one update ends the
// outro, calls Deinit on slow, and Init and Intro on second.
TEST_F(CameraSystemTest, AChangeDuringAnOutroOnlyRetargets) {
    Scripted slow(1.0f);
    gVNCameraSystem.ChangeCamera(&slow);
    (void)gVNCameraSystem.UpdateShotState();
    ASSERT_TRUE(gVNCameraSystem.IsIdle());

    Scripted first;
    Scripted second;
    gVNCameraSystem.ChangeCamera(&first);
    (void)gVNCameraSystem.UpdateShotState();  // slow's outro still runs
    EXPECT_EQ(gVNCameraSystem.Current().state, Info::OUTRO);
    gVNCameraSystem.ChangeCamera(&second);
    EXPECT_EQ(gVNCameraSystem.Current().pLastIntroOutroCameraTransition, &slow);
    Seconds(0.5f);
    (void)gVNCameraSystem.UpdateShotState();
    EXPECT_EQ(gVNCameraSystem.Current().state, Info::OUTRO);
    Seconds(1.0f);
    (void)gVNCameraSystem.UpdateShotState();
    EXPECT_TRUE(gVNCameraSystem.IsIdle());
    EXPECT_EQ(slow.mDeinits, 1);
    EXPECT_EQ(first.mInits + first.mIntros, 0);
    EXPECT_EQ(second.mInits, 1);
    EXPECT_EQ(second.mIntros, 1);
}

TEST_F(CameraSystemTest, AThreeNodePathReportsEachNodeOnEntryAndEndsOnTime) {
    Camera("BoardCam1", cVector(0.0f, 10.0f, 0.0f, 1.0f), 50.0f);
    Camera("BoardCam2", cVector(10.0f, 10.0f, 0.0f, 1.0f), 50.0f);
    Camera("BoardCam3", cVector(20.0f, 10.0f, 0.0f, 1.0f), 70.0f, 1.0f, 300.0f);
    cVNCustomCameraPath path;
    path.Clear();
    for (const char* name : {"BoardCam1", "NoSuchCamera", "BoardCam2", "BoardCam3"}) {
        path.AddCamera(name);
    }
    // The missing camera adds no node, so four names make three nodes, 10 units apart.
    ASSERT_EQ(path.mPositions.GetNumNodes(), 3);
    path.mBlendTime = 3.0f;
    std::vector<std::pair<float, std::int32_t>> reports;
    float now = 0.0f;
    // The call-back is a plain function pointer and its lambda cannot capture, so what it needs
    // travels through the user pointer.
    struct Log {
        std::vector<std::pair<float, std::int32_t>>* reports;
        float* now;
        cVNCustomCameraPath* path;
    } log{&reports, &now, &path};
    path.AddProcessCallback(
        [](void* user) {
            auto* l = static_cast<Log*>(user);
            l->reports->emplace_back(*l->now, l->path->mCurrentProcessedPoint);
        },
        &log);

    gVNCameraSystem.ChangeCamera(&path);
    // Two equal stretches over 3 s put the middle node at 1.5 s, so 1.4 and 1.6 fall on either
    // side of it.
    for (const float t : {0.0f, 0.5f, 1.4f, 1.6f, 2.9f}) {
        now = t;
        Seconds(t);
        (void)gVNCameraSystem.UpdateShotState();
        EXPECT_FALSE(gVNCameraSystem.IsIdle()) << t;
    }
    now = 3.0f;
    Seconds(3.0f);
    const CameraShotState& state = gVNCameraSystem.UpdateShotState();
    EXPECT_TRUE(gVNCameraSystem.IsIdle());
    // One report for each entry, not for each update: 0.5, 1.4 and 2.9 add none. At the end the
    // point is 3, one past the last node index of 2.
    const std::vector<std::pair<float, std::int32_t>> expected = {{0.0f, 0}, {1.6f, 1}, {3.0f, 3}};
    EXPECT_EQ(reports, expected);
    EXPECT_FLOAT_EQ(state.m_Position.x, 20.0f);
    EXPECT_FLOAT_EQ(state.m_Fov, 70.0f);  // the lens of the last camera added
    EXPECT_FLOAT_EQ(state.m_FarClipDistance, 300.0f);
    EXPECT_FALSE(state.m_UseViewMatrix);
}

TEST_F(CameraSystemTest, AnOrbitTurnsUntilToldToStop) {
    Camera("FlyByCamera", cVector(0.0f, 0.0f, 0.0f, 1.0f), 45.0f);
    cVNOrbitCamera orbit;
    cVNOrbitCamera::StartingData data;
    // Four seconds a turn: after 1 s the offset (10, 5, 0) has gone a quarter of the way round, to
    // x 0 and z 10 or -10, with y still 5. The test accepts either direction.
    data.orbitTime = 4.0f;
    data.offset = cVector(10.0f, 5.0f, 0.0f, 0.0f);
    data.target = VectorZero;
    data.origin.BuildIdentity();
    orbit.Build("FlyByCamera", data);
    gVNCameraSystem.ChangeCamera(&orbit);
    (void)gVNCameraSystem.UpdateShotState();
    // At 60 s the orbit has made fifteen full turns and still is not over: time alone does not end
    // it.
    for (const float t : {1.0f, 2.0f, 60.0f}) {
        Seconds(t);
        const CameraShotState& state = gVNCameraSystem.UpdateShotState();
        EXPECT_FALSE(cVNAction::CameraWaitCallback()) << t;
        if (t == 1.0f) {  // a quarter turn about Y
            EXPECT_NEAR(state.m_Position.x, 0.0f, 1e-4f);
            EXPECT_NEAR(std::abs(state.m_Position.z), 10.0f, 1e-4f);
            EXPECT_FLOAT_EQ(state.m_Position.y, 5.0f);
            EXPECT_FLOAT_EQ(state.m_Fov, 45.0f);
        }
    }
    // The flag is seen at the next update, so one more is needed before the wait is over.
    orbit.mStop = true;
    (void)gVNCameraSystem.UpdateShotState();
    EXPECT_TRUE(cVNAction::CameraWaitCallback());
}

// The change fills entry 0 and three pushes take the position to 3. A fourth push answers false
// and leaves the position alone, and a pop at entry 0 does nothing, so the board keeps a shot.
TEST_F(CameraSystemTest, PushesAndPopsKeepTheEntryBelowAndStopAtFourEntries) {
    Camera("GUICam", cVector(0.0f, 3.0f, 0.0f, 1.0f));
    Camera("BoardCam0", cVector(7.0f, 3.0f, 0.0f, 1.0f));
    gVNCameraSystem.ChangeCamera("BoardCam0");
    (void)gVNCameraSystem.UpdateShotState();
    ASSERT_TRUE(gVNCameraSystem.PushCamera("GUICam"));
    EXPECT_EQ(gVNCameraSystem.mCameraShotStateStackPosition, 1u);
    EXPECT_FLOAT_EQ(gVNCameraSystem.UpdateShotState().m_Position.x, 0.0f);
    EXPECT_TRUE(gVNCameraSystem.PushCamera("GUICam"));
    EXPECT_TRUE(gVNCameraSystem.PushCamera("GUICam"));
    EXPECT_FALSE(gVNCameraSystem.PushCamera("GUICam"));  // no fifth entry
    EXPECT_EQ(gVNCameraSystem.mCameraShotStateStackPosition, 3u);
    for (int i = 0; i < 3; ++i) {
        // An update follows each pop so the camera system can finish leaving the entry before the
        // next one.
        gVNCameraSystem.PopCamera();
        (void)gVNCameraSystem.UpdateShotState();
    }
    EXPECT_EQ(gVNCameraSystem.mCameraShotStateStackPosition, 0u);
    EXPECT_FLOAT_EQ(gVNCameraSystem.UpdateShotState().m_Position.x, 7.0f);
    gVNCameraSystem.PopCamera();  // entry 0 stays
    (void)gVNCameraSystem.UpdateShotState();
    EXPECT_EQ(gVNCameraSystem.mCameraShotStateStackPosition, 0u);
}

TEST_F(CameraSystemTest, TheFirstChangeMakesItTheDirectorsShotInTheMainView) {
    Camera("Diagonal", cVector(30.0f, 40.0f, 30.0f, 1.0f));
    EXPECT_EQ(mManager->GetShotByName(cVNCameraSystem::kShotName), nullptr);
    cMatrix matrix;
    EXPECT_FALSE(gpBoardCameraMatrix(matrix));
    gVNCameraSystem.ChangeCamera("Diagonal");
    // Asked twice to show that the system joins the active shots once: the count stays at 2.
    gVNCameraSystem.ChangeCamera("Diagonal");
    EXPECT_EQ(mManager->GetNumActiveShots(), 2);  // the camera entity's own shot and the system, once
    EXPECT_EQ(mManager->GetDirector()->GetCurrentShot(), &gVNCameraSystem);
    mManager->Process(false);
    EXPECT_FLOAT_EQ(mManager->GetViewMatrix().wa.x, 30.0f);
    EXPECT_FLOAT_EQ(mManager->GetViewMatrix().wa.y, 40.0f);
    ASSERT_TRUE(gpBoardCameraMatrix(matrix));
    EXPECT_FLOAT_EQ(matrix.wa.z, 30.0f);

    // TearDown calls Deinit again, so it must bear a second call with its shot already gone.
    gVNCameraSystem.Deinit();
    EXPECT_EQ(mManager->GetShotByName(cVNCameraSystem::kShotName), nullptr);
    EXPECT_EQ(mManager->GetDirector()->GetCurrentShot(), nullptr);
}

// Stores a matrix and reads it back with m_UseViewMatrix off and on. A turn about Y has no roll,
// so even a form that holds just a position and a target can give it back.
TEST_F(CameraSystemTest, TheEntryMatrixRoundTripsThroughBothForms) {
    cMatrix m;
    m.BuildRotateY(0.5f);
    m.wa = cVector(1.0f, 2.0f, 3.0f, 1.0f);
    for (const bool useView : {false, true}) {
        Info entry;
        entry.shotState.m_UseViewMatrix = useView;
        entry.SetMatrix(m);
        const cMatrix back = entry.GetMatrix();
        EXPECT_NEAR(back.za.x, m.za.x, 1e-5f) << useView;
        EXPECT_NEAR(back.za.z, m.za.z, 1e-5f) << useView;
        EXPECT_NEAR(back.wa.y, 2.0f, 1e-5f) << useView;
    }
}

// Half of a 1 radian turn must be a true 0.5 radian turn, with xa.x = cos 0.5, about 0.878.
// Blending the matrix elements in a line would give (1 + 0.540) / 2 = 0.770 and fail.
TEST(CameraMatrixLerpTest, BlendsRotationOnTheSphereAndPositionInALine) {
    cMatrix a;
    a.BuildIdentity();
    cMatrix b;
    b.BuildRotateY(1.0f);
    b.wa = cVector(4.0f, 0.0f, -8.0f, 1.0f);
    const cMatrix half = CameraMatrixLerp(a, b, 0.5f);
    cMatrix expected;
    expected.BuildRotateY(0.5f);
    EXPECT_NEAR(half.xa.x, expected.xa.x, 1e-5f);
    EXPECT_NEAR(std::abs(half.za.x), std::abs(expected.za.x), 1e-5f);
    EXPECT_FLOAT_EQ(half.wa.x, 2.0f);
    EXPECT_FLOAT_EQ(half.wa.z, -4.0f);
    EXPECT_FLOAT_EQ(half.wa.w, 1.0f);
}

// No animation of this name is loaded, so Build leaves the player without one and IsBuilt, which
// tests for it, stays false.
TEST_F(CameraSystemTest, AnUnloadedAnimationLeavesThePathUnbuilt) {
    cVNAnimatedCameraPath path;
    path.Build("Vant_cam_3.anim", cVNAnimatedCameraPath::StartingData{});
    EXPECT_FALSE(path.IsBuilt());
}

}  // namespace
