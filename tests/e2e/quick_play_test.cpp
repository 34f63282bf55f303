#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/rules/quickplay/qp_computer_game.h"
#include "platform/os/os_output.h"
#include "platform/os/os_report.h"
#include "programs/play/classic_play.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_run_support.h"
#include "tests/support/golden.h"
#include "tests/support/test_directory.h"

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
// at every step, names a winner, and the demo disc has a text for every message it shows. The games' mini-
// games start the engine, which then stays in the process: the games run in a process of their own.
[[noreturn]] void PlayEveryMode() {
    // The engine's start-up makes its save root; the default one would be the working directory's.
    const std::filesystem::path save = test_directory::FreshFlash("quick-play-save");
    int failures = 0;
    for (std::int32_t mode = 0; mode < 3; ++mode) {
        for (std::int32_t seed = 1; seed <= 4; ++seed) {
            const QuickRun run = PlayQuick(mode, mode * 100 + seed);
            const std::string where = "mode " + std::to_string(mode) + " seed " + std::to_string(seed);
            const auto fail = [&failures, &where](bool ok, const std::string& what) {
                if (!ok) {
                    std::fprintf(stderr, "FAILED: %s: %s\n", where.c_str(), what.c_str());
                    ++failures;
                }
            };
            fail(run.status == 0, "status " + std::to_string(run.status));
            fail(run.broken.empty(), run.broken);
            fail(run.transcript.find("wins the game\nFinal standings\n1. ") != std::string::npos, "no winner");
            fail(run.diagnostics.find("no text for") == std::string::npos, run.diagnostics);
        }
    }
    std::filesystem::remove_all(save);
    std::_Exit(failures == 0 ? 0 : 1);
}

TEST(QuickPlayDeathTest, EveryModeEndsWithItsInvariantsKept) {
    EXPECT_EXIT(PlayEveryMode(), testing::ExitedWithCode(0), "");
}

// The program's standard output and exit status. It runs in a directory of its own, where its mini-games'
// engine makes its default save root.
std::pair<int, std::string> RunQuickPlayProgram(const std::string& arguments) {
    const std::filesystem::path directory = test_directory::Fresh("quick-play-run");
    const program_run_support::CommandRun run = program_run_support::RunCommand(
        "cd '" + directory.string() + "' && " + program_paths::Classic() + " " + arguments + " 2>/dev/null");
    std::filesystem::remove_all(directory);
    return {run.status, run.output};
}

// A process replays a game from its seed, mini-games included (they run on the engine the process starts
// once, so each run is a process of its own). The mini-games the profile's rotation names are played in
// its order, and those that cannot be played leave the default order.
TEST(QuickPlay, OneSeedPrintsOneTranscript) {
    const std::string arguments = "-GameType=QuickPlay -QPGameMode=SuperQuick -RandomNumberSeed=7";
    const auto first = RunQuickPlayProgram(arguments);
    const auto second = RunQuickPlayProgram(arguments);
    ASSERT_EQ(first.first, 0);
    EXPECT_EQ(first.second, second.second);
    EXPECT_TRUE(golden::Matches("tests/e2e/golden/superquick_seed_7.txt", first.second));
    // The rotation of a new profile is the games' own order, one game a round.
    std::vector<std::string> played;
    for (std::size_t at = first.second.find("Mini-game "); at != std::string::npos;
         at = first.second.find("Mini-game ", at + 1)) {
        played.push_back(first.second.substr(at + 10, first.second.find('\n', at) - at - 10));
    }
    EXPECT_EQ(played, (std::vector<std::string>{"GoToJail", "TrainRide", "GoToHospital", "BankDividend", "GetOutOfJail",
                                                "ElectedChairperson"}));
}

}  // namespace
