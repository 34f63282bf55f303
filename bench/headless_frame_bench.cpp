// What a headless frame of `vantor` costs: the program started as a person's remote script plays it, from the
// boot through the title, the game select's launch, a Classic game's set-up and its first goes (the soak's
// first game, seed 1), on the game's own clock, once drawing no frame and once writing a dozen pictures.
// Each run is one process; what it spent comes from wait4: user and system time, and the voluntary context
// switches of its threads handing the processor to each other, each a figure per frame. Nothing is compared:
// the run's own frames are the measure, and a run that does not reach its limit of frames fails.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

std::int64_t gFrames = 5000;  // --frames=N: the frames each run plays (the test's round plays fewer)

// The boot's notices, the title, the game select's first edition and, in the launched run, the autosave
// warning, the splash, the passport, the board, one remote, one person and the seats, the summary, the
// intro and the fly-by; then at every question the person answers B, RIGHT and A, as the soak's player.
// Remote 1 only watches each go's start, as in the soak, which plugs it in from the start.
std::string RemoteScript() {
    std::string script =
        "0 300 -\n0 2 DOWN\n0 10 -\n0 2 A\n0 200 -\n0 2 DOWN\n0 10 -\n0 2 A\n0 300 -\n0 2 A\n0 200 -\n0 2 A\n"
        "0 600 -\n0 2 DOWN\n0 10 -\n0 2 A\n0 300 -\n0 2 A\n0 100 -\n0 2 A\n0 100 -\n0 2 B\n0 100 -\n0 2 LEFT\n"
        "0 20 -\n0 2 A\n0 100 -\n0 2 A\n0 100 -\n0 2 A\n0 100 -\n0 2 A\n0 100 -\n0 2 A\n0 100 -\n0 2 A\n"
        "0 100 -\n0 2 A\n0 189 -\n0 2 A\n0 600 -\n0 2 A\n0 200 -\n0 2 A\n";
    for (int answer = 0; answer < 400; ++answer) {
        script +=
            "0 300 until Press A to roll dice|Accounts or|Do you want to buy|leave jail?|Started New accounts|"
            "Declare bankruptcy?\n0 15 -\n0 2 B\n0 15 -\n0 2 RIGHT\n0 10 -\n0 2 A\n";
    }
    script += "1 20000 until starts a go with\n";
    for (int go = 0; go < 400; ++go) {
        script += "1 4800 until starts a go with|The pay-off shows| bid \n";
    }
    return script;
}

struct RunCost {
    double userSeconds = 0.0;
    double systemSeconds = 0.0;
    double voluntary = 0.0;
    double involuntary = 0.0;
    std::int64_t frames = 0;
};

const std::filesystem::path& WorkDirectory() {
    static const std::filesystem::path directory = std::filesystem::path(VANTOR_BENCH_OUTPUT_DIR) / "headless_frame";
    return directory;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// One run of the program on an empty save root; false (with why) when it did not reach its limit of frames.
bool RunOnce(const std::vector<std::string>& extra, RunCost& cost, std::string& why) {
    const std::filesystem::path& work = WorkDirectory();
    std::error_code error;
    std::filesystem::remove_all(work / "save", error);
    std::filesystem::remove_all(work / "pictures", error);
    std::filesystem::create_directories(work / "pictures", error);
    std::vector<std::string> arguments = {VANTOR_BENCH_PROGRAM, "-RandomNumberSeed=1",
                                          "-remotes=" + (work / "script.txt").string(),
                                          "-saveroot=" + (work / "save").string(),
                                          "-MaxFrames=" + std::to_string(gFrames)};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const std::string log = (work / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        why = "vantor did not start";
        return false;
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        why = "vantor could not be waited for";
        return false;
    }
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1.0e6; };
    cost.userSeconds += seconds(usage.ru_utime);
    cost.systemSeconds += seconds(usage.ru_stime);
    cost.voluntary += static_cast<double>(usage.ru_nvcsw);
    cost.involuntary += static_cast<double>(usage.ru_nivcsw);
    cost.frames += gFrames;
    // A headless run that reaches -MaxFrames ends with status 1 and says so.
    const std::string limit = "reached its limit of " + std::to_string(gFrames) + " frames";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 1 || ReadFile(log).find(limit) == std::string::npos) {
        why = "vantor did not play its " + std::to_string(gFrames) + " frames (see " + log + ")";
        return false;
    }
    return true;
}

void RunFrames(benchmark::State& state, const std::vector<std::string>& extra) {
    std::error_code error;
    std::filesystem::create_directories(WorkDirectory(), error);
    std::ofstream(WorkDirectory() / "script.txt") << RemoteScript();
    RunCost cost;
    for (auto _ : state) {
        std::string why;
        if (!RunOnce(extra, cost, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
    }
    const double frames = static_cast<double>(cost.frames);
    state.counters["frames"] = frames / static_cast<double>(state.iterations());
    state.counters["user_ms_per_frame"] = cost.userSeconds * 1000.0 / frames;
    state.counters["system_ms_per_frame"] = cost.systemSeconds * 1000.0 / frames;
    state.counters["frames_per_cpu_second"] = frames / (cost.userSeconds + cost.systemSeconds);
    state.counters["voluntary_switches_per_frame"] = cost.voluntary / frames;
    state.counters["involuntary_switches_per_frame"] = cost.involuntary / frames;
}

void BM_HeadlessFramesNoPictures(benchmark::State& state) {
    RunFrames(state, {});
}
BENCHMARK(BM_HeadlessFramesNoPictures)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// A dozen pictures spread over the run, as the program tests write them: the frames written, and those whose
// drawing a later one reads, are drawn.
void BM_HeadlessFramesTwelvePictures(benchmark::State& state) {
    std::string at;
    for (int i = 1; i <= 12; ++i) {
        at += (i > 1 ? "," : "") + std::to_string(gFrames * i / 13);
    }
    RunFrames(state, {"-frames=" + (WorkDirectory() / "pictures").string(), "-frameat=" + at});
}
BENCHMARK(BM_HeadlessFramesTwelvePictures)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    constexpr std::string_view kFramesFlag = "--frames=";
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.substr(0, kFramesFlag.size()) == kFramesFlag) {
            gFrames = std::max<std::int64_t>(1, std::atoll(argv[i] + kFramesFlag.size()));
        } else {
            rest.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
