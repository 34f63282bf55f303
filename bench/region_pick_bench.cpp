// The board's region pick over 80 boxes (an 8 x 10 board of tilted squares seen from above) against the
// same boxes as 960 triangles, each tested with glm's intersectRayTriangle, taking the first box hit in
// list order as the pick does. Both answer the same 256 pointer rays; each reports picks per millisecond
// and, as a counter, how many of its answers agree with the other's: every one must.
#include <benchmark/benchmark.h>

#define GLM_ENABLE_EXPERIMENTAL
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtx/intersect.hpp>
#include <vector>

#include "framework/modules/camera.h"
#include "game/scene/selection/region_pick.h"

namespace {

constexpr int kColumns = 10;
constexpr int kRows = 8;
constexpr int kRays = 256;
constexpr float kWidth = 640.0f;
constexpr float kHeight = 448.0f;
constexpr float kMinHit = RegionPick::kMinHitDistance;

struct Ray {
    cVector start;
    cVector dir;
};

using Triangle = std::array<glm::vec3, 3>;

std::vector<SelectRegion> MakeBoxes() {
    std::vector<SelectRegion> boxes;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            SelectRegion box;
            box.Mat.BuildRotateY(0.05f * static_cast<float>(r * kColumns + c));
            box.Mat.wa = cVector(2.2f * static_cast<float>(c) - 10.0f, 0.0f, 2.2f * static_cast<float>(r) - 8.0f, 1.0f);
            box.width = 2.0f;
            box.height = 0.3f;
            box.depth = 2.0f;
            boxes.push_back(box);
        }
    }
    return boxes;
}

// Twelve triangles a box, two per face, in world space.
std::vector<Triangle> MakeTriangles(const std::vector<SelectRegion>& boxes) {
    static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                         {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    std::vector<Triangle> triangles;
    for (const SelectRegion& box : boxes) {
        glm::vec3 corner[8];
        for (int k = 0; k < 8; ++k) {
            const cVector local((k & 1 ? 0.5f : -0.5f) * box.width, (k & 2 ? 0.5f : -0.5f) * box.height,
                                (k & 4 ? 0.5f : -0.5f) * box.depth);
            const cVector world = box.Mat.Apply(local);
            corner[k] = glm::vec3(world.x, world.y, world.z);
        }
        for (const auto& f : kFaces) {
            triangles.push_back({corner[f[0]], corner[f[1]], corner[f[2]]});
            triangles.push_back({corner[f[0]], corner[f[2]], corner[f[3]]});
        }
    }
    return triangles;
}

// A camera 9 units above and 7 behind the board's centre, looking at it; rays through a 16 x 16 grid.
std::vector<Ray> MakeRays() {
    cCamera camera;
    camera.mPos = cVector(0.0f, 9.0f, -7.0f, 0.0f);
    camera.mDir = Normalised(cVector(0.0f, -9.0f, 7.0f));
    camera.mSide = cVector(1.0f, 0.0f, 0.0f);
    camera.mUp = Normalised(cVector(0.0f, 7.0f, 9.0f));
    camera.Update();
    std::vector<Ray> rays;
    for (int i = 0; i < kRays; ++i) {
        const float x = kWidth * (static_cast<float>(i % 16) + 0.5f) / 16.0f;
        const float y = kHeight * (static_cast<float>(i / 16) + 0.5f) / 16.0f;
        Ray ray;
        RegionPick::PointerRay(camera, x, y, kWidth, kHeight, ray.start, ray.dir);
        rays.push_back(ray);
    }
    return rays;
}

std::int32_t PickTriangles(const std::vector<Triangle>& triangles, const Ray& ray) {
    const glm::vec3 origin(ray.start.x, ray.start.y, ray.start.z);
    const glm::vec3 dir(ray.dir.x, ray.dir.y, ray.dir.z);
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        glm::vec2 bary;
        float distance = 0.0f;
        if (glm::intersectRayTriangle(origin, dir, triangles[t][0], triangles[t][1], triangles[t][2], bary, distance) &&
            distance > kMinHit) {
            return static_cast<std::int32_t>(t / 12);  // the triangles run box by box, in list order
        }
    }
    return -1;
}

struct Scene {
    std::vector<SelectRegion> boxes = MakeBoxes();
    std::vector<Triangle> triangles = MakeTriangles(boxes);
    std::vector<Ray> rays = MakeRays();
};

const Scene& TheScene() {
    static const Scene scene;
    return scene;
}

void Report(benchmark::State& state, int agree, int hits) {
    state.counters["picks_per_ms"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRays / 1000.0, benchmark::Counter::kIsRate);
    state.counters["agree"] = agree;
    state.counters["hits"] = hits;
    if (agree != kRays) {
        state.SkipWithError("the pick and glm's triangles answer some rays differently");
    }
}

void BM_RegionPick(benchmark::State& state) {
    const Scene& scene = TheScene();
    for (auto _ : state) {
        for (const Ray& ray : scene.rays) {
            benchmark::DoNotOptimize(RegionPick::FirstHit(ray.start, ray.dir, scene.boxes));
        }
    }
    int agree = 0;
    int hits = 0;
    for (const Ray& ray : scene.rays) {
        const std::int32_t pick = RegionPick::FirstHit(ray.start, ray.dir, scene.boxes);
        agree += pick == PickTriangles(scene.triangles, ray) ? 1 : 0;
        hits += pick != -1 ? 1 : 0;
    }
    Report(state, agree, hits);
}
BENCHMARK(BM_RegionPick);

void BM_GlmTrianglePick(benchmark::State& state) {
    const Scene& scene = TheScene();
    for (auto _ : state) {
        for (const Ray& ray : scene.rays) {
            benchmark::DoNotOptimize(PickTriangles(scene.triangles, ray));
        }
    }
    int agree = 0;
    int hits = 0;
    for (const Ray& ray : scene.rays) {
        const std::int32_t pick = PickTriangles(scene.triangles, ray);
        agree += pick == RegionPick::FirstHit(ray.start, ray.dir, scene.boxes) ? 1 : 0;
        hits += pick != -1 ? 1 : 0;
    }
    Report(state, agree, hits);
}
BENCHMARK(BM_GlmTrianglePick);

}  // namespace

BENCHMARK_MAIN();
