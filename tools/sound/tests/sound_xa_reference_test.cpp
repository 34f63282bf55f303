// Our XA encoder beside libavcodec: the blocks it writes for our tune decode, in our decoder, close to
// the tune, and, laid out as CD-XA sound groups, decode in libavcodec within 32 of ours at 16-bit scale,
// RMS 6 (measured: 16 and 3.7). libavcodec rounds each prediction to a whole sample and keeps its
// history in integers; ours is unrounded single precision; filter 2's predictor has a gain of 64 at low
// frequencies, which carries those roundings of at most 1/2 on. The encoder keeps every block clear of
// clipping, so the difference is that rounding alone, as the last check shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/engine/codecs/snd_xa.h"
#include "tools/sound/sound_xa_encoder.h"
#include "tools/sound/tests/layer3_references.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

namespace {

constexpr int kGroupBytes = 128;
constexpr int kUnitsAGroup = 8;

// Eight of our blocks make one sound group: 16 parameter bytes (units 0-3, 0-7, 4-7), then 28 rows of
// four bytes, byte i of a row holding unit 2i in its low nibble and unit 2i + 1 in its high nibble.
std::vector<std::uint8_t> SoundGroups(const std::vector<std::uint8_t>& blocks) {
    const std::size_t count = blocks.size() / Snd::kXaBlockBytes;
    std::vector<std::uint8_t> groups;
    for (std::size_t first = 0; first < count; first += kUnitsAGroup) {
        std::uint8_t g[kGroupBytes] = {};
        auto param = [&](std::size_t u) { return first + u < count ? blocks[(first + u) * Snd::kXaBlockBytes] : std::uint8_t{0}; };
        auto nibble = [&](std::size_t u, int k) {
            if (first + u >= count) {
                return 0;
            }
            const std::uint8_t byte = blocks[(first + u) * Snd::kXaBlockBytes + 1 + static_cast<std::size_t>(k / 2)];
            return (k & 1) != 0 ? byte & 15 : byte >> 4;
        };
        for (std::size_t u = 0; u < 4; ++u) {
            g[u] = param(u);
            g[12 + u] = param(4 + u);
        }
        for (std::size_t u = 0; u < 8; ++u) {
            g[4 + u] = param(u);
        }
        for (int k = 0; k < Snd::kXaBlockSamples; ++k) {
            for (std::size_t i = 0; i < 4; ++i) {
                g[16 + 4 * k + static_cast<int>(i)] = static_cast<std::uint8_t>(nibble(2 * i, k) | (nibble(2 * i + 1, k) << 4));
            }
        }
        groups.insert(groups.end(), g, g + kGroupBytes);
    }
    return groups;
}

std::vector<float> DecodeAvcodecXa(const std::vector<std::uint8_t>& groups) {
    std::vector<float> out;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_XA);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    av_channel_layout_default(&context->ch_layout, 1);
    context->sample_rate = 37800;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (avcodec_open2(context, codec, nullptr) == 0) {
        for (std::size_t at = 0; at < groups.size(); at += kGroupBytes) {
            av_new_packet(packet, kGroupBytes);
            std::copy(groups.begin() + static_cast<std::ptrdiff_t>(at),
                      groups.begin() + static_cast<std::ptrdiff_t>(at + kGroupBytes), packet->data);
            avcodec_send_packet(context, packet);
            av_packet_unref(packet);
            while (avcodec_receive_frame(context, frame) == 0) {
                const auto* samples = reinterpret_cast<const std::int16_t*>(frame->extended_data[0]);
                out.insert(out.end(), samples, samples + frame->nb_samples);
            }
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return out;
}

TEST(XaReferenceTest, OurBlocksDecodeNearTheTuneAndNearLibavcodec) {
    const std::vector<std::int16_t> tune = layer3_references::Tune("title_loop", 32000);
    const std::vector<std::uint8_t> blocks = Tools::EncodeXaBlocks(tune);
    ASSERT_EQ(blocks.size(), (tune.size() + 27) / 28 * Snd::kXaBlockBytes);

    Snd::CQVXABLKDecf decoder;
    ASSERT_EQ(decoder.Feed(blocks.data(), static_cast<int>(blocks.size()), static_cast<int>(tune.size())), 0);
    std::vector<float> ours(tune.size());
    std::size_t got = 0;
    for (int n = decoder.Decode(ours.data(), 1000); n > 0; n = decoder.Decode(ours.data() + got, 1000)) {
        got += static_cast<std::size_t>(n);
    }
    ASSERT_EQ(got, tune.size());
    double signal = 0;
    double noise = 0;
    for (std::size_t i = 0; i < tune.size(); ++i) {
        signal += static_cast<double>(tune[i]) * tune[i];
        noise += (ours[i] - tune[i]) * (ours[i] - tune[i]);
    }
    EXPECT_GT(10.0 * std::log10(signal / noise), 30.0);  // dB

    const std::vector<float> reference = DecodeAvcodecXa(SoundGroups(blocks));
    ASSERT_GE(reference.size(), tune.size());
    float worst = 0;
    double sum = 0;
    for (std::size_t i = 0; i < tune.size(); ++i) {
        worst = std::max(worst, std::abs(ours[i] - reference[i]));
        sum += (ours[i] - reference[i]) * (ours[i] - reference[i]);
    }
    EXPECT_LE(worst, 32.0f);
    EXPECT_LE(std::sqrt(sum / static_cast<double>(tune.size())), 6.0);
    // The whole difference is that rounding: our blocks with the prediction rounded and the history held
    // to whole 16-bit samples decode exactly as libavcodec decodes the groups.
    int p1 = 0;
    int p2 = 0;
    static constexpr int kK1[4] = {0, 60, 115, 98};
    static constexpr int kK2[4] = {0, 0, -52, -55};
    for (std::size_t i = 0; i < tune.size(); ++i) {
        const std::uint8_t* block = blocks.data() + i / 28 * Snd::kXaBlockBytes;
        const int k = static_cast<int>(i % 28);
        const int filter = block[0] >> 4;
        const int v = static_cast<int>(Snd::XaCodeValue(block[0] & 15, block[1 + k / 2] >> ((k & 1) != 0 ? 0 : 4))) +
                      ((p1 * kK1[filter] + p2 * kK2[filter] + 32) >> 6);
        p2 = p1;
        p1 = std::clamp(v, -32768, 32767);
        ASSERT_EQ(static_cast<float>(p1), reference[i]) << i;
    }
}

}  // namespace
