// A person plays a quick-play game in the engine program, headless from a seed, driven by a remote script alone
// from the program's first frame: the richest game's splash as the game select's launch opens it, the set-up
// walked with the d-pad and A (the person and three computer seats), and then round after round: its screens and
// hints answered with the d-pad and A, its mini-game, the person's die picked with the pointer, the counters dealt
// and the presenter's walk, and the leaderboard. The rules ask the person for squares again and again, each pick
// made with the pointer and confirmed with the question's first button. The game is played to its end: the
// last results, the pay-off and the game left after it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/e2e/quick_play_script.h"
#include "tests/support/golden_picture.h"

namespace quick_play_person_e2e {  // unity builds join the end-to-end tests' files
namespace {

namespace fs = std::filesystem;
using classic_person_script::Picture;
using classic_person_script::Point;
using classic_person_script::Step;
using classic_person_script::Until;
using program_process::Occurrences;
using quick_play_script::AnswerOrPickADie;
using quick_play_script::PickSquare;

constexpr int kRounds = 6;  // the shortest mode's

// The person's turns of answering what comes up and picking a die.
std::string Turns(const int count) {
    std::string script;
    for (int turn = 0; turn < count; ++turn) {
        script += AnswerOrPickADie();
    }
    return script;
}

// A turn whose wait comes upon a pick of squares the rules ask of the person: the screen is kept as `name`.
std::string TurnUponAPick(const char* name) {
    return Until(300, "playerprompt|Hint") + Picture(20, name) + Step(10, "DOWN") + Step(5, "A");
}

// Squares taken from the richer players: each picked, then looked at for a while; the next turn's A says "Yes,
// I'm sure" to "Take these properties?".
std::string TakeSquares(const std::vector<std::pair<const char*, const char*>>& squares, const std::string& name) {
    std::string script;
    for (std::size_t i = 0; i < squares.size(); ++i) {
        script += PickSquare(squares[i].first, squares[i].second) + Picture(10, (name + std::to_string(i)).c_str()) +
                  "0 600 -\n";
    }
    return script;
}

// The seeded game. The positions are those of the squares lit for the pick on the board's overhead view.
std::string Script() {
    std::string script = quick_play_script::FromTheBoot() + quick_play_script::ToTheFirstResults() + Turns(11);
    // The third round: the person owes the two squares it holds, the only ones lit; the question's first
    // button gives them.
    script += TurnUponAPick("quick_person_owes") + PickSquare("-0.328", "-0.41") + Picture(5, "owed_first") +
              PickSquare("0.625", "-0.232") + Picture(5, "owed_second") + Picture(40, "quick_person_give") +
              Step(20, "DOWN") + Step(10, "A") + Turns(3);
    // Then the person, the poorest, lands on Guild Purse and takes three squares of the richer players: Cinder
    // Yard, Highwater Terrace and Westwater Pier.
    script += TurnUponAPick("quick_person_takes") +
              TakeSquares({{"-0.40", "0.772"}, {"0.397", "0.75"}, {"0.60", "0.518"}}, "taken_") + Turns(4);
    // The fourth round lands the person there again: Brindle Pier, Mariners Parade and Ropewalk.
    script += TurnUponAPick("takes_again") +
              TakeSquares({{"-0.603", "0.487"}, {"0.6875", "0.371"}, {"-0.844", "0.170"}}, "taken_again_") + Turns(2);
    // Then the person owes a square twice: Cinder Yard, given, and once the title deed shown for it is put
    // away (with the pointer off the board), Highwater Terrace; a press on a square while the question is up
    // does nothing.
    script += TurnUponAPick("owes_again") + PickSquare("-0.40", "0.772") + Picture(40, "give_again") +
              Step(20, "DOWN") + Step(10, "A");
    script += Until(300, "playerprompt|Hint") + Picture(20, "deed_given") + Point(30, "0", "-0.95") +
              Picture(1, "deed_off_the_board") + Step(10, "DOWN") + Picture(5, "deed_lit") + Step(5, "A") +
              Picture(30, "owes_once_more") + PickSquare("0.397", "0.75") + Picture(40, "give_once_more") +
              PickSquare("-0.40", "0.772") + Picture(40, "pressed_under_the_question") + Step(20, "DOWN") +
              Step(10, "A") + Picture(40, "given_again") + Turns(1);
    // Passing Go, the person chooses a square of the bank's: Highwater Terrace again.
    script += TurnUponAPick("quick_person_go") + PickSquare("0.397", "0.75") + Picture(40, "gone") + Turns(3);
    // The fifth round: the person owes a square once more, and gives Highwater Terrace.
    script += TurnUponAPick("owes_in_the_fifth") + PickSquare("0.397", "0.75") + Picture(40, "give_in_the_fifth") +
              Step(20, "DOWN") + Step(10, "A") + Turns(1);
    // And again: Brindle Pier.
    script += TurnUponAPick("owes_again_in_the_fifth") + PickSquare("-0.603", "0.487") +
              Picture(40, "give_again_in_the_fifth") + Step(20, "DOWN") + Step(10, "A") + Turns(2);
    // Then two at once, Westwater Pier and Mariners Parade, each picked and looked at; the next turn's A gives
    // them.
    script += TurnUponAPick("owes_two") + PickSquare("0.60", "0.518") + Picture(40, "owed_westwater") + "0 600 -\n" +
              PickSquare("0.6875", "0.371") + Picture(40, "owed_mariners") + "0 600 -\n" + Turns(1);
    // Once a seat has built on Tallow Lane, one more: Ropewalk. The reminder stays up over the pick, and the
    // title deed shown for the square given is put away as before; then one more still: Tanners Close.
    script += Until(300, "playerprompt|Hint") + Picture(20, "owes_ropewalk") + PickSquare("-0.844", "0.170") +
              Picture(40, "give_ropewalk") + Step(20, "DOWN") + Step(10, "A");
    script += Until(300, "playerprompt|Hint") + Picture(20, "ropewalk_deed") + Point(30, "0", "-0.95") +
              Step(10, "DOWN") + Step(5, "A") + Picture(30, "owes_tanners") + PickSquare("-0.906", "0.058") +
              Picture(40, "give_tanners") + Step(20, "DOWN") + Step(10, "A") + Picture(40, "given_tanners") + Turns(1);
    // A computer seat lands on Guild Purse, and the person, the poorest, takes three squares back: Brindle Pier,
    // Mariners Parade and Ropewalk.
    script += TurnUponAPick("quick_person_takes_last") +
              TakeSquares({{"-0.603", "0.487"}, {"0.6875", "0.371"}, {"-0.844", "0.170"}}, "taken_last_") + Turns(4);
    // The sixth and last round: the person owes a square, and gives Brindle Pier; once its deed is put away,
    // Ropewalk.
    script += TurnUponAPick("owes_in_the_last") + PickSquare("-0.603", "0.487") + Picture(40, "give_in_the_last") +
              Step(20, "DOWN") + Step(10, "A");
    script += Until(300, "playerprompt|Hint") + Picture(20, "last_deed") + Point(30, "0", "-0.95") + Step(10, "DOWN") +
              Step(5, "A") + Picture(30, "owes_last_again") + PickSquare("-0.844", "0.170") +
              Picture(40, "give_last_again") + Step(20, "DOWN") + Step(10, "A") + Picture(40, "given_last_again") +
              Turns(1);
    // A computer seat, the poorest now, takes three squares, and the person owes one more: Mariners Parade.
    script += TurnUponAPick("owes_at_the_end") + PickSquare("0.6875", "0.371") + Picture(40, "give_at_the_end") +
              Step(20, "DOWN") + Step(10, "A");
    // The person answers on: the game's last results, the pay-off and what follows the game.
    return script + Turns(40);
}

// Remote 1 holds no button (the set-up's one remote disconnects it): it waits for the end's screens and has
// them written, however long the person's turns took to reach them. The last results are taken while the
// presenter still speaks over them, their Continue held back until he is done.
std::string EndPictures() {
    return "1 100000 until wins the game\n1 30 picture quick_person_results\n"
           "1 100000 until The pay-off shows\n1 60 picture quick_person_payoff\n";
}

TEST(QuickPlayPersonProgramTest, APersonPlaysTheWholeGamePickingDiceAndSquaresWithThePointer) {
    const fs::path root = fs::temp_directory_path() / ("vantor-quick-person-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
                                     "-frames=" + (root / "frames").string(), "-frameat=1", "-edition=richest",
                                     "-RandomNumberSeed=12", "-MaxFrames=53200"},
                                    EndPictures() + Script(), 1700);
    EXPECT_EQ(run.status, 1) << run.err;  // the limit ends the run
    const std::string& log = run.err;

    ASSERT_NE(log.find("vantor: launched into the richest game"), std::string::npos) << log;
    ASSERT_NE(log.find("Set player 4"), std::string::npos) << log;
    // A mini-game a round, its places the round's order of picking dice, and the person's die picked with the
    // pointer once its remote prompted it.
    EXPECT_EQ(Occurrences(log, "MiniGame: Player 4, position"), static_cast<std::size_t>(kRounds)) << log;
    EXPECT_EQ(Occurrences(log, "Dice pick order: "), static_cast<std::size_t>(kRounds)) << log;
    EXPECT_EQ(Occurrences(log, "Player 1 picked "), static_cast<std::size_t>(kRounds)) << log;
    // Squares dealt to every seat, the person's among them; the squares given and taken, each pick confirmed.
    EXPECT_GE(Occurrences(log, "Player 1 collected "), 2u) << log;
    EXPECT_EQ(Occurrences(log, "Player 1, pick property to steal"), 3u) << log;
    EXPECT_EQ(Occurrences(log, "Transfer Confirmed"), 15u) << log;
    EXPECT_EQ(log.find("Transfer refused"), std::string::npos) << log;

    // The game ends after its last round: the richest seat wins, the pay-off shows it, and the game is left.
    const std::size_t won = log.find(" wins the game\n");
    ASSERT_NE(won, std::string::npos) << "the game never ended\n" << log;
    const std::string winner = log.substr(log.rfind('\n', won) + 1, won - log.rfind('\n', won) - 1);
    EXPECT_EQ(winner, "Player 2") << log;  // the seeded game's
    EXPECT_GT(won, log.rfind("MiniGame: Player 4, position")) << log;
    const std::size_t shown = log.find("The pay-off shows " + winner + " the winner", won);
    ASSERT_NE(shown, std::string::npos) << log;
    const std::size_t ended = log.find("The pay-off ends the game", shown);
    ASSERT_NE(ended, std::string::npos) << log;
    EXPECT_NE(log.find("The game is quit", ended), std::string::npos) << log;
    // The person's answers after it fall on the title, whose game select launches the Tellus edition.
    EXPECT_NE(log.find("OSExecl(/vantor.dol, -edition=tellus)", ended), std::string::npos) << log;

    for (const char* name : {"quick_person_owes", "quick_person_give", "quick_person_takes", "quick_person_go",
                             "quick_person_takes_last", "quick_person_results", "quick_person_payoff"}) {
        EXPECT_TRUE(golden::MatchesWrittenFrame("tests/e2e/golden", name, root / "frames")) << log;
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace quick_play_person_e2e
