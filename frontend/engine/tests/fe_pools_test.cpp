/*
 * Checks the front-end pools on a counting test heap, reading live blocks by tag to see when a
 * pool asks for memory and when it gives it back. Elements come out as raw storage, so the tests
 * construct and destroy objects around Take and Give themselves. The fixture reports blocks still
 * live after the test body.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frontend/engine/feng/fe_multi_pool.h"
#include "frontend/engine/feng/fe_object_pool.h"
#include "frontend/engine/feng/fe_ring_buffer.h"
#include "frontend/engine/tests/fe_test_heap.h"

namespace {

struct Pooled : FEMinNode {
    int value = 7;
};

using FEPoolsTest = FEHeapTest;

TEST_F(FEPoolsTest, ObjectPoolGrowsByBlocksAndGivesEmptyBlocksBack) {
    ObjectPool<Pooled, 32> pool("PoolBlock");
    std::vector<Pooled*> taken;
    for (int i = 0; i < 33; ++i) {
        taken.push_back(::new (pool.Take()) Pooled);
    }
    EXPECT_EQ(pool.NumBlocks(), 2u);
    EXPECT_EQ(heap.LiveWithTag("PoolBlock"), 2);
    // Elements keep their addresses; the first 32 share one block.
    EXPECT_EQ(taken[1], taken[0] + 1);
    // Giving back elements 0 to 31 empties the first block. Element 32 sits alone in the second,
    // so one block stays live until it is returned too.
    for (int i = 0; i < 32; ++i) {
        taken[i]->~Pooled();
        pool.Give(taken[i]);
    }
    EXPECT_EQ(pool.NumBlocks(), 1u);
    EXPECT_EQ(heap.LiveWithTag("PoolBlock"), 1);
    Pooled stranger;
    pool.Give(&stranger);  // from no block: ignored
    taken[32]->~Pooled();
    pool.Give(taken[32]);
    EXPECT_EQ(pool.NumBlocks(), 0u);
}

TEST_F(FEPoolsTest, ObjectPoolReportsNoMemory) {
    ObjectPool<Pooled, 4> pool("PoolBlock");
    // An empty pool has to ask the heap for its first block, so refusing the next request reaches
    // Take at once.
    heap.refuseAfter = 0;
    EXPECT_EQ(pool.Take(), nullptr);
    heap.refuseAfter = -1;
}

TEST_F(FEPoolsTest, SlotPoolHandsOutConsecutiveSlotsAndReleasesEmptyBlocks) {
    FEMultiPool pool;
    EXPECT_EQ(pool.Alloc(0), nullptr);
    pool.Free(nullptr);
    auto* a = static_cast<std::uint8_t*>(pool.Alloc(68));
    auto* b = static_cast<std::uint8_t*>(pool.Alloc(68));
    // A size of 84 gets its own pool, which makes two pools beside the one for 68.
    auto* c = static_cast<std::uint8_t*>(pool.Alloc(84));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(b, a + 68);
    EXPECT_EQ(pool.GetPools().GetNumElements(), 2u);
    // A freed slot is the lowest clear bit, taken again first.
    pool.Free(a);
    EXPECT_EQ(pool.Alloc(68), a);
    std::vector<void*> more;
    // With a and b still held, these bring the 68-byte slots in use to 33.
    for (int i = 0; i < 31; ++i) {
        more.push_back(pool.Alloc(68));
    }
    EXPECT_EQ(heap.LiveWithTag("FESlotNode"), 6);  // 3 sizes' worth of nodes and their data: 2 + 2 + 2
    for (void* p : more) {
        pool.Free(p);
    }
    pool.Free(a);
    pool.Free(b);
    pool.Free(c);
    EXPECT_EQ(pool.GetPools().GetNumElements(), 0u);
    EXPECT_TRUE(heap.live.empty());
}

TEST_F(FEPoolsTest, RingBufferWrapsAndRefusesWhenFull) {
    RingBufferAlloc<std::uint16_t> ring;
    ASSERT_TRUE(ring.Init(3));
    EXPECT_EQ(ring.mDataSize, 4);
    void* first = ring.Alloc();
    EXPECT_NE(ring.Alloc(), nullptr);
    EXPECT_NE(ring.Alloc(), nullptr);
    EXPECT_EQ(ring.Alloc(), nullptr);
    // Three elements fill the ring although mDataSize is 4. Removing one makes room for one Alloc,
    // which reuses the first address and brings the count back to 3.
    ring.BaseDelete();
    EXPECT_EQ(ring.Alloc(), first);
    EXPECT_EQ(ring.GetNumElements(), 3);
    ring.DeInit();
}

TEST_F(FEPoolsTest, FreeOfNullMakesNoCall) {
    FEngFree(nullptr);
    EXPECT_EQ(heap.frees, 0);
    // TearDown closes the pool again, so a repeated close has to be tolerated.
    CloseFEngMemoryPool();
    EXPECT_EQ(FEngMallocImpl(8, "none", __FILE__, __LINE__), nullptr);
}

}  // namespace
