/*
 * Exercises per-class object pools by counting the pages they take from a test allocator. Setting
 * a class allocator takes the first page, creating objects adds pages when the free ones run out,
 * and trimming returns pages that are wholly free. Setting the allocator to null gives back what
 * remains, which the fixture does after each test because the pools are class-wide state.
 */
#include "audio/runtime/brisel/fixed_allocation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace fixed_allocation_test {

// Each live block is one pool page, so mLive is the page count that the tests compare.
class CountingAllocator final : public QV::Allocator::IAllocator {
public:
    void* Alloc(std::size_t size, const QV::TagValuePair* tags) override {
        const char* name = nullptr;
        // Walks the whole tag list, so a later name tag replaces an earlier one; a block without a
        // name is recorded as an empty string.
        for (const QV::TagValuePair* tag = tags; tag != nullptr; tag = tag->mNext) {
            if (tag->mTag == QV::TagValuePair::kName) {
                name = reinterpret_cast<const char*>(tag->mValue);
            }
        }
        mNames.insert(name != nullptr ? name : "");
        ++mLive;
        // aligned_alloc wants a size that is a multiple of the alignment, so 100 bytes are rounded
        // up to 112.
        return std::aligned_alloc(16, (size + 15) & ~std::size_t{15});
    }
    void Free(void* block, std::size_t) override {
        --mLive;
        std::free(block);
    }
    int AddRef() override { return 1; }
    int Release() override { return 0; }

    int mLive = 0;
    std::set<std::string> mNames;
};

// The mixer bus's pool: 50 objects a page.
struct Bus : audio::FixedAllocation<Bus, 50> {
    unsigned char mBytes[72] = {};
};
struct BiggerBus : Bus {
    int mMore = 0;
};
struct Other : audio::FixedAllocation<Other, 8> {
    void* mWord = nullptr;
};

class FixedAllocation : public ::testing::Test {
protected:
    // Runs before the allocators below are destroyed, so no pool is left pointing at one of them.
    void TearDown() override {
        Bus::SetClassAllocator(nullptr);
        Other::SetClassAllocator(nullptr);
    }
    CountingAllocator mA;
    CountingAllocator mB;
};

TEST_F(FixedAllocation, TheFiftyFirstObjectAddsAPageThatTrimmingGivesBack) {
    Bus::SetClassAllocator(&mA);
    EXPECT_EQ(mA.mLive, 1);
    EXPECT_EQ(mA.mNames, std::set<std::string>{audio::kPoolPageName});
    std::vector<Bus*> buses;
    for (int i = 0; i < 51; ++i) {
        buses.push_back(new Bus);
        ASSERT_NE(buses.back(), nullptr);
    }
    EXPECT_EQ(mA.mLive, 2);
    EXPECT_GT(buses[0], buses[1]);  // the highest object of a page is handed out first
    EXPECT_EQ(std::set<Bus*>(buses.begin(), buses.end()).size(), 51u);
    Bus::TrimAllocatorPages();  // nothing all free
    EXPECT_EQ(mA.mLive, 2);
    for (Bus* bus : buses) {
        delete bus;
    }
    Bus::TrimAllocatorPages();
    EXPECT_EQ(mA.mLive, 1);
    EXPECT_EQ(Bus::GetAllocator().PageCount(), 1u);
    Bus::TrimAllocatorPages();  // the first page stays
    EXPECT_EQ(mA.mLive, 1);
    // Fifty allocations without a new page also show that trimming took the returned page's
    // objects off the free list.
    for (int i = 0; i < 50; ++i) {  // its 50 objects are all still on the free list
        buses[static_cast<std::size_t>(i)] = new Bus;
        ASSERT_NE(buses[static_cast<std::size_t>(i)], nullptr);
    }
    EXPECT_EQ(mA.mLive, 1);
    for (int i = 0; i < 50; ++i) {
        delete buses[static_cast<std::size_t>(i)];
    }
    Bus::SetClassAllocator(nullptr);
    EXPECT_EQ(mA.mLive, 0);
}

TEST_F(FixedAllocation, TrimmingKeepsPagesThatHoldALiveObject) {
    Other::SetClassAllocator(&mA);
    std::vector<Other*> objects;
    for (int i = 0; i < 24; ++i) {
        objects.push_back(new Other);
    }
    EXPECT_EQ(mA.mLive, 3);
    for (int i = 0; i < 24; ++i) {
        if (i != 12) {  // one object of the middle page stays
            delete objects[static_cast<std::size_t>(i)];
        }
    }
    // The first page stays although it is empty and object 12 holds the middle one, so only the
    // third goes back.
    Other::TrimAllocatorPages();
    EXPECT_EQ(mA.mLive, 2);
    delete objects[12];
}

TEST_F(FixedAllocation, OnlyTheFirstAllocatorCountsAndOtherSizesGetNothing) {
    Bus::SetClassAllocator(&mA);
    Bus::SetClassAllocator(&mB);
    EXPECT_EQ(Bus::GetAllocator().GetAllocator(), &mA);
    EXPECT_EQ(mB.mLive, 0);
    // The inherited operator new receives the larger size and refuses it; the new expression then
    // yields null without constructing anything.
    EXPECT_EQ(new BiggerBus, nullptr);
    EXPECT_EQ(Bus::operator new(sizeof(Bus) + 1), nullptr);
    Bus::SetClassAllocator(nullptr);
    EXPECT_EQ(mA.mLive, 0);
    EXPECT_EQ(new Bus, nullptr);      // no allocator and an empty free list
    Bus::SetClassAllocator(nullptr);  // null by null changes nothing
    EXPECT_EQ(Bus::GetAllocator().PageCount(), 0u);
}

}  // namespace fixed_allocation_test
