// The sound engine's Layer III decoder beside libmpg123 and libavcodec, and its XA block decoder beside
// libavcodec's, on the title's tune (two seconds): the Layer III tune as libmp3lame codes it without a bit
// reservoir (44.1 kHz joint stereo, 160 kbit/s), packed one granule a packet for ours and decoded as the
// MP3 by the others; the XA tune as our encoder codes it, as CD-XA sound groups for libavcodec. Paired
// rounds run the decoders back to back in rotating order, timed in thread CPU time; the counters give
// nanoseconds a sample (a channel) for each and the ratios of ours over each peer. Before the rounds each
// decoder's output is checked against the peers': Layer III within the compliance test's full accuracy of
// both, XA within 32 and RMS 6 of libavcodec's (its roundings to whole samples). Run from the source root
// (the tune's recipe is read from data/demo/sounds).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <mpg123.h>

#include <algorithm>
#include <memory>

#include "audio/engine/codecs/snd_layer3.h"
#include "audio/engine/codecs/snd_xa.h"
#include "bench/sound_paired_rounds.h"
#include "tools/sound/sound_layer3_encoder.h"
#include "tools/sound/sound_layer3_packer.h"
#include "tools/sound/sound_xa_encoder.h"
#include "tools/sound/tests/layer3_references.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

namespace {

using sound_bench::RunRounds;
using sound_bench::Side;

// Each decoder decodes into its own buffers and nothing is kept: the counts are samples a channel.
long DecodeOurs(const Tools::Layer3Segment& segment) {
    auto decoder = std::make_unique<Snd::CQVLayer3DecF>();
    decoder->Reset();
    decoder->Feed(segment.bytes.data(), static_cast<int>(segment.bytes.size()), segment.Samples());
    static float left[1152];
    static float right[1152];
    float* outputs[] = {left, right};
    long made = 0;
    for (int n = decoder->Decode(outputs, 1152); n > 0; n = decoder->Decode(outputs, 1152)) {
        made += n;
    }
    benchmark::DoNotOptimize(left);
    return made;
}

long DecodeMpg123(const std::vector<std::uint8_t>& mp3, int rate, int channels) {
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(mh);
    mpg123_format(mh, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_FLOAT_32);
    mpg123_open_feed(mh);
    static float block[1 << 14];
    std::size_t done = 0;
    long bytes = 0;
    int result = mpg123_decode(mh, mp3.data(), mp3.size(), block, sizeof(block), &done);
    for (bytes += static_cast<long>(done); result == MPG123_OK || result == MPG123_NEW_FORMAT || done > 0;
         bytes += static_cast<long>(done)) {
        result = mpg123_decode(mh, nullptr, 0, block, sizeof(block), &done);
    }
    benchmark::DoNotOptimize(block);
    mpg123_delete(mh);
    return bytes / static_cast<long>(sizeof(float) * static_cast<std::size_t>(channels));
}

// Packets (frames, or sound groups) of the given sizes, through one of libavcodec's decoders.
long DecodeAvcodec(AVCodecID id, int channels, const std::vector<std::uint8_t>& data,
                   const std::vector<std::pair<std::size_t, std::size_t>>& packets) {
    const AVCodec* codec = avcodec_find_decoder(id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    av_channel_layout_default(&context->ch_layout, channels);
    context->sample_rate = 44100;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    long made = 0;
    if (avcodec_open2(context, codec, nullptr) == 0) {
        for (const auto& [at, length] : packets) {
            av_new_packet(packet, static_cast<int>(length));
            std::copy(data.begin() + static_cast<std::ptrdiff_t>(at),
                      data.begin() + static_cast<std::ptrdiff_t>(at + length), packet->data);
            avcodec_send_packet(context, packet);
            av_packet_unref(packet);
            while (avcodec_receive_frame(context, frame) == 0) {
                made += frame->nb_samples;
            }
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return made;
}

void BM_Layer3AgainstLibmpg123AndLibavcodec(benchmark::State& state) {
    constexpr int kRate = 44100;
    const std::vector<std::int16_t> left = layer3_references::Tune("title_loop", kRate);
    std::vector<std::int16_t> right = layer3_references::Tune("title_intro", kRate);
    right.resize(left.size());
    const std::vector<std::uint8_t> mp3 = Tools::EncodeLayer3({left, right}, kRate, 160);
    Tools::Layer3Segment segment;
    std::string error;
    if (left.empty() || !Tools::PackLayer3(mp3, segment, error)) {
        state.SkipWithError(("no tune to decode (run from the source root): " + error).c_str());
        return;
    }
    const layer3_references::Channels ours = layer3_references::DecodeOurs(segment, 1152);
    const std::pair<const char*, layer3_references::Channels> peers[] = {
        {"libmpg123", layer3_references::DecodeMpg123(mp3, kRate, 2)},
        {"libavcodec", layer3_references::DecodeAvcodec(mp3)}};
    for (const auto& [name, decoded] : peers) {
        for (std::size_t channel = 0; channel < 2; ++channel) {
            const layer3_references::Difference d =
                channel < ours.size() && channel < decoded.size()
                    ? layer3_references::Compare(ours[channel], decoded[channel], Snd::kLayer3LeadIn)
                    : layer3_references::Difference{};
            if (d.compared < static_cast<std::size_t>(kRate) || !layer3_references::FullAccuracy(d)) {
                state.SkipWithError((std::string("ours differs from ") + name + " beyond full accuracy (peak " +
                                     std::to_string(d.peak) + ", RMS " + std::to_string(d.rms) + ")")
                                        .c_str());
                return;
            }
            state.counters[std::string("peak_vs_") + name] =
                std::max(state.counters[std::string("peak_vs_") + name].value, d.peak);
        }
    }
    const std::vector<std::pair<std::size_t, std::size_t>> frames = Tools::Layer3Frames(mp3);
    std::vector<Side> sides = {{"ours", [&] { return DecodeOurs(segment); }},
                               {"libmpg123", [&] { return DecodeMpg123(mp3, kRate, 2); }},
                               {"libavcodec", [&] { return DecodeAvcodec(AV_CODEC_ID_MP3, 2, mp3, frames); }}};
    RunRounds(state, sides);
}
BENCHMARK(BM_Layer3AgainstLibmpg123AndLibavcodec)->Unit(benchmark::kMillisecond)->Iterations(12);

void BM_XaAgainstLibavcodec(benchmark::State& state) {
    const std::vector<std::int16_t> tune = layer3_references::Tune("title_loop", 32000);
    const std::vector<std::uint8_t> blocks = Tools::EncodeXaBlocks(tune);
    const std::vector<std::uint8_t> groups = layer3_references::XaSoundGroups(blocks);
    if (tune.empty()) {
        state.SkipWithError("no tune to decode (run from the source root)");
        return;
    }
    {
        Snd::CQVXABLKDecf decoder;
        std::vector<float> ours(tune.size());
        std::size_t made = 0;
        decoder.Feed(blocks.data(), static_cast<int>(blocks.size()), static_cast<int>(tune.size()));
        for (int n = decoder.Decode(ours.data(), 1152); n > 0; n = decoder.Decode(ours.data() + made, 1152)) {
            made += static_cast<std::size_t>(n);
        }
        const std::vector<float> reference = layer3_references::DecodeAvcodecXa(groups);
        const layer3_references::Difference d = layer3_references::Compare(ours, reference, 0);
        if (made != tune.size() || d.compared != tune.size() || d.peak > 32.0 || d.rms > 6.0) {
            state.SkipWithError(("ours differs from libavcodec beyond its roundings (peak " + std::to_string(d.peak) +
                                 ", RMS " + std::to_string(d.rms) + ")")
                                    .c_str());
            return;
        }
        state.counters["peak_vs_libavcodec"] = d.peak;
    }
    std::vector<std::pair<std::size_t, std::size_t>> groupPackets;
    for (std::size_t at = 0; at < groups.size(); at += 128) {
        groupPackets.emplace_back(at, 128);
    }
    std::vector<float> out(tune.size());
    std::vector<Side> sides = {
        {"ours",
         [&] {
             Snd::CQVXABLKDecf decoder;
             decoder.Feed(blocks.data(), static_cast<int>(blocks.size()), static_cast<int>(tune.size()));
             long made = 0;
             for (int n = decoder.Decode(out.data(), 1152); n > 0; n = decoder.Decode(out.data() + made, 1152)) {
                 made += n;
             }
             benchmark::DoNotOptimize(out.data());
             return made;
         }},
        {"libavcodec", [&] { return DecodeAvcodec(AV_CODEC_ID_ADPCM_XA, 1, groups, groupPackets); }}};
    RunRounds(state, sides);
}
BENCHMARK(BM_XaAgainstLibavcodec)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
