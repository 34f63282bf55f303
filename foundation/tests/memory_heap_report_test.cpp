// Reports of the general heap: live walks, copied snapshots and the address check.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/memory/general_allocator.h"
#include "foundation/tests/memory_heap_check.h"

namespace memory_heap_report_test {

using Heap = QV::Allocator::GeneralAllocator;
using Access = QV::Allocator::GeneralAllocatorTestAccess;

class HeapReport : public testing::Test {
protected:
    HeapReport() : mHeap(mCores.Take(0x10000), 0x10000) { mHeap.SetOption(Heap::kOptionEnableSystemAlloc, 0); }

    // Internal blocks the heap holds for itself (snapshots it made); they are in use, so the mask needs 2.
    int InternalBlocks() {
        // A copied snapshot lives in a block of type Internal, which is in use as well, so both
        // bits are needed to see it.
        constexpr int kMask = Heap::kBlockTypeInternal | Heap::kBlockTypeAllocated;
        // The walk's own context goes into this buffer. Given no buffer, the heap takes an
        // internal block for it, and the count would then be one too high.
        alignas(16) std::byte buffer[256];
        void* report = mHeap.ReportBegin(nullptr, kMask, false, buffer, sizeof buffer);
        int count = 0;
        while (const Heap::BlockInfo* info = mHeap.ReportNext(report, kMask)) {
            count += (info->mBlockType == Heap::kBlockTypeInternal) ? 1 : 0;
        }
        mHeap.ReportEnd(report);
        return count;
    }

    // The order of these members matters: the cores exist before the heap that is built in them,
    // and they are destroyed after it.
    memory_test_support::ArenaCores mCores;
    Heap mHeap;
};

TEST_F(HeapReport, ALiveWalkOfAFreshHeapFindsOnlyTheTop) {
    alignas(16) std::byte buffer[256];
    void* report = mHeap.ReportBegin(nullptr, Heap::kBlockTypeFree, false, buffer, sizeof buffer);
    ASSERT_EQ(report, buffer);
    const Heap::BlockInfo* info = mHeap.ReportNext(report, Heap::kBlockTypeFree);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mpBlock, Access::Top(mHeap));
    // The chunk header takes 16 bytes, so the data starts 16 bytes into the block and is 16 bytes
    // smaller than it.
    EXPECT_EQ(info->mnDataSize, info->mnBlockSize - 16);
    EXPECT_EQ(info->mpData, reinterpret_cast<const std::byte*>(info->mpBlock) + 16);
    EXPECT_EQ(mHeap.ReportNext(report, Heap::kBlockTypeFree), nullptr);
    mHeap.ReportEnd(report);
}

TEST_F(HeapReport, EveryCoreStartsWithItsCoreRecord) {
    void* second = mCores.Take(0x10000);
    ASSERT_TRUE(mHeap.AddCore(second, 0x10000, false, false, nullptr, nullptr));
    void* a = mHeap.Malloc(100);
    // A high request is carved from the far end: b is listed last, after the free top of the
    // second core, while a follows the core record of the first.
    void* b = mHeap.Malloc(100, Heap::kAllocFlagHigh);
    std::vector<std::int8_t> types;
    void* report = mHeap.ReportBegin(nullptr, Heap::kBlockTypeAll, false, nullptr, 0);  // the heap's own block
    ASSERT_NE(report, nullptr);
    while (const Heap::BlockInfo* info = mHeap.ReportNext(report, Heap::kBlockTypeAll)) {
        types.push_back(info->mBlockType);
        if (info->mBlockType == Heap::kBlockTypeCore) {
            // A core record reports the size of the whole core, not of the record itself.
            EXPECT_EQ(info->mnBlockSize, 0x10000u);
        }
    }
    mHeap.ReportEnd(report);  // releases the context the heap took
    // Core 1 (its old top went to the free lists): a, the context block, the rest; core 2: the top, b.
    const std::vector<std::int8_t> expected{8, 2, 16, 4, 8, 4, 2};
    EXPECT_EQ(types, expected);
    EXPECT_EQ(InternalBlocks(), 0);
    mHeap.Free(a);
    mHeap.Free(b);
    EXPECT_EQ(Access::Check(mHeap), "");
}

TEST_F(HeapReport, ACopiedSnapshotListsAllocatedBlocksInAddressOrder) {
    std::vector<void*> blocks;
    for (int i = 0; i < 10; ++i)
        blocks.push_back(mHeap.Malloc(40 + 8 * i, i % 3 == 0 ? unsigned{Heap::kAllocFlagHigh} : 0u));
    mHeap.Free(blocks[4]);  // waits in a fast bin, is merged by the snapshot and not listed
    alignas(16) std::byte small[100];
    void* snapshot = mHeap.ReportBegin(nullptr, Heap::kBlockTypeAllocated, true, small, sizeof small);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_NE(snapshot, static_cast<void*>(small));  // too small: the heap made it
    EXPECT_EQ(InternalBlocks(), 1);
    std::vector<void*> listed;
    // The reading mask lets every type through, yet only allocated blocks come back: the mask
    // given when the snapshot was made already decided its contents. That also keeps the
    // snapshot's own internal block out of the list.
    while (const Heap::BlockInfo* info = mHeap.ReportNext(snapshot, Heap::kBlockTypeAll)) {
        EXPECT_EQ(info->mBlockType, Heap::kBlockTypeAllocated);
        listed.push_back(info->mpData);
    }
    std::vector<void*> expected = blocks;
    expected.erase(expected.begin() + 4);
    // Blocks 0, 3, 6 and 9 were high requests, so the order of the calls is not the order of the
    // addresses.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);  // high blocks too, beyond the top
    mHeap.ReportEnd(snapshot);
    EXPECT_EQ(InternalBlocks(), 0);
    EXPECT_EQ(Access::Check(mHeap), "");
}

TEST_F(HeapReport, ASnapshotInCallerMemoryCanBeReadAgainAfterReportEnd) {
    void* a = mHeap.Malloc(100);
    alignas(16) std::byte buffer[1024];
    void* snapshot = mHeap.TakeSnapshot(Heap::kBlockTypeAll, true, buffer, sizeof buffer);
    ASSERT_EQ(snapshot, buffer);
    EXPECT_EQ(mHeap.ReportBegin(snapshot, 0, false, nullptr, 0), snapshot);
    // Reads from the snapshot's current position to its end and does not rewind, so a second call
    // straight after finds nothing. ReportEnd is what moves the position back to the start.
    auto count = [&] {
        int n = 0;
        while (mHeap.ReportNext(snapshot, Heap::kBlockTypeAll) != nullptr)
            ++n;
        return n;
    };
    EXPECT_EQ(count(), 3);  // core, a, top
    EXPECT_EQ(count(), 0);
    mHeap.ReportEnd(snapshot);
    EXPECT_EQ(count(), 3);
    mHeap.FreeSnapshot(snapshot);  // caller memory: kept
    // FreeSnapshot does not rewind either: the position is still at the end, and only the
    // ReportEnd below makes the three entries readable again.
    EXPECT_EQ(count(), 0);
    mHeap.ReportEnd(snapshot);
    EXPECT_EQ(count(), 3);
    mHeap.Free(a);
}

// A foreign context must give null or no effect. The closing check shows that ReportEnd and
// FreeSnapshot left the heap's own structures sound when handed one.
TEST_F(HeapReport, AContextWithAWrongMagicIsRefusedEverywhere) {
    alignas(16) std::byte junk[256] = {};
    EXPECT_EQ(mHeap.ReportBegin(junk, Heap::kBlockTypeAll, false, nullptr, 0), nullptr);
    EXPECT_EQ(mHeap.ReportNext(junk, Heap::kBlockTypeAll), nullptr);
    EXPECT_EQ(mHeap.ReportNext(nullptr, Heap::kBlockTypeAll), nullptr);
    mHeap.ReportEnd(junk);
    mHeap.FreeSnapshot(junk);
    EXPECT_EQ(Access::Check(mHeap), "");
}

// Block-start mode accepts only the exact address of a block in use, any-address mode maps an
// inner address back to its block's start, and core-only mode returns the address itself if it
// lies in a core.
TEST_F(HeapReport, ValidateAddressFindsTheBlockByMode) {
    auto* block = static_cast<std::byte*>(mHeap.Malloc(100));
    auto* cached = static_cast<std::byte*>(mHeap.Malloc(16));
    void* guard = mHeap.Malloc(16);
    mHeap.Free(cached);  // in a fast bin
    struct Case {
        const void* address;
        int mode;
        const void* expected;
    };
    int outside = 0;
    // The next chunk begins at block + 96 although 100 bytes were requested, so the last four
    // requested bytes already lie in that chunk's header and are not attributed to this block.
    for (const Case c :
         {Case{block, Heap::kValidateBlockStart, block}, Case{block + 4, Heap::kValidateBlockStart, nullptr},
          Case{block + 4, Heap::kValidateAnyAddress, block}, Case{block + 95, Heap::kValidateAnyAddress, block},
          Case{block + 96, Heap::kValidateAnyAddress, nullptr},  // the next chunk's header
          Case{block + 4, Heap::kValidateCoreOnly, block + 4}, Case{cached, Heap::kValidateBlockStart, nullptr},
          Case{&outside, Heap::kValidateCoreOnly, nullptr}, Case{&outside, Heap::kValidateAnyAddress, nullptr}}) {
        EXPECT_EQ(mHeap.ValidateAddress(c.address, c.mode), c.expected);
    }
    mHeap.Free(block);
    EXPECT_EQ(mHeap.ValidateAddress(block, Heap::kValidateBlockStart), nullptr);
    mHeap.Free(guard);
}

}  // namespace memory_heap_report_test
