// The sound engine's resampler (linear interpolation in 16.16 steps, pulled in the mixer's 96-sample
// slices) against libsamplerate's linear converter on the same 44.1 kHz signal made 32 kHz. Paired rounds
// run both back to back in alternating order, timed in thread CPU time; the counters give nanoseconds a
// sample for each and their ratio (the engine's time over libsamplerate's).
#include <benchmark/benchmark.h>
#include <samplerate.h>

#include <cmath>
#include <ctime>
#include <vector>

#include "audio/engine/core/snd_heap.h"
#include "audio/engine/filters/sfilter.h"

namespace {

constexpr int kSlice = 96;
constexpr int kInputRate = 44100;
constexpr int kOutputRate = 32000;
constexpr int kInput = kInputRate * 4;  // four seconds

const std::vector<float>& Signal() {
    static const std::vector<float> signal = [] {
        std::vector<float> s(kInput + 256);
        for (std::size_t i = 0; i < s.size(); ++i) {
            s[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / kInputRate));
        }
        return s;
    }();
    return signal;
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Output samples made.
int RunEngine(std::vector<float>& out) {
    SRCSTATE source;
    SFILTER_initSOURCE(&source, Signal().data());
    RSFSTATE rsf;
    SFILTER_rsfinit(&rsf);
    SFILTER_rsfsetpitch(&rsf, static_cast<std::uint32_t>(65536.0 * kInputRate / kOutputRate));
    SFILTER_connect(&source.node, &rsf.node, 1, 1);
    std::vector<float> work(kSlice * 2 + 8);
    int made = 0;
    while (source.buffer + kSlice * 2 < Signal().data() + kInput) {
        SFILTER_run(&rsf.node, kSlice, work.data(), out.data() + made);
        made += kSlice;
    }
    return made;
}

int RunLibsamplerate(std::vector<float>& out) {
    int error = 0;
    SRC_STATE* state = src_new(SRC_LINEAR, 1, &error);
    SRC_DATA data{};
    data.src_ratio = static_cast<double>(kOutputRate) / kInputRate;
    long used = 0;
    int made = 0;
    while (used + kSlice * 2 < kInput) {
        data.data_in = Signal().data() + used;
        data.input_frames = kSlice * 2;
        data.data_out = out.data() + made;
        data.output_frames = kSlice;
        src_process(state, &data);
        used += data.input_frames_used;
        made += static_cast<int>(data.output_frames_gen);
    }
    src_delete(state);
    return made;
}

void BM_ResamplerAgainstLibsamplerate(benchmark::State& state) {
    alignas(16) static std::uint8_t heap[4096];
    SNDMEMI_init(heap, sizeof(heap));
    std::vector<float> out(kInput);
    double engine = 0.0;
    double peer = 0.0;
    long engineSamples = 0;
    long peerSamples = 0;
    bool engineFirst = true;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const bool runEngine = (side == 0) == engineFirst;
            const double start = ThreadSeconds();
            if (runEngine) {
                engineSamples += RunEngine(out);
                engine += ThreadSeconds() - start;
            } else {
                peerSamples += RunLibsamplerate(out);
                peer += ThreadSeconds() - start;
            }
            benchmark::DoNotOptimize(out.data());
        }
        engineFirst = !engineFirst;
    }
    const double engineNs = engine * 1e9 / static_cast<double>(engineSamples);
    const double peerNs = peer * 1e9 / static_cast<double>(peerSamples);
    state.counters["engine_ns_per_sample"] = engineNs;
    state.counters["libsamplerate_ns_per_sample"] = peerNs;
    state.counters["ratio"] = engineNs / peerNs;
    SNDMEMI_restore();
}
BENCHMARK(BM_ResamplerAgainstLibsamplerate)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
