// The boot's logo movies as a user hears them with -sound: each plays its soundtrack, streamed from the disc
// by the cut-scene player, which the movie follows as its clock; the next logo starts once the movie ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/program_process.h"
#include "tests/support/wav_measure.h"

namespace logo_sound_e2e {  // unity builds join the end-to-end tests' files
namespace {

namespace fs = std::filesystem;

// The level of the tone at `hz` in the front left channel over the 100 ms from `from`.
double LevelAt(const wav::Sound& mix, double hz, std::int64_t from) {
    return wav::ToneLevel(mix.Channel(0, from, from + 100 * (mix.rate / 1000)), mix.rate, hz);
}

// Where the tone at `hz` first reaches `level`, to 10 ms; -1 when it never does.
std::int64_t Onset(const wav::Sound& mix, double hz, double level) {
    const std::int64_t ms = mix.rate / 1000;
    for (std::int64_t at = 0; at + 100 * ms <= mix.Frames(); at += 10 * ms) {
        if (LevelAt(mix, hz, at) >= level) {
            return at;
        }
    }
    return -1;
}

// The maker's logo sounds first, its tone (660 Hz) the boot's first sound, held for its movie's second and
// gone with it; then the licensor's logo its own (990 Hz), after the maker's has ended, for its second.
TEST(LogoSoundProgramTest, EachLogoMovieIsHeardFromItsOnsetForItsSecond) {
    const fs::path root = fs::temp_directory_path() / ("vantor-logo-sound-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "sound");
    const program_process::ProcessRun run = program_process::RunProcess(
        {VANTOR_PROGRAM, "-saveroot=" + (root / "save").string(), "-sound=" + (root / "sound").string(),
         "-MaxFrames=150"},
        {}, 300);
    EXPECT_EQ(run.status, 1) << run.err;
    wav::Sound mix;
    std::string error;
    const bool read = wav::Read((root / "sound" / "mix.wav").string(), mix, &error);
    fs::remove_all(root);
    ASSERT_TRUE(read) << error << run.err;
    const std::int64_t ms = mix.rate / 1000;
    constexpr double kMaker = 660.0, kLicensor = 990.0, kLevel = 1000.0;
    const std::int64_t maker = Onset(mix, kMaker, kLevel);
    ASSERT_GE(maker, 0) << "the maker's logo is silent\n" << run.err;
    const std::vector<std::int64_t> onsets = wav::Onsets(mix.Channel(0), 500.0, 320);
    ASSERT_FALSE(onsets.empty());
    EXPECT_NEAR(static_cast<double>(onsets.front()), static_cast<double>(maker), 100.0 * ms)
        << "something sounds before the maker's logo";
    const std::int64_t licensor = Onset(mix, kLicensor, kLevel);
    ASSERT_GE(licensor, 0) << "the licensor's logo is silent\n" << run.err;
    EXPECT_GE(licensor, maker + 900 * ms) << "the licensor's logo before the maker's has ended";
    for (const auto& [hz, onset] : {std::pair{kMaker, maker}, std::pair{kLicensor, licensor}}) {
        for (int tenth = 1; tenth < 9; ++tenth) {
            EXPECT_GT(LevelAt(mix, hz, onset + tenth * 100 * ms), kLevel) << hz << " Hz at tenth " << tenth;
        }
        EXPECT_LT(LevelAt(mix, hz, onset + 1200 * ms), kLevel / 10) << hz << " Hz outlasts its movie";
    }
}

}  // namespace
}  // namespace logo_sound_e2e
