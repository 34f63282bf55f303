// The presenter heard in a Classic game with -sound: as the roll for the order of play begins he says "Roll
// to see who goes first.", and the board's music under him is taken down by the mix's speech duck while he
// speaks and comes back after. The music is measured on its bass notes; the voice only as sound where the
// music has none. In Swedish, whose players get subtitles unless they turn them off, his line is also shown
// as a subtitle at the foot of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/gx/png_image.h"
#include "tests/e2e/board_music.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"
#include "tests/support/wav_measure.h"

namespace board_speech_e2e {  // unity builds join the end-to-end tests' files
namespace {

namespace fs = std::filesystem;

// The disc's mix: the music fader at 0.7875, and at 0.4 while "speech-duck" is held.
constexpr double kDucked = 0.4 / 0.7875;

using board_music::Level;
using board_music::VoiceBandLevel;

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
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
                                     "-edition=tellus", "-sound=" + (root / "sound").string(), "-MaxFrames=3300"},
                                    script, 600);
    wav::Sound mix;
    std::string error;
    const bool read = wav::Read((root / "sound" / "mix.wav").string(), mix, &error);
    fs::remove_all(root);
    ASSERT_TRUE(read) << error << run.err;
    ASSERT_NE(run.err.find("Press A to roll dice"), std::string::npos) << "the roll was never asked for\n" << run.err;

    const std::int64_t ms = mix.rate / 1000;
    const std::int64_t half = 500 * ms;
    const std::int64_t start = board_music::Start(mix);
    ASSERT_GE(start, 0) << "the board's music is never heard\n" << run.err;
    const double heard = Level(mix, start + 1000 * ms);
    ASSERT_GT(heard, 1000.0) << "the board's music is quiet";

    // The duck: the first half second after the music's opening at under three quarters of it, to the first
    // at over nine tenths of it again.
    std::int64_t duck = -1;
    for (std::int64_t at = start + 1000 * ms; at + half <= mix.Frames(); at += 100 * ms) {
        if (Level(mix, at) < 0.75 * heard) {
            duck = at;
            break;
        }
    }
    ASSERT_GE(duck, 0) << "the music is never ducked";
    std::int64_t back = -1;
    for (std::int64_t at = duck; at + half <= mix.Frames(); at += 100 * ms) {
        if (Level(mix, at) > 0.9 * heard) {
            back = at + half;  // the half second's last tenth is where the level is up again
            break;
        }
    }
    ASSERT_GE(back, 0) << "the music never comes back after the duck";
    ASSERT_LT(back + 2000 * ms, mix.Frames()) << "the music came back too late to be heard out";
    const std::int64_t duckEnd = back - 600 * ms;  // its last tenth down
    ASSERT_GT(duckEnd - duck, 1000 * ms) << "a duck of " << (duckEnd - duck) / ms << " ms is no spoken line";

    // Down by the mix's duck all through the line, then at its level again. The tune's own loudness moves
    // from one half second to the next, so a window may sit a little off the duck; their mean may not.
    double sum = 0.0;
    int windows = 0;
    for (std::int64_t at = duck + half; at + half <= duckEnd; at += half) {
        const double level = Level(mix, at) / heard;
        EXPECT_NEAR(level, kDucked, 0.08) << (at - duck) / ms << " ms into the duck, against " << heard;
        sum += level;
        ++windows;
    }
    ASSERT_GT(windows, 0);
    EXPECT_NEAR(sum / windows, kDucked, 0.05) << "the duck's mean over " << windows << " windows";
    for (std::int64_t at = back; at < back + 2000 * ms; at += half) {
        EXPECT_NEAR(Level(mix, at) / heard, 1.0, 0.05) << (at - back) / ms << " ms after the duck";
    }

    // A voice above the music's notes while the music is down, and none once it is up again.
    const double before = VoiceBandLevel(mix, duck - 1000 * ms, duck);
    const double during = VoiceBandLevel(mix, duck, duckEnd);
    const double after = VoiceBandLevel(mix, back, back + 1000 * ms);
    EXPECT_GT(during, 4.0 * before) << before << " before the duck, " << during << " in it";
    EXPECT_LT(after, 1.5 * before) << before << " before the duck, " << after << " after it";
}

// The same game in a language: the frame twenty frames after the hint that the roll line comes with, read
// from the run's pictures (an empty picture when the run never took it).
Host::GXPicture RollLineFrame(const char* language, std::string& log) {
    const fs::path root = classic_person_script::SaveRoot((std::string("vantor-board-subtitle-") + language).c_str());
    std::string script = "1 100000 until Hint 38 shows\n1 20 picture roll_line\n" +
                         classic_person_script::BootQuestions() + classic_person_script::FourSeatsFromTheSplash() +
                         "0 13 -\n";
    for (int i = 0; i < 8; ++i) {
        script += classic_person_script::Step(58, "A");
    }
    std::vector<std::string> argv = {program_paths::Vantor(),
                                     "-NoFMV",
                                     "-saveroot=" + (root / "save").string(),
                                     "-frames=" + (root / "frames").string(),
                                     "-frameat=1",
                                     "-edition=tellus",
                                     "-MaxFrames=3000"};
    if (language[0] != 0) {
        argv.push_back(std::string("-Language=") + language);
    }
    const program_process::ProcessRun run = program_process::RunProcess(argv, script, 600);
    log = run.err;
    Host::GXPicture picture;
    (void)Host::ReadPng((root / "frames" / "roll_line.png").string(), picture);
    fs::remove_all(root);
    return picture;
}

// English players start with subtitles off, Swedish ones with them on: the two games' frames at the roll line
// differ only where the subtitle stands, centred above the foot of the screen, and there in many pixels.
TEST(BoardSpeechProgramTest, ASwedishGameShowsThePresentersLineAsASubtitleAtTheFootOfTheScreen) {
    std::string englishLog;
    std::string swedishLog;
    const Host::GXPicture english = RollLineFrame("", englishLog);
    const Host::GXPicture swedish = RollLineFrame("SV-SE", swedishLog);
    ASSERT_FALSE(english.rgba.empty()) << "no frame at the roll line in English\n" << englishLog;
    ASSERT_FALSE(swedish.rgba.empty()) << "no frame at the roll line in Swedish\n" << swedishLog;
    ASSERT_EQ(english.width, swedish.width);
    ASSERT_EQ(english.height, swedish.height);

    // The subtitle's box: a line's height above the baseline 20 under the foot, inside the side margins.
    const std::uint32_t top = swedish.height - 80;
    const std::uint32_t bottom = swedish.height - 10;
    int inside = 0;
    int outside = 0;
    for (std::uint32_t y = 0; y < swedish.height; ++y) {
        for (std::uint32_t x = 0; x < swedish.width; ++x) {
            const Host::GXRgba a = english.At(x, y);
            const Host::GXRgba b = swedish.At(x, y);
            if (a.r == b.r && a.g == b.g && a.b == b.b) {
                continue;
            }
            const bool inBox = y >= top && y < bottom && x >= 50 && x + 50 < swedish.width;
            ++(inBox ? inside : outside);
        }
    }
    EXPECT_EQ(outside, 0) << "the languages' games differ away from the subtitle";
    EXPECT_GT(inside, 1000) << "no subtitle drawn";
    EXPECT_TRUE(golden::MatchesPicture("tests/e2e/golden", "board_speech_subtitle", swedish));
}

}  // namespace
}  // namespace board_speech_e2e
