// What a person hears of their own Classic game with -sound, beyond the board's sounds: the trading screens'
// sounds as they trade. Every sound of the table is the sound pack's two tones of its own at once, so the mix
// tells which sound played and when.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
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

namespace person_sound_e2e {  // unity builds join the end-to-end tests' files
namespace {

namespace fs = std::filesystem;
using namespace classic_person_script;
using pack_tones::kPackLevel;
using pack_tones::kStepMs;
using pack_tones::Onsets;
using pack_tones::TonesOf;

class PersonSoundProgramTest : public testing::Test {
protected:
    void SetUp() override {
        mRoot = fs::temp_directory_path() / ("vantor-person-sound-" + std::to_string(::getpid()));
        fs::remove_all(mRoot);
        fs::create_directories(mRoot / "sound");
    }
    void TearDown() override { fs::remove_all(mRoot); }

    // Runs the program headless on the Tellus edition with the script, writing its sound.
    program_process::ProcessRun Run(const std::string& script, const int maxFrames) {
        return program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (mRoot / "save").string(),
                                            "-sound=" + (mRoot / "sound").string(), "-edition=tellus",
                                            classic_person_script::SeedOption(classic_person_script::kLaunchedSeed),
                                            "-MaxFrames=" + std::to_string(maxFrames)},
                                           script, 900);
    }
    wav::Sound Read(const std::string& name, const std::string& log) {
        wav::Sound sound;
        std::string error;
        EXPECT_TRUE(wav::Read((mRoot / "sound" / name).string(), sound, &error)) << error << log;
        return sound;
    }

    fs::path mRoot;
};

// The launched run's set-up, its hints and rolls for the order of play, then the seeded game's first goes up
// to the person's accounts and from them the choice of player 2 to trade with, the trade's hint answered.
std::string ToTheTrade() {
    std::string script = SetUpScript();
    for (int i = 0; i < 8; ++i) {
        script += Step(58, "A");
    }
    return script + ToTheFirstAccounts() + ToThePartnerChoice() + PointAndPress(240, "0.9", "-0.9", "A") +
           Until(900, "Hint 37") + Step(200, "A");
}

// From the trade the person picks a square with the pointer, asks the partner for cash and types 1, 0, 0 and
// enter on the calculator, each key a press 72 frames (3.6 s) after the last, each sounding "trading_numbers_up"
// as it is pressed; "Offer the deal", 174 frames after the enter key, sounds "trading_deal".
TEST_F(PersonSoundProgramTest, TheCalculatorsKeysAndTheDealOfferedSoundAsThePersonPressesThem) {
    const std::string script = ToTheTrade() + Point(200, "-0.6", "0.5") + PointAndPress(20, "-0.6", "0.5", "A") +
                               PointAtButton("-0.17", "0.42") + Step(100, "-") +                // "Ask for coin"
                               PointAtButton("-0.125", "0.166") + PointAtButton("0", "0.25") +  // 1, 0
                               PointAtButton("0", "0.25") + PointAtButton("0.125", "0.25") +    // 0, enter
                               Step(100, "-") + PointAtButton("0.416", "0.527") +               // "Offer the deal"
                               Step(300, "-");
    const program_process::ProcessRun run = Run(script, 9000);
    const std::size_t cash = run.err.find("Player 2 is to pay 1000000 in the trade");
    ASSERT_NE(cash, std::string::npos) << "the calculator never took the amount\n" << run.err;
    ASSERT_NE(run.err.find("Player 1 offered Player 2 a trade", cash), std::string::npos) << run.err;
    const wav::Sound mix = Read("mix.wav", run.err);
    const std::int64_t ms = mix.rate / 1000;
    const std::vector<std::int64_t> keys = Onsets(mix, Sounds::SFX::Trading::g_NumbersUp);
    ASSERT_EQ(keys.size(), 4u) << "trading_numbers_up, once for each key";
    for (std::size_t k = 1; k < keys.size(); ++k) {
        EXPECT_NEAR(static_cast<double>(keys[k] - keys[k - 1]), 72 * 50.0 * ms, 2.0 * kStepMs * ms) << "key " << k;
    }
    const std::vector<std::int64_t> deal = Onsets(mix, Sounds::SFX::Trading::g_Deal);
    ASSERT_EQ(deal.size(), 1u) << "trading_deal, once as the deal is offered";
    EXPECT_NEAR(static_cast<double>(deal[0] - keys.back()), 174 * 50.0 * ms, 2.0 * kStepMs * ms);
    EXPECT_TRUE(Onsets(mix, Sounds::SFX::Trading::g_Rejected).empty()) << "no trade was called off";
}

// B calls the trade off, 100 frames after the trade's hint was answered: "trading_rejected" sounds as it
// does, and no key or deal.
TEST_F(PersonSoundProgramTest, CallingTheTradeOffSoundsItsRejection) {
    const program_process::ProcessRun run = Run(ToTheTrade() + Step(100, "B") + Step(200, "-"), 8000);
    ASSERT_NE(run.err.find("Player 1 called the trade off"), std::string::npos) << run.err;
    const wav::Sound mix = Read("mix.wav", run.err);
    EXPECT_EQ(Onsets(mix, Sounds::SFX::Trading::g_Rejected).size(), 1u) << "trading_rejected as B calls it off";
    EXPECT_TRUE(Onsets(mix, Sounds::SFX::Trading::g_Deal).empty());
    EXPECT_TRUE(Onsets(mix, Sounds::SFX::Trading::g_NumbersUp).empty());
}

}  // namespace
}  // namespace person_sound_e2e
