// The scene camera's screens: a repeated request switches once, Classic reacts to screen 1 only, and quick
// play's dice-roll screen cuts to its camera.
#include "game/scene/camera/game_scene_camera.h"

#include <gtest/gtest.h>

#include "game/scene/board/game_scene_board.h"
#include "game/scene/camera/tests/camera_fixture.h"
#include "game/scene/least/zero_time_scene.h"
#include "game/scene/message/scene_camera_zoom.h"

namespace {

// Stands in for the board so that overhead requests can be counted without moving a real camera.
// It keeps a running total of calls and the second flag of the latest one; the first flag and the
// square are dropped, so no test here can check them.
class OverheadLog final : public cVNZeroTimeScene {
public:
    void ChangeToOverheadCamera(bool a, bool b, std::int32_t tile) override {
        (void)a;
        (void)tile;
        ++mCalls;
        mLastB = b;
    }
    int mCalls = 0;
    bool mLastB = false;
};

class SceneCameraTest : public BoardCameraFixture {
protected:
    OverheadLog mBoard;
    // Declared after mBoard because it takes that object's address: members are built in order and
    // destroyed in reverse, so the slot is gone before the log it points at.
    ScopedService<iBoardSceneServices> mSlot{&mBoard};
    Vant::cVNGameSceneCamera mCamera;
};

TEST_F(SceneCameraTest, InitStartsWithNoScreen) {
    // Stale values go in first, so the checks below pass only if Init really resets them.
    mCamera.m_eCurrentScreen = 3;
    mCamera.m_CurrentFOV = 9.0f;
    EXPECT_TRUE(mCamera.Init(Vant::eVNGM_QuickPlay));
    EXPECT_EQ(mCamera.m_eCurrentScreen, Vant::cVNGameSceneCamera::kNoScreen);
    EXPECT_EQ(mCamera.m_eActiveGameMode, Vant::eVNGM_QuickPlay);
    EXPECT_FLOAT_EQ(mCamera.m_CurrentFOV, 0.0f);
    EXPECT_EQ(mCamera.m_pPushedPkg, nullptr);
}

TEST_F(SceneCameraTest, ClassicSwitchesOnScreenOneOnlyAndOnlyOnce) {
    (void)mCamera.Init(Vant::eVNGM_Classic);
    // The counts are running totals. The second 1 repeats the current screen and adds nothing; 2
    // and 4 become current without a call, so the last 1 is a change again and brings the total to
    // 2.
    const struct {
        std::uint32_t screen;
        int overheadCalls;
    } steps[] = {{1, 1}, {1, 1}, {2, 1}, {4, 1}, {1, 2}};
    for (const auto& step : steps) {
        mCamera.SwitchToScreen(step.screen);
        EXPECT_EQ(mCamera.m_eCurrentScreen, step.screen);
        EXPECT_EQ(mBoard.mCalls, step.overheadCalls) << step.screen;
    }
    EXPECT_FALSE(mBoard.mLastB);
}

TEST_F(SceneCameraTest, QuickPlayScreensMoveTheCamera) {
    Camera("DiceRollCam", cVector(55.0f, 40.0f, -55.0f, 1.0f));
    (void)mCamera.Init(Vant::eVNGM_QuickPlay);
    mCamera.SwitchToScreen(Vant::eQPS_DiceRollScreen);
    // The switch only queues the cut; the update on the next line carries it out and leaves the
    // camera system idle.
    EXPECT_FALSE(gVNCameraSystem.IsIdle());
    EXPECT_FLOAT_EQ(gVNCameraSystem.UpdateShotState().m_Position.x, 55.0f);
    EXPECT_TRUE(gVNCameraSystem.IsIdle());
    mCamera.SwitchToScreen(Vant::eQPS_DiceRollScreen);  // already shown: no second cut
    EXPECT_TRUE(gVNCameraSystem.IsIdle());
    mCamera.SwitchToScreen(Vant::eQPS_Podium);
    // The podium goes through the board instead of a named camera. The total is 1, which also
    // shows that the dice-roll screen made no overhead call.
    EXPECT_EQ(mBoard.mCalls, 1);
    EXPECT_TRUE(mBoard.mLastB);
    mCamera.SwitchToScreen(Vant::eQPS_Podium);
    EXPECT_EQ(mBoard.mCalls, 1);
}

TEST_F(SceneCameraTest, TheBoardModuleForwardsItsCameraCalls) {
    Camera("DiceRollCam", cVector(55.0f, 40.0f, -55.0f, 1.0f));
    Camera("BoardCam4", cVector(9.0f, 40.0f, 9.0f, 1.0f));
    // From here the test drives the global board and global camera, not the fixture's mCamera.
    gVnGameSceneBoard.CameraInit(Vant::eVNGM_QuickPlay);
    EXPECT_EQ(Vant::gVNGameSceneCamera.m_eActiveGameMode, Vant::eVNGM_QuickPlay);
    gVnGameSceneBoard.SwitchToScreen(Vant::eQPS_DiceRollScreen);
    EXPECT_EQ(Vant::gVNGameSceneCamera.m_eCurrentScreen, Vant::eQPS_DiceRollScreen);
    EXPECT_FLOAT_EQ(gVNCameraSystem.UpdateShotState().m_Position.x, 55.0f);
    gVnGameSceneBoard.ChangeCamera("BoardCam4", false, 0.0f);
    EXPECT_FLOAT_EQ(gVNCameraSystem.UpdateShotState().m_Position.x, 9.0f);
    gVnGameSceneBoard.CameraSystemDeinit();
    EXPECT_EQ(mManager->GetShotByName(cVNCameraSystem::kShotName), nullptr);
    gVnGameSceneBoard.CameraDeinit();
}

TEST_F(SceneCameraTest, TheMessageBoxReadsTheZoomSetting) {
    // Asserted, not merely expected, because the lines below call through this pointer.
    ASSERT_NE(Vant::gpSceneCameraZoomSetting, nullptr);
    Vant::gVNGameSceneCamera.m_camera_zoomed_in = true;
    EXPECT_EQ(Vant::gpSceneCameraZoomSetting(), 1);
    Vant::gVNGameSceneCamera.m_camera_zoomed_in = false;
    EXPECT_EQ(Vant::gpSceneCameraZoomSetting(), 0);
}

}  // namespace
