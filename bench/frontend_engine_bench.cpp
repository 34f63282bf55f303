// The front-end engine's hot paths, each against what it is compared with in the same run:
// - a render pass of 1024 objects at mixed depths, and the depth sort alone: our radix sort against
//   std::stable_sort of the same entries, which must give the same order;
// - package churn (scripts, response lists and object data blocks made as a package loads and freed as it
//   goes, eight packages alive in rotation) through the front end's pools against glibc malloc and jemalloc;
// - quaternion key tracks (slerp on the shorter arc) against glm::slerp, whose results they must match
//   within the trigonometry's error, and the largest error of FEngSin and FEngACos against std::sin and
//   std::acos, reported as counters.
#include <benchmark/benchmark.h>
#include <jemalloc/jemalloc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_key_track.h"
#include "frontend/engine/feng/fe_maths.h"
#include "frontend/engine/feng/fe_memory.h"
#include "frontend/engine/feng/fe_multi_pool.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_game_interface.h"
#include "tools/formats/fng_writer.h"

extern "C" void* __libc_malloc(std::size_t size);  // glibc's own, whatever the link put in front
extern "C" void __libc_free(void* block);

namespace {

constexpr int kObjects = 1024;

class GlibcHeap final : public QV::Allocator::ITaggedAllocator {
public:
    void* Alloc(std::size_t size, const char*, unsigned int) override { return __libc_malloc(size); }
    void* Alloc(std::size_t size, const char*, unsigned int, unsigned int, unsigned int) override {
        return __libc_malloc(size);
    }
    void* Alloc(std::size_t size, const QV::TagValuePair*) override { return __libc_malloc(size); }
    void Free(void* block, std::size_t) override { __libc_free(block); }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
};

GlibcHeap gHeap;

// A package of 1024 visible images at pseudo-random depths, in one priority level.
std::vector<std::uint8_t> FramePackage() {
    std::mt19937 random(1024);
    std::string text =
        "chunk FEn\\xE7 {\n chunk PkHd { u32 0x00020000 u32 0 u32 3 u32 0 u32 1024 u32 8 u32 0 bytes "
        "\"4672616D65000000\" str \"frame.fng\" }\n chunk TypS { u32 1 u32 84 }\n chunk Res\\xCC {\n  chunk RsNm { "
        "}\n  chunk RsRq { u32 0 }\n }\n chunk Obj\\xCC {\n";
    for (int i = 0; i < kObjects; ++i) {
        const float z = 1.0f + static_cast<float>(random() % 10000) / 10.0f;
        text += "chunk FOb\\xEA {\n chunk ObjD {\n tag Ot u32 1\n tag OP u32 " + std::to_string(i + 1) +
                " u32 0 u32 0 u32 0xFFFF\n tag SA u32 255 u32 255 u32 255 u32 255 f32 0 f32 0 f32 0 f32 0 f32 0 f32 " +
                std::to_string(z) + "\n }\n }\n";
    }
    std::string error;
    return Tools::WriteFng(text + " }\n}\n", error);
}

void FrameRender(benchmark::State& state) {
    InitFEngMemoryPool(&gHeap);
    {
        FEGameInterface iface;
        auto engine = std::make_unique<FEngine>();
        engine->SetInterface(&iface);
        const std::vector<std::uint8_t> file = FramePackage();
        FEPackage* package = engine->LoadPackage(file.data(), file.size(), false);
        if (package == nullptr) {
            state.SkipWithError("the frame package did not load");
        } else {
            engine->PackList.AddPackage(package);
            for (auto _ : state) {
                engine->Render();
                benchmark::DoNotOptimize(engine->Sorter.mulNumObjects);
            }
        }
    }
    CloseFEngMemoryPool();
}

std::vector<FEObjectListEntry> SortEntries() {
    std::mt19937 random(77);
    std::vector<FEObjectListEntry> entries(kObjects);
    for (int i = 0; i < kObjects; ++i) {
        const float z = 1.0f + static_cast<float>(random() % 100000) / 100.0f;
        std::memcpy(&entries[i].ulKey, &z, 4);
        entries[i].pobObject = reinterpret_cast<FEObject*>(static_cast<std::uintptr_t>(i + 1) * 64);
    }
    return entries;
}

void StableSortByKey(std::vector<FEObjectListEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const FEObjectListEntry& a, const FEObjectListEntry& b) { return a.ulKey < b.ulKey; });
}

void DepthSortRadix(benchmark::State& state) {
    const std::vector<FEObjectListEntry> entries = SortEntries();
    auto sorter = std::make_unique<FEObjectSorter<kObjects>>();
    for (auto _ : state) {
        sorter->Clear();
        for (const FEObjectListEntry& e : entries) {
            sorter->Add(e.pobObject, e.ulKey, e.pPackage);
        }
        sorter->SortObjects();
        benchmark::DoNotOptimize(sorter->Entries()[0].pobObject);
    }
    // The radix sort must give the stable sort's order, equal depths in the order they were added.
    std::vector<FEObjectListEntry> reference = entries;
    StableSortByKey(reference);
    for (std::size_t i = 0; i < reference.size(); ++i) {
        if (sorter->Entries()[i].pobObject != reference[i].pobObject) {
            state.SkipWithError(
                ("the radix order differs from std::stable_sort's at entry " + std::to_string(i)).c_str());
            return;
        }
    }
}

void DepthSortStable(benchmark::State& state) {
    const std::vector<FEObjectListEntry> entries = SortEntries();
    std::vector<FEObjectListEntry> work(entries.size());
    for (auto _ : state) {
        std::copy(entries.begin(), entries.end(), work.begin());
        StableSortByKey(work);
        benchmark::DoNotOptimize(work[0].pobObject);
    }
}

// Package churn: each package makes 40 scripts, 60 response lists and 100 data blocks of the three
// object sizes; eight packages are alive and the oldest goes as a new one arrives.
constexpr int kScripts = 40;
constexpr int kResponses = 60;
constexpr int kBlocks = 100;
constexpr int kAlive = 8;
constexpr std::uint32_t kBlockSizes[3] = {68, 84, 148};

struct Churned {
    std::vector<void*> scripts;
    std::vector<void*> responses;
    std::vector<void*> blocks;
};

template <typename Make, typename Drop>
void Churn(benchmark::State& state, Make make, Drop drop) {
    std::vector<Churned> alive(kAlive);
    int next = 0;
    for (auto _ : state) {
        Churned& p = alive[next];
        for (void* s : p.scripts) {
            drop(0, s);
        }
        for (void* r : p.responses) {
            drop(1, r);
        }
        for (void* b : p.blocks) {
            drop(2, b);
        }
        p = Churned{};
        for (int i = 0; i < kScripts; ++i) {
            p.scripts.push_back(make(0, 0));
        }
        for (int i = 0; i < kResponses; ++i) {
            p.responses.push_back(make(1, 0));
        }
        for (int i = 0; i < kBlocks; ++i) {
            p.blocks.push_back(make(2, kBlockSizes[i % 3]));
        }
        next = (next + 1) % kAlive;
    }
    for (Churned& p : alive) {
        for (void* s : p.scripts) {
            drop(0, s);
        }
        for (void* r : p.responses) {
            drop(1, r);
        }
        for (void* b : p.blocks) {
            drop(2, b);
        }
    }
}

void ChurnFrontEndPools(benchmark::State& state) {
    InitFEngMemoryPool(&gHeap);
    Churn(
        state,
        [](int kind, std::uint32_t size) -> void* {
            switch (kind) {
                case 0:
                    return new FEScript;
                case 1:
                    return new FEMessageResponse;
                default:
                    return ObjDataPool.Alloc(size);
            }
        },
        [](int kind, void* p) {
            switch (kind) {
                case 0:
                    delete static_cast<FEScript*>(p);
                    break;
                case 1:
                    delete static_cast<FEMessageResponse*>(p);
                    break;
                default:
                    ObjDataPool.Free(p);
                    break;
            }
        });
    CloseFEngMemoryPool();
}

std::size_t SizeOf(int kind, std::uint32_t size) {
    return kind == 0 ? sizeof(FEScript) : kind == 1 ? sizeof(FEMessageResponse) : size;
}

void ChurnGlibcMalloc(benchmark::State& state) {
    Churn(
        state, [](int kind, std::uint32_t size) { return __libc_malloc(SizeOf(kind, size)); },
        [](int, void* p) { __libc_free(p); });
}

void ChurnJemalloc(benchmark::State& state) {
    Churn(
        state, [](int kind, std::uint32_t size) { return mallocx(SizeOf(kind, size), 0); },
        [](int, void* p) { dallocx(p, 0); });
}

struct QuatPair {
    FEQuaternion a;
    FEQuaternion b;
    float t;
};

std::vector<QuatPair> QuatPairs() {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    const auto unit = [&] {
        FEQuaternion q{u(random), u(random), u(random), u(random)};
        const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        return FEQuaternion{q.x / n, q.y / n, q.z / n, q.w / n};
    };
    std::vector<QuatPair> pairs(4096);
    for (QuatPair& p : pairs) {
        p = {unit(), unit(), (u(random) + 1.0f) / 2.0f};
    }
    return pairs;
}

FEQuaternion KeyTrackSlerp(const QuatPair& p) {
    static const FEQuaternion identity;
    FEQuaternion out;
    FELerpQuaternion(p.a, p.b, p.t, &identity, &out);
    return out;
}

glm::quat GlmSlerp(const QuatPair& p) {
    const glm::quat a(p.a.w, p.a.x, p.a.y, p.a.z);
    glm::quat b(p.b.w, p.b.x, p.b.y, p.b.z);
    if (glm::dot(a, b) < 0.0f) {
        b = -b;  // the shorter arc, as the key tracks take it
    }
    return glm::slerp(a, b, p.t);
}

// The two slerps differ only by the front end's sine and arc cosine; more than this is a fault.
constexpr double kSlerpTolerance = 0.01;

void SlerpKeyTrack(benchmark::State& state) {
    const std::vector<QuatPair> pairs = QuatPairs();
    double difference = 0.0;
    for (const QuatPair& p : pairs) {
        const FEQuaternion ours = KeyTrackSlerp(p);
        const glm::quat theirs = GlmSlerp(p);
        for (const double d : {ours.x - theirs.x, ours.y - theirs.y, ours.z - theirs.z, ours.w - theirs.w}) {
            difference = std::max(difference, std::fabs(d));
        }
    }
    state.counters["max_difference_from_glm"] = difference;
    if (difference > kSlerpTolerance) {
        state.SkipWithError("the key track's slerp differs from glm::slerp");
        return;
    }
    for (auto _ : state) {
        for (const QuatPair& p : pairs) {
            benchmark::DoNotOptimize(KeyTrackSlerp(p));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pairs.size()));
}

void SlerpGlm(benchmark::State& state) {
    const std::vector<QuatPair> pairs = QuatPairs();
    for (auto _ : state) {
        for (const QuatPair& p : pairs) {
            benchmark::DoNotOptimize(GlmSlerp(p));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pairs.size()));
}

// The largest absolute error over a sweep, as counters, with the time of one sweep.
void TrigError(benchmark::State& state) {
    double sinError = 0.0;
    double acosError = 0.0;
    for (auto _ : state) {
        for (int i = -10000; i <= 10000; ++i) {
            const float x = static_cast<float>(i) * 3.14159265f / 10000.0f;
            sinError = std::max(sinError, std::fabs(static_cast<double>(FEngSin(x)) - std::sin(x)));
            const float c = static_cast<float>(i) / 10000.0f;
            acosError = std::max(acosError, std::fabs(static_cast<double>(FEngACos(c)) - std::acos(c)));
        }
    }
    state.counters["sin_max_error"] = sinError;
    state.counters["acos_max_error"] = acosError;
}

BENCHMARK(FrameRender)->Unit(benchmark::kMicrosecond);
BENCHMARK(DepthSortRadix)->Unit(benchmark::kMicrosecond);
BENCHMARK(DepthSortStable)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChurnFrontEndPools)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChurnGlibcMalloc)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChurnJemalloc)->Unit(benchmark::kMicrosecond);
BENCHMARK(SlerpKeyTrack)->Unit(benchmark::kMicrosecond);
BENCHMARK(SlerpGlm)->Unit(benchmark::kMicrosecond);
BENCHMARK(TrigError)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
