// Whole Classic games between four medium computer seats on the demo board, played as fast as they go:
// in this process with the transcript thrown away, and as separate vantor-classic programs, one after
// the other, each writing its transcript to a file, beside the start of an empty program as the floor of
// the second. Prints the rates, and the CPU time and page faults each process spent.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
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
BENCHMARK(BM_ClassicGameInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the processes started so far cost themselves: on a busy machine their rate says more about the
// other work than about them, what they spent does not.
struct ProcessCost {
    double cpuSeconds = 0.0;  // user and system
    double pageFaults = 0.0;  // minor and major
};

// Runs the program with these arguments, its standard output to the file, adding what it spent to cost;
// true when it ends with 0.
bool RunProgram(const char* program, const std::string& argument, const std::string& output, ProcessCost& cost) {
    char* const argv[] = {const_cast<char*>(program), const_cast<char*>(argument.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (spawned != 0 || wait4(child, &status, 0, &usage) != child) {
        return false;
    }
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1.0e6; };
    cost.cpuSeconds += seconds(usage.ru_utime) + seconds(usage.ru_stime);
    cost.pageFaults += static_cast<double>(usage.ru_minflt + usage.ru_majflt);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void SetProcessCounters(benchmark::State& state, const ProcessCost& cost) {
    const double n = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0;
    state.counters["games_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_ms_per_process"] = cost.cpuSeconds * 1000.0 / n;
    state.counters["faults_per_process"] = cost.pageFaults / n;
}

const std::string& TranscriptFile() {
    static const std::string path = std::string(VANTOR_BENCH_OUTPUT_DIR) + "/classic_game_bench.txt";
    return path;
}

void BM_ClassicGameProcesses(benchmark::State& state) {
    std::int32_t seed = 1;
    ProcessCost cost;
    for (auto _ : state) {
        if (!RunProgram(VANTOR_BENCH_PROGRAM, "-RandomNumberSeed=" + std::to_string(seed++), TranscriptFile(),
                        cost)) {
            state.SkipWithError("vantor-classic did not play a whole game");
            break;
        }
    }
    SetProcessCounters(state, cost);
}
BENCHMARK(BM_ClassicGameProcesses)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under the rate above: starting a program that does nothing, the same way.
void BM_EmptyProcess(benchmark::State& state) {
    ProcessCost cost;
    for (auto _ : state) {
        if (!RunProgram("/bin/true", "", TranscriptFile(), cost)) {
            state.SkipWithError("/bin/true did not run");
            break;
        }
    }
    SetProcessCounters(state, cost);
}
BENCHMARK(BM_EmptyProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// The console report, then the two rates side by side.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("games_per_second");
            // With repetitions, the median of them; a single run stands for itself.
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (it != run.counters.end() && (single || median)) {
                mRates[run.run_name.function_name] = it->second.value;
                for (const char* counter : {"cpu_ms_per_process", "faults_per_process"}) {
                    const auto found = run.counters.find(counter);
                    if (found != run.counters.end()) {
                        mCosts[run.run_name.function_name + counter] = found->second.value;
                    }
                }
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf(
            "whole games a second: %.1f in process, %.1f as vantor-classic processes writing to a file "
            "(empty programs started the same way: %.1f a second)\n",
            mRates["BM_ClassicGameInProcess"], mRates["BM_ClassicGameProcesses"], mRates["BM_EmptyProcess"]);
        std::printf("each process spent: vantor-classic %.1f ms of CPU and %.0f page faults, an empty program %.1f ms "
                    "and %.0f\n",
                    mCosts["BM_ClassicGameProcessescpu_ms_per_process"],
                    mCosts["BM_ClassicGameProcessesfaults_per_process"], mCosts["BM_EmptyProcesscpu_ms_per_process"],
                    mCosts["BM_EmptyProcessfaults_per_process"]);
    }

private:
    std::map<std::string, double> mRates;
    std::map<std::string, double> mCosts;  // by benchmark and counter name
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
