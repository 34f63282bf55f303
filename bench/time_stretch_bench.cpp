// The sound engine's time stretch beside SoundTouch's tempo change, from half to twice the length, on the
// title's tune (mono, 32 kHz, about two seconds): ours with the analysis vantor-sound writes for it, pulled
// through the filter slice by slice as the mixer pulls it; SoundTouch at the tempo that gives the same
// length (1 / ratio), fed and drained in slices, with its default sequence, window and overlap. Paired
// rounds timed in thread CPU time; the counters give nanoseconds an input sample for each and the ratio
// of ours over SoundTouch. Run from the source root (the tune's recipe is read from data/demo/sounds).
#include <benchmark/benchmark.h>

// We build without exceptions: SoundTouch's headers then assert where they would throw (we pass only
// valid settings).
#define ST_NO_EXCEPTION_HANDLING 1
#include <soundtouch/SoundTouch.h>

#include <string>
#include <vector>

#include "audio/engine/core/snd_heap.h"
#include "audio/engine/filters/snd_timestretch.h"
#include "bench/sound_paired_rounds.h"
#include "tools/sound/sound_stretch_analysis.h"
#include "tools/sound/tests/layer3_references.h"

namespace {

constexpr int kRate = 32000;
constexpr int kSlice = 96;

long StretchOurs(const std::vector<float>& tune, const std::vector<std::uint8_t>& analysis, int multiplier) {
    alignas(16) static std::uint8_t heap[1 << 16];
    SNDMEMI_init(heap, sizeof(heap));
    SRCSTATE source{};
    SFILTER_createSOURCE(&source);
    SFILTER_initSOURCE(&source, tune.data());
    TIMESTRETCHSTATE stretch{};
    SFILTER_timestretchinit(&stretch.node, analysis.data(), -1);
    SFILTER_timestretchsetratio(&stretch.node, multiplier);
    SFILTER_connect(&source.node, &stretch.node, 1, 1);
    static float work[4096];
    static float out[kSlice];
    const long wanted = static_cast<long>(tune.size()) * multiplier / 4096;
    for (long made = 0; made < wanted; made += kSlice) {
        SFILTER_run(&stretch.node, kSlice, work + 8, out);
        benchmark::DoNotOptimize(out);
    }
    SFILTER_timestretchrestore(&stretch.node);
    SNDMEMI_restore();
    return static_cast<long>(tune.size());
}

long StretchSoundTouch(const std::vector<float>& tune, double ratio) {
    soundtouch::SoundTouch touch;
    touch.setSampleRate(kRate);
    touch.setChannels(1);
    touch.setTempo(1.0 / ratio);
    static float out[4096];
    for (std::size_t at = 0; at < tune.size(); at += kSlice) {
        touch.putSamples(tune.data() + at, static_cast<unsigned>(std::min<std::size_t>(kSlice, tune.size() - at)));
        while (touch.receiveSamples(out, 4096) > 0) {
            benchmark::DoNotOptimize(out);
        }
    }
    touch.flush();
    while (touch.receiveSamples(out, 4096) > 0) {
        benchmark::DoNotOptimize(out);
    }
    return static_cast<long>(tune.size());
}

// The argument is the ratio (output length over input length) in hundredths.
void BM_TimeStretchAgainstSoundTouch(benchmark::State& state) {
    const std::vector<std::int16_t> tune16 = layer3_references::Tune("title_loop", kRate);
    std::string error;
    const std::vector<std::uint8_t> analysis = Tools::WriteStretchAnalysis(tune16, Tools::kStretchHalfFrame, error);
    if (tune16.empty() || analysis.empty()) {
        state.SkipWithError(("no tune to stretch (run from the source root): " + error).c_str());
        return;
    }
    std::vector<float> tune(tune16.begin(), tune16.end());
    tune.resize(tune.size() + 4096, 0.0f);  // room for the slices that drain the last frames
    const double ratio = static_cast<double>(state.range(0)) / 100.0;
    const int multiplier = static_cast<int>(state.range(0) * 4096 / 100);
    std::vector<sound_bench::Side> sides = {{"ours", [&] { return StretchOurs(tune, analysis, multiplier); }},
                                            {"soundtouch", [&] { return StretchSoundTouch(tune, ratio); }}};
    sound_bench::RunRounds(state, sides);
}
BENCHMARK(BM_TimeStretchAgainstSoundTouch)
    ->Arg(50)
    ->Arg(75)
    ->Arg(100)
    ->Arg(150)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
