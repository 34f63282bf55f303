// The sound engine's resampler (linear interpolation in 16.16 steps, pulled in the mixer's 96-sample
// slices) against libsamplerate's linear converter on the same 44.1 kHz signal made 32 kHz. Paired rounds
// run both back to back in alternating order, timed in thread CPU time; the counters give nanoseconds a
// sample for each and their ratio (the engine's time over libsamplerate's). Before timing, the engine's
// output must equal libsamplerate's at the engine's own 16.16 step within 1e-5 (libsamplerate fed from the
// second input sample: its linear converter's output runs one input sample behind), from the second
// output sample on.
#include <benchmark/benchmark.h>
#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "audio/engine/core/snd_heap.h"
#include "audio/engine/filters/sfilter.h"

namespace {

constexpr int kSlice = 96;
constexpr int kInputRate = 44100;
constexpr int kOutputRate = 32000;
constexpr int kInput = kInputRate * 4;  // four seconds
const std::uint32_t kStep = static_cast<std::uint32_t>(65536.0 * kInputRate / kOutputRate);  // the engine's pitch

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
    SFILTER_rsfsetpitch(&rsf, kStep);
    SFILTER_connect(&source.node, &rsf.node, 1, 1);
    std::vector<float> work(kSlice * 2 + 8);
    int made = 0;
    while (source.buffer + kSlice * 2 < Signal().data() + kInput) {
        SFILTER_run(&rsf.node, kSlice, work.data(), out.data() + made);
        made += kSlice;
    }
    return made;
}

// From the input sample `first` on, at the given ratio of output to input rate.
int RunLibsamplerate(std::vector<float>& out, double ratio = static_cast<double>(kOutputRate) / kInputRate,
                     long first = 0) {
    int error = 0;
    SRC_STATE* state = src_new(SRC_LINEAR, 1, &error);
    SRC_DATA data{};
    data.src_ratio = ratio;
    long used = first;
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

// The largest difference between the engine's output and libsamplerate's at the engine's step, or a
// negative value when they make different counts.
double WorstDifference(std::vector<float>& ours, std::vector<float>& theirs) {
    const int made = RunEngine(ours);
    if (RunLibsamplerate(theirs, 65536.0 / kStep, 1) != made) {
        return -1.0;
    }
    double worst = 0.0;
    for (int i = 1; i < made; ++i) {
        worst = std::max(worst, static_cast<double>(std::fabs(ours[i] - theirs[i])));
    }
    return worst;
}

void BM_ResamplerAgainstLibsamplerate(benchmark::State& state) {
    alignas(16) static std::uint8_t heap[4096];
    SNDMEMI_init(heap, sizeof(heap));
    std::vector<float> out(kInput);
    {
        std::vector<float> theirs(kInput);
        if (const double worst = WorstDifference(out, theirs); !(worst >= 0.0 && worst <= 1e-5)) {
            state.SkipWithError((worst < 0.0 ? std::string("the engine and libsamplerate made different counts")
                                             : "the engine's output differs from libsamplerate's by " +
                                                   std::to_string(worst))
                                    .c_str());
            SNDMEMI_restore();
            return;
        }
    }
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
