// The engine program driven by a remote script alone, as a person sets up a Classic game with house rules:
// started as the game select's launch starts it, on the Tellus edition's splash, the person at remote 0 walks
// the set-up to the player summary, steps up from its start button to the house-rules button inside its group,
// raises the starting cash there with the d-pad and A, accepts, and starts the game, whose seats then begin
// with the raised cash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/gx/png_image.h"
#include "tests/e2e/money_log.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"

namespace house_rules_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

// Waits `frames` with nothing held, then presses the buttons for two frames.
std::string Step(const int frames, const char* buttons) {
    return "0 " + std::to_string(frames) + " -\n0 2 " + buttons + "\n";
}

// The boot's questions and the set-up from the edition's splash to the player summary: the passport, the
// Tellus board, one remote, one person and the four seats.
std::string ToTheSummary() {
    std::string script = Step(300, "DOWN") + Step(10, "A") +  // the autosave warning
                         Step(200, "DOWN") + Step(10, "A") +  // the ledger's notice on an empty save root
                         Step(300, "A") +                     // the splash: play
                         Step(100, "A") + Step(100, "B") +    // the passport, offered alone, and back
                         Step(100, "LEFT") + Step(20, "A") +  // the carousel's Tellus board
                         Step(100, "A") + Step(100, "A");     // one remote, one person
    for (int seat = 0; seat < 4; ++seat) {
        script += Step(100, "A");
    }
    return script;
}

// The intro's music, then A for the rolls for the order of play and the tutorial's hints, into the first goes.
std::string ThroughTheOpening() {
    std::string script;
    for (int press = 0; press < 30; ++press) {
        script += Step(58, "A");
    }
    return script;
}

constexpr std::int64_t kRaisedStartCash = 20000000;  // the Tellus board's 15,000,000 stepped up once
constexpr const char* kGolden = "classic_house_rules_by_remote";

TEST(HouseRulesProgramTest, APersonOpensTheHouseRulesFromTheSummaryAndTheGameStartsWithTheirCash) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vantor-house-rules-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const std::string script =
        ToTheSummary() +
        // The summary lights its start button; the house-rules button is the one above it.
        Step(189, "UP") + Step(20, "A") +
        // The house rules light their OK button: up to the first rule's minus, right to its plus, A.
        Step(100, "UP") + Step(20, "UP") + Step(20, "UP") + Step(20, "RIGHT") + Step(20, "A") + "0 30 picture " +
        kGolden + "\n" +
        // Down to the third rule's plus, left to its minus, down to OK, A: the rules are kept.
        Step(20, "DOWN") + Step(20, "DOWN") + Step(20, "LEFT") + Step(20, "DOWN") + Step(20, "A") +
        // Back on the summary, from the house-rules button right to start (down is as near to back as to start).
        Step(100, "RIGHT") + Step(20, "A") + ThroughTheOpening();
    // The seed the clock gave this game when the script was written, named: the game does not hang on the
    // frame it loads in.
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
                                     "-frames=" + (root / "frames").string(), "-frameat=1", "-edition=tellus",
                                     "-RandomNumberSeed=126940", "-MaxFrames=5000"},
                                    script, 600);
    EXPECT_EQ(run.status, 1) << run.err;

    Host::GXPicture picture;
    ASSERT_TRUE(Host::ReadPng((root / "frames" / (std::string(kGolden) + ".png")).string(), picture)) << run.err;
    EXPECT_TRUE(golden::MatchesPicture("tests/e2e/golden", kGolden, picture));

    const std::size_t go = run.err.find(" starts a go with ");
    ASSERT_NE(go, std::string::npos) << "the game never began\n" << run.err;
    EXPECT_EQ(run.err.substr(go + 18, run.err.find('\n', go) - go - 18), std::to_string(kRaisedStartCash)) << run.err;
    const money_log::Check money = money_log::CheckCash(run.err, kRaisedStartCash);
    EXPECT_EQ(money.failure, "");
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace house_rules_program_e2e
