// The host audio library's 4-bit ADPCM decoding against its 16-bit PCM path: 48 looping voices of the same
// tone, each run of audio frames once with ADPCM data and once with PCM data, in paired rounds of
// alternating order timed in thread CPU time. The counters give nanoseconds a voice-sample for each and
// their ratio (ADPCM's time over PCM's); both paths resample and mix alike, so the difference is the
// decoding. Before timing, the ADPCM voices' output must equal, to the sample, that of PCM voices playing
// the samples the library decodes from the same ADPCM data.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/ax/ax.h"
#include "platform/os/os_address_space.h"
#include "tools/formats/wiiwav_writer.h"

namespace {

constexpr int kVoices = 48;
constexpr int kFrames = 500;  // 1.5 s of audio frames a run
constexpr int kSamples = 14 * 2000;
constexpr Host::ConsoleAddress kPcmAt = Host::kMem2Base + 0x100000;
constexpr Host::ConsoleAddress kAdpcmAt = Host::kMem2Base + 0x200000;
constexpr Host::ConsoleAddress kDecodedAt = Host::kMem2Base + 0x300000;  // the ADPCM data decoded, as PCM
constexpr int kCheckedFrames = 100;                                        // within the sample's first pass

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void SetHalves(std::uint32_t value, std::uint16_t& hi, std::uint16_t& lo) {
    hi = static_cast<std::uint16_t>(value >> 16);
    lo = static_cast<std::uint16_t>(value & 0xFFFF);
}

// Big-endian 16-bit samples at the address.
void WritePcm(Host::ConsoleAddress at, const std::vector<std::int16_t>& pcm) {
    auto* p = static_cast<std::uint8_t*>(Host::AddressSpace::ToHost(at));
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        p[2 * i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(pcm[i]) >> 8);
        p[2 * i + 1] = static_cast<std::uint8_t>(pcm[i] & 0xFF);
    }
}

struct Sample {
    Tools::DspAdpcm adpcm;
    Sample() {
        std::vector<std::int16_t> pcm(kSamples);
        for (int i = 0; i < kSamples; ++i) {
            pcm[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(12000.0 * std::sin(2.0 * M_PI * 440.0 * i / 32000.0));
        }
        WritePcm(kPcmAt, pcm);
        adpcm = Tools::EncodeDspAdpcm(pcm, 0);
        std::memcpy(Host::AddressSpace::ToHost(kAdpcmAt), adpcm.frames.data(), adpcm.frames.size());
    }
};

// Every voice loops the whole sample in the format asked, PCM from the address given; the first voice.
_AXVPB* StartVoices(const Sample& s, bool adpcm, Host::ConsoleAddress pcmAt = kPcmAt) {
    _AXVPB* firstVoice = nullptr;
    Host::Ax::Reset();
    AXInit();
    for (int v = 0; v < kVoices; ++v) {
        _AXVPB* voice = AXAcquireVoice(10, nullptr, nullptr);
        AXPBADDR addr{};
        addr.loopFlag = 1;
        addr.format = adpcm ? AX_PB_FORMAT_ADPCM : AX_PB_FORMAT_PCM16;
        const std::uint32_t first = adpcm ? kAdpcmAt * 2 : pcmAt / 2;
        const std::uint32_t last = adpcm ? first + (kSamples - 1) / 14 * 16 + (kSamples - 1) % 14 + 2 : first + kSamples - 1;
        SetHalves(adpcm ? first + 2 : first, addr.loopAddressHi, addr.loopAddressLo);
        SetHalves(last, addr.endAddressHi, addr.endAddressLo);
        SetHalves(adpcm ? first + 2 : first, addr.currentAddressHi, addr.currentAddressLo);
        AXPBADPCM coefficients{};
        for (int k = 0; k < 16; ++k) {
            coefficients.a[k / 2][k % 2] = static_cast<std::uint16_t>(Tools::kWiiWavCoefficients[k]);
        }
        coefficients.pred_scale = s.adpcm.firstHeader;
        coefficients.gain = adpcm ? 0 : 0x800;
        AXSetVoiceAdpcm(voice, &coefficients);
        const AXPBADPCMLOOP loop = {s.adpcm.loopHeader, static_cast<std::uint16_t>(s.adpcm.loopHist1),
                                    static_cast<std::uint16_t>(s.adpcm.loopHist2)};
        AXSetVoiceAdpcmLoop(voice, &loop);
        AXSetVoiceAddr(voice, &addr);
        AXSetVoiceSrcType(voice, AX_SRC_TYPE_LINEAR);
        AXSetVoiceSrcRatio(voice, 1.0f);
        const _AXPBVE full = {0x8000, 0};
        AXSetVoiceVe(voice, &full);
        _AXPBMIX mix{};
        mix.vL = 0x400;
        mix.vR = 0x400;
        AXSetVoiceMix(voice, &mix);
        AXSetVoiceState(voice, AX_PB_STATE_RUN);
        firstVoice = firstVoice != nullptr ? firstVoice : voice;
    }
    return firstVoice;
}

void KeepFrame(const std::int16_t* samples, void* context) {
    auto* frames = static_cast<std::vector<std::int16_t>*>(context);
    frames->insert(frames->end(), samples, samples + AX_SAMPLES_PER_FRAME * Host::Ax::kOutputChannels);
}

// The first frames' output of the voices started so.
std::vector<std::int16_t> FirstFrames(const Sample& s, bool adpcm, Host::ConsoleAddress pcmAt) {
    std::vector<std::int16_t> frames;
    StartVoices(s, adpcm, pcmAt);
    Host::Ax::SetFrameSink(KeepFrame, &frames);
    for (int f = 0; f < kCheckedFrames; ++f) {
        Host::Ax::RunFrame();
    }
    Host::Ax::SetFrameSink(nullptr, nullptr);
    AXQuit();
    return frames;
}

// The ADPCM voices' frames against PCM voices of the decoded samples: the first output sample that
// differs, or "".
std::string AdpcmAgainstDecoded(const Sample& s) {
    std::vector<std::int16_t> decoded(kSamples);
    const int read = Host::Ax::ReadVoiceSamples(StartVoices(s, true), decoded.data(), kSamples);
    AXQuit();
    if (read != kSamples) {
        return "the voice decoded " + std::to_string(read) + " of " + std::to_string(kSamples) + " samples";
    }
    WritePcm(kDecodedAt, decoded);
    const std::vector<std::int16_t> adpcm = FirstFrames(s, true, kPcmAt);
    const std::vector<std::int16_t> pcm = FirstFrames(s, false, kDecodedAt);
    if (adpcm.size() != pcm.size() || adpcm.empty()) {
        return "the runs gave " + std::to_string(adpcm.size()) + " and " + std::to_string(pcm.size()) + " samples";
    }
    for (std::size_t i = 0; i < adpcm.size(); ++i) {
        if (adpcm[i] != pcm[i]) {
            return "output sample " + std::to_string(i) + ": ADPCM " + std::to_string(adpcm[i]) + ", PCM of its samples " +
                   std::to_string(pcm[i]);
        }
    }
    return {};
}

double Run(const Sample& s, bool adpcm) {
    StartVoices(s, adpcm);
    const double start = ThreadSeconds();
    for (int f = 0; f < kFrames; ++f) {
        Host::Ax::RunFrame();
    }
    const double seconds = ThreadSeconds() - start;
    AXQuit();
    return seconds;
}

void BM_AdpcmVoicesAgainstPcm(benchmark::State& state) {
    static const Sample sample;
    if (const std::string error = AdpcmAgainstDecoded(sample); !error.empty()) {
        state.SkipWithError(error.c_str());
        Host::Ax::Reset();
        return;
    }
    double adpcm = 0.0;
    double pcm = 0.0;
    bool adpcmFirst = true;
    long rounds = 0;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const bool runAdpcm = (side == 0) == adpcmFirst;
            (runAdpcm ? adpcm : pcm) += Run(sample, runAdpcm);
        }
        adpcmFirst = !adpcmFirst;
        ++rounds;
    }
    const double voiceSamples = static_cast<double>(rounds) * kFrames * AX_SAMPLES_PER_FRAME * kVoices;
    state.counters["adpcm_ns_per_voice_sample"] = adpcm * 1e9 / voiceSamples;
    state.counters["pcm_ns_per_voice_sample"] = pcm * 1e9 / voiceSamples;
    state.counters["ratio"] = adpcm / pcm;
    Host::Ax::Reset();
}
BENCHMARK(BM_AdpcmVoicesAgainstPcm)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
