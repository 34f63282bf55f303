// The boot of the engine program from the demo disc, headless: the boot flow's tasks hand over to the
// language selection, which loads the front-end chapter and the main board's theme; the logos, the legal
// text, the autosave warning and the title follow through the chapter's packages, with movies and without;
// the title's tune comes with its movies.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/movie/sm_player.h"
#include "frontend/engine/manager/fe_package_manager.h"
#include "frontend/screens/boot/legal_screens.h"
#include "frontend/screens/boot/opening_splash.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/vantor.h"
#include "platform/ax/ax_output.h"
#include "platform/os/os_alarm.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"
#include "platform/wpad/wpad_host.h"
#include "programs/startup/startup.h"
#include "tests/e2e/autosave_warning.h"
#include "tests/support/wav_measure.h"

namespace boot_e2e {  // unity builds join the end-to-end tests' files
namespace {

int gBootFailures = 0;
void BootCheck(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: boot: %s\n", what);
        ++gBootFailures;
    }
}

// Passes of the loop, remote 0 holding the buttons and pointing off the screen. The clock steps as in the
// program's headless runs: the alarms due on the way fire in turn (each audio frame is mixed in its turn).
void RunPasses(int passes, const std::uint16_t buttons = 0) {
    for (int i = 0; i < passes; ++i) {
        Host::SettleThreads();
        Host::Wpad::Sample sample;
        sample.buttons = buttons;
        sample.dpdValid = 0;
        Host::Wpad::PushSample(0, sample);
        ZTS::StartUp::RunOnePass();
        Host::AdvanceTimeMilliseconds(50);
    }
}

// Runs passes until the condition holds (the disc reads on its own thread); false when it never does.
bool RunUntil(const std::function<bool()>& done, int passes = 600) {
    for (int pass = 0; pass < passes && !done(); ++pass) {
        RunPasses(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

template <class Screen>
bool Shows(const char* package) {
    const cFEPackageManager* manager = cFEPackageManager::mInstance;
    return VantorFEng::IsPackagePushed(package) && manager != nullptr &&
           dynamic_cast<Screen*>(manager->FindScreen(package)) != nullptr;
}

// Boots with the options given through the chapters' packages to the title; ends the process with the result.
[[noreturn]] void Boot(std::vector<std::string> words) {
    words.insert(words.begin(), "vantor");
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    Host::Clock::SetMode(Host::Clock::Mode::Simulated);
    Host::Wpad::Connect(0, WPAD_DEV_CORE);  // a person's remote, plugged in before the game listens
    ZTS::StartUp::Main(static_cast<int>(argv.size()), argv.data());
    BootCheck(RunUntil([] { return gVantor.mFrontEndLoads == 1; }), "the language selection loads the front end");
    BootCheck(RunUntil([] { return Shows<cFeQVLegalFMV>(cFeQVLegalFMV::kPackage); }), "first logo");
    BootCheck(!cFeQVLegalFMV::sFirstConstruction, "the first logo activates the front-end chapter");
    BootCheck(e2e_autosave_warning::Accept([](std::uint16_t buttons) { RunPasses(1, buttons); }),
              "the autosave warning");
    BootCheck(RunUntil([] { return Shows<cFeOpeningSplashKPW>(cFeLegalText::kNextPackage); }), "title");
    BootCheck(RunUntil([] { return gVantor.CheckThemeLoaded(); }), "the main board's theme loads");
    BootCheck(gVantor.mFrontEndLoads == 1, "the front end loads once");
    std::_Exit(gBootFailures == 0 ? 0 : 1);
}

class BootDeathTest : public testing::TestWithParam<bool> {};

TEST_P(BootDeathTest, TheDemoDiscBootsThroughTheLogosAndTheLegalTextToTheTitle) {
    // Named after the test, so that a death test's own process uses the same root.
    const std::filesystem::path save = std::filesystem::temp_directory_path() /
                                       (std::string("vantor-boot-save-") + (GetParam() ? "NoFMV" : "WithMovies"));
    std::vector<std::string> words = {"-saveroot=" + save.string()};
    if (GetParam()) {
        words.emplace_back("-NoFMV");
    }
    EXPECT_EXIT(Boot(words), testing::ExitedWithCode(0), "");
    std::filesystem::remove_all(save);
}

INSTANTIATE_TEST_SUITE_P(Movies, BootDeathTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "NoFMV" : "WithMovies"; });

// The title's tune, heard in the mix that -sound writes. It runs in the test's process because when a movie's
// first frame shows is not seen from outside; the run is driven only by the remote as the boot above.
constexpr int kRate = 32000;
constexpr double kIntroNotes[] = {392.0, 440.0, 493.88, 523.25};  // a quarter of a second each
constexpr double kLoopNotes[] = {440.0, 659.25, 554.37, 440.0};   // half a second each, two seconds a loop

double Milliseconds(const OSTime ticks) {
    return static_cast<double>(ticks) * 1000.0 / kOSTimerClock;
}

// Where the mix is at a time of the run, the output having started at `start`.
std::int64_t SampleAt(const double ms, const double start) {
    return static_cast<std::int64_t>((ms - start) * kRate / 1000.0);
}

// Each note in its middle half: of the tune's notes, its own is the one heard loudest (the title's own sounds,
// heard ahead over the tune, lead a pitch estimate astray), and its level against `level` (0: only the note).
void CheckNotes(const wav::Sound& mix, const std::int64_t from, const double* notes, const int count, const int noteMs,
                const double level, const char* what) {
    const std::int64_t note = kRate * noteMs / 1000;
    for (int n = 0; n < count; ++n) {
        const std::int64_t at = from + n * note + note / 4;
        const std::vector<std::int16_t> middle = mix.Channel(0, at, at + note / 2);
        double hz = notes[n];
        for (const double* tune : {kIntroNotes, kLoopNotes}) {
            for (int k = 0; k < 4; ++k) {
                hz = wav::ToneLevel(middle, kRate, tune[k]) > wav::ToneLevel(middle, kRate, hz) ? tune[k] : hz;
            }
        }
        if (hz != notes[n]) {
            std::fprintf(stderr, "FAILED: %s: note %d sounds at %.1f Hz, not %.1f\n", what, n, hz, notes[n]);
            ++gBootFailures;
        }
        if (level > 0 && std::abs(wav::Rms(middle) - level) > level * 0.4) {
            std::fprintf(stderr, "FAILED: %s: note %d at level %.0f, not %.0f\n", what, n, wav::Rms(middle), level);
            ++gBootFailures;
        }
    }
}

// Whether one note follows another `apart` samples later anywhere in the mix: a signature of the tune that
// other sounds are unlikely to make.
bool HasNotes(const wav::Sound& mix, const double first, const double second, const std::int64_t apart) {
    const std::int64_t window = kRate / 8;
    const auto sounds = [&mix, window](const std::int64_t at, const double hz) {
        const std::vector<std::int16_t> stretch = mix.Channel(0, at, at + window);
        return wav::Rms(stretch) > 500.0 && std::abs(wav::PitchHz(stretch, kRate) - hz) < hz * 0.02;
    };
    for (std::int64_t at = 0; at + apart + window <= mix.Frames(); at += window / 2) {
        if (sounds(at, first) && sounds(at + apart, second)) {
            return true;
        }
    }
    return false;
}

// Boots to the title with -sound and waits through its opening movie and two rounds of its loop.
[[noreturn]] void HearTheTitle(const bool movies, const std::filesystem::path& root) {
    std::vector<std::string> words = {"vantor", "-saveroot=" + (root / "save").string(), "-sound=" + root.string()};
    if (!movies) {
        words.emplace_back("-NoFMV");
    }
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    Host::Clock::SetMode(Host::Clock::Mode::Simulated);
    Host::Wpad::Connect(0, WPAD_DEV_CORE);
    const double start = Milliseconds(OSGetTime());  // the mix starts with the program
    ZTS::StartUp::Main(static_cast<int>(argv.size()), argv.data());
    // The pass in which the opening movie, then its loop, showed its first frame: the clock at its start.
    double opening = -1;
    double loop = -1;
    const auto pass = [&](const std::uint16_t buttons) {
        const double now = Milliseconds(OSGetTime());
        RunPasses(1, buttons);
        if (MOVRA::gSMPlayer.IsMoviePlaying()) {
            if (m_aviFlag == 1 && opening < 0) {
                opening = now;
            } else if (m_aviFlag == 2 && loop < 0) {
                loop = now;
            }
        }
    };
    BootCheck(e2e_autosave_warning::Accept(pass), "the autosave warning");
    for (int i = 0; i < 160; ++i) {  // 8 s
        pass(0);
    }
    Host::Ax::StopOutput();
    wav::Sound mix;
    std::string error;
    BootCheck(wav::Read((root / "mix.wav").string(), mix, &error), error.c_str());
    const std::vector<std::int16_t> left = mix.Channel(0);
    if (!movies) {
        BootCheck(opening < 0 && loop < 0, "no movie plays");
        BootCheck(!left.empty(), "the mix is written");
        BootCheck(!HasNotes(mix, kIntroNotes[0], kIntroNotes[1], kRate / 4), "without movies, no opening tune");
        BootCheck(!HasNotes(mix, kLoopNotes[1], kLoopNotes[2], kRate / 2), "without movies, no loop");
        std::_Exit(gBootFailures == 0 ? 0 : 1);
    }
    BootCheck(opening >= 0 && loop > opening, "the opening movie, then its loop");
    const std::vector<std::int64_t> onsets = wav::Onsets(left, 500.0, 320);
    BootCheck(!onsets.empty(), "the tune is heard");
    if (gBootFailures > 0) {
        std::_Exit(1);
    }
    // Each part starts with its movie's first frame, within two of the movies' frames (the clock is taken
    // at the start of the pass that showed it), and the loop starts over after its two seconds, the
    // movie's restart taking at most a few of its frames more. Every note is an onset: each dies away.
    const auto heardFrom = [&onsets](const std::int64_t from) {
        const auto at = std::find_if(onsets.begin(), onsets.end(), [from](const std::int64_t o) { return o >= from; });
        return at == onsets.end() ? std::int64_t{-1} : *at;
    };
    const auto startsAt = [&heardFrom](const std::int64_t due, const std::int64_t late, const char* what) {
        const std::int64_t heard = heardFrom(due - kRate / 100);
        if (heard < 0 || heard > due + late) {
            std::fprintf(stderr, "FAILED: %s is heard from %.0f ms, due at %.0f ms\n", what, heard * 1000.0 / kRate,
                         due * 1000.0 / kRate);
            std::_Exit(1);
        }
        return heard;
    };
    constexpr std::int64_t kTwoFrames = kRate * 2 / 25;
    const std::int64_t intro = startsAt(SampleAt(opening, start), kTwoFrames, "the opening");
    CheckNotes(mix, intro, kIntroNotes, 4, 250, 0, "the opening");
    // The notes die away over their length: the middle half of each, at about the same level in both parts.
    const double level = wav::Rms(mix.Channel(0, intro + kRate / 16, intro + kRate / 16 + kRate / 8));
    const std::int64_t looped = startsAt(SampleAt(loop, start), kTwoFrames, "the loop");
    CheckNotes(mix, looped, kLoopNotes, 4, 500, level, "the loop");
    const std::int64_t again = startsAt(looped + 2 * kRate, kRate / 4, "the loop, started over");
    CheckNotes(mix, again, kLoopNotes, 4, 500, level, "the loop, started over");
    // What the run without movies looks for is found here.
    BootCheck(HasNotes(mix, kIntroNotes[0], kIntroNotes[1], kRate / 4) &&
                  HasNotes(mix, kLoopNotes[1], kLoopNotes[2], kRate / 2),
              "the tune's signatures");
    std::_Exit(gBootFailures == 0 ? 0 : 1);
}

// Without movies the title has no tune.
TEST(TitleTuneDeathTest, WithoutMoviesTheTitleHasNoTune) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "vantor-title-tune-NoFMV";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    EXPECT_EXIT(HearTheTitle(false, root), testing::ExitedWithCode(0), "");
    std::filesystem::remove_all(root);
}

TEST(TitleTuneDeathTest, TheTitlesTuneStartsWithItsOpeningMovieAndLoopsWithItsLoop) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "vantor-title-tune-WithMovies";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    EXPECT_EXIT(HearTheTitle(true, root), testing::ExitedWithCode(0), "");
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace boot_e2e
