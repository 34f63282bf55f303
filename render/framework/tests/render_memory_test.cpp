/*
 * Checks the memory layers under the renderer, from the slot allocator up to the two render heaps
 * and the resource identifiers. The slot tests run on parent allocators that remember every live
 * block, so a leaked or wrongly freed table shows up once the slot allocator has gone out of
 * scope. The heap tests use the emulated arenas and the graphics allocator singleton, which
 * outlive a test. They therefore reset that state on the way in and again on the way out.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "foundation/memory/global_allocator.h"
#include "foundation/memory/graphics_allocator.h"
#include "platform/gx/gx_stream.h"
#include "platform/os/os_arena.h"
#include "platform/os/os_heap.h"
#include "platform/os/os_report.h"
#include "platform/vi/vi.h"
#include "render/framework/memory/heap_manager.h"
#include "render/framework/memory/resources.h"
#include "render/framework/memory/slot_allocator.h"
#include "render/shader/render_surface_manager.h"
#include "render/shader/scene.h"

namespace {

// Every Alloc form ends in Take, so mLive holds exactly the blocks not yet returned. Free expects
// to find its block there, which catches a double or foreign free, and a null one too. Reference
// counts are ignored because the object lives on the stack.
class ParentAllocator final : public QV::Allocator::ITaggedAllocator {
public:
    void* Alloc(std::size_t size, const char*, unsigned int) override { return Take(size); }
    void* Alloc(std::size_t size, const char*, unsigned int, unsigned int, unsigned int) override { return Take(size); }
    void* Alloc(std::size_t size, const QV::TagValuePair*) override { return Take(size); }
    void Free(void* block, std::size_t) override {
        EXPECT_EQ(mLive.erase(block), 1u);
        std::free(block);
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    void* Take(std::size_t size) {
        void* block = std::malloc(size);
        mLive.insert(block);
        return block;
    }
    std::set<void*> mLive;
};

TEST(SlotAllocator, RunsTakeTheLowestFreeSlotsAndFreeWhole) {
    ParentAllocator parent;
    {
        // The inner scope ends this allocator's life before the parent is checked; its destructor
        // is what hands the tables back.
        cSlotAllocator slots;
        ASSERT_TRUE(slots.Init(64, 10, nullptr, &parent, SFB_FAIL));
        void* s0 = slots.Alloc(10, nullptr, 0);
        void* s1 = slots.Alloc(64, nullptr, 0);
        void* s2 = slots.Alloc(1, nullptr, 0);
        EXPECT_EQ(s0, slots.SlotAddress(0));
        EXPECT_EQ(s2, slots.SlotAddress(2));
        slots.Free(s1, 0);
        // Slot 1 is free again but stands alone between 0 and 2. The two-slot run has to skip it
        // and take 3 and 4, and the 8-byte request afterwards fills the gap.
        void* pair = slots.Alloc(100, nullptr, 0);
        EXPECT_EQ(pair, slots.SlotAddress(3)) << "a 100-byte request needs two slots in a row";
        EXPECT_EQ(slots.Alloc(8, nullptr, 0), slots.SlotAddress(1));
        // The count is in slots, not calls: four live allocations occupy 0 to 4. Freeing the pair
        // with size 0 still releases both slots, so the allocator must know the length of a run by
        // itself. The high tide stays at 5.
        EXPECT_EQ(slots.AllocCount(), 5);
        slots.Free(pair, 0);
        EXPECT_FALSE(slots.IsSlotUsed(3) || slots.IsSlotUsed(4));
        EXPECT_EQ(slots.AllocCount(), 3);
        EXPECT_EQ(slots.AllocHighTide(), 5);
        // A run may cross a bitmap word.
        cSlotAllocator wide;
        ASSERT_TRUE(wide.Init(16, 40, nullptr, &parent, SFB_FAIL));
        for (int i = 0; i < 30; ++i) {
            (void)wide.Alloc(16, nullptr, 0);
        }
        // The run covers slots 30 to 35. That leaves 36 to 39, four slots, so a request for five
        // must fail although the table is not full.
        EXPECT_EQ(wide.Alloc(16 * 6, nullptr, 0), wide.SlotAddress(30));
        EXPECT_EQ(wide.Alloc(16 * 5, nullptr, 0), nullptr);
    }
    EXPECT_TRUE(parent.mLive.empty()) << "tables go back to the parent";
}

TEST(SlotAllocator, AFullTableFailsOrFallsBackToTheParent) {
    for (const eSlotFullBehaviour behaviour : {SFB_FAIL, SFB_HEAPALLOC}) {
        ParentAllocator parent;
        cSlotAllocator slots;
        // With caller memory given, the parent supplies only the allocator's own tables and any
        // fallback blocks.
        alignas(16) static std::uint8_t memory[10 * 32];
        ASSERT_TRUE(slots.Init(32, 10, memory, &parent, behaviour));
        for (int i = 0; i < 10; ++i) {
            EXPECT_NE(slots.Alloc(32, nullptr, 0), nullptr);
        }
        // Counted with the table full but before the eleventh request, so that a return to this
        // number proves the fallback block went back to the parent.
        const std::size_t tables = parent.mLive.size();
        void* eleventh = slots.Alloc(32, nullptr, 0);
        EXPECT_TRUE(slots.SlotsFull());
        // A fallback block is not counted as a slot, so the count stays at 10 under both
        // behaviours.
        EXPECT_EQ(slots.AllocCount(), 10);
        if (behaviour == SFB_FAIL) {
            EXPECT_EQ(eleventh, nullptr);
        } else {
            ASSERT_NE(eleventh, nullptr);
            EXPECT_EQ(parent.mLive.count(eleventh), 1u);
            slots.Free(eleventh, 0);
            EXPECT_EQ(parent.mLive.size(), tables);
        }
    }
    cSlotAllocator refused;
    ParentAllocator parent;
    // A slot size of zero and a count of 0x10000 are both turned down by Init, and an allocator
    // left that way answers Alloc with null instead of touching a table.
    EXPECT_FALSE(refused.Init(0, 10, nullptr, &parent, SFB_FAIL));
    EXPECT_FALSE(refused.Init(16, 0x10000, nullptr, &parent, SFB_FAIL));
    EXPECT_EQ(refused.Alloc(16, nullptr, 0), nullptr);
}

// As the game heap does: the plain form aligns to 8 only (here always 8 past 16), the aligned form as asked.
class EightAlignedParent final : public QV::Allocator::ITaggedAllocator {
public:
    void* Alloc(std::size_t size, const char*, unsigned int) override { return Take(size, 0); }
    void* Alloc(std::size_t size, const char*, unsigned int, unsigned int align, unsigned int) override {
        return Take(size, align);
    }
    void* Alloc(std::size_t size, const QV::TagValuePair*) override { return Take(size, 0); }
    void Free(void* block, std::size_t) override {
        const auto found = mRaw.find(block);
        ASSERT_NE(found, mRaw.end());
        std::free(found->second);
        mRaw.erase(found);
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    // aligned_alloc wants a size that is a multiple of the alignment, so the 8 bytes of shift are
    // added and the sum rounded up: 48 becomes 56, then 64. Without an alignment request the block
    // starts 8 bytes in, and mRaw keeps the real start because only that may go to free.
    void* Take(std::size_t size, unsigned int align) {
        auto* raw = static_cast<std::uint8_t*>(std::aligned_alloc(16, (size + 8 + 15) / 16 * 16));
        void* block = align >= 16 ? raw : raw + 8;
        mRaw.emplace(block, raw);
        return block;
    }
    std::map<void*, void*> mRaw;
};

TEST(SlotAllocator, SlotsAndTheFallBackKeepSixteenByteAlignmentOverAnEightAlignedHeap) {
    EightAlignedParent parent;
    {
        cSlotAllocator slots;
        // The slot size of 48 is a multiple of 16, so aligned slots follow from an aligned table
        // start. The third request finds both slots taken and checks the fallback path.
        ASSERT_TRUE(slots.Init(48, 2, nullptr, &parent, SFB_HEAPALLOC));
        for (int i = 0; i < 3; ++i) {
            void* slot = slots.Alloc(48, nullptr, 0);
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slot) % 16, 0u)
                << "block " << i << (i == 2 ? ", from the heap once the table is full" : ", a slot");
            if (i == 2) {
                // Only the heap block needs its own free; the two slots go back with the table
                // when the allocator is destroyed.
                slots.Free(slot, 0);
            }
        }
    }
    EXPECT_TRUE(parent.mRaw.empty());
}

TEST(RenderHeaps, BothHeapsLieInOneGraphicsBlock) {
    Host::ResetOSHeaps();
    Host::ResetArenas();
    cHeapManager heaps;
    heaps.Init();
    ASSERT_NE(heaps.GetHeap(0), nullptr);
    ASSERT_NE(heaps.GetHeap(1), nullptr);
    auto* base = static_cast<std::uint8_t*>(heaps.GetHeapMemBase());
    EXPECT_EQ(heaps.GetHeapAddr(0), base);
    // Heap 1 starts 0x1C1000 into the block and is 0x794000 long, so the pair ends at base +
    // 0x955000.
    EXPECT_EQ(heaps.GetHeapAddr(1), base + 0x1C1000);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(base) % 128, 0u);
    EXPECT_EQ(heaps.GetHeapSize(1), 0x794000u);
    EXPECT_STREQ(heaps.GetHeap(1)->GetName(), "ShaderCore__Scene_Allocator");
    auto* block = static_cast<std::uint8_t*>(heaps.GetHeap(1)->Alloc(1000, "test", 0));
    EXPECT_GE(block, base + 0x1C1000);
    EXPECT_LT(block, base + 0x1C1000 + 0x794000);
    heaps.GetHeap(1)->Free(block, 0);
    heaps.DeInit();
    EXPECT_EQ(heaps.GetHeap(0), nullptr);
    // The graphics heap belongs to a singleton and is not removed by DeInit; it has to go before
    // the arenas under it are reset.
    KRELL::GraphicsAllocator::GetSingleton()->DestroyHeap();
    Host::ResetOSHeaps();
    Host::ResetArenas();
}

// The scene heap holds the display lists and, beside them, the full-screen region's anti-alias surfaces
// (colour and depth, 32 bits a pixel each) at the largest screen, the 50 Hz one of 640 x 528: the first
// frame there must not find the scene heap full.
TEST(RenderHeaps, TheSceneHeapHoldsTheLargestScreensAntiAliasSurfaces) {
    Host::ResetOSHeaps();
    Host::ResetArenas();
    Host::ResetGX();
    // Starts listening before the heaps are set up, so an allocation failure at any later step is
    // found in the text at the end.
    Host::ReportCapture report;
    cHeapManager heaps;
    heaps.Init();
    ASSERT_NE(heaps.GetHeap(1), nullptr);
    ASSERT_TRUE(
        Scene::Init(heaps.GetHeap(0), heaps.GetHeap(1), heaps.GetHeapSize(1) - cHeapManager::kSceneHeapReserve, 2));
    // One surface is 640 * 528 * 4 = 0x14A000 bytes, so colour and depth take 0x294000 together.
    // The list is destroyed after each mode, so each has to fit by itself and not beside the
    // other.
    for (const std::uint32_t antiAlias : {0x400u, 0x800u}) {
        const sRenderSurfaceEntry* surface =
            RenderSurfaceManager::AddEntry("fullscreen", 0x36 | antiAlias, 640, 528, 7, 6);
        ASSERT_NE(surface, nullptr);
        EXPECT_NE(surface->m_pColourBufferMem, nullptr) << antiAlias;
        EXPECT_NE(surface->m_pZBufferMem, nullptr) << antiAlias;
        RenderSurfaceManager::DestroySurfaceList();
    }
    EXPECT_EQ(report.Text().find("failure_dump"), std::string::npos) << report.Text();
    // The scene was given both heaps, so it is closed while they still exist.
    Scene::Close();
    heaps.DeInit();
    KRELL::GraphicsAllocator::GetSingleton()->DestroyHeap();
    Host::ResetGX();
    Host::ResetVideo();
    Host::ResetOSHeaps();
    Host::ResetArenas();
}

TEST(Resources, IdentifiersAndContext) {
    ResourceIdentifier id;
    EXPECT_TRUE(id.IsNull());
    // Sets one word at a time, so a null test that skips any of the four words fails here.
    for (int word = 0; word < 4; ++word) {
        ResourceIdentifier one;
        one.m_Data[word] = 1;
        EXPECT_FALSE(one.IsNull()) << word;
        id = one;
        EXPECT_EQ(id, one);
        id.Clear();
        EXPECT_TRUE(id.IsNull());
    }
    PlatformResource::SetCurrentContext(7);
    EXPECT_EQ(PlatformResource::GetCurrentContext(), 7ul);
    // The context is static, so it is set back to 0 for whatever runs next.
    PlatformResource::SetCurrentContext(0);
    SOV::TextureHandler texture;
    EXPECT_TRUE(texture.IsType(nullptr, 0, nullptr) && texture.Init(nullptr, 0, nullptr) &&
                texture.DeInit(nullptr, 0, nullptr));
}

}  // namespace
