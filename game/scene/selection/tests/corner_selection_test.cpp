/*
 * Tests the corner pick in three stages: the plain mapping from a normalised screen position to a
 * corner index, a running pick fed by the fixture's pointer in pixels, and the highlight that
 * depends on each player's status. The pick keeps its state in static members shared by the tests.
 * A pick is started for a player, the pointer is moved, the corner is read, and then its validity
 * is asked.
 */
#include <gtest/gtest.h>

#include "game/rules/vantor.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/selection/corner_selection.h"
#include "game/scene/selection/tests/selection_fixture.h"
#include "game/scene/tests/scene_board_state.h"

namespace selection_test {
namespace {

using Corners = cVNGameSceneCornerSelection;

// Both coordinates must lie beyond the band's edge: (0.41, 0.61) is corner 3, while x = -0.4 or y
// = -0.6 gives -1. The index adds 1 for the right side and 2 for the bottom. The first row is
// pixel (50, 30) of 640 x 448: 50 / 640 * 2 - 1 = -0.84 and 30 / 448 * 2 - 1 = -0.87.
TEST(CornerPickTest, CornersAreTheStrictOuterBandsOfTheScreen) {
    struct Case {
        float nx, ny;
        std::int32_t corner;
    };
    const Case cases[] = {
        {-0.84f, -0.87f, 0}, {0.9f, -0.9f, 1},   {-0.9f, 0.9f, 2},  {0.9f, 0.9f, 3},  {-0.375f, -0.87f, -1},
        {-0.4f, -0.9f, -1},  {-0.9f, -0.6f, -1}, {0.41f, 0.61f, 3}, {0.0f, 0.0f, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Corners::CornerAt(c.nx, c.ny, Corners::kCornerWidth, Corners::kCornerHeight), c.corner)
            << c.nx << ", " << c.ny;
    }
}

class CornerSelectionTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        (void)gVNGameSceneCornerSelection.Init();
        for (std::int32_t i = 0; i < 4; ++i) {
            mOthers[static_cast<std::size_t>(i)].Init(u"P", i, i);
        }
    }
    void TearDown() override {
        // The static pick state outlives the fixture object, so it is cleared before the base
        // class removes the pointers.
        Corners::Reset();
        SelectionTest::TearDown();
    }
    Vant::cVNPlayerState mOthers[4];
};

TEST_F(CornerSelectionTest, ThePointerNamesTheCornerItIsIn) {
    Corners::StartSelectingPlayer(&mPlayer, Vant::sPlayerChoiceInfo{});
    Point(50.0f, 30.0f);
    EXPECT_EQ(Corners::GetCurrentlySelectedCorner(), 0);
    Point(200.0f, 30.0f);
    EXPECT_EQ(Corners::GetCurrentlySelectedCorner(), -1);
    Point(630.0f, 440.0f);
    EXPECT_EQ(Corners::GetCurrentlySelectedCorner(), 3);
    Corners::StopSelectingPlayer();
    EXPECT_EQ(Corners::GetPointedAtCorner(), -1);  // nobody selects
}

TEST_F(CornerSelectionTest, WhileAPickRunsOnlyTheOfferedPlayersCornersAreValid) {
    Vant::sPlayerChoiceInfo choice;
    choice.m_NumPlayers = 2;
    choice.m_pPlayers = {&mOthers[0], &mOthers[3], &mOthers[2], nullptr};  // the third is not offered
    Corners::StartSelectingPlayer(&mPlayer, choice);
    EXPECT_TRUE(mInterface->GetPointerEnabled(kPlayer));
    struct Case {
        float x, y;
        bool valid;
    };
    const Case cases[] = {{20.0f, 20.0f, true}, {620.0f, 440.0f, true}, {20.0f, 440.0f, false}, {320.0f, 20.0f, false}};
    for (const Case& c : cases) {
        Point(c.x, c.y);
        (void)Corners::GetCurrentlySelectedCorner();
        // Corner 2 fails because mOthers[2] lies past m_NumPlayers; (320, 20) fails because it is
        // in no corner.
        EXPECT_EQ(Corners::HasValidSelectedCorner(), c.valid) << c.x << ", " << c.y;
    }
    Corners::StopSelectingPlayer();
    EXPECT_FALSE(mInterface->GetPointerEnabled(kPlayer));
    Corners::mCurrentlySelectedCorner = 2;
    EXPECT_TRUE(Corners::HasValidSelectedCorner());  // no pick running: any corner counts
}

TEST_F(CornerSelectionTest, ClassicPlayersOutOfTheGameNeverLightTheirCorner) {
    scene_test::BoardState board;
    Vant::cVNGameState* const saved = gVantor.m_pGameState;
    gVantor.m_pGameState = &board.state;
    board.state.GetPlayer(1)->m_CurrentPlayerStatus = Vant::ePS_Bankrupt;
    board.state.GetPlayer(2)->m_CurrentPlayerStatus = Vant::ePS_Inactive;
    struct Case {
        bool quickPlay;
        std::int32_t corner;
        std::int32_t highlight;
    };
    // Player 1 is bankrupt in both rows that name corner 1: the classic game gives -1, quick play
    // still lights it.
    const Case cases[] = {{false, 0, 0}, {false, 1, -1}, {false, 2, -1}, {true, 1, 1}, {false, -1, -1}};
    for (const Case& c : cases) {
        gVnGameSceneBoard.SetQVEdition(c.quickPlay);
        Corners::mCurrentlySelectedCorner = c.corner;
        EXPECT_EQ(Corners::HighlightIndex(), c.highlight) << c.quickPlay << " " << c.corner;
    }
    gVnGameSceneBoard.SetQVEdition(false);
    // The board state is local to this test, so the global must stop pointing at it before it is
    // destroyed.
    gVantor.m_pGameState = saved;
}

}  // namespace
}  // namespace selection_test
