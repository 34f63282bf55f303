// The game's own sounds as a person hears them with -sound: every sound of the table but the board's music and
// ambience is the sound pack's two tones of its own at once, so the mix tells which sound played and when. The
// title and the game select make their menu sounds as the remote presses; on the board the dice, the tokens,
// the players' corners and the auction are heard where the game's trace says it played them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "audio/game/sound_tables.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/pack_tones.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/wav_measure.h"
#include "tools/sound/sound_pack.h"

namespace game_sound_e2e {  // unity builds join the end-to-end tests' files
namespace {

namespace fs = std::filesystem;
using pack_tones::kPackLevel;
using pack_tones::kStepMs;
using pack_tones::Onsets;
using pack_tones::TonesOf;
using program_process::Occurrences;

// The numbers the trace prints after each `what`, in order.
std::vector<int> Numbers(const std::string& text, const std::string& what) {
    std::vector<int> numbers;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
        numbers.push_back(std::atoi(text.c_str() + at + what.size()));
    }
    return numbers;
}

class GameSoundProgramTest : public testing::Test {
protected:
    void SetUp() override {
        mRoot = fs::temp_directory_path() / ("vantor-game-sound-" + std::to_string(::getpid()));
        fs::remove_all(mRoot);
        fs::create_directories(mRoot / "sound");
    }
    void TearDown() override { fs::remove_all(mRoot); }

    // Runs the program headless on the demo disc with the script, writing its sound; the mix, read.
    program_process::ProcessRun Run(std::vector<std::string> args, const std::string& script, wav::Sound& mix) {
        args.insert(args.begin(), {program_paths::Vantor(), "-saveroot=" + (mRoot / "save").string(),
                                   "-sound=" + (mRoot / "sound").string()});
        program_process::ProcessRun run = program_process::RunProcess(args, script, 600);
        std::string error;
        EXPECT_TRUE(wav::Read((mRoot / "sound" / "mix.wav").string(), mix, &error)) << error << run.err;
        return run;
    }

    fs::path mRoot;
};

// The boot's questions, then A at the title and, 102 frames on, A at the game select on the edition game,
// the run ending a few frames later, before the launch starts the program (and its sound files) again.
// The answers to the boot's autosave warning and to its notice of the save memory ("Keep the ledger" on an
// empty save root) each play "select", as far apart as the presses. Pressing at the title plays "select" as
// the game select comes in with its "page_back"; choosing the edition plays "choose_edition", as far after
// them as the presses are apart.
TEST_F(GameSoundProgramTest, TheBootsNoticesTheTitleAndTheGameSelectSoundTheirPresses) {
    const std::string script = classic_person_script::BootQuestions() + classic_person_script::Step(200, "A") +
                               classic_person_script::Step(100, "A") + "0 20 -\n";
    wav::Sound mix;
    const program_process::ProcessRun run = Run({"-NoFMV", "-MaxFrames=845"}, script, mix);
    EXPECT_EQ(run.status, 1) << run.err;  // the limit ends the run
    ASSERT_GT(mix.Frames(), 0);
    const std::int64_t ms = mix.rate / 1000;
    const std::vector<std::int64_t> select = Onsets(mix, Sounds::SFX::GUI::g_Select);
    ASSERT_EQ(select.size(), 3u) << "select at the warning's answer, the notice's and the title's press";
    // The presses are 214 and 202 frames apart, and heard no closer: across the boot's save checks between
    // them (the ledger read, then written while its notice stays up) the sound runs on further than the frames.
    EXPECT_GE(select[1] - select[0], 214 * 50 * ms - kStepMs * ms);
    EXPECT_GE(select[2] - select[1], 202 * 50 * ms - kStepMs * ms);
    const std::int64_t title = select[2];
    const std::vector<std::int64_t> pageBack = Onsets(mix, Sounds::SFX::GUI::g_PageBack);
    ASSERT_FALSE(pageBack.empty());
    EXPECT_NEAR(static_cast<double>(pageBack.back() - title), 0.0, static_cast<double>(kStepMs * ms))
        << "the game select's page_back as it comes in";
    const std::vector<std::int64_t> chosen = Onsets(mix, Sounds::SFX::GUI::g_ChooseEdition);
    ASSERT_EQ(chosen.size(), 1u) << "choose_edition, once at the game select's press";
    EXPECT_NEAR(static_cast<double>(chosen[0] - title), 102 * 50.0 * ms, static_cast<double>(2 * kStepMs * ms));
    EXPECT_TRUE(Onsets(mix, Sounds::SFX::GUI::g_ChooseRichest).empty()) << "the other game was not chosen";
}

// A Classic game on the Tellus board of a person, who plays on, and three computer seats (the set-up screens
// always seat a person first, so a game of four computer seats cannot be set up from a remote). Each seat's
// roll for the order of play and each roll of the game lands its dice with "dice_fall", and the token then
// lands on each square it hops to with its piece's "move", as many as the roll's total; every payment the
// trace names shows in a corner with "money_on"; and the auction opens with the crowd and the slow timer
// together, its screen's sounds heard while it shows.
TEST_F(GameSoundProgramTest, TheBoardsDiceTokensCornersAndAuctionAreHeardWhereTheGamePlayedThem) {
    std::string script = classic_person_script::BootQuestions() + classic_person_script::FourSeatsFromTheSplash() +
                         classic_person_script::SkipTheIntroTune();
    for (int go = 0; go < 60; ++go) {
        script += classic_person_script::PlayOn();
    }
    wav::Sound mix;
    const program_process::ProcessRun run =
        Run({"-NoFMV", "-edition=tellus", classic_person_script::SeedOption(classic_person_script::kLaunchedSeed),
             "-MaxFrames=5600"},
            script, mix);
    EXPECT_EQ(run.status, 1) << run.err;
    ASSERT_GT(mix.Frames(), 0);
    const std::int64_t ms = mix.rate / 1000;

    const std::vector<int> rolls = Numbers(run.err, "Total value of dice roll: ");
    ASSERT_GE(rolls.size(), 5u) << run.err;
    const std::vector<std::int64_t> dice = Onsets(mix, Sounds::SFX::Dice::g_Fall);
    // The last roll's dice may still be in the air as the run ends.
    ASSERT_LE(dice.size(), 4 + rolls.size());
    ASSERT_GE(dice.size(), 4 + rolls.size() - 1);
    // Every piece's landings but those of pieces sharing a tone with the presenter's footsteps, heard as he
    // walks beside the moving token. The pieces share their high tone, so the presenter's voice, reaching a
    // piece's low tone as another piece lands, is heard as that piece too, at the same moment.
    const Tools::TonePair footsteps = TonesOf(Sounds::SFX::Footsteps::g_Step);
    std::vector<std::vector<std::int64_t>> landings;
    for (const Sounds::Def& piece : Sounds::SFX::Pieces::g_Move) {
        const Tools::TonePair tones = TonesOf(piece);
        if (tones.low != footsteps.low && tones.high != footsteps.high) {
            landings.push_back(Onsets(mix, piece));
        }
    }
    // One token moves after each roll: the piece heard landing most between the roll and the next is the
    // mover, landing once a square; any other piece heard then lands with one of its landings.
    for (std::size_t roll = 0; roll + 4 < dice.size(); ++roll) {
        const std::int64_t from = dice[roll + 4];
        const std::int64_t to = roll + 5 < dice.size() ? dice[roll + 5] : mix.Frames();
        std::vector<std::vector<std::int64_t>> heard;
        for (const std::vector<std::int64_t>& piece : landings) {
            std::vector<std::int64_t>& within = heard.emplace_back();
            std::copy_if(piece.begin(), piece.end(), std::back_inserter(within),
                         [from, to](const std::int64_t at) { return at > from && at < to; });
        }
        const auto mover = std::max_element(heard.begin(), heard.end(),
                                            [](const auto& a, const auto& b) { return a.size() < b.size(); });
        const auto hops = static_cast<int>(mover->size());
        if (roll + 5 < dice.size()) {
            EXPECT_EQ(hops, rolls[roll]) << "the landings after roll " << roll << " at " << from / ms << " ms";
        } else {
            EXPECT_LE(hops, rolls[roll]) << "the landings after the last roll";
        }
        for (auto piece = heard.begin(); piece != heard.end(); ++piece) {
            if (piece == mover) {
                continue;
            }
            for (const std::int64_t at : *piece) {
                const bool withALanding = std::any_of(mover->begin(), mover->end(), [at, &mix](const std::int64_t hop) {
                    return std::abs(at - hop) <= mix.rate / 10;
                });
                EXPECT_TRUE(withALanding)
                    << "a piece not moving heard alone at " << at / ms << " ms, after roll " << roll;
            }
        }
    }

    // The auction opens with the crowd and the slow timer together, and both are heard on over the board's
    // environment mute that its screen holds from then.
    const std::size_t auction = run.err.find("went to auction");
    ASSERT_NE(auction, std::string::npos) << run.err;
    const std::vector<std::int64_t> crowd = Onsets(mix, Sounds::SFX::Auction::g_Crowd);
    const std::vector<std::int64_t> timer = Onsets(mix, Sounds::SFX::Auction::g_TimerSlow);
    ASSERT_FALSE(crowd.empty()) << "the auction's crowd";
    ASSERT_FALSE(timer.empty()) << "the auction's slow timer";
    EXPECT_NEAR(static_cast<double>(timer[0] - crowd[0]), 0.0, static_cast<double>(kStepMs * ms));
    EXPECT_TRUE(pack_tones::HeardOn(mix, Sounds::SFX::Auction::g_Crowd, crowd[0])) << "the crowd, cut short";
    EXPECT_TRUE(pack_tones::HeardOn(mix, Sounds::SFX::Auction::g_TimerSlow, timer[0])) << "the timer, cut short";
    // Seconds on, as the seats bid, each bid moving up sounds on the screen.
    const std::vector<std::int64_t> bids = Onsets(mix, Sounds::SFX::Auction::g_BidMoveStart);
    ASSERT_GT(Occurrences(run.err.substr(auction), " bid "), 0u) << run.err;
    ASSERT_FALSE(bids.empty()) << "a bid moving up";
    EXPECT_GT(bids.front(), crowd[0] + 1000 * ms) << "the bids' sound after the auction opened";

    // Every payment before the auction shows in a corner with "money_on". (Once it opens, its bids' sounds,
    // which share the corners' high tone, may with the presenter's voice reach both tones of a corner's sound.)
    const std::size_t payments = Occurrences(run.err.substr(0, auction), " paid ");
    ASSERT_GE(payments, 3u) << run.err;
    std::vector<std::int64_t> money = Onsets(mix, Sounds::SFX::PlayerCorners::g_MoneyOn);
    money.erase(std::lower_bound(money.begin(), money.end(), crowd[0]), money.end());
    EXPECT_LE(money.size(), payments);
    EXPECT_GE(money.size(), payments - 1);
    ASSERT_FALSE(money.empty()) << "the game's first purchases, before the auction";
    // Each payment takes the payer's property or money off its corner a second later.
    const std::vector<std::int64_t> off = Onsets(mix, Sounds::SFX::PlayerCorners::g_MoneyOff);
    for (const std::int64_t paid : money) {
        bool followed = false;
        for (const std::int64_t at : off) {
            followed = followed || (at > paid && at < paid + 2000 * ms);
        }
        EXPECT_TRUE(followed) << "money_property_off after the money_on at " << paid / ms << " ms";
    }
}

}  // namespace
}  // namespace game_sound_e2e
