// The game heap over MEM2: its two heaps, names, tags, usage figures, heap dumps, the failure hooks,
// and the allocation operators the game executable routes to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "foundation/memory/game_heap_operators.h"
#include "foundation/memory/game_heap_report.h"
#include "foundation/memory/general_allocator.h"
#include "foundation/memory/global_allocator.h"
#include "foundation/memory/light_weight_context.h"
#include "foundation/memory/named_new.h"
#include "foundation/tests/memory_heap_check.h"
#include "platform/os/host_allocator.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_file.h"
#include "platform/os/os_report.h"

namespace memory_game_heap_test {

using Heap = QV::Allocator::GeneralAllocator;
using QV::TagValuePair;

// Builds one record holding the name's address as an integer. It only points at the next record
// and the text, so both must outlive the allocation call that reads the chain.
QV::TagValuePair NameTag(const char* name, const TagValuePair* next = nullptr) {
    return {TagValuePair::kName, reinterpret_cast<std::uintptr_t>(name), next};
}

// The allocator is a process-wide singleton, so heaps are torn down and arenas reset both before
// and after each test. Every test therefore starts with no heap, and blocks it leaves allocated do
// not carry over into the next one.
class GameHeap : public testing::Test {
protected:
    GameHeap() {
        mGame->DestroyHeaps();
        Host::ResetArenas();
    }
    ~GameHeap() override {
        mGame->DestroyHeaps();
        Host::ResetArenas();
        // One test installs a named allocation hook; left in place, it would keep sending named
        // new to the game heap in later tests that expect the standard heap.
        KRELL::SetNamedAllocFunction(nullptr);
    }

    KRELL::GlobalAllocator* mGame = KRELL::GlobalAllocator::GetSingleton();
};

TEST_F(GameHeap, TheFirstAllocationCreatesBothHeapsInMem2Once) {
    EXPECT_EQ(KRELL::g_pAllocator, nullptr);
    KRELL::GameHeapDelete(nullptr);  // does not create the heaps
    mGame->Free(nullptr, 0);
    EXPECT_EQ(KRELL::g_pAllocator, nullptr);
    void* block = mGame->Alloc(10, "Test::First", 0);
    ASSERT_NE(block, nullptr);
    Heap* main = KRELL::g_pAllocator;
    Heap* second = KRELL::g_pOptionalDebugAllocator;
    ASSERT_NE(main, nullptr);
    ASSERT_NE(second, nullptr);
    // The main heap starts at the base of MEM2 and the second follows it directly, so the second
    // heap's address depends on the main heap's size.
    EXPECT_EQ(Host::AddressSpace::ToConsole(mGame->GetMainHeapMemory()), Host::kMem2Base);
    EXPECT_EQ(static_cast<std::byte*>(mGame->GetSecondHeapMemory()),
              static_cast<std::byte*>(mGame->GetMainHeapMemory()) + KRELL::kGameMainHeapSize);
    EXPECT_EQ(KRELL::OptionalDebugHeapSize, KRELL::kGameSecondHeapSize);
    EXPECT_EQ(mGame->GetCorrectAllocator(block), main);
    // Initialising again must be harmless: the checks below require the same two heap pointers,
    // and the first block is still live.
    mGame->InitAlloc();
    void* again = mGame->Alloc(10, "Test::Second", 0, 64, 0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(again) % 64, 0u);
    EXPECT_EQ(KRELL::g_pAllocator, main);
    EXPECT_EQ(KRELL::g_pOptionalDebugAllocator, second);
    mGame->Free(block, 0);
    mGame->Free(again, 0);
}

TEST_F(GameHeap, EveryBlockCarriesTheNameSlotInItsLastWord) {
    struct Case {
        std::size_t size;
        std::size_t chunk;  // 0 rounds to 4, plus the slot; 5 rounds to 8, plus the slot
    };
    // The expected chunks fit a 4-byte header on top of the slot, rounded up to a multiple of 8
    // with a minimum of 16. For 9 bytes: 12 + 4 + 4 = 20, so 24; for 100: 100 + 4 + 4 = 108, so
    // 112.
    for (const Case c : {Case{0, 16}, Case{5, 16}, Case{9, 24}, Case{100, 112}}) {
        void* block = mGame->Alloc(c.size, nullptr, 0);  // a null name is recorded like any other
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(KRELL::g_pAllocator->GetBlockSize(block), c.chunk) << c.size;
        // The slot sits at the end of the usable space, which rounding can make larger than the
        // request, so the lookup needs the usable size and not the size asked for.
        const std::size_t usable = KRELL::g_pAllocator->GetUsableSize(block);
        EXPECT_STREQ(KRELL::LightWeightContext::GetMemBlockName(block, usable), KRELL::kContextRegistryUnavailable);
        mGame->Free(block, 0);
    }
}

TEST_F(GameHeap, TaggedRequestsReadTheirChainAndTheSecondHeapServesTag0x10000) {
    // The value is 0, so the presence of the tag alone selects the second heap. It is also the
    // second link in the chain, behind the name, which shows that the reader goes past the first
    // record.
    const TagValuePair second{TagValuePair::kSecondHeap, 0, nullptr};
    const TagValuePair name = NameTag("Test::Second", &second);
    void* block = mGame->Alloc(100, &name);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(mGame->GetCorrectAllocator(block), KRELL::g_pOptionalDebugAllocator);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % KRELL::kGameHeapDefaultAlignment, 0u);
    EXPECT_EQ(KRELL::g_pOptionalDebugAllocator->ValidateAddress(block, Heap::kValidateBlockStart), block);
    mGame->Free(block, 0);
    // The same address that validated as a block start while live must be rejected once freed.
    EXPECT_EQ(KRELL::g_pOptionalDebugAllocator->ValidateAddress(block, Heap::kValidateBlockStart), nullptr);
    // High memory through the flags tag.
    const TagValuePair high{TagValuePair::kFlags, 1, nullptr};
    // The cast makes the null a tag chain rather than a name; an empty chain means default
    // settings and a block from the low end of the main heap.
    void* low = mGame->Alloc(100, static_cast<const TagValuePair*>(nullptr));
    void* top = mGame->Alloc(100, &high);
    EXPECT_GT(top, low);
    // Being above the middle of a nearly empty heap shows that flag 1 takes memory from the top
    // end, not merely the next free address.
    EXPECT_GT(static_cast<std::byte*>(top),
              static_cast<std::byte*>(mGame->GetMainHeapMemory()) + KRELL::kGameMainHeapSize / 2);
    mGame->Free(low, 0);
    mGame->Free(top, 0);
}

TEST(TagChain, ReadingFollowsTheChainRules) {
    // Records are declared back to front because each needs the address of the one after it. The
    // chain from early reads alignment 32, an unknown tag, then alignment 64.
    const TagValuePair late{TagValuePair::kAlignment, 64, nullptr};
    const TagValuePair unknown{77, 5, &late};
    const TagValuePair early{TagValuePair::kAlignment, 32, &unknown};
    const TagValuePair emptyFirst{TagValuePair::kEnd, 0, &early};
    const TagValuePair endInside{TagValuePair::kEnd, 0, &late};
    const TagValuePair beforeEnd{TagValuePair::kAlignment, 32, &endInside};
    struct Case {
        const TagValuePair* chain;
        QV::TagChainEnd end;
        bool found;
        std::uintptr_t value;
    };
    // With kLastRecord a later match overrides an earlier one, giving 64, and an end tag in the
    // middle is passed over. An end tag at the head still hides everything behind it. With
    // kFirstEndTag the walk stops at the inner end tag, so 32 stands.
    for (const Case c : {Case{&early, QV::TagChainEnd::kLastRecord, true, 64},
                         Case{&emptyFirst, QV::TagChainEnd::kLastRecord, false, 0},
                         Case{nullptr, QV::TagChainEnd::kLastRecord, false, 0},
                         Case{&beforeEnd, QV::TagChainEnd::kLastRecord, true, 64},
                         Case{&beforeEnd, QV::TagChainEnd::kFirstEndTag, true, 32}}) {
        std::uintptr_t value = 0;
        EXPECT_EQ(QV::FindTag(c.chain, TagValuePair::kAlignment, &value, c.end), c.found);
        EXPECT_EQ(value, c.value);
    }
    QV::TagRequest request;
    request.mAlignment = 16;
    // A chain without an alignment leaves the 16 already in the request, so defaults can be set
    // before reading.
    request.Read(&emptyFirst);
    EXPECT_EQ(request.mAlignment, 16u);
    request.Read(&early);
    EXPECT_EQ(request.mAlignment, 64u);
    EXPECT_FALSE(request.mSecondHeap);
}

TEST_F(GameHeap, UsageFiguresTrackLiveBytesAndKeepThePeak) {
    void* first = mGame->Alloc(10, "Test::A", 0);
    const std::uint32_t before = mGame->GetCurrentMemUsage();
    EXPECT_EQ(before, 24u);  // 10 rounds to 12, plus the slot: a 24-byte chunk
    void* block = mGame->Alloc(1000, "Test::B", 0);
    const std::uint32_t peak = mGame->GetCurrentMemUsage();
    // Usage counts whole chunks, not requested bytes: 1000 becomes 1000 + 4 + 4 = 1008, so the
    // peak is 24 + 1008 = 1032.
    EXPECT_EQ(peak, before + KRELL::g_pAllocator->GetBlockSize(block));
    mGame->Free(block, 0);
    EXPECT_EQ(mGame->GetCurrentMemUsage(), before);
    // The high tide stays at the peak after the free, while current usage falls back to 24.
    EXPECT_EQ(mGame->GetMemUsageHighTide(), peak);
    mGame->Free(nullptr, 0);
    EXPECT_EQ(mGame->GetCurrentMemUsage(), before);
    EXPECT_LT(mGame->GetLargestFreeBlockLowTide(), KRELL::kGameMainHeapSize);
    mGame->Free(first, 0);
}

TEST_F(GameHeap, TheReportGivesUseHighWaterAndLargestFreeBlock) {
    const KRELL::GameHeapFigures none = KRELL::ReadGameHeapFigures();  // no heap yet: all 0, and none made
    EXPECT_EQ(none.size + none.inUse + none.highWater + none.largestFree, 0u);
    EXPECT_EQ(KRELL::g_pAllocator, nullptr);
    void* kept = mGame->Alloc(1000, "Test::Kept", 0);
    // Freed again before the figures are read, so that bytes in use and high water differ and
    // cannot be mistaken for each other.
    void* gone = mGame->Alloc(50000, "Test::Gone", 0);
    const std::uint32_t keptBytes = KRELL::g_pAllocator->GetBlockSize(kept);
    const std::uint32_t peak = keptBytes + KRELL::g_pAllocator->GetBlockSize(gone);
    mGame->Free(gone, 0);
    const KRELL::GameHeapFigures figures = KRELL::ReadGameHeapFigures();
    EXPECT_EQ(figures.size, KRELL::kGameMainHeapSize);
    EXPECT_EQ(figures.inUse, keptBytes);
    EXPECT_EQ(figures.highWater, peak);
    EXPECT_LE(figures.largestFree, KRELL::kGameMainHeapSize - keptBytes);
    // The 4096 bytes of slack cover the heap's own bookkeeping. It is far less than the 50000 just
    // freed, so the bound holds only if that block merged back into the free space.
    EXPECT_GT(figures.largestFree, KRELL::kGameMainHeapSize - keptBytes - 4096);

    char text[160];
    const int length = KRELL::FormatGameHeapReport({53215232, 1024, 2048, 4096}, text, sizeof text);
    const std::string line = "game heap: 1024 bytes in use, high-water 2048, largest free block 4096 of 53215232";
    EXPECT_EQ(text, line);
    EXPECT_EQ(length, static_cast<int>(line.size()));
    // Twelve bytes hold eleven characters and the terminator. The return value is still the full
    // length, as with snprintf, so a caller can detect the cut by comparing it with the buffer
    // size.
    char cut[12];
    EXPECT_EQ(KRELL::FormatGameHeapReport({53215232, 1024, 2048, 4096}, cut, sizeof cut), length);
    EXPECT_STREQ(cut, "game heap: ");

    Host::ReportCapture said;
    KRELL::ReportGameHeap();
    EXPECT_EQ(said.Text(), "game heap: " + std::to_string(keptBytes) + " bytes in use, high-water " +
                               std::to_string(peak) + ", largest free block " + std::to_string(figures.largestFree) +
                               " of 53215232\n");
    mGame->Free(kept, 0);
}

// Sends dump files to a temporary directory named after the process id, so that test processes
// running side by side do not share files. The earlier write root is saved first and put back
// before the directory is removed.
class GameHeapDump : public GameHeap {
protected:
    GameHeapDump() : mRoot(std::filesystem::path(testing::TempDir()) / ("heap-dump-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(mRoot);
        mPreviousRoot = Host::GetWriteRoot();
        Host::SetWriteRoot(mRoot.string());
    }
    ~GameHeapDump() override {
        Host::SetWriteRoot(mPreviousRoot);
        std::filesystem::remove_all(mRoot);
    }
    // A file that does not exist reads as an empty string, so a missing dump shows up as a failed
    // comparison.
    std::string Read(const char* name) {
        std::ifstream file(mRoot / "logs" / (std::string(name) + ".txt"));
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::filesystem::path mRoot;
    std::string mPreviousRoot;
};

// Dumps print console addresses as eight hex digits, so a host pointer has to be translated before
// it can be matched against the text.
std::string Hex(const void* block) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", Host::AddressSpace::ToConsole(block));
    return text;
}

TEST_F(GameHeapDump, TheDumpListsTheCoreBlocksAndFreeSpaceInItsFormat) {
    void* a = mGame->Alloc(100, "Test::A", 0);
    void* cached = mGame->Alloc(20, "Test::Cached", 0);
    // Allocated after the cached block, so that block lies between two live ones when it is freed
    // and is not next to the free space at the top.
    void* b = mGame->Alloc(100, "Test::B", 0);
    void* high = mGame->Alloc(100, "Test::High", 1);
    mGame->Free(cached, 0);  // in a fast bin: no line
    mGame->DumpHeap("dump");
    // The core record takes 56 bytes and the fenceposts 16; a, b and high take 112 each, cached 32.
    const std::uint32_t top = KRELL::kGameMainHeapSize - 56 - 16 - 3 * 112 - 32;
    // Rows run in address order. A live row shows 108 of its 112 bytes as data, the other 4 being
    // the header. A free row is listed 8 bytes past where a block's data would begin, hence b +
    // 112 + 8, and its data size is 16 less than its chunk.
    const std::string expected =
        "QV Core Heap Dump\t1.06.02\tRelease\tWii\tGlobal Heap Memory Dump\n"
        "Address\tType\tData size\tBlock size\n"
        "00000000\tCore\t0\t53215232\n" +
        Hex(a) + "\tCONTEXTREGISTRYUNAVAILABLE\t108\t112\n" + Hex(b) + "\tCONTEXTREGISTRYUNAVAILABLE\t108\t112\n" +
        Hex(static_cast<std::byte*>(b) + 120) + "\tSPACE\t" + std::to_string(top - 16) + "\t" + std::to_string(top) +
        "\n" + Hex(high) + "\tCONTEXTREGISTRYUNAVAILABLE\t108\t112\n";
    EXPECT_EQ(Read("dump"), expected);
    // Merged, the cached block's space shows again (inside the top).
    KRELL::g_pAllocator->ClearCache();
    mGame->DumpHeap("merged");
    // Follows the same free-row rule: the merged space now starts at the cached block's chunk, so
    // it is listed at that block's address plus 8. The sizes are left out of the match.
    EXPECT_NE(Read("merged").find(Hex(static_cast<std::byte*>(cached) + 8) + "\tSPACE\t"), std::string::npos);
    for (void* block : {a, b, high})
        mGame->Free(block, 0);
}

TEST_F(GameHeapDump, LinesAreWrittenInTurnAndCutAtTheFormatBuffer) {
    // The backslash is taken as a directory separator, since Read finds the result as lines.txt
    // inside logs.
    ASSERT_TRUE(mGame->OpenFile("logs\\lines.txt"));
    mGame->PrintToFile("%s-%d\n", "first", 1);
    // Only 8191 characters survive, which is an 8192-byte format buffer less its terminator. The
    // cut applies to each call, not to the file.
    mGame->PrintToFile("%s", std::string(9000, 'x').c_str());
    mGame->CloseFile();
    const std::string text = Read("lines");
    EXPECT_EQ(text, "first-1\n" + std::string(8191, 'x'));
}

TEST_F(GameHeapDump, ADumpThatCannotBeOpenedFormatsAndDropsEveryLine) {
    // A path that climbs out of the write root is refused. Printing and closing must still be
    // callable afterwards, because a dump in progress does not stop for a failed open.
    EXPECT_FALSE(mGame->OpenFile("../outside.txt"));
    mGame->PrintToFile("%s\n", "dropped");
    mGame->CloseFile();
    mGame->DumpHeap("x/../../escape");  // a refused path writes nothing anywhere
    EXPECT_FALSE(std::filesystem::exists(mRoot.parent_path() / "escape.txt"));
}

using GameHeapDeathTest = GameHeap;

TEST_F(GameHeapDeathTest, TheMainHeapRunningOutPrintsItsReportAndHalts) {
    // The death check runs the statement in a child process, so the halt leaves this process and
    // its heap alone. The request exceeds the whole heap by 4096 bytes and cannot succeed whatever
    // is free.
    EXPECT_DEATH((void)mGame->Alloc(KRELL::kGameMainHeapSize + 0x1000, "Test::Huge", 0),
                 "GlobalAllocator\n Failed to allocate [0-9]+ bytes.\n Heap size 53215232, largest free [0-9]+");
}

TEST_F(GameHeapDeathTest, FreeingAnAddressOutsideBothHeapsHalts) {
    // The heaps must exist first, so that the stack address is rejected for lying in neither of
    // them and not because there are none.
    mGame->InitAlloc();
    int local = 0;
    EXPECT_DEATH(mGame->Free(&local, 0), "GetCorrectAllocator\\(\\) - failure");
}

TEST_F(GameHeap, TheSecondHeapRetriesAndThenGivesUp) {
    const TagValuePair second{TagValuePair::kSecondHeap, 1, nullptr};
    // The heap's own records take part of its memory, so a block of its full size never fits.
    // Unlike the main heap, this one returns null instead of halting, and the smaller request
    // after it shows the heap is still usable.
    EXPECT_EQ(mGame->Alloc(KRELL::kGameSecondHeapSize, &second), nullptr);
    EXPECT_NE(mGame->Alloc(1000, &second), nullptr);
}

// ---- the operators of the game executable ---------------------------------------------------------

TEST_F(GameHeap, UnnamedNewIsAHighBlockAlignedForAnyType) {
    void* low = mGame->Alloc(16, "Test::Low", 0);
    // A request for 0 bytes must still give a distinct, non-null block, as C++ requires of
    // operator new.
    void* object = KRELL::GameHeapNew(0, false);
    void* array = KRELL::GameHeapNew(24, true);
    ASSERT_NE(object, nullptr);
    ASSERT_NE(array, nullptr);
    EXPECT_NE(object, array);
    for (void* block : {object, array}) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u);
        // The low block came from the bottom of the heap, so lying above it shows that unnamed new
        // allocates from the top end.
        EXPECT_GT(block, low);
        EXPECT_STREQ(KRELL::LightWeightContext::GetMemBlockName(block, KRELL::g_pAllocator->GetUsableSize(block)),
                     KRELL::kContextRegistryUnavailable);
    }
    void* wide = KRELL::GameHeapNew(24, false, 128);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide) % 128, 0u);
    for (void* block : {object, array, wide, low})
        KRELL::GameHeapDelete(block);
    // The low block came from Alloc and not from GameHeapNew, yet GameHeapDelete accounts for it
    // as well, bringing usage to exactly 0.
    EXPECT_EQ(mGame->GetCurrentMemUsage(), 0u);
}

TEST_F(GameHeap, TheContainerLibrarysAlignedNewHonoursItsAlignment) {
    // From here on named new is served by the game heap, until the fixture's destructor clears the
    // hook.
    KRELL::SetNamedAllocFunction(&KRELL::GameHeapNamedAlloc);
    std::vector<void*> blocks;
    // Blocks of odd sizes in between move the heap's next free address through every 16-byte step, so
    // a heap that kept only its default alignment would hand out a misaligned block here.
    for (std::size_t step = 0; step < 8; ++step) {
        blocks.push_back(::operator new[](16 * step + 1, "Test::Filler", 0, 0u, nullptr, 0));
        for (const std::size_t alignment : {64u, 128u}) {
            SCOPED_TRACE(std::to_string(step) + " / " + std::to_string(alignment));
            void* aligned = ::operator new[](100, alignment, 0, "Test::Aligned", 0, 0u, nullptr, 0);
            // With an offset of 8 it is the address plus 8 that must be aligned, not the block
            // itself: for 64, the block starts 56 bytes past a multiple of 64.
            void* offset = ::operator new[](100, alignment, 8, "Test::Offset", 0, 0u, nullptr, 0);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % alignment, 0u);
            EXPECT_EQ((reinterpret_cast<std::uintptr_t>(offset) + 8) % alignment, 0u);
            blocks.insert(blocks.end(), {aligned, offset});
        }
    }
    void* named = ::operator new[](100, "Test::Named", 0, 0u, nullptr, 0);
    const TagValuePair flags{TagValuePair::kFlags, 1, nullptr};
    void* tagged = ::operator new(100, "Test::Tagged", flags);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(named) % 16, 0u);
    EXPECT_GT(static_cast<std::byte*>(tagged),
              static_cast<std::byte*>(mGame->GetMainHeapMemory()) + KRELL::kGameMainHeapSize / 2);
    blocks.insert(blocks.end(), {named, tagged});
    for (void* block : blocks) {
        EXPECT_EQ(mGame->GetCorrectAllocator(block), KRELL::g_pAllocator);
        KRELL::GameHeapDelete(block);
    }
}

// The host's own buffers (the graphics processor's command lists, the rasteriser's frame and depth
// buffers, pictures) grow and go between the game's blocks every frame. Made in a host memory scope they
// come from the C heap, so however often the pattern runs, the game heap stands exactly as it was.
TEST_F(GameHeap, BuffersMadeInAHostMemoryScopeLeaveTheGameHeapAsItWas) {
    void* game = KRELL::GameHeapNew(100, false);
    const KRELL::GameHeapFigures before = KRELL::ReadGameHeapFigures();
    std::vector<void*> kept;
    for (int round = 0; round < 64; ++round) {
        const Host::HostMemoryScope host;
        // Sizes cycle from 4 KiB to 512 KiB over eight rounds, so growing buffers would leave
        // visible marks on the game heap if they were placed there.
        void* grown = KRELL::GameHeapNew(std::size_t{4096} << (round % 8), true);
        void* wide = KRELL::GameHeapNew(100, false, 64);
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide) % 64, 0u);
        KRELL::GameHeapDelete(grown);
        kept.push_back(wide);  // freed later, outside the scope
    }
    // These blocks were made inside a scope and are deleted outside it. Deletion must go by where
    // a block came from, not by whether a scope is active at that moment.
    for (void* block : kept) {
        KRELL::GameHeapDelete(block);
    }
    const KRELL::GameHeapFigures after = KRELL::ReadGameHeapFigures();
    EXPECT_EQ(after.inUse, before.inUse);
    // An unchanged high water rules out even a brief visit to the game heap, which bytes in use
    // alone would not reveal.
    EXPECT_EQ(after.highWater, before.highWater);
    EXPECT_EQ(after.largestFree, before.largestFree);
    // The game's own block goes back to the game heap wherever it is deleted.
    {
        const Host::HostMemoryScope host;
        KRELL::GameHeapDelete(game);
    }
    EXPECT_EQ(mGame->GetCurrentMemUsage(), 0u);
}

TEST(HostMemoryScope, NestsAndBelongsToItsThread) {
    EXPECT_FALSE(Host::HostMemoryScope::Active());
    {
        const Host::HostMemoryScope outer;
        {
            const Host::HostMemoryScope inner;
            EXPECT_TRUE(Host::HostMemoryScope::Active());
        }
        // Leaving the inner scope must not end the outer one, so a plain flag cleared on exit
        // would fail here.
        EXPECT_TRUE(Host::HostMemoryScope::Active());
        // Starts as true, so the false expected below can only have been written by the other
        // thread; the join makes it readable here.
        bool elsewhere = true;
        std::thread([&elsewhere] { elsewhere = Host::HostMemoryScope::Active(); }).join();
        EXPECT_FALSE(elsewhere);
    }
    EXPECT_FALSE(Host::HostMemoryScope::Active());
}

// Uses no fixture and sets no hook, so named new falls back to the standard heap.
TEST(NamedNew, TheStandardHeapHonoursAlignmentAndPairsWithDelete) {
    void* aligned = ::operator new[](100, 256, 0, "Test::Aligned", 0, 0u, nullptr, 0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 256, 0u);
    // The release is given the same alignment as the allocation, both for 256 and for the small 8
    // below.
    KRELL::ReleaseAligned(aligned, 256);
    void* plain = ::operator new[](100, 8, 0, "Test::Plain", 0, 0u, nullptr, 0);
    KRELL::ReleaseAligned(plain, 8);
    // Named new without an alignment is paired with the ordinary delete, so it must return a
    // pointer that the standard operators can free.
    auto* array = new ("Test::Array") int[10];
    delete[] array;
    auto* object = new ("Test::Object") int(5);
    delete object;
}

}  // namespace memory_game_heap_test
