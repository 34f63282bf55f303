// Our Layer III decoder beside libmpg123 and libavcodec: our tunes, encoded by libmp3lame without a bit
// reservoir and packed one granule a packet, decode as the references decode the MP3, 1105 samples
// later, within the full accuracy of the compliance test (RMS error under 2^-15/sqrt(12) of full scale,
// peak under 2^-14) at every sample rate and in both channel layouts.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "audio/engine/codecs/snd_layer3.h"
#include "tools/sound/sound_layer3_encoder.h"
#include "tools/sound/sound_recipe.h"
#include "tools/sound/sound_stream_writer.h"
#include "tools/sound/tests/layer3_references.h"

namespace {

using layer3_references::Channels;
using layer3_references::Difference;
using layer3_references::Tune;

// One run of the comparison. The rate also settles how many granules a frame holds, and so the
// packet count the test expects; kbps goes only to the encoder.
struct Case {
    int rate;
    int channels;
    int kbps;
};

class Layer3ReferenceTest : public testing::TestWithParam<Case> {};

// Takes one tune through two routes: our packer and decoder on one side, the two reference
// decoders reading the untouched MP3 on the other. Both start from the same encoded bytes, so
// encoding loss cancels out and only decoding differences are measured.
TEST_P(Layer3ReferenceTest, DecodesAsTheReferencesDo) {
    const Case c = GetParam();
    std::vector<std::vector<std::int16_t>> pcm = {Tune("title_loop", c.rate)};
    ASSERT_FALSE(pcm[0].empty());
    if (c.channels == 2) {
        std::vector<std::int16_t> right = Tune("title_intro", c.rate);
        // Cut or padded with zeros to the left channel's length, so the encoder gets two channels
        // of equal size.
        right.resize(pcm[0].size());
        pcm.push_back(right);
    }
    const std::vector<std::uint8_t> mp3 = Tools::EncodeLayer3(pcm, c.rate, c.kbps);
    ASSERT_FALSE(mp3.empty());
    // vantor-sound packs it as the build does.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantor_layer3_" + std::to_string(::getpid()));
    // The name varies only by process, so cases run in one process use the same directory in turn;
    // an existing one is accepted.
    std::filesystem::create_directories(dir);
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // tool opens the file.
    std::ofstream(dir / "tune.mp3", std::ios::binary)
        .write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
    const std::string command =
        std::string(VANTOR_SOUND_TOOL) + " layer3 " + (dir / "tune.mp3").string() + " " + (dir / "tune.l3").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream packed(dir / "tune.l3", std::ios::binary);
    Tools::Layer3Segment segment;
    segment.bytes.assign(std::istreambuf_iterator<char>(packed), std::istreambuf_iterator<char>());
    // The packed bytes are already in the segment. The input stream is still open, which POSIX
    // allows for a removed file.
    std::filesystem::remove_all(dir);
    // A separator before each packet and one after the last; every packet a granule of this layout.
    const std::vector<std::pair<std::size_t, std::size_t>> frames = Tools::Layer3Frames(mp3);
    // Layer III frames carry two granules from 32000 Hz up and one below: 100 frames make 200
    // packets at 44100 Hz but 100 at 22050 Hz.
    segment.packets = static_cast<int>(frames.size()) * (c.rate >= 32000 ? 2 : 1);
    segment.channels = c.channels;
    segment.sampleRate = c.rate;
    ASSERT_GT(segment.bytes.size(), static_cast<std::size_t>(segment.packets) * 10);
    // Byte 0 is the first separator, so the first packet's header begins at byte 1.
    ASSERT_EQ(Snd::ParseLayer3Header(segment.bytes[1]).channels, c.channels);
    ASSERT_EQ(Snd::ParseLayer3Header(segment.bytes[1]).sampleRate, c.rate);

    const Channels ours = layer3_references::DecodeOurs(segment, 1000);
    const Channels mpg123 = layer3_references::DecodeMpg123(mp3, c.rate, c.channels);
    const Channels avcodec = layer3_references::DecodeAvcodec(mp3);
    // These counts must hold before the loop below indexes every decoder's output by channel.
    ASSERT_EQ(ours.size(), static_cast<std::size_t>(c.channels));
    ASSERT_EQ(mpg123.size(), static_cast<std::size_t>(c.channels));
    ASSERT_EQ(avcodec.size(), static_cast<std::size_t>(c.channels));
    EXPECT_EQ(ours[0].size(), static_cast<std::size_t>(segment.Samples()));
    for (int ch = 0; ch < c.channels; ++ch) {
        for (const auto& [name, reference] : {std::pair{"libmpg123", &mpg123}, std::pair{"libavcodec", &avcodec}}) {
            const Difference d = layer3_references::Compare(ours[static_cast<std::size_t>(ch)], (*reference)[static_cast<std::size_t>(ch)],
                                         Snd::kLayer3LeadIn);
            SCOPED_TRACE(std::string(name) + " channel " + std::to_string(ch));
            // More than one second of samples must have been compared, so a short or empty overlap
            // cannot pass as accurate.
            EXPECT_GT(d.compared, static_cast<std::size_t>(c.rate));
            EXPECT_TRUE(layer3_references::FullAccuracy(d)) << "RMS " << d.rms << ", peak " << d.peak;
        }
    }
}

// The rates lie on both sides of 32000 Hz, so both packet counts per frame are exercised, each
// with mono and stereo.
INSTANTIATE_TEST_SUITE_P(Rates, Layer3ReferenceTest,
                         testing::Values(Case{44100, 1, 128}, Case{44100, 2, 160}, Case{48000, 2, 192},
                                         Case{32000, 1, 96}, Case{22050, 2, 64}, Case{24000, 1, 64}, Case{16000, 1, 48},
                                         Case{11025, 1, 32}, Case{12000, 2, 48}, Case{8000, 1, 24}),
                         [](const testing::TestParamInfo<Case>& info) {
                             // Gives names such as 44100Mono. The bit rate is left out, so two
                             // cases of the same rate and layout would clash, and gtest needs
                             // unique names.
                             return std::to_string(info.param.rate) + (info.param.channels == 1 ? "Mono" : "Stereo");
                         });

// What vantor-sound refuses: MP3s that lean on the bit reservoir, frames cut short, and no frames.
TEST(Layer3PackerTest, RefusesWhatItCannotPackOneGranuleAPacket) {
    const std::vector<std::vector<std::int16_t>> pcm = {Tune("title_loop", 44100)};
    const std::vector<std::uint8_t> withReservoir = Tools::EncodeLayer3(pcm, 44100, 128, true);
    const std::vector<std::uint8_t> plain = Tools::EncodeLayer3(pcm, 44100, 128);
    // The odd 7 bytes past the middle are there to end inside a frame; a cut exactly between
    // frames would leave only whole ones.
    const std::vector<std::uint8_t> cut(plain.begin(),
                                        plain.begin() + static_cast<std::ptrdiff_t>(plain.size() / 2 + 7));
    const struct {
        const char* name;
        std::vector<std::uint8_t> mp3;
        const char* error;
    } cases[] = {{"reservoir", withReservoir, "bit reservoir"},
                 {"cut", cut, "cut short"},
                 {"text", std::vector<std::uint8_t>(100, 'x'), "no Layer III frames"}};
    for (const auto& c : cases) {
        Tools::Layer3Segment segment;
        std::string error;
        EXPECT_FALSE(Tools::PackLayer3(c.mp3, segment, error)) << c.name;
        // Matching part of the message shows that each input is refused for its own reason, not
        // for another's.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
    // The counterpart to the refusals: the same tune, whole and without the reservoir, is
    // accepted, with two packets a frame at 44100 Hz.
    Tools::Layer3Segment segment;
    std::string error;
    ASSERT_TRUE(Tools::PackLayer3(plain, segment, error)) << error;
    EXPECT_EQ(segment.packets, 2 * static_cast<int>(Tools::Layer3Frames(plain).size()));
}

}  // namespace
