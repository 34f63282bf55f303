// Whole Classic games between four medium computer seats on the demo board, played as fast as they go:
// in this process with the transcript thrown away, and as separate vantor-classic programs, one at a time
// and eight at once, each writing its transcript to a file, beside the start of an empty program the same
// ways as their floor; and the program's start-up alone (refused at a disc that is not there) beside the
// empty program's. Prints the rates, and the CPU time and page faults each process spent. First it checks
// that the program prints the game this process plays for the same seed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/os_output.h"
#include "platform/os/os_report.h"
#include "programs/play/classic_play.h"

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

// Starts the program with this argument, its standard output to the file (and, quiet, its diagnostics
// thrown away); 0 when it could not start.
pid_t StartProgram(const char* program, const std::string& argument, const std::string& output, bool quiet = false) {
    char* const argv[] = {const_cast<char*>(program), const_cast<char*>(argument.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : 0;
}

// Waits for any child, adding what it spent to cost; the child, or 0 when none could be waited for.
// ok turns false when the child did not end with the status expected.
pid_t WaitProgram(ProcessCost& cost, bool& ok, int expected = 0) {
    int status = 0;
    rusage usage{};
    const pid_t child = wait4(-1, &status, 0, &usage);
    if (child <= 0) {
        ok = false;
        return 0;
    }
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1.0e6; };
    cost.cpuSeconds += seconds(usage.ru_utime) + seconds(usage.ru_stime);
    cost.pageFaults += static_cast<double>(usage.ru_minflt + usage.ru_majflt);
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == expected;
    return child;
}

void SetProcessCounters(benchmark::State& state, const ProcessCost& cost) {
    const double n = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0;
    state.counters["games_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_ms_per_process"] = cost.cpuSeconds * 1000.0 / n;
    state.counters["faults_per_process"] = cost.pageFaults / n;
}

// Each process running at once writes its own file.
std::string TranscriptFile(std::size_t slot) {
    return std::string(VANTOR_BENCH_OUTPUT_DIR) + "/classic_game_bench." + std::to_string(slot) + ".txt";
}

std::string SeedArgument(std::int32_t seed) {
    return "-RandomNumberSeed=" + std::to_string(seed);
}

// Starts one process an iteration, state.range(0) of them running at once, each to end with expected
// (the diagnostics of a refusal expected are not shown); argument gives each its argument by the order it
// starts in.
template <class Argument>
void RunProcesses(benchmark::State& state, const char* program, Argument&& argument, int expected = 0) {
    std::vector<pid_t> slots(static_cast<std::size_t>(state.range(0)), 0);
    ProcessCost cost;
    bool ok = true;
    std::int32_t started = 0;
    std::size_t running = 0;
    for (auto _ : state) {
        std::size_t slot = 0;
        if (running < slots.size()) {
            slot = running++;
        } else {
            const pid_t ended = WaitProgram(cost, ok, expected);
            while (slot < slots.size() && slots[slot] != ended) {
                ++slot;
            }
        }
        if (!ok || slot == slots.size() ||
            (slots[slot] = StartProgram(program, argument(++started), TranscriptFile(slot), expected != 0)) == 0) {
            ok = false;
            break;
        }
    }
    for (; running > 0; --running) {
        WaitProgram(cost, ok, expected);
    }
    if (!ok) {
        state.SkipWithError("a process did not start or did not end with the status expected");
    }
    SetProcessCounters(state, cost);
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The program prints the same game as the engine in this process does for the same seed.
bool ProgramPlaysTheInProcessGame(std::int32_t seed) {
    std::string inProcess;
    {
        Host::SetReportSink(&DiscardReport, nullptr);
        const Host::OutputCapture capture;
        Vant::ClassicPlayOptions options;
        options.randomSeed = false;
        options.seed = seed;
        if (Vant::RunClassicPlay(options) != 0) {
            return false;
        }
        inProcess = capture.Text();
        Host::SetReportSink(nullptr, nullptr);
    }
    if (StartProgram(VANTOR_BENCH_PROGRAM, SeedArgument(seed), TranscriptFile(0)) == 0) {
        return false;
    }
    ProcessCost cost;
    bool ok = true;
    const bool waited = WaitProgram(cost, ok) != 0;
    return waited && ok && !inProcess.empty() && ReadFile(TranscriptFile(0)) == inProcess;
}

void BM_ClassicGameProcesses(benchmark::State& state) {
    if (!ProgramPlaysTheInProcessGame(1)) {
        state.SkipWithError("vantor-classic did not print the game played in this process for the same seed");
        return;
    }
    RunProcesses(state, VANTOR_BENCH_PROGRAM, SeedArgument);
}
// One at a time, and eight at once (the cores of the development machine).
BENCHMARK(BM_ClassicGameProcesses)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's start-up alone: everything before a game, to the refusal of a disc that is not there
// (status 2), which comes after the static objects, the options and the disc's opening.
void BM_ClassicStartUp(benchmark::State& state) {
    RunProcesses(
        state, VANTOR_BENCH_PROGRAM, [](std::int32_t) { return std::string("-disc=/nonexistent"); }, 2);
}
BENCHMARK(BM_ClassicStartUp)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under the rates above: starting a program that does nothing, the same way.
void BM_EmptyProcess(benchmark::State& state) {
    RunProcesses(state, "/bin/true", [](std::int32_t) { return std::string(); });
}
BENCHMARK(BM_EmptyProcess)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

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
                const std::string name = run.run_name.function_name + "/" + run.run_name.args;
                mRates[name] = it->second.value;
                for (const char* counter : {"cpu_ms_per_process", "faults_per_process"}) {
                    const auto found = run.counters.find(counter);
                    if (found != run.counters.end()) {
                        mCosts[name + counter] = found->second.value;
                    }
                }
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf(
            "whole games a second: %.1f in process; as vantor-classic processes writing to a file, %.1f one "
            "at a time and %.1f eight at once (empty programs started the same ways: %.1f and %.1f)\n",
            mRates["BM_ClassicGameInProcess/"], mRates["BM_ClassicGameProcesses/1"],
            mRates["BM_ClassicGameProcesses/8"], mRates["BM_EmptyProcess/1"], mRates["BM_EmptyProcess/8"]);
        std::printf(
            "each process spent: vantor-classic %.1f ms of CPU and %.0f page faults, an empty program %.1f ms "
            "and %.0f (one at a time)\n",
            mCosts["BM_ClassicGameProcesses/1cpu_ms_per_process"],
            mCosts["BM_ClassicGameProcesses/1faults_per_process"], mCosts["BM_EmptyProcess/1cpu_ms_per_process"],
            mCosts["BM_EmptyProcess/1faults_per_process"]);
        const double empty = mCosts["BM_EmptyProcess/1cpu_ms_per_process"];
        std::printf("the start-up alone: %.2f ms of CPU and %.0f page faults, %.2f times the empty program's CPU\n",
                    mCosts["BM_ClassicStartUp/1cpu_ms_per_process"], mCosts["BM_ClassicStartUp/1faults_per_process"],
                    empty > 0.0 ? mCosts["BM_ClassicStartUp/1cpu_ms_per_process"] / empty : 0.0);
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
