// The host rasteriser on frames the program drew (bench/frames: the game select menu, a Classic game on
// the board and a mini-game in play, at 640 x 448 with the program's own anti-aliasing, and the board
// single-sampled; recorded by bench/capture_frames.sh): display copies and their pixels a second, on one
// thread and on four (the most the rasteriser uses), each first checked to draw every copy as the hashes
// the rasteriser's test keeps (platform/tests/golden/recorded_frames.txt), beside
//   - FillLimit: the machine's fill limit, a plain store loop writing the same pixels;
//   - OSMesa: Mesa's software OpenGL drawing the same triangles with the same textures, blending and
//     depth tests (gx_gl_peer.h).
// Also what a written frame's PNG costs (WritePng) and what keeping each frame's commands for the screen
// dump costs (KeepScreen), each beside the frame's drawing time (share_of_frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "bench/gx_gl_peer.h"
#include "platform/gx/gx_recording.h"
#include "platform/gx/png_image.h"
#include "platform/gx/rasteriser.h"
#include "platform/gx/rasteriser_bands.h"
#include "platform/gx/replay_hashes.h"
#include "platform/gx/screen_picture.h"

namespace {

// The frames as the program draws them, and the board drawn single-sampled (anti-aliasing off).
const char* const kScenes[] = {"game_select", "board", "minigame", "board_single_sampled"};

// A recording, read once; null (with the reason) when its file is missing or malformed.
Host::GXReplay* Recording(const std::string& scene, std::string* error) {
    static std::map<std::string, std::unique_ptr<Host::GXReplay>> cache;
    auto& slot = cache[scene];
    if (slot == nullptr) {
        auto replay = std::make_unique<Host::GXReplay>();
        if (!Host::LoadGXReplay(std::string(VANTOR_BENCH_SOURCE_DIR) + "/frames/" + scene + ".gxr.gz", *replay,
                                error)) {
            return nullptr;
        }
        slot = std::move(replay);
    }
    return slot.get();
}

// The lines the rasteriser's test keeps for the recording's copies (Host::GXCopyHashes), empty where the file
// is missing.
std::string KeptHashes(const std::string& scene) {
    std::ifstream in(std::string(VANTOR_BENCH_SOURCE_DIR) + "/../platform/tests/golden/recorded_frames.txt");
    std::string lines, line;
    while (std::getline(in, line)) {
        if (line.starts_with(scene + " ")) {
            lines += line + "\n";
        }
    }
    return lines;
}

// Whether the host rasteriser on that many threads draws every copy of the recording as the kept hashes say;
// else the benchmark is skipped with the reason.
bool PixelsKept(benchmark::State& state, Host::GXReplay& replay, const std::string& scene, std::uint32_t threads) {
    const std::string kept = KeptHashes(scene);
    Host::GXRasteriser rasteriser;
    rasteriser.SetThreads(threads);
    if (kept.empty()) {
        state.SkipWithError("no kept hashes for the recording's copies");
        return false;
    }
    if (Host::GXCopyHashes(replay, rasteriser, scene) != kept) {
        state.SkipWithError("the copies' pixels differ from the kept hashes");
        return false;
    }
    return true;
}

// Seconds the host rasteriser on that many threads takes for one display copy of the recording, and its
// last picture.
double SecondsPerFrame(Host::GXReplay& replay, std::uint32_t threads, Host::GXPicture* last) {
    Host::GXRasteriser rasteriser;
    rasteriser.SetThreads(threads);
    Host::ReplayGX(replay, rasteriser);  // warm
    const auto start = std::chrono::steady_clock::now();
    Host::ReplayGX(replay, rasteriser);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (last != nullptr) {
        *last = rasteriser.Display();
    }
    return took.count() / std::max(replay.displayCopies, 1u);
}

void Rates(benchmark::State& state, std::uint32_t frames, std::uint64_t pixels) {
    const auto n = static_cast<double>(state.iterations());
    state.counters["frames_per_second"] = benchmark::Counter(n * frames, benchmark::Counter::kIsRate);
    state.counters["pixels_per_second"] =
        benchmark::Counter(n * static_cast<double>(pixels), benchmark::Counter::kIsRate);
}

// CPU seconds of every thread of the process so far.
double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1.0e-9 * static_cast<double>(now.tv_nsec);
}

// The process's task switches so far, all its threads': the sleeps, and the times other work took a core.
struct Switches {
    double slept = 0.0, preempted = 0.0;
};
Switches SwitchesSoFar() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {static_cast<double>(usage.ru_nvcsw), static_cast<double>(usage.ru_nivcsw)};
}

// Frames per second of CPU time, all drawing threads together: on a machine whose other work keeps the
// cores busy the wall-clock rates measure that work too, this one does not (on one thread it is the rate
// of one core of its own).
void CpuRate(benchmark::State& state, std::uint32_t frames, double cpuSeconds) {
    state.counters["frames_per_cpu_second"] =
        static_cast<double>(state.iterations()) * frames / std::max(cpuSeconds, 1.0e-9);
}

Host::GXReplay* RecordingOrSkip(benchmark::State& state, const char* scene) {
    std::string error;
    Host::GXReplay* replay = Recording(scene, &error);
    if (replay == nullptr) {
        state.SkipWithError(error.c_str());
    }
    return replay;
}

// The pixels the recording's display copies show, replayed on as many threads as the run it is for uses.
std::uint64_t DisplayPixels(Host::GXReplay& replay, std::uint32_t threads) {
    Host::GXPicture last;
    static_cast<void>(SecondsPerFrame(replay, threads, &last));
    return static_cast<std::uint64_t>(last.width) * last.height * replay.displayCopies;
}

void BM_HostRasteriser(benchmark::State& state, const char* scene) {
    Host::GXReplay* replay = RecordingOrSkip(state, scene);
    if (replay == nullptr) {
        return;
    }
    const auto threads = static_cast<std::uint32_t>(state.range(0));
    if (!PixelsKept(state, *replay, scene, threads)) {
        return;
    }
    const std::uint64_t pixels = DisplayPixels(*replay, threads);
    Host::GXRasteriser rasteriser;
    rasteriser.SetThreads(threads);
    const Switches switchesStart = SwitchesSoFar();
    const double cpuStart = ProcessSeconds();
    for (auto _ : state) {
        Host::ReplayGX(*replay, rasteriser);
        benchmark::DoNotOptimize(rasteriser.Display().rgba.data());
    }
    const double cpu = ProcessSeconds() - cpuStart;
    const Switches switches = SwitchesSoFar();
    CpuRate(state, replay->displayCopies, cpu);
    // The rate on free cores: the work outside the bands as it ran, and of each band run only its slowest
    // band, all in CPU time, so the machine's load does not enter it.
    const Host::GXBandTimes bands = rasteriser.BandTimes();
    state.counters["frames_per_second_on_free_cores"] = static_cast<double>(state.iterations()) *
                                                        replay->displayCopies /
                                                        std::max(cpu - bands.all + bands.slowest, 1.0e-9);
    // Where a frame's CPU time goes: the bands' runs of every thread, and the rest (set-up, decoding, waits).
    const double frames = static_cast<double>(state.iterations()) * replay->displayCopies;
    state.counters["band_cpu_ms_per_frame"] = 1.0e3 * bands.all / frames;
    state.counters["other_cpu_ms_per_frame"] = 1.0e3 * (cpu - bands.all) / frames;
    // Task switches a frame: the drawing threads' sleeps between runs, and the times other work took a core.
    state.counters["sleeps_per_frame"] = (switches.slept - switchesStart.slept) / frames;
    state.counters["preemptions_per_frame"] = (switches.preempted - switchesStart.preempted) / frames;
    Rates(state, replay->displayCopies, pixels);
    state.counters["triangles_per_frame"] = static_cast<double>(rasteriser.TrianglesDrawn()) /
                                            (static_cast<double>(state.iterations()) * replay->displayCopies);
}

// The CPU time a frame costs on four threads over one, the two rasterisers replaying in turn, a replay each,
// so that the machine's load, which moves a run's rate by a third from one run to the next here, falls on
// both alike: the median of the pairs' ratios, and each side's median CPU milliseconds a frame.
void BM_HostRasteriserFourOverOne(benchmark::State& state, const char* scene) {
    Host::GXReplay* replay = RecordingOrSkip(state, scene);
    if (replay == nullptr || !PixelsKept(state, *replay, scene, 1) || !PixelsKept(state, *replay, scene, 4)) {
        return;
    }
    Host::GXRasteriser one, four;
    one.SetThreads(1);
    four.SetThreads(4);
    Host::ReplayGX(*replay, one);  // warm
    Host::ReplayGX(*replay, four);
    const auto cpuOf = [&replay](Host::GXRasteriser& rasteriser) {
        const double start = ProcessSeconds();
        Host::ReplayGX(*replay, rasteriser);
        benchmark::DoNotOptimize(rasteriser.Display().rgba.data());
        return (ProcessSeconds() - start) / std::max(replay->displayCopies, 1u);
    };
    std::vector<double> ones, fours, ratios;
    for (auto _ : state) {
        // Which goes first alternates, so that neither always follows the other's caches.
        const bool oneFirst = ones.size() % 2 == 0;
        const double a = cpuOf(oneFirst ? one : four);
        const double b = cpuOf(oneFirst ? four : one);
        ones.push_back(oneFirst ? a : b);
        fours.push_back(oneFirst ? b : a);
        ratios.push_back(fours.back() / ones.back());
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["one_thread_cpu_ms_per_frame"] = 1.0e3 * median(ones);
    state.counters["four_threads_cpu_ms_per_frame"] = 1.0e3 * median(fours);
    state.counters["four_over_one"] = median(ratios);
}

void BM_FillLimit(benchmark::State& state, const char* scene) {
    Host::GXReplay* replay = RecordingOrSkip(state, scene);
    if (replay == nullptr) {
        return;
    }
    const std::uint64_t pixels = DisplayPixels(*replay, 1);
    std::vector<std::uint32_t> frame(Host::GXRasteriser::kEfbWidth * Host::GXRasteriser::kEfbHeight);
    std::uint32_t colour = 0x80402010u;
    for (auto _ : state) {
        std::uint64_t left = pixels;
        while (left > 0) {
            const std::size_t n = std::min<std::uint64_t>(left, frame.size());
            std::uint32_t* p = frame.data();
            for (std::size_t i = 0; i < n; ++i) {
                p[i] = colour;
            }
            benchmark::ClobberMemory();
            left -= n;
            ++colour;
        }
        benchmark::DoNotOptimize(frame.data());
    }
    Rates(state, replay->displayCopies, pixels);
}

void BM_OSMesa(benchmark::State& state, const char* scene) {
    Host::GXReplay* replay = RecordingOrSkip(state, scene);
    if (replay == nullptr) {
        return;
    }
    const std::uint64_t pixels = DisplayPixels(*replay, 1);
    gx_gl_peer::GLPeer peer;
    std::string error;
    if (!peer.Open(Host::GXRasteriser::kEfbWidth, Host::GXRasteriser::kEfbHeight, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const double cpuStart = ProcessSeconds();
    for (auto _ : state) {
        peer.Replay(*replay);
    }
    CpuRate(state, replay->displayCopies, ProcessSeconds() - cpuStart);
    Rates(state, replay->displayCopies, pixels);
    state.counters["triangles_per_frame"] =
        static_cast<double>(peer.Triangles()) / (static_cast<double>(state.iterations()) * replay->displayCopies);
}

// Encoding the recording's last picture as the frame writer does, beside the time the host took to draw
// the frame. Every recording's picture is a drawn scene, so each gives a real figure.
void BM_WritePng(benchmark::State& state, const char* scene) {
    Host::GXReplay* replay = RecordingOrSkip(state, scene);
    if (replay == nullptr) {
        return;
    }
    Host::GXPicture picture;
    const double frame = SecondsPerFrame(*replay, Host::GXRasteriser::DefaultThreads(), &picture);
    std::vector<std::uint8_t> png;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Host::EncodePng(picture, png);
        benchmark::DoNotOptimize(png.data());
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.counters["png_bytes"] = static_cast<double>(png.size());
    state.counters["share_of_frame"] = took.count() / static_cast<double>(state.iterations()) / frame;
}

// Every command of the recording through the screen dump's hook, beside the frames' drawing time.
void BM_KeepScreen(benchmark::State& state, const char* scene) {
    Host::GXReplay* replay = RecordingOrSkip(state, scene);
    if (replay == nullptr) {
        return;
    }
    const double frame =
        SecondsPerFrame(*replay, Host::GXRasteriser::DefaultThreads(), nullptr) * replay->displayCopies;
    Host::ResetScreenPicture();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const Host::GXReplay::Step& step : replay->steps) {
            if (!step.fill) {
                Host::KeepScreenCommand(step.call.op, reinterpret_cast<const std::uint8_t*>(step.call.args.data()),
                                        static_cast<std::uint32_t>(step.call.args.size()));
            }
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    Host::ResetScreenPicture();
    state.counters["frames_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * replay->displayCopies, benchmark::Counter::kIsRate);
    state.counters["share_of_frame"] = took.count() / static_cast<double>(state.iterations()) / frame;
}

// With VANTOR_BENCH_PICTURES naming a directory: each recording's last display copy as the host rasteriser and
// as OSMesa draw it, <scene>_host.png and <scene>_osmesa.png, to look at side by side.
void WritePictures(const std::string& directory) {
    const auto write = [&directory](const std::string& name, const Host::GXPicture& picture) {
        std::vector<std::uint8_t> png;
        Host::EncodePng(picture, png);
        std::ofstream out(directory + "/" + name + ".png", std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        std::fprintf(stderr, "%s: %ux%u%s\n", name.c_str(), picture.width, picture.height, out ? "" : " not written");
    };
    for (const char* scene : kScenes) {
        std::string error;
        Host::GXReplay* replay = Recording(scene, &error);
        if (replay == nullptr) {
            std::fprintf(stderr, "%s: %s\n", scene, error.c_str());
            continue;
        }
        Host::GXPicture host;
        static_cast<void>(SecondsPerFrame(*replay, Host::GXRasteriser::DefaultThreads(), &host));
        write(std::string(scene) + "_host", host);
        gx_gl_peer::GLPeer peer;
        if (!peer.Open(Host::GXRasteriser::kEfbWidth, Host::GXRasteriser::kEfbHeight, &error)) {
            std::fprintf(stderr, "%s: %s\n", scene, error.c_str());
            continue;
        }
        peer.Replay(*replay);
        write(std::string(scene) + "_osmesa", peer.LastDisplay());
    }
}

void Register() {
    for (const char* scene : kScenes) {
        benchmark::RegisterBenchmark((std::string("BM_HostRasteriser/") + scene).c_str(), BM_HostRasteriser, scene)
            ->ArgName("threads")
            ->Arg(1)
            ->Arg(4)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("BM_HostRasteriserFourOverOne/") + scene).c_str(),
                                     BM_HostRasteriserFourOverOne, scene)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("BM_OSMesa/") + scene).c_str(), BM_OSMesa, scene)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("BM_FillLimit/") + scene).c_str(), BM_FillLimit, scene)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("BM_WritePng/") + scene).c_str(), BM_WritePng, scene)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("BM_KeepScreen/") + scene).c_str(), BM_KeepScreen, scene)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("LP_NUM_THREADS", "0", 0);  // llvmpipe draws on the calling thread, as the host rasteriser does
    if (const char* pictures = std::getenv("VANTOR_BENCH_PICTURES"); pictures != nullptr) {
        WritePictures(pictures);
    }
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
