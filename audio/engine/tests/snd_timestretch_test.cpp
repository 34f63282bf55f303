// The time-stretch filter over a source of known samples: at 1.0 it passes the input unchanged, at 2.0
// with frames of 200 and shifts of 100 every 200 samples in give 300 out, a tail shorter than a frame
// passes through, and a frame length below 2 plays the sound unstretched instead of never ending.
#include "audio/engine/filters/snd_timestretch.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/engine/mixer/snd_mix.h"
#include "audio/engine/tests/engine_start.h"

namespace snd_timestretch_test {

std::vector<std::uint8_t> Analysis(int halfFrame, std::uint32_t samples, int frames, std::uint8_t shift) {
    std::vector<std::uint8_t> a = {0,
                                   static_cast<std::uint8_t>(halfFrame),
                                   static_cast<std::uint8_t>(samples >> 24),
                                   static_cast<std::uint8_t>(samples >> 16),
                                   static_cast<std::uint8_t>(samples >> 8),
                                   static_cast<std::uint8_t>(samples)};
    a.insert(a.end(), static_cast<std::size_t>(frames), shift);
    return a;
}

class TimeStretchTest : public testing::Test {
protected:
    void SetUp() override {
        engine_start::Start();
        for (int i = 0; i < 20000; ++i) {
            signal.push_back(static_cast<float>(i % 1000) - 500.0f);
        }
        SFILTER_createSOURCE(&source);
        SFILTER_initSOURCE(&source, signal.data());
    }
    void TearDown() override {
        SFILTER_timestretchrestore(&stretch->node);
        engine_start::Stop();
    }
    void Start(const std::vector<std::uint8_t>& data, int ratio) {
        analysis = data;  // the filter reads it as it goes
        SFILTER_timestretchinit(&stretch->node, analysis.data(), -1);
        SFILTER_timestretchsetratio(&stretch->node, ratio);
        ASSERT_EQ(SFILTER_connect(&source.node, &stretch->node, 1, 1), 0);
    }
    std::vector<float> Pull(int slices) {
        std::vector<float> heard;
        std::vector<float> work(4096);
        float out[MIX_SLICE];
        for (int i = 0; i < slices; ++i) {
            EXPECT_EQ(SFILTER_run(&stretch->node, MIX_SLICE, work.data(), out), MIX_SLICE);
            heard.insert(heard.end(), out, out + MIX_SLICE);
        }
        return heard;
    }
    std::vector<float> signal;
    std::vector<std::uint8_t> analysis;
    SRCSTATE source{};
    std::unique_ptr<TIMESTRETCHSTATE> stretch = std::make_unique<TIMESTRETCHSTATE>();
};

TEST_F(TimeStretchTest, UnityPassesTheInputUnchanged) {
    Start(Analysis(100, 10000, 50, 7), 4096);
    const std::vector<float> heard = Pull(100);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        ASSERT_EQ(heard[i], signal[i]) << i;
    }
    EXPECT_EQ(stretch->error, 0.0f);
}

// Every frame is an add: 200 in, 300 out (the frame, then its crossfade into the next), the error falling
// by 100 a frame.
TEST_F(TimeStretchTest, DoubleWithFramesOf200AddsAHundredEachFrame) {
    Start(Analysis(100, 4000, 20, 0), 8192);
    std::vector<float> heard;
    std::vector<float> work(4096);
    std::vector<float> out(300);
    for (int k = 1; k <= 5; ++k) {
        ASSERT_EQ(SFILTER_run(&stretch->node, 300, work.data(), out.data()), 300);
        EXPECT_EQ(stretch->inputLeft, 4000 - 200 * k) << k;
        EXPECT_FLOAT_EQ(stretch->error, -100.0f * static_cast<float>(k)) << k;
        EXPECT_EQ(out[0], signal[static_cast<std::size_t>(200 * (k - 1))]) << k;  // each frame starts as it is
    }
    EXPECT_EQ(source.buffer - signal.data(), 5 * 200 + 200);  // the next frame is held for the last crossfade
}

// Halving with frames of 200 and shifts of 100: two frames in, 300 out.
TEST_F(TimeStretchTest, HalfCutsTwoFramesToThreeHundred) {
    Start(Analysis(100, 4000, 20, 0), 2048);
    std::vector<float> work(4096);
    std::vector<float> out(300);
    ASSERT_EQ(SFILTER_run(&stretch->node, 300, work.data(), out.data()), 300);
    EXPECT_EQ(stretch->inputLeft, 3600);
    EXPECT_EQ(out[299], signal[399]);  // the cut's output ends where the second frame ends
}

// The analysed input ends within the second slice: its last 150 - 96 samples pass through as they are
// and the rest of that slice is silence.
TEST_F(TimeStretchTest, ATailShorterThanAFramePassesThrough) {
    Start(Analysis(100, 150, 0, 0), 8192);
    const std::vector<float> heard = Pull(2);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        ASSERT_EQ(heard[i], i < 150 ? signal[i] : 0.0f) << i;
    }
}

// A frame length of 0 (or 2 x 0) would consume nothing and loop for ever: the sound plays unstretched.
TEST_F(TimeStretchTest, AFrameLengthBelowTwoPlaysUnstretched) {
    Start(Analysis(0, 10000, 100, 0), 8192);
    const std::vector<float> heard = Pull(10);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        ASSERT_EQ(heard[i], signal[i]) << i;
    }
}

// The mixer gives a voice with analysis data its stretch node and passes the time multiplier to it.
TEST_F(TimeStretchTest, TheMixerMakesTheNodeAndSetsItsRatio) {
    const std::vector<std::uint8_t> analysis = Analysis(100, 1000, 5, 0);
    const std::vector<std::uint8_t> pcm(2000, 0);
    SNDSYS_entercritical();
    MIX_playinit(0, 7, 1, pcm.data(), nullptr, analysis.data(), 1, 1000, 0, 0, 0, 0, 3, 0);
    ASSERT_NE(SndMix::Voice(0)->stretch, nullptr);
    MIX_settimemult(0, 6144);
    EXPECT_FLOAT_EQ(reinterpret_cast<TIMESTRETCHSTATE*>(SndMix::Voice(0)->stretch)->ratio, 1.5f);
    MIX_stop(0);
    SNDSYS_leavecritical();
}

}  // namespace snd_timestretch_test
