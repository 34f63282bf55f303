// The engine program driven by a remote script alone: a person choosing a square on the board for a trade
// points near the square's edge, not at its centre, and the square is picked.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/money_log.h"
#include "tests/e2e/program_process.h"

namespace square_pick_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

using namespace classic_person_script;

// Brindle Pier, bought on the person's first go, is chosen for a trade with the pointer a few pixels inside
// the edge it shares with the next square along the board's side, a quarter of the square from where the
// pointer at (-0.6, 0.5) rests on it.
TEST(SquarePickProgramTest, APersonsPointerNearASquaresEdgePicksThatSquare) {
    const char* const x = "-0.665";
    const char* const y = "0.474";
    const std::string pick = ToThePartnerChoice() + PointAndPress(240, "0.9", "-0.9", "A") +  // player 2's corner
                             Until(900, "Hint 37") + Step(200, "A") +                         // the trade's hint
                             Point(200, x, y) + PointAndPress(20, x, y, "A") +                // near the edge
                             Step(100, "-");
    const program_process::ProcessRun run = PlayLaunched("vantor-square-pick", ToTheFirstAccounts() + pick, 8000);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::size_t chosen = run.err.find("Player 1 chose Player 2 to trade with");
    ASSERT_NE(chosen, std::string::npos) << "no partner was chosen\n" << run.err;
    EXPECT_NE(run.err.find("Player 1 put Brindle Pier into the trade", chosen), std::string::npos)
        << "the pointer near the square's edge never picked it\n"
        << run.err;
    EXPECT_EQ(money_log::CheckCash(run.err, kTellusStartCash).failure, "");
}

}  // namespace
}  // namespace square_pick_program_e2e
