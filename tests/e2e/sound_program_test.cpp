// The programs' sound as a user gets it with -sound: the four-channel mix and the remotes' speakers as WAV
// files that follow the run's own clock. The disc holds no sounds yet, so the mix is silence of the run's
// length; what plays in it is tested where the sounds are made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/program_process.h"
#include "tests/support/wav_measure.h"

namespace sound_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

namespace fs = std::filesystem;

class SoundProgramTest : public testing::Test {
protected:
    void SetUp() override {
        mRoot = fs::temp_directory_path() / ("vantor-sound-" + std::to_string(::getpid()));
        fs::remove_all(mRoot);
        fs::create_directories(mRoot / "sound");
    }
    void TearDown() override { fs::remove_all(mRoot); }

    fs::path mRoot;
};

// 100 steps of 50 ms are 5 s: 1666 whole frames of 96 samples.
TEST_F(SoundProgramTest, TheEngineProgramWritesItsMixAndSpeakersAlongItsClock) {
    const program_process::ProcessRun run =
        program_process::RunProcess({VANTOR_PROGRAM, "-NoFMV", "-saveroot=" + (mRoot / "save").string(),
                                     "-sound=" + (mRoot / "sound").string(), "-MaxFrames=100"},
                                    {}, 300);
    EXPECT_EQ(run.status, 1) << run.err;  // the limit ends the run
    EXPECT_NE(run.err.find("vantor: writing the sound into"), std::string::npos) << run.err;
    wav::Sound mix;
    std::string error;
    ASSERT_TRUE(wav::Read((mRoot / "sound" / "mix.wav").string(), mix, &error)) << error;
    EXPECT_EQ(mix.channels, 4);
    EXPECT_EQ(mix.rate, 32000);
    EXPECT_EQ(mix.Frames(), 1666 * 96);
    EXPECT_EQ(wav::Peak(mix.samples), 0);
    for (int c = 0; c < 4; ++c) {
        wav::Sound remote;
        ASSERT_TRUE(wav::Read((mRoot / "sound" / ("remote" + std::to_string(c) + ".wav")).string(), remote, &error))
            << error;
        EXPECT_EQ(remote.channels, 1);
        EXPECT_EQ(remote.rate, 6000);
    }
}

TEST_F(SoundProgramTest, ASoundDirectoryThatCannotBeWrittenIsSaidAndTheRunGoesOn) {
    const program_process::ProcessRun run =
        program_process::RunProcess({VANTOR_PROGRAM, "-NoFMV", "-saveroot=" + (mRoot / "save").string(),
                                     "-sound=" + (mRoot / "missing").string(), "-MaxFrames=20"},
                                    {}, 300);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("mix.wav"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("the sound is not written"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("reached its limit of 20 frames"), std::string::npos) << run.err;
}

TEST_F(SoundProgramTest, TheMiniGameProgramWritesItsMixToo) {
    const program_process::ProcessRun run = program_process::RunProcess(
        {VANTOR_MINIGAME_PROGRAM, "-Game=GoToJail", "-MaxFrames=40", "-sound=" + (mRoot / "sound").string()}, {},
        300);
    wav::Sound mix;
    std::string error;
    ASSERT_TRUE(wav::Read((mRoot / "sound" / "mix.wav").string(), mix, &error)) << error << run.err;
    EXPECT_EQ(mix.channels, 4);
    EXPECT_GT(mix.Frames(), 0);
    EXPECT_TRUE(fs::exists(mRoot / "sound" / "remote0.wav"));
}

}  // namespace
}  // namespace sound_program_e2e
