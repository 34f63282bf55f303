// Whole Classic games between four medium computer seats on the demo board, played as fast as they go:
// in this process with the transcript thrown away, and as separate vantor-classic programs, one after
// the other, each writing its transcript to a file. Prints both rates.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/play/classic_play.h"
#include "platform/os/os_output.h"
#include "platform/os/os_report.h"

extern char** environ;

namespace {

void DiscardReport(void*, const char*) {}
void DiscardOutput(void*, std::string_view) {}

void BM_ClassicGameInProcess(benchmark::State& state) {
    Host::SetReportSink(&DiscardReport, nullptr);
    Host::SetOutputSink(&DiscardOutput, nullptr);
    std::int32_t seed = 1;
    for (auto _ : state) {
        Vant::ClassicPlayOptions options;
        options.randomSeed = false;
        options.seed = seed++;
        const int status = Vant::RunClassicPlay(options);
        if (status != 0) {
            state.SkipWithError("a game did not end");
            break;
        }
    }
    Host::SetOutputSink(nullptr, nullptr);
    Host::SetReportSink(nullptr, nullptr);
    state.counters["games_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClassicGameInProcess)->Unit(benchmark::kMillisecond);

void BM_ClassicGameProcesses(benchmark::State& state) {
    const std::string transcript = std::string(VANTOR_BENCH_OUTPUT_DIR) + "/classic_game_bench.txt";
    std::int32_t seed = 1;
    for (auto _ : state) {
        const std::string seedOption = "-RandomNumberSeed=" + std::to_string(seed++);
        char* const argv[] = {const_cast<char*>(VANTOR_BENCH_PROGRAM), const_cast<char*>(seedOption.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, transcript.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, VANTOR_BENCH_PROGRAM, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("vantor-classic did not play a whole game");
            break;
        }
    }
    state.counters["games_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClassicGameProcesses)->Unit(benchmark::kMillisecond);

// The console report, then the two rates side by side.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("games_per_second");
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration) {
                mRates[run.benchmark_name()] = it->second.value;
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("whole games a second: %.1f in process, %.1f as vantor-classic processes writing to a file\n",
                    mRates["BM_ClassicGameInProcess"], mRates["BM_ClassicGameProcesses"]);
    }

private:
    std::map<std::string, double> mRates;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
