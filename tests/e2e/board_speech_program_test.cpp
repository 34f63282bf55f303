// The presenter heard in a Classic game with -sound: as the roll for the order of play begins he says "Roll
// to see who goes first.", and the board's music under him is taken down by the mix's speech duck while he
// speaks and comes back after. The music is measured on its own tone pair; the voice only as sound where the
// music has none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "audio/game/sound_tables.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/program_process.h"
#include "tests/support/wav_measure.h"
#include "tools/sound/sound_pack.h"

namespace board_speech_e2e {  // unity builds join the end-to-end tests' files
namespace {

namespace fs = std::filesystem;

// The disc's mix: the music fader at 0.7875, and at 0.4 while "speech-duck" is held.
constexpr double kDucked = 0.4 / 0.7875;

Tools::TonePair MainMusicTones() {
    const Sounds::Def& def = Sounds::Music::g_Main[0];
    const std::int64_t number = Tools::PackSoundNumber(
        Sounds::kAllDefinitions, [](const Sounds::Def* d) { return std::make_pair(d->mCategory.mName, d->mEvent.mName); },
        def.mCategory.mName, def.mEvent.mName);
    return Tools::PackTonePair(static_cast<std::size_t>(number));
}

// The music's level over the half second from `at`: the loudest tenth of whichever of its tones sounds.
double MusicLevel(const wav::Sound& mix, const Tools::TonePair& tones, const std::int64_t at) {
    const std::int64_t tenth = 100 * (mix.rate / 1000);
    double level = 0.0;
    for (int i = 0; i < 5; ++i) {
        level = std::max({level, wav::ToneLevelAt(mix, tones.low, at + i * tenth),
                          wav::ToneLevelAt(mix, tones.high, at + i * tenth)});
    }
    return level;
}

// The mean level, tenth by tenth over [from, to), of 400 to 1200 Hz: under every tone of the sound pack's
// music, where a voice has its first formants.
double VoiceBandLevel(const wav::Sound& mix, const std::int64_t from, const std::int64_t to) {
    const std::int64_t tenth = 100 * (mix.rate / 1000);
    double sum = 0.0;
    int count = 0;
    for (std::int64_t at = from; at + tenth <= to; at += tenth) {
        const std::vector<std::int16_t> stretch = mix.Channel(0, at, at + tenth);
        double energy = 0.0;
        for (double hz = 400.0; hz <= 1200.0; hz += 20.0) {
            const double level = wav::ToneLevel(stretch, mix.rate, hz);
            energy += level * level;
        }
        sum += std::sqrt(energy);
        ++count;
    }
    return count == 0 ? 0.0 : sum / count;
}

// The boot's questions and a game of the person and three computer seats; A for the tutorial's hints until
// the person is asked for its roll for the order of play, which the presenter's line comes before, and on a
// little past it, the roll not made.
TEST(BoardSpeechProgramTest, TheMusicIsDuckedUnderThePresentersLineAndComesBackAfter) {
    const fs::path root = classic_person_script::SaveRoot("vantor-board-speech");
    fs::create_directories(root / "sound");
    std::string script =
        classic_person_script::BootQuestions() + classic_person_script::FourSeatsFromTheSplash() + "0 13 -\n";
    for (int i = 0; i < 8; ++i) {
        script += classic_person_script::Step(58, "A");
    }
    const program_process::ProcessRun run = program_process::RunProcess(
        {VANTOR_PROGRAM, "-NoFMV", "-saveroot=" + (root / "save").string(), "-edition=tellus",
         "-sound=" + (root / "sound").string(), "-MaxFrames=3300"},
        script, 600);
    wav::Sound mix;
    std::string error;
    const bool read = wav::Read((root / "sound" / "mix.wav").string(), mix, &error);
    fs::remove_all(root);
    ASSERT_TRUE(read) << error << run.err;
    ASSERT_NE(run.err.find("Press A to roll dice"), std::string::npos) << "the roll was never asked for\n" << run.err;

    const Tools::TonePair tones = MainMusicTones();
    const std::int64_t ms = mix.rate / 1000;
    const std::int64_t half = 500 * ms;
    const std::int64_t start = wav::HeldToneOnset(mix, tones.low, 300.0, 25, 300);
    ASSERT_GE(start, 0) << "the board's music is never heard\n" << run.err;
    const double heard = MusicLevel(mix, tones, start + 1000 * ms);
    ASSERT_GT(heard, 1000.0) << "the board's music is quiet";

    // The duck: the first half second after the music's opening at under three quarters of it, to the first
    // at over nine tenths of it again.
    std::int64_t duck = -1;
    for (std::int64_t at = start + 1000 * ms; at + half <= mix.Frames(); at += 100 * ms) {
        if (MusicLevel(mix, tones, at) < 0.75 * heard) {
            duck = at;
            break;
        }
    }
    ASSERT_GE(duck, 0) << "the music is never ducked";
    std::int64_t back = -1;
    for (std::int64_t at = duck; at + half <= mix.Frames(); at += 100 * ms) {
        if (MusicLevel(mix, tones, at) > 0.9 * heard) {
            back = at + half;  // the half second's last tenth is where the level is up again
            break;
        }
    }
    ASSERT_GE(back, 0) << "the music never comes back after the duck";
    ASSERT_LT(back + 2000 * ms, mix.Frames()) << "the music came back too late to be heard out";
    const std::int64_t duckEnd = back - 600 * ms;  // its last tenth down
    ASSERT_GT(duckEnd - duck, 1000 * ms) << "a duck of " << (duckEnd - duck) / ms << " ms is no spoken line";

    // Down by the mix's duck all through the line, then at its level again.
    for (std::int64_t at = duck + half; at + half <= duckEnd; at += half) {
        EXPECT_NEAR(MusicLevel(mix, tones, at) / heard, kDucked, 0.05)
            << (at - duck) / ms << " ms into the duck, against " << heard;
    }
    for (std::int64_t at = back; at < back + 2000 * ms; at += half) {
        EXPECT_NEAR(MusicLevel(mix, tones, at) / heard, 1.0, 0.05) << (at - back) / ms << " ms after the duck";
    }

    // A voice under the music's tones while the music is down, and none once it is up again.
    const double before = VoiceBandLevel(mix, duck - 1000 * ms, duck);
    const double during = VoiceBandLevel(mix, duck, duckEnd);
    const double after = VoiceBandLevel(mix, back, back + 1000 * ms);
    EXPECT_GT(during, 4.0 * before) << before << " before the duck, " << during << " in it";
    EXPECT_LT(after, 1.5 * before) << before << " before the duck, " << after << " after it";
}

}  // namespace
}  // namespace board_speech_e2e
