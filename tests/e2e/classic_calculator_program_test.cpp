// The engine program driven by a remote script alone, as a person types an amount on the calculator: started
// as the game select's launch starts it, the person sets up a seeded game against three computer seats, buys
// its first square, opens the accounts, chooses a trading partner with the pointer and asks it for cash, which
// the calculator's keys, pressed where the pointer rests, put into the trade.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gx/png_image.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/money_log.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"

namespace classic_calculator_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

using namespace classic_person_script;

constexpr const char* kGolden = "classic_calculator";

// The boot's questions and the set-up of a game of four seats, the person's first; the intro's tune skipped on
// the frame, and so with the clock's seed, that the goes below were written for; then A for the tutorial's
// hints and the rolls for the order of play.
std::string FourSeatsFromTheBoot() {
    std::string script = BootQuestions() + FourSeatsFromTheSplash() + SkipTheIntroTune();
    for (int i = 0; i < 8; ++i) {
        script += Step(58, "A");
    }
    return script;
}

// From the accounts: the trade button, player 2's corner, the trade's hint, Brindle Pier on the board (at
// its centre), "Ask for coin" and 1, 0, 0 on the calculator, shown, then its enter key.
std::string TypeTheCash() {
    return Step(200, "RIGHT") + Step(20, "A") + Until(600, "Tile selected -2") +                // the trade button
           Point(240, "0.9", "-0.9") + "0 2 A pointer 0.9 -0.9\n" +                             // player 2's corner
           Until(900, "Hint 37") + Step(200, "A") +                                             // the trade's hint
           Point(200, "-0.6", "0.5") + Point(20, "-0.6", "0.5") + "0 2 A pointer -0.6 0.5\n" +  // Brindle Pier
           PointAtButton("-0.17", "0.42") + Step(100, "-") +                                    // "Ask for coin"
           PointAtButton("-0.125", "0.166") + PointAtButton("0", "0.25") + PointAtButton("0", "0.25") +  // 1 0 0
           Picture(20, kGolden) + PointAtButton("0.125", "0.25") + Step(100, "-");                       // enter
}

TEST(ClassicCalculatorProgramTest, APersonTypesTheCashAskedOfATradingPartner) {
    const std::filesystem::path root = classic_person_script::SaveRoot("vantor-classic-calculator");
    const program_process::ProcessRun run = program_process::RunProcess(
        {program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
         "-frames=" + (root / "frames").string(), "-frameat=1", "-edition=tellus",
         classic_person_script::SeedOption(classic_person_script::kLaunchedSeed), "-MaxFrames=9000"},
        FourSeatsFromTheBoot() + ToTheFirstAccounts() + TypeTheCash(), 600);
    const std::string& log = run.err;
    const std::size_t chosen = log.find("Player 1 chose Player 2 to trade with");
    ASSERT_NE(chosen, std::string::npos) << "no partner was chosen\n" << log;
    const std::size_t square = log.find("Player 1 put Brindle Pier into the trade", chosen);
    ASSERT_NE(square, std::string::npos) << "the pointer never picked the square\n" << log;
    Host::GXPicture picture;
    ASSERT_TRUE(Host::ReadPng((root / "frames" / (std::string(kGolden) + ".png")).string(), picture)) << log;
    EXPECT_TRUE(golden::MatchesPicture("tests/e2e/golden", kGolden, picture));
    EXPECT_NE(log.find("Player 2 is to pay 1000000 in the trade", square), std::string::npos)
        << "the calculator never took the amount\n"
        << log;
    EXPECT_EQ(money_log::CheckCash(log, kTellusStartCash).failure, "");
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace classic_calculator_program_e2e
