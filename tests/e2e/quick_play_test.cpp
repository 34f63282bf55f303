#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/play/classic_play.h"
#include "game/rules/quickplay/qp_computer_game.h"
#include "platform/os/os_output.h"
#include "platform/os/os_report.h"
#include "tests/support/golden.h"

namespace {

using Vant::cVNQPComputerGame;

// What must hold after every step of a quick-play game: one owner per property and owners that list
// what they own, buildings only on sites of a set one seat holds, the same level across a set and none
// past the lock, and during the walk each seat's counters on the board in ascending order.
std::string QuickPlayInvariantBroken(cVNQPComputerGame& game) {
    Vant::cVNQPGameState& state = game.GetGameState();
    for (std::int32_t p = 0; p < state.GetNumProperties(); ++p) {
        cVNPropertyTile* property = state.GetProperty(p);
        std::int32_t listed = 0;
        for (std::uint32_t seat = 0; seat < state.GetNumPlayers(); ++seat) {
            listed += state.GetPlayer(seat)->OwnsProperty(property) ? 1 : 0;
        }
        const bool bankOwned = property->m_pOwnedPlayer == state.GetBanker();
        if (listed + (bankOwned ? 1 : 0) != 1) {
            return "property " + std::to_string(p) + " has " + std::to_string(listed) + " seat owners";
        }
        const std::int32_t level = property->m_PropertyCondition;
        if (level < 0 || level > property->m_LockLevel) {
            return "property " + std::to_string(p) + " has level " + std::to_string(level);
        }
        const cVNVantor* set = property->m_pVantor;
        if (level > 0 && (property->m_PropertyType != ePT_Site || set == nullptr ||
                          !set->PlayerHoldsVantor(property->m_pOwnedPlayer))) {
            return "property " + std::to_string(p) + " has buildings outside a complete set";
        }
        for (std::int32_t k = 0; set != nullptr && k < set->m_NumProperties; ++k) {
            if (set->m_ppaProperties[k]->m_PropertyCondition != level) {
                return "the set of property " + std::to_string(p) + " carries different levels";
            }
        }
    }
    // A seat's die value is its counter count once the counters are dealt, during the presenter's walk.
    const std::uint32_t now = state.GetCurrentState();
    const bool walking = now == Vant::eVNQP_MoveMrVant || now == Vant::eVNQP_ProcessBoard ||
                         now == Vant::eVNQP_PrepareMrVant || now == Vant::eVNQP_BeginProcessBoard;
    for (std::uint32_t seat = 0; walking && seat < state.GetNumPlayers(); ++seat) {
        const Vant::cVNPlayerState* player = state.GetPlayer(seat);
        if (player->m_iDieValue < 0 || player->m_iDieValue > 24) {
            return "seat " + std::to_string(seat) + " has " + std::to_string(player->m_iDieValue) + " counters";
        }
        for (std::int32_t i = 0; i < player->m_iDieValue; ++i) {
            const std::int32_t square = player->m_aiCounterPositions[i];
            if (square < 0 || square >= 40 || (i > 0 && square <= player->m_aiCounterPositions[i - 1])) {
                return "seat " + std::to_string(seat) + "'s counters are out of order or off the board";
            }
        }
    }
    return {};
}

struct QuickRun {
    int status = -1;
    std::string transcript;
    std::string diagnostics;
    std::string broken;
};

QuickRun PlayQuick(std::int32_t mode, std::int32_t seed) {
    Vant::ClassicPlayOptions options;
    options.randomSeed = false;
    options.seed = seed;
    options.maxSteps = 100000;
    options.quickPlayMode = mode;
    QuickRun run;
    Host::OutputCapture capture;
    Host::ReportCapture diagnostics;
    std::int64_t steps = 0;
    run.status = Vant::RunClassicPlay(options, {}, [&run, &steps](cVNQPComputerGame& game) {
        ++steps;
        const std::string broken = QuickPlayInvariantBroken(game);
        if (run.broken.empty() && !broken.empty()) {
            run.broken = broken + " at step " + std::to_string(steps);
        }
    });
    run.transcript = capture.Text();
    run.diagnostics = diagnostics.Text();
    return run;
}

// Each quick-play mode plays whole games between computer seats from several seeds with its rules kept
// at every step, names a winner, and the demo disc has a text for every message it shows.
TEST(QuickPlay, EveryModeEndsWithItsInvariantsKept) {
    for (std::int32_t mode = 0; mode < 3; ++mode) {
        for (std::int32_t seed = 1; seed <= 4; ++seed) {
            const QuickRun run = PlayQuick(mode, mode * 100 + seed);
            const std::string where = "mode " + std::to_string(mode) + " seed " + std::to_string(seed);
            EXPECT_EQ(run.status, 0) << where;
            EXPECT_EQ(run.broken, "") << where;
            EXPECT_NE(run.transcript.find("wins the game\nFinal standings\n1. "), std::string::npos) << where;
            EXPECT_EQ(run.diagnostics.find("no text for"), std::string::npos) << where << run.diagnostics;
        }
    }
}

TEST(QuickPlay, OneSeedPrintsOneTranscript) {
    const QuickRun first = PlayQuick(0, 7);
    const QuickRun second = PlayQuick(0, 7);
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(first.transcript, second.transcript);
    EXPECT_TRUE(golden::Matches("tests/e2e/golden/superquick_seed_7.txt", first.transcript));
}

}  // namespace
