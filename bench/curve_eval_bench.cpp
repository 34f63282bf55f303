// Curve evaluations a second: an exported channel of 64 keys played forwards frame by frame (each segment
// built once, then read from the curve's cache) and sampled at scattered times (a segment built at nearly
// every call), as Hermite segments and as weighted Bezier segments. Beside them, the root search of the
// weighted segments' time cubic: the curve's own bracketing solver against GSL's gsl_poly_solve_cubic on the
// same cubics, with the worst disagreement between their roots as a counter.
#include <benchmark/benchmark.h>

#include <gsl/gsl_poly.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "animation/anim_manager/anim_curve.h"

namespace {

constexpr int kKeys = 64;
constexpr int kFrames = 60 * 64;  // a minute of play at 60 frames a second over the curve
constexpr int kCubics = 256;

// A small linear congruential sequence in [0, 1): fixed inputs for every run.
struct Lcg {
    std::uint32_t state = 12345u;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

// Keys a second apart on a wandering value, tangents of uneven length so the weighted segments bend in time.
animCurve MakeCurve(bool weighted) {
    animCurve curve;
    curve.isWeighted = weighted;
    Lcg lcg;
    for (int k = 0; k < kKeys; ++k) {
        animKey key;
        key.time = static_cast<float>(k);
        key.value = 10.0f * std::sin(0.37f * static_cast<float>(k)) + 2.0f * lcg.Next();
        key.inTanX = 0.5f + lcg.Next();
        key.inTanY = 4.0f * lcg.Next() - 2.0f;
        key.outTanX = 0.5f + lcg.Next();
        key.outTanY = 4.0f * lcg.Next() - 2.0f;
        curve.keyList.push_back(key);
    }
    return curve;
}

void PlayForwards(benchmark::State& state, bool weighted) {
    animCurve curve = MakeCurve(weighted);
    const float step = static_cast<float>(kKeys - 1) / static_cast<float>(kFrames);
    for (auto _ : state) {
        float sum = 0.0f;
        for (int f = 0; f < kFrames; ++f) {
            sum += curve.Evaluate(static_cast<float>(f) * step);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void SampleScattered(benchmark::State& state, bool weighted) {
    animCurve curve = MakeCurve(weighted);
    std::vector<float> times;
    Lcg lcg;
    for (int i = 0; i < kFrames; ++i) {
        times.push_back(static_cast<float>(kKeys - 1) * lcg.Next());
    }
    for (auto _ : state) {
        float sum = 0.0f;
        for (const float t : times) {
            sum += curve.Evaluate(t);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_HermiteForwards(benchmark::State& state) {
    PlayForwards(state, false);
}
void BM_WeightedForwards(benchmark::State& state) {
    PlayForwards(state, true);
}
void BM_HermiteScattered(benchmark::State& state) {
    SampleScattered(state, false);
}
void BM_WeightedScattered(benchmark::State& state) {
    SampleScattered(state, true);
}

// A weighted segment's time as a cubic in its parameter s (lowest power first), minus the time sought: the
// Bezier's time control points x0 < x1, x2 < x3 in power form, with a root in [0, 1].
struct TimeCubic {
    float coeff[4];
};

std::vector<TimeCubic> MakeCubics() {
    std::vector<TimeCubic> cubics;
    Lcg lcg;
    for (int i = 0; i < kCubics; ++i) {
        const float x0 = 0.0f;
        const float x3 = 1.0f;
        const float x1 = 0.05f + 0.6f * lcg.Next();
        const float x2 = 0.35f + 0.6f * lcg.Next();
        const float t = lcg.Next();
        cubics.push_back(
            TimeCubic{{x0 - t, 3.0f * (x1 - x0), 3.0f * (x0 - 2.0f * x1 + x2), x3 - x0 + 3.0f * (x1 - x2)}});
    }
    return cubics;
}

float OwnRoot(const TimeCubic& c) {
    float roots[animCurve::kMaxPolyDegree];
    const long found = animCurve::polyZeroes(c.coeff, 3, 0.0f, 1, 1.0f, 1, roots);
    return found > 0 ? roots[0] : -1.0f;
}

// gsl_poly_solve_cubic takes x^3 + a x^2 + b x + c: the cubic divided by its leading coefficient (a
// quadratic when that is 0); the first real root in [0, 1].
float GslRoot(const TimeCubic& c) {
    double roots[3];
    int count = 0;
    if (c.coeff[3] != 0.0f) {
        const double lead = c.coeff[3];
        count = gsl_poly_solve_cubic(c.coeff[2] / lead, c.coeff[1] / lead, c.coeff[0] / lead, &roots[0], &roots[1],
                                     &roots[2]);
    } else {
        count = gsl_poly_solve_quadratic(c.coeff[2], c.coeff[1], c.coeff[0], &roots[0], &roots[1]);
    }
    for (int i = 0; i < count; ++i) {
        if (roots[i] >= -1e-6 && roots[i] <= 1.0 + 1e-6) {
            return static_cast<float>(roots[i]);
        }
    }
    return -1.0f;
}

void SolveAll(benchmark::State& state, float (*solve)(const TimeCubic&)) {
    const std::vector<TimeCubic> cubics = MakeCubics();
    for (auto _ : state) {
        float sum = 0.0f;
        for (const TimeCubic& c : cubics) {
            sum += solve(c);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCubics);
}

// The roots are times within a segment of [0, 1]: single precision against GSL's double.
constexpr float kRootTolerance = 1e-4f;

void BM_RootOwn(benchmark::State& state) {
    SolveAll(state, &OwnRoot);
    float worst = 0.0f;
    for (const TimeCubic& c : MakeCubics()) {
        worst = std::max(worst, std::fabs(OwnRoot(c) - GslRoot(c)));
    }
    state.counters["worst_vs_gsl"] = worst;
    if (!(worst <= kRootTolerance)) {
        state.SkipWithError("the curve's root differs from GSL's");
    }
}

void BM_RootGsl(benchmark::State& state) {
    SolveAll(state, &GslRoot);
}

BENCHMARK(BM_HermiteForwards);
BENCHMARK(BM_WeightedForwards);
BENCHMARK(BM_HermiteScattered);
BENCHMARK(BM_WeightedScattered);
BENCHMARK(BM_RootOwn);
BENCHMARK(BM_RootGsl);

}  // namespace

BENCHMARK_MAIN();
