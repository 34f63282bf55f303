// The graphics heap over MEM1, the engine's C allocation functions and the allocator adaptors.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/memory/allocator_adaptors.h"
#include "foundation/memory/c_allocation.h"
#include "foundation/memory/general_allocator.h"
#include "foundation/memory/global_allocator.h"
#include "foundation/memory/graphics_allocator.h"
#include "foundation/tests/memory_heap_check.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_heap.h"
#include "platform/vi/vi.h"

namespace memory_graphics_heap_test {

using Heap = QV::Allocator::GeneralAllocator;
using QV::TagValuePair;

// Each test starts and ends with both allocator singletons destroyed and the OS heaps and arenas
// reset, so a test's first allocation is what builds the heap it looks at, and no test sees blocks
// left by another.
class GraphicsHeap : public testing::Test {
protected:
    GraphicsHeap() { Reset(); }
    ~GraphicsHeap() override { Reset(); }
    // The allocators go first because their heaps lie in arena memory; resetting the arenas under
    // a living heap would hand the same bytes out twice.
    static void Reset() {
        KRELL::GraphicsAllocator::GetSingleton()->DestroyHeap();
        KRELL::GlobalAllocator::GetSingleton()->DestroyHeaps();
        Host::ResetOSHeaps();
        Host::ResetArenas();
    }
    // Holds just for the start of a block in use, so the tests also call it after a free and
    // expect false. It goes through gGA_pAllocator, so an allocation must have built the heap
    // before.
    static bool InGraphicsHeap(const void* block) {
        return KRELL::gGA_pAllocator->ValidateAddress(block, Heap::kValidateBlockStart) == block;
    }
};

TEST_F(GraphicsHeap, TheHeapTakesTheMem1ArenaButThePlatformsReserve) {
    // Both ends are read before the first allocation, since that allocation builds the heap and
    // moves the arena's low end up to the old high end.
    void* const lo = OSGetArenaLo();
    void* const hi = OSGetArenaHi();
    void* block = KRELL::malloc(1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(KRELL::GH_MainHeapSize,
              static_cast<std::uint32_t>(static_cast<std::byte*>(hi) - static_cast<std::byte*>(lo)) -
                  KRELL::kGraphicsPlatformReserve);
    EXPECT_EQ(OSGetArenaLo(), hi);  // the arena is used up
    EXPECT_NE(OSGetCurrentHeap(), kOSNoHeap);
    EXPECT_NE(OSAllocFromHeap(OSGetCurrentHeap(), 0x30000), nullptr);  // the platform's own room
    // The host pointer is turned into a console address so that it can be compared with the MEM1
    // range, whose end is exclusive.
    const auto console = Host::AddressSpace::ToConsole(block);
    EXPECT_GE(console, Host::kMem1Base);
    EXPECT_LT(console, Host::kMem1Base + Host::kMem1Size);
    KRELL::free(block);
}

TEST_F(GraphicsHeap, CBlocksAre32ByteAlignedAndKeepNoName) {
    void* one = KRELL::malloc(1);
    // A request for nothing still gets a block of its own, distinct from the other live one.
    void* zero = KRELL::malloc(0);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(zero, nullptr);
    EXPECT_NE(one, zero);
    for (void* block : {one, zero}) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 32, 0u);
        EXPECT_TRUE(InGraphicsHeap(block));
        // The block size counts the chunk's header too, so the bound shows that reaching a 32-byte
        // boundary leaves no large surplus attached to a tiny block.
        EXPECT_LE(KRELL::gGA_pAllocator->GetBlockSize(block), 32u);
        KRELL::free(block);
    }
    KRELL::free(nullptr);
    EXPECT_EQ(QV::Allocator::GeneralAllocatorTestAccess::Check(*KRELL::gGA_pAllocator), "");
}

TEST_F(GraphicsHeap, ATaggedRequestWithoutAlignmentIsAPlainBlock) {
    const TagValuePair none{TagValuePair::kAlignment, 0, nullptr};
    auto* first = static_cast<std::byte*>(KRELL::GraphicsAllocator::GetSingleton()->Alloc(100, &none));
    auto* second = static_cast<std::byte*>(KRELL::GraphicsAllocator::GetSingleton()->Alloc(100, &none));
    // 100 bytes plus 4 of overhead make 104, already a multiple of 8. Had both blocks been put on
    // 32-byte boundaries, their distance would be a multiple of 32, which 104 is not.
    EXPECT_EQ(second - first, 104);  // side by side: no alignment path
    const TagValuePair wide{TagValuePair::kAlignment, 256, nullptr};
    void* aligned = KRELL::GraphicsAllocator::GetSingleton()->Alloc(100, &wide);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 256, 0u);
    for (void* block : {static_cast<void*>(first), static_cast<void*>(second), aligned}) {
        KRELL::GraphicsAllocator::GetSingleton()->Free(block, 0);
    }
}

TEST(GraphicsHeapFailure, ABlinkIsBlackThenNormalWith16RetracesEach) {
    // The counters are cleared first because the test compares totals: one flush for each of the
    // two changes, and 2 * 16 = 32 retraces.
    Host::ResetVideo();
    KRELL::GA_BlinkOnce();
    const Host::VideoState state = Host::GetVideoState();
    EXPECT_FALSE(state.black);
    EXPECT_EQ(state.flushes, 2u);
    EXPECT_EQ(state.retraces, 32u);
    Host::ResetVideo();
}

// ---- adaptors -------------------------------------------------------------------------------------

TEST_F(GraphicsHeap, TheLeftismAndSMemoryAdaptorsServeGenericGraphicsBlocks) {
    void* leftism = gLeftismAllocator.Alloc(40, "Test::Leftism", 0, 512, 0);  // alignment ignored
    void* smem = gSmem.Alloc(40, static_cast<const TagValuePair*>(nullptr));
    for (void* block : {leftism, smem}) {
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 32, 0u);
        EXPECT_TRUE(InGraphicsHeap(block));
    }
    // This adaptor keeps no count and answers 0, while the next one really counts, going from 0 to
    // 1 and back.
    EXPECT_EQ(gLeftismAllocator.AddRef(), 0);
    EXPECT_EQ(gSmem.AddRef(), 1);
    EXPECT_EQ(gSmem.Release(), 0);
    gLeftismAllocator.Free(leftism, 0);
    gSmem.Free(smem, 0);
    // The block is no longer a valid start, which shows that the adaptor's free reached the
    // graphics heap.
    EXPECT_FALSE(InGraphicsHeap(leftism));
}

TEST_F(GraphicsHeap, TheDebugAllocatorFillsCountsAndKeepsItsHeaderWords) {
    DebugAllocator debug;
    auto* block = static_cast<std::byte*>(debug.Alloc(100, "Test::Debug", 0, 64, 0));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
    // Three 32-bit words sit just in front of the block: the requested size at -8, the room kept
    // in front at -12 and the console address of the raw block at -16.
    std::uint32_t size = 0;
    std::uint32_t room = 0;
    std::uint32_t raw = 0;
    std::memcpy(&size, block - 8, 4);
    std::memcpy(&room, block - 12, 4);
    std::memcpy(&raw, block - 16, 4);
    EXPECT_EQ(size, 100u);
    EXPECT_EQ(room, 64u);
    auto* rawBlock = static_cast<std::byte*>(Host::AddressSpace::ToHost(raw));
    ASSERT_TRUE(InGraphicsHeap(rawBlock));
    // 64 bytes of room, 64 for alignment and the 100 requested make 228. The upper bound leaves
    // less than 24 bytes for the heap's own rounding.
    EXPECT_GE(KRELL::gGA_pAllocator->GetUsableSize(rawBlock), 228u);  // room + alignment + size
    EXPECT_LT(KRELL::gGA_pAllocator->GetUsableSize(rawBlock), 228u + 24u);
    // The block starts at least the whole room behind the raw start, so the header words fall
    // inside the raw block.
    EXPECT_GE(block, rawBlock + 64);
    EXPECT_EQ(block[0], std::byte{0xCD});
    EXPECT_EQ(block[99], std::byte{0xCD});
    void* standard = debug.Alloc(10, "Test::Default", 0);
    // The form without an alignment argument aligns to 128.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(standard) % 128, 0u);
    // Usage sums the requested sizes, 100 + 10, without header room or padding.
    EXPECT_EQ(debug.mMemUsage, 110);
    EXPECT_EQ(debug.mAllocCount, 2);
    debug.Free(block, 0);
    debug.Free(standard, 0);
    EXPECT_EQ(debug.mMemUsage, 0);
    // The high water mark keeps the peak after usage has dropped to 0.
    EXPECT_EQ(debug.mHighWater, 110);
    EXPECT_FALSE(InGraphicsHeap(rawBlock));
    debug.Free(nullptr, 0);  // counted, nothing released
    // Two allocations and two frees bring the count to 0, and the free of null takes it one lower.
    EXPECT_EQ(debug.mAllocCount, -1);
    EXPECT_EQ(debug.Release(), 0);
    // The reference count stops at 0 instead of going negative, so the next AddRef gives 1.
    EXPECT_EQ(debug.Release(), 0);
    EXPECT_EQ(debug.AddRef(), 1);
}

// Stands in for the movie player's memory functions. Those are plain function pointers without a
// context argument, so the heap and the count of frees must be static. A null heap makes Alloc
// fail; Free needs the heap to be set.
struct MovieMemory {
    static Heap* heap;
    static int frees;
    static void* Alloc(const char* name, std::uint32_t size, std::uint32_t, std::uint32_t, std::uint32_t) {
        EXPECT_STREQ(name, KRELL::Framework::ShapeAlignedAllocator::kName);
        return heap != nullptr ? heap->Malloc(size) : nullptr;
    }
    static void Free(void* block) {
        ++frees;
        heap->Free(block);
    }
};
Heap* MovieMemory::heap = nullptr;
int MovieMemory::frees = 0;

TEST(ShapeAlignedAllocator, BlocksAreAlignedPastTheirRawPointer) {
    // Declared before the heap so that it is destroyed after it: its destructor resets the arena
    // that the heap's core lies in.
    memory_test_support::ArenaCores cores;
    Heap movie(cores.Take(0x10000), 0x10000);
    MovieMemory::heap = &movie;
    KRELL::FMV::AllocMemFunc = &MovieMemory::Alloc;
    KRELL::FMV::FreeMemFunc = &MovieMemory::Free;
    auto& shapes = *KRELL::Framework::ShapeAlignedAllocator::s_pInstance;
    struct Case {
        std::uintptr_t alignment, offset;
    };
    for (const Case c : {Case{128, 0}, Case{64, 8}, Case{0, 0}}) {
        // The offset record is built first because the alignment record links to it.
        const TagValuePair offset{TagValuePair::kAlignmentOffset, c.offset, nullptr};
        const TagValuePair align{TagValuePair::kAlignment, c.alignment, &offset};
        auto* block = static_cast<std::byte*>(shapes.Alloc(100, &align));
        ASSERT_NE(block, nullptr);
        std::uint32_t raw = 0;
        // The 4 bytes in front of the block hold the raw block's 32-bit console address, which
        // Free needs to give the right pointer back.
        std::memcpy(&raw, block - 4, 4);
        auto* rawBlock = static_cast<std::byte*>(Host::AddressSpace::ToHost(raw));
        EXPECT_GE(block, rawBlock + 4);
        // The offset is added before the division: with 64 and 8 the block lies 56 bytes past a
        // multiple of 64. An alignment of 0 is skipped, as it cannot be a divisor.
        if (c.alignment != 0) {
            EXPECT_EQ((reinterpret_cast<std::uintptr_t>(block) + c.offset) % c.alignment, 0u);
        }
        EXPECT_LE(block + 100, rawBlock + movie.GetUsableSize(rawBlock));
        shapes.Free(block, 0);
    }
    // One free for each of the three cases has reached the movie memory.
    EXPECT_EQ(MovieMemory::frees, 3);
    // The default alignment is 128; the chain stops at a record of tag 0.
    const TagValuePair hidden{TagValuePair::kAlignment, 16, nullptr};
    const TagValuePair end{TagValuePair::kEnd, 0, &hidden};
    void* block = shapes.Alloc(10, &end);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 128, 0u);
    shapes.Free(block, 0);
    MovieMemory::heap = nullptr;  // the movie memory has nothing: no block
    EXPECT_EQ(shapes.Alloc(10, nullptr), nullptr);
    // The function pointers are global and would otherwise outlive this test, whose heap is gone
    // when it returns.
    KRELL::FMV::AllocMemFunc = nullptr;
    KRELL::FMV::FreeMemFunc = nullptr;
}

TEST_F(GraphicsHeap, TheOverflowAllocatorUsesTheGameHeapUnderItsName) {
    qvstl_overflow_error_allocator overflow("ignored");
    void* block = overflow.allocate(100, 64, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(KRELL::GlobalAllocator::GetSingleton()->GetCorrectAllocator(block), KRELL::g_pAllocator);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    overflow.deallocate(block, 100);
    // A null block is accepted and leaves the usage count alone, which is back at 0 below.
    overflow.deallocate(nullptr, 0);
    EXPECT_EQ(KRELL::GlobalAllocator::GetSingleton()->GetCurrentMemUsage(), 0u);
}

}  // namespace memory_graphics_heap_test
