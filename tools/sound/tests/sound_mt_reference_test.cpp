// The MT block decoder on streams our frame writer packs from chosen parameters: its samples match a
// double-precision decode of the same parameters, a single pulse repeated by the pitch predictor sounds
// at the rate over 108 + lag, and the codes, patches and bad streams behave as they should.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "audio/engine/codecs/snd_mt.h"
#include "audio/engine/mixer/snd_mix.h"
#include "audio/engine/streams/snd_pktplay.h"
#include "audio/engine/tests/engine_start.h"
#include "tools/sound/sound_mt_writer.h"

namespace {

using Tools::MtFrame;
using Tools::MtStreamHeader;

constexpr int kFrame = Snd::kMtFrameSamples;

// Returns what the decoder yields for one stream, or an empty vector when Feed refuses it, so
// callers check the size before they index. The buffer holds exactly the sample count given to
// Feed, with no slack for a Decode that runs on.
std::vector<float> DecodeMt(const std::vector<std::uint8_t>& bytes, int version, int samples) {
    Snd::CMTBLKDecf d;
    d.SetCodecVersion(version);
    std::vector<float> out(static_cast<std::size_t>(samples));
    if (d.Feed(bytes.data(), static_cast<int>(bytes.size()), samples) != 0) {
        return {};
    }
    int got = 0;
    // Asking for 100 samples at a time makes calls end inside frames and subframes (432 and 108
    // are not multiples of 100), so the decoder has to carry its place from one call to the next.
    for (int n = d.Decode(out.data(), 100); n > 0; n = d.Decode(out.data() + got, 100)) {
        got += n;
    }
    out.resize(static_cast<std::size_t>(got));
    return out;
}

// The decoder's algorithm in double precision, straight from the parameters.
std::vector<double> Reference(const MtStreamHeader& h, const std::vector<MtFrame>& frames) {
    // The table is geometric: with c = 0 and d = 0 it runs 8, 8.32, 8.6528 and so on, up to about
    // 94.7 at index 63.
    double gains[64];
    gains[0] = 8.0 * (h.c + 1);
    for (int i = 1; i < 64; ++i) {
        gains[i] = gains[i - 1] * (1.04 + 0.001 * h.d);
    }
    // The reflection coefficients, filter memory and sequence live outside the frame loop because
    // each frame continues from the one before. The first 324 entries of the sequence are history,
    // which is the longest reach of the pitch predictor (108 + 216).
    double k[12] = {};
    double memory[12] = {};
    std::vector<double> sequence(324 + kFrame, 0.0);
    std::vector<double> out;
    for (const MtFrame& f : frames) {
        double target[12];
        double step[12];
        for (int i = 0; i < 12; ++i) {
            target[i] = Snd::MtReflection(f.reflection[i]);
            // A quarter of the way to the new target, added once before each of the four filter
            // passes below. From 0 to a target of 0.8 the passes use 0.2, 0.4, 0.6 and 0.8.
            step[i] = (target[i] - k[i]) / 4.0;
        }
        for (int s = 0; s < 4; ++s) {
            const Tools::MtSubframe& sf = f.subframes[s];
            double x[108] = {};
            double g = gains[sf.gainIndex];
            if (h.halfRate == 0) {
                for (int i = 0; i < 108; ++i) {
                    x[i] = sf.excitation[static_cast<std::size_t>(i)];
                }
            } else {
                for (int i = 0; i < 54; ++i) {
                    // The 54 values land on every other sample: phase 0 fills 0, 2, ... 106 and
                    // phase 1 fills 1, 3, ... 107.
                    x[sf.phase + 2 * i] = sf.excitation[static_cast<std::size_t>(i)];
                }
                if (sf.zeroed == 0) {
                    auto at = [&x](int m) { return m >= 0 && m < 108 ? x[m] : 0.0; };
                    // Fills the gaps from neighbours at odd distances, which are all sent values,
                    // so writing in place does not disturb later gaps. Neighbours outside the
                    // subframe count as 0. The weights add up to about 1.0017, so a steady run of
                    // sent values keeps its level.
                    for (int m = 1 - sf.phase; m < 108; m += 2) {
                        x[m] = 0.5973859 * (at(m - 1) + at(m + 1)) - 0.1145916 * (at(m - 3) + at(m + 3)) +
                               0.01803268 * (at(m - 5) + at(m + 5));
                    }
                    // The gain is halved only when the gaps are interpolated; with zeroed set they
                    // stay 0 and the gain is used whole.
                    g *= 0.5;
                }
            }
            const int n = 324 + 108 * s;
            for (int i = 0; i < 108; ++i) {
                // The distance is at least 108, so a subframe never predicts from itself, only
                // from earlier ones. With a lag of 216 the first subframe starts reading at index
                // 0; with 255 it would start at -39, and those 39 samples get no prediction.
                const int from = n + i - (108 + sf.lag);
                sequence[static_cast<std::size_t>(n + i)] =
                    sf.pitchGain / 15.0 * (from >= 0 ? sequence[static_cast<std::size_t>(from)] : 0.0) + g * x[i];
            }
        }
        // The filter works on a copy, because the pitch predictor must go on reading the
        // unfiltered signal. The last 324 unfiltered samples then move to the front as history for
        // the next frame.
        std::vector<double> frame(sequence.begin() + 324, sequence.end());
        std::copy(sequence.end() - 324, sequence.end(), sequence.begin());
        int begin = 0;
        // The first three passes cover 12 samples each, and the fourth runs from sample 36 to the
        // end with the coefficients at their target.
        const int ends[4] = {12, 24, 36, kFrame};
        for (int pass = 0; pass < 4; ++pass) {
            double a[13] = {};
            for (int i = 0; i < 12; ++i) {
                k[i] += step[i];
            }
            // Step-up recursion from reflection coefficients to direct filter coefficients. Each
            // order reads the previous order's values from both ends, hence the copy in before.
            // With 0.5 and 0.2 as the first two, a[1] goes from 0.5 to 0.5 + 0.2 * 0.5 = 0.6 and
            // a[2] is 0.2.
            for (int m = 1; m <= 12; ++m) {
                double before[13];
                std::copy(a, a + 13, before);
                a[m] = k[m - 1];
                for (int j = 1; j < m; ++j) {
                    a[j] = before[j] + k[m - 1] * before[m - j];
                }
            }
            for (int t = begin; t < ends[pass]; ++t) {
                double y = frame[static_cast<std::size_t>(t)];
                for (int i = 0; i < 12; ++i) {
                    y -= a[i + 1] * memory[i];
                }
                // memory holds past outputs, newest first. The shift overlaps itself by one place,
                // so it has to copy from the back.
                std::copy_backward(memory, memory + 11, memory + 12);
                memory[0] = y;
                frame[static_cast<std::size_t>(t)] = y;
            }
            begin = ends[pass];
        }
        // Sets the exact target, so rounding in the four added steps does not build up over
        // frames.
        std::copy(target, target + 12, k);
        // The patch replaces output samples only. It comes after the filter memory and the pitch
        // history are settled, so later frames are predicted from the unpatched signal.
        for (std::size_t i = 0; i < f.patch.size() && f.patchStart + i < kFrame; ++i) {
            frame[f.patchStart + i] = f.patch[i];
        }
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

// The full setting pairs a first reflection index of 18 to 28 with values from -12 to 12 and runs
// of zeros; the simple one pairs 40 to 50 with values of -2, 0 and 2 only. Phase and zeroed are
// drawn at full rate too, where Reference ignores them.
std::vector<MtFrame> RandomFrames(int count, bool halfRate, bool full, std::mt19937& random) {
    std::vector<MtFrame> frames(static_cast<std::size_t>(count));
    auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (MtFrame& f : frames) {
        f.reflection[0] = full ? pick(18, 28) : pick(40, 50);
        for (int i = 1; i < 4; ++i) {
            f.reflection[i] = pick(22, 42);
        }
        for (int i = 4; i < 12; ++i) {
            f.reflection[i] = pick(26, 38);
        }
        for (Tools::MtSubframe& s : f.subframes) {
            // A lag up to 216 stays within the 324 samples of history, and a pitch gain up to 12
            // of 15 makes each repeat at most 0.8 of the last, so the predictor's echoes die away.
            s.lag = pick(0, 216);
            s.pitchGain = pick(0, 12);
            s.gainIndex = pick(0, 30);
            s.phase = pick(0, 1);
            s.zeroed = pick(0, 1);
            s.excitation.resize(halfRate ? 54 : 108);
            for (std::size_t i = 0; i < s.excitation.size(); ++i) {
                if (!full) {
                    s.excitation[i] = pick(0, 2) == 0 ? 0 : (pick(0, 1) != 0 ? 2 : -2);
                } else if (pick(0, 9) == 0) {
                    const std::size_t run = std::min(s.excitation.size() - i, static_cast<std::size_t>(pick(7, 40)));
                    std::fill_n(s.excitation.begin() + static_cast<std::ptrdiff_t>(i), run, 0);
                    // The loop's own increment supplies the last step past the run.
                    i += run - 1;
                } else {
                    // Integer division brings about three values in four down to -3 to 3; the rest
                    // keep the whole range.
                    s.excitation[i] = pick(-12, 12) / (pick(0, 3) == 0 ? 1 : 4);
                }
            }
        }
    }
    return frames;
}

TEST(MtReferenceTest, DecodesAsTheDoublePrecisionReferenceDoes) {
    // One generator serves all eight combinations, so each gets different frames, and a change in
    // the draws of one alters those after it.
    std::mt19937 random(72);
    for (const int version : {0, 1}) {
        for (const bool halfRate : {false, true}) {
            for (const bool full : {true, false}) {
                SCOPED_TRACE(std::to_string(version) + (halfRate ? " half rate" : " full rate") + (full ? " full" : " simple"));
                const MtStreamHeader header = {halfRate ? 1 : 0, 3, 2, 17};
                std::vector<MtFrame> frames = RandomFrames(6, halfRate, full, random);
                if (version == 1) {
                    frames[2].patchStart = 400;
                    frames[2].patch = {1234, -4321, 77};
                }
                std::string error;
                const std::vector<std::uint8_t> bytes = Tools::WriteMtStream(header, frames, version, error);
                ASSERT_EQ(error, "");
                const std::vector<float> ours = DecodeMt(bytes, version, 6 * kFrame);
                const std::vector<double> reference = Reference(header, frames);
                ASSERT_EQ(ours.size(), reference.size());
                double peak = 0;
                for (const double v : reference) {
                    peak = std::max(peak, std::abs(v));
                }
                // Keeps two near-silent outputs from passing as a match.
                ASSERT_GT(peak, 10.0);
                for (std::size_t i = 0; i < ours.size(); ++i) {
                    // The tolerance follows the loudest reference sample: a peak of 5000 allows
                    // 0.5.
                    ASSERT_NEAR(ours[i], reference[i], 1e-4 * peak) << i;
                }
                if (version == 1) {
                    // Exact, because a patched sample bypasses gains and filters.
                    EXPECT_EQ(ours[2 * kFrame + 401], -4321.0f);
                }
            }
        }
    }
}

// One pulse, the pitch predictor at full gain and no synthesis filter: the pulse comes back every
// 108 + L samples, a tone at the rate over 108 + L.
TEST(MtReferenceTest, OnePulseRepeatsEveryLagPlus108) {
    for (const int lag : {0, 50, 216}) {
        std::vector<MtFrame> frames(4);
        for (MtFrame& f : frames) {
            f.reflection[0] = 0;
            for (Tools::MtSubframe& s : f.subframes) {
                s.lag = lag;
                s.pitchGain = 15;
                s.excitation.assign(108, 0);
            }
        }
        frames[0].subframes[0].excitation[0] = 5;
        std::string error;
        const std::vector<float> out = DecodeMt(Tools::WriteMtStream({}, frames, 0, error), 0, 4 * kFrame);
        ASSERT_EQ(out.size(), static_cast<std::size_t>(4 * kFrame));
        for (std::size_t i = 0; i < out.size(); ++i) {
            // The pulse of 5 at the lowest gain of 8 gives 40. For lag 50 it is due at 0, 158, 316
            // and so on, across frame borders as well.
            ASSERT_NEAR(out[i], i % static_cast<std::size_t>(108 + lag) == 0 ? 40.0f : 0.0f, 1e-3f) << lag << " at " << i;
        }
    }
}

// Codes as the tables give them, read through the decoder: seven zeros from a zero run of n = 0 in
// context 0, +9 from an escape in context 1, and at half rate with the interpolation bit 1 every other
// excitation value exactly 0.
TEST(MtReferenceTest, CodesZeroRunsEscapesAndHalfRate) {
    Snd::CMTBLKDecf probe;
    const std::vector<std::uint8_t> headerOnly = {0x00, 0x00, 0x00, 0x00};
    probe.SetCodecVersion(0);
    // Feeding the header with no samples asked for is enough to fill the gain table.
    ASSERT_EQ(probe.Feed(headerOnly.data(), 4, 0), 0);
    EXPECT_EQ(probe.Gains()[0], 8.0f);
    EXPECT_NEAR(probe.Gains()[63], 8.0 * std::pow(1.04, 63), 1e-3);

    MtFrame f;
    f.reflection[0] = 0;
    for (Tools::MtSubframe& s : f.subframes) {
        s.excitation.assign(108, 0);
    }
    // 3 (context 1 after it), then 9 (an escape in context 1), then 7 zeros (a run of n = 0 from context 0
    // after the -1 that returns there), then the rest.
    std::vector<int>& x = f.subframes[0].excitation;
    x[0] = 3;
    x[1] = 9;
    x[2] = -1;
    x[10] = 4;
    std::string error;
    const std::vector<float> out = DecodeMt(Tools::WriteMtStream({}, {f}, 0, error), 0, kFrame);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(kFrame));
    const float g = 8.0f;
    // Small whole numbers times 8 are exact in float, so these compare without a tolerance.
    EXPECT_EQ(out[0], 3 * g);
    EXPECT_EQ(out[1], 9 * g);
    EXPECT_EQ(out[2], -1 * g);
    for (int i = 3; i < 10; ++i) {
        EXPECT_EQ(out[static_cast<std::size_t>(i)], 0.0f) << i;
    }
    EXPECT_EQ(out[10], 4 * g);

    MtFrame half;
    half.reflection[0] = 0;
    for (Tools::MtSubframe& s : half.subframes) {
        s.excitation.assign(54, 3);
        s.zeroed = 1;
        s.phase = 1;
    }
    const std::vector<float> halfOut = DecodeMt(Tools::WriteMtStream({1}, {half}, 0, error), 0, kFrame);
    ASSERT_EQ(halfOut.size(), static_cast<std::size_t>(kFrame));
    for (int i = 0; i < kFrame; ++i) {
        // The odd samples are 3 * 8 = 24. Interpolation would have halved the gain and filled the
        // even ones.
        ASSERT_EQ(halfOut[static_cast<std::size_t>(i)], i % 2 == 1 ? 24.0f : 0.0f) << i;
    }
}

// Bad streams never read past their data and always end: lags above 216 predict from silence, a stream
// of ones (an endless escape) and a cut stream decode to their sample count, a patch past the frame
// writes only inside it.
TEST(MtReferenceTest, BadStreamsStayInsideTheirData) {
    std::vector<MtFrame> frames(1);
    frames[0].reflection[0] = 0;
    for (Tools::MtSubframe& s : frames[0].subframes) {
        s.lag = 255;
        s.pitchGain = 15;
        s.excitation.assign(108, 1);
    }
    frames[0].patchStart = 430;
    // Samples 430 and 431 take 5 and 6; 7 and 8 fall past the frame's 432 samples.
    frames[0].patch = {5, 6, 7, 8};
    std::string error;
    const std::vector<std::uint8_t> good = Tools::WriteMtStream({}, frames, 1, error);
    const std::vector<float> out = DecodeMt(good, 1, kFrame);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(kFrame));
    EXPECT_EQ(out[0], 8.0f);  // nothing before the history
    EXPECT_EQ(out[430], 5.0f);
    EXPECT_EQ(out[431], 6.0f);
    const std::vector<std::uint8_t> ones(300, 0xFF);
    const std::vector<std::uint8_t> cut(good.begin(), good.begin() + 20);
    for (const auto* bytes : {&ones, &cut}) {
        for (const int version : {0, 1}) {
            // Asks for three frames, more than the cut stream was written for. Only the sample
            // count is checked, not the values.
            const std::vector<float> bad = DecodeMt(*bytes, version, 3 * kFrame);
            EXPECT_EQ(bad.size(), static_cast<std::size_t>(3 * kFrame));
        }
    }
}

// Packets on the mixer: one that does not continue the last restarts the frame parsing (its own stream
// header, the filters from silence), so each plays as it decodes alone; the first byte of each is skipped.
TEST(MtReferenceTest, APacketThatDoesNotContinueRestartsTheStream) {
    engine_start::Start();
    alignas(std::max_align_t) static std::uint8_t memory[2048];
    const engine_start::PacketSound sound = engine_start::StartPacketSound(memory, 4, 1, 22, 3);
    ASSERT_GE(sound.handle, 0);
    const int player = sound.player;
    const int handle = sound.handle;
    std::mt19937 random(22);
    std::vector<float> expected;
    // Keeps the bytes alive until the test ends, since each packet passes only a pointer to them.
    std::vector<std::vector<std::uint8_t>> packets;
    for (int k = 0; k < 2; ++k) {
        // The two headers differ, so decoding the second packet with the first one's settings
        // would show in the comparison.
        const MtStreamHeader header = {0, 2, k, 10 * k};
        const std::vector<MtFrame> frames = RandomFrames(1, false, true, random);
        std::string error;
        std::vector<std::uint8_t> bytes = {0x5A};  // the skipped byte
        const std::vector<std::uint8_t> stream = Tools::WriteMtStream(header, frames, 1, error);
        bytes.insert(bytes.end(), stream.begin(), stream.end());
        packets.push_back(bytes);
        const std::vector<float> alone = DecodeMt(stream, 1, kFrame);
        expected.insert(expected.end(), alone.begin(), alone.end());
    }
    for (const auto& bytes : packets) {
        SNDPACKET p{};
        p.numframes = kFrame;
        p.psamples[0] = bytes.data();
        ASSERT_GE(SNDPKTPLAY_submit(player, &p), 0);
    }
    const float gain = SndMix::Voice((handle & 0xFF) - 48)->dryTarget[0];
    float peak = 0;
    for (const float v : expected) {
        peak = std::max(peak, std::abs(v));
    }
    // Keeps the expected mix below the 16-bit limit of 32767.
    ASSERT_LT(peak * gain, 30000.0f);
    std::array<std::array<std::int32_t, MIX_SLICE>, 4> out{};
    for (std::size_t at = 0; at < expected.size(); at += MIX_SLICE) {
        engine_start::MixSlice(out);
        for (std::size_t i = 0; i < MIX_SLICE && at + i < expected.size(); ++i) {
            // The mix is in whole numbers, so it may differ from the scaled float by up to 1.
            ASSERT_NEAR(static_cast<float>(out[0][i]), expected[at + i] * gain, 1.0f) << at + i;
        }
    }
    SNDPKTPLAY_destroy(player);
    engine_start::Stop();
}

}  // namespace
