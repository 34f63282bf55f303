// The event runtime's heap and the audio services' class pools beside glibc malloc, each replaying the
// same trace. The audio runtime does not run in a game yet, so the trace is a seeded stand-in for one:
// long-lived category and bank blocks from the top of the heap (a few kilobytes, held for most of the
// run) among short-lived instance and request records from the bottom (48 to 400 bytes, up to 256
// live); the pools replay the emitters' create/destroy churn (up to 128 live). Compare the ratios
// BM_*_CAudioHeap / BM_*_GlibcMalloc and BM_*_Pool / BM_*_GlibcMalloc. Each side first replays its trace
// once with the block checks (bench/block_check.h).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "audio/runtime/brisel/audio_heap.h"
#include "audio/runtime/brisel/fixed_allocation.h"
#include "bench/block_check.h"

extern "C" void* __libc_malloc(std::size_t size);  // glibc's own, whatever the link put in front
extern "C" void __libc_free(void* block);

namespace {

struct Op {
    std::uint32_t mSlot;
    std::uint32_t mSize;  // 0: free the slot
    bool mFromTop;
};

std::vector<Op> MakeHeapTrace() {
    std::mt19937 random(0xA0D10073u);
    constexpr std::uint32_t kShort = 256;
    constexpr std::uint32_t kLong = 32;
    std::vector<bool> held(kShort + kLong, false);
    std::vector<Op> ops;
    for (int i = 0; i < 200000; ++i) {
        // One in fifty touches a long-lived block: a category or bank coming or going.
        const bool isLong = random() % 50 == 0;
        const std::uint32_t slot = isLong ? kShort + random() % kLong : random() % kShort;
        const std::uint32_t size = isLong ? 1024 + random() % 8192 : 48 + random() % 353;
        ops.push_back({slot, held[slot] ? 0u : size, isLong});
        held[slot] = !held[slot];
    }
    for (std::uint32_t slot = 0; slot < held.size(); ++slot) {
        if (held[slot]) {
            ops.push_back({slot, 0, false});
        }
    }
    return ops;
}

const std::vector<Op>& HeapTrace() {
    static const std::vector<Op> trace = MakeHeapTrace();
    return trace;
}

std::vector<Op> MakePoolTrace() {
    std::mt19937 random(0xA0D10074u);
    std::vector<bool> held(128, false);
    std::vector<Op> ops;
    for (int i = 0; i < 200000; ++i) {
        const std::uint32_t slot = random() % 128;
        ops.push_back({slot, held[slot] ? 0u : 1u, false});
        held[slot] = !held[slot];
    }
    for (std::uint32_t slot = 0; slot < 128; ++slot) {
        if (held[slot]) {
            ops.push_back({slot, 0, false});
        }
    }
    return ops;
}

const std::vector<Op>& PoolTrace() {
    static const std::vector<Op> trace = MakePoolTrace();
    return trace;
}

// An emitter-sized object in a pool of 128 a page, as the category emitters are.
struct Emitter : audio::FixedAllocation<Emitter, 128> {
    unsigned char mBytes[96];
};

template <class Alloc, class Free>
void Replay(benchmark::State& state, const std::vector<Op>& trace, std::size_t slots, std::size_t alignment,
            Alloc alloc, Free free) {
    // The pools' requests are all one size: the emitter's.
    const std::string error = bench_check::CheckTrace(
        trace, slots, alignment,
        [](const Op& op) { return bench_check::Request{op.mSlot, op.mSize == 1 ? sizeof(Emitter) : op.mSize}; },
        alloc, free);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<void*> held(slots, nullptr);
    for (auto _ : state) {
        for (const Op& op : trace) {
            if (op.mSize != 0) {
                held[op.mSlot] = alloc(op);
                benchmark::DoNotOptimize(held[op.mSlot]);
            } else {
                free(held[op.mSlot]);
            }
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * trace.size()));
}

void BM_RuntimeBlocks_CAudioHeap(benchmark::State& state) {
    audio::BriselRT::CAudioHeap heap;
    heap.InitOwned(0x100000);  // the runtime's system memory
    Replay(
        state, HeapTrace(), 288, 16, [&](const Op& op) { return heap.Alloc(op.mSize, op.mFromTop); },
        [&](void* block) { heap.Free(block); });
    state.counters["peak_bytes"] = heap.GetMaxAllocation();
}
BENCHMARK(BM_RuntimeBlocks_CAudioHeap);

void BM_RuntimeBlocks_GlibcMalloc(benchmark::State& state) {
    Replay(
        state, HeapTrace(), 288, alignof(std::max_align_t), [](const Op& op) { return __libc_malloc(op.mSize); },
        [](void* block) { __libc_free(block); });
}
BENCHMARK(BM_RuntimeBlocks_GlibcMalloc);

class GlibcPages final : public QV::Allocator::IAllocator {
public:
    void* Alloc(std::size_t size, const QV::TagValuePair*) override { return __libc_malloc(size); }
    void Free(void* block, std::size_t) override { __libc_free(block); }
    int AddRef() override { return 1; }
    int Release() override { return 0; }
};

void BM_Emitters_Pool(benchmark::State& state) {
    GlibcPages pages;
    Emitter::SetClassAllocator(&pages);
    Replay(
        state, PoolTrace(), 128, alignof(Emitter), [](const Op&) { return Emitter::operator new(sizeof(Emitter)); },
        [](void* block) { Emitter::operator delete(block); });
    Emitter::SetClassAllocator(nullptr);
}
BENCHMARK(BM_Emitters_Pool);

void BM_Emitters_GlibcMalloc(benchmark::State& state) {
    Replay(
        state, PoolTrace(), 128, alignof(std::max_align_t), [](const Op&) { return __libc_malloc(sizeof(Emitter)); },
        [](void* block) { __libc_free(block); });
}
BENCHMARK(BM_Emitters_GlibcMalloc);

}  // namespace

BENCHMARK_MAIN();
