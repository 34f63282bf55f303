// The general heap against glibc malloc/free: one game-like allocation trace (many small blocks, some
// large, high and aligned requests, frees out of order) is recorded once from a fixed seed and replayed
// through both in the same run. Prints time per operation and peak footprint of each, and the ratios, and
// checks that the general heap hands out the same addresses for the trace as the reference heap did. The
// ratio comes from paired rounds, each replaying the trace through both heaps back to back in alternating
// order and timed in thread CPU time, so that load from other programs on the machine falls on both sides.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <random>
#include <string_view>
#include <vector>

#include "foundation/memory/general_allocator.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_arena.h"

namespace {

using Heap = QV::Allocator::GeneralAllocator;

struct Op {
    std::uint32_t slot;       // which live block
    std::uint32_t size;       // 0 for a free
    std::uint16_t alignment;  // 0: none
    bool high;
};

constexpr std::size_t kOps = 400000;
constexpr std::size_t kTargetLive = 12000;
constexpr std::uint32_t kCoreSize = 48u << 20;

// The recorded trace: grows to a working set, then churns with frees in random order, then drains.
const std::vector<Op>& Trace() {
    static const std::vector<Op> trace = [] {
        std::mt19937 random(0x5eed2026);
        auto pick = [&](std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random); };
        std::vector<Op> ops;
        std::vector<std::uint32_t> live;
        std::vector<std::uint32_t> freeSlots;
        std::uint32_t slots = 0;
        while (ops.size() < kOps) {
            const bool allocate = live.size() < kTargetLive / 4 || (live.size() < kTargetLive * 2 && pick(100) < 52);
            if (allocate) {
                const std::uint32_t kind = pick(100);
                std::uint32_t size;
                if (kind < 62)
                    size = 8 + pick(56);  // names, nodes, small strings
                else if (kind < 88)
                    size = 64 + pick(448);  // objects
                else if (kind < 98)
                    size = 512 + pick(7680);  // arrays and buffers
                else
                    size = 8192 + pick(120000);  // textures, stream data
                const std::uint16_t alignment = pick(100) < 6 ? static_cast<std::uint16_t>(16u << pick(5)) : 0;
                std::uint32_t slot;
                if (!freeSlots.empty()) {
                    slot = freeSlots.back();
                    freeSlots.pop_back();
                } else {
                    slot = slots++;
                }
                ops.push_back(Op{slot, size, alignment, pick(100) < 20});
                live.push_back(slot);
            } else {
                const std::size_t index = pick(static_cast<std::uint32_t>(live.size()));
                ops.push_back(Op{live[index], 0, 0, false});
                freeSlots.push_back(live[index]);
                live[index] = live.back();
                live.pop_back();
            }
        }
        std::shuffle(live.begin(), live.end(), random);
        for (std::uint32_t slot : live)
            ops.push_back(Op{slot, 0, 0, false});
        return ops;
    }();
    return trace;
}

std::size_t SlotCount() {
    std::uint32_t most = 0;
    for (const Op& op : Trace())
        most = std::max(most, op.slot + 1);
    return most;
}

Heap& BenchHeap() {
    static Heap* const heap = [] {
        void* core = OSAllocFromMEM2ArenaLo(kCoreSize, 32);
        if (core == nullptr) {
            std::fprintf(stderr, "heap_bench: no room in MEM2 for the core\n");
            std::abort();
        }
        auto* made = new Heap(core, kCoreSize);
        made->SetOption(Heap::kOptionEnableSystemAlloc, 0);
        return made;
    }();
    return *heap;
}

// Bytes of the core outside its largest free chunk (the top, the untouched middle between the low and
// the high blocks): the span the heap has reached.
std::size_t HeapFootprint(Heap& heap) {
    std::size_t top = 0;
    alignas(16) std::byte buffer[256];
    void* report = heap.ReportBegin(nullptr, Heap::kBlockTypeCore | Heap::kBlockTypeFree, false, buffer, sizeof buffer);
    std::size_t coreSize = 0;
    while (const Heap::BlockInfo* info = heap.ReportNext(report, Heap::kBlockTypeCore | Heap::kBlockTypeFree)) {
        if (info->mBlockType == Heap::kBlockTypeCore) {
            coreSize = info->mnBlockSize;
        } else {
            top = std::max<std::size_t>(top, info->mnBlockSize);  // the top is the largest gap
        }
    }
    heap.ReportEnd(report);
    return coreSize - top;
}

std::size_t GlibcFootprint() {
    const struct mallinfo2 info = mallinfo2();
    return info.arena + info.hblkhd;
}

// Footprints are sampled every this many operations (a heap walk is too slow for every one).
constexpr std::size_t kSampleEvery = 500;

template <typename Alloc, typename Free, typename Sample>
void Replay(std::vector<void*>& blocks, Alloc&& alloc, Free&& free, Sample&& sample) {
    std::size_t count = 0;
    for (const Op& op : Trace()) {
        if (op.size != 0) {
            void* block = alloc(op);
            if (block == nullptr) {
                std::fprintf(stderr, "heap_bench: allocation of %u bytes failed\n", op.size);
                std::abort();
            }
            static_cast<unsigned char*>(block)[0] = 1;  // touch it, as a user would
            blocks[op.slot] = block;
        } else {
            free(blocks[op.slot]);
        }
        if (++count % kSampleEvery == 0) {
            sample();
        }
    }
}

void* HeapAlloc(const Op& op) {
    const unsigned flags = op.high ? unsigned{Heap::kAllocFlagHigh} : 0u;
    return op.alignment != 0 ? BenchHeap().MallocAligned(op.size, op.alignment, 0, flags)
                             : BenchHeap().Malloc(op.size, flags);
}

void* GlibcAlloc(const Op& op) {
    if (op.alignment == 0)
        return std::malloc(op.size);
    void* block = nullptr;
    return posix_memalign(&block, op.alignment, op.size) == 0 ? block : nullptr;
}

std::size_t gHeapPeak = 0;
std::size_t gGlibcPeak = 0;

// FNV-1a over the offsets from the console region of every block of the first replay on a fresh heap.
// The placement rules fix these addresses: a faster heap must give the same hash as the reference.
constexpr std::uint64_t kReferenceAddressHash = 0x8488D5CB1C0ADFF2ull;
std::uint64_t gAddressHash = 0xCBF29CE484222325ull;

void HashAddress(const void* block) {
    auto offset = static_cast<std::uint32_t>(static_cast<const std::byte*>(block) - Host::AddressSpace::Base());
    for (int i = 0; i < 4; ++i) {
        gAddressHash = (gAddressHash ^ (offset & 0xFFu)) * 0x100000001B3ull;
        offset >>= 8;
    }
}

void MeasurePeaks() {
    std::vector<void*> blocks(SlotCount());
    Heap& heap = BenchHeap();
    heap.ClearCache();
    Replay(
        blocks,
        [](const Op& op) {
            void* block = HeapAlloc(op);
            HashAddress(block);
            return block;
        },
        [&](void* b) { heap.Free(b); }, [&] { gHeapPeak = std::max(gHeapPeak, HeapFootprint(heap)); });
    malloc_trim(0);
    const std::size_t before = GlibcFootprint();
    Replay(
        blocks, GlibcAlloc, [](void* b) { std::free(b); },
        [&] {
            const std::size_t now = GlibcFootprint();
            gGlibcPeak = std::max(gGlibcPeak, now > before ? now - before : 0);
        });
}

void BM_GeneralHeap(benchmark::State& state) {
    std::vector<void*> blocks(SlotCount());
    Heap& heap = BenchHeap();
    for (auto _ : state) {
        Replay(
            blocks, HeapAlloc, [&](void* b) { heap.Free(b); }, [] {});
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Trace().size()));
    state.counters["peak_bytes"] = static_cast<double>(gHeapPeak);
}

void BM_GlibcMalloc(benchmark::State& state) {
    std::vector<void*> blocks(SlotCount());
    for (auto _ : state) {
        Replay(
            blocks, GlibcAlloc, [](void* b) { std::free(b); }, [] {});
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Trace().size()));
    state.counters["peak_bytes"] = static_cast<double>(gGlibcPeak);
}

// Medians of five runs each.
BENCHMARK(BM_GeneralHeap)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GlibcMalloc)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int gPairedRounds = 15;  // --paired_rounds=N

// Time per operation of each heap and their ratio, as medians over the paired rounds.
void ReportPairedRounds() {
    std::vector<void*> blocks(SlotCount());
    Heap& heap = BenchHeap();
    auto timeHeap = [&] {
        const double start = ThreadCpuSeconds();
        Replay(
            blocks, HeapAlloc, [&](void* b) { heap.Free(b); }, [] {});
        return ThreadCpuSeconds() - start;
    };
    auto timeGlibc = [&] {
        const double start = ThreadCpuSeconds();
        Replay(
            blocks, GlibcAlloc, [](void* b) { std::free(b); }, [] {});
        return ThreadCpuSeconds() - start;
    };
    std::vector<double> heapTimes;
    std::vector<double> glibcTimes;
    std::vector<double> ratios;
    for (int round = 0; round < gPairedRounds; ++round) {
        double heapTime = 0;
        double glibcTime = 0;
        if (round % 2 == 0) {
            heapTime = timeHeap();
            glibcTime = timeGlibc();
        } else {
            glibcTime = timeGlibc();
            heapTime = timeHeap();
        }
        heapTimes.push_back(heapTime);
        glibcTimes.push_back(glibcTime);
        ratios.push_back(heapTime / glibcTime);
    }
    const double perOp = 1e9 / static_cast<double>(Trace().size());
    const double heapNs = Median(heapTimes) * perOp;
    const double glibcNs = Median(glibcTimes) * perOp;
    std::printf("\ntrace: %zu operations; medians of %d paired rounds in thread CPU time\n", Trace().size(),
                gPairedRounds);
    std::printf("general heap : %8.1f ns/op, peak footprint %10zu bytes, address hash %016llx (%s)\n", heapNs,
                gHeapPeak, static_cast<unsigned long long>(gAddressHash),
                gAddressHash == kReferenceAddressHash ? "the reference addresses" : "ADDRESSES DIFFER");
    std::printf("glibc malloc : %8.1f ns/op, peak footprint %10zu bytes\n", glibcNs, gGlibcPeak);
    std::sort(ratios.begin(), ratios.end());
    std::printf("ratio (general heap / glibc): time %.2f (rounds from %.2f to %.2f), footprint %.3f\n", Median(ratios),
                ratios.front(), ratios.back(), static_cast<double>(gHeapPeak) / static_cast<double>(gGlibcPeak));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    constexpr std::string_view kRoundsFlag = "--paired_rounds=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.substr(0, kRoundsFlag.size()) == kRoundsFlag) {
            gPairedRounds = std::max(1, std::atoi(argv[i] + kRoundsFlag.size()));
        }
    }
    (void)Trace();
    MeasurePeaks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ReportPairedRounds();
    return gAddressHash == kReferenceAddressHash ? 0 : 1;
}
