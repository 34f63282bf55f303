// The engine program driven by a remote script alone, with the defaults a user gets, through the screens a
// person meets in the first go of a Classic game against three computer seats: the save's first notice with
// its one answer lit by the d-pad, the buy question naming the square and its price, the money flying to the
// bank with the sum in the board's money, the accounts with what can be done there, and the pier bought on
// the way: its deed with the station's rents and its card of actions, where building and selling are greyed;
// and, in a game of two seats, the order of play naming the first player. Each screen is compared with its
// golden picture; the prices on the board are the board's money too.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/money_log.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"

namespace classic_screens_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

using namespace classic_person_script;

// The boot's questions as BootQuestions() plays them, frame for frame, the ledger's notice kept just before
// its answer is pressed (the game's seed comes from the clock, so the frames must not move).
std::string BootQuestionsWithTheNotice() {
    return Step(300, "DOWN") + Step(10, "A") +  // the autosave warning
           "0 200 -\n0 2 DOWN\n0 4 -\n" + Picture(6, "screens_ledger_notice") + "0 2 A\n";
}

// The set-up of a game of four seats, the person's first, then A for the tutorial's hints and the rolls for
// the order of play.
std::string FourSeatsFromTheBoot() {
    std::string script = BootQuestionsWithTheNotice() + FourSeatsFromTheSplash() + SkipTheIntroTune();
    for (int i = 0; i < 8; ++i) {
        script += Step(58, "A");
    }
    return script;
}

// ToTheFirstAccounts() frame for frame, with the buy question kept before its answer and the money kept in
// flight once the square is bought.
std::string ToTheFirstAccountsWithPictures() {
    return Until(600, "Press A to roll dice|Player 2 starts a go|Player 3 starts a go|Player 4 starts a go") +
           Step(10, "A") + Until(4000, "Player 1 starts a go") + Until(300, "Press A to roll dice") + Step(10, "A") +
           Until(2000, "Do you want to buy") + Picture(15, "screens_buy_question") + "0 2 RIGHT\n" + Step(10, "A") +
           Picture(20, "screens_money_tag") + Until(2000, "Accounts or next turn?|Accounts or roll again?") +
           Step(60, "A") + Until(1500, "Hint 36") + Step(60, "A") + Until(1500, "Started New accounts");
}

// In the accounts: the screen itself, Brindle Pier's deed under the pointer, and its card once picked.
std::string TheAccountsAndThePier() {
    return Picture(100, "screens_accounts") + Point(150, "-0.6", "0.5") + Picture(50, "screens_pier_deed") +
           "0 2 A pointer -0.6 0.5\n" + Until(300, "Tile selected 5") + Point(80, "0.9", "-0.95") +
           Picture(20, "screens_pier_card");
}

TEST(ClassicScreensProgramTest, ThePersonsFirstGoShowsEachScreenWhole) {
    const std::filesystem::path root = SaveRoot("vantor-classic-screens");
    const std::filesystem::path frames = root / "frames";
    const program_process::ProcessRun run = program_process::RunProcess(
        {program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(), "-frames=" + frames.string(),
         "-frameat=1", "-edition=tellus", classic_person_script::SeedOption(classic_person_script::kLaunchedSeed),
         "-MaxFrames=9000"},
        FourSeatsFromTheBoot() + ToTheFirstAccountsWithPictures() + TheAccountsAndThePier(), 900);
    const std::string& log = run.err;
    ASSERT_NE(log.find("Do you want to buy Brindle Pier?"), std::string::npos) << log;
    const std::size_t bought = log.find("Player 1 paid 1800000 to the bank");
    ASSERT_NE(bought, std::string::npos) << "the pier was never bought\n" << log;
    ASSERT_NE(log.find("Tile selected 5", log.find("Started New accounts", bought)), std::string::npos)
        << "the pointer never picked the pier\n"
        << log.substr(bought);
    for (const char* screen : {"screens_ledger_notice", "screens_buy_question", "screens_money_tag", "screens_accounts",
                               "screens_pier_deed", "screens_pier_card"}) {
        EXPECT_TRUE(golden::MatchesWrittenFrame("tests/e2e/golden", screen, frames)) << screen;
    }
    EXPECT_EQ(money_log::CheckCash(log, kTellusStartCash).failure, "");
    std::filesystem::remove_all(root);
}

// A game of the person against one computer seat: the board's hint closed, the person's roll for the order of
// play, and the text naming who goes first, kept just before its OK.
TEST(ClassicScreensProgramTest, TheOrderOfPlayNamesTheFirstPlayerOnce) {
    const std::filesystem::path root = SaveRoot("vantor-classic-order");
    const std::filesystem::path frames = root / "frames";
    const program_process::ProcessRun run = program_process::RunProcess(
        {program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(), "-frames=" + frames.string(),
         "-frameat=1", "-edition=tellus", classic_person_script::SeedOption(classic_person_script::kTwoSeatsSeed),
         "-MaxFrames=4000"},
        TwoSeatsFromTheBoot() + Until(600, "Hint 38 shows") + Step(20, "RIGHT") + Step(10, "A") +
            Until(300, "Press A to roll dice") + Step(10, "A") + Picture(290, "screens_order_of_play") + "0 2 RIGHT\n" +
            Step(10, "A") + Until(600, "Player 1 starts a go|Player 2 starts a go"),
        600);
    EXPECT_NE(run.err.find("starts a go"), std::string::npos) << run.err;
    EXPECT_TRUE(golden::MatchesWrittenFrame("tests/e2e/golden", "screens_order_of_play", frames));
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace classic_screens_program_e2e
