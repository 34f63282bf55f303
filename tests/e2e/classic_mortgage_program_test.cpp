// The engine program driven by a remote script alone, as a person mortgages a square in the accounts and lifts
// the mortgage again: started as the game select's launch starts it, the person sets up a seeded game against
// three computer seats, buys its first square, opens the accounts, picks the square on the board with the
// pointer and presses the popup's mortgage button, says yes to the question, and presses the same button,
// now the one that lifts the mortgage; a second run does the same with the pad once the square is picked.
// The game's log of payments is checked against each seat's cash.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gx/png_image.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/money_log.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"

namespace classic_mortgage_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

using namespace classic_person_script;

constexpr const char* kGolden = "classic_accounts_mortgaged";

// The boot's questions and the set-up of a game of four seats, the person's first, the intro's tune skipped
// where the seeded game loads; then A for the tutorial's hints and the rolls for the order of play.
std::string FourSeatsFromTheBoot() {
    std::string script = BootQuestions() + FourSeatsFromTheSplash() + SkipTheIntroTune();
    for (int i = 0; i < 8; ++i) {
        script += Step(58, "A");
    }
    return script;
}

// From the accounts: Brindle Pier on the board (at its centre), the popup's mortgage button, "Yes" on the
// question, the popup shown mortgaged, and the same button again.
std::string MortgageAndLift() {
    return Point(200, "-0.6", "0.5") + Point(20, "-0.6", "0.5") + "0 2 A pointer -0.6 0.5\n" +
           Until(300, "Tile selected 5") + Step(100, "-") +                // the popup
           PointAtButton("0.23", "-0.34") + Step(100, "-") +               // mortgage
           PointAtButton("0.325", "0.11") + Until(300, "The bank paid") +  // "Yes"
           Picture(100, kGolden) + PointAtButton("0.23", "-0.34") + Until(300, "unmortgaging") + Step(100, "-");
}

// From the accounts, Brindle Pier picked with the pointer (the board's squares are picked only by pointing),
// then the pad alone, the pointer pointing away: a direction lights the popup's first action, the mortgage,
// and A presses it; RIGHT and A say "Yes"; A again lifts the mortgage, lit by the rebuilt buttons; UP lights
// the close bar and A closes the popup; UP lights the screen's back button and A leaves the accounts.
std::string MortgageAndLiftByThePad() {
    return Point(200, "-0.6", "0.5") + Point(20, "-0.6", "0.5") + "0 2 A pointer -0.6 0.5\n" +
           Until(300, "Tile selected 5") + Step(100, "DOWN") + Step(30, "A") +  // the mortgage's question
           Step(60, "RIGHT") + Step(20, "A") + Until(300, "The bank paid") +    // "Yes"
           Step(100, "A") + Until(300, "unmortgaging") +                        // the lift
           Step(100, "UP") + Step(20, "A") +                                    // the close bar
           Step(100, "UP") + Step(20, "A") + Until(300, "Tile selected -2");    // the back button
}

TEST(ClassicMortgageProgramTest, APersonMortgagesASquareInTheAccountsAndLiftsTheMortgage) {
    const std::filesystem::path root = SaveRoot("vantor-classic-mortgage");
    const program_process::ProcessRun run = program_process::RunProcess(
        {program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
         "-frames=" + (root / "frames").string(), "-frameat=1", "-edition=tellus",
         classic_person_script::SeedOption(classic_person_script::kLaunchedSeed), "-MaxFrames=9500"},
        FourSeatsFromTheBoot() + ToTheFirstAccounts() + MortgageAndLift(), 900);
    const std::string& log = run.err;
    const std::size_t picked = log.find("Tile selected 5", log.find("Started New accounts"));
    ASSERT_NE(picked, std::string::npos) << "the pointer never picked the square\n" << log;
    const std::size_t mortgaged = log.find("The bank paid 900000 to player 1", picked);
    ASSERT_NE(mortgaged, std::string::npos) << "the square was never mortgaged\n" << log.substr(picked);
    Host::GXPicture picture;
    ASSERT_TRUE(Host::ReadPng((root / "frames" / (std::string(kGolden) + ".png")).string(), picture)) << log;
    EXPECT_TRUE(golden::MatchesPicture("tests/e2e/golden", kGolden, picture));
    const std::size_t lifted = log.find("Player 1 is unmortgaging for ", mortgaged);
    ASSERT_NE(lifted, std::string::npos) << "the mortgage was never lifted\n" << log.substr(mortgaged);
    const std::string cost = log.substr(lifted + 29, log.find('\n', lifted) - lifted - 29);
    EXPECT_NE(log.find("Player 1 paid " + cost + " to the bank", lifted), std::string::npos) << log.substr(lifted);
    EXPECT_GT(std::stoll(cost), 900000) << "lifting a mortgage costs more than it gave";
    // The presenter speaks of each: the mortgage before its lift, the lift after it.
    EXPECT_LT(log.find("(Classic-Action-Mortgage) queued", mortgaged), lifted) << log.substr(mortgaged);
    EXPECT_NE(log.find("(Classic-Action-Unmortgage) queued", lifted), std::string::npos) << log.substr(lifted);
    EXPECT_EQ(money_log::CheckCash(log, kTellusStartCash).failure, "");
    std::filesystem::remove_all(root);
}

TEST(ClassicMortgageProgramTest, WithThePadAPersonMortgagesTheSquareLiftsTheMortgageAndLeavesTheAccounts) {
    const std::filesystem::path root = SaveRoot("vantor-classic-mortgage-pad");
    const program_process::ProcessRun run = program_process::RunProcess(
        {program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(), "-edition=tellus",
         classic_person_script::SeedOption(classic_person_script::kLaunchedSeed), "-MaxFrames=9500"},
        FourSeatsFromTheBoot() + ToTheFirstAccounts() + MortgageAndLiftByThePad(), 900);
    const std::string& log = run.err;
    const std::size_t picked = log.find("Tile selected 5", log.find("Started New accounts"));
    ASSERT_NE(picked, std::string::npos) << "the pointer never picked the square\n" << log;
    const std::size_t mortgaged = log.find("The bank paid 900000 to player 1", picked);
    ASSERT_NE(mortgaged, std::string::npos) << "the pad never mortgaged the square\n" << log.substr(picked);
    const std::size_t lifted = log.find("Player 1 is unmortgaging for 990000", mortgaged);
    ASSERT_NE(lifted, std::string::npos) << "the pad never lifted the mortgage\n" << log.substr(mortgaged);
    EXPECT_NE(log.find("Player 1 paid 990000 to the bank", lifted), std::string::npos) << log.substr(lifted);
    const std::size_t left = log.find("Tile selected -2", lifted);
    ASSERT_NE(left, std::string::npos) << "the pad never left the accounts\n" << log.substr(lifted);
    EXPECT_NE(log.find("Accounts or next turn?", left), std::string::npos) << log.substr(left);
    EXPECT_EQ(money_log::CheckCash(log, kTellusStartCash).failure, "");
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace classic_mortgage_program_e2e
