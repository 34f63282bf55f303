// The render framework's slot allocator against glibc malloc and jemalloc under create-and-destroy churn
// of model objects: 300 live slots of 256 bytes, a fixed-seed sequence of frees and allocations that
// keeps the table between half and fully used, replayed through all three in the same run, each first once
// with the block checks (bench/block_check.h).
#include <benchmark/benchmark.h>
#include <jemalloc/jemalloc.h>

#include <cstddef>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/block_check.h"
#include "render/framework/memory/slot_allocator.h"

extern "C" void* __libc_malloc(std::size_t size);  // glibc's own, whatever the link put in front
extern "C" void __libc_free(void* block);

namespace {

constexpr std::uint32_t kSlots = 300;
constexpr std::uint32_t kSlotSize = 256;
constexpr std::size_t kOps = 100000;

struct Op {
    std::uint32_t mIndex;
    bool mAlloc;
};

// Every operation names one of kSlots handles: allocate it when empty, free it when held.
const std::vector<Op>& Trace() {
    static const std::vector<Op> trace = [] {
        std::mt19937 random(0x51075107u);
        std::vector<bool> held(kSlots, false);
        std::vector<Op> ops;
        std::uint32_t live = 0;
        for (std::size_t i = 0; i < kOps; ++i) {
            const std::uint32_t index = random() % kSlots;
            const bool alloc = !held[index];
            if (!alloc && live <= kSlots / 2) {
                continue;
            }
            held[index] = alloc;
            live += alloc ? 1 : -1;
            ops.push_back({index, alloc});
        }
        return ops;
    }();
    return trace;
}

class LibcParent final : public QV::Allocator::ITaggedAllocator {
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

template <typename AllocFn, typename FreeFn>
void Replay(benchmark::State& state, std::size_t alignment, AllocFn alloc, FreeFn release) {
    const std::string error = bench_check::CheckTrace(
        Trace(), kSlots, alignment,
        [](const Op& op) { return bench_check::Request{op.mIndex, op.mAlloc ? std::size_t{kSlotSize} : 0}; },
        [&](const Op&) { return alloc(); }, release);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<void*> handles(kSlots, nullptr);
    for (auto _ : state) {
        for (const Op& op : Trace()) {
            if (op.mAlloc) {
                handles[op.mIndex] = alloc();
                benchmark::DoNotOptimize(handles[op.mIndex]);
            } else {
                release(handles[op.mIndex]);
                handles[op.mIndex] = nullptr;
            }
        }
        for (void*& h : handles) {
            if (h != nullptr) {
                release(h);
                h = nullptr;
            }
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Trace().size()));
}

void SlotAllocator(benchmark::State& state) {
    LibcParent parent;
    cSlotAllocator slots;
    slots.Init(kSlotSize, kSlots, nullptr, &parent, SFB_HEAPALLOC);
    Replay(
        state, 1, [&] { return slots.Alloc(kSlotSize, nullptr, 0); }, [&](void* p) { slots.Free(p, 0); });
}

void GlibcMalloc(benchmark::State& state) {
    Replay(
        state, alignof(std::max_align_t), [] { return __libc_malloc(kSlotSize); }, [](void* p) { __libc_free(p); });
}

void Jemalloc(benchmark::State& state) {
    Replay(
        state, alignof(std::max_align_t), [] { return mallocx(kSlotSize, 0); }, [](void* p) { dallocx(p, 0); });
}

BENCHMARK(SlotAllocator)->Unit(benchmark::kMicrosecond);
BENCHMARK(GlibcMalloc)->Unit(benchmark::kMicrosecond);
BENCHMARK(Jemalloc)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
