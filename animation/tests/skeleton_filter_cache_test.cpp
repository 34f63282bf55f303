/*
 * Tests a cache that maps a filter and skeleton pair to one of eight entries, and the bone filter
 * kept in those entries. Cache requests go through the fixture, which on a miss fills the entry
 * named by the returned handle, so that a later hit has something to copy back into the fixture's
 * members. Each cache test starts with an empty cache of its own, and the handles it expects
 * depend on the order of its requests.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "animation/qrt_runtime/skeleton_filter_cache.h"
#include "foundation/containers/default_allocator.h"

namespace {

using QV::QRT::SkeletonFilter;
using QV::QRT::SkeletonFilterCache;

class SkeletonFilterCacheTest : public ::testing::Test {
protected:
    // A request, and on a miss the entry filled as the frame construction fills it.
    bool Request(std::int32_t filter, std::int32_t skeleton, std::int32_t evaluated = 1) {
        SkeletonFilterCache::CacheParms_s parms;
        parms.pNumEvaluated = &mEvaluated;
        parms.pNumExtracted = &mExtracted;
        parms.pSkeletonFilter = &mFilter;
        // Differs from the handles expected below, so a check for handle 0 also proves that the
        // call wrote it.
        std::uint32_t handle = 99;
        const bool hit = mCache.CacheSkeletonFilter(filter, skeleton, 40, parms, handle);
        mHandle = handle;
        mFlags = parms.pFlags;
        if (!hit) {
            // What is stored here is what the next hit on the same pair returns; on a hit the
            // evaluated argument is ignored.
            SkeletonFilterCache::CacheEntry& e = *mCache.Entry(handle);
            e.m_NumEvaluated = evaluated;
            e.m_NumExtracted = evaluated + 1;
            e.m_Flags[3].m_bits = static_cast<std::uint8_t>(filter);
            e.m_SkeletonFilter.filter.Set(filter % 131);
        }
        return hit;
    }

    SkeletonFilterCache mCache{TOLV::Common::DefaultIAllocator::GetSingletonPtr()};
    std::int32_t mEvaluated = 0;
    std::int32_t mExtracted = 0;
    ChrCntl_AnimFrameSFRef mFilter;
    std::uint32_t mHandle = 0;
    QV::QRT::Flags8* mFlags = nullptr;
};

TEST_F(SkeletonFilterCacheTest, ARepeatHitsWithWhatTheMissStored) {
    ASSERT_TRUE(mCache.IsValid());
    EXPECT_EQ(SkeletonFilterCache::GetSingleton(), &mCache);
    EXPECT_FALSE(Request(5, 2, 17));
    EXPECT_EQ(mFlags, nullptr) << "a miss hands out no flags";
    const std::uint32_t first = mHandle;
    EXPECT_TRUE(Request(5, 2));
    EXPECT_EQ(mHandle, first);
    EXPECT_EQ(mEvaluated, 17);
    EXPECT_EQ(mExtracted, 18);
    EXPECT_EQ(mFlags, mCache.Entry(first)->m_Flags);
    EXPECT_EQ(mFlags[3].m_bits, 5);
    EXPECT_TRUE(mFilter.filter.Has(5)) << "the stored filter's words are copied out";
    EXPECT_EQ(mCache.NumRequests(), 2u);
    EXPECT_EQ(mCache.NumHits(), 1u);
    EXPECT_EQ(mCache.NumMisses(), 1u);
}

TEST_F(SkeletonFilterCacheTest, ANinthPairTakesTheEntryRequestedLongestAgo) {
    std::uint32_t handles[9] = {};
    // Filters start at 100 because a fresh entry matches the pair (0, 0), so even skeleton 0 has
    // to miss here.
    for (std::int32_t pair = 0; pair < 9; ++pair) {
        EXPECT_FALSE(Request(100 + pair, pair)) << pair;
        handles[pair] = mHandle;
    }
    for (std::int32_t pair = 0; pair < 8; ++pair) {
        EXPECT_EQ(handles[pair], static_cast<std::uint32_t>(pair)) << "free entries in order";
    }
    EXPECT_EQ(handles[8], handles[0]);
    // Pair 8 took entry 0, so pair 0 misses, and the oldest request left is pair 1 in entry 1.
    // Pair 8 keeps entry 0 and hits.
    EXPECT_FALSE(Request(100, 0)) << "the first pair was forgotten";
    EXPECT_EQ(mHandle, 1u) << "and replaces the one now requested longest ago";
    EXPECT_TRUE(Request(108, 8));
    EXPECT_EQ(mHandle, 0u);
}

// A fresh entry has evaluated nothing: the pair (0, 0) finds it, as a hit with no counts.
TEST_F(SkeletonFilterCacheTest, FilterAndSkeletonZeroMatchAFreshEntry) {
    EXPECT_TRUE(Request(0, 0));
    EXPECT_EQ(mEvaluated, 0);
    EXPECT_EQ(mHandle, 0u);
}

TEST(SkeletonFilter, DisconnectAllAndEquality) {
    // 33 bones need a second word: bone 32 is bit 0 of a[1], the one difference from b. The filter
    // works on the caller's array, so DisconnectAll clears a itself.
    std::uint32_t a[2] = {0xFFFFFFFFu, 0x1u};
    std::uint32_t b[2] = {0xFFFFFFFFu, 0x0u};
    SkeletonFilter left(a, 33);
    const SkeletonFilter right(b, 33);
    EXPECT_FALSE(left == right) << "equal first words, different second";
    left.DisconnectAll();
    EXPECT_EQ(a[0], 0u);
    EXPECT_EQ(a[1], 0u);
    std::uint32_t c[2] = {};
    EXPECT_TRUE(left == SkeletonFilter(c, 33));
    EXPECT_FALSE(left == SkeletonFilter(c, 32)) << "bone counts differ";
}

}  // namespace
