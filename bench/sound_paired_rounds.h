// Paired rounds for the sound benchmarks: each side runs once a round, the order rotating, timed in thread
// CPU time; the counters give nanoseconds a sample for each side and the ratios of ours (the first side)
// over each peer.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace sound_bench {

inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Side {
    const char* name;
    std::function<long()> run;  // the samples it handled
    double seconds = 0;
    long samples = 0;
};

inline void RunRounds(benchmark::State& state, std::vector<Side>& sides) {
    std::size_t first = 0;
    for (auto _ : state) {
        for (std::size_t k = 0; k < sides.size(); ++k) {
            Side& side = sides[(first + k) % sides.size()];
            const double start = ThreadSeconds();
            side.samples += side.run();
            side.seconds += ThreadSeconds() - start;
        }
        first = (first + 1) % sides.size();
    }
    const double ours = sides[0].seconds * 1e9 / static_cast<double>(std::max(sides[0].samples, 1L));
    state.counters[std::string(sides[0].name) + "_ns_per_sample"] = ours;
    for (std::size_t k = 1; k < sides.size(); ++k) {
        const double peer = sides[k].seconds * 1e9 / static_cast<double>(std::max(sides[k].samples, 1L));
        state.counters[std::string(sides[k].name) + "_ns_per_sample"] = peer;
        state.counters[std::string("ratio_") + sides[k].name] = ours / peer;
    }
}

}  // namespace sound_bench
