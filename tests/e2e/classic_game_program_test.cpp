// The engine program driven by a remote script alone, as a person plays a Classic game: started as the game
// select's launch starts it, on the Tellus edition's splash, the person at remote 0 sets up a game against
// three computer seats, skips the intro's music, rolls for the order of play, plays a turn of its own and
// opens the accounts on the game's question, which its back button closes, and then goes on to the next go
// by the question's second button (right of the first). The game's log of payments is checked against each
// seat's cash at every go.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/e2e/money_log.h"
#include "tests/e2e/program_process.h"

namespace classic_game_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

// Waits `frames` with nothing held, then presses the buttons for two frames.
std::string Step(const int frames, const char* buttons) {
    return "0 " + std::to_string(frames) + " -\n0 2 " + buttons + "\n";
}

// From the edition's splash to the game: the passport, the board, the seats and the intro.
std::string FromTheSplash() {
    return Step(300, "A") +                     // the splash: play
           Step(100, "A") +                     // a new profile is offered the passport only
           Step(100, "B") +                     // back from the passport
           Step(100, "LEFT") + Step(20, "A") +  // the carousel from its second board to the Tellus one
           Step(100, "A") +                     // one remote
           Step(100, "A") +                     // one person
           Step(100, "A") + Step(100, "A") + Step(100, "A") + Step(100, "A") +  // the four seats
           Step(100, "A") +                                                     // the summary: start
           Step(100, "A");                                                      // the intro: its music skipped
}

// The boot and the set-up, in frames of the simulated clock from the first frame, as the launch starts it.
std::string SetUpScript() {
    return Step(300, "DOWN") + Step(10, "A") +  // the autosave warning
           Step(200, "DOWN") + Step(10, "A") +  // "Keep the ledger now?" on an empty save root
           FromTheSplash();
}

std::string SaveRoot(const char* name) {
    const std::filesystem::path save =
        std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(save);
    return save.string();
}

constexpr std::int64_t kTellusStartCash = 15000000;

// Runs the program as the game select's launch starts it, on the Tellus edition's splash, with a scratch save
// root: the set-up, the tutorial's hints and the rolls for the order of play, then `then`.
program_process::ProcessRun PlayLaunched(const char* name, const std::string& then, const int maxFrames) {
    const std::string save = SaveRoot(name);
    std::string script = SetUpScript();
    for (int i = 0; i < 8; ++i) {
        script += Step(58, "A");
    }
    program_process::ProcessRun run = program_process::RunProcess(
        {VANTOR_PROGRAM, "-NoFMV", "-saveroot=" + save, "-edition=tellus", "-MaxFrames=" + std::to_string(maxFrames)},
        script + then, 600);
    std::filesystem::remove_all(save);
    return run;
}

// The checker of the money log itself: a log that adds up, and the same log with one payment left out.
TEST(ClassicGameMoneyLogTest, PaymentsMustGiveEachSeatsCashAtItsNextGo) {
    const std::string log =
        "Player 1 starts a go with 1500\n"
        "Player 1 paid 90 to the bank\n"
        "The bank paid 200 to player 1\n"
        "Player 2 starts a go with 1500\n"
        "Player 2 paid 40 to player 1\n"
        "Player 1 starts a go with 1650\n"
        "Player 2 starts a go with 1460\n";
    const money_log::Check good = money_log::CheckCash(log, 1500);
    EXPECT_EQ(good.goes, 4);
    EXPECT_EQ(good.payments, 3);
    EXPECT_EQ(good.failure, "");
    std::string missing = log;
    missing.erase(missing.find("Player 2 paid 40"), std::string("Player 2 paid 40 to player 1\n").size());
    EXPECT_EQ(money_log::CheckCash(missing, 1500).failure,
              "line 5: player 1 starts a go with 1650, the payments give 1610");
}

TEST(ClassicGameProgramTest, APersonPlaysItsFirstTurnLeavesTheAccountsByItsBackButtonAndEndsItsGo) {
    std::string goes;
    // The dice tumble for about two seconds a roll, so the presses repeat for a while after the first go.
    for (int i = 0; i < 24; ++i) {
        // A: a roll, a hint, or the accounts on the question; B: the accounts' back; then the next go.
        goes += Step(50, "A") + Step(50, "B") + Step(100, "RIGHT") + Step(10, "A");
    }
    const program_process::ProcessRun run = PlayLaunched("vantor-classic-game", goes, 9000);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::size_t connected = run.err.find("Player 4 successfully connected");
    ASSERT_NE(connected, std::string::npos) << "the game never loaded\n" << run.err;
    const std::size_t prompt = run.err.find("Press A to roll dice", connected);
    ASSERT_NE(prompt, std::string::npos) << run.err;
    const std::size_t go = run.err.find("Player 1 starts a go with ", prompt);
    ASSERT_NE(go, std::string::npos) << "the person's go never came\n" << run.err;
    const std::size_t moved = run.err.find("Player 1 moved to ", go);
    ASSERT_NE(moved, std::string::npos) << "the person never rolled\n" << run.err;
    const std::size_t accounts = run.err.find("Started New accounts", moved);
    ASSERT_NE(accounts, std::string::npos) << run.err;
    const std::size_t back = run.err.find("BACK BUTTON PRESSED", accounts);
    ASSERT_NE(back, std::string::npos) << run.err;
    const std::size_t left = run.err.find("Tile selected -2", back);
    ASSERT_NE(left, std::string::npos) << "the accounts never closed\n" << run.err;
    // The question comes back and its second button ends the person's go.
    EXPECT_NE(run.err.find("Player 2 starts a go with ", left), std::string::npos) << "the next go never came\n"
                                                                                  << run.err;
    const money_log::Check money = money_log::CheckCash(run.err, kTellusStartCash);
    EXPECT_GT(money.goes, 4);
    EXPECT_GT(money.payments, 0);
    EXPECT_EQ(money.failure, "");
    EXPECT_NE(run.err.find("the run reached its limit of 9000 frames"), std::string::npos) << run.err;
}

// The person's pause button opens the pause menu over the board: its first button lets the game go on, its
// second opens the options, which the game's own chapter must hold (the front end's is unloaded by then).
// Closing the options and quitting to the title are not yet reached by this script.
TEST(ClassicGameProgramTest, APersonPausesTheGameGoesOnAndOpensTheOptions) {
    const std::string pauses = Step(100, "PLUS") + Step(50, "A") +                  // pause, go on
                               Step(100, "PLUS") + Step(50, "DOWN") + Step(20, "A");  // pause, the options
    const program_process::ProcessRun run = PlayLaunched("vantor-classic-pause", pauses, 3100);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::size_t paused = run.err.find("The game is paused by player 1");
    ASSERT_NE(paused, std::string::npos) << run.err;
    const std::size_t goesOn = run.err.find("The pause ends", paused);
    ASSERT_NE(goesOn, std::string::npos) << run.err;
    EXPECT_NE(run.err.find("The game is paused by player 1", goesOn), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("could not open the package"), std::string::npos) << run.err;
}

TEST(ClassicGameProgramTest, APersonGoesFromTheTitleThroughTheGameSelectsLaunchToItsFirstRoll) {
    const std::string save = SaveRoot("vantor-classic-title");
    std::string script = Step(300, "DOWN") + Step(10, "A") +  // the autosave warning
                         Step(200, "DOWN") + Step(10, "A") +  // "Keep the ledger now?" on an empty save root
                         Step(300, "A") +                     // the title
                         Step(200, "A") +                     // the game select: the Tellus edition
                         Step(600, "DOWN") + Step(10, "A") +  // the launched run's autosave warning
                         FromTheSplash();
    for (int i = 0; i < 16; ++i) {
        script += Step(58, "A");  // the tutorial's hints and the rolls
    }
    const program_process::ProcessRun run =
        program_process::RunProcess({VANTOR_PROGRAM, "-NoFMV", "-saveroot=" + save, "-MaxFrames=4800"}, script, 600);
    std::filesystem::remove_all(save);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::size_t launch = run.err.find("OSExecl(/vantor.dol, -edition=tellus)");
    ASSERT_NE(launch, std::string::npos) << run.err;
    const std::size_t splash = run.err.find("launched into the Tellus edition", launch);
    ASSERT_NE(splash, std::string::npos) << run.err;
    const std::size_t connected = run.err.find("Player 4 successfully connected", splash);
    ASSERT_NE(connected, std::string::npos) << "the game never loaded\n" << run.err;
    EXPECT_NE(run.err.find("Die 1 roll: ", connected), std::string::npos) << "nobody rolled\n" << run.err;
    EXPECT_EQ(run.err.find("OSExecl", launch + 1), std::string::npos) << "one launch only\n" << run.err;
}

}  // namespace
}  // namespace classic_game_program_e2e
