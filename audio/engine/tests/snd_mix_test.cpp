#include "audio/engine/mixer/snd_mix.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "audio/engine/mixer/snd_unpack16.h"
#include "audio/engine/tests/engine_start.h"
#include "audio/engine/tests/pcm16.h"

namespace {

// The engine as the game starts it, whose driver made a four-channel mixer; the tests render slices
// themselves (no audio frames run, so the sound thread stays asleep).
class SndMixTest : public testing::Test {
protected:
    void SetUp() override {
        engine_start::Start();
        SNDSYS_entercritical();
        ASSERT_TRUE(SndMix::IsCreated());
        ASSERT_EQ(SndMix::Channels(), 4);
    }
    void TearDown() override {
        for (int v = 0; v < 8; ++v) {
            MIX_stop(v);
        }
        SNDSYS_leavecritical();
        engine_start::Stop();
    }

    std::array<std::array<std::int32_t, MIX_SLICE>, 4> out{};

    void Slice() {
        std::int32_t* outputs[] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
        MIX_audioslice(outputs, MIX_SLICE);
    }

    // A one-shot PCM voice at unchanged pitch with a dry gain on channel 0.
    void Start(int voice, const std::vector<std::uint8_t>& data, int samples, float gain) {
        MIX_playinit(voice, 7, 1, data.data(), data.data(), nullptr, 1, samples, -1, -1, 0, 0, 0, 0);
        MIX_setpitch(voice, 0x10000);
        SNDMIX_setdrygain(voice, 0, gain);
        MIX_play(voice);
    }
};

// A gain change ramps over the first 16 samples of the next slice, reaching 16/17 of the way; a stop adds
// a tail that starts at 16/17 of the last sample times its gain and falls to 1/17.
TEST_F(SndMixTest, GainsRampOverSixteenSamplesAndAStopFadesOut) {
    const auto data = pcm16::Constant(1000, 1000);
    Start(0, data, 1000, 1.0f);
    Slice();
    for (const std::int32_t s : out[0]) {
        ASSERT_EQ(s, 1000);
    }
    EXPECT_EQ(out[1][0], 0);  // no gain on the other channels
    SNDMIX_setdrygain(0, 0, 0.5f);
    Slice();
    for (int k = 0; k < MIX_RAMP; ++k) {
        EXPECT_EQ(out[0][static_cast<std::size_t>(k)],
                  static_cast<int>(1000.0f * (1.0f - 0.5f * static_cast<float>(k + 1) / 17.0f)))
            << k;
    }
    for (int k = MIX_RAMP; k < MIX_SLICE; ++k) {
        ASSERT_EQ(out[0][static_cast<std::size_t>(k)], 500) << k;
    }
    MIX_stop(0);
    Slice();
    for (int k = 0; k < MIX_RAMP; ++k) {
        EXPECT_EQ(out[0][static_cast<std::size_t>(k)], static_cast<int>(500.0f * static_cast<float>(16 - k) / 17.0f))
            << k;
    }
    EXPECT_EQ(out[0][MIX_RAMP], 0);
    Slice();
    EXPECT_EQ(out[0][0], 0);  // the tail is spent
}

// The output is truncated toward zero and held to -32767..32767.
TEST_F(SndMixTest, OutputIsTruncatedAndHeldToTheSixteenBitRange) {
    struct Case {
        int sample;
        float gain;
        int expected;
    };
    const Case cases[] = {{20000, 2.0f, 32767}, {-20000, 2.0f, -32767}, {19, 0.1f, 1}, {-19, 0.1f, -1}};
    for (const Case& c : cases) {
        const auto data = pcm16::Constant(200, c.sample);
        Start(0, data, 200, c.gain);
        Slice();
        EXPECT_EQ(out[0][10], c.expected) << c.sample << " x " << c.gain;
        MIX_stop(0);
        Slice();  // the stop's tail
    }
}

// A one-shot source ends its voice on the first request after its length (the resampler's first pull
// took four samples ahead), the driver is told, and the voice's last sample fades out.
TEST_F(SndMixTest, AnEndedVoiceIsFreedAndItsChainReleased) {
    static int finished = -1;
    const MIXOPTS opts = {32000, [](int voice) { finished = voice; }, 8, 4, 0};
    MIX_create(&opts);
    const auto data = pcm16::Constant(100, 300);
    Start(3, data, 100, 1.0f);
    Slice();
    EXPECT_EQ(out[0][95], 300);
    EXPECT_EQ(MIX_getframe(3), 100);
    Slice();
    EXPECT_EQ(finished, 3);
    EXPECT_EQ(SndMix::Voice(3)->state, kMixVoiceFree);
    EXPECT_EQ(SndMix::Voice(3)->chain, nullptr);
    EXPECT_EQ(MIX_getframe(3), -1);
    Slice();
    EXPECT_EQ(out[0][0], static_cast<int>(300.0f * 16.0f / 17.0f));
}

// Pitch is held to four times; the low-pass is set as a fraction of the output rate and removed at 1.0;
// the nodes fall into place by their keys with the unpacker farthest from the output.
TEST_F(SndMixTest, PitchAndFiltersBuildTheVoiceChainInOrder) {
    const auto data = pcm16::Constant(100, 1);
    MIX_playinit(1, 7, 1, data.data(), data.data(), nullptr, 1, 100, -1, -1, 0, 0, 0, 2);
    MIX_setpitch(1, 0x50000);
    MIX_setlowpass(1, 0.25f);
    MIX_sethighpass(1, 100);
    const SNDMIXVOICE& v = *SndMix::Voice(1);
    ASSERT_NE(v.resampler, nullptr);
    EXPECT_EQ(v.resampler->ratio, MIX_MAX_PITCH);
    ASSERT_NE(v.lowpass, nullptr);
    EXPECT_FLOAT_EQ(v.lowpass->b, 0.25f);
    EXPECT_FLOAT_EQ(v.lowpass->a, 0.75f);
    const SFILTERNODE* const order[] = {&v.lowpass->node, &v.highpass->node, &v.resampler->node, v.unpack};
    const SFILTERNODE* node = v.chain;
    for (const SFILTERNODE* expected : order) {
        ASSERT_EQ(node, expected);
        EXPECT_EQ(node->outputIndex, 2);  // the sound's channel reaches the source
        node = node->input1;
    }
    EXPECT_EQ(node, nullptr);
    MIX_setlowpass(1, 1.0f);
    MIX_sethighpass(1, 0);
    EXPECT_EQ(v.lowpass, nullptr);
    EXPECT_EQ(v.highpass, nullptr);
    EXPECT_EQ(v.chain, &v.resampler->node);
}

// A sample in memory with a loop end above 0 takes the looped unpacker, 0 or -1 the one-shot one, and a
// codec without an unpacker plays nothing and ends at its first slice.
TEST_F(SndMixTest, TheSourceFollowsTheCodecAndTheLoop) {
    const auto data = pcm16::Constant(100, 7);
    struct Case {
        int codec;
        int loopEnd;
        SFILTERPROC source;
    };
    const Case cases[] = {
        {7, 50, &SFILTER_unpacklf}, {7, 0, &SFILTER_unpackf}, {7, -1, &SFILTER_unpackf}, {18, 50, nullptr}};
    for (const Case& c : cases) {
        MIX_playinit(2, c.codec, 1, data.data(), data.data(), nullptr, 1, 100, 0, c.loopEnd, 0, 0, 0, 0);
        const SNDMIXVOICE& v = *SndMix::Voice(2);
        EXPECT_EQ(v.unpack == nullptr ? nullptr : v.unpack->process, c.source) << c.codec << " " << c.loopEnd;
        MIX_setpitch(2, 0x10000);
        SNDMIX_setdrygain(2, 0, 1.0f);
        MIX_play(2);
        Slice();
        EXPECT_EQ(out[0][5], c.source != nullptr ? 7 : 0);
        EXPECT_EQ(v.state, c.source != nullptr ? kMixVoicePlaying : kMixVoiceFree);
        MIX_stop(2);
        Slice();
    }
}

class Unpack16Test : public testing::Test {
protected:
    std::vector<std::uint8_t> data = pcm16::BigEndian([] {
        std::vector<int> ramp;
        for (int i = 0; i < 100; ++i) {
            ramp.push_back(i);
        }
        return ramp;
    }());
};

// Loop start 10, loop end 19: samples 0..19, then 10..19 again and again.
TEST_F(Unpack16Test, ALoopedSamplePlaysItsIntroThenItsBodyForEver) {
    UNPACK16LSTATE s{};
    UNPACKINITPARAMS p = {data.data(), data.data(), 1, 100, 10, 19, 1, 0, 0, 0, nullptr};
    SFILTER_unpacklfinit(&s.node, &p);
    std::vector<float> out(45);
    EXPECT_EQ(s.node.process(&s.node, 45, nullptr, out.data(), 0), 1);
    for (int i = 0; i < 45; ++i) {
        const int expected = i < 20 ? i : 10 + (i - 20) % 10;
        ASSERT_EQ(out[static_cast<std::size_t>(i)], static_cast<float>(expected)) << i;
    }
    EXPECT_EQ(p.frameQuery(&s.node), 15);
    // A loop body of no samples ends the request with silence rather than spin.
    UNPACKINITPARAMS empty = {data.data(), data.data(), 1, 100, 30, 19, 1, 0, 0, 0, nullptr};
    SFILTER_unpacklfinit(&s.node, &empty);
    std::fill(out.begin(), out.end(), 5.0f);
    EXPECT_EQ(s.node.process(&s.node, 45, nullptr, out.data(), 0), 1);
    EXPECT_EQ(out[19], 19.0f);
    EXPECT_EQ(out[20], 0.0f);
    EXPECT_EQ(out[44], 0.0f);
}

// 100 samples asked for 96 and 96 more: 96, then 4 and 92 zeros; the third request ends it.
TEST_F(Unpack16Test, AOneShotSamplePadsWithSilenceThenEnds) {
    UNPACK16FSTATE s{};
    UNPACKINITPARAMS p = {data.data(), data.data(), 1, 100, -1, -1, 1, 0, 0, 0, nullptr};
    SFILTER_unpackfinit(&s.node, &p);
    std::vector<float> out(96, 9.0f);
    EXPECT_EQ(s.node.process(&s.node, 96, nullptr, out.data(), 0), 1);
    EXPECT_EQ(out[95], 95.0f);
    EXPECT_EQ(s.node.process(&s.node, 96, nullptr, out.data(), 0), 1);
    EXPECT_EQ(out[3], 99.0f);
    EXPECT_EQ(out[4], 0.0f);
    EXPECT_EQ(out[95], 0.0f);
    EXPECT_EQ(s.node.process(&s.node, 96, nullptr, out.data(), 0), -1);
}

}  // namespace
