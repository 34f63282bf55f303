// The XA block decoder and its unpackers. Filter 0 blocks give each sample exactly its code times a
// power of two, so every sample out tells which block and place it came from.
#include "audio/engine/codecs/snd_xa.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "audio/engine/mixer/snd_unpackxa.h"
#include "audio/engine/streams/snd_pktplay.h"
#include "audio/engine/tests/engine_start.h"

namespace snd_xa_test {

constexpr int kBlock = Snd::kXaBlockSamples;

// Sample i of the marked stream: block i / 28 has shift 12 - (block % 12), code (i % 28) % 15 - 7.
float Marked(int i) {
    const int block = i / kBlock;
    return static_cast<float>(((i % kBlock) % 15 - 7) * (1 << (block % 12)));
}

std::vector<std::uint8_t> MarkedBlocks(int blocks) {
    std::vector<std::uint8_t> bytes;
    for (int b = 0; b < blocks; ++b) {
        bytes.push_back(static_cast<std::uint8_t>(12 - b % 12));
        for (int k = 0; k < kBlock; k += 2) {
            const int hi = (k % 15 - 7) & 15;
            const int lo = ((k + 1) % 15 - 7) & 15;
            bytes.push_back(static_cast<std::uint8_t>((hi << 4) | lo));
        }
    }
    return bytes;
}

void PutBigEndian(std::vector<std::uint8_t>& bytes, int value) {
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

TEST(XaDecoder, ThirtySamplesTakeTwoBlocksAndKeepTheRestForLater) {
    const std::vector<std::uint8_t> data = MarkedBlocks(3);
    Snd::CQVXABLKDecf d;
    ASSERT_EQ(d.Feed(data.data(), static_cast<int>(data.size()), 3 * kBlock), 0);
    float out[3 * kBlock] = {};
    ASSERT_EQ(d.Decode(out, 30), 30);
    ASSERT_EQ(d.Decode(out + 30, 100), 3 * kBlock - 30);  // 26 left over from the second block, then the third
    EXPECT_EQ(d.Decode(out, 10), 0);
    for (int i = 0; i < 3 * kBlock; ++i) {
        ASSERT_EQ(out[i], Marked(i)) << i;
    }
    EXPECT_EQ(d.Feed(data.data(), static_cast<int>(data.size()), 5), 0);
    EXPECT_EQ(d.Feed(data.data(), static_cast<int>(data.size()), 5), -1);  // the last feed is not used up
    EXPECT_EQ(d.Feed(nullptr, 100, 5), -1);
}

TEST(XaDecoder, FilterZeroShiftTwelveGivesTheCodes) {
    std::vector<std::uint8_t> block = {0x0C};
    for (int k = 0; k < kBlock; k += 2) {
        block.push_back(static_cast<std::uint8_t>(((k % 16) << 4) | ((k + 1) % 16)));
    }
    Snd::CQVXABLKDecf d;
    ASSERT_EQ(d.Feed(block.data(), static_cast<int>(block.size()), kBlock), 0);
    float out[kBlock];
    ASSERT_EQ(d.Decode(out, kBlock), kBlock);
    for (int k = 0; k < kBlock; ++k) {
        ASSERT_EQ(out[k], static_cast<float>(k % 16 >= 8 ? k % 16 - 16 : k % 16)) << k;
    }
}

// A raw block's samples come out as they are; a call that ends on it leaves its header as the history,
// while a compressed block after it in the same call predicts from its last two samples.
TEST(XaDecoder, RawBlocksAndTheHistoryTheyLeave) {
    std::vector<std::uint8_t> raw = {Snd::kXaRawMark};
    PutBigEndian(raw, 1000);
    PutBigEndian(raw, -2000);
    for (int k = 0; k < kBlock; ++k) {
        PutBigEndian(raw, k * 100 - 1400);
    }
    std::vector<std::uint8_t> then = raw;
    then.push_back(0x1C);  // filter 1, shift 12, all codes 0: each sample 0.9375 of the last
    then.insert(then.end(), 14, 0);
    Snd::CQVXABLKDecf d;
    ASSERT_EQ(d.Feed(raw.data(), static_cast<int>(raw.size()), kBlock), 0);
    float out[2 * kBlock];
    ASSERT_EQ(d.Decode(out, kBlock), kBlock);
    for (int k = 0; k < kBlock; ++k) {
        ASSERT_EQ(out[k], static_cast<float>(k * 100 - 1400)) << k;
    }
    EXPECT_EQ(d.GetState().s1, 1000.0f);
    EXPECT_EQ(d.GetState().s2, -2000.0f);
    ASSERT_EQ(d.Feed(then.data(), static_cast<int>(then.size()), 2 * kBlock), 0);
    ASSERT_EQ(d.Decode(out, 2 * kBlock), 2 * kBlock);
    EXPECT_EQ(out[kBlock], 1300.0f * 0.9375f);
}

// Filters above 3 decode as silence and clear the history; a block past the byte budget ends the feed
// (no read leaves the data: the copies are sized exactly).
TEST(XaDecoder, BadBlocksPlaySilenceOrEndTheFeed) {
    std::vector<std::uint8_t> data = MarkedBlocks(2);
    data[Snd::kXaBlockBytes] = 0x5C;  // filter 5
    Snd::CQVXABLKDecf d;
    ASSERT_EQ(d.Feed(data.data(), static_cast<int>(data.size()), 2 * kBlock), 0);
    float out[3 * kBlock];
    ASSERT_EQ(d.Decode(out, 2 * kBlock), 2 * kBlock);
    for (int k = kBlock; k < 2 * kBlock; ++k) {
        ASSERT_EQ(out[k], 0.0f);
    }
    EXPECT_EQ(d.GetState().s1, 0.0f);
    const std::vector<std::uint8_t> cut(data.begin(), data.begin() + Snd::kXaBlockBytes + 7);
    ASSERT_EQ(d.Feed(cut.data(), static_cast<int>(cut.size()), 3 * kBlock), 0);
    EXPECT_EQ(d.Decode(out, 3 * kBlock), kBlock);
    const std::vector<std::uint8_t> rawCut = {Snd::kXaRawMark, 1, 2, 3};
    ASSERT_EQ(d.Feed(rawCut.data(), static_cast<int>(rawCut.size()), kBlock), 0);
    EXPECT_EQ(d.Decode(out, kBlock), 0);
    EXPECT_EQ(d.Feed(data.data(), static_cast<int>(data.size()), 1), 0);  // a feed that ran dry is not owed
}

class XaUnpackTest : public testing::Test {
protected:
    void SetUp() override { engine_start::Start(); }
    void TearDown() override {
        if (state.node.release != nullptr) {
            state.node.release(&state.node);
        }
        engine_start::Stop();
    }
    UNPACKXALSTATE state{};
};

// Version 2 keeps the loop inside the data: with the loop start at 30 the loop replays from block 1,
// whose first two samples (28 and 29) belong to the first pass only.
TEST_F(XaUnpackTest, LoopedVersionTwoPlaysTheLoopStartsBlockHeadOnce) {
    const std::vector<std::uint8_t> data = MarkedBlocks(4);
    UNPACKINITPARAMS p = {data.data(), data.data(), 1, 4 * kBlock, 30, 4 * kBlock - 1, 1, 0, 0, 2, nullptr};
    SFILTER_unpackxalfinit(&state.node, &p);
    std::vector<float> heard;
    float out[MIX_SLICE];
    for (int slice = 0; slice < 6; ++slice) {
        ASSERT_EQ(SFILTER_unpackxalf(&state.node, MIX_SLICE, nullptr, out, 0), MIX_SLICE);
        heard.insert(heard.end(), out, out + MIX_SLICE);
    }
    std::vector<float> expected;
    for (int i = 0; i < 4 * kBlock; ++i) {
        expected.push_back(Marked(i));
    }
    while (expected.size() < heard.size()) {
        for (int i = 30; i < 4 * kBlock; ++i) {
            expected.push_back(Marked(i));
        }
    }
    expected.resize(heard.size());
    EXPECT_EQ(heard, expected);
}

// Later versions keep the loop body apart: the intro plays once, then the body again and again.
TEST_F(XaUnpackTest, LoopedLaterVersionsPlayTheBodyFromTheLoopData) {
    const std::vector<std::uint8_t> data = MarkedBlocks(6);
    const std::uint8_t* body = data.data() + 2 * Snd::kXaBlockBytes;
    UNPACKINITPARAMS p = {data.data(), body, 1, 0, 2 * kBlock, 6 * kBlock - 1, 1, 0, 0, 3, nullptr};
    SFILTER_unpackxalfinit(&state.node, &p);
    std::vector<float> heard;
    float out[MIX_SLICE];
    for (int slice = 0; slice < 10; ++slice) {
        ASSERT_EQ(SFILTER_unpackxalf(&state.node, MIX_SLICE, nullptr, out, 0), MIX_SLICE);
        heard.insert(heard.end(), out, out + MIX_SLICE);
    }
    for (std::size_t i = 0; i < heard.size(); ++i) {
        const int at =
            i < 2 * kBlock ? static_cast<int>(i) : 2 * kBlock + static_cast<int>(i - 2 * kBlock) % (4 * kBlock);
        ASSERT_EQ(heard[i], Marked(at)) << i;
    }
}

// Packets of version 2 open with the history, which the first block predicts from: a filter-1 block of
// zero codes after the history 1000 plays 1000 x 0.9375^(k + 1).
TEST_F(XaUnpackTest, PacketsOfVersionTwoCarryTheirHistory) {
    alignas(std::max_align_t) static std::uint8_t memory[2048];
    const engine_start::PacketSound sound = engine_start::StartPacketSound(memory, 4, 1, 10, 2);
    ASSERT_GE(sound.handle, 0);
    const int player = sound.player;
    const int handle = sound.handle;
    std::vector<std::uint8_t> packet;
    PutBigEndian(packet, 1000);
    PutBigEndian(packet, 0);
    packet.push_back(0x1C);
    packet.insert(packet.end(), 14, 0);
    SNDPACKET p{};
    p.numframes = kBlock;
    p.psamples[0] = packet.data();
    ASSERT_EQ(SNDPKTPLAY_submit(player, &p), 0);
    const float gain = SndMix::Voice((handle & 0xFF) - 48)->dryTarget[0];
    ASSERT_GT(gain, 0.3f);
    std::array<std::array<std::int32_t, MIX_SLICE>, 4> out{};
    engine_start::MixSlice(out);
    float expected = 1000.0f;
    for (int k = 0; k < kBlock; ++k) {
        expected *= 0.9375f;
        ASSERT_NEAR(static_cast<float>(out[0][static_cast<std::size_t>(k)]), expected * gain, 1.0f) << k;
    }
    EXPECT_EQ(out[0][kBlock], 0);
    SNDPKTPLAY_destroy(player);
}

}  // namespace snd_xa_test
