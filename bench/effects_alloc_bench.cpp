// The effects runtime's two allocators against glibc malloc and mimalloc, each replaying the same trace:
// the small-block allocator on the strings and small records of loading and dropping effects (sizes 1 to
// 252, up to 2,000 live), and the block pool on effect instances being created and destroyed (512
// items of 160 bytes). The trace comes from a fixed seed, so every run replays the same requests. Each side
// first replays it once with the block checks (bench/block_check.h).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <mimalloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/block_check.h"
#include "foundation/memory/pyra_block_alloc.h"
#include "foundation/memory/pyra_small_alloc.h"

namespace {

// glibc's own malloc and free. Linking mimalloc puts its functions in front of malloc and even of
// __libc_malloc, so these are looked up in the C library itself.
struct Glibc {
    void* (*malloc)(std::size_t) = nullptr;
    void (*free)(void*) = nullptr;
};

const Glibc& TheGlibc() {
    static const Glibc glibc = [] {
        Glibc g;
        if (void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD)) {
            g.malloc = reinterpret_cast<void* (*)(std::size_t)>(dlsym(libc, "malloc"));
            g.free = reinterpret_cast<void (*)(void*)>(dlsym(libc, "free"));
        }
        return g;
    }();
    return glibc;
}

// False, with the benchmark's error, when glibc's malloc cannot be told from mimalloc's.
bool HaveGlibc(benchmark::State& state) {
    const Glibc& glibc = TheGlibc();
    void* block = glibc.malloc != nullptr && glibc.free != nullptr ? glibc.malloc(64) : nullptr;
    const bool own = block != nullptr && !mi_is_in_heap_region(block);
    if (block != nullptr) {
        glibc.free(block);
    }
    if (!own) {
        state.SkipWithError("glibc's own malloc not found beside mimalloc");
    }
    return own;
}

struct Op {
    std::uint32_t mSlot;
    std::uint32_t mSize;  // 0: free the slot
};

std::vector<Op> MakeTrace(std::uint32_t slots, std::uint32_t maxSize, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<bool> held(slots, false);
    std::vector<Op> ops;
    for (int i = 0; i < 200000; ++i) {
        const std::uint32_t slot = random() % slots;
        // Mostly short names, now and then a record near the largest size.
        const std::uint32_t size = random() % 8 == 0 ? maxSize - random() % 32 : 1 + random() % 40;
        ops.push_back({slot, held[slot] ? 0u : size});
        held[slot] = !held[slot];
    }
    for (std::uint32_t slot = 0; slot < slots; ++slot) {
        if (held[slot]) {
            ops.push_back({slot, 0});
        }
    }
    return ops;
}

const std::vector<Op>& SmallTrace() {
    static const std::vector<Op> trace = MakeTrace(2000, 252, 0x9F1A0001u);
    return trace;
}

const std::vector<Op>& PoolTrace() {
    static const std::vector<Op> trace = MakeTrace(512, 160, 0x9F1A0002u);
    return trace;
}

class HeapPages final : public QV::Allocator::ICoreAllocator {
public:
    void* Alloc(std::size_t size, const char*, unsigned int) override { return std::aligned_alloc(16, size); }
    void* Alloc(std::size_t size, const char*, unsigned int, unsigned int align, unsigned int) override {
        return std::aligned_alloc(align < 16 ? 16 : align, (size + 15) & ~std::size_t{15});
    }
    void Free(void* block, std::size_t) override { std::free(block); }
};

template <class Alloc, class Free>
void Replay(benchmark::State& state, const std::vector<Op>& trace, std::uint32_t slots, std::size_t alignment,
            Alloc alloc, Free free) {
    const std::string error = bench_check::CheckTrace(
        trace, slots, alignment, [](const Op& op) { return bench_check::Request{op.mSlot, op.mSize}; },
        [&](const Op& op) { return alloc(op.mSize); }, free);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<void*> held(slots, nullptr);
    for (auto _ : state) {
        for (const Op& op : trace) {
            if (op.mSize != 0) {
                held[op.mSlot] = alloc(op.mSize);
                benchmark::DoNotOptimize(held[op.mSlot]);
            } else {
                free(held[op.mSlot]);
            }
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * trace.size()));
}

void BM_SmallBlocks_PyraSmallAlloc(benchmark::State& state) {
    static HeapPages pages;
    PyraSmallAlloc::Init(&pages, PyraSmallAlloc::kMainSize, PyraSmallAlloc::kGrowthSize);
    std::uint32_t mostPages = 0;  // the most pages held at once: growth pages stay while any block in them lives
    Replay(
        state, SmallTrace(), 2000, 1,
        [&](std::uint32_t size) {
            void* block = PyraSmallAlloc::Alloc(size);
            mostPages = std::max(mostPages, PyraSmallAlloc::PageCount());
            return block;
        },
        [](void* block) { PyraSmallAlloc::DeAlloc(block); });
    state.counters["pages"] = mostPages;
    PyraSmallAlloc::DeInit();
}
BENCHMARK(BM_SmallBlocks_PyraSmallAlloc);

void BM_SmallBlocks_GlibcMalloc(benchmark::State& state) {
    if (!HaveGlibc(state)) {
        return;
    }
    Replay(state, SmallTrace(), 2000, alignof(std::max_align_t),
           [](std::uint32_t size) { return TheGlibc().malloc(size); }, [](void* block) { TheGlibc().free(block); });
}
BENCHMARK(BM_SmallBlocks_GlibcMalloc);

void BM_SmallBlocks_Mimalloc(benchmark::State& state) {
    Replay(state, SmallTrace(), 2000, alignof(std::max_align_t), [](std::uint32_t size) { return mi_malloc(size); },
           [](void* block) { mi_free(block); });
}
BENCHMARK(BM_SmallBlocks_Mimalloc);

void BM_Instances_PyraBlockAlloc(benchmark::State& state) {
    HeapPages heap;
    cPyraBlockAlloc pool;
    pool.Init(&heap, 160, 512);
    Replay(state, PoolTrace(), 512, alignof(std::max_align_t), [&](std::uint32_t) { return pool.Alloc(); },
           [&](void* item) { pool.DeAlloc(item); });
}
BENCHMARK(BM_Instances_PyraBlockAlloc);

void BM_Instances_GlibcMalloc(benchmark::State& state) {
    if (!HaveGlibc(state)) {
        return;
    }
    Replay(state, PoolTrace(), 512, alignof(std::max_align_t), [](std::uint32_t) { return TheGlibc().malloc(160); },
           [](void* block) { TheGlibc().free(block); });
}
BENCHMARK(BM_Instances_GlibcMalloc);

void BM_Instances_Mimalloc(benchmark::State& state) {
    Replay(state, PoolTrace(), 512, alignof(std::max_align_t), [](std::uint32_t) { return mi_malloc(160); },
           [](void* block) { mi_free(block); });
}
BENCHMARK(BM_Instances_Mimalloc);

}  // namespace

BENCHMARK_MAIN();
