// The board's music as a person hears it with -sound: the music project's event for the theme's main music
// loops a bar of the sound pack's two tones for it, one crotchet each in turn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

#include "audio/game/sound_tables.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/pack_tones.h"
#include "tests/e2e/program_process.h"
#include "tests/support/wav_measure.h"
#include "tools/sound/sound_pack.h"

namespace board_music_e2e {  // unity builds join the end-to-end tests' files
namespace {

namespace fs = std::filesystem;
using pack_tones::TonesOf;

// The Tellus board's game, from the boot through the set-up of a person and three computer seats: once the
// board's round starts, its main music ("main_tellus") is heard, its low tone and then its high one, a
// crotchet (500 ms) each, the bar coming round again and again while the game goes on.
TEST(BoardMusicProgramTest, TheThemesMainMusicLoopsItsTonePairOnTheBoard) {
    const fs::path root = fs::temp_directory_path() / ("vantor-board-music-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "sound");
    const std::string script = classic_person_script::BootQuestions() +
                               classic_person_script::FourSeatsFromTheSplash() + "0 600 -\n";
    const program_process::ProcessRun run = program_process::RunProcess(
        {VANTOR_PROGRAM, "-NoFMV", "-saveroot=" + (root / "save").string(), "-edition=tellus",
         "-sound=" + (root / "sound").string(), "-MaxFrames=2700"},
        script, 600);
    EXPECT_EQ(run.status, 1) << run.err;
    wav::Sound mix;
    std::string error;
    const bool read = wav::Read((root / "sound" / "mix.wav").string(), mix, &error);
    fs::remove_all(root);
    ASSERT_TRUE(read) << error << run.err;
    const std::int64_t ms = mix.rate / 1000;
    const Tools::TonePair tones = TonesOf(Sounds::Music::g_Main[0]);
    constexpr double kLevel = 300.0;
    const std::int64_t low = wav::HeldToneOnset(mix, tones.low, kLevel, 25, 300);
    ASSERT_GE(low, 0) << "main_tellus (" << tones.low << " then " << tones.high << " Hz) is never heard\n" << run.err;
    ASSERT_LT(low + 6000 * ms, mix.Frames()) << "the music started too late to be heard out";
    const std::int64_t high = wav::HeldToneOnset(mix, tones.high, kLevel, 25, 300);
    EXPECT_NEAR(static_cast<double>(high - low), 500.0 * ms, 50.0 * ms) << "the high tone a crotchet after the low";
    // Three bars on, the middle of each crotchet holds its tone and not the other.
    for (int beat = 0; beat < 12; ++beat) {
        const std::int64_t at = low + (beat * 500 + 200) * ms;
        const double hz = beat % 2 == 0 ? tones.low : tones.high;
        const double other = beat % 2 == 0 ? tones.high : tones.low;
        EXPECT_GT(wav::ToneLevelAt(mix, hz, at), kLevel) << "beat " << beat;
        EXPECT_LT(wav::ToneLevelAt(mix, other, at), kLevel / 4) << "beat " << beat;
    }
}

}  // namespace
}  // namespace board_music_e2e
