#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "frontend/screens/accounts/accounts_screen.h"
#include "frontend/screens/accounts/first_accounts.h"
#include "frontend/screens/hud/prop_info.h"
#include "game/rules/services/accounts_records.h"
#include "game/scene/selection/tests/board_fixture.h"
#include "game/scene/selection/tile_selection.h"
#include "tools/formats/board_level.h"

namespace selection_test {
namespace {

using Tiles = cVNGameSceneTileSelection;

class TileSelectionTest : public BoardSelectionTest {
protected:
    void SetUp() override {
        BoardSelectionTest::SetUp();
        (void)mTiles.Init();
    }
    void TearDown() override {
        mTiles.Disable();
        cFeAccounts::smAccountsData = cAccountsData{};
        BoardSelectionTest::TearDown();
    }
    // A choice of squares by board position.
    Vant::sPropertyChoiceInfo Choice(std::vector<std::int32_t> squares) {
        mChoice.clear();
        for (const std::int32_t s : squares) {
            mChoice.push_back(mBoard->state.GetTile(s));
        }
        Vant::sPropertyChoiceInfo info;
        info.m_NumProperties = static_cast<std::int32_t>(mChoice.size());
        info.m_ppProperties = mChoice.data();
        return info;
    }
    void Pass() {
        mTiles.Update(Now());
        mTiles.Render(mScene, Now());
    }

    Tiles mTiles;
    std::vector<cVNTile*> mChoice;
};

TEST_F(TileSelectionTest, TheChoiceDecidesWhichSquaresAreListedDimmedAndRumble) {
    // No choice: every site-kind square; with selection off nothing at all.
    mTiles.Enable(&mPlayer, nullptr, true, false);
    EXPECT_EQ(mTiles.GetTileList().size, 0);
    for (std::int32_t i = 0; i < 40; ++i) {
        EXPECT_TRUE(mTiles.IsDarkened(i)) << i;
    }
    PointAtSquare(1);
    Pass();
    EXPECT_EQ(mTiles.GetFinalSelectedTileIndex(), -1);
    mTiles.Disable();

    mTiles.Enable(&mPlayer, nullptr, false, false);
    EXPECT_FALSE(mTiles.IsDarkened(1));
    EXPECT_TRUE(mTiles.IsDarkened(5));  // a station
    mTiles.Disable();

    // Listing all: the others are listed, dimmed and quiet.
    const Vant::sPropertyChoiceInfo choice = Choice({6, 1});
    mTiles.Enable(&mPlayer, &choice, false, true);
    EXPECT_EQ(mTiles.GetTileList().size, 40);
    EXPECT_EQ(gVNGameSceneRegionSelection.Regions().size(), 40u);
    EXPECT_TRUE(gVNGameSceneRegionSelection.Regions()[1].rumbleOver);
    EXPECT_FALSE(gVNGameSceneRegionSelection.Regions()[3].rumbleOver);
    EXPECT_TRUE(mTiles.IsDarkened(3));
    EXPECT_FALSE(mTiles.IsDarkened(6));
    PointAtSquare(3);
    Pass();
    EXPECT_EQ(mTiles.GetFinalSelectedTileIndex(), -1);  // pointed at, not pickable
    PointAtSquare(6);
    Pass();
    EXPECT_EQ(mTiles.GetFinalSelectedTileIndex(), 6);
    mTiles.Disable();

    // Only the choices, in their order.
    mTiles.Enable(&mPlayer, &choice, false, false);
    ASSERT_EQ(mTiles.GetTileList().size, 2);
    EXPECT_EQ(mTiles.GetTileList().data[0].pTile->GetIndex(), 6);
    EXPECT_EQ(mTiles.GetTileList().data[1].pTile->GetIndex(), 1);
}

TEST_F(TileSelectionTest, TheDimmingFadesInAndOutOverPointEightSeconds) {
    SetClock(0.0f);
    mTiles.Enable(&mPlayer, nullptr, false, false);
    SetClock(0.4f);
    Pass();
    EXPECT_NEAR(mTiles.GetFade().CurrentLevel, 0.5f, 1e-3f);
    SetClock(0.9f);
    Pass();
    EXPECT_EQ(mTiles.GetFade().state, Tiles::FadeEffect::FE_ON);
    EXPECT_FLOAT_EQ(mTiles.GetFade().CurrentLevel, 1.0f);
    // Full strength: dimmed 128 x 0.4, brightened 128 x 0.2, three times that for a player's properties.
    EXPECT_EQ(Tiles::QuadColourByte(1.0f, true, false), 51u);
    EXPECT_EQ(Tiles::QuadColourByte(1.0f, false, false), 25u);
    EXPECT_EQ(Tiles::QuadColourByte(1.0f, false, true), 76u);
    EXPECT_EQ(Tiles::QuadColourByte(0.0f, true, false), 128u);

    mTiles.EnableFadeOut();
    EXPECT_EQ(mTiles.GetState(), Tiles::FADEOUT);
    SetClock(1.3f);
    Pass();
    EXPECT_FALSE(mTiles.HasFinishedFadeOut());
    SetClock(1.8f);
    Pass();
    EXPECT_TRUE(mTiles.HasFinishedFadeOut());
}

TEST_F(TileSelectionTest, ThePropertyCardFollowsThePointerAtZoomLevelZeroAndHidesLater) {
    SetClock(0.0f);
    mTiles.Enable(&mPlayer, nullptr, false, false);
    PointAtSquare(0);  // Go: no card
    Pass();
    EXPECT_EQ(LastCardCommand(), cFePropInfo::EQC_None);
    PointAtSquare(1);
    Pass();
    ASSERT_EQ(LastCardCommand(), cFePropInfo::EQC_Show);
    EXPECT_EQ(cFePropInfo::m_sQueue[cFePropInfo::m_sNumQueueCmds - 1].m_PropIdx, 1);
    cFePropInfo::m_sNumQueueCmds = 0;

    // Off every square: hidden 1.5 s later, the camera's moves not counting.
    PointAtNothing();
    Pass();
    EXPECT_TRUE(mTiles.IsCardDelayRunning());
    gVNCameraSystem.Current().state = cVNCameraSystem::CameraInfo::INTRO;
    SetClock(3.0f);
    Pass();
    EXPECT_EQ(LastCardCommand(), cFePropInfo::EQC_None);
    gVNCameraSystem.Current().state = cVNCameraSystem::CameraInfo::IDLE;
    SetClock(4.0f);
    Pass();
    EXPECT_EQ(LastCardCommand(), cFePropInfo::EQC_None);
    SetClock(4.6f);
    Pass();
    EXPECT_EQ(LastCardCommand(), cFePropInfo::EQC_Hide);
    cFePropInfo::m_sNumQueueCmds = 0;

    // Back on a square in time: no hiding. Held: no hiding either.
    PointAtNothing();
    SetClock(5.0f);
    Pass();
    PointAtSquare(3);
    SetClock(5.5f);
    Pass();
    EXPECT_FALSE(mTiles.IsCardDelayRunning());
    cFePropInfo::m_sNumQueueCmds = 0;
    mTiles.mbHoldPropInfo = true;
    PointAtNothing();
    Pass();
    SetClock(9.0f);
    Pass();
    EXPECT_EQ(LastCardCommand(), cFePropInfo::EQC_None);
}

TEST_F(TileSelectionTest, TradingModeHidesTheCardAfterOneSecond) {
    cFeAccounts::smAccountsData.mbTradingMode = true;
    SetClock(0.0f);
    mTiles.Enable(&mPlayer, nullptr, false, false);
    PointAtSquare(1);
    Pass();
    cFePropInfo::m_sNumQueueCmds = 0;
    PointAtNothing();
    Pass();
    SetClock(1.1f);
    Pass();
    EXPECT_EQ(LastCardCommand(), cFePropInfo::EQC_Hide);
}

TEST_F(TileSelectionTest, ZoomedInNoCardComesUpAndASecondToggleWhileMovingIsIgnored) {
    SetClock(0.0f);
    mTiles.Enable(&mPlayer, nullptr, false, false);
    PointAtSquare(11);
    Pass();
    cFePropInfo::m_sNumQueueCmds = 0;
    mTiles.ToggleZoomLevel();
    EXPECT_EQ(mTiles.GetZoom().zoomLevel, 1);
    EXPECT_EQ(LastCardCommand(), cFePropInfo::EQC_Hide);
    mTiles.ToggleZoomLevel();
    EXPECT_EQ(mTiles.GetZoom().zoomLevel, 1);
    EXPECT_EQ(mTiles.GetZoom().state, Tiles::Zoom::TRANSITIONING);
    SetClock(0.31f);
    Pass();
    EXPECT_EQ(mTiles.GetZoom().state, Tiles::Zoom::IDLE);
    cFePropInfo::m_sNumQueueCmds = 0;
    PointAtSquare(1);
    Pass();
    EXPECT_EQ(LastCardCommand(), cFePropInfo::EQC_None);
    EXPECT_EQ(mTiles.GetFinalSelectedTileIndex(), 1);
}

// The squares as the board's writer places them on the disc, seen through a camera that looks down across
// the board from above one corner as the game's overhead view does, every square listed.
class TileSelectionOnTheBoardTest : public TileSelectionTest {
protected:
    void SetUp() override {
        TileSelectionTest::SetUp();
        std::vector<Tools::BoardSquare> squares(Tools::kBoardSquares);
        for (std::size_t i = 0; i < squares.size(); ++i) {
            squares[i].key = "Square" + std::to_string(i);
        }
        std::vector<Tools::EntitySource> level;
        std::string error;
        ASSERT_TRUE(Tools::BuildBoardLevel(squares, "", level, error)) << error;
        for (std::int32_t i = 0; i < 40; ++i) {
            const float* m = level[static_cast<std::size_t>(i)].matrix;
            mSaved[static_cast<std::size_t>(i)] = Square(i).mPosition;
            Square(i).mPosition.xa = cVector(m[0], m[1], m[2], m[3]);
            Square(i).mPosition.ya = cVector(m[4], m[5], m[6], m[7]);
            Square(i).mPosition.za = cVector(m[8], m[9], m[10], m[11]);
            Square(i).mPosition.wa = cVector(m[12], m[13], m[14], m[15]);
        }
        cCamera& camera = mScene.mViews[0].mCam;
        camera.mPos = cVector(75.0f, 85.0f, 75.0f);
        camera.mDir = Normalised(cVector(-0.55f, -0.625f, -0.55f));
        camera.mSide = Normalised(cVector(-0.7071f, 0.0f, 0.7071f));
        camera.mUp = Normalised(camera.mDir * camera.mSide);  // side x up = dir
        camera.Update();
        std::vector<std::int32_t> all(40);
        for (std::int32_t i = 0; i < 40; ++i) {
            all[static_cast<std::size_t>(i)] = i;
        }
        mAll = Choice(all);
        mTiles.Enable(&mPlayer, &mAll, false, true);
    }
    void TearDown() override {
        for (std::int32_t i = 0; i < 40; ++i) {
            Square(i).mPosition = mSaved[static_cast<std::size_t>(i)];
        }
        TileSelectionTest::TearDown();
    }
    static cHybridVNTile& Square(std::int32_t i) { return *gVnGameSceneBoard.Entities().GetTileHybrid(i); }
    // A point on square i's top face, (u, v) across it along and out from its side of the board: -0.5 to 0.5
    // spans the square's ten units.
    static cVector OnSquare(std::int32_t i, float u, float v) {
        const cMatrix& m = Square(i).mPosition;
        const float side = Tools::kSquareStep;
        return m.wa + Normalised(m.xa) * (u * side) + Normalised(m.za) * (v * side) +
               cVector(0.0f, 0.5f * Tools::kSquareThickness, 0.0f, 0.0f);
    }
    // Which square the pointer picks when it rests where a person sees the world point `at`.
    std::int32_t PickAt(const cVector& at) {
        // The pointer ray runs from the eye through the view cone's corner plus u and v of its edges: solve
        // at - eye = s (corner + u edge1 + v edge2) for s, s u and s v.
        cVector eye;
        cVector topLeft;
        cVector topRight;
        cVector bottomRight;
        cVector bottomLeft;
        mScene.mViews[0].mCam.GetViewcone(eye, topLeft, topRight, bottomRight, bottomLeft);
        const cVector a = topRight;
        const cVector b = topLeft - topRight;
        const cVector c = bottomRight - topRight;
        const cVector d = at - eye;
        const auto det = [](const cVector& p, const cVector& q, const cVector& r) { return p.Dot(q * r); };
        const float s = det(d, b, c) / det(a, b, c);
        const float u = det(a, d, c) / det(a, b, c) / s;
        const float v = det(a, b, d) / det(a, b, c) / s;
        EXPECT_TRUE(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f) << "off the screen: " << u << ", " << v;
        Point(u * kWidth, v * kHeight);
        Pass();
        return mTiles.GetFinalSelectedTileIndex();
    }

    Vant::sPropertyChoiceInfo mAll;
    std::array<cMatrix, 40> mSaved;
};

// A square is picked wherever the pointer rests on it, up to half a unit from its edges, on every side of the
// board, near the camera and far from it.
TEST_F(TileSelectionOnTheBoardTest, APointerNearASquaresEdgePicksThatSquare) {
    struct Case {
        float u;
        float v;
    } const spots[] = {{0.0f, 0.0f}, {-0.45f, 0.0f}, {0.45f, 0.0f}, {0.0f, -0.45f}, {0.0f, 0.45f}, {0.45f, 0.45f}};
    for (const std::int32_t square : {1, 9, 10, 13, 20, 24, 35, 39}) {
        for (const Case& spot : spots) {
            EXPECT_EQ(PickAt(OnSquare(square, spot.u, spot.v)), square)
                << "square " << square << " at " << spot.u << ", " << spot.v;
        }
    }
}

// Either side of the border between two squares, the pointer picks the square it rests on, though the
// boxes are tried in board order and the first one the ray meets wins.
TEST_F(TileSelectionOnTheBoardTest, EitherSideOfABorderPicksTheSquareUnderThePointer) {
    for (const std::int32_t first : {3, 9, 14, 19, 25, 29, 36, 39}) {
        const std::int32_t second = (first + 1) % 40;
        const cVector a = OnSquare(first, 0.0f, 0.0f);
        const cVector b = OnSquare(second, 0.0f, 0.0f);
        const cVector border = (a + b) * 0.5f;
        const cVector toSecond = Normalised(b - a) * 0.4f;  // four tenths of a unit off the border
        EXPECT_EQ(PickAt(border - toSecond), first) << first << " | " << second;
        EXPECT_EQ(PickAt(border + toSecond), second) << first << " | " << second;
    }
}

}  // namespace
}  // namespace selection_test
