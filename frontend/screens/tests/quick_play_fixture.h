// A quick-play game for the end-of-round screens: a quick-play game state whose seats the test sets and
// a simulator over it, installed in the game module while the test runs.
#pragma once
#include <cstdint>

#include "frontend/screens/tests/end_game_fixture.h"
#include "game/rules/quickplay/qp_game_state.h"
#include "game/rules/quickplay/qp_simulator.h"

namespace ScreenTest {

// A quick-play state whose seats hold the wealth the test gives them.
class TestQuickState final : public Vant::cVNQPGameState {
public:
    Vant::cVNPlayerState* GetPlayer(std::uint32_t index) override { return &mSeats[index]; }
    [[nodiscard]] const Vant::cVNPlayerState* GetPlayer(std::uint32_t index) const override { return &mSeats[index]; }
    TestPlayer mSeats[4];
};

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
            TestPlayer& seat = mQuick.mSeats[i];
            seat.m_PlayerID = i;
            seat.m_TokenID = 2 * i + 1;
            seat.m_Money = 1000;
        }
    }
    void TearDown() override {
        gVantor.m_pSimulator = mSavedSimulator;
        EndGameFixture::TearDown();
    }

    [[nodiscard]] TestPlayer& Seat(int i) { return mQuick.mSeats[i]; }

    TestQuickState mQuick;
    Vant::cVNQPSimulator mSimulator;

private:
    Vant::cVNSimulator* mSavedSimulator = nullptr;
};

}  // namespace ScreenTest
