// A Classic game state on the standard test board, handed to the board module through a simulator that
// only answers with it, so that the scene's squares and tokens can read their rules side.
#pragma once
#include "framework/clocks/clocks.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/simulator/simulator.h"
#include "game/rules/tests/rules_test_board.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/least/zero_time_scene.h"
#include "game/scene/tests/null_simulator.h"

namespace scene_test {

class StateSimulator : public scene_test::NullSimulator {
public:
    eType GetType() const override { return eST_Classic; }
};

// Installs the state in gVnGameSceneBoard for the life of the object; the game clock starts at 0.
struct BoardState {
    BoardState() : table(rules_test::MakeValuesTable(rules_test::StandardValues())) {
        cVNZeroTimeScene::SquareData squares[40];
        for (int i = 0; i < 40; ++i) {
            const rules_test::SquareSpec& s = rules_test::kStandardBoard[i];
            squares[i] = {s.type, s.value, s.propertyType, s.group, s.name};
        }
        squares_.SetSquares(squares);
        state.Load(&squares_);
        simulator.mpState = &state;
        gVnGameSceneBoard.SetSimulator(&simulator);
        SetClock(0.0f);
    }
    ~BoardState() { gVnGameSceneBoard.SetSimulator(nullptr); }
    BoardState(const BoardState&) = delete;
    BoardState& operator=(const BoardState&) = delete;

    static void SetClock(float seconds) { KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME].SetTimeSeconds(seconds); }
    [[nodiscard]] cVNPropertyTile* Property(std::int32_t square) const {
        return static_cast<cVNPropertyTile*>(state.GetTile(square));
    }

    rules_test::ScopedValuesTable table;
    cVNZeroTimeScene squares_;
    Vant::cVNCGameState state;
    StateSimulator simulator;
};

}  // namespace scene_test
