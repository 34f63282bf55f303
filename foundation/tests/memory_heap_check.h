// Test support for the general heap: a core in the console region, and a full consistency check that
// walks the heap with its own report interface and then looks at its lists from the inside.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/memory/general_allocator.h"
#include "foundation/memory/general_allocator_internal.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_arena.h"

namespace QV::Allocator {

// Reads the heap's internals for the tests. The small accessors give single values; Check ties
// them together by walking the cores chunk by chunk and then comparing what it found with the
// bins, side lists and fast bins. It expects that no other thread changes the heap meanwhile.
struct GeneralAllocatorTestAccess {
    using Heap = GeneralAllocator;
    using Chunk = GeneralAllocator::Chunk;

    // The flags share the size word with the chunk's size. This one describes the chunk in front,
    // not the chunk that carries it.
    static constexpr std::uint32_t kPrevInUse = 1;
    static constexpr std::uint32_t kInternal = 4;
    static constexpr std::uint32_t kFast = 0x80000000u;

    // Sizes are multiples of 8, so bits 0 to 2 are free for flags, and bit 31 marks a fast chunk.
    // A word of 0x8000001D gives 24.
    static std::uint32_t Size(const Chunk* c) { return c->mnSize & 0x7FFFFFF8u; }
    // The offset counts bytes; adding a chunk's own size leads to its neighbour's header.
    static const Chunk* At(const Chunk* c, std::uint32_t offset) {
        return reinterpret_cast<const Chunk*>(reinterpret_cast<const std::byte*>(c) + offset);
    }
    // Below 512 each multiple of 8 has its own bin; above, the ranges widen step by step. 504
    // gives 63, 512 gives 56 + 8 = 64, and 640 to 703 all give 66. The index never falls as the
    // size grows.
    static unsigned BinIndex(std::uint32_t s) {
        if (s < 512)
            return s / 8;
        if (s / 64 <= 32)
            return 56 + s / 64;
        if (s / 512 <= 20)
            return 91 + s / 512;
        if (s / 4096 <= 10)
            return 110 + s / 4096;
        if (s / 32768 <= 4)
            return 119 + s / 32768;
        if (s / 262144 <= 2)
            return 124 + s / 262144;
        return 126;
    }

    static const Chunk* Top(Heap& heap) { return heap.HasTop() ? heap.mpTopChunk : nullptr; }
    static const std::byte* Fence(Heap& heap) { return heap.mpHighFence; }
    // The raw word, with bit 0 still in it: that bit is set once a chunk has gone into a fast bin.
    static std::uint32_t FastLimitWord(Heap& heap) { return heap.mnMaxFastBinChunkSize; }
    // Index 0 holds chunks of 16 bytes, index 1 those of 24, and so on in steps of 8.
    static const Chunk* FastBinHead(Heap& heap, unsigned index) { return heap.mpFastBinArray[index]; }
    // A bin's chunks, front to back.
    static std::vector<const Chunk*> BinChunks(Heap& heap, unsigned index) {
        std::vector<const Chunk*> chunks;
        Chunk* bin = heap.BinAt(index);
        // The list is circular and ends at the bin itself; the cap ends the walk if broken links
        // never lead back there.
        for (Chunk* c = heap.Forward(bin); c != bin && chunks.size() < 100000; c = heap.Forward(c))
            chunks.push_back(c);
        return chunks;
    }
    static bool InUnsortedList(Heap& heap, const Chunk* chunk) {
        // Bin 1 is the unsorted list, where freed chunks wait before they are filed by size.
        Chunk* bin = heap.BinAt(1);
        for (Chunk* c = heap.Forward(bin); c != bin; c = heap.Forward(c)) {
            if (c == chunk)
                return true;
        }
        return false;
    }

    // With a top, a bin's side lists hold exactly its chunks below and above the top, each list in the
    // bin's order; without one, no chunk is in a side list.
    template <typename Fail>
    static void CheckSideLists(Heap& heap, unsigned index, Fail&& fail) {
        Chunk* bin = heap.BinAt(index);
        for (const bool above : {false, true}) {
            Chunk* head = heap.SideHead(index, above);
            // Returns the given chunk if it lies on the wanted side, else the next one in the bin
            // that does, or the bin itself at the end. Without a top it runs straight to the end,
            // so both side lists must then be empty.
            auto nextOfSide = [&](Chunk* from) {
                while (from != bin && (!heap.HasTop() || heap.IsAboveTop(from) != above))
                    from = heap.Forward(from);
                return from;
            };
            Chunk* expected = nextOfSide(heap.Forward(bin));
            int guard = 0;
            for (Chunk* c = heap.SideForward(head); c != head; c = heap.SideForward(c)) {
                if (++guard > 1000000) {
                    fail("side list does not end");
                    return;
                }
                // The successor's backward link must lead back here. For the last chunk the
                // successor is the head, so the head's link is covered too.
                if (heap.SideLinkTarget(Heap::SideOf(heap.SideForward(c)).mnBackward) != c)
                    fail("broken side links");
                // After a first mismatch the two walks no longer correspond, so going on would
                // just repeat the error.
                if (c != expected) {
                    fail("side list is not its bin's chunks of that side in order");
                    return;
                }
                expected = nextOfSide(heap.Forward(expected));
            }
            // The side list has ended while the bin still has a chunk of that side.
            if (expected != bin)
                fail("binned chunk missing from its side list");
        }
        if (!heap.HasTop()) {
            for (Chunk* c = heap.Forward(bin); c != bin; c = heap.Forward(c)) {
                // A forward link of 0 means that the chunk is in no side list.
                if (Heap::SideOf(c).mnForward != 0)
                    fail("side list without a top");
            }
        }
    }

    // Every inconsistency found, as text (empty when the heap is sound).
    static std::string Check(Heap& heap) {
        std::string errors;
        auto fail = [&](const std::string& what) {
            // Nothing more is added once the text has reached 2000 characters, so a badly broken
            // heap still gives a readable message.
            if (errors.size() < 2000)
                errors += what + "\n";
        };
        // The walk over the cores fills these two sets; steps 2 and 3 then compare the lists
        // against them in both directions.
        std::set<const Chunk*> freeChunks;  // free and not in a fast bin
        std::set<const Chunk*> fastChunks;
        // 1. Walk every core with the heap's own live report.
        alignas(16) std::byte buffer[256];
        void* report = heap.ReportBegin(nullptr, Heap::kBlockTypeAll, false, buffer, sizeof buffer);
        if (report == nullptr)
            return "no report context\n";
        const Chunk* expected = nullptr;
        const Chunk* coreEnd = nullptr;
        bool previousFree = false;
        // Kept apart from previousFree because a fast chunk is neither: it is not in use, yet its
        // neighbour's flag still says so, which keeps it from being merged.
        bool previousUsedOrFast = true;
        // Runs when the next core begins and once more after the loop for the last core. Before
        // the first core both pointers are null and it does nothing.
        auto closeCore = [&]() {
            if (expected != nullptr && expected != coreEnd)
                fail("chunks do not reach the core's fenceposts");
            if (coreEnd != nullptr) {
                // The first fencepost has size 8 and its flag must describe the core's last real
                // chunk. The second is 8 plus the previous-in-use bit, hence 9.
                if (Size(coreEnd) != 8 || ((coreEnd->mnSize & kPrevInUse) != 0) != previousUsedOrFast)
                    fail("bad first fencepost");
                if (At(coreEnd, 8)->mnSize != 9)
                    fail("bad second fencepost");
            }
        };
        while (const Heap::BlockInfo* info = heap.ReportNext(report, Heap::kBlockTypeAll)) {
            if (info->mBlockType == Heap::kBlockTypeCore) {
                closeCore();
                const Heap::CoreBlock* core = heap.FindCoreBlockForAddress(info->mpCore);
                if (core == nullptr || core->mpCore != info->mpCore) {
                    fail("core record names no core");
                    break;
                }
                expected = info->mpCore;
                // Two fenceposts of 8 bytes close the core: in one of 4096 bytes they lie at 4080
                // and 4088.
                coreEnd = reinterpret_cast<const Chunk*>(reinterpret_cast<const std::byte*>(core) + core->mnSize - 16);
                previousFree = false;
                previousUsedOrFast = true;
                // No chunk lies in front of the first one, so its flag must keep a free from
                // looking there for a neighbour to merge.
                if ((expected->mnSize & kPrevInUse) == 0)
                    fail("first chunk of a core without previous-in-use");
                continue;
            }
            const Chunk* chunk = info->mpBlock;
            // The walk stops here, since every later position is worked out from this one.
            if (chunk != expected) {
                fail("chunks are not contiguous");
                break;
            }
            const std::uint32_t size = Size(chunk);
            if (size < 16 || size % 8 != 0)
                fail("bad chunk size");
            if (((chunk->mnSize & kPrevInUse) != 0) != previousUsedOrFast)
                fail("previous-in-use flag is wrong");
            const bool fast = (chunk->mnSize & kFast) != 0;
            // The neighbour's header can be read even behind the last chunk, because the fencepost
            // is there.
            const bool nextSaysUsed = (At(chunk, size)->mnSize & kPrevInUse) != 0;
            // Tested before the reported type, so a fast chunk is handled here whatever type the
            // report gives it.
            if (fast) {
                if ((chunk->mnSize & kInternal) == 0)
                    fail("fast chunk without the internal mark");
                if (!nextSaysUsed)
                    fail("fast chunk whose neighbour thinks it free");
                fastChunks.insert(chunk);
                previousFree = false;
                previousUsedOrFast = true;
            } else if (info->mBlockType == Heap::kBlockTypeFree) {
                // Neighbouring free chunks should have been merged, except for fast ones, which do
                // not count as free here.
                if (previousFree)
                    fail("two free chunks side by side");
                // A free chunk's size is repeated in the next chunk's mnPriorSize, from where a
                // later free finds the start of the chunk in front.
                if (At(chunk, size)->mnPriorSize != size)
                    fail("free chunk without its footer");
                freeChunks.insert(chunk);
                previousFree = true;
                previousUsedOrFast = false;
            } else {
                if (!nextSaysUsed)
                    fail("chunk in use whose neighbour thinks it free");
                // Data starts 8 bytes into the chunk and runs 4 bytes into the next one, so a
                // 24-byte chunk offers 20 bytes.
                if (info->mpData != reinterpret_cast<const std::byte*>(chunk) + 8 || info->mnDataSize != size - 4)
                    fail("bad record of a block in use");
                previousFree = false;
                previousUsedOrFast = true;
            }
            expected = At(chunk, size);
        }
        closeCore();
        heap.ReportEnd(report);

        // 2. Every free chunk is the top or sits in exactly one list, in the right bin.
        const Chunk* top = Top(heap);
        std::map<const Chunk*, int> listed;
        if (top != nullptr) {
            // The top is in no bin, so it is counted here; otherwise the totals compared below
            // would differ by one.
            listed[top]++;
            if (heap.Forward(top) != top || heap.Backward(top) != top)
                fail("top not linked to itself");
            if (Fence(heap) != reinterpret_cast<const std::byte*>(top) + Size(top) / 2)
                fail("fence not in the top's middle");
        }
        for (unsigned i = 1; i < 128; ++i) {
            Chunk* bin = heap.BinAt(i);
            std::uint32_t previous = 0;
            int guard = 0;
            for (Chunk* c = heap.Forward(bin); c != bin; c = heap.Forward(c)) {
                if (++guard > 1000000) {
                    fail("list does not end");
                    break;
                }
                if (heap.Backward(heap.Forward(c)) != c)
                    fail("broken links");
                listed[c]++;
                // The unsorted list, bin 1, mixes sizes, so the rules on size, order and bitmap
                // start at bin 2.
                if (i >= 2) {
                    if (BinIndex(Size(c)) != i)
                        fail("chunk in the wrong bin");
                    // Bins from 64 on cover a range of sizes and must ascend; each lower bin holds
                    // a single size.
                    if (i >= 64 && Size(c) < previous)
                        fail("large bin out of order");
                    previous = Size(c);
                    if (!heap.IsBinMarked(i))
                        fail("non-empty bin without its bitmap bit");
                }
            }
            // Bin 2 holds chunks of 16 bytes, which have no room for side links; these need at
            // least 24.
            if (i >= 3)
                CheckSideLists(heap, i, fail);
        }
        // Chunks outside the bins are in no side list.
        Chunk* unsorted = heap.BinAt(1);
        for (Chunk* c = heap.Forward(unsorted); c != unsorted; c = heap.Forward(c)) {
            if (Size(c) >= 24 && Heap::SideOf(c).mnForward != 0)
                fail("unsorted chunk in a side list");
        }
        if (top != nullptr && Size(top) >= 24 && Heap::SideOf(top).mnForward != 0)
            fail("top in a side list");
        for (const auto& [chunk, count] : listed) {
            if (count != 1)
                fail("chunk listed twice");
            if (freeChunks.count(chunk) == 0)
                fail("listed chunk is not a free chunk of a core");
        }
        // Each listed chunk was just found to be free, so equal counts mean that no free chunk is
        // missing from the lists.
        if (listed.size() != freeChunks.size())
            fail("free chunk in no list");
        // 3. Fast bins hold exactly the fast chunks, each in the bin of its size.
        std::size_t fastCount = 0;
        for (unsigned i = 0; i < 10; ++i) {
            for (const Chunk* c = heap.mpFastBinArray[i]; c != nullptr; c = heap.DecodeLink(c->mpNextChunk)) {
                ++fastCount;
                // The inverse of the bin choice: 16 / 8 - 2 gives 0 and 88 / 8 - 2 gives 9, the
                // last of the ten bins.
                if (Size(c) / 8 - 2 != i)
                    fail("fast chunk in the wrong fast bin");
                if (fastChunks.count(c) == 0)
                    fail("fast bin holds a chunk that is not marked");
                // Ends the walk of a list that loops.
                if (fastCount > 1000000)
                    break;
            }
        }
        if (fastCount != fastChunks.size())
            fail("marked chunk in no fast bin");
        // One direction only: the bit may be set while the fast bins are empty, but chunks there
        // without it are an error.
        if (fastCount != 0 && (heap.mnMaxFastBinChunkSize & 1u) == 0)
            fail("fast chunks without the limit's bit 0");
        return errors;
    }
};

}  // namespace QV::Allocator

namespace memory_test_support {

// A block of the MEM2 arena for a heap's core; the arenas are reset when the object goes.
class ArenaCores {
public:
    // Resetting here and in the destructor takes back every core at once, so a heap must not be
    // used after its ArenaCores object is gone. Declare this object before the heaps that use it.
    ArenaCores() { Host::ResetArenas(); }
    ~ArenaCores() { Host::ResetArenas(); }
    // A copy's destructor would reset the arenas while the first object's cores are still in use.
    ArenaCores(const ArenaCores&) = delete;
    ArenaCores& operator=(const ArenaCores&) = delete;

    // Each call takes fresh memory from the arena's low end; a single core cannot be given back.
    [[nodiscard]] void* Take(std::uint32_t size, std::uint32_t align = 16) {
        return OSAllocFromMEM2ArenaLo(size, align);
    }
};

}  // namespace memory_test_support
