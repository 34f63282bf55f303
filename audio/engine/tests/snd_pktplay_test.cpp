#include "audio/engine/streams/snd_pktplay.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "audio/engine/core/snd_errors.h"
#include "audio/engine/mixer/snd_mix.h"
#include "audio/engine/platform/snd_driver.h"
#include "audio/engine/tests/engine_start.h"
#include "audio/engine/tests/pcm16.h"
#include "platform/os/os_thread.h"

namespace {

struct Heard {
    std::vector<const void*> released;
    std::vector<int> played;
};

void Released(const void* data, void* user) {
    static_cast<Heard*>(user)->released.push_back(data);
}

void Played(int, int frames, void* user) {
    static_cast<Heard*>(user)->played.push_back(frames);
}

class SndPktPlayTest : public testing::Test {
protected:
    void SetUp() override { engine_start::Start(); }
    void TearDown() override {
        if (player >= 0) {
            SNDPKTPLAY_destroy(player);
        }
        engine_start::Stop();
    }

    alignas(std::max_align_t) std::array<std::uint8_t, 4096> memory{};
    Heard heard;
    int player = -1;
    std::array<std::array<std::int32_t, MIX_SLICE>, 4> out{};

    void Create(int entries) {
        player = SNDPKTPLAY_create(&Released, &Played, &heard, memory.data(), SNDPKTPLAY_overhead(entries));
        ASSERT_GE(player, 0);
    }
    int Start(int channels, std::uint16_t renderMode = 0) {
        const SNDSAMPLEFORMAT format = {32000, static_cast<std::uint8_t>(channels), 7};
        SNDSAMPLEATTR attr;
        SND_attrsetdef(&attr);
        attr.vol = 127;
        attr.rendermode = renderMode;
        for (int c = 0; c < channels; ++c) {
            attr.azimuth[c] = SNDI_defaultazimuth(channels, c);
        }
        SNDPLAYOPTS opts;
        SNDplaysetdef(&opts);
        return SNDPKTPLAY_start(player, &format, &attr, &opts);
    }
    int Submit(const std::vector<std::uint8_t>& left, const std::vector<std::uint8_t>* right, int frames, int offset,
               bool continuation) {
        SNDPACKET packet{};
        packet.numframes = static_cast<std::uint32_t>(frames);
        packet.continuation = continuation ? 1 : 0;
        packet.psamples[0] = left.data() + 2 * offset;
        packet.psamples[1] = right != nullptr ? right->data() + 2 * offset : nullptr;
        return SNDPKTPLAY_submit(player, &packet);
    }
    // One slice as the sound thread renders it: the mix, then the callbacks.
    void Slice() {
        std::int32_t* outputs[] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
        SNDSYS_entercritical();
        MIX_audioslice(outputs, MIX_SLICE);
        SNDPKTPLAYI_flushcallbackdata();
        SNDSYS_leavecritical();
    }
};

// At host sizes, the memory for 8 entries holds a ring of exactly 8, which takes 7 packets.
TEST_F(SndPktPlayTest, ARingOfEightEntriesTakesSevenPackets) {
    Create(8);
    ASSERT_GE(Start(1), 0);
    const auto data = pcm16::Constant(10, 1);
    EXPECT_EQ(SNDPKTPLAY_submitspace(player), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(Submit(data, nullptr, 10, 0, i > 0), i);
    }
    EXPECT_EQ(Submit(data, nullptr, 10, 0, true), SNDERR_QUEUEFULL);
    EXPECT_EQ(SNDPKTPLAY_submitspace(player), 0);
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(player), 70);
    EXPECT_EQ(SNDPKTPLAY_submit(player + 1, nullptr), SNDERR_REFUSED);
    EXPECT_EQ(SNDPKTPLAY_create(&Released, &Played, &heard, memory.data(), SNDPKTPLAY_overhead(0)), SNDERR_NOFREE);
}

TEST_F(SndPktPlayTest, PacketsPlayOnlyOnTheMainProcessor) {
    Create(4);
    EXPECT_EQ(Start(1, SNDRENDER_DSP), SNDERR_UNSUPPORTED);
    const int handle = Start(1, SNDRENDER_MAINCPU);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(SNDVOICEI_voice(handle & 0xFF).renderFlags & SNDRENDER_MAINCPU, SNDRENDER_MAINCPU);
    EXPECT_EQ(SNDVOICEI_voice(handle & 0xFF).priority, SNDPKTPLAY_PRIORITY);
    EXPECT_EQ(SNDPKTPLAY_start(player + 1, nullptr, nullptr, nullptr), SNDERR_REFUSED);
}

// A two-channel packet is released once both channels have taken it; played frames are counted from the
// channel whose voice is highest alone.
TEST_F(SndPktPlayTest, TwoChannelsReleaseAPacketWhenBothHaveTakenIt) {
    Create(8);
    ASSERT_GE(Start(2), 0);
    const auto left = pcm16::Constant(300, 100);
    const auto right = pcm16::Constant(300, -100);
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(Submit(left, &right, 60, 60 * k, k > 0), k);
    }
    const auto packet = [&left](int k) { return static_cast<const void*>(left.data() + 120 * k); };
    Slice();  // 100 samples: packet 0 is released when the second channel comes for packet 1
    EXPECT_EQ(heard.released, (std::vector<const void*>{packet(0)}));
    EXPECT_TRUE(heard.played.empty());  // consumed frames are freed at the next request
    Slice();                            // 96 more: packets 1 and 2 used up, 3 begun
    EXPECT_EQ(heard.released, (std::vector<const void*>{packet(0), packet(1), packet(2)}));
    EXPECT_EQ(heard.played, (std::vector<int>{100}));  // one channel's count, not two
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(player), 140);
    // Stopping hands back the packet still held.
    EXPECT_EQ(SNDPKTPLAY_stop(player), 0);
    EXPECT_EQ(heard.released.back(), packet(3));
    EXPECT_EQ(heard.released.size(), 4u);
}

// A sine split over packets of uneven sizes comes out whole; with no packet queued the voice waits in
// silence, and a gain set meanwhile takes effect at once.
TEST_F(SndPktPlayTest, ASineSplitOverPacketsStaysContinuous) {
    Create(16);
    const int handle = Start(1);
    ASSERT_GE(handle, 0);
    std::vector<int> sine;
    for (int i = 0; i < 400; ++i) {
        sine.push_back(static_cast<int>(std::lround(10000.0 * std::sin(2.0 * std::numbers::pi * 440.0 * i / 32000.0))));
    }
    const auto data = pcm16::BigEndian(sine);
    const int sizes[] = {50, 17, 83, 96, 1, 41, 96};
    int at = 0;
    for (const int n : sizes) {
        ASSERT_GE(Submit(data, nullptr, n, at, at > 0), 0);
        at += n;
    }
    const int mix = (handle & 0xFF) - 48;
    const float gain = SndMix::Voice(mix)->dryTarget[0];
    ASSERT_GT(gain, 0.5f);
    std::vector<std::int32_t> heardOut;
    for (int s = 0; s < 4; ++s) {
        Slice();
        heardOut.insert(heardOut.end(), out[0].begin(), out[0].end());
    }
    for (int i = 0; i < at; ++i) {
        ASSERT_NEAR(heardOut[static_cast<std::size_t>(i)], static_cast<float>(sine[static_cast<std::size_t>(i)]) * gain,
                    1.0)
            << i;
    }
    SNDMIX_setdrygain(mix, 0, 0.25f);
    Slice();  // nothing queued: nothing mixed, the voice lives on
    EXPECT_EQ(out[0][50], 0);
    EXPECT_EQ(SNDover(handle), 0);
    EXPECT_FLOAT_EQ(SndMix::Voice(mix)->dry[0], 0.25f);
}

// A PCM sound on a main-processor voice reaches the hardware's output through the sound thread's mix, and
// its voice goes when the sample ends.
TEST_F(SndPktPlayTest, AMainProcessorSoundIsHeardAndEnds) {
    std::vector<std::int16_t> captured;
    engine_start::HearFrontLeft(&captured);
    const auto data = pcm16::Constant(960, 12000);
    const int handle = engine_start::PlayPcmOnMainCpu(data, 960);
    ASSERT_GE(handle, 0);
    for (int f = 0; f < 16 && SNDover(handle) == 0; ++f) {
        Host::Ax::RunFrame();
        Host::SettleThreads();
    }
    EXPECT_EQ(SNDover(handle), 1);
    int loud = 0;
    for (const std::int16_t s : captured) {
        loud += s > 8000 ? 1 : 0;
    }
    EXPECT_EQ(loud, 960);  // the whole sample, at the front-left gain of a centred sound
}

}  // namespace
