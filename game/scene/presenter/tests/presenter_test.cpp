// The presenter: his first animation for each kind of move, walking and running to the square, the way
// out of a corner, his standing pose, the camera path he lays, and moves with nothing to animate them.
#include "game/scene/game_scene_mr_vant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/plugins/rfw/plugin_render.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/presenter/tests/presenter_fixture.h"
#include "tools/formats/entity_writer.h"

namespace Vant {
namespace {

class PresenterTest : public PresenterFixture {};

// Each kind of move starts with its state's clip, but for the step onto a corner from the square before it:
// it shares its state with the turn off a corner, yet crosses to the corner where that turns on the spot.
TEST_F(PresenterTest, TheFirstAnimationFollowsTheKindOfMove) {
    const struct {
        std::int32_t from, to;
        EMrVantState first;
        const char* clip;
        float speed;
    } cases[] = {
        {19, 21, MR_VANT_TURN_90, "turn_90", 0.0f},
        {20, 21, MR_VANT_TURN_45, "turn_45", 0.0f},
        {19, 20, MR_VANT_TURN_45, "turn_45_into_corner", 0.0f},
        {39, 0, MR_VANT_TURN_45, "turn_45_into_corner", 0.0f},
        {18, 20, MR_VANT_MOVE_TWO_TILES_CORNER, "walk_1sq_45", 0.0f},
        {17, 20, MR_VANT_MOVE_THREE_TILES_CORNER, "walk_2sq_45", 0.0f},
        {5, 6, MR_VANT_MOVE_ONE_TILE, "walk_1sq", 0.0f},
        {5, 7, MR_VANT_MOVE_TWO_TILES, "walk_2sq", 0.0f},
        {1, 4, MR_VANT_TURN_INTO_WALK, "into_walk", 0.35f},
        {1, 5, MR_VANT_TURN_INTO_WALK, "into_walk", 0.35f},
        {1, 6, MR_VANT_TURN_INTO_RUN, "into_run", 0.5f},
        {12, 17, MR_VANT_TURN_INTO_RUN_180, "into_run_180", 0.5f},  // his facing across the way: a half turn first
        {21, 26, MR_VANT_TURN_INTO_RUN_270, "into_walk_180", 0.5f},  // facing away from the way
    };
    for (const auto& c : cases) {
        StandOn(c.from);
        mPresenter.mSpeed = 0.0f;
        mPresenter.StartMove(c.to, false);
        EXPECT_FALSE(mPresenter.ReachedTarget());
        Step();
        EXPECT_EQ(mPresenter.mState, c.first) << c.from << " to " << c.to;
        EXPECT_EQ(mAnimation.mStarted.back(), c.clip) << c.from << " to " << c.to;
        EXPECT_FLOAT_EQ(mPresenter.mSpeed, c.speed) << c.from << " to " << c.to;
        EXPECT_EQ(mPresenter.GetCurrentTile(), c.to % 40);
    }
    // A character without the step onto a corner plays the state's own clip for it.
    mAnimation.mUnknown.insert("turn_45_into_corner");
    StandOn(19);
    mPresenter.StartMove(20, false);
    Step();
    EXPECT_EQ(mPresenter.mState, MR_VANT_TURN_45);
    EXPECT_EQ(mAnimation.mStarted.back(), "turn_45");
}

TEST_F(PresenterTest, LeavingACornerStepsOutFirstThenMovesOn) {
    StandOn(10);
    mPresenter.StartMove(13, false);
    EXPECT_EQ(mPresenter.GetCurrentTile(), 11);
    EXPECT_EQ(mPresenter.mWantGotoTile, 13);
    Step();
    EXPECT_EQ(mPresenter.mState, MR_VANT_MOVE_OUTOF_CORNER);
    Step();  // the step out completes and the move goes on from 11
    Step();
    EXPECT_EQ(mPresenter.mState, MR_VANT_MOVE_TWO_TILES);
    EXPECT_EQ(mPresenter.mWantGotoTile, -1);
    for (int i = 0; i < 4 && !mPresenter.ReachedTarget(); ++i) {
        Step();
    }
    EXPECT_TRUE(mPresenter.ReachedTarget());
    EXPECT_EQ(mPresenter.GetCurrentTile(), 13);
}

TEST_F(PresenterTest, FourSquaresWalkAndFiveRunToTheSquare) {
    const struct {
        std::int32_t to;
        EMrVantState moving;
        float speed;
        float slowedWithin;
    } cases[] = {{5, MR_VANT_WALK, 0.35f, 0.0f}, {6, MR_VANT_RUN, 0.5f, 5.0f}};
    // The stop out of a run is long enough to cover the last stretch.
    mAnimation.mLengths["outof_run"] = 40;
    mAnimation.mLengths["outof_run_straight"] = 40;
    for (const auto& c : cases) {
        StandOn(1);
        mPresenter.StartMove(c.to, false);
        Step();  // into the walk or run
        Step();  // its clip ends
        Step();
        ASSERT_EQ(mPresenter.mState, c.moving) << c.to;
        float before = mPresenter.DistanceFromTarget();
        Step();
        EXPECT_NEAR(before - mPresenter.DistanceFromTarget(), c.speed, 1e-4f) << c.to;
        int steps = 0;
        while (mPresenter.mState == c.moving && steps++ < 500) {
            before = mPresenter.DistanceFromTarget();
            Step();
        }
        EXPECT_NE(mPresenter.mState, c.moving) << c.to;
        if (c.slowedWithin > 0.0f) {
            EXPECT_LT(before, c.slowedWithin + 0.5f) << c.to;
            EXPECT_FLOAT_EQ(mPresenter.mSpeed, 0.35f) << c.to;
        }
        for (int i = 0; i < 200 && !mPresenter.ReachedTarget(); ++i) {
            Step();
        }
        EXPECT_TRUE(mPresenter.ReachedTarget()) << c.to;
        EXPECT_LT(mPresenter.DistanceFromTarget(), 0.31f) << c.to;
    }
}

TEST_F(PresenterTest, ALapOfHonourKeepsRunningPastTheStoppingDistance) {
    StandOn(1);
    mPresenter.mLapOfHonour = true;
    mPresenter.StartMove(8, false);
    for (int i = 0; i < 200; ++i) {
        Step();
    }
    EXPECT_EQ(mPresenter.mState, MR_VANT_RUN);
    EXPECT_FALSE(mPresenter.ReachedTarget());
}

// His piece stands in the token slots of the square he is on, inside the board, and the board's own squares
// give him his place on them.
TEST_F(PresenterTest, HisPieceJoinsTheSlotsOfHisSquare) {
    StandOn(7);
    const cVNGameSceneTile& seven = *gVnGameSceneBoard.GetSceneTile(7);
    ASSERT_EQ(seven.GetNumTokens(), 1u);
    EXPECT_TRUE(seven.GetHeadToken()->mInsideBoard);
    mPresenter.StartMove(9, false);
    EXPECT_EQ(seven.GetNumTokens(), 0u);
    EXPECT_EQ(gVnGameSceneBoard.GetSceneTile(9)->GetNumTokens(), 1u);
    mPresenter.Init();  // a new game leaves no piece behind, and starts him on go
    EXPECT_EQ(gVnGameSceneBoard.GetSceneTile(9)->GetNumTokens(), 0u);
    EXPECT_EQ(mPresenter.GetCurrentTile(), 0);
    mPresenter.SetupCamera(2);
    EXPECT_EQ(mPresenter.GetCameraPath().mPositions.GetNumNodes(), 3) << "a path from go, not from the last square";

    Vant::gpMrVantSquare = nullptr;
    const Vant::sMrVantSquare square = Vant::GetMrVantSquare(3);
    const cVector offset = gVnGameSceneBoard.GetSceneTile(3)->GetMrVantOffset(false);
    EXPECT_EQ(square.offset.x, offset.x);
    EXPECT_EQ(square.offset.z, offset.z);
    EXPECT_NE(offset.z, 0.0f);
}

TEST_F(PresenterTest, AMoveToHisOwnSquareEndsAtOnce) {
    StandOn(7);
    mPresenter.StartMove(7, false);
    EXPECT_TRUE(mPresenter.ReachedTarget());
    Step();
    EXPECT_EQ(mPresenter.mState, MR_VANT_IDLE);
}

TEST_F(PresenterTest, AMoveAskedForWhileRestingWaitsForHimToGetUp) {
    StandOn(2);
    mPresenter.mState = MR_VANT_INTO_REST;  // on his way to rest
    mPresenter.mCanMoveNow = false;
    mPresenter.StartMove(4, false);
    EXPECT_EQ(mPresenter.mWantGotoTile, 4);
    EXPECT_EQ(mPresenter.GetCurrentTile(), 2);
    int steps = 0;
    while (mPresenter.GetCurrentTile() != 4 && steps++ < 50) {
        Step();
    }
    EXPECT_EQ(mPresenter.GetCurrentTile(), 4);
    EXPECT_NE(std::find(mAnimation.mStarted.begin(), mAnimation.mStarted.end(), "outof_rest_idle"),
              mAnimation.mStarted.end());
}

TEST_F(PresenterTest, HeStandsRaisedOnASquareAndDiagonallyOnACorner) {
    const cMatrix side = mPresenter.GetMrVantPositionFromIndex(5);
    EXPECT_FLOAT_EQ(side.wa.x, 0.0f);
    EXPECT_FLOAT_EQ(side.wa.y, 0.6f);
    EXPECT_FLOAT_EQ(side.wa.z, 50.0f);
    EXPECT_NEAR(side.za.x, -1.0f, 1e-5f);  // turned a quarter from the square

    const cMatrix corner = mPresenter.GetMrVantPositionFromIndex(10);
    const cMatrix next = mPresenter.GetMrVantPositionFromIndex(11);
    EXPECT_FLOAT_EQ(corner.wa.x, next.wa.x);
    EXPECT_FLOAT_EQ(corner.wa.z, next.wa.z);
    EXPECT_NEAR(std::abs(corner.za.x), std::abs(corner.za.z), 1e-5f);
    EXPECT_NEAR(corner.za.y, 0.0f, 1e-5f);
}

TEST_F(PresenterTest, TheCameraPathPassesTheSquaresOnTheWay) {
    const struct {
        std::int32_t from, to;
        std::vector<std::int32_t> cameras;
        float blend;
    } cases[] = {
        {35, 3, {3}, 2.5f},
        {1, 5, {1, 2, 3, 4, 5}, 1.25f},
        {8, 12, {8, 9, 11, 12}, 1.25f},
        {10, 12, {10, 11, 12}, 0.625f},
        {38, 0, {38, 39, 0}, 0.625f},
    };
    for (const auto& c : cases) {
        mPresenter.mToken.mCurrentTile = c.from;
        mPresenter.SetupCamera(c.to);
        cVNCustomCameraPath& path = mPresenter.GetCameraPath();
        EXPECT_FLOAT_EQ(path.mBlendTime, c.blend) << c.from << " to " << c.to;
        ASSERT_EQ(path.mPositions.GetNumNodes(), static_cast<std::int32_t>(c.cameras.size())) << c.from;
        for (std::size_t i = 0; i < c.cameras.size(); ++i) {
            const cVNCameraPlugin* camera = FindBoardCamera(("BoardCam" + std::to_string(c.cameras[i])).c_str());
            EXPECT_FLOAT_EQ(path.mPositions.GetNode(static_cast<std::int32_t>(i)).m_Position.x,
                            camera->m_OriginalPos.wa.x)
                << c.from << " node " << i;
        }
        EXPECT_EQ(gVNCameraSystem.Current().pIntroOutroCameraTransition, &path);
    }
}

TEST_F(PresenterTest, WithNothingToAnimateAMoveStillEndsOnTheSquare) {
    for (const bool withEntity : {true, false}) {
        StandOn(2);
        mPresenter.mpAnimation = nullptr;
        if (!withEntity) {
            gHybridManager.HybridDestroy(mEntity);
        }
        mPresenter.StartMove(9, true);
        EXPECT_TRUE(mPresenter.ReachedTarget()) << withEntity;
        EXPECT_EQ(mPresenter.GetCurrentTile(), 9);
        EXPECT_FLOAT_EQ(mPresenter.mTransform.wa.x, -40.0f);
        if (withEntity) {
            EXPECT_FLOAT_EQ(mEntity->mPosition.wa.x, -40.0f);
            EXPECT_FALSE(mEntity->IsOff());
        }
        mPresenter.mpAnimation = &mAnimation;
    }
}

TEST_F(PresenterTest, RegisteringHidesHimUntilHeIsPlaced) {
    EXPECT_TRUE(mEntity->IsOff());
    StandOn(4);
    EXPECT_FALSE(mEntity->IsOff());
    EXPECT_FLOAT_EQ(mEntity->mPosition.wa.x, 10.0f);
    EXPECT_GT(mAnimation.mCuts, 0);
}

// The demo disc's presenter is an animated entity: a skin and an animate plug-in, which the presenter binds.
TEST_F(PresenterTest, TheDemoDiscPresenterIsAnimatedByHisPlugin) {
    gHybridManager.HybridDestroy(mEntity);
    std::ifstream file("data/demo/board_presenter.txt", std::ios::binary);
    ASSERT_TRUE(file) << "run from the repository root";
    std::ostringstream text;
    text << file.rdbuf();
    Tools::EntitySource source;
    std::string error;
    ASSERT_TRUE(Tools::ParseEntitySource(text.str(), source, error)) << error;
    std::vector<std::uint8_t> asset = Tools::WriteEntityAsset(source);
    ASSERT_NE(HybridLoader_HybridCreate(asset.data(), static_cast<std::uint32_t>(asset.size()), "Vantor_MrVant.Entity"),
              0);
    gHybridManager.LinkDeferredHybrids();
    mPresenter.Init();
    mPresenter.Register();
    Hybrid* entity = mPresenter.GetEntity();
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(entity->IsOff());
    EXPECT_NE(mPresenter.mpAnimation, nullptr) << "his animate plug-in drives him";
    EXPECT_NE(gHybridManager.GetpPlugin(entity, PluginRenderSkinned::kEnum), nullptr);
}

}  // namespace
}  // namespace Vant
