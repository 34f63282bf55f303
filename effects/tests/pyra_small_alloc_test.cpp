#include "foundation/memory/pyra_small_alloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "effects/tests/test_allocator.h"

namespace {

class PyraSmallAllocTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PyraSmallAlloc::Init(&mPages, PyraSmallAlloc::kMainSize, PyraSmallAlloc::kGrowthSize));
    }
    void TearDown() override {
        PyraSmallAlloc::DeInit();
        PyraSmallAlloc::SetPageAllocator(nullptr);
        EXPECT_TRUE(mPages.mLive.empty());
        EXPECT_EQ(mPages.mForeignFrees, 0);
    }
    // Takes every free zone of the main page, so that the next request needs a growth page.
    std::vector<void*> FillMainPage() {
        std::vector<void*> blocks;
        for (int i = 0; i < 253; ++i) {
            blocks.push_back(PyraSmallAlloc::Alloc(252));
        }
        blocks.push_back(PyraSmallAlloc::Alloc(208));
        EXPECT_EQ(PyraSmallAlloc::PageCount(), 1u);
        return blocks;
    }

    EffectsTestAllocator mPages;
};

TEST_F(PyraSmallAllocTest, RequestsTakeEvenZonesOfTwoMoreBytesAndAbove252Fail) {
    struct Case {
        unsigned long size;
        std::uint32_t zone;  // 0: refused
    };
    for (const Case c : {Case{0, 8}, {1, 8}, {6, 8}, {7, 10}, {8, 10}, {100, 102}, {252, 254}, {253, 0}, {1000, 0}}) {
        void* const block = PyraSmallAlloc::Alloc(c.size);
        if (c.zone == 0) {
            EXPECT_EQ(block, nullptr) << c.size;
            continue;
        }
        ASSERT_NE(block, nullptr) << c.size;
        EXPECT_EQ(PyraSmallAlloc::ZoneOf(block), c.zone) << c.size;
        std::memset(block, 0xA5, c.size);  // the whole request is the caller's
        PyraSmallAlloc::DeAlloc(block);
    }
    EXPECT_EQ(PyraSmallAlloc::UsedCount(), 0u);
}

TEST_F(PyraSmallAllocTest, PagesStartAsFullZonesAndOneRemainder) {
    EXPECT_EQ(PyraSmallAlloc::FreeZoneCount(0, 254), 253u);
    EXPECT_EQ(PyraSmallAlloc::FreeZoneCount(0, 210), 1u);
    const std::vector<void*> main = FillMainPage();
    EXPECT_EQ(PyraSmallAlloc::FreeZoneCount(0, 254) + PyraSmallAlloc::FreeZoneCount(0, 210), 0u);

    void* const grown = PyraSmallAlloc::Alloc(252);
    ASSERT_NE(grown, nullptr);
    ASSERT_EQ(PyraSmallAlloc::PageCount(), 2u);
    EXPECT_EQ(PyraSmallAlloc::FreeZoneCount(1, 254), 10u);  // eleven, one of them taken
    EXPECT_EQ(PyraSmallAlloc::FreeZoneCount(1, 238), 1u);
    EXPECT_EQ(mPages.mLive.size(), 2u);

    // The growth page goes back with its last block; the main page stays however empty it gets.
    PyraSmallAlloc::DeAlloc(grown);
    EXPECT_EQ(PyraSmallAlloc::PageCount(), 1u);
    EXPECT_EQ(mPages.mLive.size(), 1u);
    for (void* block : main) {
        PyraSmallAlloc::DeAlloc(block);
    }
    EXPECT_EQ(PyraSmallAlloc::PageCount(), 1u);
    EXPECT_EQ(PyraSmallAlloc::FreeZoneCount(0, 254), 253u);
    EXPECT_EQ(PyraSmallAlloc::FreeZoneCount(0, 210), 1u);
}

TEST_F(PyraSmallAllocTest, ARequestThatCanNeverBeServedAddsNoPage) {
    const std::vector<void*> main = FillMainPage();
    EXPECT_EQ(PyraSmallAlloc::Alloc(253), nullptr);
    EXPECT_EQ(PyraSmallAlloc::AlignedAlloc(200, 64), nullptr);
    EXPECT_EQ(PyraSmallAlloc::PageCount(), 1u);
    mPages.mRefuse = true;
    EXPECT_EQ(PyraSmallAlloc::Alloc(8), nullptr);  // a growth page that cannot be had
    mPages.mRefuse = false;
    for (void* block : main) {
        PyraSmallAlloc::DeAlloc(block);
    }
}

TEST_F(PyraSmallAllocTest, SplitsFromTheBackAndMergesNeighboursBackIntoFullZones) {
    void* const remainder = PyraSmallAlloc::Alloc(208);  // the 210-byte zone, so only full zones are left
    auto* const full = static_cast<std::uint8_t*>(PyraSmallAlloc::Alloc(252));
    PyraSmallAlloc::DeAlloc(full);  // back at the head of its list

    auto* const first = static_cast<std::uint8_t*>(PyraSmallAlloc::Alloc(7));
    EXPECT_EQ(first, full + 244);  // the last 10 bytes of the zone
    EXPECT_EQ(PyraSmallAlloc::FreeZoneCount(0, 244), 1u);
    auto* const second = static_cast<std::uint8_t*>(PyraSmallAlloc::Alloc(7));
    EXPECT_EQ(second, first - 10);
    EXPECT_EQ(PyraSmallAlloc::FreeZoneCount(0, 234), 1u);

    PyraSmallAlloc::DeAlloc(first);
    EXPECT_EQ(PyraSmallAlloc::FreeZoneCount(0, 10), 1u);
    PyraSmallAlloc::DeAlloc(second);  // joins the free zones on both sides
    EXPECT_EQ(PyraSmallAlloc::FreeZoneCount(0, 10), 0u);
    EXPECT_EQ(PyraSmallAlloc::FreeZoneCount(0, 234), 0u);
    EXPECT_EQ(PyraSmallAlloc::FreeZoneCount(0, 254), 253u);
    EXPECT_EQ(PyraSmallAlloc::Alloc(252), full);

    // A full zone freed between two free full zones joins neither: it goes back at the head of its list.
    auto* const below = static_cast<std::uint8_t*>(PyraSmallAlloc::Alloc(252));
    auto* const lower = static_cast<std::uint8_t*>(PyraSmallAlloc::Alloc(252));
    ASSERT_EQ(below, full - 254);
    ASSERT_EQ(lower, full - 508);
    PyraSmallAlloc::DeAlloc(full);
    PyraSmallAlloc::DeAlloc(lower);
    PyraSmallAlloc::DeAlloc(below);
    EXPECT_EQ(PyraSmallAlloc::Alloc(252), below);
    PyraSmallAlloc::DeAlloc(below);
    PyraSmallAlloc::DeAlloc(remainder);
    EXPECT_EQ(PyraSmallAlloc::UsedCount(), 0u);
}

TEST_F(PyraSmallAllocTest, AlignedBlocksRecordTheirDistanceFromTheUnderlyingBlock) {
    auto* const block = static_cast<std::uint8_t*>(PyraSmallAlloc::AlignedAlloc(16, 32));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 32, 0u);
    const std::uint8_t distance = block[-1];
    EXPECT_GE(distance, 1u);
    EXPECT_LE(distance, 32u);
    EXPECT_EQ(PyraSmallAlloc::ZoneOf(block - distance), 50u);  // 16 + 32 bytes in one zone
    PyraSmallAlloc::AlignedDeAlloc(block);
    PyraSmallAlloc::AlignedDeAlloc(nullptr);
    EXPECT_EQ(PyraSmallAlloc::UsedCount(), 0u);
}

TEST_F(PyraSmallAllocTest, FreeingADamagedOrForeignBlockStopsTheProgram) {
    auto* const block = static_cast<std::uint8_t*>(PyraSmallAlloc::Alloc(20));
    EXPECT_DEATH(
        {
            block[20] = 0;  // the trailer
            PyraSmallAlloc::DeAlloc(block);
        },
        "damaged block");
    EXPECT_DEATH(
        {
            block[-1] &= 0xFE;  // no longer marked in use
            PyraSmallAlloc::DeAlloc(block);
        },
        "damaged block");
    int local = 0;
    EXPECT_DEATH(PyraSmallAlloc::DeAlloc(&local), "lies in no page");
    PyraSmallAlloc::DeAlloc(block);
    PyraSmallAlloc::DeAlloc(nullptr);
}

TEST(PyraSmallAllocStart, AFirstRequestStartsItOnThePageAllocatorAndPagesGoBackWhereTheyCameFrom) {
    PyraSmallAlloc::DeInit();
    EffectsTestAllocator first;
    EffectsTestAllocator second;
    PyraSmallAlloc::SetPageAllocator(&first);
    void* const block = PyraSmallAlloc::Alloc(40);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(first.mLive.size(), 1u);
    EXPECT_EQ(first.mLive.begin()->second, PyraSmallAlloc::kMainSize);
    // Starting the runtime keeps a page whose blocks are still out.
    EXPECT_TRUE(PyraSmallAlloc::Init(&second, PyraSmallAlloc::kMainSize, PyraSmallAlloc::kGrowthSize));
    EXPECT_TRUE(second.mLive.empty());
    PyraSmallAlloc::DeAlloc(block);
    PyraSmallAlloc::DeInit();
    PyraSmallAlloc::SetPageAllocator(nullptr);
    EXPECT_TRUE(first.mLive.empty());
    EXPECT_EQ(first.mForeignFrees + second.mForeignFrees, 0);
    EXPECT_FALSE(PyraSmallAlloc::Init(&second, 1000, PyraSmallAlloc::kGrowthSize));  // no room for a zone
}

}  // namespace
