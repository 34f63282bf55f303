/*
 * Supplies the Layer III and XA decoder tests with tunes, reference decodes and a measure of the
 * difference between two decodes. A tune is read from a recipe and resampled; the MP3 made from it
 * goes through libmpg123, libavcodec or the engine's decoder, each giving float samples at 16-bit
 * scale, so Compare can subtract them directly. For XA, XaSoundGroups first repacks the engine's
 * blocks into the groups that DecodeAvcodecXa hands to libavcodec. The functions keep no state
 * between calls.
 */
#include "tools/sound/tests/layer3_references.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "tools/sound/sound_recipe.h"
#include "tools/sound/sound_stream_writer.h"

#include "audio/engine/codecs/snd_layer3.h"
#include "audio/engine/codecs/snd_xa.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

namespace layer3_references {

// The shift must be zero or more, since it is cast to an unsigned index. Without overlap compared
// stays 0 and so do rms and peak, which FullAccuracy accepts, so a caller has to look at compared
// too.
Difference Compare(const std::vector<float>& ours, const std::vector<float>& reference, int shift) {
    Difference d;
    double sum = 0;
    for (std::size_t i = 0; i < ours.size() && i + static_cast<std::size_t>(shift) < reference.size(); ++i) {
        const double e = ours[i] - reference[i + static_cast<std::size_t>(shift)];
        sum += e * e;
        d.peak = std::max(d.peak, std::abs(e));
        ++d.compared;
    }
    d.rms = d.compared > 0 ? std::sqrt(sum / static_cast<double>(d.compared)) : 0;
    return d;
}

// At this scale the limits come to 1/sqrt(12), about 0.289, for the RMS and 2 for the peak, both
// exclusive.
bool FullAccuracy(const Difference& difference) {
    constexpr double kFullScale = 32768.0;
    return difference.rms < std::exp2(-15.0) / std::sqrt(12.0) * kFullScale &&
           difference.peak < std::exp2(-14.0) * kFullScale;
}

std::vector<std::int16_t> Tune(const std::string& name, int rate) {
    std::ifstream in("data/demo/sounds/" + name + ".recipe");
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<Tools::SoundPatch> patches;
    std::string error;
    if (!Tools::ParseSoundRecipe(text.str(), name, patches, error)) {
        return {};
    }
    int tuneRate = 0;
    const std::vector<std::int16_t> tune = Tools::SoundRecipeSequence(patches, tuneRate, error);
    if (!error.empty() || tuneRate <= 0) {
        return {};
    }
    std::vector<std::int16_t> out;
    const double step = static_cast<double>(tuneRate) / rate;
    // Stopping while at + 1 is below the size keeps tune[i + 1] in range, and an empty tune gives
    // no samples. With a tune at 32000 and a rate of 16000 the step is 2, so one sample in two is
    // taken.
    for (double at = 0; at + 1 < static_cast<double>(tune.size()) && out.size() < static_cast<std::size_t>(2 * rate);
         at += step) {
        const auto i = static_cast<std::size_t>(at);
        const double f = at - static_cast<double>(i);
        // At 2.25 this is 0.75 of sample 2 and 0.25 of sample 3; the blend lies between its two
        // samples, so it fits 16 bits.
        out.push_back(static_cast<std::int16_t>(std::lround(tune[i] * (1 - f) + tune[i + 1] * f)));
    }
    return out;
}

Channels DecodeMpg123(const std::vector<std::uint8_t>& mp3, int rate, int channels) {
    Channels out(static_cast<std::size_t>(channels));
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    // Without gapless trimming the decoder's delay and padding stay in the output, and the shift
    // given to Compare has to allow for them.
    mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(mh);
    mpg123_format(mh, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_FLOAT_32);
    mpg123_open_feed(mh);
    std::vector<float> block(1 << 16);
    std::size_t done = 0;
    int result = mpg123_decode(mh, mp3.data(), mp3.size(), block.data(), block.size() * sizeof(float), &done);
    for (;;) {
        // Samples are taken before the result is looked at, because a call that asks for more
        // input can still have delivered some. A change of format is no reason to stop.
        for (std::size_t i = 0; i < done / sizeof(float); ++i) {
            out[i % static_cast<std::size_t>(channels)].push_back(block[i] * 32768.0f);
        }
        if (result == MPG123_ERR || result == MPG123_NEED_MORE || (result == MPG123_DONE && done == 0)) {
            break;
        }
        result = mpg123_decode(mh, nullptr, 0, block.data(), block.size() * sizeof(float), &done);
    }
    mpg123_delete(mh);
    return out;
}

Channels DecodeAvcodec(const std::vector<std::uint8_t>& mp3) {
    Channels out;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MP3);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto drain = [&] {
        while (avcodec_receive_frame(context, frame) == 0) {
            const int channels = frame->ch_layout.nb_channels;
            // The channel count comes from the decoded frames, so a stream that gives none returns
            // no channels, unlike the other two MP3 decoders here, which size theirs beforehand.
            out.resize(static_cast<std::size_t>(channels));
            for (int c = 0; c < channels; ++c) {
                const auto* samples = reinterpret_cast<const float*>(frame->extended_data[c]);
                for (int i = 0; i < frame->nb_samples; ++i) {
                    out[static_cast<std::size_t>(c)].push_back(samples[i] * 32768.0f);
                }
            }
        }
    };
    if (avcodec_open2(context, codec, nullptr) == 0) {
        for (const auto& [at, length] : Tools::Layer3Frames(mp3)) {
            // av_new_packet adds the zeroed padding that libavcodec's readers may run into past
            // the data, which a pointer into mp3 would not have.
            av_new_packet(packet, static_cast<int>(length));
            std::copy(mp3.begin() + static_cast<std::ptrdiff_t>(at),
                      mp3.begin() + static_cast<std::ptrdiff_t>(at + length), packet->data);
            avcodec_send_packet(context, packet);
            av_packet_unref(packet);
            drain();
        }
        // A null packet flushes the decoder, so frames it still holds reach the last drain.
        avcodec_send_packet(context, nullptr);
        drain();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return out;
}

// The request sizes both buffers and must be above zero. A refused Feed returns the channels
// empty; a Decode may give fewer samples than asked, so n of them are copied.
Channels DecodeOurs(const Tools::Layer3Segment& segment, int request) {
    Channels out(static_cast<std::size_t>(segment.channels));
    auto decoder = std::make_unique<Snd::CQVLayer3DecF>();
    decoder->Reset();
    if (decoder->Feed(segment.bytes.data(), static_cast<int>(segment.bytes.size()), segment.Samples()) != 0) {
        return out;
    }
    std::vector<float> left(static_cast<std::size_t>(request));
    std::vector<float> right(static_cast<std::size_t>(request));
    float* outputs[] = {left.data(), right.data()};
    for (int n = decoder->Decode(outputs, request); n > 0; n = decoder->Decode(outputs, request)) {
        out[0].insert(out[0].end(), left.begin(), left.begin() + n);
        if (segment.channels == 2) {
            out[1].insert(out[1].end(), right.begin(), right.begin() + n);
        }
    }
    return out;
}

namespace {

constexpr int kGroupBytes = 128;
constexpr int kUnitsAGroup = 8;

}  // namespace

// Eight of our blocks make one sound group: 16 parameter bytes (units 0-3, 0-7, 4-7), then 28 rows of
// four bytes, byte i of a row holding unit 2i in its low nibble and unit 2i + 1 in its high nibble.
std::vector<std::uint8_t> XaSoundGroups(const std::vector<std::uint8_t>& blocks) {
    const std::size_t count = blocks.size() / Snd::kXaBlockBytes;
    std::vector<std::uint8_t> groups;
    for (std::size_t first = 0; first < count; first += kUnitsAGroup) {
        // The zero fill makes the units past the last block silent: nine blocks give two groups,
        // 256 bytes, with seven empty units in the second.
        std::uint8_t g[kGroupBytes] = {};
        auto param = [&](std::size_t u) {
            return first + u < count ? blocks[(first + u) * Snd::kXaBlockBytes] : std::uint8_t{0};
        };
        auto nibble = [&](std::size_t u, int k) {
            if (first + u >= count) {
                return 0;
            }
            // The first byte of a block is its parameter; the samples follow with the earlier one
            // in the high nibble, so k = 0 and k = 1 read the two halves of byte 1.
            const std::uint8_t byte = blocks[(first + u) * Snd::kXaBlockBytes + 1 + static_cast<std::size_t>(k / 2)];
            return (k & 1) != 0 ? byte & 15 : byte >> 4;
        };
        // Each parameter is stored twice: units 0-3 at bytes 0-3 and 4-7, units 4-7 at bytes 8-11
        // and 12-15.
        for (std::size_t u = 0; u < 4; ++u) {
            g[u] = param(u);
            g[12 + u] = param(4 + u);
        }
        for (std::size_t u = 0; u < 8; ++u) {
            g[4 + u] = param(u);
        }
        for (int k = 0; k < Snd::kXaBlockSamples; ++k) {
            for (std::size_t i = 0; i < 4; ++i) {
                g[16 + 4 * k + static_cast<int>(i)] =
                    static_cast<std::uint8_t>(nibble(2 * i, k) | (nibble(2 * i + 1, k) << 4));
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
        // The input must be a whole number of 128-byte groups, as XaSoundGroups makes it, since
        // each pass copies a full one.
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

}  // namespace layer3_references
