// One frame of value-channel reads (64 skins of 128 bones and 300 prop matrices, each interpolated to a
// new render time) against the same blends written directly with glm. Also counts the allocations the
// value channels make during the timed frames, which must be none once the variables have buffers.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "foundation/memory/pyra_small_alloc.h"
#include "render/framework/scubi/rfw_types.h"
#include "render/framework/scubi/scubi.h"
#include "render/framework/scubi/scubi_module.h"

namespace {

// Both benchmarks blend 64 × 128 + 300 = 8492 matrices a frame, so their times compare directly; a
// change to one of these counts changes both sides.
constexpr int kSkins = 64;
constexpr int kBones = 128;
constexpr int kProps = 300;

// Counts allocations for the whole run. The shorter Alloc overloads both forward to the
// five-argument one, which alone increments the counter, so a request counts once whichever
// overload it enters by.
class MallocAllocator final : public QV::Allocator::ITaggedAllocator {
public:
    void* Alloc(std::size_t size, const char* name, unsigned int flags) override {
        return Alloc(size, name, flags, 16, 0);
    }
    void* Alloc(std::size_t size, const char*, unsigned int, unsigned int align, unsigned int) override {
        ++mAllocations;
        const std::size_t a = align < 16 ? 16 : align;
        // std::aligned_alloc wants a size that is a multiple of the alignment, so the size is
        // rounded up: 100 bytes at alignment 16 become 115 / 16 × 16 = 112.
        return std::aligned_alloc(a, (size + a - 1) / a * a);
    }
    void* Alloc(std::size_t size, const QV::TagValuePair*) override { return Alloc(size, nullptr, 0, 16, 0); }
    void Free(void* block, std::size_t) override { std::free(block); }
    // The allocator lives on the benchmark's stack, so the reference counts are constant and
    // Release deletes nothing.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    std::uint64_t mAllocations = 0;
};

cMatrix Pose(float seed) {
    cMatrix m;
    m.BuildRotate(cVector(seed, seed * 0.5f, seed * 0.25f));
    m.GetAxisW() = cVector(seed, -seed, seed * 2.0f, 1.0f);
    return m;
}

// The heap is installed before the first writer or reader is created, and as a local of this
// function it outlives the teardown at the end.
void ValueChannels(benchmark::State& state) {
    MallocAllocator heap;
    PyraSmallAlloc::SetPageAllocator(&heap);
    gScubiModule.PreInit(&heap);
    std::vector<cScubiWriter*> writers;
    std::vector<cScubiReader*> skins, props;
    static cSkinBones palette;
    for (int s = 0; s < kSkins; ++s) {
        const std::string node = "Skins/" + std::to_string(s);
        writers.push_back(
            SCUBI::WriterCreate(nullptr, node.c_str(), "BONESTACK", "cSkinBones", cTime{0}, sizeof(cSkinBones), 1, 1));
        skins.push_back(SCUBI::ReaderCreate(nullptr, node.c_str(), "BONESTACK", "cSkinBones", cTime{0}, 0));
        for (int frame = 0; frame < 2; ++frame) {
            palette.mCount = kBones;
            for (int b = 0; b < kBones; ++b) {
                palette.mBones[b] = Pose(static_cast<float>(s + b + frame));
            }
            // Each variable gets values at times 0 and 150, the ends of the range the timed loop
            // reads. The seeds of the two differ by one, so the blend has two different matrices
            // to work on.
            SCUBI::WriterUpdate(writers.back(), &palette, cTime{frame * 150});
        }
    }
    for (int p = 0; p < kProps; ++p) {
        const std::string node = "Props/" + std::to_string(p);
        writers.push_back(SCUBI::WriterCreate(nullptr, node.c_str(), "Locator", "cMatrix", cTime{0}, 0, 1, 0));
        props.push_back(SCUBI::ReaderCreate(nullptr, node.c_str(), "Locator", "cMatrix", cTime{0}, 0));
        for (int frame = 0; frame < 2; ++frame) {
            const cMatrix m = Pose(static_cast<float>(p + frame));
            SCUBI::WriterUpdate(writers.back(), &m, cTime{frame * 150});
        }
    }
    // Taken after both updates of every writer but before the first read, so an allocation made by
    // a reader's first blend counts against the run too.
    const std::uint64_t before = heap.mAllocations;
    int render = 0;
    cMatrix out;
    for (auto _ : state) {
        // Steps 1, 2, … 150 and then 150 % 150 + 1 = 1, so the time never reaches 0 or passes the
        // last update.
        render = render % 150 + 1;  // a new render time every frame, so every variable blends again
        for (cScubiReader* r : skins) {
            benchmark::DoNotOptimize(SCUBI::ReaderUpdateGetpIdata(r, cTime{render}));
        }
        for (cScubiReader* r : props) {
            SCUBI::ReaderUpdate(r, &out, cTime{render});
            benchmark::DoNotOptimize(out);
        }
    }
    state.counters["allocations"] = static_cast<double>(heap.mAllocations - before);
    if (heap.mAllocations != before) {
        state.SkipWithError("the value channels allocated during the frames");
    }
    // Teardown runs in the reverse of the setup: readers, then writers, then the module.
    for (cScubiReader* r : skins) {
        SCUBI::ReaderDestroy(r, cTime{0});
    }
    for (cScubiReader* r : props) {
        SCUBI::ReaderDestroy(r, cTime{0});
    }
    for (cScubiWriter* w : writers) {
        SCUBI::WriterDestroy(w, cTime{0});
    }
    gScubiModule.PostDeInit();
}

// The same blends over plain arrays: a × (1 − t) + b × t for every matrix, last column forced.
void Glm(benchmark::State& state) {
    const std::size_t count = kSkins * kBones + kProps;
    std::vector<glm::mat4> a(count), b(count), out(count);
    for (std::size_t i = 0; i < count; ++i) {
        a[i] = glm::mat4(static_cast<float>(i));
        b[i] = glm::mat4(static_cast<float>(i + 1));
    }
    int render = 0;
    for (auto _ : state) {
        render = render % 150 + 1;
        // Runs from 1/150 to 1. At render 75 it is 0.5, and the first three diagonal entries of
        // matrix i come out as i + 0.5.
        const float t = static_cast<float>(render) / 150.0f;
        for (std::size_t i = 0; i < count; ++i) {
            glm::mat4 m = a[i] * (1.0f - t) + b[i] * t;
            // glm indexes the column vector first, so this sets the fourth component of each
            // vector to 0, 0, 0, 1. Without it the blend would leave i + t in m[3][3], and the
            // matrix would not be affine.
            m[0][3] = m[1][3] = m[2][3] = 0.0f;
            m[3][3] = 1.0f;
            out[i] = m;
        }
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK(ValueChannels)->Unit(benchmark::kMicrosecond);
BENCHMARK(Glm)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
