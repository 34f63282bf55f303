#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <tuple>

#include "animation/qrt_runtime/frame_cache.h"
#include "animation/qrt_runtime/frame_util.h"
#include "animation/tests/frame_fixture.h"

namespace {

using FrameCacheTest = frame_test::FrameRuntime;

constexpr std::uintptr_t kData = 0x80001000u;

std::uint32_t OffsetIn(const QV::QRT::AnimFrameCache& cache, const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes - cache.RingStart());
}

TEST_F(FrameCacheTest, RepeatedKeysHitAndEveryKeyFieldCounts) {
    std::uint8_t* first = nullptr;
    EXPECT_FALSE(mCache->CacheFrame(7, kData, 3, 10, &first));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[0] | first[ChrCntl_PackedFrameBytes(10) - 1], 0);  // zero-filled
    first[0] = 0x5A;
    std::uint8_t* again = nullptr;
    EXPECT_TRUE(mCache->CacheFrame(7, kData, 3, 10, &again));
    EXPECT_EQ(again, first);
    EXPECT_EQ(mCache->NumRequests(), 2u);
    EXPECT_EQ(mCache->NumHits(), 1u);
    EXPECT_EQ(mCache->NumMisses(), 1u);

    // Differing only in channel count, motion, data, or frame above the 16 bits the hash sees.
    const std::tuple<std::uint32_t, std::uintptr_t, std::int32_t, std::int32_t> others[] = {
        {7, kData, 3, 11}, {8, kData, 3, 10}, {7, kData + 64, 3, 10}, {7, kData, 3 + 0x10000, 10}};
    for (const auto& [id1, id2, frame, bones] : others) {
        std::uint8_t* bytes = nullptr;
        EXPECT_FALSE(mCache->CacheFrame(id1, id2, frame, bones, &bytes));
        EXPECT_NE(bytes, first);
    }
    EXPECT_EQ(QV::QRT::AnimFrameCache::GetHashTableIndex({7, kData, 3, 10, {}}),
              QV::QRT::AnimFrameCache::GetHashTableIndex({7, kData, 3 + 0x10000, 10, {}}));
    EXPECT_EQ(mCache->NumActiveEntries(), 5u);

    std::uint8_t* bytes = nullptr;
    EXPECT_FALSE(mCache->CacheFrame(7, kData, 0, 131, &bytes));  // more channels than a frame has
    EXPECT_EQ(bytes, nullptr);
}

TEST_F(FrameCacheTest, FullFramesFillTheRingAndTheOldestIsOverwrittenFirst) {
    constexpr std::uint32_t kFull = 4488;
    ASSERT_EQ(ChrCntl_PackedFrameBytes(130), kFull);
    std::uint8_t* bytes = nullptr;
    for (std::int32_t f = 0; f < 14; ++f) {
        ASSERT_FALSE(mCache->CacheFrame(1, kData, f, 130, &bytes));
        EXPECT_EQ(OffsetIn(*mCache, bytes), kFull * static_cast<std::uint32_t>(f));
    }
    // The fifteenth does not fit behind the fourteenth: it wraps to 0 and evicts frame 0 alone.
    EXPECT_FALSE(mCache->CacheFrame(1, kData, 14, 130, &bytes));
    EXPECT_EQ(OffsetIn(*mCache, bytes), 0u);
    EXPECT_EQ(mCache->NumActiveEntries(), 14u);
    for (std::int32_t f = 1; f < 14; ++f) {
        EXPECT_TRUE(mCache->CacheFrame(1, kData, f, 130, &bytes)) << f;  // the last lap stays valid
    }
    EXPECT_FALSE(mCache->CacheFrame(1, kData, 0, 130, &bytes));  // frame 0 comes back in frame 1's place
    EXPECT_EQ(OffsetIn(*mCache, bytes), kFull);
    EXPECT_FALSE(mCache->CacheFrame(1, kData, 1, 130, &bytes));
    EXPECT_FALSE(mCache->CacheFrame(1, kData, 2, 130, &bytes));  // overwritten by frame 1; overwrites frame 3
    EXPECT_TRUE(mCache->CacheFrame(1, kData, 4, 130, &bytes));
}

TEST_F(FrameCacheTest, ClearCacheFreesEveryEntry) {
    std::uint8_t* bytes = nullptr;
    for (std::int32_t f = 0; f < 20; ++f) {
        static_cast<void>(mCache->CacheFrame(1, kData, f, 130, &bytes));
    }
    mCache->ClearCache();
    EXPECT_EQ(mCache->NumActiveEntries(), 0u);
    EXPECT_EQ(mCache->NumFreeEntries(), 256u);
    EXPECT_FALSE(mCache->CacheFrame(1, kData, 19, 130, &bytes));
    EXPECT_EQ(OffsetIn(*mCache, bytes), 0u);
    EXPECT_EQ(mCache->NumRequests(), 1u);
}

// Entries of mixed sizes over many laps: every hit still holds what was written on its miss, so no two
// live entries ever share bytes, and every entry lies inside the ring.
TEST_F(FrameCacheTest, MixedSizesNeverOverlapAcrossLaps) {
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int request = 0; request < 5000; ++request) {
        const auto frame = static_cast<std::int32_t>(next() % 60);
        const auto bones = static_cast<std::int32_t>(frame * 7 % 131);
        std::uint8_t* bytes = nullptr;
        const bool hit = mCache->CacheFrame(2, kData, frame, bones, &bytes);
        ASSERT_NE(bytes, nullptr);
        const std::uint32_t size = ChrCntl_PackedFrameBytes(bones);
        ASSERT_LE(OffsetIn(*mCache, bytes) + size, 65536u);
        const auto stamp = static_cast<std::uint8_t>(frame + 1);
        if (hit) {
            ASSERT_EQ(bytes[0], stamp) << "request " << request;
            ASSERT_EQ(bytes[size - 1], stamp) << "request " << request;
        } else {
            std::memset(bytes, stamp, size);
        }
    }
    EXPECT_GT(mCache->NumHits(), 0u);
    EXPECT_GT(mCache->NumMisses(), 100u);
}

}  // namespace
