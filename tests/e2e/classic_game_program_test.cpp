// The engine program driven by a remote script alone, as a person plays a Classic game: started as the game
// select's launch starts it, on the Tellus edition's splash, the person at remote 0 sets up a game against
// three computer seats, skips the intro's music, rolls for the order of play and plays a turn of its own.
// The game still stops in the accounts screen the person opens on the game's question: its back button is
// taken but the screen never closes, so the run ends on its frame limit there instead of at the pay-off
// screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/e2e/program_process.h"

namespace classic_game_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

// Waits `frames` with nothing held, then presses the buttons for two frames.
std::string Step(const int frames, const char* buttons) {
    return "0 " + std::to_string(frames) + " -\n0 2 " + buttons + "\n";
}

// The boot and the set-up, in frames of the simulated clock from the first frame.
std::string SetUpScript() {
    return Step(300, "DOWN") + Step(10, "A") +  // the autosave warning
           Step(200, "DOWN") + Step(10, "A") +  // "Keep the ledger now?" on an empty save root
           Step(300, "A") +                     // the splash: play
           Step(100, "A") +                     // a new profile is offered the passport only
           Step(100, "B") +                     // back from the passport
           Step(100, "LEFT") + Step(20, "A") +  // the carousel from its second board to the Tellus one
           Step(100, "A") +                     // one remote
           Step(100, "A") +                     // one person
           Step(100, "A") + Step(100, "A") + Step(100, "A") + Step(100, "A") +  // the four seats
           Step(100, "A") +                     // the summary: start
           Step(100, "A");                      // the intro: its music skipped
}

TEST(ClassicGameProgramTest, APersonSetsUpAGameAgainstComputerSeatsAndPlaysItsFirstTurn) {
    const std::filesystem::path save =
        std::filesystem::temp_directory_path() / ("vantor-classic-game-" + std::to_string(::getpid()));
    std::filesystem::remove_all(save);
    std::string script = SetUpScript();
    for (int i = 0; i < 60; ++i) {
        script += Step(58, "A");  // the tutorial's hints, the rolls, the bids, the questions
    }
    const program_process::ProcessRun run = program_process::RunProcess(
        {VANTOR_PROGRAM, "-NoFMV", "-saveroot=" + save.string(), "-edition=tellus", "-MaxFrames=4200"}, script,
        600);
    std::filesystem::remove_all(save);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::size_t connected = run.err.find("Player 4 successfully connected");
    ASSERT_NE(connected, std::string::npos) << "the game never loaded\n" << run.err;
    const std::size_t prompt = run.err.find("Press A to roll dice", connected);
    ASSERT_NE(prompt, std::string::npos) << run.err;
    const std::size_t rolled = run.err.find("Die 1 roll: ", prompt);
    ASSERT_NE(rolled, std::string::npos) << "the person never rolled\n" << run.err;
    const std::size_t moved = run.err.find("Player 1 moved to ", rolled);
    ASSERT_NE(moved, std::string::npos) << "the person's turn never came\n" << run.err;
    EXPECT_NE(run.err.find("Started New accounts", moved), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("the run reached its limit of 4200 frames"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace classic_game_program_e2e
