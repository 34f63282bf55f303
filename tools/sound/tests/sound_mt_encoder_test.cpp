// Our MT encoder against the engine's decoder: a line spoken by espeak-ng comes back as that speech (the
// decoded samples follow the source some 30 dB above their error, frame by frame at least 15 dB where he
// speaks, 6 dB in a hiss, where the same energy of noise in their place would sit at 0 dB), at about the
// codec's data rate; silence comes back silent and a sound shorter
// than a frame keeps its length. The MT stream's packets are whole frames that the decoder reads on one from
// another, giving the samples of one undivided stream.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "audio/engine/codecs/snd_mt.h"
#include "tools/sound/sound_mt_encoder.h"
#include "tools/sound/sound_mt_writer.h"
#include "tools/sound/sound_stream_writer.h"
#include "tools/sound/speech_synth.h"

namespace {

namespace fs = std::filesystem;

// The samples of an MT stream of the codec version, decoded in one feed.
std::vector<float> Decode(const std::vector<std::uint8_t>& bytes, const std::size_t samples, const int version = 0) {
    Snd::CMTBLKDecf d;
    d.SetCodecVersion(version);
    std::vector<float> out(samples);
    if (d.Feed(bytes.data(), static_cast<int>(bytes.size()), static_cast<int>(samples)) != 0) {
        return {};
    }
    std::size_t got = 0;
    for (int n = d.Decode(out.data(), 500); n > 0; n = d.Decode(out.data() + got, 500)) {
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return out;
}

// Signal to error, in dB: the source's energy over that of the difference.
double Snr(const std::vector<std::int16_t>& source, const std::vector<float>& decoded) {
    double signal = 0.0;
    double error = 0.0;
    for (std::size_t i = 0; i < source.size() && i < decoded.size(); ++i) {
        const double e = decoded[i] - source[i];
        signal += static_cast<double>(source[i]) * source[i];
        error += e * e;
    }
    return 10.0 * std::log10(signal / std::max(error, 1.0));
}

class MtEncoderTest : public testing::Test {
protected:
    void SetUp() override {
        mCache = fs::temp_directory_path() / ("vantor-mt-" + std::to_string(::getpid()));
        fs::create_directories(mCache);
        const std::vector<Tools::SpokenLine> lines{
            {"A", "Roll to see who goes first, then buy a square of your own.", ""}};
        std::vector<Tools::SpokenSound> sounds;
        std::string error;
        ASSERT_TRUE(Tools::SpeakLines(lines, "en-gb", mCache.string(), sounds, error)) << error;
        mSpeech = sounds[0];
    }
    void TearDown() override { fs::remove_all(mCache); }

    fs::path mCache;
    Tools::SpokenSound mSpeech;
};

TEST_F(MtEncoderTest, SpokenSpeechComesBackAsThatSpeechAtTheCodecsRate) {
    const std::vector<std::int16_t>& source = mSpeech.samples;
    ASSERT_GT(source.size(), 20000u);
    const Tools::MtEncoding coded = Tools::EncodeMtSpeech(source);
    EXPECT_EQ(coded.frames.size(), (source.size() + Snd::kMtFrameSamples - 1) / Snd::kMtFrameSamples);
    std::string error;
    const std::vector<std::uint8_t> bytes = Tools::WriteMtStream(coded.header, coded.frames, 0, error);
    ASSERT_TRUE(error.empty()) << error;
    const std::vector<float> decoded = Decode(bytes, source.size());
    ASSERT_EQ(decoded.size(), source.size());
    EXPECT_GT(Snr(source, decoded), 25.0);
    // Frame by frame where he speaks, none lost in noise.
    int spoken = 0;
    for (std::size_t at = 0; at + Snd::kMtFrameSamples <= source.size(); at += Snd::kMtFrameSamples) {
        const std::vector<std::int16_t> part(source.begin() + static_cast<std::ptrdiff_t>(at),
                                             source.begin() + static_cast<std::ptrdiff_t>(at + Snd::kMtFrameSamples));
        double energy = 0.0;
        for (const std::int16_t s : part) {
            energy += static_cast<double>(s) * s;
        }
        if (energy / Snd::kMtFrameSamples < 1000.0 * 1000.0) {
            continue;  // quiet between words
        }
        ++spoken;
        const std::vector<float> back(decoded.begin() + static_cast<std::ptrdiff_t>(at),
                                      decoded.begin() + static_cast<std::ptrdiff_t>(at + Snd::kMtFrameSamples));
        // A hiss, coded in simple mode's three values (the first reflection index at or past 32), comes back
        // coarser than a voiced sound.
        const int first = coded.frames[at / Snd::kMtFrameSamples].reflection[0];
        EXPECT_GT(Snr(part, back), first < 32 ? 15.0 : 6.0) << "the frame at " << at << ", its first index " << first;
    }
    EXPECT_GT(spoken, 20);
    // Noise of the speech's own level in place of the decoded samples is no match at all.
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    double energy = 0.0;
    for (const std::int16_t s : source) {
        energy += static_cast<double>(s) * s;
    }
    const float rms = static_cast<float>(std::sqrt(energy / static_cast<double>(source.size())));
    std::vector<float> hiss(source.size());
    for (float& h : hiss) {
        h = rms * noise(random);
    }
    EXPECT_LT(Snr(source, hiss), 1.0);
    // Full-rate MT's data rate is 102 bytes for each 256 samples: our frames keep near it.
    const double bitsPerSample = 8.0 * static_cast<double>(bytes.size()) / static_cast<double>(source.size());
    EXPECT_GT(bitsPerSample, 2.0);
    EXPECT_LT(bitsPerSample, 4.0);
}

TEST_F(MtEncoderTest, TheStreamsPacketsAreWholeFramesReadOnFromEachOther) {
    const std::vector<std::int16_t>& source = mSpeech.samples;
    std::string error;
    const std::vector<std::uint8_t> stream = Tools::WriteMtSoundStream(source, mSpeech.sampleRate, 1280, error);
    ASSERT_TRUE(error.empty()) << error;
    // SCHl (codec 22 in its generic header), SCDl packets, SCEl.
    std::vector<std::vector<std::uint8_t>> packets;
    std::vector<int> counts;
    std::size_t at = 0;
    bool ended = false;
    bool mt = false;
    while (at + 8 <= stream.size() && !ended) {
        const std::string type(stream.begin() + static_cast<std::ptrdiff_t>(at),
                               stream.begin() + static_cast<std::ptrdiff_t>(at + 4));
        const std::size_t size = stream[at + 4] | stream[at + 5] << 8 | stream[at + 6] << 16;
        ASSERT_GE(size, 8u);
        ASSERT_LE(at + size, stream.size());
        if (type == "SCHl") {
            const std::vector<std::uint8_t> header(stream.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                                   stream.begin() + static_cast<std::ptrdiff_t>(at + size));
            for (std::size_t i = 8; i + 5 < header.size(); ++i) {
                // The codec item: tag 0xA0, four bytes, 22 big-endian.
                mt = mt || (header[i] == 0xA0 && header[i + 1] == 4 && header[i + 2] == 0 && header[i + 5] == 22);
            }
        } else if (type == "SCDl") {
            const int count = stream[at + 8] << 24 | stream[at + 9] << 16 | stream[at + 10] << 8 | stream[at + 11];
            counts.push_back(count);
            // Past the count and the channel's offset, the byte the engine skips, then the packet's bits.
            packets.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at + 8 + 8 + 1),
                                 stream.begin() + static_cast<std::ptrdiff_t>(at + size));
        } else {
            ended = type == "SCEl";
        }
        at += size;
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(mt) << "the stream's header does not name codec 22";
    ASSERT_GT(packets.size(), 3u);
    int total = 0;
    for (std::size_t p = 0; p < counts.size(); ++p) {
        total += counts[p];
        if (p + 1 < counts.size()) {
            EXPECT_EQ(counts[p], 3 * Snd::kMtFrameSamples) << "packet " << p;  // 1280 samples are about 3 frames
        }
    }
    EXPECT_EQ(total, static_cast<int>(source.size()));
    // Packet after packet on one decoder, as the engine's packet unpacker feeds it (codec version 1, as the
    // generic header's platform version 3 asks), gives one stream's samples.
    Snd::CMTBLKDecf d;
    d.SetCodecVersion(1);
    std::vector<float> joined;
    for (std::size_t p = 0; p < packets.size(); ++p) {
        ASSERT_EQ(d.Feed(packets[p].data(), static_cast<int>(packets[p].size()), counts[p]), 0) << "packet " << p;
        std::vector<float> part(static_cast<std::size_t>(counts[p]));
        int got = 0;
        for (int n = d.Decode(part.data(), 200); n > 0; n = d.Decode(part.data() + got, 200)) {
            got += n;
        }
        ASSERT_EQ(got, counts[p]) << "packet " << p;
        joined.insert(joined.end(), part.begin(), part.end());
    }
    const Tools::MtEncoding coded = Tools::EncodeMtSpeech(source);
    const std::vector<float> whole =
        Decode(Tools::WriteMtStream(coded.header, coded.frames, 1, error), source.size(), 1);
    EXPECT_EQ(joined, whole);
    EXPECT_GT(Snr(source, joined), 25.0);
}

TEST(MtEncoderEdgeTest, SilenceStaysSilentAndAShortSoundKeepsItsLength) {
    const struct {
        std::vector<std::int16_t> samples;
        bool silent;
    } cases[] = {
        {std::vector<std::int16_t>(2000, 0), true},
        {std::vector<std::int16_t>(100, 0), true},
        {std::vector<std::int16_t>(1, 1000), false},
    };
    for (const auto& c : cases) {
        const Tools::MtEncoding coded = Tools::EncodeMtSpeech(c.samples);
        EXPECT_EQ(coded.frames.size(), (c.samples.size() + Snd::kMtFrameSamples - 1) / Snd::kMtFrameSamples);
        std::string error;
        const std::vector<float> decoded =
            Decode(Tools::WriteMtStream(coded.header, coded.frames, 0, error), c.samples.size());
        ASSERT_EQ(decoded.size(), c.samples.size());
        if (c.silent) {
            for (const float v : decoded) {
                ASSERT_EQ(v, 0.0f);
            }
        } else {
            EXPECT_NEAR(decoded[0], 1000.0f, 200.0f);
        }
    }
    std::string error;
    EXPECT_TRUE(Tools::WriteMtSoundStream({}, 11025, 1280, error).empty());
    EXPECT_EQ(error, "an MT stream of no samples");
}

}  // namespace
