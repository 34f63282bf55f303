// Blocks of the large-page allocator: small ones from the C heap, large ones on large-page boundaries, and
// a vector that grows from the one kind to the other keeps its contents.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>

#include "platform/gx/large_pages.h"

namespace large_pages_test {

TEST(GXLargePagesTest, AVectorGrowingPastTheThresholdKeepsItsValuesOnALargePageBoundary) {
    Host::GXLargeVector<std::uint32_t> values(1000);
    std::iota(values.begin(), values.end(), 0u);
    values.resize(Host::kGXLargeBlockBytes / sizeof(std::uint32_t) * 3 + 5, 7u);  // three pages and a bit
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % (std::uintptr_t{2} << 20), 0u);
    for (std::uint32_t i = 0; i < 1000; ++i) {
        ASSERT_EQ(values[i], i);
    }
    EXPECT_EQ(values.back(), 7u);
    values.back() = 9u;  // the last byte of the mapping is writable
    values.resize(10);
    values.shrink_to_fit();  // back to the heap
    EXPECT_EQ(values[9], 9u);
}

TEST(GXLargePagesTest, ABlockTooLargeToMapIsRefused) {
    EXPECT_EQ(Host::GXAllocateLarge(~std::size_t{0} - 4096), nullptr);
}

}  // namespace large_pages_test
