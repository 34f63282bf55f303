// The heap's placement is part of its behaviour: a fixed mixed trace (low, high, aligned and top-first
// requests, reallocation, a second core, fast-bin option changes, cache clears and trims, and a heap run
// close to full so that second passes and failures happen) must hand out exactly the addresses recorded
// in the golden file. A faster search that picks another chunk shows up here at the first step it differs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "foundation/memory/general_allocator.h"
#include "foundation/tests/memory_heap_check.h"
#include "tests/support/golden.h"

namespace memory_heap_placement_test {

using Heap = QV::Allocator::GeneralAllocator;
using Access = QV::Allocator::GeneralAllocatorTestAccess;

constexpr std::uint32_t kPlacementCore = 0x60000;

// Raw engine output only: the distributions of the standard library differ between implementations.
class PlacementTrace {
public:
    PlacementTrace(Heap& heap, const std::byte* origin) : mHeap(heap), mOrigin(origin) {}

    void Step() {
        const std::uint32_t choice = Pick(100);
        if (choice < 50 || mLive.empty()) {
            Allocate();
        } else if (choice < 56) {
            Reallocate();
        } else {
            const std::uint32_t index = Pick(static_cast<std::uint32_t>(mLive.size()));
            mHeap.Free(mLive[index]);
            mLive[index] = mLive.back();
            mLive.pop_back();
        }
    }

    void FreeAll() {
        for (void* block : mLive)
            mHeap.Free(block);
        mLive.clear();
    }

    [[nodiscard]] const std::string& Record() const { return mRecord; }

private:
    std::uint32_t Pick(std::uint32_t n) { return static_cast<std::uint32_t>(mRandom() % n); }

    std::uint32_t PickSize() {
        const std::uint32_t kind = Pick(100);
        if (kind < 55)
            return Pick(80);
        if (kind < 80)
            return 80 + Pick(432);
        if (kind < 96)
            return 512 + Pick(7680);
        return 8192 + Pick(40000);
    }

    void Allocate() {
        const std::uint32_t size = PickSize();
        unsigned flags = Pick(4) == 0 ? unsigned{Heap::kAllocFlagHigh} : 0u;
        if (Pick(20) == 0)
            flags |= Heap::kAllocFlagTopFirst;
        void* block = nullptr;
        if (Pick(8) == 0) {
            const std::uint32_t alignment = 8u << Pick(6);
            const std::uint32_t offset = Pick(4) == 0 ? Pick(24) : 0;
            if (Pick(4) == 0)
                flags |= Heap::kAllocFlagPlacement | (Pick(2) == 0 ? unsigned{Heap::kAllocFlagPreferLow} : 0u);
            block = mHeap.MallocAligned(size, alignment, offset, flags);
        } else {
            block = mHeap.Malloc(size, flags);
        }
        Note('a', block);
        if (block != nullptr)
            mLive.push_back(block);
    }

    void Reallocate() {
        const std::uint32_t index = Pick(static_cast<std::uint32_t>(mLive.size()));
        void* moved = mHeap.Realloc(mLive[index], PickSize());
        Note('r', moved);
        if (moved != nullptr)
            mLive[index] = moved;
    }

    // One line per request: its kind and the block's offset from the first core, or - for none.
    void Note(char kind, const void* block) {
        char line[32];
        if (block == nullptr) {
            std::snprintf(line, sizeof line, "%c -\n", kind);
        } else {
            const long long offset = static_cast<const std::byte*>(block) - mOrigin;
            std::snprintf(line, sizeof line, "%c %llx\n", kind, offset);
        }
        mRecord += line;
    }

    Heap& mHeap;
    const std::byte* mOrigin;
    std::mt19937 mRandom{0x91ACE};
    std::vector<void*> mLive;
    std::string mRecord;
};

std::size_t KeepCore(Heap*, void*, std::size_t size, void*) {
    return size;
}

TEST(HeapPlacement, AMixedTraceGetsTheRecordedAddresses) {
    memory_test_support::ArenaCores cores;
    auto* first = static_cast<std::byte*>(cores.Take(kPlacementCore));
    void* second = cores.Take(kPlacementCore);
    Heap heap(first, kPlacementCore);
    heap.SetOption(Heap::kOptionEnableSystemAlloc, 0);
    PlacementTrace trace(heap, first);
    for (int step = 0; step < 9000; ++step) {
        trace.Step();
        switch (step) {
            case 2500:
                ASSERT_TRUE(heap.AddCore(second, kPlacementCore, true, false, &KeepCore, nullptr));
                break;
            case 4000:
                heap.SetOption(Heap::kOptionMaxFastBinRequestSize, 200);
                break;
            case 5000:
                heap.ClearCache();
                break;
            case 6000:
                heap.SetOption(Heap::kOptionMaxFastBinRequestSize, 64);
                break;
            case 7000:
                (void)heap.GetLargestFreeBlock(true);
                break;
            default:
                break;
        }
        if (step % 1500 == 1499)
            (void)heap.TrimCore(0);
    }
    ASSERT_EQ(Access::Check(heap), "");
    trace.FreeAll();
    EXPECT_TRUE(golden::Matches("foundation/tests/golden/heap_placement_trace.txt", trace.Record()));
}

}  // namespace memory_heap_placement_test
