// The engine program driven by a remote script alone, as a person builds on a full set and sells a house back:
// in a game seeded by the option a user gives, the person plays on against one computer seat, buying what it
// lands on, until it owns both squares of the Tallow Lane set; at the question ending that go it opens the
// accounts, picks Cinder Yard on the board with the pointer and, with the pad, builds a house on each square
// of the set, then sells one house back with the pointer and leaves the accounts. The game's log of payments
// is checked against each seat's cash at every go.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gx/png_image.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/money_log.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"

namespace classic_building_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

using namespace classic_person_script;

constexpr const char* kGolden = "classic_accounts_houses_built";
// The seed in which the person buys Cinder Yard at its first go and Tallow Lane at the 35th of its presses.
constexpr int kSeed = 26;
constexpr int kPressesToTheSet = 35;
// Each square of the set costs 400,000 a house and a house sells back for half that.
constexpr std::int64_t kSetOfHouses = 800000;
constexpr std::int64_t kHouseSold = 200000;

// Cinder Yard picked on the accounts' board with the pointer (at its centre).
std::string PickCinderYard() {
    return Point(200, "-0.43", "0.72") + Point(20, "-0.43", "0.72") + "0 2 A pointer -0.43 0.72\n" +
           Until(300, "Tile selected 3") + Step(100, "-");
}

// The accounts at the end of the go that completed the set; in the popup a direction lights the mortgage and
// each DOWN the next action: the third is "Build the set". With the houses shown, the pointer presses
// "Sell one", "Yes" on its question, the popup's close bar and the screen's back button; the person then ends
// its go.
std::string BuildAndSell() {
    std::string script = Until(3000, "Accounts or next turn?") + Step(60, "A") + Until(1500, "Hint 36") +
                         Step(60, "A") + Until(1500, "Started New accounts") + PickCinderYard() + Step(100, "DOWN") +
                         Step(30, "DOWN") + Step(30, "DOWN") + Step(30, "A") + Until(300, "is buying a house") +
                         Picture(100, kGolden) + PointAtButton("0.23", "0.094") + Step(100, "-") +        // "Sell one"
                         PointAtButton("0.325", "0.11") + Until(300, "The bank paid") + Step(100, "-") +  // "Yes"
                         PointAtButton("0.23", "-0.49") + Step(100, "-") +                 // the close bar
                         PointAtButton("-0.42", "0.53") + Until(300, "Tile selected -2");  // back
    for (int press = 0; press < 3; ++press) {
        script += PlayOnPatiently();
    }
    return script;
}

TEST(ClassicBuildingProgramTest, APersonBuildsAHouseOnEachSquareOfASetAndSellsOneBack) {
    std::string script = TwoSeatsFromTheBoot();
    for (int press = 0; press < kPressesToTheSet; ++press) {
        script += PlayOnPatiently();
    }
    const std::filesystem::path root = SaveRoot("vantor-classic-building");
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
                                     "-frames=" + (root / "frames").string(), "-frameat=1", "-edition=tellus",
                                     "-RandomNumberSeed=" + std::to_string(kSeed), "-MaxFrames=26000"},
                                    script + BuildAndSell(), 1500);
    const std::string& log = run.err;
    const std::size_t first = log.find("Player 1 bought Cinder Yard");
    ASSERT_NE(first, std::string::npos) << log;
    const std::size_t set = log.find("Player 1 bought Tallow Lane", first);
    ASSERT_NE(set, std::string::npos) << "the person never completed the set\n" << log.substr(first);
    const std::size_t picked = log.find("Tile selected 3", log.find("Started New accounts", set));
    ASSERT_NE(picked, std::string::npos) << "the pointer never picked the square\n" << log.substr(set);
    const std::size_t built = log.find("Player 1 is buying a house for " + std::to_string(kSetOfHouses), picked);
    ASSERT_NE(built, std::string::npos) << "the set was never built on\n" << log.substr(picked);
    const std::size_t paid = log.find("Player 1 paid ", built);
    ASSERT_NE(paid, std::string::npos) << log.substr(built);
    EXPECT_EQ(log.substr(paid, log.find('\n', paid) - paid),
              "Player 1 paid " + std::to_string(kSetOfHouses) + " to the bank");
    Host::GXPicture picture;
    ASSERT_TRUE(Host::ReadPng((root / "frames" / (std::string(kGolden) + ".png")).string(), picture)) << log;
    EXPECT_TRUE(golden::MatchesPicture("tests/e2e/golden", kGolden, picture));
    const std::size_t sold = log.find("The bank paid ", paid);
    ASSERT_NE(sold, std::string::npos) << "no house was sold\n" << log.substr(paid);
    EXPECT_EQ(log.substr(sold, log.find('\n', sold) - sold),
              "The bank paid " + std::to_string(kHouseSold) + " to player 1");
    EXPECT_EQ(log.substr(paid, sold - paid).find("is buying"), std::string::npos) << log.substr(paid);
    // The presenter speaks of the houses built, then of the one sold.
    EXPECT_LT(log.find("(Classic-Action-Build-House) queued", built), sold) << log.substr(built);
    EXPECT_NE(log.find("(Classic-Action-Sell) queued", sold), std::string::npos) << log.substr(sold);
    EXPECT_NE(log.find("Tile selected -2", sold), std::string::npos) << "the person never left the accounts\n"
                                                                     << log.substr(sold);
    EXPECT_NE(log.find("Player 2 starts a go", sold), std::string::npos) << "the game never went on\n"
                                                                         << log.substr(sold);
    EXPECT_EQ(money_log::CheckCash(log, kTellusStartCash).failure, "");
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace classic_building_program_e2e
