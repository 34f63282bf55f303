// The README's walk through a Classic game, pressed as it is written there, on the engine program with the
// defaults a person gets (the movies on) and an empty save root, the game seeded (-RandomNumberSeed=1) so
// that its dice bring the person's first go to a square it can buy: the boot's two notices, the title, the
// game select's first choice, which launches the program again, its autosave warning, the splash, the
// passport opened and closed, the carousel turned left to the edition's board, one remote, one person, the
// four seats and the summary's start; the intro goes on by itself to the fly-by, whose Start begins the game;
// the hint, the roll for the order of play and the OK on who goes first; the person's go: the roll, the
// square bought, the accounts opened, a trade with player 2 begun and called off, the square's card, its
// mortgage, the card and the accounts closed and the go ended; then the pause menu, its options and the quit
// to the title. The screens a person must read are kept as pictures and must not be one flat colour, and a
// button the d-pad lit stands out from the unlit ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gx/png_image.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"

namespace readme_walk_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

using classic_person_script::Picture;
using classic_person_script::Point;
using classic_person_script::PointAndPress;
using classic_person_script::Presses;
using classic_person_script::Step;
using classic_person_script::Until;

// Each step of the walk, in the README's order and words, a picture of each screen just before its press.
std::string TheWalk() {
    return Picture(120, "readme_legal_text") +                                   // between the logos and the warning
           Picture(270, "readme_autosave") + Step(10, "DOWN") + Step(10, "A") +  // the autosave warning: Down, a
           Picture(190, "readme_ledger") + Step(10, "DOWN") + Step(10, "A") +    // "Keep the ledger now?": the same
           Picture(390, "readme_title") + Step(10, "A") +                        // 1. the title: a
           Picture(190, "readme_game_select") + Step(10, "A") +                  //    the game select's first: a
           Step(600, "DOWN") + Step(10, "A") +                                   //    the launched run's warning
           Picture(200, "readme_splash") + Step(10, "A") +                       // 2. the splash: a
           Step(100, "A") + Picture(360, "readme_passport") +  //    the passport: a opens it (its short movie first),
           Step(10, "B") +                                     //    b comes back
           Step(100, "LEFT") + Picture(20, "readme_board") +   // 3. Left turns to the edition's board
           Step(10, "A") +                                     //    a chooses it
           Picture(90, "readme_remotes") + Step(10, "A") +     // 4. one remote,
           Picture(90, "readme_people") + Step(10, "A") +      //    one person,
           Picture(90, "readme_seat") + Step(10, "A") +        //    the person's seat
           Presses(3, 100, "A") +                              //    and the three computer seats
           Picture(179, "readme_summary") + Step(10, "A") +    //    the summary starts the game
           Until(3000, "The fly-by waits for Start") +         // 5. the intro goes on by itself
           Picture(40, "readme_flyby") + Step(10, "A");        //    the fly-by: Start
}

// Step 5 of the walk, a hint closed once the presenter has read it (some fifteen seconds), then on: the roll
// for the order of play at its prompt and the OK on who goes first; the computer seats play their goes first.
std::string ToTheFirstGo() {
    return Until(600, "Hint 38 shows") + Step(300, "A") +        // the hint
           Until(600, "Press A to roll dice") + Step(10, "A") +  // the order of play
           Until(1000, "threw highest and goes first.") + Picture(40, "readme_order") + Step(10, "A") +  // its OK
           Until(4000, "Press A to roll dice") + Picture(20, "readme_first_go") + Step(10, "A");         // the go
}

// Step 8, from the accounts just opened: `Right` lights the trade button and `a` closes them for the choice of
// a partner; the pointer on player 2's corner and `a` choose it, and the accounts come back as the trade (its
// hint closed as before); `b` calls the trade off and the accounts come back.
std::string TheTradeCalledOff() {
    return Step(100, "RIGHT") + Step(20, "A") + Until(600, "Tile selected -2") +
           PointAndPress(240, "0.9", "-0.9", "A") + Until(900, "Hint 37 shows") + Step(300, "A") +
           Picture(60, "readme_trade") + Step(10, "B") + Until(600, "Player 1 called the trade off") + Step(100, "-");
}

// The rest of step 5: the buy question's second button buys; after the go `a` opens the accounts (their hint
// closed as before); the pointer picks the bought square for its card, the first arrow lights its mortgage,
// `a` presses it, `Right` and `a` say yes, `Up` lights the close bar and `a` puts the card away; `b` closes
// the accounts and the question comes back with nothing lit, as the pointer was used: the first `Right` lights
// its first button, the second `Right` the second, and `a` ends the go.
std::string TheFirstGo() {
    return Until(2000, "Do you want to buy") + Picture(30, "readme_buy") + Step(15, "RIGHT") + Step(10, "A") +
           Until(2000, "Accounts or next turn?") + Step(40, "A") + Until(1500, "Hint 36 shows") + Step(300, "A") +
           Until(1500, "Started New accounts") + Picture(100, "readme_accounts") + TheTradeCalledOff() +
           Point(150, "-0.6", "0.5") + "0 2 A pointer -0.6 0.5\n" + Until(300, "Tile selected 5") +
           Picture(60, "readme_card") + Step(20, "DOWN") + Picture(10, "readme_card_mortgage") + Step(10, "A") +
           Step(60, "RIGHT") + Step(20, "A") + Until(300, "The bank paid") + Step(60, "UP") +
           Picture(10, "readme_card_close") + Step(10, "A") + Step(60, "B") + Until(600, "Accounts or next turn?") +
           Step(40, "RIGHT") + Picture(10, "readme_next_turn") + Step(10, "RIGHT") + Step(10, "A");
}

// Step 7: `+` pauses and the first button goes on; `+` again, `Down` lights the options and `a` opens them,
// `b` gives the menu back; `Down` lights the quit, `a`, then `Right` and `a` say yes, and the title comes back.
std::string ThePauseAndTheQuit() {
    return Step(200, "PLUS") + Picture(50, "readme_pause") + Step(10, "A") +                       // go on
           Step(100, "PLUS") + Step(50, "DOWN") + Step(20, "A") + Picture(60, "readme_options") +  // the options
           Step(10, "B") + Step(60, "DOWN") + Step(20, "A") + Picture(40, "readme_quit") +         // back, the quit
           Step(20, "RIGHT") + Step(20, "A") + Until(600, "The game is quit") + Picture(400, "readme_title_again");
}

// A patch of a button's box, left of its text, in one of the walk's pictures.
struct Patch {
    const char* picture;
    std::uint32_t x;
    std::uint32_t y;
};

// How far apart two patches' mean colours are, summed over red, green and blue.
int ColourDistance(const std::filesystem::path& frames, const Patch& a, const Patch& b) {
    int mean[2][3] = {};
    for (int k = 0; k < 2; ++k) {
        const Patch& patch = k == 0 ? a : b;
        Host::GXPicture picture;
        if (!Host::ReadPng((frames / (std::string(patch.picture) + ".png")).string(), picture) ||
            patch.x + 4 >= picture.width || patch.y + 4 >= picture.height) {
            ADD_FAILURE() << patch.picture << " holds no patch at " << patch.x << "," << patch.y;
            return 0;
        }
        for (std::uint32_t y = patch.y; y < patch.y + 5; ++y) {
            for (std::uint32_t x = patch.x; x < patch.x + 5; ++x) {
                const Host::GXRgba c = picture.At(x, y);
                mean[k][0] += c.r;
                mean[k][1] += c.g;
                mean[k][2] += c.b;
            }
        }
    }
    int distance = 0;
    for (int c = 0; c < 3; ++c) {
        distance += std::abs(mean[0][c] - mean[1][c]) / 25;
    }
    return distance;
}

TEST(ReadmeWalkProgramTest, TheREADMEsPressesPlayFromTheBootThroughAGoAndThePauseToTheTitle) {
    const std::filesystem::path root = classic_person_script::SaveRoot("vantor-readme-walk");
    const program_process::ProcessRun run = program_process::RunProcess(
        {program_paths::Vantor(), "-saveroot=" + (root / "save").string(), "-frames=" + (root / "frames").string(),
         "-frameat=1", "-RandomNumberSeed=1", "-MaxFrames=13000"},
        TheWalk() + ToTheFirstGo() + TheFirstGo() + ThePauseAndTheQuit(), 1500);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string& log = run.err;
    // Each step's trace, in the walk's order.
    ASSERT_EQ(program_process::FirstOutOfOrder(
                  log, {"launched into the Tellus edition", "The fly-by waits for Start", "Hint 38 shows",
                        "threw highest and goes first.", "Player 1 starts a go with 15000000",
                        "Do you want to buy Brindle Pier?", "Player 1 paid 1800000 to the bank",
                        "Accounts or next turn?", "Started New accounts", "Player 1 chose Player 2 to trade with",
                        "Player 1 called the trade off", "Tile selected 5", "The bank paid 900000 to player 1",
                        "Accounts or next turn?", "Player 2 starts a go", "The game is paused by player 1",
                        "The pause ends", "The game is paused by player 1", "The game is quit"}),
              "");
    EXPECT_EQ(log.find("waited its frames"), std::string::npos) << log;
    for (const char* name :
         {"readme_legal_text", "readme_autosave", "readme_ledger",      "readme_title",         "readme_game_select",
          "readme_splash",     "readme_passport", "readme_board",       "readme_remotes",       "readme_people",
          "readme_seat",       "readme_summary",  "readme_flyby",       "readme_order",         "readme_first_go",
          "readme_buy",        "readme_accounts", "readme_trade",       "readme_card",          "readme_pause",
          "readme_options",    "readme_quit",     "readme_title_again", "readme_card_mortgage", "readme_card_close",
          "readme_next_turn"}) {
        Host::GXPicture picture;
        ASSERT_TRUE(Host::ReadPng((root / "frames" / (std::string(name) + ".png")).string(), picture))
            << name << " was never written\n"
            << log;
        EXPECT_FALSE(golden::IsSingleColour(picture)) << name << " is one flat colour";
    }
    // The button the d-pad lit stands out from the unlit ones of its dialog, or from itself before it was lit;
    // the unlit ones keep one colour.
    struct LitCase {
        Patch a;
        Patch b;
        bool lit;
    };
    for (const LitCase& c : {
             LitCase{{"readme_pause", 244, 198}, {"readme_pause", 244, 234}, true},   // carry on, options
             LitCase{{"readme_pause", 244, 234}, {"readme_pause", 244, 270}, false},  // options, leave
             LitCase{{"readme_quit", 140, 275}, {"readme_quit", 340, 275}, true},     // no, yes
             LitCase{{"readme_card_mortgage", 298, 143}, {"readme_card", 298, 143}, true},
             LitCase{{"readme_card_close", 298, 111}, {"readme_card", 298, 111}, true},
             LitCase{{"readme_next_turn", 180, 244}, {"readme_next_turn", 392, 244}, true},  // accounts, end the go
         }) {
        const int distance = ColourDistance(root / "frames", c.a, c.b);
        if (c.lit) {
            EXPECT_GT(distance, 40) << c.a.picture << " at " << c.a.x << "," << c.a.y << " against " << c.b.picture;
        } else {
            EXPECT_LT(distance, 10) << c.a.picture << " at " << c.a.x << "," << c.a.y << " against " << c.b.picture;
        }
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace readme_walk_program_e2e
