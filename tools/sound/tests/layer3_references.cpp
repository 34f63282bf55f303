#include "tools/sound/tests/layer3_references.h"

#include <lame/lame.h>
#include <mpg123.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "tools/sound/sound_recipe.h"
#include "tools/sound/sound_stream_writer.h"

#include "audio/engine/codecs/snd_layer3.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace layer3_references {

std::vector<std::int16_t> Tune(const std::string& name, int rate) {
    std::ifstream in("data/demo/sounds/" + name + ".recipe");
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<Tools::SoundPatch> patches;
    std::string error;
    EXPECT_TRUE(Tools::ParseSoundRecipe(text.str(), name, patches, error)) << error;
    int tuneRate = 0;
    const std::vector<std::int16_t> tune = Tools::SoundRecipeSequence(patches, tuneRate, error);
    EXPECT_EQ(error, "");
    std::vector<std::int16_t> out;
    const double step = static_cast<double>(tuneRate) / rate;
    for (double at = 0; at + 1 < static_cast<double>(tune.size()) && out.size() < static_cast<std::size_t>(2 * rate);
         at += step) {
        const auto i = static_cast<std::size_t>(at);
        const double f = at - static_cast<double>(i);
        out.push_back(static_cast<std::int16_t>(std::lround(tune[i] * (1 - f) + tune[i + 1] * f)));
    }
    return out;
}


std::vector<std::uint8_t> Encode(const std::vector<std::vector<std::int16_t>>& pcm, int rate, int kbps, bool reservoir) {
    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, static_cast<int>(pcm.size()));
    lame_set_mode(lame, pcm.size() == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, kbps);
    lame_set_disable_reservoir(lame, reservoir ? 0 : 1);
    lame_set_bWriteVbrTag(lame, 0);
    lame_set_quality(lame, 5);
    std::vector<std::uint8_t> mp3;
    if (lame_init_params(lame) == 0) {
        const int n = static_cast<int>(pcm[0].size());
        std::vector<unsigned char> buffer(static_cast<std::size_t>(n) * 5 / 4 + 7200 + 16384);
        const int bytes = lame_encode_buffer(lame, pcm[0].data(), pcm.back().data(), n, buffer.data(),
                                             static_cast<int>(buffer.size()));
        if (bytes > 0) {
            mp3.assign(buffer.begin(), buffer.begin() + bytes);
        }
        const int tail = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
        if (tail > 0) {
            mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + tail);
        }
    }
    lame_close(lame);
    return mp3;
}

Channels DecodeMpg123(const std::vector<std::uint8_t>& mp3, int rate, int channels) {
    Channels out(static_cast<std::size_t>(channels));
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(mh);
    mpg123_format(mh, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_FLOAT_32);
    mpg123_open_feed(mh);
    std::vector<float> block(1 << 16);
    std::size_t done = 0;
    int result = mpg123_decode(mh, mp3.data(), mp3.size(), block.data(), block.size() * sizeof(float), &done);
    for (;;) {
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
            av_new_packet(packet, static_cast<int>(length));
            std::copy(mp3.begin() + static_cast<std::ptrdiff_t>(at),
                      mp3.begin() + static_cast<std::ptrdiff_t>(at + length), packet->data);
            avcodec_send_packet(context, packet);
            av_packet_unref(packet);
            drain();
        }
        avcodec_send_packet(context, nullptr);
        drain();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return out;
}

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

}  // namespace layer3_references
