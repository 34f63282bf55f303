// The pointer picks on a board: the selection fixture plus the board module holding a Classic game state on
// the standard test board, its 40 squares laid out as a 10 x 4 grid of unit boxes ten units along the rays
// through a grid of screen points, so that the pointer at Spot(i) points at square i. No frame is being
// drawn, so the builder's notes on the dropped quads are kept quiet.
#pragma once
#include <array>

#include "frontend/screens/hud/prop_info.h"
#include "game/rules/tests/rules_test_board.h"
#include "game/rules/vantor.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/camera/camera_system.h"
#include "game/scene/entities/board_entities.h"
#include "game/scene/selection/tests/selection_fixture.h"
#include "game/scene/tests/scene_board_state.h"
#include "platform/os/os_report.h"

namespace selection_test {

class BoardSelectionTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        mBoard = std::make_unique<scene_test::BoardState>();
        mSavedState = gVantor.m_pGameState;
        gVantor.m_pGameState = &mBoard->state;
        static std::array<cHybridVNTile, 40> squares;
        for (std::int32_t i = 0; i < 40; ++i) {
            cHybridVNTile& square = squares[static_cast<std::size_t>(i)];
            const rules_test::SquareSpec& standard = rules_test::kStandardBoard[i];
            square.mIndex = i;
            square.mType = standard.type == eTT_Property ? PROPERTY : FREE;
            square.mPropertyType = static_cast<EVNTilePropertyTypes>(standard.propertyType);
            square.mPosition.BuildIdentity();
            square.mPosition.wa = BoxOnRay(Spot(i).x, Spot(i).y, 10.0f).Mat.wa;
            gVnGameSceneBoard.AddTile(&square);
            mBoard->state.GetTile(i)->m_pSceneTile = gVnGameSceneBoard.GetSceneTile(i);
        }
        cFePropInfo::Reset();
        gVNCameraSystem.Current().state = cVNCameraSystem::CameraInfo::IDLE;
    }
    void TearDown() override {
        cFePropInfo::Reset();
        gVantor.m_pGameState = mSavedState;
        mBoard.reset();
        SelectionTest::TearDown();
    }
    // The screen point of square i: ten columns 60 pixels apart, four rows 100 apart.
    [[nodiscard]] static cVector Spot(std::int32_t i) {
        return cVector(50.0f + 60.0f * static_cast<float>(i % 10), 60.0f + 100.0f * static_cast<float>(i / 10), 0.0f);
    }
    void PointAtSquare(std::int32_t i) const { Point(Spot(i).x, Spot(i).y); }
    void PointAtNothing() const { Point(Spot(0).x + 30.0f, Spot(0).y + 50.0f); }
    static void SetClock(float seconds) { scene_test::BoardState::SetClock(seconds); }
    [[nodiscard]] static cTime Now() { return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]; }
    // The last queued property-card command, or EQC_None.
    [[nodiscard]] static cFePropInfo::EQueueCmd LastCardCommand() {
        return cFePropInfo::m_sNumQueueCmds > 0 ? cFePropInfo::m_sQueue[cFePropInfo::m_sNumQueueCmds - 1].m_Cmd
                                                : cFePropInfo::EQC_None;
    }

    std::unique_ptr<scene_test::BoardState> mBoard;

private:
    Host::ReportCapture mQuiet;  // the squares' quads have no frame to go to
    Vant::cVNGameState* mSavedState = nullptr;
};

}  // namespace selection_test
