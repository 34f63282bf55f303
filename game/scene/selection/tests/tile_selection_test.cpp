#include <gtest/gtest.h>

#include <vector>

#include "frontend/screens/accounts/accounts_records.h"
#include "frontend/screens/accounts/accounts_screen.h"
#include "frontend/screens/accounts/first_accounts.h"
#include "frontend/screens/hud/prop_info.h"
#include "game/scene/selection/tests/board_fixture.h"
#include "game/scene/selection/tile_selection.h"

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

}  // namespace
}  // namespace selection_test
