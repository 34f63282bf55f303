/*
 * Checks the mapping between console addresses and host pointers, then the arenas that hand out
 * memory from that region.
 */
#include "platform/os/os_address_space.h"
#include "platform/os/os_arena.h"

#include <gtest/gtest.h>

namespace {

using Host::AddressSpace;

TEST(AddressSpace, ConvertsBothWaysAndKeepsZeroForNone) {
    EXPECT_EQ(AddressSpace::ToHost(0), nullptr);
    EXPECT_EQ(AddressSpace::ToHost(Host::kReservedPage - 1), nullptr);  // the first page is never handed out
    EXPECT_EQ(AddressSpace::ToHost(Host::kRegionSize), nullptr);
    EXPECT_EQ(AddressSpace::ToConsole(nullptr), 0u);
    // A local variable lies outside the mapped region, so it has no console address.
    int outside = 0;
    EXPECT_EQ(AddressSpace::ToConsole(&outside), 0u);

    // The lowest and highest usable addresses and the start of MEM2 must each survive the round
    // trip.
    for (Host::ConsoleAddress a : {Host::kReservedPage, Host::kMem2Base, Host::kRegionSize - 1}) {
        void* p = AddressSpace::ToHost(a);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(AddressSpace::ToConsole(p), a);
    }
}

TEST(AddressSpace, ContainsChecksBothEnds) {
    EXPECT_TRUE(AddressSpace::Contains(Host::kReservedPage, 16));
    EXPECT_TRUE(AddressSpace::Contains(Host::kRegionSize - 16, 16));
    EXPECT_FALSE(AddressSpace::Contains(Host::kRegionSize - 16, 17));
    EXPECT_FALSE(AddressSpace::Contains(0, 4));
    // Added in 32 bits, start and length would wrap to kRegionSize - 2 and look as if they fitted.
    EXPECT_FALSE(AddressSpace::Contains(Host::kRegionSize - 1, 0xFFFFFFFFu));  // no wrap-around
}

TEST(Arena, AllocatesFromTheLowEndWithAlignment) {
    // The arenas are shared by the whole process, so the expected addresses hold only after a
    // reset.
    Host::ResetArenas();
    auto* lo = static_cast<std::byte*>(OSGetMEM2ArenaLo());
    EXPECT_EQ(AddressSpace::ToConsole(lo), Host::kMem2Base);
    EXPECT_EQ(AddressSpace::ToConsole(OSGetMEM1ArenaLo()), Host::kReservedPage);

    void* a = OSAllocFromMEM2ArenaLo(10, 32);
    EXPECT_EQ(a, lo);
    void* b = OSAllocFromMEM2ArenaLo(1, 32);
    EXPECT_EQ(b, lo + 32);  // 10 rounded up to the alignment
    // The second block ends at 33, which is rounded up to 64.
    EXPECT_EQ(OSGetMEM2ArenaLo(), lo + 64);

    EXPECT_EQ(OSAllocFromMEM1ArenaLo(Host::kMem1Size, 32), nullptr);  // larger than what is left
    Host::ResetArenas();
    EXPECT_EQ(OSGetMEM2ArenaLo(), lo);
}

}  // namespace
