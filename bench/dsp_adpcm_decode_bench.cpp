// The host audio library's DSP ADPCM decoding beside libavcodec's decoder of the same 4-bit format (8-byte
// frames of a predictor-and-scale byte and 14 nibbles, eight coefficient pairs), on four seconds of a tone
// our encoder codes. Both decode the same frames to 16-bit samples, nothing resampled or mixed; paired
// rounds in rotating order, timed in thread CPU time, give nanoseconds a sample and the ratio.
//
// Before timing, the outputs are compared sample for sample. Our decoder rounds the prediction (adds half
// a step before the shift, as our encoder assumes) where libavcodec's floors it. A step's difference
// goes back into the history, so with our encoder's coefficients the outputs part ways; the counters
// report how many samples differ and by how much at most. With a coefficient table whose every
// prediction is whole (multiples of 2048) the rounding cannot matter: there the two must agree sample for
// sample, or the benchmark fails.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/sound_paired_rounds.h"
#include "platform/ax/ax.h"
#include "platform/os/os_address_space.h"
#include "tools/formats/wiiwav_writer.h"

namespace {

constexpr int kSamples = 14 * 9143;  // four seconds at 32 kHz, in whole frames
constexpr Host::ConsoleAddress kAdpcmAt = Host::kMem2Base + 0x300000;
// Pairs whose predictions are whole steps: the decoders' roundings agree on them.
constexpr std::int16_t kWholeCoefficients[16] = {0, 0, 2048, 0, 4096, -2048, 0, 0, 2048, 0, 4096, -2048, 0, 0, 2048, 0};

struct Tone {
    Tools::DspAdpcm adpcm;
    Tone() {
        std::vector<std::int16_t> pcm(kSamples);
        for (int i = 0; i < kSamples; ++i) {
            const double t = i / 32000.0;
            pcm[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(9000.0 * std::sin(2.0 * M_PI * 440.0 * t) +
                                                                         4000.0 * std::sin(2.0 * M_PI * 1318.5 * t));
        }
        adpcm = Tools::EncodeDspAdpcm(pcm, 0);
        std::memcpy(Host::AddressSpace::ToHost(kAdpcmAt), adpcm.frames.data(), adpcm.frames.size());
    }
};

void SetHalves(std::uint32_t value, std::uint16_t& hi, std::uint16_t& lo) {
    hi = static_cast<std::uint16_t>(value >> 16);
    lo = static_cast<std::uint16_t>(value & 0xFFFF);
}

// Our decoder: a one-shot voice over the frames, read sample by sample as its frames would.
long DecodeOurs(const Tone& tone, const std::int16_t* coefficients, std::vector<std::int16_t>& out) {
    Host::Ax::Reset();
    AXInit();
    _AXVPB* voice = AXAcquireVoice(10, nullptr, nullptr);
    AXPBADPCM decoder{};
    for (int k = 0; k < 16; ++k) {
        decoder.a[k / 2][k % 2] = static_cast<std::uint16_t>(coefficients[k]);
    }
    decoder.pred_scale = tone.adpcm.firstHeader;
    AXSetVoiceAdpcm(voice, &decoder);
    AXPBADDR addr{};
    addr.format = AX_PB_FORMAT_ADPCM;
    const std::uint32_t first = kAdpcmAt * 2;
    const std::uint32_t last = first + (kSamples - 1) / 14 * 16 + (kSamples - 1) % 14 + 2;
    SetHalves(first + 2, addr.loopAddressHi, addr.loopAddressLo);
    SetHalves(last, addr.endAddressHi, addr.endAddressLo);
    SetHalves(first + 2, addr.currentAddressHi, addr.currentAddressLo);
    AXSetVoiceAddr(voice, &addr);
    AXSetVoiceState(voice, AX_PB_STATE_RUN);
    out.resize(kSamples);
    const int read = Host::Ax::ReadVoiceSamples(voice, out.data(), kSamples);
    out.resize(static_cast<std::size_t>(read));
    AXQuit();
    return read;
}

// libavcodec's decoder, its coefficients given big-endian as the extra data, the frames as one packet.
long DecodeAvcodec(const Tone& tone, const std::int16_t* coefficients, std::vector<std::int16_t>& out) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_THP);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    av_channel_layout_default(&context->ch_layout, 1);
    context->sample_rate = 32000;
    constexpr int kExtra = 32;
    context->extradata = static_cast<std::uint8_t*>(av_mallocz(kExtra + AV_INPUT_BUFFER_PADDING_SIZE));
    context->extradata_size = kExtra;
    for (int k = 0; k < 16; ++k) {
        const auto c = static_cast<std::uint16_t>(coefficients[k]);
        context->extradata[2 * k] = static_cast<std::uint8_t>(c >> 8);
        context->extradata[2 * k + 1] = static_cast<std::uint8_t>(c & 0xFF);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    out.clear();
    if (codec != nullptr && avcodec_open2(context, codec, nullptr) == 0 &&
        av_new_packet(packet, static_cast<int>(tone.adpcm.frames.size())) == 0) {
        std::memcpy(packet->data, tone.adpcm.frames.data(), tone.adpcm.frames.size());
        avcodec_send_packet(context, packet);
        while (avcodec_receive_frame(context, frame) == 0) {
            const auto* samples = reinterpret_cast<const std::int16_t*>(frame->extended_data[0]);
            out.insert(out.end(), samples, samples + frame->nb_samples);
            av_frame_unref(frame);
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return static_cast<long>(out.size());
}

// Samples that differ, or -1 when the lengths do; the largest difference in `largest`.
long Differences(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, int& largest) {
    largest = 0;
    if (a.size() != b.size()) {
        return -1;
    }
    long count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int d = std::abs(a[i] - b[i]);
        count += d != 0 ? 1 : 0;
        largest = std::max(largest, d);
    }
    return count;
}

void BM_DspAdpcmAgainstLibavcodec(benchmark::State& state) {
    static const Tone tone;
    std::vector<std::int16_t> ours;
    std::vector<std::int16_t> theirs;
    DecodeOurs(tone, kWholeCoefficients, ours);
    DecodeAvcodec(tone, kWholeCoefficients, theirs);
    int largest = 0;
    if (ours.size() != static_cast<std::size_t>(kSamples) || Differences(ours, theirs, largest) != 0) {
        state.SkipWithError(("with whole-step coefficients the decoders disagree: " + std::to_string(ours.size()) +
                             " and " + std::to_string(theirs.size()) + " samples, largest difference " +
                             std::to_string(largest))
                                .c_str());
        return;
    }
    DecodeOurs(tone, Tools::kWiiWavCoefficients, ours);
    DecodeAvcodec(tone, Tools::kWiiWavCoefficients, theirs);
    const long differing = Differences(ours, theirs, largest);
    std::vector<sound_bench::Side> sides = {
        {"ours", [&] { return DecodeOurs(tone, Tools::kWiiWavCoefficients, ours); }},
        {"libavcodec", [&] { return DecodeAvcodec(tone, Tools::kWiiWavCoefficients, theirs); }}};
    sound_bench::RunRounds(state, sides);
    state.counters["samples_differing"] = static_cast<double>(differing);
    state.counters["largest_difference"] = largest;
    Host::Ax::Reset();
}
BENCHMARK(BM_DspAdpcmAgainstLibavcodec)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
