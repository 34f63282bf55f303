// The board's music and ambience as a person hears them with -sound: the music project's event for the theme's
// main music loops a tune of four bars, each over its own bass note, and the board's ambience has birds
// calling now and then from the board's start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

#include "tests/e2e/board_music.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/wav_measure.h"

namespace board_music_e2e {  // unity builds join the end-to-end tests' files
namespace {

namespace fs = std::filesystem;
using board_music::kBass;

// The Tellus board's game, from the boot through the set-up of a person and three computer seats: once the
// board's round starts, its main music ("main_tellus") is heard, bar after bar over the tune's bass notes, the
// tune coming round again while the game goes on; the birds of the board's ambience call in it, and never
// before the board.
TEST(BoardMusicProgramTest, TheThemesMainMusicLoopsItsTuneOnTheBoardWithTheBirdsOfItsAmbience) {
    const fs::path root = fs::temp_directory_path() / ("vantor-board-music-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "sound");
    const std::string script =
        classic_person_script::BootQuestions() + classic_person_script::FourSeatsFromTheSplash() + "0 600 -\n";
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
                                     "-edition=tellus", "-sound=" + (root / "sound").string(), "-MaxFrames=2700"},
                                    script, 600);
    EXPECT_EQ(run.status, 1) << run.err;
    wav::Sound mix;
    std::string error;
    const bool read = wav::Read((root / "sound" / "mix.wav").string(), mix, &error);
    fs::remove_all(root);
    ASSERT_TRUE(read) << error << run.err;
    const std::int64_t ms = mix.rate / 1000;
    const std::int64_t start = board_music::Start(mix);
    ASSERT_GE(start, 0) << "main_tellus (its first bar over " << kBass[0] << " Hz) is never heard\n" << run.err;
    constexpr int kLoops = 2;
    const std::int64_t loop = kBass.size() * board_music::kBarMs * ms;
    ASSERT_LT(start + kLoops * loop, mix.Frames()) << "the music started too late to be heard out";
    // Twice round, the middle of each bar holds its bass note and none of the others (the game's own sounds
    // reach them a little now and then).
    for (int bar = 0; bar < kLoops * static_cast<int>(kBass.size()); ++bar) {
        const std::int64_t at = start + (bar * board_music::kBarMs + 800) * ms;
        const std::size_t own = static_cast<std::size_t>(bar) % kBass.size();
        const double level = wav::ToneLevelAt(mix, kBass[own], at);
        EXPECT_GT(level, board_music::kLevel) << "bar " << bar;
        for (std::size_t other = 0; other < kBass.size(); ++other) {
            if (other != own) {
                EXPECT_LT(wav::ToneLevelAt(mix, kBass[other], at), level / 5)
                    << "bar " << bar << ", " << kBass[other] << " Hz";
            }
        }
    }
    // The birds call a few times as the tune goes round (a call of a few chirps every four seconds or so).
    EXPECT_GE(board_music::BirdTenths(mix, start, start + kLoops * loop), 8) << "the birds of the board's ambience";
    EXPECT_EQ(board_music::BirdTenths(mix, 0, start - 2000 * ms), 0) << "birds before the board";
}

}  // namespace
}  // namespace board_music_e2e
