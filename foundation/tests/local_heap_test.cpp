/*
 * Checks a heap that carves blocks out of memory taken from a parent allocator or handed over by
 * the caller. The cases cover growth by whole pages, merging of freed blocks, failed requests with
 * their dumps, and opening and closing the heap. A recording parent supplies arena memory and
 * notes each request, so a test can tell whether the heap asked for more. The parent takes its
 * memory back when destroyed, so it is declared before the heap and outlives it. The write root,
 * the working directory and the arena are shared by the process and are put back after use.
 */
#include "foundation/memory/local_heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/memory/general_allocator.h"
#include "foundation/memory/light_weight_context.h"
#include "platform/os/os_arena.h"
#include "platform/os/os_file.h"
#include "platform/os/os_report.h"

namespace local_heap_test {

// Failure dumps go to a directory of the test's own, not the working directory.
class LocalHeap : public testing::Test {
protected:
    // The process id keeps test runs going on at the same time out of each other's directories.
    LocalHeap() : mRoot(std::filesystem::path(testing::TempDir()) / ("local-heap-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(mRoot);
        mPreviousRoot = Host::GetWriteRoot();
        Host::SetWriteRoot(mRoot.string());
    }
    ~LocalHeap() override {
        // The old root comes back first, so that nothing is directed at the directory while it is
        // being removed.
        Host::SetWriteRoot(mPreviousRoot);
        std::filesystem::remove_all(mRoot);
    }
    std::filesystem::path mRoot;
    std::string mPreviousRoot;
};

// A parent that hands out console memory from one MEM1 block and records what it was asked for.
class RecordingParent : public QV::Allocator::ITaggedAllocator {
public:
    explicit RecordingParent(std::size_t capacity) : mCapacity(capacity) {
        // The block starts on a 128-byte boundary, so an offset rounded to any power of two up to
        // 128 gives an address aligned just as well.
        mBase = static_cast<std::byte*>(OSAllocFromMEM1ArenaLo(static_cast<std::uint32_t>(capacity), 128));
    }
    // Moves the arena's low end back to the block's start. This also gives up anything allocated
    // above it since, so parents must be destroyed in the reverse order of their creation.
    ~RecordingParent() override { OSSetMEM1ArenaLo(mBase); }

    void* Alloc(std::size_t size, const char* name, unsigned int, unsigned int align, unsigned int) override {
        mRequests.push_back(std::string(name) + ":" + std::to_string(size) + "/" + std::to_string(align));
        return Take(size, align);
    }
    void* Alloc(std::size_t size, const char* name, unsigned int flags) override {
        // Goes through the full form with alignment 16, so the request is recorded once and in the
        // same format.
        return Alloc(size, name, flags, 16, 0);
    }
    void* Alloc(std::size_t size, const QV::TagValuePair* tags) override {
        QV::TagRequest request;
        request.Read(tags);
        // Records the alignment as it was asked for, before Take replaces 0 with 16.
        mRequests.push_back(std::string(request.mName) + ":" + std::to_string(size) + "/" +
                            std::to_string(request.mAlignment));
        return Take(size, request.mAlignment);
    }
    // Only noted: the space is not used again, so the capacity must cover everything a test
    // requests in total.
    void Free(void*, std::size_t) override { mRequests.push_back("free"); }
    // Fixed counts, because the enclosing scope owns the parent and no release may delete it.
    int AddRef() override { return 1; }
    int Release() override { return 1; }

    std::vector<std::string> mRequests;

private:
    // Hands out space from the front and never takes it back. With 100 bytes used and alignment 16
    // the next block starts at (100 + 15) / 16 * 16 = 112. A request that does not fit gives null
    // and leaves mUsed as it was.
    void* Take(std::size_t size, std::uint32_t align) {
        const std::size_t alignment = align != 0 ? align : 16;
        const std::size_t at = (mUsed + alignment - 1) / alignment * alignment;
        if (mBase == nullptr || at + size > mCapacity) {
            return nullptr;
        }
        mUsed = at + size;
        return mBase + at;
    }
    std::byte* mBase = nullptr;
    std::size_t mCapacity;
    std::size_t mUsed = 0;
};

TEST_F(LocalHeap, GrowsByWholePagesFromItsParent) {
    RecordingParent parent(256 * 1024);
    // Starts with 4096 bytes and may grow in pages of 16 KB, so the request for 20000 bytes below
    // cannot be met without the parent.
    KRELL::LocalAllocator heap(4096, "Grow", 0, 0, 0, 16 * 1024, &parent);
    ASSERT_TRUE(heap.IsInitialised());
    EXPECT_EQ(parent.mRequests, (std::vector<std::string>{"LocalAllocator::Grow::HeapMem:4096/16"}));

    void* block = heap.Alloc(20000, "Board::Tiles", 0);
    ASSERT_NE(block, nullptr);
    // 20,004 bytes with the name slot, 64 more required, rounded up to two pages.
    EXPECT_EQ(parent.mRequests.back(), "LocalAllocator::Grow::Core:32768/16");
    EXPECT_TRUE(heap.IsPartOfCore(block));
    std::int32_t total = 0;
    std::int32_t largest = 0;
    heap.GrabMemInfo(&total, &largest);
    EXPECT_EQ(total, 4096) << "pages added later are not counted";
    // The block was given a name, but the lookup answers with the fixed text for an unavailable
    // registry.
    const char* name = KRELL::LightWeightContext::GetMemBlockName(block, heap.GetHeap()->GetUsableSize(block));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, KRELL::kContextRegistryUnavailable);
    EXPECT_GE(heap.GetCurrentMemUsage(), 20004u);
    // Only one block has been allocated so far, so the peak and the current usage must agree.
    EXPECT_EQ(heap.GetMemUsageHighTide(), heap.GetCurrentMemUsage());
    heap.Free(block, 0);
    EXPECT_EQ(heap.GetCurrentMemUsage(), 0u);
}

// Freed small blocks wait apart in the fast bins; defragmenting merges neighbours into one free block.
TEST_F(LocalHeap, DefragmentingMergesFreedSmallBlocks) {
    RecordingParent parent(64 * 1024);
    // Page size 0 rules out growth, so all the blocks share the first 4096 bytes.
    KRELL::LocalAllocator heap(4096, "Defrag", 0, 0, 0, 0, &parent);
    ASSERT_TRUE(heap.IsInitialised());
    std::vector<void*> small;
    for (int i = 0; i < 12; ++i) {
        small.push_back(heap.Alloc(40, "small", 0));
        ASSERT_NE(small.back(), nullptr);
    }
    void* guard = heap.Alloc(40, "guard", 0);  // keeps the small blocks from the top
    std::int32_t largest = 0;
    heap.GrabMemInfo(nullptr, &largest);
    // Leaves about 128 bytes at the top, well short of 12 * 40 = 480. A free block of 480 bytes
    // can then come only from merging the small ones.
    void* rest = heap.Alloc(static_cast<std::size_t>(largest) - 128, "rest", 0);  // the top is nearly used up
    ASSERT_NE(rest, nullptr);
    for (void* block : small) {
        heap.Free(block, 0);
    }
    // Measured after the frees but before merging, to show that freeing alone does not yield one
    // block of 480 bytes.
    std::int32_t before = 0;
    heap.GrabMemInfo(nullptr, &before);
    heap.DefragFreeSpace();
    std::int32_t after = 0;
    heap.GrabMemInfo(nullptr, &after);
    EXPECT_LT(before, 12 * 40);
    EXPECT_GE(after, 12 * 40) << "the twelve small blocks are one free block now";
    heap.Free(guard, 0);
    heap.Free(rest, 0);
}

TEST_F(LocalHeap, WithoutPagesAFailedRequestReturnsNull) {
    for (const std::int32_t page : {0, -1}) {
        SCOPED_TRACE(page);
        // Each case starts without a dump, so none can be left over from the one before.
        std::filesystem::remove_all(mRoot / "logs");
        // A new parent for each page size, so the one recorded request is the heap's own 4096
        // bytes.
        RecordingParent parent(64 * 1024);
        KRELL::LocalAllocator heap(4096, "NoGrow", 0, 32, 0, page, &parent);
        // The 64 KB parent could have supplied this, so null shows that the heap did not ask.
        EXPECT_EQ(heap.Alloc(20000, "Big", 0), nullptr);
        EXPECT_EQ(parent.mRequests.size(), 1u) << "nothing more was taken from the parent";
        // Page size 0 keeps the failure hook, which dumps the heap; a negative one installs no hook.
        EXPECT_EQ(std::filesystem::exists(mRoot / "logs" / "local_allocator_malloc_failure_dump_NoGrow.txt"),
                  page == 0);
        // A failed request must leave the heap usable, and a block needs no name.
        void* small = heap.Alloc(100, nullptr, 0);
        ASSERT_NE(small, nullptr);
        // The tags give a name but no alignment, so the 32 passed to the heap's constructor
        // applies.
        const QV::TagValuePair name{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>("tagged")};
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(heap.Alloc(64, &name)) % 32, 0u)
            << "tagged requests default to the heap's alignment";
    }
}

// A run that chose no place for files (every test that does not set one) writes no dump anywhere: the
// dump goes to the console output with the rest of the diagnostics.
TEST_F(LocalHeap, WithoutAWriteRootTheFailureDumpIsReportedNotWritten) {
    Host::SetWriteRoot("");
    const std::filesystem::path here = std::filesystem::current_path();
    // A dump written relative to the working directory would now land under mRoot, where the check
    // below can find it.
    std::filesystem::current_path(mRoot);
    Host::ReportCapture report;
    RecordingParent parent(64 * 1024);
    {
        KRELL::LocalAllocator heap(4096, "NoRoot", 0, 32, 0, 0, &parent);
        // Still allocated when the large request fails, so the dump has a block to list.
        void* kept = heap.Alloc(100, "Kept", 0);
        EXPECT_EQ(heap.Alloc(20000, "Big", 0), nullptr);
        heap.Free(kept, 0);
    }
    std::filesystem::current_path(here);
    EXPECT_FALSE(std::filesystem::exists(mRoot / "logs")) << "nothing lands in the working directory";
    EXPECT_NE(report.Text().find("QV Core Heap Dump"), std::string::npos) << report.Text();
    EXPECT_NE(report.Text().find("local_allocator_malloc_failure_dump_NoRoot"), std::string::npos);
    EXPECT_NE(report.Text().find("\t108\t112\n"), std::string::npos) << "the kept block is listed";
}

TEST_F(LocalHeap, BlockFormNeverGrows) {
    auto* memory = static_cast<std::byte*>(OSAllocFromMEM1ArenaLo(8192, 32));
    ASSERT_NE(memory, nullptr);
    {
        KRELL::LocalAllocator heap(8192, memory, "Over Block-1", 32, true);
        // The space and the hyphen become underscores; the heap's name is also used in the dump's
        // file name.
        EXPECT_STREQ(heap.GetName(), "Over_Block_1");
        void* block = heap.Alloc(1000, "a", 0);
        ASSERT_NE(block, nullptr);
        // The block must come from inside the caller's 8192 bytes, not from some other source.
        EXPECT_GE(static_cast<std::byte*>(block), memory);
        EXPECT_LT(static_cast<std::byte*>(block), memory + 8192);
        EXPECT_EQ(heap.Alloc(16000, "b", 0), nullptr);
    }
    // Done after the inner scope ends, because the heap lives in this memory until it is
    // destroyed.
    OSSetMEM1ArenaLo(memory);
}

TEST_F(LocalHeap, InitOnceDeInitOnceAndTheRegistry) {
    RecordingParent parent(64 * 1024);
    KRELL::LocalAllocator heap;
    EXPECT_FALSE(heap.IsInitialised());
    EXPECT_EQ(heap.GetHeapId(), -1);
    ASSERT_TRUE(heap.Init(8192, "Once", 0, 0, 0, 0, &parent));
    // A second Init is refused and changes nothing: the name stays and the parent sees no further
    // request.
    EXPECT_FALSE(heap.Init(8192, "Twice", 0, 0, 0, 0, &parent));
    EXPECT_STREQ(heap.GetName(), "Once");
    EXPECT_EQ(parent.mRequests.size(), 1u);
    // A list of addresses shared by all heaps; a heap that stayed listed after closing would leave
    // a dangling pointer.
    const auto& registry = KRELL::LocalAllocator::s_pLocalAllocators;
    EXPECT_NE(std::find(registry.begin(), registry.end(), &heap), registry.end());
    heap.DeInit();
    EXPECT_EQ(std::find(registry.begin(), registry.end(), &heap), registry.end());
    EXPECT_EQ(heap.GetHeap(), nullptr);
    // Closing twice must do no harm, since the destructor also runs later on a heap that is
    // already closed.
    heap.DeInit();
    EXPECT_FALSE(heap.IsInitialised());
}

}  // namespace local_heap_test
