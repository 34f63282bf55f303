// A whole Classic game screen by screen, as a person plays it: the engine program with the defaults a user
// gets (the movies on, an empty save root), seeded by the option a user gives, driven by a remote script alone.
// Remote 0 is the person: the boot's notices, the title, the game select's edition (which launches the program
// again), the splash, the passport, the board, one remote, one person, the person's seat and a computer's, the
// third seat emptied, the house rules' least starting cash, the summary's start, the intro and the fly-by's
// Start; then everything the game puts to it (a hint, the order of play, a card, a question, with its second
// button: buy, next turn), each answered once the trace shows it, never by a press into a computer seat's go; at
// the end of the go that makes a set whole, the accounts, a trade begun and called off, the set built on and a
// square mortgaged; the pause menu; and on until a debt it cannot pay leaves it the bankruptcy question, which it
// answers yes; the pay-off names the winner and the title comes back. Remotes 1 to 3, which
// the set-up leaves unused, keep pictures of what the game shows by itself: an auction, a card, rent, a trade
// offered, jail, the bankruptcy question, the pay-off and the title again.
//
// Every screen is kept as a picture and checked: not one colour, every text inside its box and over no other
// text by the program's own account of each picture, and every amount in the board's money ("~900K", never the
// plain table's "~90"). A contact sheet of the pictures is written into the build tree for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "audio/game/sound_tables.h"
#include "platform/gx/png_image.h"
#include "tests/e2e/board_music.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/money_log.h"
#include "tests/e2e/pack_tones.h"
#include "tests/e2e/picture_texts.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"
#include "tests/support/wav_measure.h"
#include "tools/art/art_contact_sheet.h"

namespace classic_walk_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

using namespace classic_person_script;

constexpr int kSeed = 7;
constexpr std::int64_t kLeastStartCash = 5000000;
// The walk heard with -sound up to the first auction and a little past it.
constexpr int kHeardFrames = 9000;

// The boot with its movies, as the README's walk presses it, to the launched run's autosave warning.
std::string TheBoot() {
    return Picture(120, "walk_legal_text") + Picture(270, "walk_autosave") + Step(10, "DOWN") + Step(10, "A") +
           Picture(190, "walk_ledger") + Step(10, "DOWN") + Step(10, "A") + Picture(390, "walk_title") + Step(10, "A") +
           Picture(190, "walk_game_select") + Step(10, "A") + Step(600, "DOWN") + Step(10, "A");
}

// From the splash: the passport opened and closed, the Tellus board, one remote and one person, the person's
// seat and a computer's, the third seat stepped to "Empty Seat" and the seats ended there; on the summary the
// house rules, the starting cash stepped down twice to its least, OK, and the summary's start; the intro plays
// out by itself and the fly-by's Start begins the game.
std::string TheSetUp() {
    return Picture(200, "walk_splash") + Step(10, "A") + Step(100, "A") + Picture(360, "walk_passport") +
           Step(10, "B") + Step(100, "LEFT") + Picture(20, "walk_board") + Step(10, "A") + Picture(90, "walk_remotes") +
           Step(10, "A") + Picture(90, "walk_people") + Step(10, "A") + Picture(90, "walk_seat") + Step(10, "A") +
           Step(100, "A") +                                                           // the computer's seat
           Step(100, "UP") + Step(20, "UP") + Step(20, "A") + Step(20, "A") +         // the third seat's type
           Picture(10, "walk_empty_seat") + Step(10, "A") +                           // to "Empty Seat"
           Step(50, "DOWN") + Step(20, "DOWN") + Step(20, "RIGHT") + Step(20, "A") +  // Next
           Picture(179, "walk_summary") + Step(10, "UP") + Step(20, "A") +            // the house rules
           Picture(90, "walk_house_rules") + Step(10, "UP") + Step(20, "UP") + Step(20, "UP") + Step(20, "A") +
           Step(20, "A") +  // the least starting cash
           Step(20, "DOWN") + Step(20, "DOWN") + Step(20, "DOWN") + Picture(10, "walk_house_rules_set") +
           Step(10, "A") +                       // OK
           Step(100, "RIGHT") + Step(20, "A") +  // the summary's start
           Until(3000, "The fly-by waits for Start") + Picture(40, "walk_flyby") + Step(10, "A");
}

// This seed's game puts this many things to the person (questions, hints, cards, its jailing, rents) before
// the question at the end of the go that buys Tallow Lane, the second square of its set. Each answer waits for
// what it answers, so the count holds however long the presenter or the seats take.
constexpr int kAnswersToTheSet = 93;

// That question's first button opens the accounts (their hint and the trade's were read earlier in the game):
// the trade button and player 2's corner begin a trade, which B calls off; the pointer picks Cinder Yard for
// its card, whose third action down builds the set and whose close bar three up puts it away; the pointer picks
// Brindle Pier at its boat, above the accounts' back button, the first action down mortgages it and Right and A
// say yes; B closes the accounts and the question comes back with nothing lit: Right twice and A end the go.
std::string TheSetsGo() {
    return Until(2000, "Accounts or next turn?") + Step(40, "A") + Until(1500, "Started New accounts") +
           Picture(100, "walk_accounts") + Step(100, "RIGHT") + Step(20, "A") + Until(600, "Tile selected -2") +
           Picture(60, "walk_partner") + PointAndPress(180, "0.9", "-0.9", "A") + Until(600, "to trade with") +
           Picture(100, "walk_trade") + Step(10, "B") + Until(600, "Player 1 called the trade off") +
           Step(100, "-") +  // Cinder Yard's card
           Point(200, "-0.43", "0.72") + Point(20, "-0.43", "0.72") + "0 2 A pointer -0.43 0.72\n" +
           Until(300, "Tile selected 3") + Point(80, "0.9", "-0.95") + Picture(20, "walk_set_card") + Step(20, "DOWN") +
           Step(30, "DOWN") + Step(30, "DOWN") + Picture(10, "walk_build_the_set") + Step(10, "A") +
           Until(300, "is buying a house") + Picture(100, "walk_houses_built") + Step(60, "UP") + Step(10, "UP") +
           Step(10, "UP") + Picture(10, "walk_card_close") + Step(10, "A") + Step(100, "-") +  // Brindle Pier's card
           Point(150, "-0.58", "0.44") + "0 2 A pointer -0.58 0.44\n" + Until(300, "Tile selected 5") +
           Point(80, "0.9", "-0.95") + Picture(20, "walk_pier_card") + Step(20, "DOWN") +
           Picture(10, "walk_card_mortgage") + Step(10, "A") + Step(60, "RIGHT") +
           Picture(10, "walk_mortgage_question") + Step(10, "A") + Until(300, "The bank paid") +
           Picture(40, "walk_mortgaged") + Step(60, "UP") + Step(10, "A") + Step(60, "B") +
           Until(600, "Accounts or next turn?") + Step(40, "RIGHT") + Step(10, "RIGHT") + Step(10, "A");
}

// At the roll of the person's next go, + pauses the game and the menu's first button carries on; A rolls.
std::string ThePause() {
    return Until(4000, "Press A to roll dice") + Step(60, "PLUS") + Picture(50, "walk_pause") + Step(10, "A") +
           Step(60, "A");
}

// Remotes 1 to 3 each rest until the trace names what they picture, in the order this game shows them: the
// first buy question and, once the square is bought, its money flying to the bank, an auction, a trade offered,
// the person jailed and its question in jail; a card the person draws and the rent it pays; the bankruptcy
// question, the pay-off and the title after it.
std::string TheWatchers() {
    return "1 100000 until Do you want to buy\n1 10 picture walk_buy\n1 100000 until Player 1 bought\n"
           "1 18 picture walk_money_tag\n"
           "1 100000 until went to auction\n1 100 picture walk_auction\n"
           "1 100000 until offered Player 1 a trade\n1 10 picture walk_trade_offer\n"
           "1 100000 until Player 1 is in jail\n1 20 picture walk_jail\n"
           "1 100000 until leave jail?\n1 10 picture walk_jail_question\n"
           "2 100000 until threw highest and goes first.\n2 10 picture walk_order\n"
           "2 100000 until Player 1 drew\n2 20 picture walk_card\n"
           "2 100000 until Player 1 pays Player 2 rent\n2 12 picture walk_rent\n"
           "3 100000 until Declare bankruptcy?\n3 10 picture walk_bankruptcy\n"
           "3 100000 until The pay-off shows\n3 60 picture walk_payoff\n"
           "3 100000 until The game is quit\n3 300 picture walk_title_again\n";
}

// The screens the walk keeps, in the order a person meets them.
constexpr const char* kScreens[] = {
    "walk_legal_text",   "walk_autosave",    "walk_ledger",     "walk_title",         "walk_game_select",
    "walk_splash",       "walk_passport",    "walk_board",      "walk_remotes",       "walk_people",
    "walk_seat",         "walk_empty_seat",  "walk_summary",    "walk_house_rules",   "walk_house_rules_set",
    "walk_flyby",        "walk_order",       "walk_card",       "walk_buy",           "walk_money_tag",
    "walk_auction",      "walk_trade_offer", "walk_jail",       "walk_jail_question", "walk_rent",
    "walk_accounts",     "walk_partner",     "walk_trade",      "walk_set_card",      "walk_build_the_set",
    "walk_houses_built", "walk_card_close",  "walk_pier_card",  "walk_card_mortgage", "walk_mortgage_question",
    "walk_mortgaged",    "walk_pause",       "walk_bankruptcy", "walk_payoff",        "walk_title_again",
};

// The walk as the person and the watchers play it.
std::string TheWalk() {
    std::string script = TheWatchers() + TheBoot() + TheSetUp();
    for (int i = 0; i < kAnswersToTheSet; ++i) {
        script += AnswerWhatIsAsked();
    }
    script += TheSetsGo() + ThePause();
    for (int i = 0; i < 200; ++i) {
        script += AnswerWhatIsAsked();
    }
    return script;
}

TEST(ClassicWalkProgramTest, AWholeGameFromTheBootToTheTitleAgainShowsEveryScreenWhole) {
    const std::filesystem::path root = SaveRoot("vantor-classic-walk");
    const std::filesystem::path frames = root / "frames";
    const program_process::ProcessRun run = program_process::RunProcess(
        {program_paths::Vantor(), "-saveroot=" + (root / "save").string(), "-frames=" + frames.string(), "-frameat=1",
         "-RandomNumberSeed=" + std::to_string(kSeed), "-MaxFrames=49000"},
        TheWalk(), 1700);
    const std::string& log = run.err;

    // The walk's steps, in its order; and what the game brought on the way.
    ASSERT_EQ(program_process::FirstOutOfOrder(log, {"launched into the Tellus edition",
                                                     "The fly-by waits for Start",
                                                     "Hint 38 shows",
                                                     "threw highest and goes first.",
                                                     "Player 1 starts a go with 5000000",
                                                     "Player 1 is in jail",
                                                     "Pay to leave jail?",
                                                     "Player 1 bought Tallow Lane",
                                                     "Started New accounts",
                                                     "Player 1 chose Player 2 to trade with",
                                                     "Player 1 called the trade off",
                                                     "Tile selected 3",
                                                     "Player 1 is buying a house for 800000",
                                                     "Tile selected 5",
                                                     "The bank paid 900000 to player 1",
                                                     "The game is paused by player 1",
                                                     "The pause ends",
                                                     "Declare bankruptcy?",
                                                     "Player 1 went bankrupt",
                                                     "The pay-off shows Player 2 the winner",
                                                     "The pay-off ends the game",
                                                     "The game is quit"}),
              "");
    for (const char* happened : {"Player 1 drew ", "Do you want to buy", "went to auction",
                                 "Player 1 pays Player 2 rent", "Player 2 offered Player 1 a trade"}) {
        EXPECT_NE(log.find(happened), std::string::npos) << happened;
    }
    const std::size_t ended = log.find("The pay-off ends the game");
    EXPECT_EQ(money_log::CheckCash(log.substr(0, ended), kLeastStartCash).failure, "");

    // Each screen whole: written, not one colour, its texts where their packages put them and its sums in the
    // board's money.
    const std::map<std::string, picture_texts::Picture> said = picture_texts::Read(log);
    std::vector<std::string> files;
    for (const char* screen : kScreens) {
        SCOPED_TRACE(screen);
        const std::filesystem::path file = frames / (std::string(screen) + ".png");
        Host::GXPicture picture;
        ASSERT_TRUE(Host::ReadPng(file.string(), picture)) << "never written\n" << log;
        EXPECT_FALSE(golden::IsSingleColour(picture)) << "one flat colour";
        files.push_back(file.string());
        const auto texts = said.find(screen);
        if (texts == said.end()) {
            continue;  // a picture without text
        }
        for (const std::string& fault : texts->second.faults) {
            ADD_FAILURE() << fault;
        }
        for (const std::string& text : texts->second.texts) {
            EXPECT_TRUE(picture_texts::PlainAmounts(text).empty()) << text << " is not in the board's money";
        }
    }
    Art::Sheet sheet;
    std::string error;
    EXPECT_TRUE(Art::WriteContactSheet(files, std::string(VANTOR_CONTACT_SHEET_DIR) + "/classic_walk.png",
                                       Art::SheetOptions{}, sheet, error))
        << error;
    std::filesystem::remove_all(root);
}

// The same walk heard with -sound, from the boot into the game's first goes: the frames limit ends it, as the
// sound of a whole game would take the better part of a gigabyte. The board's music plays; the presenter speaks
// where the trace has him start his lines (the buy question's among them), and the music is taken down under
// his voice; each throw of the dice the trace names lands with "dice_fall", and the auction opens with its
// crowd once the trace names one.
TEST(ClassicWalkProgramTest, TheSameWalkIsHeardWithTheMusicThePresentersLinesAndTheBoardsSounds) {
    const std::filesystem::path root = SaveRoot("vantor-classic-walk-sound");
    std::filesystem::create_directories(root / "sound");
    const program_process::ProcessRun run = program_process::RunProcess(
        {program_paths::Vantor(), "-saveroot=" + (root / "save").string(), "-sound=" + (root / "sound").string(),
         "-RandomNumberSeed=" + std::to_string(kSeed), "-MaxFrames=" + std::to_string(kHeardFrames)},
        TheWalk(), 1200);
    const std::string& log = run.err;
    wav::Sound mix;
    std::string error;
    const bool read = wav::Read((root / "sound" / "mix.wav").string(), mix, &error);
    std::filesystem::remove_all(root);
    ASSERT_TRUE(read) << error << log;
    const std::int64_t ms = mix.rate / 1000;

    // The board's music, from the game's start on.
    const std::int64_t music = board_music::Start(mix);
    ASSERT_GE(music, 0) << "the board's music is never heard\n" << log;
    const double heard = board_music::Level(mix, music + 1000 * ms);
    EXPECT_GT(heard, board_music::kLevel);

    // The presenter: every line the game asks of him starts, the buy question's among them, and under his
    // voice the music goes down to the speech duck and up again after.
    const std::size_t lines = program_process::Occurrences(log, ") queued");
    EXPECT_GE(lines, 3u) << log;
    EXPECT_GE(program_process::Occurrences(log, " starts\n"), lines) << "a line asked of him never started\n" << log;
    EXPECT_NE(log.find("(Classic-LandOn-UnownedProperty-BuyOrAuction) queued"), std::string::npos) << log;
    std::vector<std::pair<std::int64_t, std::int64_t>> ducks;  // from the music's first tenth down to its last
    bool down = false;
    for (std::int64_t at = music + 1000 * ms; at + 500 * ms <= mix.Frames(); at += 100 * ms) {
        const double level = board_music::Level(mix, at);
        if (!down && level < 0.75 * heard) {
            down = true;
            ducks.emplace_back(at, mix.Frames());
            EXPECT_GT(board_music::VoiceBandLevel(mix, at, at + 500 * ms),
                      2.0 * board_music::VoiceBandLevel(mix, music, music + 1000 * ms))
                << "no voice under the duck at " << at / ms << " ms";
        } else if (down && level > 0.9 * heard) {
            down = false;
            ducks.back().second = at + 500 * ms;
        }
    }
    EXPECT_GE(ducks.size(), 2u) << "the presenter is never heard over the music";

    // Each throw of the dice on the board lands: the two seats' for the order of play (again on a tie) and each
    // roll of the goes the trace names (the last may still be in the air). The presenter's voice now and then
    // reaches both of the sound's tones, so what is heard while he speaks is left out.
    const std::size_t rolls = program_process::Occurrences(log, "Total value of dice roll: ");
    ASSERT_GE(rolls, 4u) << log;
    std::vector<std::int64_t> dice = pack_tones::Onsets(mix, Sounds::SFX::Dice::g_Fall);
    const auto spoken = [&ducks](const std::int64_t at) {
        return std::any_of(ducks.begin(), ducks.end(), [at](const auto& d) { return at >= d.first && at < d.second; });
    };
    std::string heardAt;
    for (const std::int64_t onset : dice) {
        heardAt += " " + std::to_string((onset - music) / ms) + (spoken(onset) ? "(spoken)" : "");
    }
    dice.erase(
        std::remove_if(dice.begin(), dice.end(), [&](const std::int64_t at) { return at < music || spoken(at); }),
        dice.end());
    EXPECT_GE(dice.size(), rolls + 1) << "dice_fall heard at (ms from the board's music)" << heardAt;
    EXPECT_LE(dice.size(), rolls + 4) << "dice_fall heard at (ms from the board's music)" << heardAt;
    ASSERT_NE(log.find("went to auction"), std::string::npos) << "the walk heard no auction\n" << log;
    EXPECT_FALSE(pack_tones::Onsets(mix, Sounds::SFX::Auction::g_Crowd).empty()) << "the auction's crowd";
}

}  // namespace
}  // namespace classic_walk_program_e2e
