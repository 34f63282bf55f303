// A quick-play game for the end-of-round screens: a quick-play game state whose seats the test sets and
// a simulator over it, installed in the game module while the test runs.
#pragma once
#include <cstdint>

#include "frontend/screens/tests/end_game_fixture.h"
#include "game/rules/quickplay/qp_game_state.h"
#include "game/rules/quickplay/qp_simulator.h"

namespace ScreenTest {

class QuickPlayFixture : public EndGameFixture {
protected:
    void SetUp() override {
        EndGameFixture::SetUp();
        mSavedSimulator = gVantor.m_pSimulator;
        gVantor.m_pGameState = &mQuick;
        gVantor.m_pSimulator = &mSimulator;
        gVantor.m_StartGameOptions.m_GameType = Vantor::EGT_QuickPlay;
        mSimulator.m_pGameState = &mQuick;
        mQuick.m_uiNumPlayers = 4;
        for (std::int32_t i = 0; i < 4; ++i) {
            Vant::cVNPlayerState& seat = mQuick.m_Players[i];
            seat.m_PlayerID = i;
            seat.m_TokenID = 2 * i + 1;
            seat.m_Money = 1000;
        }
    }
    void TearDown() override {
        gVantor.m_pSimulator = mSavedSimulator;
        EndGameFixture::TearDown();
    }

    Vant::cVNQPGameState mQuick;
    Vant::cVNQPSimulator mSimulator;

private:
    Vant::cVNSimulator* mSavedSimulator = nullptr;
};

}  // namespace ScreenTest
