/*
 * Checks the fixed-size block pool against an allocator that records what it has handed out, then
 * the module singleton. The pool takes its memory in Init, serves blocks until the count is used
 * up, and returns the memory in DeInit.
 */
#include "foundation/memory/pyra_block_alloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "effects/pyra_module.h"

namespace {

class MallocAllocator final : public QV::Allocator::ICoreAllocator {
public:
    void* Alloc(std::size_t size, const char*, unsigned int) override { return Take(size); }
    // std::aligned_alloc wants a size that is a multiple of the alignment, hence the rounding: 24
    // bytes at alignment 16 become 32.
    void* Alloc(std::size_t size, const char*, unsigned int, unsigned int align, unsigned int) override {
        return Take((size + align - 1) / align * align, align);
    }
    void Free(void* block, std::size_t) override {
        live.erase(block);
        std::free(block);
    }
    std::set<void*> live;
    // When set, each allocation returns null, which lets a test drive the failure path of Init.
    bool fail = false;

private:
    void* Take(std::size_t size, std::size_t align = alignof(std::max_align_t)) {
        if (fail) {
            return nullptr;
        }
        void* block = std::aligned_alloc(align, (size + align - 1) / align * align);
        live.insert(block);
        return block;
    }
};

TEST(PyraBlockAlloc, HandsOutEveryBlockOnceAndIgnoresForeignAddresses) {
    MallocAllocator allocator;
    cPyraBlockAlloc pool;
    ASSERT_TRUE(pool.Init(&allocator, 24, 40));
    std::set<void*> blocks;
    for (int i = 0; i < 40; ++i) {
        void* block = pool.Alloc();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
        EXPECT_TRUE(blocks.insert(block).second);
    }
    EXPECT_EQ(pool.Alloc(), nullptr);
    int local = 0;
    pool.DeAlloc(nullptr);
    pool.DeAlloc(&local);
    // This address lies within the pool's memory, so a range check alone would not reject it.
    pool.DeAlloc(static_cast<std::uint8_t*>(*blocks.begin()) + 1);  // not a block's start
    EXPECT_EQ(pool.UsedCount(), 40u);
    void* freed = *std::next(blocks.begin(), 7);
    pool.DeAlloc(freed);
    pool.DeAlloc(freed);  // twice: the second is ignored
    EXPECT_EQ(pool.UsedCount(), 39u);
    // Just one block is free at this point, so the pool has no other to give.
    EXPECT_EQ(pool.Alloc(), freed);
    pool.DeInit();
    EXPECT_TRUE(allocator.live.empty());
}

// Use is tracked in words of 32 blocks, so item 40 is in the second word and item 5 in the first.
// The failed 65th request does not move the starting word.
TEST(PyraBlockAlloc, SearchesOnFromTheWordOfTheLastSuccess) {
    MallocAllocator allocator;
    cPyraBlockAlloc pool;
    ASSERT_TRUE(pool.Init(&allocator, 24, 64));
    std::vector<void*> items;
    for (int i = 0; i < 64; ++i) {
        items.push_back(pool.Alloc());
    }
    EXPECT_EQ(pool.Alloc(), nullptr);  // the 65th
    pool.DeAlloc(items[5]);
    pool.DeAlloc(items[40]);
    EXPECT_EQ(pool.Alloc(), items[40]);  // the last success was in the second word
    EXPECT_EQ(pool.Alloc(), items[5]);
    pool.Flush();
    EXPECT_EQ(pool.UsedCount(), 0u);
    // Flush also resets the search to the first word, otherwise a block from the second would come
    // first.
    EXPECT_EQ(pool.Alloc(), items[0]);
}

// Alloc on a pool whose Init failed returns null, and a null allocator makes Init fail too.
TEST(PyraBlockAlloc, AFailedInitLeavesNoBlocks) {
    MallocAllocator allocator;
    allocator.fail = true;
    cPyraBlockAlloc pool;
    EXPECT_FALSE(pool.Init(&allocator, 16, 4));
    EXPECT_EQ(pool.Alloc(), nullptr);
    EXPECT_FALSE(pool.Init(nullptr, 16, 4));
}

// Constructing the module is enough to set mSingleton; no Init is needed.
TEST(PyraModule, IsTheSingletonThatCallersSwitchOff) {
    cPyraModule module;
    EXPECT_EQ(cPyraModule::mSingleton, &module);
    EXPECT_STREQ(module.GetpModuleName(), "PyraModule");
    module.SetDisabled(true);
    EXPECT_TRUE(cPyraModule::mSingleton->IsDisabled());
}

}  // namespace
