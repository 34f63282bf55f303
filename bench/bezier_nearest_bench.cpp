// Nearest point on a Bezier path of 10 and 100 segments: the path's own search (a per-segment estimate
// of u, best segment kept) beside GSL's Brent minimiser of the squared distance on each segment, both
// against dense sampling (2,000 samples a segment). Each reports its time per query and, as counters,
// the mean and worst distance by which its answer is farther than the dense one. The path's own answers
// must be within 1e-4 of the dense ones.
#include <benchmark/benchmark.h>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_min.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "entities/hybrids/bezier_attribute.h"

namespace {

constexpr int kQueries = 64;
constexpr int kDenseSamples = 2000;

// A winding path: anchors along x on a slow sine in y and z, handles a third of the way to each
// neighbour with a twist so that segments curve.
std::vector<cVector> MakePath(int segments) {
    std::vector<cVector> anchors;
    for (int k = 0; k <= segments; ++k) {
        const float x = 4.0f * static_cast<float>(k);
        anchors.emplace_back(x, 3.0f * std::sin(0.7f * static_cast<float>(k)),
                             2.0f * std::cos(0.45f * static_cast<float>(k)), 0.0f);
    }
    std::vector<cVector> data;
    for (int k = 0; k < segments; ++k) {
        const cVector& a = anchors[k];
        const cVector& b = anchors[k + 1];
        data.push_back(a);
        data.emplace_back(a.x + 1.3f, a.y + 1.5f, a.z - 1.0f, 0.0f);
        data.emplace_back(b.x - 1.3f, b.y - 1.5f, b.z + 1.0f, 0.0f);
    }
    data.push_back(anchors.back());
    return data;
}

// Points scattered around the path, fixed by a small linear congruential sequence.
std::vector<cVector> MakeQueries(int segments) {
    std::vector<cVector> points;
    std::uint32_t state = 12345u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    for (int q = 0; q < kQueries; ++q) {
        points.emplace_back(4.0f * static_cast<float>(segments) * next(), 8.0f * next() - 4.0f, 8.0f * next() - 4.0f,
                            0.0f);
    }
    return points;
}

float Distance(const cVector& a, const cVector& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float DenseNearest(const BezierAttribute& path, const cVector& p) {
    float best = INFINITY;
    for (std::int32_t k = 0; k + 1 < path.GetControlPointCount(); ++k) {
        for (int s = 0; s <= kDenseSamples; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(kDenseSamples);
            best = std::min(best, Distance(path.EvaluateFromControlPoint(k, u), p));
        }
    }
    return best;
}

struct SegmentQuery {
    const BezierAttribute* path;
    std::int32_t segment;
    cVector point;
};

double SquaredDistance(double u, void* params) {
    const auto* q = static_cast<const SegmentQuery*>(params);
    const cVector at = q->path->EvaluateFromControlPoint(q->segment, static_cast<float>(u));
    const double d = Distance(at, q->point);
    return d * d;
}

// Per segment: a coarse scan brackets the minimum, Brent refines it; a minimum at an end is taken as is.
float BrentNearest(const BezierAttribute& path, const cVector& p, gsl_min_fminimizer* minimiser) {
    constexpr int kScan = 8;
    float best = INFINITY;
    for (std::int32_t k = 0; k + 1 < path.GetControlPointCount(); ++k) {
        SegmentQuery query{&path, k, p};
        gsl_function f{&SquaredDistance, &query};
        double values[kScan + 1];
        int lowest = 0;
        for (int s = 0; s <= kScan; ++s) {
            values[s] = SquaredDistance(static_cast<double>(s) / kScan, &query);
            if (values[s] < values[lowest]) {
                lowest = s;
            }
        }
        double found = values[lowest];
        if (lowest > 0 && lowest < kScan) {
            const double lower = static_cast<double>(lowest - 1) / kScan;
            const double upper = static_cast<double>(lowest + 1) / kScan;
            if (gsl_min_fminimizer_set_with_values(minimiser, &f, static_cast<double>(lowest) / kScan, values[lowest],
                                                   lower, values[lowest - 1], upper,
                                                   values[lowest + 1]) == GSL_SUCCESS) {
                for (int iteration = 0; iteration < 50; ++iteration) {
                    if (gsl_min_fminimizer_iterate(minimiser) != GSL_SUCCESS) {
                        break;
                    }
                    if (gsl_min_test_interval(gsl_min_fminimizer_x_lower(minimiser),
                                              gsl_min_fminimizer_x_upper(minimiser), 1e-6, 0.0) == GSL_SUCCESS) {
                        break;
                    }
                }
                found = std::min(found, gsl_min_fminimizer_f_minimum(minimiser));
            }
        }
        best = std::min(best, static_cast<float>(std::sqrt(found)));
    }
    return best;
}

struct Fixture {
    explicit Fixture(int segments)
        : data(MakePath(segments)),
          path(data.data(), static_cast<std::uint32_t>(data.size())),
          queries(MakeQueries(segments)) {
        for (const cVector& q : queries) {
            reference.push_back(DenseNearest(path, q));
        }
    }
    std::vector<cVector> data;
    BezierAttribute path;
    std::vector<cVector> queries;
    std::vector<float> reference;
};

// The worst excess, after reporting it and the mean.
double ReportError(benchmark::State& state, const std::vector<float>& answers, const Fixture& fixture) {
    double sum = 0.0;
    double worst = 0.0;
    for (std::size_t q = 0; q < answers.size(); ++q) {
        const double excess = std::max(0.0, static_cast<double>(answers[q] - fixture.reference[q]));
        sum += excess;
        worst = std::max(worst, excess);
    }
    state.counters["mean_error"] = sum / static_cast<double>(answers.size());
    state.counters["max_error"] = worst;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(answers.size()));
    return worst;
}

void BM_PathNearestPoint(benchmark::State& state) {
    const Fixture fixture(static_cast<int>(state.range(0)));
    std::vector<float> answers(fixture.queries.size());
    for (auto _ : state) {
        for (std::size_t q = 0; q < fixture.queries.size(); ++q) {
            std::int32_t i = 0;
            float u = 0.0f;
            const cVector at = fixture.path.GetClosestPointOnSpline(fixture.queries[q], i, u);
            answers[q] = Distance(at, fixture.queries[q]);
        }
        benchmark::DoNotOptimize(answers.data());
    }
    if (const double worst = ReportError(state, answers, fixture); !(worst <= 1e-4)) {
        state.SkipWithError(("the path's nearest point is " + std::to_string(worst) + " farther than dense sampling's")
                                .c_str());
    }
}

void BM_GslBrentNearestPoint(benchmark::State& state) {
    const Fixture fixture(static_cast<int>(state.range(0)));
    gsl_set_error_handler_off();
    gsl_min_fminimizer* minimiser = gsl_min_fminimizer_alloc(gsl_min_fminimizer_brent);
    std::vector<float> answers(fixture.queries.size());
    for (auto _ : state) {
        for (std::size_t q = 0; q < fixture.queries.size(); ++q) {
            answers[q] = BrentNearest(fixture.path, fixture.queries[q], minimiser);
        }
        benchmark::DoNotOptimize(answers.data());
    }
    gsl_min_fminimizer_free(minimiser);
    ReportError(state, answers, fixture);
}

void BM_DenseSamplingNearestPoint(benchmark::State& state) {
    const Fixture fixture(static_cast<int>(state.range(0)));
    std::vector<float> answers(fixture.queries.size());
    for (auto _ : state) {
        for (std::size_t q = 0; q < fixture.queries.size(); ++q) {
            answers[q] = DenseNearest(fixture.path, fixture.queries[q]);
        }
        benchmark::DoNotOptimize(answers.data());
    }
    ReportError(state, answers, fixture);
}

BENCHMARK(BM_PathNearestPoint)->Arg(10)->Arg(100);
BENCHMARK(BM_GslBrentNearestPoint)->Arg(10)->Arg(100);
BENCHMARK(BM_DenseSamplingNearestPoint)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
