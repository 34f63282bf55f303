// A long mixed trace through the general heap against a simple model: low, high and aligned requests,
// reallocation, frees in random order, a second core that comes and goes, and several threads at once.
// After every step the heap is walked with its own report interface and its lists are checked.
#include <gtest/gtest.h>

#include <barrier>
#include <cstring>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "foundation/memory/general_allocator.h"
#include "foundation/tests/memory_heap_check.h"

namespace memory_heap_trace_test {

using Heap = QV::Allocator::GeneralAllocator;
using Access = QV::Allocator::GeneralAllocatorTestAccess;

// What the model remembers of one live block: the size and offset as requested, and the byte its
// data is filled with. An alignment of 0 means none is checked, and only such blocks are
// reallocated.
struct Block {
    std::size_t size;
    std::size_t alignment;
    std::size_t offset;
    unsigned char fill;
};

// One owner's blocks and the steps it takes; the model is what the owner believes it holds.
class TraceOwner {
public:
    TraceOwner(Heap& heap, std::uint32_t seed) : mHeap(heap), mRandom(seed) {}

    void Step() {
        // Out of 100 draws 45 allocate, 7 reallocate and 48 free. An empty model forces an
        // allocation, because the other two steps need a block to pick.
        const unsigned choice = Pick(100);
        if (choice < 45 || mBlocks.empty()) {
            Allocate();
        } else if (choice < 52) {
            Reallocate();
        } else {
            FreeOne();
        }
    }

    void FreeAll() {
        while (!mBlocks.empty())
            FreeOne();
    }

    // The blocks are still the owner's: data intact, alignment kept, the heap agrees they are in use.
    void ExpectIntact() const {
        for (const auto& [address, block] : mBlocks) {
            const auto* bytes = static_cast<const unsigned char*>(address);
            ASSERT_GE(mHeap.GetUsableSize(address), block.size);
            ASSERT_EQ(mHeap.ValidateAddress(address, Heap::kValidateBlockStart), address);
            if (block.alignment != 0) {
                // The alignment is checked as at least 16, so a recorded 8 is tested as 16 and 64
                // stays 64. It applies to the address plus the offset, with the offset rounded up
                // to a multiple of 8: an offset of 13 counts as 16.
                std::size_t alignment = 16;
                while (alignment < block.alignment)
                    alignment <<= 1;
                const std::size_t offset = (block.offset + 7) / 8 * 8;
                ASSERT_EQ((reinterpret_cast<std::uintptr_t>(address) + offset) % alignment, 0u);
            }
            for (std::size_t i = 0; i < block.size; ++i) {
                ASSERT_EQ(bytes[i], block.fill) << "block overwritten at " << i;
            }
        }
    }

    [[nodiscard]] std::size_t Failures() const { return mFailures; }
    [[nodiscard]] std::size_t Live() const { return mBlocks.size(); }

private:
    // The distribution includes both ends, hence n - 1. n must not be 0, which would wrap to the
    // largest unsigned value.
    unsigned Pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(mRandom); }

    // The ranges are 0 to 71, 72 to 511, 512 to 8511 and 8192 to 68191 bytes. A size of 0 is a
    // legal draw, so requests for nothing are part of the trace.
    std::size_t PickSize() {
        const unsigned kind = Pick(100);
        if (kind < 60)
            return Pick(72);  // fast-bin sizes
        if (kind < 85)
            return 72 + Pick(440);  // small bins
        if (kind < 97)
            return 512 + Pick(8000);  // large bins
        return 8192 + Pick(60000);    // big blocks
    }

    void Allocate() {
        const std::size_t size = PickSize();
        unsigned flags = Pick(3) == 0 ? unsigned{Heap::kAllocFlagHigh} : 0u;
        if (Pick(10) == 0)
            flags |= Heap::kAllocFlagTopFirst;
        std::size_t alignment = 0;
        std::size_t offset = 0;
        void* address = nullptr;
        if (Pick(5) == 0) {
            alignment = std::size_t{8} << Pick(7);  // 8 to 512
            offset = Pick(3) == 0 ? Pick(40) : 0;
            if (Pick(6) == 0)
                flags |= Heap::kAllocFlagPlacement | (Pick(2) == 0 ? unsigned{Heap::kAllocFlagPreferLow} : 0u);
            if (Pick(8) == 0)
                flags |= Heap::kAllocFlagAlwaysAligned;
            address = mHeap.MallocAligned(size, alignment, offset, flags);
            // An aligned request for 8 without offset or the always-aligned flag is recorded like
            // a plain one. The check in ExpectIntact would otherwise demand 16, and Reallocate
            // would skip the block.
            if (alignment <= 8 && offset == 0 && (flags & Heap::kAllocFlagAlwaysAligned) == 0)
                alignment = 0;
        } else {
            address = mHeap.Malloc(size, flags);
        }
        Keep(address, Block{size, alignment, offset, static_cast<unsigned char>(Pick(256))});
    }

    void Keep(void* address, const Block& block) {
        if (address == nullptr) {
            ++mFailures;  // the heap is full; it must stay sound
            return;
        }
        // This catches a repeated address within one owner. A partial overlap, or one between two
        // owners, shows up later as a wrong fill byte in ExpectIntact.
        ASSERT_EQ(mBlocks.count(address), 0u) << "block handed out twice";
        std::memset(address, block.fill, block.size);
        mBlocks.emplace(address, block);
    }

    // Needs a non-empty model. The map is ordered by address, so the same random number picks a
    // block by its rank in memory, not by its age.
    std::map<void*, Block>::iterator PickBlock() {
        auto it = mBlocks.begin();
        std::advance(it, Pick(static_cast<unsigned>(mBlocks.size())));
        return it;
    }

    void Reallocate() {
        auto it = PickBlock();
        if (it->second.alignment != 0)
            return;  // reallocation keeps no alignment
        Block block = it->second;
        const std::size_t size = PickSize();
        void* moved = mHeap.Realloc(it->first, size);
        // The old block stays in the model, so a null result has to mean that it is still
        // allocated with its data untouched.
        if (moved == nullptr) {
            ++mFailures;
            return;
        }
        const std::size_t kept = std::min(size, block.size);
        for (std::size_t i = 0; i < kept; ++i) {
            ASSERT_EQ(static_cast<unsigned char*>(moved)[i], block.fill) << "realloc lost data";
        }
        // The old entry goes first because the heap may resize in place and return the same
        // address, which Keep would report as handed out twice.
        mBlocks.erase(it);
        block.size = size;
        Keep(moved, block);
    }

    void FreeOne() {
        auto it = PickBlock();
        // The data is overwritten before it is given back, so if another live block shares this
        // memory, its fill no longer matches.
        std::memset(it->first, 0xDD, it->second.size);
        mHeap.Free(it->first);
        mBlocks.erase(it);
    }

    Heap& mHeap;
    std::mt19937 mRandom;
    std::map<void*, Block> mBlocks;
    std::size_t mFailures = 0;
};

// A core release function that only counts its calls through the context. The memory stays with
// the arena, and returning the full size reports the whole core as released.
struct ReleasedCores {
    static std::size_t Release(Heap*, void*, std::size_t size, void* context) {
        ++*static_cast<int*>(context);
        return size;
    }
};

TEST(HeapTrace, ALongSingleThreadedTraceKeepsEveryBlockAndTheHeapSound) {
    memory_test_support::ArenaCores cores;
    constexpr std::uint32_t kCore = 0x100000;
    Heap heap(cores.Take(kCore), kCore);
    heap.SetOption(Heap::kOptionEnableSystemAlloc, 0);
    void* extra = cores.Take(kCore);
    int released = 0;
    TraceOwner owner(heap, 20261213);
    for (int step = 0; step < 6000; ++step) {
        owner.Step();
        if (step == 1500) {
            // The core is added only once. Any later trim may release it if it happens to be
            // wholly free, and it does not return after that.
            ASSERT_TRUE(heap.AddCore(extra, kCore, true, false, &ReleasedCores::Release, &released));
        }
        if (step == 3000) {
            heap.SetOption(Heap::kOptionMaxFastBinRequestSize, 200);
        }
        if (step == 4000) {
            heap.ClearCache();
        }
        if (step == 5000) {
            heap.SetOption(Heap::kOptionMaxFastBinRequestSize, 64);
        }
        if (step % 1000 == 999) {
            (void)heap.TrimCore(0);
        }
        const std::string errors = Access::Check(heap);
        ASSERT_EQ(errors, "") << "after step " << step;
        // The heap's structure is checked after every step, but comparing every byte of every live
        // block is costly and happens only every 50 steps.
        if (step % 50 == 0) {
            owner.ExpectIntact();
            // A failed ASSERT inside ExpectIntact leaves only that function, so the test has to
            // stop itself here.
            if (HasFatalFailure())
                return;
        }
    }
    owner.ExpectIntact();
    owner.FreeAll();
    // Freed blocks waiting in fast bins are not merged yet. They have to be, or the extra core
    // would not count as wholly free for the trim below.
    heap.ClearCache();
    ASSERT_EQ(Access::Check(heap), "");
    // Everything returned: the extra core is wholly free and goes back through its own function.
    EXPECT_EQ(heap.TrimCore(0), released == 0 ? kCore : 0u);
    // Exactly one release over the whole run, whether a trim during the trace or the last one
    // caused it.
    EXPECT_EQ(released, 1);
    EXPECT_EQ(Access::Check(heap), "");
    // The first core is one free piece again, less at most 256 bytes for the heap's own records.
    EXPECT_GT(heap.GetLargestFreeBlock(true), kCore - 256);
}

TEST(HeapTrace, SeveralThreadsShareOneHeapUnderItsMutex) {
    memory_test_support::ArenaCores cores;
    constexpr std::uint32_t kCore = 0x200000;
    Heap heap(cores.Take(kCore), kCore);
    heap.SetOption(Heap::kOptionEnableSystemAlloc, 0);
    constexpr int kThreads = 4;
    constexpr int kRounds = 800;
    constexpr int kStepsPerRound = 3;
    std::vector<TraceOwner> owners;
    owners.reserve(kThreads);
    for (int i = 0; i < kThreads; ++i)
        owners.emplace_back(heap, 1000u + static_cast<std::uint32_t>(i));
    std::string firstError;
    int badRound = -1;
    int round = 0;
    // After each round, while every thread waits, one thread walks the whole heap.
    std::barrier sync(kThreads, [&]() noexcept {
        // Only the first error is kept, since later ones may just follow from it. It is stored
        // instead of asserted, so all threads run their rounds to the end and none is left waiting
        // at the barrier.
        if (badRound < 0) {
            std::string errors = Access::Check(heap);
            if (!errors.empty()) {
                firstError = errors;
                badRound = round;
            }
        }
        ++round;
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop changes it while the threads run. Each
        // thread uses only its own owner, so the heap is the one thing they share during a round.
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                for (int s = 0; s < kStepsPerRound; ++s)
                    owners[t].Step();
                sync.arrive_and_wait();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(firstError, "") << "after round " << badRound;
    // Owners are checked and freed one after another. FreeOne scribbles over each block, so memory
    // shared by two owners also shows when the later one is checked.
    for (TraceOwner& owner : owners) {
        owner.ExpectIntact();
        owner.FreeAll();
    }
    heap.ClearCache();
    EXPECT_EQ(Access::Check(heap), "");
    EXPECT_GT(heap.GetLargestFreeBlock(true), kCore - 256);
}

}  // namespace memory_heap_trace_test
