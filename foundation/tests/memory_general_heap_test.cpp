// The general heap: chunk sizes, fast bins, the fence, the two passes, options, the failure hook,
// cores, trimming, shutdown and aligned allocation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "foundation/memory/general_allocator.h"
#include "foundation/tests/memory_heap_check.h"
#include "platform/os/os_mutex.h"

namespace memory_general_heap_test {

using Heap = QV::Allocator::GeneralAllocator;
using Access = QV::Allocator::GeneralAllocatorTestAccess;
using Chunk = Heap::Chunk;

constexpr std::uint32_t kCoreSize = 0x40000;

const Chunk* ChunkOf(const void* block) {
    return reinterpret_cast<const Chunk*>(static_cast<const std::byte*>(block) - 8);
}

class GeneralHeap : public testing::Test {
protected:
    GeneralHeap() : mCore(mCores.Take(kCoreSize)), mHeap(mCore, kCoreSize) {
        mHeap.SetOption(Heap::kOptionEnableSystemAlloc, 0);
    }
    void ExpectSound() { EXPECT_EQ(Access::Check(mHeap), ""); }

    memory_test_support::ArenaCores mCores;
    void* mCore;
    Heap mHeap;
};

TEST_F(GeneralHeap, ChunkSizesFollowTheRequest) {
    struct Case {
        std::size_t request;
        std::uint32_t chunk;
    };
    for (const Case c : {Case{0, 16}, Case{12, 16}, Case{13, 24}, Case{20, 24}, Case{21, 32}, Case{100, 104}}) {
        void* block = mHeap.Malloc(c.request);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
        EXPECT_EQ(mHeap.GetBlockSize(block), c.chunk) << c.request;
        EXPECT_EQ(mHeap.GetUsableSize(block), c.chunk - 4) << c.request;
    }
    EXPECT_EQ(mHeap.GetUsableSize(nullptr), 0u);
    ExpectSound();
}

TEST_F(GeneralHeap, AFreedSmallChunkWaitsInItsFastBinAndIsReusedFirst) {
    void* a = mHeap.Malloc(16);  // 24-byte chunk
    void* guard = mHeap.Malloc(16);
    mHeap.Free(a);
    EXPECT_EQ(Access::FastBinHead(mHeap, 1), ChunkOf(a));
    EXPECT_EQ(Access::FastLimitWord(mHeap) & 1u, 1u);
    EXPECT_EQ(mHeap.GetUsableSize(a), 0u);  // no longer in use
    ExpectSound();
    EXPECT_EQ(mHeap.Malloc(13), a);
    EXPECT_EQ(Access::FastBinHead(mHeap, 1), nullptr);
    mHeap.Free(guard);
    ExpectSound();
}

TEST_F(GeneralHeap, HighRequestsComeFromTheEndAndTheFenceSitsInTheMiddleOfTheTop) {
    const Heap::CoreBlock* core = mHeap.FindCoreBlockForAddress(mCore);
    ASSERT_NE(core, nullptr);
    const auto* coreEnd = static_cast<const std::byte*>(mCore) + core->mnSize;
    void* high = mHeap.Malloc(100, Heap::kAllocFlagHigh);
    void* low = mHeap.Malloc(100);
    EXPECT_EQ(static_cast<const std::byte*>(high) - 8 + 104, coreEnd - 16);  // the chunk ends at the fenceposts
    EXPECT_EQ(ChunkOf(low), core->mpCore);
    const Chunk* top = Access::Top(mHeap);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(reinterpret_cast<const std::byte*>(top), static_cast<const std::byte*>(low) - 8 + 104);
    EXPECT_EQ(Access::Fence(mHeap), reinterpret_cast<const std::byte*>(top) + Access::Size(top) / 2);
    ExpectSound();
}

TEST_F(GeneralHeap, ARequestThatFailsOnItsSideOfTheFenceIsServedFromTheOtherSide) {
    // Fill the low half so that only the high half remains, then ask for low memory; and the reverse.
    const std::size_t half = mHeap.GetLargestFreeBlock(false) / 2;
    void* low = mHeap.Malloc(half - 64);
    ASSERT_NE(low, nullptr);
    // The remaining top is all above where the fence was; an ordinary request still gets its start.
    void* high = mHeap.Malloc(mHeap.GetLargestFreeBlock(false) * 3 / 4, Heap::kAllocFlagHigh);
    ASSERT_NE(high, nullptr);
    ExpectSound();
    // A high request larger than any free chunk above the fence but smaller than the low free space.
    mHeap.Free(low);
    void* again = mHeap.Malloc(half - 64, Heap::kAllocFlagHigh);
    EXPECT_NE(again, nullptr);
    ExpectSound();
}

// A large bin keeps ascending sizes; a chunk goes in front when it is not larger than the front chunk,
// else behind the last chunk not larger than it, whichever end the walk to that place starts from; the
// side lists follow the same order (the check walks them). Each chunk sits between guards, on the low or
// the high side of the top; the bin of 640 to 703 bytes is used.
TEST(GeneralHeapBins, ALargeBinKeepsItsOrderWhicheverEndItIsWalkedFrom) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> sizes;  // chunk sizes; the last one is freed after the others are binned
        const char* sides;                 // L: low memory, H: high memory
        std::vector<int> order;            // expected bin order, as indices into sizes
    };
    const Case cases[] = {
        {"equal to the front: in front", {656, 672, 656}, "LLL", {2, 0, 1}},
        {"smaller than the front: in front", {656, 672, 648}, "LLL", {2, 0, 1}},
        {"nearer the front: behind its equals", {640, 656, 656, 696, 656}, "LLLLL", {0, 1, 2, 4, 3}},
        {"nearer the back: behind its equals", {640, 688, 688, 696, 688}, "LLLLL", {0, 1, 2, 4, 3}},
        {"not smaller than the back: behind it", {640, 672, 672}, "LLL", {0, 1, 2}},
        {"both sides, walked from the back", {640, 688, 688, 696, 688}, "LHLHL", {0, 1, 2, 4, 3}},
        {"both sides, walked from the front", {640, 656, 656, 696, 656}, "HLHLH", {0, 1, 2, 4, 3}},
    };
    memory_test_support::ArenaCores cores;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Heap heap(cores.Take(kCoreSize), kCoreSize);
        heap.SetOption(Heap::kOptionEnableSystemAlloc, 0);
        std::vector<void*> blocks;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            const unsigned flags = c.sides[i] == 'H' ? unsigned{Heap::kAllocFlagHigh} : 0u;
            blocks.push_back(heap.Malloc(c.sizes[i] - 8, flags));
            ASSERT_EQ(heap.GetBlockSize(blocks.back()), c.sizes[i]);
            (void)heap.Malloc(100, flags);  // a guard, so that nothing merges
        }
        // Freed chunks wait in the unsorted list until a large request files them, in the order freed.
        for (std::size_t i = 0; i + 1 < blocks.size(); ++i)
            heap.Free(blocks[i]);
        (void)heap.Malloc(2000);
        heap.Free(blocks.back());
        (void)heap.Malloc(2000);
        std::vector<int> order;
        for (const Chunk* chunk : Access::BinChunks(heap, Access::BinIndex(640))) {
            const auto found = std::find(blocks.begin(), blocks.end(), reinterpret_cast<const std::byte*>(chunk) + 8);
            order.push_back(found == blocks.end() ? -1 : static_cast<int>(found - blocks.begin()));
        }
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(Access::Check(heap), "");
    }
}

TEST_F(GeneralHeap, FastBinsCanBeSwitchedOffAndLimited) {
    mHeap.SetOption(Heap::kOptionMaxFastBinRequestSize, 200);
    EXPECT_EQ(Access::FastLimitWord(mHeap), 88u);
    void* a = mHeap.Malloc(80);
    void* b = mHeap.Malloc(80);
    mHeap.Free(a);
    EXPECT_EQ(Access::FastBinHead(mHeap, 9), ChunkOf(a));
    mHeap.SetOption(Heap::kOptionMaxFastBinRequestSize, 0);  // empties the fast bins on the way
    EXPECT_EQ(Access::FastLimitWord(mHeap), 0u);
    EXPECT_EQ(Access::FastBinHead(mHeap, 9), nullptr);
    ExpectSound();
    mHeap.Free(b);  // merges at once: a, b and the top become one
    EXPECT_EQ(Access::Top(mHeap), ChunkOf(a));
    ExpectSound();
}

TEST_F(GeneralHeap, LargestFreeBlockSeesTheTopTheBinsAndOptionallyTheFastBins) {
    const std::size_t fresh = mHeap.GetLargestFreeBlock(false);
    EXPECT_EQ(fresh, Access::Size(Access::Top(mHeap)));
    void* big = mHeap.Malloc(fresh - 80);  // leaves a top of 72 bytes
    ASSERT_NE(big, nullptr);
    void* a = mHeap.Malloc(40);
    mHeap.Free(a);  // a fast chunk of 48 bytes; the top keeps 24
    EXPECT_EQ(mHeap.GetLargestFreeBlock(false), 48u);
    EXPECT_EQ(mHeap.GetLargestFreeBlock(true), 72u);  // merged back into the top
    ExpectSound();
}

// The hook sees the mutex fully released, may add a core, and asks for a retry.
struct GrowingHook {
    void* core;
    int calls = 0;
    bool lockFreeInHook = false;
    OSMutex* probe = nullptr;

    static bool Call(Heap* heap, std::size_t requested, std::size_t required, void* context) {
        auto* self = static_cast<GrowingHook*>(context);
        ++self->calls;
        EXPECT_EQ(required, requested + 64);
        std::thread other([heap, self] {
            // Another thread can use the heap while the hook runs.
            void* block = heap->Malloc(8);
            self->lockFreeInHook = true;
            heap->Free(block);
        });
        other.join();
        return heap->AddCore(self->core, 0x60000, false, false, nullptr, nullptr);
    }
};

TEST_F(GeneralHeap, TheFailureHookRunsUnlockedAndMayAddACore) {
    GrowingHook hook{mCores.Take(0x60000)};
    mHeap.SetMallocFailureFunction(&GrowingHook::Call, &hook);
    void* block = mHeap.Malloc(0x50000);  // more than the first core can give
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(hook.calls, 1);
    EXPECT_TRUE(hook.lockFreeInHook);
    EXPECT_EQ(mHeap.FindCoreBlockForAddress(block), hook.core);
    ExpectSound();
}

TEST_F(GeneralHeap, AHookThatAlwaysAsksForARetryIsCalled255Times) {
    int calls = 0;
    mHeap.SetMallocFailureFunction([](Heap*, std::size_t, std::size_t, void* c) { return ++*static_cast<int*>(c) > 0; },
                                   &calls);
    EXPECT_EQ(mHeap.Malloc(kCoreSize), nullptr);
    EXPECT_EQ(calls, 255);
    mHeap.SetOption(Heap::kOptionMaxMallocFailureCount, 3);
    calls = 0;
    EXPECT_EQ(mHeap.MallocAligned(kCoreSize, 64), nullptr);
    EXPECT_EQ(calls, 2);
    ExpectSound();
}

TEST_F(GeneralHeap, AlignedRequestsRoundTheirAlignmentAndOffset) {
    struct Case {
        std::size_t alignment, offset, expectedAlignment, expectedOffset;
    };
    for (const Case c : {Case{32, 4, 32, 8}, Case{32, 16, 32, 16}, Case{12, 0, 16, 0}, Case{256, 0, 256, 0},
                         Case{4096, 24, 4096, 24}, Case{64, 0, 64, 0}}) {
        for (unsigned flags : {0u, 1u}) {
            void* block = mHeap.MallocAligned(100, c.alignment, c.offset, flags);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ((reinterpret_cast<std::uintptr_t>(block) + c.expectedOffset) % c.expectedAlignment, 0u)
                << c.alignment << " " << c.offset << " flags " << flags;
            EXPECT_GE(mHeap.GetUsableSize(block), 100u);
            EXPECT_LE(mHeap.GetBlockSize(block), 112u + 16u);  // the tail went back
            ExpectSound();
        }
    }
}

TEST_F(GeneralHeap, PlacementSearchCarvesHighRequestsFromTheTopsEnd) {
    const auto* end = static_cast<const std::byte*>(mCore) + mHeap.FindCoreBlockForAddress(mCore)->mnSize - 16;
    void* block = mHeap.MallocAligned(200, 64, 0, Heap::kAllocFlagHigh | Heap::kAllocFlagPlacement);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
    EXPECT_GT(static_cast<const std::byte*>(block), end - 200 - 64 - 32);
    ExpectSound();
    // A freed high chunk is the high candidate of the next placed request.
    mHeap.Free(block);
    void* hole = mHeap.Malloc(1000, Heap::kAllocFlagHigh);
    void* pin = mHeap.Malloc(16, Heap::kAllocFlagHigh);
    mHeap.Free(hole);
    void* placed = mHeap.MallocAligned(200, 64, 0, Heap::kAllocFlagHigh | Heap::kAllocFlagPlacement);
    ASSERT_NE(placed, nullptr);
    EXPECT_GE(static_cast<const std::byte*>(placed), static_cast<const std::byte*>(hole));
    EXPECT_LT(static_cast<const std::byte*>(placed), static_cast<const std::byte*>(hole) + 1000);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(placed) % 64, 0u);
    mHeap.Free(pin);
    ExpectSound();
}

TEST_F(GeneralHeap, ReallocAndCallocKeepTheDataAndTheHeapSound) {
    auto* block = static_cast<unsigned char*>(mHeap.Malloc(40));
    for (int i = 0; i < 40; ++i)
        block[i] = static_cast<unsigned char>(i);
    void* fence = mHeap.Malloc(40);
    auto* moved = static_cast<unsigned char*>(mHeap.Realloc(block, 400));
    ASSERT_NE(moved, nullptr);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(moved[i], i);
    auto* grown = static_cast<unsigned char*>(mHeap.Realloc(moved, 4000));  // into the top
    EXPECT_EQ(grown, moved);
    EXPECT_EQ(mHeap.Realloc(grown, 100), grown);  // shrinks in place
    EXPECT_EQ(mHeap.GetBlockSize(grown), 104u);
    auto* zeroed = static_cast<unsigned char*>(mHeap.Calloc(10, 10));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(zeroed[i], 0);
    EXPECT_EQ(mHeap.Calloc(SIZE_MAX / 2, 4), nullptr);  // the product overflows
    mHeap.Free(fence);
    ExpectSound();
}

TEST_F(GeneralHeap, OversizedRequestsFailCleanly) {
    EXPECT_EQ(mHeap.Malloc(SIZE_MAX), nullptr);
    EXPECT_EQ(mHeap.MallocAligned(SIZE_MAX - 64, 64), nullptr);
    EXPECT_EQ(mHeap.MallocAligned(64, std::size_t{1} << 40), nullptr);
    ExpectSound();
}

// ---- cores ----------------------------------------------------------------------------------------

TEST(GeneralHeapCores, ACoreIsRoundedDownToPagesAndSmallCoresAreRefused) {
    memory_test_support::ArenaCores cores;
    Heap heap;
    heap.SetOption(Heap::kOptionEnableSystemAlloc, 0);
    EXPECT_FALSE(heap.AddCore(nullptr, 0, false, false, nullptr, nullptr));
    EXPECT_FALSE(heap.AddCore(cores.Take(64), 63, false, false, nullptr, nullptr));
    EXPECT_EQ(heap.Malloc(8), nullptr);  // no core: nothing to give
    void* core = cores.Take(5000);
    ASSERT_TRUE(heap.AddCore(core, 5000, false, false, nullptr, nullptr));
    EXPECT_EQ(heap.FindCoreBlockForAddress(core)->mnSize, 4096u);
    EXPECT_EQ(heap.FindCoreBlockForAddress(static_cast<std::byte*>(core) + 4095), core);
    EXPECT_EQ(heap.FindCoreBlockForAddress(static_cast<std::byte*>(core) + 4096), nullptr);
    // Memory outside the console region cannot be linked by 32-bit links.
    alignas(16) static std::byte outside[8192];
    EXPECT_FALSE(heap.AddCore(outside, sizeof outside, false, false, nullptr, nullptr));
    EXPECT_EQ(Access::Check(heap), "");
}

TEST(GeneralHeapCores, ASecondCoreBecomesTheTopAndTheOldTopAFreeChunk) {
    memory_test_support::ArenaCores cores;
    Heap heap(cores.Take(0x10000), 0x10000);
    heap.SetOption(Heap::kOptionEnableSystemAlloc, 0);
    void* block = heap.Malloc(100);
    const Chunk* oldTop = Access::Top(heap);
    void* second = cores.Take(0x10000);
    ASSERT_TRUE(heap.AddCore(second, 0x10000, false, false, nullptr, nullptr));
    EXPECT_EQ(Access::Top(heap), heap.FindCoreBlockForAddress(second)->mpCore);
    EXPECT_TRUE(Access::InUnsortedList(heap, oldTop));
    heap.Free(block);
    EXPECT_EQ(Access::Check(heap), "");
}

struct CoreReleases {
    int calls = 0;
    std::size_t bytes = 0;
    static std::size_t Release(Heap*, void*, std::size_t size, void* context) {
        auto* self = static_cast<CoreReleases*>(context);
        ++self->calls;
        self->bytes += size;
        return size;
    }
};

TEST(GeneralHeapCores, WhollyFreeCoresGoBackOnlyThroughTheirOwnersFreeFunction) {
    memory_test_support::ArenaCores cores;
    CoreReleases releases;
    Heap heap(cores.Take(0x10000), 0x10000, false);
    heap.SetOption(Heap::kOptionEnableSystemAlloc, 0);
    void* owned = cores.Take(0x20000);
    void* ownerless = cores.Take(0x20000);
    // Should-free without a free function: the owner supplied it, so it is never released.
    ASSERT_TRUE(heap.AddCore(ownerless, 0x20000, true, false, nullptr, nullptr));
    ASSERT_TRUE(heap.AddCore(owned, 0x20000, true, false, &CoreReleases::Release, &releases));
    EXPECT_EQ(heap.TrimCore(0), 0x20000u);  // the newest core, owned, is wholly free
    EXPECT_EQ(releases.calls, 1);
    EXPECT_EQ(heap.FindCoreBlockForAddress(owned), nullptr);
    EXPECT_NE(heap.FindCoreBlockForAddress(ownerless), nullptr);
    EXPECT_NE(Access::Top(heap), nullptr);  // a new top was chosen
    EXPECT_EQ(Access::Check(heap), "");
    // A large free at the end of a core triggers the trim itself.
    void* third = cores.Take(0x80000);
    ASSERT_TRUE(heap.AddCore(third, 0x80000, true, false, &CoreReleases::Release, &releases));
    void* big = heap.Malloc(0x70000);
    ASSERT_EQ(heap.FindCoreBlockForAddress(big), third);
    heap.Free(big);
    EXPECT_EQ(releases.calls, 2);
    EXPECT_EQ(heap.FindCoreBlockForAddress(ownerless), ownerless);
    EXPECT_EQ(Access::Check(heap), "");
    void* block = heap.Malloc(0x18000);  // still served, from the kept cores
    EXPECT_NE(block, nullptr);
    heap.Free(block);
    EXPECT_TRUE(heap.Shutdown());
    EXPECT_EQ(releases.calls, 2);  // the ownerless should-free core never reaches any release
}

TEST(GeneralHeapCores, ShutdownEmptiesTheCoreListAndReleasesOnlyWhatMayBeReleased) {
    memory_test_support::ArenaCores cores;
    CoreReleases releases;
    Heap heap(cores.Take(0x10000), 0x10000, false);
    heap.SetOption(Heap::kOptionEnableSystemAlloc, 0);
    ASSERT_TRUE(heap.AddCore(cores.Take(0x10000), 0x10000, false, false, &CoreReleases::Release, &releases));
    ASSERT_TRUE(heap.AddCore(cores.Take(0x10000), 0x10000, true, false, &CoreReleases::Release, &releases));
    void* block = heap.Malloc(100);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(heap.Shutdown());
    EXPECT_EQ(releases.calls, 1);
    EXPECT_EQ(heap.FindCoreBlockForAddress(block), nullptr);
    EXPECT_EQ(Access::Top(heap), nullptr);
    EXPECT_EQ(heap.Malloc(8), nullptr);
}

}  // namespace memory_general_heap_test
