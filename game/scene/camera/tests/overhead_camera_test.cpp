// The board's overhead shot: the cut to the diagonal camera, the presenter moved under the wipe's cover or
// at once once the shot is current, and a square he already stands on asking for no move.
#include "game/scene/camera/overhead_camera.h"

#include <gtest/gtest.h>

#include "game/scene/board/game_scene_board.h"
#include "game/scene/camera/tests/camera_fixture.h"

namespace {

class OverheadCameraTest : public BoardCameraFixture {
protected:
    void SetUp() override {
        BoardCameraFixture::SetUp();
        gOverheadCamera.Reset();
        gVnGameSceneBoard.TeleportMrVant(0, true);
        for (const char* name : {"Diagonal", "Diagonal43"}) {
            (void)Camera(name, cVector(0.0f, 80.0f, 60.0f, 1.0f));
        }
    }
    void TearDown() override {
        gOverheadCamera.Reset();
        gVnGameSceneBoard.TeleportMrVant(0, true);
        BoardCameraFixture::TearDown();
    }
};

TEST_F(OverheadCameraTest, TheShotCutsToTheDiagonalAndMovesThePresenterUnderItsCover) {
    // No front end here shows the wipe, so its cover comes as soon as the shot begins.
    gVnGameSceneBoard.ChangeToOverheadCamera(true, false, 5);
    EXPECT_TRUE(gOverheadCamera.IsCurrent());
    EXPECT_TRUE(gOverheadCamera.IsMoveRequested());
    const CameraShotState& state = gVNCameraSystem.UpdateShotState();
    EXPECT_FALSE(gOverheadCamera.IsMoveRequested());
    EXPECT_EQ(gVnGameSceneBoard.GetMrVantTile(), 5);
    EXPECT_TRUE(gVNCameraSystem.IsIdle());
    EXPECT_FLOAT_EQ(state.m_Position.y, 80.0f);
    EXPECT_FLOAT_EQ(state.m_Position.z, 60.0f);

    // Current already: a square moves him at once.
    gVnGameSceneBoard.ChangeToOverheadCamera(false, false, 9);
    EXPECT_EQ(gVnGameSceneBoard.GetMrVantTile(), 9);
}

TEST_F(OverheadCameraTest, AMoveWaitsForTheCoverAndHisOwnSquareAsksForNone) {
    gVnGameSceneBoard.ChangeToOverheadCamera(false, false, 0);  // where he stands: no move
    EXPECT_FALSE(gOverheadCamera.IsMoveRequested());
    gOverheadCamera.Reset();

    gVnGameSceneBoard.ChangeToOverheadCamera(false, true, 12);
    EXPECT_TRUE(gOverheadCamera.IsMoveRequested());
    gVnGameSceneBoard.ChangeToOverheadCamera(false, false, 20);  // a move is pending: nothing more
    EXPECT_EQ(gVnGameSceneBoard.GetMrVantTile(), 0);
    (void)gVNCameraSystem.UpdateShotState();
    gVNCameraSystem.ChangeCamera("Diagonal");  // leaving covers the way out: he moves then
    (void)gVNCameraSystem.UpdateShotState();
    EXPECT_EQ(gVnGameSceneBoard.GetMrVantTile(), 12);
    EXPECT_FALSE(gOverheadCamera.IsMoveRequested());
}

TEST_F(OverheadCameraTest, AfterTheFrontEndTookTheCameraTheShotCutsInAgainWithoutAnOutro) {
    gVnGameSceneBoard.ChangeToOverheadCamera(false, false, -1);
    (void)gVNCameraSystem.UpdateShotState();
    ASSERT_TRUE(gOverheadCamera.IsCurrent());

    // A mini-game's front end takes the world camera; the board hears of it through its scene slot.
    gVnGameSceneBoard.LeaveCameraForFrontEnd();
    EXPECT_FALSE(gOverheadCamera.IsCurrent());
    EXPECT_EQ(gVNCameraSystem.Current().pIntroOutroCameraTransition, nullptr);

    // Back on the board: the same transition is entered again, and is not first played out and torn down
    // as the one being left (that would clear the flag it just set).
    gVnGameSceneBoard.ChangeToOverheadCamera(false, false, -1);
    EXPECT_EQ(gVNCameraSystem.Current().pLastIntroOutroCameraTransition, nullptr);
    EXPECT_EQ(gVNCameraSystem.Current().pIntroOutroCameraTransition, &gOverheadCamera.Transition(0));
    const CameraShotState& state = gVNCameraSystem.UpdateShotState();
    EXPECT_TRUE(gOverheadCamera.IsCurrent());
    EXPECT_TRUE(gVNCameraSystem.IsIdle());
    EXPECT_FLOAT_EQ(state.m_Position.y, 80.0f);
}

}  // namespace
