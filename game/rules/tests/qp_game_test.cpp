/*
 * Plays whole games between computer seats and checks that each mode lasts its number of rounds
 * and that a seed repeats its result. Each game gets a fresh world and a prepared save slot, then
 * the game and the presenter are stepped in turn until the game ends or the step budget runs out.
 * The result is copied into a plain record that the test can compare.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/rules/quickplay/qp_computer_game.h"
#include "game/rules/tests/qp_test_support.h"

namespace {

using Vant::cVNQPComputerGame;

// Bounds the loop, so a game that stalls fails the test instead of hanging it.
constexpr std::int32_t kStepBudget = 60000;

struct Outcome {
    // Stays false if the game can't start, which the test then reports as a game that never ended.
    bool over = false;
    std::int32_t rounds = 0;
    std::vector<std::int32_t> owners;  // seat of each property, -1 for the banker
    std::int32_t winner = -1;
};

Outcome PlayComputerGame(std::int32_t mode, std::int32_t seed) {
    qp_test::QPWorld world;
    world.scene.mQuestionsHold = true;  // nobody is there to answer one
    cVantorProfile::QuickPlayGameSlot& slot = world.save.mProfile.mQuickPlayGameSlots[mode];
    cVNQPComputerGame::SetupSlot(slot, mode, nullptr);
    cVNQPComputerGame game;
    world.scene.mPresenter.SetSimulator(&game.GetSimulator());
    Outcome outcome;
    if (!game.Start(mode, seed)) {
        return outcome;
    }
    std::int32_t beginRounds = 0;
    std::uint32_t last = Vant::eVNQP_BeginGame;
    for (std::int32_t step = 0; step < kStepBudget && !game.IsOver(); ++step) {
        game.Step();
        world.scene.mPresenter.Update();
        const std::uint32_t now = game.GetGameState().GetCurrentState();
        // Counts entries into the state, not steps spent in it: deal, deal, other, deal makes two
        // rounds.
        if (now == Vant::eVNQP_DealCounters && last != now) {
            ++beginRounds;
        }
        last = now;
    }
    Vant::cVNQPGameState& state = game.GetGameState();
    outcome.over = game.IsOver();
    outcome.rounds = beginRounds;
    for (std::int32_t i = 0; i < state.GetNumProperties(); ++i) {
        const Vant::cVNBasePlayer* owner = state.GetProperty(i)->m_pOwnedPlayer;
        // An unowned property and one held by the banker both become -1.
        outcome.owners.push_back(owner == nullptr || owner->IsBanker() ? -1 : owner->GetPlayerID());
    }
    outcome.winner = state.GetWealthiestPlayer();
    game.Stop();
    return outcome;
}

// A whole game between computer seats reaches its end after the mode's rounds, and replays exactly
// from its seed.
TEST(QuickPlayComputerGame, EachModePlaysItsRoundsToTheEndAndReplaysFromItsSeed) {
    const std::int32_t kRounds[3] = {6, 9, 12};
    for (std::int32_t mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        const Outcome first = PlayComputerGame(mode, 21);
        ASSERT_TRUE(first.over);
        EXPECT_EQ(first.rounds, kRounds[mode]);
        std::int32_t owned = 0;
        for (const std::int32_t owner : first.owners) {
            owned += owner >= 0 ? 1 : 0;
        }
        // Without this, two games in which nobody gained a property would pass as a faithful
        // replay.
        EXPECT_GT(owned, 0);
        const Outcome again = PlayComputerGame(mode, 21);
        EXPECT_EQ(again.owners, first.owners);
        EXPECT_EQ(again.winner, first.winner);
    }
}

}  // namespace
