// A level load as a person hears it with -sound: the load fades the music out over the chapter's fade, and
// the next level's music is heard at its level once the load ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "tests/e2e/board_music.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/wav_measure.h"

namespace music_fade_e2e {  // unity builds join the end-to-end tests' files
namespace {

namespace fs = std::filesystem;

// The Classic intro's exit tune (data/demo/sounds/music_exit.recipe): a rising fifth of two half-second
// notes, then a D of a whole second.
constexpr double kFirstNote = 587.33;
constexpr double kHeldD = 1174.66;

// The Tellus board's Classic game from the boot, a person and three computer seats, `intro` pressed in the
// intro, then to the board's first seconds: the run's mix, or false with the program's log in `why`.
bool HearTheGameStart(const fs::path& root, const std::string& intro, wav::Sound& mix, std::string& why) {
    fs::remove_all(root);
    fs::create_directories(root / "sound");
    const std::string script =
        classic_person_script::BootQuestions() + classic_person_script::FourSeatsFromTheSplash() + intro + "0 300 -\n";
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
                                     "-edition=tellus", "-sound=" + (root / "sound").string(), "-MaxFrames=2150"},
                                    script, 600);
    const bool read = wav::Read((root / "sound" / "mix.wav").string(), mix, &why);
    fs::remove_all(root);
    why += run.err;
    return read && run.status == 1;
}

// Where the tone first reaches `level` over a tenth, to the millisecond, from `from`; -1 when it never does.
std::int64_t Onset(const wav::Sound& mix, const double hz, const double level, const std::int64_t from = 0) {
    const std::int64_t ms = mix.rate / 1000;
    for (std::int64_t at = from; at + 100 * ms <= mix.Frames(); at += 25 * ms) {
        if (wav::ToneLevelAt(mix, hz, at) >= level) {
            std::int64_t first = std::max(from, at - 25 * ms);
            while (wav::ToneLevelAt(mix, hz, first) < level) {
                first += ms;
            }
            return first;
        }
    }
    return -1;
}

// The intro waits for its exit tune to stop before the game loads; A pressed early skips that wait, so the
// load, and its chapter fade of half a second, comes a good part of a second sooner. Heard beside the run that
// waits: the tune's first note is as loud (the music before the load); its D falls further and further under
// the waiting run's until it is silent half a second in, where the waiting run's still sounds (the fade, not a
// cut) and is heard to its end (the wait lasts the whole tune); once the board is up, its main music is heard
// at the waiting run's level (the music back). A load that left the music down would already silence the
// intro's tune, the front end having been loaded too.
TEST(MusicFadeProgramTest, ALevelLoadFadesTheMusicOutAndTheBoardsMusicComesBack) {
    const fs::path root = fs::temp_directory_path() / ("vantor-music-fade-" + std::to_string(::getpid()));
    wav::Sound waiting;
    wav::Sound skipped;
    std::string why;
    ASSERT_TRUE(HearTheGameStart(root, "", waiting, why)) << why;
    ASSERT_TRUE(HearTheGameStart(root, "0 3 -\n0 2 A\n", skipped, why)) << why;
    const std::int64_t ms = waiting.rate / 1000;
    constexpr double kHeard = 1000.0;  // each note opens at over 3000
    // Each run's tune from its own first note: the two loads need not take the same time to reach it.
    const std::int64_t tune = Onset(waiting, kFirstNote, kHeard);
    const std::int64_t tuneSkipped = Onset(skipped, kFirstNote, kHeard);
    ASSERT_GE(tune, 0) << "the intro's tune is never heard";
    ASSERT_GE(tuneSkipped, 0) << "the intro's tune is never heard where it is skipped";
    const double first = wav::ToneLevelAt(waiting, kFirstNote, tune + 50 * ms);
    EXPECT_NEAR(wav::ToneLevelAt(skipped, kFirstNote, tuneSkipped + 50 * ms), first, first * 0.05)
        << "the tune before the load";

    // The D a bar's half after the first note; the first note's octave is heard before it.
    const std::int64_t d = Onset(waiting, kHeldD, kHeard, tune + 750 * ms);
    ASSERT_GE(d, 0) << "the tune's D never played";
    const std::int64_t dSkipped = tuneSkipped + (d - tune);
    EXPECT_GT(wav::ToneLevelAt(waiting, kHeldD, d + 550 * ms), 100.0) << "the waiting run's D, half a second in";
    // The waiting run waits for the whole tune: its D dies away to its written end, the load's fade after it.
    EXPECT_GT(wav::ToneLevelAt(waiting, kHeldD, d + 900 * ms), 80.0) << "the waiting run's D, 0.9 s in";
    EXPECT_LT(wav::ToneLevelAt(skipped, kHeldD, dSkipped + 550 * ms), 10.0) << "the D under the load, half a second in";
    // Tenth by tenth, the skipped D against the waiting run's: the fade's gain falls, through levels between
    // full and none (a cut would have none), to under half four tenths in.
    double last = 1.05;
    bool between = false;
    for (int tenth = 1; tenth <= 4; ++tenth) {
        const double ratio = wav::ToneLevelAt(skipped, kHeldD, dSkipped + tenth * 100 * ms) /
                             wav::ToneLevelAt(waiting, kHeldD, d + tenth * 100 * ms);
        EXPECT_LE(ratio, last + 0.05) << "the D's level against the waiting run's rises " << tenth << " tenths in";
        between = between || (ratio > 0.2 && ratio < 0.8);
        last = ratio;
    }
    EXPECT_TRUE(between) << "the D is never heard part way down";
    EXPECT_LT(last, 0.5) << "the fade is not half way four tenths into the D";

    // The board's main music after the load, its first bar and the next's first beats over their bass notes
    // as loud as the waiting run's.
    constexpr int kBeats = 6;
    const std::int64_t back = board_music::Start(skipped);
    ASSERT_GT(back, d) << "the board's music never came after the load";
    ASSERT_LT(back + kBeats * 500 * ms, skipped.Frames()) << "the board's music came too late to be heard out";
    const std::int64_t played = board_music::Start(waiting);
    ASSERT_GT(played, d);
    ASSERT_LT(played + kBeats * 500 * ms, waiting.Frames());
    for (int beat = 0; beat < kBeats; ++beat) {
        const double hz = board_music::kBass[static_cast<std::size_t>(beat / 4)];
        const double level = wav::ToneLevelAt(waiting, hz, played + (beat * 500 + 200) * ms);
        EXPECT_NEAR(wav::ToneLevelAt(skipped, hz, back + (beat * 500 + 200) * ms), level, level * 0.1)
            << "beat " << beat << " of the board's music, against the waiting run's";
    }
}

}  // namespace
}  // namespace music_fade_e2e
