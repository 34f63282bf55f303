/*
 * Drives the audio library one frame at a time and checks what comes out of it. A test writes
 * samples into console memory, starts a voice on them, runs frames by hand, and reads the sound
 * back from the vector that the frame sink fills. The library keeps its state globally, so the
 * fixture resets it around each test, and tests that loop over cases call TearDown and SetUp
 * themselves between cases. Expected values are worked out from the mix arithmetic, so a changed
 * ramp, gain or resampler delay shows up as a wrong sample.
 */
#include "platform/ax/ax.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/os/os_address_space.h"
#include "platform/tests/ax_voice.h"
#include "tests/support/wav_measure.h"

namespace {

// Unity gain for mix values: a sample is scaled by value / 0x8000, so kFull / 2 turns 8000 into
// 4000.
constexpr std::uint16_t kFull = 0x8000;
// Sample data lives high in MEM2, where nothing else of these tests reaches.
constexpr Host::ConsoleAddress kSampleData = Host::kMem2Base + Host::kMem2Size - 0x100000;

// Big-endian 16-bit samples at kSampleData; returns the first sample's address in samples.
std::uint32_t PlacePcm(const std::vector<std::int16_t>& pcm) {
    return ax_voice::PlacePcm(kSampleData, pcm);
}

// ADPCM frames with the zero predictor and scale 2^11: each nibble n decodes to n x 2048.
std::uint32_t PlaceAdpcm(const std::vector<std::uint8_t>& nibbles) {
    auto* out = static_cast<std::uint8_t*>(Host::AddressSpace::ToHost(kSampleData));
    // Each 8-byte frame holds a header byte and 14 nibbles; the added frame covers a partly filled
    // last one. The clearing matters because the nibbles below are only ORed in.
    std::memset(out, 0, (nibbles.size() / 14 + 1) * 8);
    for (std::size_t i = 0; i < nibbles.size(); ++i) {
        const std::size_t frame = i / 14;
        // A frame spans 16 nibbles and its first two are the header. Sample 15 is in frame 1 at
        // nibble 16 + 2 + 1 = 19, the low half of byte 9.
        const std::size_t at = frame * 16 + 2 + i % 14;  // in nibbles
        out[frame * 8] = 0x0B;
        // Even nibble positions are the high half of their byte, odd ones the low half.
        out[at / 2] |= static_cast<std::uint8_t>((at & 1) != 0 ? nibbles[i] : nibbles[i] << 4);
    }
    // ADPCM addresses count nibbles, hence twice the byte address; the 2 steps over the first
    // frame's header to sample 0.
    return kSampleData * 2 + 2;
}

// The nibble address of sample p of ADPCM data that starts at `start`.
std::uint32_t AdpcmAt(std::uint32_t start, std::uint32_t p) {
    // Crossing into a new frame skips its two header nibbles: sample 13 is at start + 13, sample
    // 14 at start + 16.
    return start + p % 14 + p / 14 * 16;
}

struct Captured {
    std::vector<std::int16_t> samples;  // interleaved four channels
    // Picks every kOutputChannels-th sample, beginning at c. Channels 0 and 1 are the front left
    // and right, 2 and 3 the rear pair.
    [[nodiscard]] std::vector<std::int16_t> Channel(int c) const {
        std::vector<std::int16_t> out;
        for (std::size_t i = static_cast<std::size_t>(c); i < samples.size(); i += Host::Ax::kOutputChannels) {
            out.push_back(samples[i]);
        }
        return out;
    }
};

class AxTest : public testing::Test {
protected:
    void SetUp() override {
        Host::Ax::Reset();
        captured = Captured{};
        // The sink keeps a pointer to `captured`, so TearDown has to detach it before the fixture
        // goes away. Frames are appended, so with 96 samples to a frame, index 96 of a channel
        // opens the second frame.
        Host::Ax::SetFrameSink(
            [](const std::int16_t* s, void* context) {
                auto* out = static_cast<Captured*>(context);
                out->samples.insert(out->samples.end(), s, s + AX_SAMPLES_PER_FRAME * Host::Ax::kOutputChannels);
            },
            &captured);
        AXInit();
    }
    void TearDown() override {
        Host::Ax::SetFrameSink(nullptr, nullptr);
        Host::Ax::Reset();
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            Host::Ax::RunFrame();
        }
    }
    // A voice at unity rate and volume, full on the front left.
    static _AXVPB* Start(std::uint16_t format, std::uint32_t current, std::uint32_t end, bool loop = false,
                         std::uint32_t loopAt = 0) {
        _AXVPB* v = ax_voice::Start({format, current, end, loop, loopAt, false});
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
        // void.
        EXPECT_NE(v, nullptr);
        return v;
    }
    Captured captured;
};

// Output lags the source by one sample: the resampler sits between the last two it read.
TEST_F(AxTest, VoicesPlayTheirFormatsOnceOrInLoops) {
    struct Case {
        const char* name;
        bool adpcm;
        bool loop;
        std::vector<std::int16_t> expected;  // front left from the second output sample on
    };
    const std::vector<Case> cases = {
        {"pcm one-shot", false, false, {100, 200, 300, 400, 0, 0}},
        {"pcm loop from the second", false, true, {100, 200, 300, 400, 200, 300, 400, 200}},
        {"adpcm one-shot", true, false, {2048, 4096, 6144, 8192, 0, 0}},
        {"adpcm loop from the second", true, true, {2048, 4096, 6144, 8192, 4096, 6144, 8192, 4096}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh library for each case: the capture starts empty and the voice count below can be
        // exactly 1.
        TearDown();
        SetUp();
        _AXVPB* v = nullptr;
        if (c.adpcm) {
            const std::uint32_t start = PlaceAdpcm({1, 2, 3, 4});
            // The end address names the last sample played, not the one after it: sample 3 of
            // four.
            v = Start(AX_PB_FORMAT_ADPCM, start, AdpcmAt(start, 3), c.loop, AdpcmAt(start, 1));
        } else {
            const std::uint32_t start = PlacePcm({100, 200, 300, 400});
            v = Start(AX_PB_FORMAT_PCM16, start, start + 3, c.loop, start + 1);
        }
        Run(1);
        const std::vector<std::int16_t> left = captured.Channel(0);
        // Skips output sample 0, which comes before the first source sample because of the
        // resampler's lag.
        const std::vector<std::int16_t> got(left.begin() + 1, left.begin() + 1 + static_cast<long>(c.expected.size()));
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(v->pb.state, c.loop ? AX_PB_STATE_RUN : AX_PB_STATE_STOP);
        EXPECT_EQ(Host::Ax::ActiveVoiceCount(), 1);  // a voice that ended stays its owner's until freed
    }
}

TEST_F(AxTest, TheRateRatioMovesThePitch) {
    std::vector<std::int16_t> tone(32000);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        // 500 Hz at 32000 Hz gives 64 samples to a cycle and peaks at 10000, well inside 16 bits.
        tone[i] = static_cast<std::int16_t>(10000 * std::sin(2 * M_PI * 500.0 * static_cast<double>(i) / 32000));
    }
    const std::uint32_t start = PlacePcm(tone);
    for (const float ratio : {0.5f, 1.0f, 1.5f}) {
        SCOPED_TRACE(ratio);
        TearDown();
        SetUp();
        _AXVPB* v = Start(AX_PB_FORMAT_PCM16, start, start + 31999, true, start);
        AXSetVoiceSrcRatio(v, ratio);
        // 100 frames are 9600 output samples. Even at ratio 1.5 that reads about 14400 of the
        // 32000 source samples, so the loop point is not reached.
        Run(100);
        EXPECT_NEAR(wav::PitchHz(captured.Channel(0), AX_SAMPLE_RATE), 500.0 * ratio, 500.0 * ratio * 0.01);
    }
}

// A ramp runs over the one frame after it is set, then the value holds; the envelope's step is kept.
TEST_F(AxTest, MixValuesStepOverOneFrameAndVolumeFollowsTheEnvelope) {
    const std::uint32_t start = PlacePcm(std::vector<std::int16_t>(2000, 16384));
    _AXVPB* v = Start(AX_PB_FORMAT_PCM16, start, start + 1999);
    // The zeroed mix replaces the full left volume that Start set, so the ramp climbs from
    // silence.
    _AXPBMIX mix = {};
    mix.vDeltaL = 0x100;
    AXSetVoiceMix(v, &mix);
    Run(2);
    const std::vector<std::int16_t> left = captured.Channel(0);
    // Sample n is scaled by n steps of 0x100, since the step is added after each sample: 16384 x
    // 256 / 32768 = 128 here, and 12160 at sample 95.
    EXPECT_EQ(left[1], 16384 * 0x100 / kFull);
    EXPECT_EQ(left[95], 16384 * (95 * 0x100) / kFull);
    EXPECT_EQ(left[96], 16384 * (96 * 0x100) / kFull);
    // The second frame stays at the 96 steps reached, 12288, because the library clears the delta
    // once the ramp's frame is over.
    EXPECT_EQ(left[191], left[96]);
    EXPECT_EQ(v->pb.mix.vL, 96 * 0x100);
    EXPECT_EQ(v->pb.mix.vDeltaL, 0);

    // Start volume, then the change per sample. Unlike a mix delta it goes on in later frames: 192
    // steps of -100 over two frames leave 13568.
    const _AXPBVE ve = {32768, -100};
    AXSetVoiceVe(v, &ve);
    Run(2);
    EXPECT_EQ(v->pb.ve.currentVolume, 32768 - 2 * 96 * 100);
    // The first step already reaches 0, and the frame's other 95 steps would take it to -9500
    // without the clamp.
    const _AXPBVE fall = {100, -100};
    AXSetVoiceVe(v, &fall);
    Run(1);
    EXPECT_EQ(v->pb.ve.currentVolume, 0);  // never below silence
}

TEST_F(AxTest, FourChannelModeFeedsTheRearPair) {
    const std::uint32_t start = PlacePcm(std::vector<std::int16_t>(500, 8000));
    for (const std::uint32_t mode : {AX_MODE_STEREO, AX_MODE_DPL2}) {
        SCOPED_TRACE(mode);
        TearDown();
        SetUp();
        AXSetMode(mode);
        _AXVPB* v = Start(AX_PB_FORMAT_PCM16, start, start + 499);
        _AXPBMIX mix = {};
        // Each gain is half the one before, so 8000 comes out as 8000, 4000, 2000 and 1000, and a
        // value routed to the wrong output is recognised.
        mix.vL = kFull;
        mix.vR = kFull / 2;
        mix.vS = kFull / 4;
        mix.vAuxCL = kFull / 8;
        AXSetVoiceMix(v, &mix);
        Run(1);
        const bool four = mode == AX_MODE_DPL2;
        EXPECT_EQ(captured.Channel(0)[10], 8000);
        EXPECT_EQ(captured.Channel(1)[10], 4000);
        // In stereo mode the same vS and vAuxCL values must leave the rear pair silent.
        EXPECT_EQ(captured.Channel(2)[10], four ? 2000 : 0);
        EXPECT_EQ(captured.Channel(3)[10], four ? 1000 : 0);
    }
}

// The aux A bus reaches its callback, and what the callback leaves is added to the outputs.
TEST_F(AxTest, TheAuxCallbackReturnsIntoTheMix) {
    const std::uint32_t start = PlacePcm(std::vector<std::int16_t>(500, 1000));
    _AXVPB* v = Start(AX_PB_FORMAT_PCM16, start, start + 499);
    _AXPBMIX mix = {};
    // vR stays zero, so whatever reaches the front right can only have come through the aux bus.
    mix.vL = kFull;
    mix.vAuxAL = kFull;
    mix.vAuxAR = kFull / 2;
    AXSetVoiceMix(v, &mix);
    struct Seen {
        int calls = 0;
        std::int32_t left = 0;
        std::int32_t right = 0;
    } seen;
    // The callback works in place on the bus buffers. It notes the incoming values before tripling
    // the left one, and its context is the local `seen`, so it is unregistered before the test
    // ends.
    AXRegisterAuxACallback(
        [](std::int32_t* const* buffers, void* context) {
            auto* s = static_cast<Seen*>(context);
            ++s->calls;
            s->left = buffers[0][10];
            s->right = buffers[1][10];
            for (int i = 0; i < AX_SAMPLES_PER_FRAME; ++i) {
                buffers[0][i] *= 3;
                buffers[3][i] = 7;
            }
        },
        &seen);
    // Four-channel mode, so that the 7 written into the fourth buffer has an output to arrive at.
    AXSetMode(AX_MODE_DPL2);
    Run(2);
    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(seen.left, 1000);
    EXPECT_EQ(seen.right, 500);
    // The direct 1000 plus the aux left, 1000 tripled by the callback.
    EXPECT_EQ(captured.Channel(0)[10], 1000 + 3000);
    EXPECT_EQ(captured.Channel(1)[10], 500);
    EXPECT_EQ(captured.Channel(3)[10], 7);
    AXRegisterAuxACallback(nullptr, nullptr);
    // Drops the earlier frames so that index 10 belongs to the frame run without the callback,
    // where the aux send no longer adds anything.
    captured.samples.clear();
    Run(1);
    EXPECT_EQ(captured.Channel(0)[10], 1000);
}

TEST_F(AxTest, OneInitServesEveryUserUntilTheLastQuit) {
    static int frames = 0;
    // The counter is static because a lambda passed as a plain function pointer cannot capture; it
    // is cleared here for repeated runs in one process.
    frames = 0;
    AXRegisterCallback([] { ++frames; });
    AXInit();  // a second user
    const std::uint32_t start = PlacePcm(std::vector<std::int16_t>(5000, 1000));
    _AXVPB* v = Start(AX_PB_FORMAT_PCM16, start, start + 4999);
    // Two inits are open, this test's and SetUp's, so the first quit must leave the callback and
    // the voice alone.
    AXQuit();
    Run(3);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(v->pb.state, AX_PB_STATE_RUN);
    AXQuit();
    Run(1);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(Host::Ax::ActiveVoiceCount(), 0);
    // The frame after the last quit is still counted, though it calls no callback and plays no
    // voice.
    EXPECT_EQ(Host::Ax::FramesRun(), 4u);
}

// A full library gives a voice of higher priority the lowest one below it, dropping its owner; equal
// priorities are not taken.
TEST_F(AxTest, AFullLibraryDropsTheLowestPriorityBelowTheNewOne) {
    Host::Ax::SetVoiceLimit(3);
    static std::vector<std::intptr_t> dropped;
    dropped.clear();
    // The context pointers are just numbers that tell the owners apart; they are never
    // dereferenced.
    const AXVoiceCallback drop = [](void* context) { dropped.push_back(reinterpret_cast<std::intptr_t>(context)); };
    ASSERT_NE(AXAcquireVoice(10, drop, reinterpret_cast<void*>(1)), nullptr);
    ASSERT_NE(AXAcquireVoice(5, drop, reinterpret_cast<void*>(2)), nullptr);
    ASSERT_NE(AXAcquireVoice(7, drop, reinterpret_cast<void*>(3)), nullptr);
    // The lowest voice held also has priority 5, and a tie does not displace it.
    EXPECT_EQ(AXAcquireVoice(5, drop, reinterpret_cast<void*>(4)), nullptr);
    EXPECT_TRUE(dropped.empty());
    _AXVPB* taken = AXAcquireVoice(31, drop, reinterpret_cast<void*>(5));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(dropped, std::vector<std::intptr_t>{2});
    EXPECT_EQ(taken->priority, 31u);
    // Taking a voice away directly notifies its owner as well, and frees the slot that the last
    // acquisition below uses.
    Host::Ax::TakeVoice(taken);
    EXPECT_EQ(dropped, (std::vector<std::intptr_t>{2, 5}));
    EXPECT_EQ(Host::Ax::ActiveVoiceCount(), 2);
    // A priority of 0 is brought to the minimum.
    EXPECT_EQ(AXAcquireVoice(0, nullptr, nullptr)->priority, AX_PRIORITY_MIN);
}

// Each frame is 18 samples of every remote's 6000 Hz output.
TEST_F(AxTest, RemotesGetTheirShareOfEachFrame) {
    const std::uint32_t start = PlacePcm(std::vector<std::int16_t>(5000, 1200));
    _AXVPB* v = Start(AX_PB_FORMAT_PCM16, start, start + 4999);
    AXSetVoiceRmtOn(v, 1);
    _AXPBRMTMIX rmt = {};
    rmt.vMain2 = 32768;
    AXSetVoiceRmtMix(v, &rmt);
    Run(4);
    std::int16_t out[100] = {};
    // Asks for 100 but gets the 72 samples that four frames have queued; index 40 lies in the
    // third frame.
    ASSERT_EQ(AXRmtGetSamples(2, out, 100), 4 * AX_RMT_SAMPLES_PER_FRAME);
    EXPECT_EQ(out[40], 1200);
    // Remote 1 receives as many samples, but silent ones, since only remote 2's main volume was
    // set.
    ASSERT_EQ(AXRmtGetSamples(1, out, 100), 4 * AX_RMT_SAMPLES_PER_FRAME);
    EXPECT_EQ(out[40], 0);
}

}  // namespace
