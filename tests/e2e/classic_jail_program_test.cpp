// The engine program driven by a remote script alone, as a person plays a seeded Classic game against one
// computer seat: the person lands on a card square, sees the card that sends it to jail, and at its next go
// answers the jail's question, paying the fine in one run and rolling for doubles in another; in a third, a
// person holding the pardon card uses it to leave. The game's log of payments is checked against each seat's
// cash at every go.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/money_log.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"

namespace classic_jail_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

using classic_person_script::Picture;
using classic_person_script::PlayOn;
using classic_person_script::PlayOnPatiently;
using classic_person_script::Step;
using classic_person_script::Until;

constexpr std::int64_t kTellusStartCash = 15000000;

// The seeded game's goes, the person playing on, up to its landing on the card square; the card, shown once
// the square's other message has gone (the trace names no card), which the person closes with A; the message of its
// going to jail, closed with A, and "Next turn" on the question at the end of its go; then the jail's question at the
// person's next go, waited for while the computer seat plays (its auctions end on their timer with the person silent).
// `answer` presses the question's button and plays on.
std::string ToTheJailQuestion(const std::string& answer) {
    std::string script = classic_person_script::TwoSeatsFromTheBoot();
    for (int go = 0; go < 28; ++go) {
        script += PlayOn();
    }
    return script + Until(2600, "Player 1 moved to Guild Purse") + Picture(240, "classic_card_drawn") + Step(10, "A") +
           Until(4000, "Player 1 is in jail") + Step(200, "RIGHT") + Step(10, "A") +
           Until(600, "Accounts or next turn?") + Step(15, "RIGHT") + Step(10, "A") + Until(8000, "leave jail?") +
           Picture(30, "classic_jail_question") + answer;
}

struct JailRun {
    program_process::ProcessRun run;
    std::filesystem::path frames;
};

// The seed the clock gave this game when the script was written, named: the game does not hang on the frame
// it loads in.
constexpr std::int32_t kJailSeed = 102390;

JailRun PlayToTheJail(const char* name, const std::string& answer) {
    const std::filesystem::path root = classic_person_script::SaveRoot(name);
    JailRun jail{
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
                                     "-frames=" + (root / "frames").string(), "-frameat=1", "-edition=tellus",
                                     "-RandomNumberSeed=" + std::to_string(kJailSeed), "-MaxFrames=14000"},
                                    ToTheJailQuestion(answer), 600),
        root / "frames"};
    return jail;
}

// Where the person's jail question comes in the log after the card of the square it reached sent it to jail;
// npos, with a failure, when it never does.
std::size_t JailQuestion(const std::string& log) {
    const std::size_t card = log.find("Player 1 moved to Guild Purse");
    if (card == std::string::npos) {
        ADD_FAILURE() << "the person never reached the card square\n" << log;
        return card;
    }
    const std::size_t jailed = log.find("Player 1 is in jail", card);
    if (jailed == std::string::npos) {
        ADD_FAILURE() << "the card never sent the person to jail\n" << log;
        return jailed;
    }
    const std::size_t question = log.find("Pay to leave jail?", jailed);
    if (question == std::string::npos) {
        ADD_FAILURE() << "the jail's question never came\n" << log;
    }
    return question;
}

// Where the presenter's line is next asked for after `from` (its trace names it); npos when it never is.
std::size_t Said(const std::string& log, const char* line, const std::size_t from) {
    return log.find("(" + std::string(line) + ") queued", from);
}

TEST(ClassicJailProgramTest, APersonSeesTheCardThatJailsItAndPaysTheFineToLeave) {
    const JailRun jail = PlayToTheJail("vantor-classic-jail-pay", Step(10, "A"));  // the first button: pay
    const std::string& log = jail.run.err;
    const std::size_t question = JailQuestion(log);
    ASSERT_NE(question, std::string::npos);
    EXPECT_TRUE(golden::MatchesWrittenFrame("tests/e2e/golden", "classic_card_drawn", jail.frames)) << log;
    EXPECT_TRUE(golden::MatchesWrittenFrame("tests/e2e/golden", "classic_jail_question", jail.frames)) << log;
    const std::size_t fine = log.find("Player 1 paid to get out of jail", question);
    ASSERT_NE(fine, std::string::npos) << "the fine was never paid\n" << log;
    const std::size_t paid = log.find("Player 1 paid ", fine + 1);
    ASSERT_NE(paid, std::string::npos) << log;
    EXPECT_EQ(log.substr(log.find(" to ", paid), 13), " to the bank\n") << log;
    const std::size_t out = log.find("Player 1 is out of jail", question);
    ASSERT_NE(out, std::string::npos) << log;
    EXPECT_NE(log.find("Die 1 roll: ", out), std::string::npos) << "the person never rolled after paying\n" << log;
    // The presenter asks how the person will get out as the question is put, and speaks of the fine paid.
    EXPECT_LT(Said(log, "Classic-InJail-Choose", question), fine) << log.substr(question);
    EXPECT_NE(Said(log, "Classic-InJail-Pay", fine), std::string::npos) << log.substr(fine);
    EXPECT_EQ(money_log::CheckCash(log, kTellusStartCash).failure, "");
    std::filesystem::remove_all(jail.frames.parent_path());
}

TEST(ClassicJailProgramTest, APersonInJailRollsForDoublesInsteadOfPaying) {
    // The second button rolls; "Next turn" on the question at the end of the go.
    const JailRun jail = PlayToTheJail(
        "vantor-classic-jail-roll",
        Step(15, "RIGHT") + Step(10, "A") + Until(2000, "Accounts or next turn?") + Step(15, "RIGHT") + Step(10, "A"));
    const std::string& log = jail.run.err;
    const std::size_t question = JailQuestion(log);
    ASSERT_NE(question, std::string::npos);
    const std::size_t rolled = log.find("Total value of dice roll: ", question);
    ASSERT_NE(rolled, std::string::npos) << "the person never rolled in jail\n" << log;
    EXPECT_EQ(log.substr(question, rolled - question).find("Player 1 paid "), std::string::npos)
        << "a fine was paid before the roll\n"
        << log;
    // Doubles let the person out to move by them; otherwise it stays in jail and the go passes.
    const std::size_t die1 = log.rfind("Die 1 roll: ", rolled);
    const std::size_t die2 = log.find("Die 2 roll: ", die1);
    const bool doubles = log.substr(die1 + 12, log.find('\n', die1) - die1 - 12) ==
                         log.substr(die2 + 12, log.find('\n', die2) - die2 - 12);
    const std::size_t out = log.find("Player 1 is out of jail", question);
    const std::size_t next = log.find("Player 2 starts a go", question);
    ASSERT_NE(next, std::string::npos) << "the go never passed\n" << log;
    EXPECT_EQ(doubles, out < next) << log.substr(question, next - question);
    // The presenter speaks of the roll's outcome.
    EXPECT_LT(Said(log, doubles ? "Classic-InJail-Roll-Win" : "Classic-InJail-Roll-Loose", rolled), next)
        << log.substr(question, next - question);
    EXPECT_EQ(money_log::CheckCash(log, kTellusStartCash).failure, "");
    std::filesystem::remove_all(jail.frames.parent_path());
}

// A game seeded by the option a user gives, in which the person draws the harbour master's pardon at its
// first go and is jailed at its eighth; the person plays on patiently, 29 presses, up to the jail's
// question, which then offers the card as its third button, below the other two.
constexpr int kPardonSeed = 52;
constexpr int kPressesBeforeTheJail = 29;
constexpr const char* kCardGolden = "classic_jail_card_question";

TEST(ClassicJailProgramTest, APersonUsesItsCardToLeaveJail) {
    std::string script = classic_person_script::TwoSeatsFromTheBoot();
    for (int press = 0; press < kPressesBeforeTheJail; ++press) {
        script += PlayOnPatiently();
    }
    // The pointer presses the card's button, under the fine's and the roll's; then the person plays on.
    script += Until(6000, "Use card to leave jail?") + Picture(60, kCardGolden) +
              classic_person_script::PointAtButton("0", "0.3") +
              Until(1000, "Player 1 is out of jail|Player 1 paid to get out of jail|Die 1 roll");
    for (int press = 0; press < 3; ++press) {
        script += PlayOnPatiently();
    }
    const std::filesystem::path root = classic_person_script::SaveRoot("vantor-classic-jail-card");
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
                                     "-frames=" + (root / "frames").string(), "-frameat=1", "-edition=tellus",
                                     "-RandomNumberSeed=" + std::to_string(kPardonSeed), "-MaxFrames=24000"},
                                    script, 1500);
    const std::string& log = run.err;
    const std::size_t drew = log.find("Player 1 drew XK_Ziruru_GetOutOfJail");
    ASSERT_NE(drew, std::string::npos) << "the person never drew the pardon\n" << log;
    const std::size_t jailed = log.find("Player 1 is in jail", drew);
    ASSERT_NE(jailed, std::string::npos) << "the person was never jailed\n" << log.substr(drew);
    const std::size_t question = log.find("Use card to leave jail?", jailed);
    ASSERT_NE(question, std::string::npos) << "the jail's question never offered the card\n" << log.substr(jailed);
    EXPECT_TRUE(golden::MatchesWrittenFrame("tests/e2e/golden", kCardGolden, root / "frames")) << log;
    const std::size_t used = log.find("Player 1 used Get Out Of Jail Free Card", question);
    ASSERT_NE(used, std::string::npos) << "the card's button never used the card\n" << log.substr(question);
    const std::size_t out = log.find("Player 1 is out of jail", used);
    ASSERT_NE(out, std::string::npos) << log.substr(question);
    // Out on the card: no fine, no roll in jail; the person rolls and moves at once.
    const std::string between = log.substr(question, out - question);
    EXPECT_EQ(between.find("Player 1 paid"), std::string::npos) << between;
    EXPECT_EQ(between.find("Die 1 roll: "), std::string::npos) << "the person rolled in jail\n" << between;
    const std::size_t moved = log.find("Player 1 moved to ", out);
    ASSERT_NE(moved, std::string::npos) << "the person never moved on\n" << log.substr(out);
    EXPECT_EQ(log.substr(out, moved - out).find("Player 2 starts a go"), std::string::npos)
        << "the go passed before the person moved\n"
        << log.substr(out, moved - out);
    EXPECT_EQ(log.find("Use card to leave jail?", out), std::string::npos) << "the card was offered again";
    EXPECT_EQ(money_log::CheckCash(log, kTellusStartCash).failure, "");
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace classic_jail_program_e2e
