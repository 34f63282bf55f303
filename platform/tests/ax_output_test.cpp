/*
 * Runs the audio output on the simulated clock and checks what comes of it: the number of frames,
 * the WAV files, the error or warning text, and the queue for the live device. The fixture resets
 * the mixer and gives each test an empty directory of its own process. A frame is 3 ms, so the
 * expected counts follow from the time stepped: 30 ms are 10 frames.
 */
#include "platform/ax/ax_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ax/ax.h"
#include "platform/ax/live_audio.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_alarm.h"
#include "platform/os/os_report.h"
#include "platform/os/os_time.h"
#include "platform/tests/ax_voice.h"
#include "tests/support/wav_measure.h"

namespace {

namespace fs = std::filesystem;

// The last 0x100000 bytes of MEM2; one second of the 16-bit tone fits in well.
constexpr Host::ConsoleAddress kToneData = Host::kMem2Base + Host::kMem2Size - 0x100000;

class AxOutputTest : public testing::Test {
protected:
    void SetUp() override {
        Host::Ax::Reset();
        dir = fs::temp_directory_path() / ("vantor_ax_output_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // Also ends the output of a test that stopped early at a failed ASSERT, before the
        // directory it writes to is removed.
        Host::Ax::StopOutput();
        Host::Ax::Reset();
        fs::remove_all(dir);
    }
    // A looping 16-bit tone, full on the front right.
    static void PlayTone(double hz, double amplitude) {
        // One second of samples: a tone of a whole number of hertz ends on a full cycle, so the
        // loop joins without a click. 1000 Hz at 32000 samples a second is 32 samples a cycle.
        const int n = AX_SAMPLE_RATE;
        std::vector<std::int16_t> tone(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            tone[static_cast<std::size_t>(i)] =
                static_cast<std::int16_t>(amplitude * std::sin(2 * M_PI * hz * i / AX_SAMPLE_RATE));
        }
        const std::uint32_t start = ax_voice::PlacePcm(kToneData, tone);
        // The end address names the last sample itself, hence the - 1.
        ASSERT_NE(ax_voice::Start({AX_PB_FORMAT_PCM16, start, start + static_cast<std::uint32_t>(n) - 1, true, start, true}),
                  nullptr);
    }
    fs::path dir;
};

// On the simulated clock every 3 ms that passes is one frame, written as it is mixed.
TEST_F(AxOutputTest, TheMixFollowsTheSimulatedClockIntoTheDirectory) {
    const Host::ScopedSimulatedClock clock;
    AXInit();
    PlayTone(1000.0, 12000.0);
    std::string error;
    ASSERT_TRUE(Host::Ax::StartOutput({dir.string(), false}, &error)) << error;
    // 300 ms / 3 ms = 100 frames; the 30 ms below add 10 more.
    Host::AdvanceTimeMilliseconds(300);
    EXPECT_EQ(Host::Ax::FramesRun(), 100u);
    Host::Clock::AdvanceMilliseconds(30);  // a bare step: the frames follow when the output stops at the latest
    Host::Ax::StopOutput();
    EXPECT_EQ(Host::Ax::FramesRun(), 110u);

    wav::Sound mix;
    ASSERT_TRUE(wav::Read((dir / Host::Ax::kMixFileName).string(), mix, &error)) << error;
    EXPECT_EQ(mix.channels, 4);
    EXPECT_EQ(mix.rate, 32000);
    EXPECT_EQ(mix.Frames(), 110 * AX_SAMPLES_PER_FRAME);
    const std::vector<std::int16_t> right = mix.Channel(1, 960);
    EXPECT_NEAR(wav::PitchHz(right, mix.rate), 1000.0, 5.0);
    // The RMS of a sine is its amplitude divided by the square root of 2, here about 8485.
    EXPECT_NEAR(wav::Rms(right), 12000.0 / std::sqrt(2.0), 100.0);
    EXPECT_EQ(wav::Peak(mix.Channel(0)), 0);
    // The voice was started before the output and no time passed in between, so the tone begins at
    // the first sample of the file.
    EXPECT_EQ(wav::Onsets(mix.Channel(1), 1000.0, 96), std::vector<std::int64_t>{0});
    for (int c = 0; c < 4; ++c) {
        wav::Sound remote;
        ASSERT_TRUE(wav::Read((dir / Host::Ax::RemoteFileName(c)).string(), remote, &error)) << error;
        EXPECT_EQ(remote.rate, 6000);
        EXPECT_EQ(remote.Frames(), 0);  // no speaker played
    }
    // Stopped, nothing runs frames any more.
    Host::AdvanceTimeMilliseconds(30);
    EXPECT_EQ(Host::Ax::FramesRun(), 110u);
}

TEST_F(AxOutputTest, ADirectoryThatCannotBeWrittenIsSaidAndTheFramesRunAllTheSame) {
    const Host::ScopedSimulatedClock clock;
    std::string error;
    // The parent directory does not exist either, so no file can be created there.
    EXPECT_FALSE(Host::Ax::StartOutput({(dir / "missing" / "deeper").string(), false}, &error));
    EXPECT_NE(error.find("mix.wav"), std::string::npos) << error;
    Host::AdvanceTimeMilliseconds(30);
    EXPECT_EQ(Host::Ax::FramesRun(), 10u);
}

TEST_F(AxOutputTest, LiveWithoutAnAudioDeviceWarnsAndPlaysInSilence) {
    const Host::ScopedSimulatedClock clock;
    // SDL reads this variable when it opens its audio, so it is set just before StartOutput and
    // removed right after, to keep it from the other tests.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // Must exist before StartOutput, whose warning it catches.
    const Host::ReportCapture report;
    std::string error;
    // A missing device is no failure: the call succeeds and the files are still written.
    EXPECT_TRUE(Host::Ax::StartOutput({dir.string(), true}, &error)) << error;
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(Host::Ax::IsLive());
    EXPECT_NE(report.Text().find("no audio device could be opened"), std::string::npos) << report.Text();
    Host::AdvanceTimeMilliseconds(30);
    Host::Ax::StopOutput();
    wav::Sound mix;
    ASSERT_TRUE(wav::Read((dir / Host::Ax::kMixFileName).string(), mix, &error)) << error;
    EXPECT_EQ(mix.Frames(), 10 * AX_SAMPLES_PER_FRAME);
}

TEST_F(AxOutputTest, LiveQueuesTheMixForTheDevice) {
    const Host::ScopedSimulatedClock clock;
    // SDL's dummy driver opens without any sound hardware, so this runs on machines that have
    // none.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    EXPECT_TRUE(Host::Ax::StartOutput({"", true}, &error)) << error;
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(Host::Ax::IsLive());
    Host::AdvanceTimeMilliseconds(30);
    Host::Ax::StopOutput();
    EXPECT_FALSE(Host::Ax::IsLive());
    // A device that falls behind loses the oldest: no more than 200 ms wait for it.
    const std::vector<std::int16_t> frame(static_cast<std::size_t>(AX_SAMPLES_PER_FRAME) * 4, 1);
    // 100 frames of 96 samples are 9600, but the queue holds 32000 / 5 = 6400, so the oldest 3200
    // are dropped.
    for (int i = 0; i < 100; ++i) {
        Host::Ax::Live::Queue(frame.data(), AX_SAMPLES_PER_FRAME);
    }
    EXPECT_EQ(Host::Ax::Live::Queued(), AX_SAMPLE_RATE / 5);
}

}  // namespace
