// The engine program driven by a remote script alone, as a person plays a Classic game: started as the game
// select's launch starts it, on the Tellus edition's splash, the person at remote 0 sets up a game against
// three computer seats, hears the intro's music out, rolls for the order of play, bids and passes at the computer
// seats' auctions, plays a turn of its own and opens the accounts on the game's question, which its back
// button closes, and then goes on to the next go by the question's second button (right of the first). The
// game's log of payments is checked against each seat's cash at every go.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/money_log.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"

namespace classic_game_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

using namespace classic_person_script;

// One go of the person's, seen from outside: A a roll, a hint, a bid or a question's first button, B a pass.
// The question at the end of a go comes once the presenter has pulled up on the square, however long his
// move takes: its A opens the accounts once it shows, B closes them once they have opened, and once the
// question is back RIGHT lights its second button, which A presses to end the go. A wait that runs out (a
// computer seat's go) presses anyway.
std::string AGo() {
    return Step(50, "A") + Step(50, "B") + Until(300, "Accounts or next turn?|Accounts or roll again?") +
           Step(10, "A") + Until(100, "Started New accounts") + Step(30, "B") +
           Until(100, "Accounts or next turn?|Accounts or roll again?") + Step(30, "RIGHT") + Step(10, "A") +
           Step(50, "B");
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

// The goldens of a scripted game are chosen frames, by number or by the script's picture steps: only those
// pictures are written, and a list that is not frame numbers is refused before anything runs.
TEST(ClassicGameFramesTest, OnlyTheChosenFramesAreWritten) {
    const std::string frames = SaveRoot("vantor-chosen-frames");
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + frames + "-save",
                                     "-frames=" + frames, "-frameat=30,4,30", "-MaxFrames=40"},
                                    "0 20 picture boot\n", 300);
    EXPECT_EQ(run.status, 1) << run.err;
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(frames)) {
        written.push_back(entry.path().filename().string());
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"boot.png", "frame_000004.png", "frame_000030.png"}));
    // Without -frames the script's picture is named as not written, and the run goes on.
    const program_process::ProcessRun unwritten = program_process::RunProcess(
        {program_paths::Vantor(), "-NoFMV", "-saveroot=" + frames + "-save", "-MaxFrames=30"}, "0 20 picture boot\n",
        300);
    EXPECT_EQ(unwritten.status, 1) << unwritten.err;
    EXPECT_NE(unwritten.err.find("picture boot is not written"), std::string::npos) << unwritten.err;
    std::filesystem::remove_all(frames);
    std::filesystem::remove_all(frames + "-save");
    for (const char* list : {"-frameat=", "-frameat=4,,30", "-frameat=4;30", "-frameat=-4"}) {
        const program_process::ProcessRun refused =
            program_process::RunProcess({program_paths::Vantor(), "-frames=" + frames, list, "-MaxFrames=40"}, {}, 60);
        EXPECT_EQ(refused.status, 2) << list << "\n" << refused.err;
        EXPECT_NE(refused.err.find("frameat needs the numbers of the frames to write"), std::string::npos)
            << refused.err;
        EXPECT_FALSE(std::filesystem::exists(frames)) << list;
    }
}

// The auction that starts at `from`: the person's bid and pass, the hammer's countdown after the last bid, and
// the last bidder winning at its bid. Where the auction ends in the log, or npos with a failure.
std::size_t CheckAuction(const std::string& log, const std::size_t from) {
    const std::size_t won = log.find(" at auction for ", from);
    if (won == std::string::npos) {
        ADD_FAILURE() << "the auction never ended\n" << log;
        return won;
    }
    const std::string auction = log.substr(from, log.find('\n', won) - from);
    EXPECT_NE(auction.find("Player 1 bid "), std::string::npos) << "the person's A never bid\n" << auction;
    EXPECT_NE(auction.find("Player 1 passed"), std::string::npos) << "the person's B never passed\n" << auction;
    const std::size_t lastBid = auction.rfind(" bid ");
    const std::size_t once = auction.find("Going once", lastBid);
    const std::size_t twice = auction.find("Going twice", once);
    EXPECT_NE(auction.find("Gone", twice), std::string::npos) << auction;
    const std::size_t bidLine = auction.rfind('\n', lastBid) + 1;
    const std::string bidder = auction.substr(bidLine, lastBid - bidLine);
    const std::string amount = auction.substr(lastBid + 5, auction.find('\n', lastBid) - lastBid - 5);
    const std::size_t winLine = auction.rfind('\n') + 1;
    EXPECT_EQ(auction.substr(winLine, bidder.size() + 5), bidder + " won ") << auction;
    EXPECT_EQ(auction.substr(auction.rfind(' ') + 1), amount) << auction;
    return won;
}

TEST(ClassicGameProgramTest, APersonBidsAndPassesAtAuctionsPlaysItsTurnLeavesTheAccountsAndEndsItsGo) {
    std::string goes;
    // The dice tumble for about two seconds a roll, so the presses repeat for a while after the first go.
    for (int i = 0; i < 24; ++i) {
        // A: a roll, a hint, a bid, or the accounts on the question; B: a pass, or the accounts' back; then the
        // next go. The presenter walks with the counters, so the question may come only after RIGHT: the A meant
        // for its second button then opens the accounts, and a last B closes them.
        goes += AGo();
    }
    const program_process::ProcessRun run = PlayLaunched("vantor-classic-game", goes, 9000);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::size_t connected = run.err.find("Player 4 successfully connected");
    ASSERT_NE(connected, std::string::npos) << "the game never loaded\n" << run.err;
    // The computer seats' squares go to auction, where the person bids with A and passes with B.
    const std::size_t auction = run.err.find(" went to auction", connected);
    ASSERT_NE(auction, std::string::npos) << run.err;
    CheckAuction(run.err, auction);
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

// The person's pause button opens the pause menu over the board: its first button lets the game go on; its
// second opens the options, which the game's own chapter must hold (the front end's is unloaded by then) and
// whose back button (B) gives the menu back, lit where it was; its third quits, once the question that
// follows says yes, and the game ends on the title, from which the game select launches a game again.
TEST(ClassicGameProgramTest, APersonPausesGoesOnClosesTheOptionsAndQuitsToTheTitle) {
    const std::string pauses = Step(100, "PLUS") + Step(50, "A") +                     // pause, go on
                               Step(100, "PLUS") + Step(50, "DOWN") + Step(20, "A") +  // pause, the options
                               Step(150, "B") +                                        // the options closed
                               Step(100, "UP") + Step(20, "A") +                       // go on
                               Step(100, "PLUS") + Step(50, "DOWN") + Step(20, "DOWN") + Step(20, "A") +  // quit
                               Step(100, "RIGHT") + Step(20, "A") +  // "Yes" to quitting
                               Step(600, "A") +                      // the title
                               Step(300, "A");                       // the game select: the Tellus edition
    const program_process::ProcessRun run = PlayLaunched("vantor-classic-pause", pauses, 4700);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::size_t paused = run.err.find("The game is paused by player 1");
    ASSERT_NE(paused, std::string::npos) << run.err;
    const std::size_t goesOn = run.err.find("The pause ends", paused);
    ASSERT_NE(goesOn, std::string::npos) << run.err;
    const std::size_t options = run.err.find("The game is paused by player 1", goesOn);
    ASSERT_NE(options, std::string::npos) << run.err;
    const std::size_t closed = run.err.find("The pause ends", options);
    ASSERT_NE(closed, std::string::npos) << "the options never gave the pause menu back\n" << run.err;
    const std::size_t quitting = run.err.find("The game is paused by player 1", closed);
    ASSERT_NE(quitting, std::string::npos) << run.err;
    const std::size_t quit = run.err.find("The game is quit", quitting);
    ASSERT_NE(quit, std::string::npos) << run.err;
    EXPECT_NE(run.err.find("OSExecl(/vantor.dol, -edition=tellus)", quit), std::string::npos)
        << "the title and the game select never came back\n"
        << run.err;
    EXPECT_EQ(run.err.find("could not open the package"), std::string::npos) << run.err;
}

// From the accounts the person trades: the trade button (right of the back button) closes them for the
// choice of a partner, the top right corner (player 2's) chosen with the pointer, and the accounts come back
// as the trade with that player; A answers the trade's hint, and B calls the trade off.
TEST(ClassicGameProgramTest, APersonChoosesATradingPartnerWithThePointerAndCallsTheTradeOffWithB) {
    const std::string trade = ToThePartnerChoice() + PointAndPress(240, "0.9", "-0.9", "A") +  // player 2's corner
                              Until(900, "Hint 37") + Step(200, "A") +                         // the trade's hint
                              Step(100, "B") +                                                 // the trade called off
                              Step(100, "-");
    const program_process::ProcessRun run = PlayLaunched("vantor-classic-trade", ToTheFirstAccounts() + trade, 8000);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::size_t accounts = run.err.find("Started New accounts");
    ASSERT_NE(accounts, std::string::npos) << run.err;
    const std::size_t pressed = run.err.find("TRADE BUTTON PRESSED", accounts);
    ASSERT_NE(pressed, std::string::npos) << run.err;
    const std::size_t left = run.err.find("Tile selected -2", pressed);
    ASSERT_NE(left, std::string::npos) << "the accounts never closed for the choice\n" << run.err;
    const std::size_t chosen = run.err.find("Player 1 chose Player 2 to trade with", left);
    ASSERT_NE(chosen, std::string::npos) << "no partner was chosen\n" << run.err;
    const std::size_t off = run.err.find("Player 1 called the trade off", chosen);
    EXPECT_NE(off, std::string::npos) << "B never called it off\n" << run.err;
    EXPECT_EQ(run.err.find(" a trade", pressed), std::string::npos) << "a deal went out\n" << run.err;
    // The presenter speaks of the deal called off.
    EXPECT_NE(run.err.find("(Classic-Deal-Cancelled) queued", chosen), std::string::npos) << run.err.substr(chosen);
    EXPECT_EQ(money_log::CheckCash(run.err, kTellusStartCash).failure, "");
}

// A deal made by a person in the launched run: Brindle Pier, picked on the board with the pointer at its
// centre, for cash asked of the partner on the calculator, whose keys and the cash box are pressed where the
// pointer rests; the partner answers the offer, and the cash moves as the money log has it.
TEST(ClassicGameProgramTest, APersonOffersASquareForCashTypedOnTheCalculatorAndThePartnerAnswers) {
    const std::string deal = ToThePartnerChoice() + PointAndPress(240, "0.9", "-0.9", "A") +      // player 2's corner
                             Until(900, "Hint 37") + Step(200, "A") +                             // the trade's hint
                             Point(200, "-0.6", "0.5") + PointAndPress(20, "-0.6", "0.5", "A") +  // Brindle Pier
                             PointAtButton("-0.17", "0.42") +                     // "Ask for coin": the calculator
                             Step(100, "-") + PointAtButton("-0.125", "0.166") +  // 1
                             PointAtButton("0", "0.25") + PointAtButton("0", "0.25") +  // 0, 0
                             PointAtButton("0.125", "0.25") +                           // enter
                             Step(100, "-") + PointAtButton("0.416", "0.527") +         // "Offer the deal"
                             Step(600, "-");
    const program_process::ProcessRun run = PlayLaunched("vantor-classic-deal", ToTheFirstAccounts() + deal, 9000);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::size_t chosen = run.err.find("Player 1 chose Player 2 to trade with");
    ASSERT_NE(chosen, std::string::npos) << "no partner was chosen\n" << run.err;
    const std::size_t square = run.err.find("Player 1 put Brindle Pier into the trade", chosen);
    ASSERT_NE(square, std::string::npos) << "the pointer never picked the square\n" << run.err;
    const std::size_t cash = run.err.find("Player 2 is to pay 1000000 in the trade", square);
    ASSERT_NE(cash, std::string::npos) << "the calculator never took the amount\n" << run.err;
    const std::size_t offered = run.err.find("Player 1 offered Player 2 a trade", cash);
    ASSERT_NE(offered, std::string::npos) << "the deal never went out\n" << run.err;
    const std::size_t accepted = run.err.find("Player 2 accepted the trade with Player 1", offered);
    const std::size_t refused = run.err.find("Player 2 turned down the trade with Player 1", offered);
    ASSERT_TRUE(accepted != std::string::npos || refused != std::string::npos) << "no answer\n" << run.err;
    if (accepted != std::string::npos) {
        EXPECT_NE(run.err.find("Player 2 paid 1000000 to player 1", accepted), std::string::npos) << run.err;
    }
    EXPECT_EQ(money_log::CheckCash(run.err, kTellusStartCash).failure, "");
}

// In a game of two seats a person whose script waits for the roll and each question before answering plays
// its goes: the roll for the order of play, its roll, "Next turn" on the question at the end of its first go,
// after which the computer seat plays, and a square bought at one of its goes; the empty seat never does.
TEST(ClassicGameProgramTest, InAGameOfTwoAPersonWaitsForEachQuestionAndEndsItsGo) {
    const std::string save = SaveRoot("vantor-classic-two");
    std::string script = TwoSeatsFromTheBoot();
    for (int i = 0; i < 10; ++i) {
        script += PlayOn();
    }
    const program_process::ProcessRun run = program_process::RunProcess(
        {program_paths::Vantor(), "-NoFMV", "-saveroot=" + save, "-edition=tellus", "-MaxFrames=4000"}, script, 600);
    std::filesystem::remove_all(save);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::size_t connected = run.err.find("Player 2 successfully connected");
    ASSERT_NE(connected, std::string::npos) << "the game never loaded\n" << run.err;
    const std::size_t go = run.err.find("Player 1 starts a go with 15000000", connected);
    ASSERT_NE(go, std::string::npos) << "the order of play was never rolled\n" << run.err;
    const std::size_t question = run.err.find("Accounts or next turn?", go);
    ASSERT_NE(question, std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Player 2 starts a go", question), std::string::npos) << "the go never ended\n" << run.err;
    EXPECT_NE(run.err.find("Player 1 bought ", go), std::string::npos) << "the buying question was never answered\n"
                                                                       << run.err;
    EXPECT_EQ(run.err.find("Started New accounts"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Player 3 starts a go"), std::string::npos) << "an empty seat played\n" << run.err;
    EXPECT_EQ(money_log::CheckCash(run.err, kTellusStartCash).failure, "");
}

TEST(ClassicGameProgramTest, APersonGoesFromTheTitleThroughTheGameSelectsLaunchToItsFirstRoll) {
    const std::string save = SaveRoot("vantor-classic-title");
    std::string script = BootQuestions() + TitleToTheLaunchedSplash() + FromTheSplash();
    // The presenter walks to the first go and the board's loads take longer on a busy machine, so the presses
    // go on for a while after the first roll would come on an idle one.
    for (int i = 0; i < 32; ++i) {
        script += Step(58, "A");  // the tutorial's hints and the rolls
    }
    const program_process::ProcessRun run = program_process::RunProcess(
        {program_paths::Vantor(), "-NoFMV", "-saveroot=" + save, "-MaxFrames=6400"}, script, 600);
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
