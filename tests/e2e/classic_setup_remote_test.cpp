// The engine program driven by a remote script alone, as a person sets up a Classic game: started as the game
// select's launch starts it, on the Tellus edition's splash, the person at remote 0 opens the passport offered
// alone, turns the board choice's carousel both ways with the d-pad, chooses one remote and two people, types on
// the first seat's name keyboard, lets the other seats go on as they are, steps up the first house rule from
// the summary and starts the game; the intro goes on by itself to the board's fly-by. Chosen screens are
// compared with golden pictures; the game's trace shows the typed name and the raised starting cash. The
// intro's tune and its wait are heard in tests/e2e/music_fade_program_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"

namespace classic_setup_e2e {  // unity builds join the end-to-end tests' files
namespace {

using classic_person_script::Picture;
using classic_person_script::Presses;
using classic_person_script::Step;

// The carousel opens on Market Town, the second of its nine boards; each turn is pictured (a name written
// twice keeps its last picture, so a screen seen again is pictured under a name of its own).
std::string TurnTheCarousel() {
    return Step(100, "UP") + Picture(20, "setup_board_market_town") +  // nothing above takes the board button
           Step(20, "RIGHT") + Picture(20, "setup_board_turned_right") + Step(20, "LEFT") +
           Picture(20, "setup_board_turned_back") +                 // Market Town again
           Step(20, "LEFT") + Picture(20, "setup_board_first") +    // the Tellus board, the first
           Step(20, "LEFT") + Picture(20, "setup_board_wrapped") +  // round to the last
           Step(20, "RIGHT") + Picture(20, "setup_board");          // and on to the first again
}

// The first seat lights its Next button: left to Back, up to "Change name". The keyboard lights Done: up five
// rows to "g", left to "a", pressed twice; then right and down again to Done.
std::string TypeTheFirstName() {
    return Step(10, "LEFT") + Step(10, "UP") + Step(20, "A") +  // the keyboard
           Step(100, "UP") + Presses(4, 10, "UP") + Presses(6, 10, "LEFT") + Step(10, "A") + Step(10, "A") +
           Picture(20, "setup_keyboard") + Presses(6, 10, "RIGHT") + Presses(6, 10, "DOWN") + Step(10, "A");
}

std::string SetUpScript() {
    return classic_person_script::BootQuestions() + Picture(290, "setup_tellus_splash") + Step(10, "A") +
           Step(100, "A") + Picture(100, "setup_passport") + Step(10, "B") +    // the passport, offered alone
           TurnTheCarousel() + Step(10, "A") +                                  // the Tellus board
           Picture(100, "setup_controllers") + Step(10, "A") +                  // one remote
           Step(100, "RIGHT") + Step(20, "A") +                                 // two people
           Picture(100, "setup_player") + TypeTheFirstName() +                  // the first seat's name
           Step(100, "A") + Step(100, "A") + Step(100, "A") + Step(100, "A") +  // each seat's Next
           Picture(100, "setup_summary") + Step(10, "UP") + Step(20, "A") +     // the house rules
           // From OK up to the first rule's minus, right to its plus, A; then down to the third rule's plus,
           // left to its minus and down to OK.
           Step(100, "UP") + Step(20, "UP") + Step(20, "UP") + Step(20, "RIGHT") + Step(20, "A") +
           Picture(30, "setup_house_rules") + Step(20, "DOWN") + Step(20, "DOWN") + Step(20, "LEFT") +
           Step(20, "DOWN") + Step(20, "A") + Step(100, "RIGHT") +
           Step(20, "A") +               // from the house-rules button right to Start
           Picture(400, "setup_flyby");  // no press: the intro goes on to the board by itself
}

// Each picture the script writes and the golden picture of its screen.
constexpr std::pair<const char*, const char*> kPictures[] = {
    {"setup_tellus_splash", "setup_tellus_splash"},
    {"setup_passport", "setup_passport"},
    {"setup_board_market_town", "setup_board_market_town"},
    {"setup_board_turned_right", "setup_board_turned_right"},
    {"setup_board_turned_back", "setup_board_market_town"},
    {"setup_board_first", "setup_board"},
    {"setup_board_wrapped", "setup_board_wrapped"},
    {"setup_board", "setup_board"},
    {"setup_controllers", "setup_controllers"},
    {"setup_player", "setup_player"},
    {"setup_keyboard", "setup_keyboard"},
    {"setup_summary", "setup_summary"},
    {"setup_house_rules", "setup_house_rules"},
    {"setup_flyby", "setup_flyby"},
};

TEST(ClassicSetUpProgramTest, ARemoteWalksFromTheTellusSplashToTheGamesStart) {
    const std::filesystem::path root = classic_person_script::SaveRoot("vantor-classic-setup");
    // Start on the fly-by, then A for the rolls for the order of play and the hints, into the first goes.
    const std::string script = SetUpScript() + Step(10, "A") + Presses(30, 58, "A");
    // The seed the clock gave this game when the script was written, named: the game does not hang on the
    // frame it loads in.
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
                                     "-frames=" + (root / "frames").string(), "-frameat=1", "-edition=tellus",
                                     "-RandomNumberSeed=164490", "-MaxFrames=6500"},
                                    script, 600);
    EXPECT_EQ(run.status, 1) << run.err;
    for (const auto& [name, screen] : kPictures) {
        EXPECT_TRUE(golden::MatchesWrittenFrame("tests/e2e/golden", screen, root / "frames", name)) << run.err;
    }
    // The seats start with the first rule's raised cash, and the typed name plays the first seat.
    const std::size_t go = run.err.find(" starts a go with ");
    ASSERT_NE(go, std::string::npos) << "the game never began\n" << run.err;
    EXPECT_EQ(run.err.substr(go + 18, run.err.find('\n', go) - go - 18), "20000000") << run.err;
    EXPECT_NE(run.err.find("Player 1aa "), std::string::npos) << run.err;  // its bids or its moves
    std::filesystem::remove_all(root);
}

// From the splash with the d-pad: the passport, offered alone, the Tellus board and one remote, to the count
// of people.
std::string ToOneRemote() {
    return classic_person_script::BootQuestions() + Step(300, "A") + Step(100, "A") +
           Step(110, "B") +                                      // the passport, offered alone
           Step(100, "UP") + Step(20, "LEFT") + Step(30, "A") +  // the Tellus board
           Step(110, "A");                                       // one remote
}

// The person at remote 0 takes the Tellus board and one remote; on the count of people the d-pad's count is lit,
// one and then two. On the first seat the token's left arrow, pressed twice, turns from the first token round
// to the last but one. (The counts a shared remote cannot offer are dimmed only for one remote each, which
// needs a second remote at the question: the boot lets every remote but player 1's go, and a script cannot
// plug one in later. The screen test ControllersTest.TheLitCountAndTheCountsNotOfferedDrawApart shows them.)
std::string CountAndTokenScript() {
    return ToOneRemote() + Picture(100, "setup_count") + Step(10, "RIGHT") + Picture(20, "setup_count_two") +
           Step(10, "A") +                                                     // two people
           Step(100, "UP") + Step(10, "UP") + Step(10, "A") + Step(10, "A") +  // from Next up to the left arrow
           Picture(20, "setup_token_29");
}

TEST(ClassicSetUpProgramTest, TheDpadsCountIsLitAndEveryTokenHasItsPicture) {
    const std::filesystem::path root = classic_person_script::SaveRoot("vantor-classic-count");
    const program_process::ProcessRun run = program_process::RunProcess(
        {program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
         "-frames=" + (root / "frames").string(), "-frameat=1", "-edition=tellus", "-MaxFrames=1700"},
        CountAndTokenScript(), 600);
    EXPECT_EQ(run.status, 1) << run.err;
    for (const char* name : {"setup_count", "setup_count_two", "setup_token_29"}) {
        EXPECT_TRUE(golden::MatchesWrittenFrame("tests/e2e/golden", name, root / "frames")) << run.err;
    }
    std::filesystem::remove_all(root);
}

// The person at remote 0 sets up two people: the first seat's left arrow, pressed twice, turns to the token
// before the last (the 29th), the second seat's right arrow, pressed five times, on to the 8th (a rest in place
// of a sixth press keeps the frames, and so the seeded game, of the run this was written for). The computer
// seats go on as they are; the summary's start, the intro and the rolls for the order of play follow, and the
// computers' goes, until the person rolls and its piece walks from the start along the board.
std::string LastTokensScript() {
    return ToOneRemote() + Step(100, "RIGHT") + Step(10, "A") +                // two people
           Step(100, "UP") + Step(10, "UP") + Step(10, "A") + Step(10, "A") +  // from Next up to the left arrow
           Picture(20, "setup_token_29") + Step(10, "DOWN") + Step(30, "DOWN") +
           Step(10, "A") +                                                               // the first seat's Next
           Step(100, "UP") + Step(10, "UP") + Step(10, "RIGHT") + Presses(5, 10, "A") +  // the right arrow
           Step(10, "-") + Picture(20, "setup_token_8") + Step(10, "LEFT") + Step(10, "DOWN") + Step(30, "DOWN") +
           Step(10, "A") +                                     // the second seat's Next
           Step(100, "A") + Step(100, "A") + Step(189, "A") +  // the computer seats, the summary's start
           classic_person_script::SkipTheIntroTune() + Step(300, "A") + Presses(12, 58, "A") +
           classic_person_script::Until(600, "Press A to roll dice") + Step(30, "A") +
           classic_person_script::Until(900, "Player 1 moved to") + Picture(80, "token_29_on_the_board");
}

TEST(ClassicSetUpProgramTest, TheLastTokensTheSeatScreenOffersLoadAndWalkOnTheBoard) {
    const std::filesystem::path root = classic_person_script::SaveRoot("vantor-classic-tokens");
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
                                     "-frames=" + (root / "frames").string(), "-frameat=1", "-edition=tellus",
                                     "-RandomNumberSeed=119640", "-MaxFrames=6000"},
                                    LastTokensScript(), 600);
    EXPECT_EQ(run.status, 1) << run.err;
    // Each seat's piece stream is on the disc, and the person's piece plays.
    EXPECT_EQ(run.err.find("could not open chapters/standard/pieces_tellus/"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Player 1 moved to "), std::string::npos) << "the person's piece never moved\n" << run.err;
    for (const char* name : {"setup_token_29", "setup_token_8", "token_29_on_the_board"}) {
        EXPECT_TRUE(golden::MatchesWrittenFrame("tests/e2e/golden", name, root / "frames")) << run.err;
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace classic_setup_e2e
