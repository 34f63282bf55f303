// The boot's logo movies as a user hears them with -sound: each plays its soundtrack, streamed from the disc
// by the cut-scene player, which the movie follows as its clock; the next logo starts once the movie ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/wav_measure.h"

namespace logo_sound_e2e {  // unity builds join the end-to-end tests' files
namespace {

namespace fs = std::filesystem;

// The maker's logo sounds first, its tone (660 Hz) the boot's first sound, held for its movie's second and
// gone with it; then the licensor's logo its own (990 Hz), after the maker's has ended, for its second.
TEST(LogoSoundProgramTest, EachLogoMovieIsHeardFromItsOnsetForItsSecond) {
    const fs::path root = fs::temp_directory_path() / ("vantor-logo-sound-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "sound");
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-saveroot=" + (root / "save").string(),
                                     "-sound=" + (root / "sound").string(), "-MaxFrames=150"},
                                    {}, 300);
    EXPECT_EQ(run.status, 1) << run.err;
    wav::Sound mix;
    std::string error;
    const bool read = wav::Read((root / "sound" / "mix.wav").string(), mix, &error);
    fs::remove_all(root);
    ASSERT_TRUE(read) << error << run.err;
    const std::int64_t ms = mix.rate / 1000;
    constexpr double kMaker = 660.0, kLicensor = 990.0, kLevel = 1000.0;
    const std::int64_t maker = wav::HeldToneOnset(mix, kMaker, kLevel, 10);
    ASSERT_GE(maker, 0) << "the maker's logo is silent\n" << run.err;
    const std::vector<std::int64_t> onsets = wav::Onsets(mix.Channel(0), 500.0, 320);
    ASSERT_FALSE(onsets.empty());
    EXPECT_NEAR(static_cast<double>(onsets.front()), static_cast<double>(maker), 100.0 * ms)
        << "something sounds before the maker's logo";
    const std::int64_t licensor = wav::HeldToneOnset(mix, kLicensor, kLevel, 10);
    ASSERT_GE(licensor, 0) << "the licensor's logo is silent\n" << run.err;
    EXPECT_GE(licensor, maker + 900 * ms) << "the licensor's logo before the maker's has ended";
    for (const auto& [hz, onset] : {std::pair{kMaker, maker}, std::pair{kLicensor, licensor}}) {
        for (int tenth = 1; tenth < 9; ++tenth) {
            EXPECT_GT(wav::ToneLevelAt(mix, hz, onset + tenth * 100 * ms), kLevel) << hz << " Hz at tenth " << tenth;
        }
        EXPECT_LT(wav::ToneLevelAt(mix, hz, onset + 1200 * ms), kLevel / 10) << hz << " Hz outlasts its movie";
    }
}

}  // namespace
}  // namespace logo_sound_e2e
