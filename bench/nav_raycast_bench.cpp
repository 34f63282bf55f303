// Vertical segment casts over one navigation mesh of 1,000 to 20,000 triangles, beside Embree's
// single-ray intersection over the same triangles; then the time to register 20 meshes whose borders
// join. After the benchmarks a table gives casts per second of both and their ratio.
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/os_report.h"
#include "tools/formats/nav_writer.h"
#include "world/navigation_manager/navigation_manager.h"

namespace {

// A patch of unit cells whose left edge is at x0 and whose first row starts at z = 0. Only x can
// be shifted, which is enough to lay meshes side by side.
struct Grid {
    int columns;
    int rows;
    float x0;
};

// Stays within 0.1 of zero, well inside the casts' span from y = 5 to y = -5. It depends on x and
// z alone, so two meshes that share an edge get the same heights along it.
[[nodiscard]] float Height(float x, float z) {
    return 0.1f * std::sin(0.7f * x) * std::cos(0.3f * z);
}

// Two triangles a unit cell; the border triangles are listed for joining.
[[nodiscard]] Tools::NavMeshSource GridSource(const Grid& g) {
    Tools::NavMeshSource mesh;
    for (int r = 0; r <= g.rows; ++r) {
        for (int c = 0; c <= g.columns; ++c) {
            const float x = g.x0 + static_cast<float>(c);
            const float z = static_cast<float>(r);
            mesh.vertices.push_back({x, Height(x, z), z});
        }
    }
    // Vertices lie row by row, columns + 1 to a row. The index has to fit a signed 16-bit value:
    // the largest mesh here, 20,000 triangles in 100 by 100 cells, has 10,201 vertices.
    auto vertex = [&](int c, int r) { return static_cast<std::int16_t>(r * (g.columns + 1) + c); };
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.columns; ++c) {
            const auto first = static_cast<std::int32_t>(mesh.triangles.size());
            // The cell's two triangles share its diagonal, which is the third edge of this one and
            // the first edge of the next. Those are the slots where each names the other; the rest
            // hold -1.
            mesh.triangles.push_back(
                {{vertex(c, r), vertex(c + 1, r), vertex(c + 1, r + 1)}, 0x1, {-1, -1, first + 1}});
            mesh.triangles.push_back({{vertex(c, r), vertex(c + 1, r + 1), vertex(c, r + 1)}, 0x1, {first, -1, -1}});
            // Meshes are set next to each other along x, so only the first and last columns can
            // meet a neighbour.
            if (c == 0 || c == g.columns - 1) {
                mesh.connections.push_back(first);
                mesh.connections.push_back(first + 1);
            }
        }
    }
    return mesh;
}

// Finds the grid nearest to square that holds exactly triangles / 2 cells, by stepping down from
// the square root to the first divisor. For 1,000 triangles that is 500 cells: 22 and 21 do not
// divide 500, 20 does, giving 20 by 25. The search ends at 1 at the latest, but it needs at least
// two triangles, as zero columns would divide by zero.
[[nodiscard]] Grid GridFor(int triangles) {
    const int cells = triangles / 2;
    int columns = static_cast<int>(std::sqrt(static_cast<double>(cells)));
    while (cells % columns != 0) {
        --columns;
    }
    return {columns, cells / columns, 0.0f};
}

// The cast points: a fixed spread over the mesh.
[[nodiscard]] std::vector<cVector> CastPoints(const Grid& g, int count) {
    std::vector<cVector> points;
    // The fixed seed gives both libraries the same points, in the same order, on every run.
    std::uint32_t seed = 12345;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so dividing by 2^24 gives a value from 0 up to but
        // not including 1.
        const float u = static_cast<float>(seed >> 8) / 16777216.0f;
        seed = seed * 1664525u + 1013904223u;
        const float v = static_cast<float>(seed >> 8) / 16777216.0f;
        points.emplace_back(g.x0 + u * static_cast<float>(g.columns), 0.0f, v * static_cast<float>(g.rows), 1.0f);
    }
    return points;
}

struct NavScene {
    explicit NavScene(int triangles) : grid(GridFor(triangles)), body(Tools::WriteNavMesh(GridSource(grid))) {
        nav->RegisterNavigation(0, 1, false, 0.5f, 1.0f, 1.0f, "bench", body.data(),
                                static_cast<std::uint32_t>(body.size()));
    }
    [[nodiscard]] std::int32_t Cast(const cVector& p) const {
        NavRayData ray;
        ClearNavRayData(ray);
        ray.m_p1 = cVector(p.x, 5.0f, p.z, 1.0f);
        ray.m_p2 = cVector(p.x, -5.0f, p.z, 1.0f);
        return nav->RayCast(0, ray);
    }
    // The order of these members matters: body is written from grid, and nav must exist before the
    // constructor registers body with it. Being declared before nav, body also outlives the
    // manager that was given a raw pointer to it.
    Grid grid;
    std::vector<std::uint8_t> body;
    std::unique_ptr<NavigationManager> nav = std::make_unique<NavigationManager>();
};

// The same triangles in an Embree scene. It owns the device and scene handles, so copying is
// deleted: a copy would release both a second time.
struct EmbreeScene {
    explicit EmbreeScene(int triangles) : grid(GridFor(triangles)) {
        const Tools::NavMeshSource mesh = GridSource(grid);
        device = rtcNewDevice(nullptr);
        scene = rtcNewScene(device);
        RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        // Embree allocates and owns this buffer; it has to be filled before the geometry is
        // committed.
        auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                              3 * sizeof(float), mesh.vertices.size()));
        for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
            v[3 * i] = mesh.vertices[i].x;
            v[3 * i + 1] = mesh.vertices[i].y;
            v[3 * i + 2] = mesh.vertices[i].z;
        }
        auto* index = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), mesh.triangles.size()));
        for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
            for (int k = 0; k < 3; ++k) {
                index[3 * t + static_cast<std::size_t>(k)] = static_cast<unsigned>(mesh.triangles[t].vertices[k]);
            }
        }
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(scene, geometry);
        // The scene holds its own reference once the geometry is attached, so this one can go.
        // Committing the scene then builds the structure that the rays search.
        rtcReleaseGeometry(geometry);
        rtcCommitScene(scene);
    }
    ~EmbreeScene() {
        rtcReleaseScene(scene);
        rtcReleaseDevice(device);
    }
    EmbreeScene(const EmbreeScene&) = delete;
    EmbreeScene& operator=(const EmbreeScene&) = delete;

    // A miss leaves primID at the 0 it was initialised to, the same as a hit on triangle 0, so
    // code that must tell them apart reads geomID from Intersect.
    [[nodiscard]] unsigned Cast(const cVector& p) const { return Intersect(p).hit.primID; }
    [[nodiscard]] RTCRayHit Intersect(const cVector& p) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit hit{};
        hit.ray.org_x = p.x;
        hit.ray.org_y = 5.0f;
        hit.ray.org_z = p.z;
        // The other two direction components are already zero. With a direction of unit length,
        // tfar comes back as the distance fallen: a hit at height 0.05 gives 4.95.
        hit.ray.dir_y = -1.0f;
        hit.ray.tnear = 0.0f;
        hit.ray.tfar = 10.0f;
        hit.ray.mask = 0xFFFFFFFFu;
        // Embree does not write geomID on a miss, so it must start out invalid for a miss to show.
        hit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene, &context, &hit);
        return hit;
    }
    Grid grid;
    RTCDevice device = nullptr;
    RTCScene scene = nullptr;
};

constexpr int kPoints = 4096;

// The casts where the mesh and Embree disagree: one hits and the other not, or both hit at heights
// further apart than float rounding explains.
[[nodiscard]] int CastMismatches(const NavScene& nav, const EmbreeScene& embree, const std::vector<cVector>& points) {
    int mismatches = 0;
    for (const cVector& p : points) {
        // The cast is written out here, not made through Cast, because the hit point is read from
        // the ray afterwards.
        NavRayData ray;
        ClearNavRayData(ray);
        ray.m_p1 = cVector(p.x, 5.0f, p.z, 1.0f);
        ray.m_p2 = cVector(p.x, -5.0f, p.z, 1.0f);
        const bool navHit = nav.nav->RayCast(0, ray) != Nav::kNoTriangle;
        const RTCRayHit theirs = embree.Intersect(p);
        const bool embreeHit = theirs.hit.geomID != RTC_INVALID_GEOMETRY_ID;
        // Heights are compared only when both hit, since a miss has no hit point to compare.
        // Embree's height is the start height less the distance fallen.
        const bool heightsAgree =
            !navHit || !embreeHit || std::fabs(ray.m_HitPoint.y - (5.0f - theirs.ray.tfar)) < 1e-3f;
        mismatches += navHit != embreeHit || !heightsAgree ? 1 : 0;
    }
    return mismatches;
}

void BM_NavVerticalCast(benchmark::State& state) {
    const NavScene scene(static_cast<int>(state.range(0)));
    const std::vector<cVector> points = CastPoints(scene.grid, kPoints);
    // The answers are checked before anything is timed. The Embree scene is a temporary, gone by
    // the time the timed loop starts.
    if (const int mismatches = CastMismatches(scene, EmbreeScene(static_cast<int>(state.range(0))), points)) {
        state.SkipWithError((std::to_string(mismatches) + " casts disagree with Embree's").c_str());
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.Cast(points[i++ % points.size()]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NavVerticalCast)->Arg(1000)->Arg(5000)->Arg(10000)->Arg(20000);

void BM_EmbreeVerticalCast(benchmark::State& state) {
    const EmbreeScene scene(static_cast<int>(state.range(0)));
    const std::vector<cVector> points = CastPoints(scene.grid, kPoints);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.Cast(points[i++ % points.size()]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmbreeVerticalCast)->Arg(1000)->Arg(5000)->Arg(10000)->Arg(20000);

// Twenty meshes of 1,000 triangles side by side, each joining its neighbour as it registers.
void BM_RegisterTwentyMeshes(benchmark::State& state) {
    // The mesh images are written ahead of the loop, so the timing covers registration and not the
    // writing.
    std::vector<std::vector<std::uint8_t>> bodies;
    for (int m = 0; m < 20; ++m) {
        Grid g = GridFor(1000);
        // Each mesh starts where the one before it ends: at 20 columns each, mesh 3 covers x from
        // 60 to 80.
        g.x0 = static_cast<float>(m * g.columns);
        bodies.push_back(Tools::WriteNavMesh(GridSource(g)));
    }
    auto nav = std::make_unique<NavigationManager>();
    for (auto _ : state) {
        for (int m = 0; m < 20; ++m) {
            auto& body = bodies[static_cast<std::size_t>(m)];
            nav->RegisterNavigation(0, static_cast<std::uint32_t>(m), false, 0.5f, 1.0f, 1.0f, "bench", body.data(),
                                    static_cast<std::uint32_t>(body.size()));
        }
        // Taking the meshes out again, off the clock, lets the next iteration register the same
        // twenty ids.
        state.PauseTiming();
        for (int m = 0; m < 20; ++m) {
            nav->UnRegisterNavigation(0, static_cast<std::uint32_t>(m));
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RegisterTwentyMeshes)->Unit(benchmark::kMicrosecond);

template <class Scene>
[[nodiscard]] double CastsPerSecond(const Scene& scene, const std::vector<cVector>& points) {
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t sink = 0;
    int rounds = 0;
    double seconds = 0.0;
    do {
        for (const cVector& p : points) {
            // The sum has no meaning of its own; it keeps the compiler from dropping the casts.
            sink += static_cast<std::uint64_t>(scene.Cast(p));
        }
        ++rounds;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (seconds < 0.2);
    benchmark::DoNotOptimize(sink);
    return static_cast<double>(rounds) * static_cast<double>(points.size()) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    Host::ReportCapture quiet;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%10s %16s %16s %8s\n", "triangles", "nav casts/s", "embree casts/s", "ratio");
    // The table does its own timing, so it is printed whichever benchmarks the command line
    // selects.
    for (const int triangles : {1000, 5000, 10000, 20000}) {
        const NavScene nav(triangles);
        const EmbreeScene embree(triangles);
        const std::vector<cVector> points = CastPoints(nav.grid, kPoints);
        const double ours = CastsPerSecond(nav, points);
        const double theirs = CastsPerSecond(embree, points);
        // A ratio above 1 means the navigation mesh casts faster than Embree.
        std::printf("%10d %16.0f %16.0f %8.3f\n", triangles, ours, theirs, ours / theirs);
    }
    benchmark::Shutdown();
    return 0;
}
