// The engine program driven by a remote script alone, as a person plays a Classic game to its end: started as
// the game select's launch starts it, on the Tellus edition's splash, the person at remote 0 sets up a game
// against one computer seat, lowers the starting cash and the wage in the house rules to the least they
// allow, and plays each go as the trace shows its questions until a debt it cannot pay leaves it the
// bankruptcy question, which it answers yes. The computer seat is left alone: the pay-off names it the
// winner, ends the game by itself, and the program is back on the title, whose game select the person
// then opens; the edition launched again on the ledger it left offers no game to carry on. The game's log of
// payments is checked against each seat's cash at every go. A second run plays
// the same from the title, started as a person starts the program, through the game select and its launch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/money_log.h"
#include "tests/e2e/presenter_arrivals.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"

namespace classic_whole_game_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

// Remote 1 holds no button: it only waits for the screens that remote 0's answers bring and has them written.
// The set-up's one remote disconnects it, and its script goes on all the same.
// The bankruptcy question is taken ten frames after the person's B opens it, before its RIGHT and A.
std::string Pictures() {
    return "1 100000 until Declare bankruptcy?\n1 10 picture classic_bankruptcy_question\n"
           "1 100000 until The pay-off shows\n1 60 picture classic_payoff\n";
}

constexpr std::int64_t kLeastStartCash = 5000000;  // the Tellus board's 15,000,000 stepped down twice

// The edition launched again on the ledger the paid-off game left: its play button goes to the board choice,
// with no offer to carry on with the game that is over.
void ExpectTheFinishedGameNotOffered(const std::filesystem::path& root) {
    const std::string script = classic_person_script::Step(300, "DOWN") + classic_person_script::Step(10, "A") +
                               classic_person_script::Step(300, "A") +  // the autosave warning, the splash
                               classic_person_script::Picture(60, "classic_relaunched");
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
                                     "-frames=" + (root / "relaunch").string(), "-edition=tellus", "-MaxFrames=900"},
                                    script, 600);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err.find("A game is waiting"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("picture classic_relaunched shows SelectBoard.fng: \"Choose a board\""), std::string::npos)
        << run.err;
}

// Plays the whole game from `start` (the script up to the edition's splash) with the program's `launch`
// options, and checks it from the game's first go to the title after the pay-off, and its `pictures`.
void PlayToThePayOffAndTheTitle(const std::string& start, const std::vector<std::string>& launch, const bool pictures) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vantor-whole-game-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::string script =
        Pictures() + start + classic_person_script::TwoSeatsToTheSummary() + classic_person_script::LeastCashAndStart();
    for (int i = 0; i < 90; ++i) {
        script += classic_person_script::AnswerToBankruptcy();
    }
    std::vector<std::string> args = {program_paths::Vantor(),
                                     "-NoFMV",
                                     "-saveroot=" + (root / "save").string(),
                                     "-frames=" + (root / "frames").string(),
                                     "-frameat=1",
                                     "-MaxFrames=32000"};
    args.insert(args.end(), launch.begin(), launch.end());
    const program_process::ProcessRun run = program_process::RunProcess(args, script, 1700);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string& log = run.err;
    const std::size_t go = log.find("Player 1 starts a go with ");
    ASSERT_NE(go, std::string::npos) << "the game never began\n" << log;
    EXPECT_LT(log.find("launched into the Tellus edition"), go) << log;
    EXPECT_EQ(log.substr(go + 26, log.find('\n', go) - go - 26), std::to_string(kLeastStartCash)) << log;
    EXPECT_EQ(log.find("Player 3 starts a go"), std::string::npos) << "an empty seat played\n" << log;
    // The debt opens the accounts; their back button asks, and the second button says yes.
    const std::size_t asked = log.find("Declare bankruptcy?", go);
    ASSERT_NE(asked, std::string::npos) << "the person was never asked\n" << log;
    const std::size_t bankrupt = log.find("Player 1 went bankrupt", asked);
    ASSERT_NE(bankrupt, std::string::npos) << "the answer never made the person bankrupt\n" << log;
    const std::size_t winner = log.find("The pay-off shows ", bankrupt);
    ASSERT_NE(winner, std::string::npos) << "the pay-off never came\n" << log;
    EXPECT_EQ(log.substr(winner, log.find('\n', winner) - winner), "The pay-off shows Player 2 the winner") << log;
    const std::size_t ended = log.find("The pay-off ends the game", winner);
    ASSERT_NE(ended, std::string::npos) << log;
    // The person's last answers after the game fall on the title: its A opens the game select, which
    // launches the Tellus edition again.
    EXPECT_NE(log.find("OSExecl(/vantor.dol, -edition=tellus)", ended), std::string::npos)
        << "the title never came back\n"
        << log;
    EXPECT_EQ(log.find(" starts a go with ", ended), std::string::npos) << log;
    const money_log::Check money = money_log::CheckCash(log.substr(0, ended), kLeastStartCash);
    EXPECT_GT(money.payments, 0);
    EXPECT_EQ(money.failure, "");
    // The presenter follows each move to its square; any short one, along a side or round a corner, carries
    // him there by its own motion, on the board's edge and turned to the side he stands on. (This seed's game
    // has none: its moves are all walks and runs.)
    const std::vector<presenter_arrivals::Arrival> arrivals = presenter_arrivals::Read(log.substr(0, ended));
    EXPECT_GT(arrivals.size(), 10u) << log;
    static_cast<void>(presenter_arrivals::ExpectOnTheEdge(arrivals));
    if (pictures) {
        EXPECT_TRUE(golden::MatchesWrittenFrame("tests/e2e/golden", "classic_bankruptcy_question", root / "frames"))
            << log;
        EXPECT_TRUE(golden::MatchesWrittenFrame("tests/e2e/golden", "classic_payoff", root / "frames")) << log;
    }
    ExpectTheFinishedGameNotOffered(root);
    std::filesystem::remove_all(root);
}

// On the way the computer seat wins an auction the person started for more than its cash and mortgages to
// pay: its notice of the purchase is closing when the person's question at the end of that go comes.
// The seed is the one the clock gave this game when the script was written, named: the game does not hang on the
// frame it loads in. After the game the script's presses go on and the game select launches the edition again and
// again until the frame limit.
TEST(ClassicWholeGameProgramTest, APersonGoesBankruptThePayOffNamesTheWinnerAndTheTitleComesBack) {
    PlayToThePayOffAndTheTitle(classic_person_script::BootQuestions(), {"-edition=tellus", "-RandomNumberSeed=130240"},
                               true);
}

// The same as a person starts it: the program with no arguments but a seed, the title, the game select and its
// launch of the Tellus edition, which keeps the seed. On the clock's seed, taken later in this run, the person
// may not go bankrupt within the run; the seed's game is another, so its pictures are not compared.
TEST(ClassicWholeGameProgramTest, FromTheTitleThroughTheGameSelectsLaunchAPersonPlaysToThePayOff) {
    PlayToThePayOffAndTheTitle(
        classic_person_script::BootQuestions() + classic_person_script::TitleToTheLaunchedSplash(),
        {"-RandomNumberSeed=1"}, false);
}

}  // namespace
}  // namespace classic_whole_game_program_e2e
