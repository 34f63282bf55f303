// The Layer III decoder and its unpackers on hand-made packets: silent granules whose samples raw
// patches set, so that every delivered sample tells where it came from.
#include "audio/engine/codecs/snd_layer3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/engine/codecs/snd_layer3_tables.h"
#include "audio/engine/mixer/snd_unpackl3.h"
#include "audio/engine/streams/snd_pktplay.h"
#include "audio/engine/tests/engine_start.h"
#include "tests/support/golden.h"

namespace snd_layer3_test {

constexpr int kGranule = Snd::kLayer3GranuleSamples;

// A silent packet: the header byte, a first granule, side information all zero (no main data).
std::vector<std::uint8_t> SilentPacket(std::uint8_t header) {
    const int channels = Snd::ParseLayer3Header(header).channels;
    std::vector<std::uint8_t> packet((9 + channels * 59 + 7) / 8, 0);
    packet[0] = header;
    return packet;
}

void PutBigEndian(std::vector<std::uint8_t>& bytes, int value) {
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// Sample k of packet p in channel c: distinct for every packet, sample and channel.
int Marked(int p, int k, int c) {
    return (c == 0 ? 1 : -1) * (p * 600 + k + 1);
}

// Packets whose every sample a whole-granule patch sets to Marked(), the first numbered `first`.
std::vector<std::uint8_t> MarkedSegment(std::uint8_t header, int packets, int first = 0) {
    const int channels = Snd::ParseLayer3Header(header).channels;
    std::vector<std::uint8_t> bytes;
    for (int p = first; p < first + packets; ++p) {
        bytes.push_back(0);
        const std::vector<std::uint8_t> packet = SilentPacket(header);
        bytes.insert(bytes.end(), packet.begin(), packet.end());
        bytes.push_back(Snd::kLayer3PatchMark);
        PutBigEndian(bytes, kGranule);
        PutBigEndian(bytes, kGranule);
        for (int k = 0; k < kGranule; ++k) {
            for (int c = 0; c < channels; ++c) {
                PutBigEndian(bytes, Marked(p, k, c));
            }
        }
    }
    bytes.push_back(0);
    return bytes;
}

std::vector<float> DecodeAll(Snd::CQVLayer3DecF& d, int request, std::vector<float>* right = nullptr) {
    std::vector<float> out;
    std::vector<float> a(static_cast<std::size_t>(request));
    std::vector<float> b(static_cast<std::size_t>(request));
    float* outputs[] = {a.data(), b.data()};
    for (int n = d.Decode(outputs, request); n > 0; n = d.Decode(outputs, request)) {
        out.insert(out.end(), a.begin(), a.begin() + n);
        if (right != nullptr) {
            right->insert(right->end(), b.begin(), b.begin() + n);
        }
    }
    return out;
}

// Every big-values and count-1 table is a complete prefix code: a mistyped code or length breaks it.
TEST(Layer3Tables, HuffmanTablesAreCompletePrefixCodes) {
    auto check = [](const std::uint16_t* codes, const std::uint8_t* lengths, int n, int table) {
        double kraft = 0;
        std::map<std::pair<int, int>, int> seen;
        for (int i = 0; i < n; ++i) {
            kraft += std::ldexp(1.0, -lengths[i]);
            for (int j = 0; j < n; ++j) {
                if (i != j && lengths[j] <= lengths[i]) {
                    EXPECT_NE(codes[i] >> (lengths[i] - lengths[j]), codes[j])
                        << "table " << table << ": code " << j << " is a prefix of code " << i;
                }
            }
            EXPECT_LT(codes[i], 1u << lengths[i]) << "table " << table << " entry " << i;
        }
        EXPECT_DOUBLE_EQ(kraft, 1.0) << "table " << table;
    };
    for (int t = 0; t < 32; ++t) {
        const Snd::Layer3::HuffCodeTable& h = Snd::Layer3::BigValueTable(t);
        if (h.xlen != 0) {
            check(h.codes, h.lengths, h.xlen * h.xlen, t);
        }
    }
    check(Snd::Layer3::kCount1ACodes, Snd::Layer3::kCount1ALengths, 16, 32);
    for (int r = 0; r < 9; ++r) {
        EXPECT_EQ(Snd::Layer3::Bands(r).longEdge[22], kGranule) << r;
        EXPECT_EQ(Snd::Layer3::Bands(r).shortEdge[13] * 3, kGranule) << r;
    }
}

// The wide synthesis, which the decoder takes where the processor has eight-float vectors, gives the
// four-lane synthesis's floats to the bit, granule after granule through the ring they carry over.
TEST(Layer3Decoder, WideSynthesisGivesTheSameFloats) {
    if (!snd_layer3::HasWideLanes()) {
        GTEST_SKIP() << "no eight-float vectors on this processor";
    }
    std::uint32_t state = 12345;
    std::vector<float> narrowRing(2048, 0.0f);
    std::vector<float> wideRing(2048, 0.0f);
    int narrowOffset = 0;
    int wideOffset = 0;
    for (int granule = 0; granule < 3; ++granule) {
        float bySubband[32][snd_layer3::kSlotRow] = {};
        for (auto& subband : bySubband) {
            for (int slot = 0; slot < 18; ++slot) {
                state = state * 1664525u + 1013904223u;
                subband[slot] = static_cast<float>(static_cast<std::int32_t>(state)) / 2147483648.0f;  // every bit set
            }
        }
        std::vector<float> narrow(static_cast<std::size_t>(kGranule));
        std::vector<float> wide(static_cast<std::size_t>(kGranule));
        snd_layer3::Synthesize(narrowRing.data(), narrowOffset, bySubband, narrow.data(), false);
        snd_layer3::Synthesize(wideRing.data(), wideOffset, bySubband, wide.data(), true);
        ASSERT_EQ(wideOffset, narrowOffset);
        for (int i = 0; i < kGranule; ++i) {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(wide[static_cast<std::size_t>(i)]),
                      std::bit_cast<std::uint32_t>(narrow[static_cast<std::size_t>(i)]))
                << "granule " << granule << ", sample " << i;
        }
        EXPECT_NE(narrow[kGranule - 1], 0.0f);
    }
}

TEST(Layer3Decoder, HeaderBytes) {
    const struct {
        std::uint8_t byte;
        bool valid;
        int rate;
        int channels;
    } cases[] = {{0xC0, true, 44100, 2}, {0x0C, true, 11025, 1}, {0xDC, true, 48000, 1}, {0xA4, true, 16000, 2},
                 {0x2C, true, 8000, 1},  {0x4C, false, 0, 0},    {0xF0, false, 0, 0}};
    for (const auto& c : cases) {
        const Snd::Layer3Header h = Snd::ParseLayer3Header(c.byte);
        EXPECT_EQ(h.valid, c.valid) << int{c.byte};
        if (c.valid) {
            EXPECT_EQ(h.sampleRate, c.rate) << int{c.byte};
            EXPECT_EQ(h.channels, c.channels) << int{c.byte};
        }
    }
}

TEST(Layer3Decoder, FeedRefusesASmallBudgetAndAFeedWhileSamplesRemain) {
    const std::vector<std::uint8_t> segment = MarkedSegment(0xCC, 3);
    auto d = std::make_unique<Snd::CQVLayer3DecF>();
    d->Reset();
    EXPECT_EQ(d->Feed(segment.data(), 9, 10), -2);
    ASSERT_EQ(d->Feed(segment.data(), static_cast<int>(segment.size()), 3 * kGranule - Snd::kLayer3LeadIn), 0);
    float a[10];
    float* outputs[] = {a, nullptr};
    ASSERT_EQ(d->Decode(outputs, 10), 10);
    EXPECT_EQ(d->Feed(segment.data(), static_cast<int>(segment.size()), 5), -1);
    // The refused feed changed nothing: the decode goes on where it was.
    ASSERT_EQ(d->Decode(outputs, 1), 1);
    EXPECT_EQ(a[0], static_cast<float>(Marked(1, 529 + 10, 0)));
}

// After a reset the first 1105 samples are the lead-in: the first sample out is sample 529 of the second
// packet, then every sample in order, across packets and requests of any size.
TEST(Layer3Decoder, LeadInAndPatchesInStereo) {
    const std::vector<std::uint8_t> segment = MarkedSegment(0xC0, 4);
    const int samples = 4 * kGranule - Snd::kLayer3LeadIn;
    for (const int request : {1, 96, 1000}) {
        auto d = std::make_unique<Snd::CQVLayer3DecF>();
        d->Reset();
        ASSERT_EQ(d->Feed(segment.data(), static_cast<int>(segment.size()), samples), 0);
        std::vector<float> right;
        const std::vector<float> left = DecodeAll(*d, request, &right);
        ASSERT_EQ(left.size(), static_cast<std::size_t>(samples)) << request;
        for (int i = 0; i < samples; ++i) {
            const int at = Snd::kLayer3LeadIn + i;
            ASSERT_EQ(left[static_cast<std::size_t>(i)], Marked(at / kGranule, at % kGranule, 0)) << i;
            ASSERT_EQ(right[static_cast<std::size_t>(i)], Marked(at / kGranule, at % kGranule, 1)) << i;
        }
    }
}

// A patch with start 576 and count 2 replaces a packet's first two samples; a feed without a reset
// discards nothing.
TEST(Layer3Decoder, PatchFromTheGranuleStart) {
    std::vector<std::uint8_t> first;
    for (int p = 0; p < 2; ++p) {
        first.push_back(0);
        const auto packet = SilentPacket(0xCC);
        first.insert(first.end(), packet.begin(), packet.end());
    }
    first.push_back(0);
    std::vector<std::uint8_t> second = {0};
    const auto packet = SilentPacket(0xCC);
    second.insert(second.end(), packet.begin(), packet.end());
    second.push_back(Snd::kLayer3PatchMark);
    for (const int v : {576, 2, 1234, -77}) {
        PutBigEndian(second, v);
    }
    second.push_back(0);
    auto d = std::make_unique<Snd::CQVLayer3DecF>();
    d->Reset();
    ASSERT_EQ(d->Feed(first.data(), static_cast<int>(first.size()), 2 * kGranule - Snd::kLayer3LeadIn), 0);
    EXPECT_EQ(DecodeAll(*d, 96).size(), static_cast<std::size_t>(2 * kGranule - Snd::kLayer3LeadIn));
    ASSERT_EQ(d->Feed(second.data(), static_cast<int>(second.size()), kGranule), 0);
    const std::vector<float> out = DecodeAll(*d, 96);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(kGranule));
    EXPECT_EQ(out[0], 1234.0f);
    EXPECT_EQ(out[1], -77.0f);
    EXPECT_EQ(out[2], 0.0f);
}

// Bad packets end the feed with what was delivered: no read leaves the segment (the sanitizers watch
// the exactly sized copies), and the next feed is taken.
TEST(Layer3Decoder, BadPacketsEndTheFeed) {
    auto withHeader = [](std::uint8_t header) {
        std::vector<std::uint8_t> s = {0};
        const auto p = SilentPacket(0xCC);
        s.insert(s.end(), p.begin(), p.end());
        s[1] = header;
        return s;
    };
    std::vector<std::uint8_t> blockTypeZero = withHeader(0xCC);
    blockTypeZero[1 + 1 + 4] = 0x04;  // the window-switching bit, block type 0
    std::vector<std::uint8_t> patchPastEnd = MarkedSegment(0xCC, 3);
    patchPastEnd.resize(patchPastEnd.size() / 2);
    std::vector<std::uint8_t> cut = MarkedSegment(0xC0, 1);
    cut.resize(12);
    std::vector<std::uint8_t> garbage(4000);
    for (std::size_t i = 0; i < garbage.size(); ++i) {
        garbage[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    }
    garbage[1] = 0xC4;
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {{"version 01", withHeader(0x4C)},     {"rate index 3", withHeader(0xFC)},
                 {"block type 0", blockTypeZero},      {"cut packet", cut},
                 {"patch past the end", patchPastEnd}, {"noise", garbage}};
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> bytes = c.bytes;  // exactly sized
        auto d = std::make_unique<Snd::CQVLayer3DecF>();
        d->Reset();
        if (d->Feed(bytes.data(), static_cast<int>(bytes.size()), 100000) != 0) {
            continue;
        }
        const std::vector<float> out = DecodeAll(*d, 500);
        EXPECT_LT(out.size(), 100000u) << c.name;
        for (const float v : out) {
            ASSERT_TRUE(std::isfinite(v)) << c.name;
        }
        const std::vector<std::uint8_t> good = MarkedSegment(0xCC, 3);
        d->Reset();
        EXPECT_EQ(d->Feed(good.data(), static_cast<int>(good.size()), 10), 0) << c.name;
        EXPECT_EQ(DecodeAll(*d, 500).size(), 10u) << c.name;
    }
}

// Packets of every layout with side information drawn at random within its ranges (all 32 tables, long,
// start, short, stop and mixed blocks, the scale factor sharing of second granules) and random main data,
// whose codes run into invalid paths and past the channel's bits: the floats they decode to are pinned,
// so that no rework of the bit reading, the codes, requantisation, stereo or the filter banks moves one.
TEST(Layer3Decoder, ConstructedPacketsDecodeToTheirPinnedFloats) {
    std::uint32_t state = 2024;
    auto draw = [&state](std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    const struct {
        const char* name;
        std::uint8_t header;
    } layouts[] = {{"44.1k joint, intensity and middle/side", 0xC7}, {"48k middle/side", 0xD6},
                   {"32k mono", 0xEC},                               {"22.05k joint, intensity", 0x85},
                   {"24k stereo", 0x90},                             {"8k mono", 0x2C}};
    std::string pinned;
    for (const auto& layout : layouts) {
        const Snd::Layer3Header h = Snd::ParseLayer3Header(layout.header);
        std::vector<std::uint8_t> bytes;
        for (int p = 0; p < 24; ++p) {
            std::vector<bool> bits;
            auto put = [&bits](std::uint32_t value, int n) {
                for (int b = n - 1; b >= 0; --b) {
                    bits.push_back(((value >> b) & 1u) != 0);
                }
            };
            put(layout.header, 8);
            const int granule = p & 1;
            put(static_cast<std::uint32_t>(granule), 1);
            if (!h.lsf && granule == 1) {
                put(draw(1u << (4 * h.channels)), 4 * h.channels);
            }
            int mainBits[2] = {};
            for (int c = 0; c < h.channels; ++c) {
                mainBits[c] = static_cast<int>(draw(1200));
                put(static_cast<std::uint32_t>(mainBits[c]), 12);
                put(draw(289), 9);
                put(140 + draw(80), 8);
                put(draw(h.lsf ? 512 : 16), h.lsf ? 9 : 4);
                const bool switched = draw(3) == 0;
                put(switched ? 1 : 0, 1);
                if (switched) {
                    put(1 + draw(3), 2);
                    put(draw(2), 1);
                    put(draw(1u << 10), 10);
                    put(draw(1u << 9), 9);
                } else {
                    put(draw(1u << 15), 15);
                    put(draw(1u << 7), 7);
                }
                put(draw(h.lsf ? 4 : 8), h.lsf ? 2 : 3);
            }
            for (int c = 0; c < h.channels; ++c) {
                for (int b = 0; b < mainBits[c]; ++b) {
                    put(draw(2), 1);
                }
            }
            bytes.push_back(0);
            for (std::size_t at = 0; at < bits.size(); at += 8) {
                std::uint8_t byte = 0;
                for (std::size_t b = 0; b < 8; ++b) {
                    byte = static_cast<std::uint8_t>((byte << 1) | (at + b < bits.size() && bits[at + b] ? 1 : 0));
                }
                bytes.push_back(byte);
            }
        }
        bytes.push_back(0);
        auto d = std::make_unique<Snd::CQVLayer3DecF>();
        d->Reset();
        ASSERT_EQ(d->Feed(bytes.data(), static_cast<int>(bytes.size()), -1), 0) << layout.name;
        std::vector<float> right;
        const std::vector<float> left = DecodeAll(*d, 1000, &right);
        std::uint64_t hash = 0xCBF29CE484222325u;  // FNV-1a over the floats' bits, both channels
        for (const std::vector<float>* channel : {&left, static_cast<const std::vector<float>*>(&right)}) {
            for (const float v : *channel) {
                const std::uint32_t word = std::bit_cast<std::uint32_t>(v);
                for (int b = 0; b < 32; b += 8) {
                    hash = (hash ^ ((word >> b) & 0xFFu)) * 0x100000001B3u;
                }
            }
        }
        const auto sounding = std::count_if(left.begin(), left.end(), [](float v) { return v != 0.0f; });
        EXPECT_GT(sounding, static_cast<std::ptrdiff_t>(left.size() / 2)) << layout.name;
        char line[160];
        std::snprintf(line, sizeof line, "%s: %zu samples, %td not 0, %016llx\n", layout.name, left.size(), sounding,
                      static_cast<unsigned long long>(hash));
        pinned += line;
    }
    EXPECT_TRUE(golden::Matches("audio/engine/tests/golden/layer3_constructed_packets.txt", pinned));
}

class Layer3UnpackTest : public testing::Test {
protected:
    void SetUp() override { engine_start::Start(); }
    void TearDown() override { engine_start::Stop(); }

    // An unpacker state as the mixer makes one: zeroed, the node's channel byte set.
    template <typename State>
    State* Node(int channel) {
        auto state = std::make_unique<State>();
        state->node.outputIndex = static_cast<std::uint8_t>(channel);
        states.push_back(std::shared_ptr<void>(state.release(), [](void* p) {
            auto* s = static_cast<State*>(p);
            if (s->node.release != nullptr) {
                s->node.release(&s->node);
            }
            delete s;
        }));
        return static_cast<State*>(states.back().get());
    }
    std::vector<std::shared_ptr<void>> states;
};

// A stereo sound: the channel-1 voice plays exactly what the channel-0 voice decoded for channel 1, slice
// by slice, and both end together.
TEST_F(Layer3UnpackTest, OneShotStereoSharesOneDecoder) {
    const std::vector<std::uint8_t> segment = MarkedSegment(0xC0, 3);
    const int samples = 3 * kGranule - Snd::kLayer3LeadIn;
    UNPACKL3FSTATE* voice[2] = {Node<UNPACKL3FSTATE>(0), Node<UNPACKL3FSTATE>(1)};
    for (int c = 0; c < 2; ++c) {
        UNPACKINITPARAMS p = {segment.data(), nullptr, 2, samples, 0, 0, 1, c, 0, 3, nullptr};
        SFILTER_unpackqvlayer3init(&voice[c]->node, &p);
        ASSERT_NE(p.frameQuery, nullptr);
    }
    ASSERT_EQ(voice[0]->context, voice[1]->context);
    int delivered = 0;
    float out[2][MIX_SLICE];
    while (delivered < samples) {
        for (int c = 0; c < 2; ++c) {
            ASSERT_EQ(SFILTER_unpackqvlayer3(&voice[c]->node, MIX_SLICE, nullptr, out[c], c), 1);
        }
        for (int i = 0; i < MIX_SLICE; ++i) {
            const int at = Snd::kLayer3LeadIn + delivered + i;
            for (int c = 0; c < 2; ++c) {
                ASSERT_EQ(out[c][i], delivered + i < samples ? Marked(at / kGranule, at % kGranule, c) : 0) << i;
            }
        }
        delivered += MIX_SLICE;
    }
    EXPECT_EQ(SFILTER_unpackqvlayer3(&voice[0]->node, MIX_SLICE, nullptr, out[0], 0), -1);
    EXPECT_EQ(SFILTER_unpackqvlayer3(&voice[1]->node, MIX_SLICE, nullptr, out[1], 1), -1);
}

// A stereo sound whose channel-1 voice has gone still ends: the channel-0 voice counts for itself.
TEST_F(Layer3UnpackTest, OneShotStereoEndsWithoutItsSecondVoice) {
    const std::vector<std::uint8_t> segment = MarkedSegment(0xC0, 3);
    const int samples = 3 * kGranule - Snd::kLayer3LeadIn;
    UNPACKL3FSTATE* voice[2] = {Node<UNPACKL3FSTATE>(0), Node<UNPACKL3FSTATE>(1)};
    for (int c = 0; c < 2; ++c) {
        UNPACKINITPARAMS p = {segment.data(), nullptr, 2, samples, 0, 0, 1, c, 0, 3, nullptr};
        SFILTER_unpackqvlayer3init(&voice[c]->node, &p);
    }
    voice[1]->node.release(&voice[1]->node);
    voice[1]->node.release = nullptr;
    float out[MIX_SLICE];
    int slices = 0;
    while (SFILTER_unpackqvlayer3(&voice[0]->node, MIX_SLICE, nullptr, out, 0) == 1) {
        ASSERT_LT(++slices, 100);
    }
    EXPECT_EQ(slices, (samples + MIX_SLICE - 1) / MIX_SLICE);
}

// The intro plays once, then the loop body (its own segment, with its own lead-in) again and again.
TEST_F(Layer3UnpackTest, LoopedPlaysTheIntroThenTheBodyForEver) {
    const std::vector<std::uint8_t> intro = MarkedSegment(0xCC, 2);
    const std::vector<std::uint8_t> body = MarkedSegment(0xCC, 3);
    const int introSamples = 2 * kGranule - Snd::kLayer3LeadIn;
    const int bodySamples = 3 * kGranule - Snd::kLayer3LeadIn;
    UNPACKL3LSTATE* voice = Node<UNPACKL3LSTATE>(0);
    UNPACKINITPARAMS p = {intro.data(), body.data(), 1, 0, introSamples, introSamples + bodySamples - 1, 1, 0, 0, 3,
                          nullptr};
    SFILTER_unpackqvlayer3linit(&voice->node, &p);
    std::vector<float> heard;
    float out[MIX_SLICE];
    for (int slice = 0; slice < 30; ++slice) {
        ASSERT_EQ(SFILTER_unpackqvlayer3l(&voice->node, MIX_SLICE, nullptr, out, 0), MIX_SLICE);
        heard.insert(heard.end(), out, out + MIX_SLICE);
    }
    for (std::size_t i = 0; i < heard.size(); ++i) {
        const int inBody = static_cast<int>(i) - introSamples;
        const int at = Snd::kLayer3LeadIn + (inBody < 0 ? static_cast<int>(i) : inBody % bodySamples);
        ASSERT_EQ(heard[i], Marked(at / kGranule, at % kGranule, 0)) << i;
    }
    EXPECT_EQ(p.frameQuery(&voice->node), static_cast<int>(heard.size() - introSamples) % bodySamples + introSamples);
}

// A loop body that yields nothing ends the request in silence instead of spinning.
TEST_F(Layer3UnpackTest, LoopedWithAnEmptyBodyNeverSpins) {
    const std::vector<std::uint8_t> intro = MarkedSegment(0xCC, 2);
    const std::vector<std::uint8_t> empty = {0, 0x4C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // a bad first packet
    UNPACKL3LSTATE* voice = Node<UNPACKL3LSTATE>(0);
    UNPACKINITPARAMS p = {intro.data(), empty.data(), 1, 0, 10, 20, 1, 0, 0, 3, nullptr};
    SFILTER_unpackqvlayer3linit(&voice->node, &p);
    float out[MIX_SLICE];
    EXPECT_EQ(SFILTER_unpackqvlayer3l(&voice->node, MIX_SLICE, nullptr, out, 0), 10);
    EXPECT_EQ(out[10], 0.0f);
    EXPECT_EQ(out[MIX_SLICE - 1], 0.0f);
}

// Packets of a stereo stream through the packet player: each plays in order; one that continues the last
// keeps the decoder going (no lead-in), one that does not restarts it (a lead-in again). The channel-1
// voice follows the packet lengths and plays what the channel-0 voice decoded.
TEST_F(Layer3UnpackTest, PacketsContinueOrRestartTheDecoder) {
    SNDSYS_linkqvlayer3();
    alignas(std::max_align_t) static std::uint8_t memory[4096];
    const engine_start::PacketSound sound = engine_start::StartPacketSound(memory, 8, 2, 23, 3);
    ASSERT_GE(sound.handle, 0);
    const int player = sound.player;
    constexpr std::uint8_t kHeader = 0xE0;  // MPEG-1, 32000 Hz, stereo
    const std::vector<std::uint8_t> segments[] = {MarkedSegment(kHeader, 3, 0), MarkedSegment(kHeader, 2, 3),
                                                  MarkedSegment(kHeader, 3, 5)};
    const int counts[] = {3 * kGranule - Snd::kLayer3LeadIn, 2 * kGranule, 3 * kGranule - Snd::kLayer3LeadIn};
    const bool continues[] = {false, true, false};
    std::vector<float> expected[2];
    for (int k = 0; k < 3; ++k) {
        SNDPACKET packet{};
        packet.numframes = static_cast<std::uint32_t>(counts[k]);
        packet.continuation = continues[k] ? 1 : 0;
        packet.psamples[0] = segments[k].data();
        packet.psamples[1] = segments[k].data();
        ASSERT_EQ(SNDPKTPLAY_submit(player, &packet), k);
        const int first = k == 0 ? 0 : k == 1 ? 3 : 5;
        const int skip = continues[k] ? 0 : Snd::kLayer3LeadIn;
        for (int i = 0; i < counts[k]; ++i) {
            for (int c = 0; c < 2; ++c) {
                expected[c].push_back(
                    static_cast<float>(Marked(first + (skip + i) / kGranule, (skip + i) % kGranule, c)));
            }
        }
    }
    // Each output channel hears both voices at their gains.
    const int outputs = SndMix::Channels();
    ASSERT_LE(outputs, 4);
    float gains[2][4] = {};
    for (int m = 0; m < 8; ++m) {
        const SNDMIXVOICE* v = SndMix::Voice(m);
        if (v != nullptr && v->state != kMixVoiceFree && v->unpack != nullptr) {
            for (int c = 0; c < outputs; ++c) {
                gains[v->channel][c] = v->dryTarget[c];
            }
        }
    }
    ASSERT_GT(*std::max_element(gains[0], gains[0] + 4), 0.3f);
    ASSERT_GT(*std::max_element(gains[1], gains[1] + 4), 0.3f);
    std::array<std::array<std::int32_t, MIX_SLICE>, 4> out{};
    const std::size_t total = expected[0].size();
    for (std::size_t at = 0; at < total; at += MIX_SLICE) {
        engine_start::MixSlice(out);
        for (std::size_t i = 0; i < MIX_SLICE && at + i < total; ++i) {
            for (int c = 0; c < outputs; ++c) {
                const float want = gains[0][c] * expected[0][at + i] + gains[1][c] * expected[1][at + i];
                ASSERT_NEAR(static_cast<float>(out[static_cast<std::size_t>(c)][i]), want, 1.0f)
                    << at + i << " channel " << c;
            }
        }
    }
    SNDPKTPLAY_destroy(player);
}

}  // namespace snd_layer3_test
