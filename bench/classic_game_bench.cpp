// Whole Classic games between four computer seats on the demo board, played as fast as they go.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "game/play/classic_play.h"
#include "platform/os/os_report.h"

namespace {

void DiscardReport(void*, const char*) {}

void BM_ClassicComputerGame(benchmark::State& state) {
    Host::SetReportSink(&DiscardReport, nullptr);
    std::int32_t seed = 1;
    std::int64_t games = 0;
    for (auto _ : state) {
        Vant::ClassicPlayOptions options;
        options.randomSeed = false;
        options.seed = seed++;
        const int status = Vant::RunClassicPlay(options);
        benchmark::DoNotOptimize(status);
        ++games;
    }
    Host::SetReportSink(nullptr, nullptr);
    state.counters["games_per_second"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClassicComputerGame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
