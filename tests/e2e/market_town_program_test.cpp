// The board choice's default, Market Town, played from the demo disc: a person takes the carousel's board as it
// opens, seats three computer seats and plays a first go with -sound. The board's theme picks the music and
// the ambience (the main board plays no ambience), and its deeds are its own, in plain money.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "audio/game/sound_tables.h"
#include "platform/gx/png_image.h"
#include "tests/e2e/board_music.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/pack_tones.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"
#include "tests/support/wav_measure.h"

namespace market_town_e2e {  // unity builds join the end-to-end tests' files
namespace {

namespace fs = std::filesystem;
using classic_person_script::Picture;
using classic_person_script::Step;
using classic_person_script::Until;

constexpr const char* kGolden = "market_town_first_buy";

// From the edition's splash: the passport offered and closed, A on the board the carousel opens on, one remote,
// one person, the four seats as they are offered, the summary's start and the intro's tune skipped.
std::string MarketTownFromTheSplash() {
    return Step(300, "A") + Step(100, "A") + Step(100, "B") +                   // the splash, the passport and back
           Step(100, "-") + Step(20, "A") +                                     // the carousel's own board
           Step(100, "A") + Step(100, "A") +                                    // one remote, one person
           Step(100, "A") + Step(100, "A") + Step(100, "A") + Step(100, "A") +  // the four seats
           Step(189, "A") + classic_person_script::SkipTheIntroTune();
}

// The hints and the rolls for the order of play, then the person's first roll up to the question its square
// asks.
std::string ToThePersonsFirstQuestion() {
    std::string script;
    for (int i = 0; i < 8; ++i) {
        script += Step(58, "A");
    }
    return script + Until(600, "Press A to roll dice|Player 2 starts a go|Player 3 starts a go|Player 4 starts a go") +
           Step(10, "A") + Until(4000, "Player 1 starts a go") + Until(300, "Press A to roll dice") + Step(10, "A") +
           Until(2000, "Do you want to buy|Accounts or next turn?|Accounts or roll again?");
}

// The deeds' names of data/demo/names_market_town.txt (the other squares' labels have keys with "00").
std::set<std::string> MarketTownNames() {
    std::ifstream in("data/demo/names_market_town.txt", std::ios::binary);
    std::set<std::string> names;
    for (std::string line; std::getline(in, line);) {
        const std::size_t tab = line.find('\t');
        if (!line.empty() && line[0] != '#' && tab != std::string::npos && line.find("00") > tab) {
            names.insert(line.substr(tab + 1));
        }
    }
    return names;
}

TEST(MarketTownProgramTest, APersonPicksTheDefaultBoardAndHearsItsMusicAndAmbienceOnItsFirstGo) {
    const fs::path root = classic_person_script::SaveRoot("vantor-market-town");
    fs::create_directories(root / "sound");
    const std::string script = classic_person_script::BootQuestions() + MarketTownFromTheSplash() +
                               ToThePersonsFirstQuestion() + Picture(60, kGolden) + "0 100 -\n";
    // The seed the clock gave this game when the script was written, named: the game does not hang on the
    // frame it loads in.
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
                                     "-sound=" + (root / "sound").string(), "-frames=" + (root / "frames").string(),
                                     "-frameat=1", "-edition=tellus", "-RandomNumberSeed=101640", "-MaxFrames=6000"},
                                    script, 900);
    const std::string& log = run.err;
    wav::Sound mix;
    std::string error;
    const bool heard = wav::Read((root / "sound" / "mix.wav").string(), mix, &error);
    Host::GXPicture picture;
    const bool drawn = Host::ReadPng((root / "frames" / (std::string(kGolden) + ".png")).string(), picture);
    fs::remove_all(root);

    EXPECT_EQ(log.find("could not open"), std::string::npos) << "every stream of the board is on the disc\n" << log;
    // The board's money is the plain one, and the square the person lands on is named as Market Town names it.
    ASSERT_NE(log.find("Player 1 starts a go with 1500\n"), std::string::npos)
        << "the game never reached the person's go, in the board's money\n"
        << log;
    const std::string ask = "Do you want to buy ";
    const std::size_t buy = log.find(ask);
    ASSERT_NE(buy, std::string::npos) << log;
    const std::string deed = log.substr(buy + ask.size(), log.find('?', buy) - buy - ask.size());
    EXPECT_TRUE(MarketTownNames().count(deed) == 1) << deed << " is not one of Market Town's deeds";
    ASSERT_TRUE(drawn) << log;
    EXPECT_TRUE(golden::MatchesPicture("tests/e2e/golden", kGolden, picture));

    ASSERT_TRUE(heard) << error << log;
    const std::int64_t ms = mix.rate / 1000;
    // The theme's main music, the town's own tune: bar after bar over its bass notes, and not the main board's.
    const std::int64_t start = board_music::MarketStart(mix);
    ASSERT_GE(start, 0) << "main_classic (its first bar over " << board_music::kMarketBass[0] << " Hz) is never heard\n"
                        << log;
    const auto& bass = board_music::kMarketBass;
    // The script ends a little after the person's first question; the bars heard out by then.
    for (std::size_t bar = 0; bar < bass.size(); ++bar) {
        const std::int64_t at = start + (static_cast<std::int64_t>(bar) * board_music::kBarMs + 800) * ms;
        if (at + 200 * ms > mix.Frames()) {
            break;
        }
        const double level = wav::ToneLevelAt(mix, bass[bar], at);
        EXPECT_GT(level, board_music::kLevel) << "bar " << bar;
        for (std::size_t other = 0; other < bass.size(); ++other) {
            if (other != bar) {
                EXPECT_LT(wav::ToneLevelAt(mix, bass[other], at), level / 5) << "bar " << bar << ", " << bass[other];
            }
        }
    }
    EXPECT_LT(board_music::Start(mix), 0) << "the main board's music is not this one's";
    // The ambience starts with the main music, as the board's round begins.
    const std::vector<std::int64_t> ambience = pack_tones::Onsets(mix, Sounds::SFX::g_Ambience);
    ASSERT_FALSE(ambience.empty()) << "the board's ambience is never heard\n" << log;
    EXPECT_NEAR(static_cast<double>(ambience.front()), static_cast<double>(start), 1000.0 * ms);
}

}  // namespace
}  // namespace market_town_e2e
