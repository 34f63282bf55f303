// Cores, trimming, shutdown, aligned allocation, reallocation and zero-filled allocation.
#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/memory/c_allocation.h"
#include "foundation/memory/general_allocator.h"
#include "foundation/memory/general_allocator_internal.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_mutex.h"

namespace QV::Allocator {

using namespace general_allocator_internal;

namespace general_allocator_core {

// Cores the heap took from the C allocation functions go back there.
std::size_t ReleaseSystemCore(GeneralAllocator*, void* core, std::size_t size, void*) {
    KRELL::free(core);
    return size;
}

// The tested address is where the caller's data at that offset falls, not the chunk header: block
// start is chunk plus kBlockOffset, and offset counts on from there.
[[nodiscard]] bool IsAlignedFor(std::uintptr_t chunk, std::uint32_t alignment, std::uint32_t offset) {
    return (chunk + kBlockOffset + offset) % alignment == 0;
}

// The first chunk position at or after chunk whose block plus offset is aligned, leaving either no gap
// or a gap that can be a chunk of its own.
[[nodiscard]] std::uintptr_t FirstAlignedPosition(std::uintptr_t chunk, std::uint32_t alignment, std::uint32_t offset) {
    if (IsAlignedFor(chunk, alignment, offset)) {
        return chunk;
    }
    const std::uintptr_t data = chunk + kBlockOffset + offset;
    // Rounding is done on the data address and then shifted back to a chunk address. With data at
    // 0x1018 and alignment 0x20 the data moves to 0x1020, a gap of 8. That is under kMinChunkSize,
    // so one more alignment step gives 0x1040 and a gap of 40.
    std::uintptr_t position = (data + alignment - 1) / alignment * alignment - kBlockOffset - offset;
    if (position - chunk < kMinChunkSize) {
        position += alignment;
    }
    return position;
}

}  // namespace general_allocator_core

using general_allocator_core::FirstAlignedPosition;

// The CoreBlock header sits at the very start of the core's memory and mnSize includes it, so
// adding mnSize to the header's address gives the end.
std::byte* GeneralAllocator::CoreEnd(const CoreBlock* core) {
    return reinterpret_cast<std::byte*>(const_cast<CoreBlock*>(core)) + core->mnSize;
}

// Gives the first fencepost, which is where the last real chunk ends. Walks over a core's chunks
// stop here, and a chunk reaching this address has no neighbour to merge with.
GeneralAllocator::Chunk* GeneralAllocator::CoreLastChunkEnd(const CoreBlock* core) {
    return reinterpret_cast<Chunk*>(CoreEnd(core) - kFencepostBytes);
}

// A null core with a nonzero size asks for system memory; that path chooses its own flags and free
// function, so the ones passed in apply only to a core the caller supplies. The single shouldFree
// value then governs both trimming and shutdown.
bool GeneralAllocator::AddCore(void* core, std::size_t size, bool shouldFree, bool shouldTrim,
                               CoreFreeFunction coreFree, void* coreFreeContext) {
    if (core == nullptr && size == 0) {
        return false;
    }
    if (size < 64) {
        return false;
    }
    LockScope lock(*this);
    if (core == nullptr) {
        return AddCoreInternal(size) != nullptr;
    }
    return AddCoreLocked(core, size, shouldFree, shouldFree, shouldTrim, coreFree, coreFreeContext);
}

// Expects the lock to be held. Formats the memory as one header, one free chunk and two
// fenceposts, links it in, and makes the free chunk the new top. A false return leaves both the
// memory and the heap untouched, so the caller still owns the core.
bool GeneralAllocator::AddCoreLocked(void* core, std::size_t size, bool shouldFree, bool shouldFreeOnShutdown,
                                     bool shouldTrim, CoreFreeFunction coreFree, void* coreFreeContext) {
    if (size > kSizeMask) {
        size = kSizeMask;
    }
    auto coreSize = static_cast<std::uint32_t>(size);
    // Sizes round down, never up, because memory past the given end is not ours. With a page size
    // of 4096, a core of 10000 bytes is used as 8192.
    if (coreSize % mnPageSize != 0) {
        coreSize = coreSize / mnPageSize * mnPageSize;
    }
    coreSize &= ~15u;
    // A core that rounding leaves too small for its header, one chunk and the fenceposts is refused, as
    // is one the 32-bit links cannot reach.
    if (coreSize < kMinCoreSize || reinterpret_cast<std::uintptr_t>(core) % alignof(CoreBlock) != 0 ||
        !Host::AddressSpace::ContainsHost(core, coreSize)) {
        return false;
    }
    auto* block = new (core) CoreBlock();
    block->mpCore = reinterpret_cast<Chunk*>(static_cast<std::byte*>(core) + kCoreHeaderBytes);
    block->mnSize = coreSize;
    block->mnReservedSize = coreSize;
    block->mbShouldFree = shouldFree;
    block->mbShouldFreeOnShutdown = shouldFreeOnShutdown;
    block->mbShouldTrim = shouldTrim;
    block->mpCoreFreeFunction = coreFree;
    block->mpCoreFreeFunctionContext = coreFreeContext;
    // The core list is circular around mHeadCoreBlock, and new cores go in just before it. The
    // newest core is therefore mHeadCoreBlock.mpPrevCoreBlock, which AddCoreInternal returns and
    // TrimCore starts from.
    block->mpPrevCoreBlock = mHeadCoreBlock.mpPrevCoreBlock;
    block->mpNextCoreBlock = &mHeadCoreBlock;
    mHeadCoreBlock.mpPrevCoreBlock->mpNextCoreBlock = block;
    mHeadCoreBlock.mpPrevCoreBlock = block;

    Chunk* first = block->mpCore;
    Chunk* fencepost = CoreLastChunkEnd(block);
    const auto chunkSize =
        static_cast<std::uint32_t>(reinterpret_cast<std::byte*>(fencepost) - reinterpret_cast<std::byte*>(first));
    // Nothing precedes the first chunk but the core header, so it claims a predecessor in use;
    // otherwise a merge would reach back into the header.
    first->mnSize = chunkSize | kPrevInUse;
    fencepost->mnPriorSize = chunkSize;
    fencepost->mnSize = 8;  // the chunk before it is free
    // A chunk's in-use state is stored in the chunk after it. This second fencepost marks the
    // first one as in use, which keeps forward merging from running off the core.
    At(fencepost, 8)->mnSize = 8 | kPrevInUse;
    // The top is not kept in a free list, so the old one must be listed before SetTop replaces it,
    // or its memory would be lost to later searches.
    if (HasTop()) {
        InsertUnsorted(mpTopChunk);
    }
    SetTop(first);
    RebuildSideLists();  // a new top: binned chunks may now lie on its other side
    return true;
}

// The system path: a core from the C allocation functions, retried at three quarters of the size while
// that still holds the request. Unused while option 3 is 0.
GeneralAllocator::CoreBlock* GeneralAllocator::AddCoreInternal(std::size_t size) {
    if (size > kMaxRequest) {
        return nullptr;
    }
    const std::uint32_t request = RoundUp(static_cast<std::uint32_t>(size), mnPageSize);
    std::uint32_t coreSize = std::max(request, mnNewCoreSize);
    void* core = nullptr;
    // With a request of 8 MiB and a new-core size of 16 MiB, the sizes tried are 16, 12 and 9 MiB;
    // 6.75 MiB would not hold the request, so the loop ends. A request at or above mnNewCoreSize
    // gets a single attempt.
    while (core == nullptr && coreSize >= request) {
        core = KRELL::malloc(coreSize);
        if (core == nullptr) {
            coreSize = coreSize / 4 * 3;
        }
    }
    if (core == nullptr) {
        return nullptr;
    }
    // Must be read before AddCoreLocked links the new core. The first core in the heap is added
    // with shouldFree false, so trimming keeps it and only shutdown gives it back.
    const bool firstCore = mHeadCoreBlock.mpNextCoreBlock == &mHeadCoreBlock;
    if (!AddCoreLocked(core, coreSize, !firstCore, true, true, &general_allocator_core::ReleaseSystemCore, nullptr)) {
        KRELL::free(core);
        return nullptr;
    }
    return mHeadCoreBlock.mpPrevCoreBlock;
}

// The extra kMinCoreSize and kMinChunkSize pay for the core's header and fenceposts and for a
// remainder that can stay as the top after the carve.
GeneralAllocator::Chunk* GeneralAllocator::ExtendCoreInternal(std::uint32_t chunkSize) {
    if (AddCoreInternal(std::size_t{chunkSize} + kMinCoreSize + kMinChunkSize) == nullptr) {
        return nullptr;
    }
    // The top is measured rather than assumed, since AddCoreLocked may round the core down. On
    // failure here the new core still belongs to the heap and remains its top.
    if (TopSize() < chunkSize + kMinChunkSize) {
        return nullptr;
    }
    return CarveTopStart(chunkSize);
}

GeneralAllocator::CoreBlock* GeneralAllocator::FindCoreBlockForAddress(const void* address) {
    LockScope lock(*this);
    return FindCoreLocked(address);
}

// Expects the lock to be held. Walks the cores one by one and tests a half-open range, so header
// and fencepost addresses count as inside a core while its end address does not.
GeneralAllocator::CoreBlock* GeneralAllocator::FindCoreLocked(const void* address) {
    const auto* target = static_cast<const std::byte*>(address);
    for (CoreBlock* core = mHeadCoreBlock.mpNextCoreBlock; core != &mHeadCoreBlock; core = core->mpNextCoreBlock) {
        const auto* start = reinterpret_cast<const std::byte*>(core);
        if (target >= start && target < start + core->mnSize) {
            return core;
        }
    }
    return nullptr;
}

void GeneralAllocator::UnlinkCoreBlock(CoreBlock* core) {
    core->mpPrevCoreBlock->mpNextCoreBlock = core->mpNextCoreBlock;
    core->mpNextCoreBlock->mpPrevCoreBlock = core->mpPrevCoreBlock;
    // Linking the core to itself makes a second unlink harmless, but it also means a caller
    // walking the list has to fetch the neighbour beforehand.
    core->mpPrevCoreBlock = core;
    core->mpNextCoreBlock = core;
}

// Only a core with its own free function is ever released: the owners of this system supply their
// cores from arenas, parent heaps or static blocks, none of which the C release function may take.
void GeneralAllocator::FreeCore(CoreBlock* core, bool shutdown) {
    // mbShouldFree allows release at any time, mbShouldFreeOnShutdown only during shutdown. The
    // header lies inside the memory being released, so callers unlink the core first and do not
    // touch it afterwards.
    const bool release = core->mbShouldFree || (shutdown && core->mbShouldFreeOnShutdown);
    if (release && core->mpCoreFreeFunction != nullptr) {
        core->mpCoreFreeFunction(this, core, core->mnSize, core->mpCoreFreeFunctionContext);
    }
}

// The size argument is ignored: every releasable core that is wholly free goes, newest first, and
// the result is the number of bytes in those cores.
std::size_t GeneralAllocator::TrimCore(std::size_t) {
    LockScope lock(*this);
    std::size_t released = 0;
    CoreBlock* core = mHeadCoreBlock.mpPrevCoreBlock;
    while (core != &mHeadCoreBlock) {
        // Fetched now because unlinking redirects the core's links to itself and releasing it may
        // take the header away.
        CoreBlock* older = core->mpPrevCoreBlock;
        Chunk* chunk = core->mpCore;
        // Wholly free means that the first chunk reaches the fencepost and is not in use. A single
        // live block splits the space, so the first chunk is then either in use or too short.
        const bool whollyFree =
            core->mnSize != 0 && At(chunk, ChunkSize(chunk)) == CoreLastChunkEnd(core) && !InUse(chunk);
        if (core->mbShouldFree && core->mpCoreFreeFunction != nullptr && whollyFree) {
            const bool wasTop = chunk == mpTopChunk;
            Unlink(chunk);
            if (chunk == mpLastRemainderChunk) {
                mpLastRemainderChunk = nullptr;
            }
            // The core leaves the list before a new top is sought, so that FindAndSetNewTopChunk
            // cannot pick the chunk about to disappear.
            UnlinkCoreBlock(core);
            if (wasTop) {
                SetTop(mpInitialTopChunk);
                FindAndSetNewTopChunk();
            }
            released += core->mnSize;
            FreeCore(core, false);
        }
        core = older;
    }
    return released;
}

// A new top: the first free chunk above 8 KiB or ending its core, else the largest free chunk.
void GeneralAllocator::FindAndSetNewTopChunk() {
    Chunk* best = nullptr;
    std::uint32_t bestSize = 0;
    for (CoreBlock* core = mHeadCoreBlock.mpNextCoreBlock; core != &mHeadCoreBlock && core != nullptr;
         core = core->mpNextCoreBlock) {
        Chunk* end = CoreLastChunkEnd(core);
        bool taken = false;
        for (Chunk* chunk = core->mpCore; chunk < end; chunk = At(chunk, ChunkSize(chunk))) {
            const std::uint32_t size = ChunkSize(chunk);
            // The flag in the following chunk tells whether this one is in use; the fencepost
            // answers for the last chunk.
            if (PrevInUse(At(chunk, size))) {
                continue;
            }
            // A chunk that ends its core wins whatever its size: after passing a free chunk of
            // 4096 bytes, the walk still takes a 32-byte one at the end, and no later core is
            // examined.
            if (size > 8192 || At(chunk, size) == end) {
                best = chunk;
                taken = true;
                break;
            }
            if (size > bestSize) {
                best = chunk;
                bestSize = size;
            }
        }
        if (taken) {
            break;
        }
    }
    // TrimCore and CarveFromFree set the top to mpInitialTopChunk before calling, so that remains
    // the top when no free chunk exists.
    if (best != nullptr) {
        Unlink(best);
        SetTop(best);
    }
    RebuildSideLists();  // a new top, or none
}

bool GeneralAllocator::Shutdown() {
    // Observers are notified before the lock is taken, and clearing the state keeps a repeated
    // shutdown from notifying them again.
    if (mNotifyInitState == 1) {
        NotifyObservers(false);
        mNotifyInitState = 0;
    }
    LockScope lock(*this);
    if (mbInitialized) {
        mbInitialized = false;
        ConsolidateFastBins();
        // Each pass removes the first core until the sentinel points to itself. Unlinking comes
        // before FreeCore because the links are stored in the core. A core without a release flag
        // or free function is merely dropped, and its memory stays with its owner.
        while (mHeadCoreBlock.mpNextCoreBlock != &mHeadCoreBlock) {
            CoreBlock* core = mHeadCoreBlock.mpNextCoreBlock;
            UnlinkCoreBlock(core);
            FreeCore(core, true);
        }
        // No list may keep chunks of cores that are gone.
        ResetBins();
        mbHighFenceInternallyDisabled = false;
    }
    mpMutex = nullptr;
    return true;
}

// ---- aligned allocation -------------------------------------------------------------------------------

void* GeneralAllocator::MallocAlignedInternal(std::size_t size, std::size_t alignment, std::size_t alignmentOffset,
                                              unsigned flags) {
    if (alignment <= 8 && alignmentOffset == 0 && (flags & kAllocFlagAlwaysAligned) == 0) {
        return MallocInternal(size, flags);
    }
    if (size > kMaxRequest || alignment > kMaxAlignment || alignmentOffset > kMaxAlignment) {
        return nullptr;
    }
    // The alignment becomes a power of two of at least 16, so 24 turns into 32.
    // FirstAlignedPosition relies on that minimum: one extra step is then enough to make a gap of
    // kMinChunkSize.
    std::uint32_t align = 16;
    while (align < alignment) {
        align <<= 1;
    }
    const std::uint32_t offset = RoundUp(static_cast<std::uint32_t>(alignmentOffset), 8);
    const std::uint32_t chunkSize = RequestToChunkSize(static_cast<std::uint32_t>(size));
    // The aligned start can lie up to almost align plus kMinChunkSize into the raw chunk, so that
    // much is added. A chunk size of 112 with alignment 64 and offset 0 asks for 192. The sum is
    // 64-bit so it cannot wrap before the limit check.
    const std::uint64_t overAllocation = std::uint64_t{offset} + chunkSize + align + kMinChunkSize;
    if (overAllocation > kMaxRequest) {
        return nullptr;
    }
    if ((flags & kAllocFlagPlacement) == kAllocFlagPlacement) {
        if (Chunk* chunk = PlacementSearch(chunkSize, align, offset, flags, overAllocation)) {
            return ChunkToMem(chunk);
        }
    }
    void* raw = MallocInternal(static_cast<std::size_t>(overAllocation), flags);
    if (raw == nullptr) {
        return nullptr;
    }
    Chunk* chunk = MemToChunk(raw);
    std::uint32_t size32 = ChunkSize(chunk);
    const std::uintptr_t position = FirstAlignedPosition(reinterpret_cast<std::uintptr_t>(chunk), align, offset);
    if (position != reinterpret_cast<std::uintptr_t>(chunk)) {
        // The leading gap becomes a chunk of its own and is freed.
        const auto gap = static_cast<std::uint32_t>(position - reinterpret_cast<std::uintptr_t>(chunk));
        auto* aligned = reinterpret_cast<Chunk*>(position);
        // The gap still counts as allocated at this point, hence kPrevInUse; FreeInternal below
        // then frees it like an ordinary block.
        aligned->mnSize = (size32 - gap) | kPrevInUse;
        chunk->mnSize = gap | (chunk->mnSize & kPrevInUse);
        const bool validating = mbHeapValidationActive;
        mbHeapValidationActive = true;  // no automatic validation of the half-made split
        FreeInternal(ChunkToMem(chunk));
        mbHeapValidationActive = validating;
        chunk = aligned;
        size32 -= gap;
    }
    // Returns the unused end of the over-allocation. A 192-byte chunk cut to 112 gives back 80,
    // while one of 128 stays whole because the surplus must exceed kMinChunkSize.
    if (size32 > chunkSize + kMinChunkSize) {
        Chunk* tail = At(chunk, chunkSize);
        std::uint32_t tailSize = size32 - chunkSize;
        chunk->mnSize = chunkSize | (chunk->mnSize & kPrevInUse);
        tail->mnSize = tailSize | kPrevInUse;
        Chunk* next = At(tail, tailSize);
        const std::uint32_t nextSize = ChunkSize(next);
        // A neighbour in use, or a fencepost, leaves nothing to merge with, so the tail is freed
        // normally. A free neighbour is joined to the tail by hand below.
        if (PrevInUse(At(next, nextSize))) {
            FreeInternal(ChunkToMem(tail));
        } else {
            const bool nextWasTop = next == mpTopChunk;
            Unlink(next);
            tailSize += nextSize;
            tail->mnSize = tailSize | kPrevInUse;
            // The chunk after the merged one already records a free predecessor, since next was
            // free; only the size it stores has to grow.
            At(tail, tailSize)->mnPriorSize = tailSize;
            if (nextWasTop) {
                SetTop(tail);
            } else {
                InsertUnsorted(tail);
            }
        }
    }
    return ChunkToMem(chunk);
}

// Looks through the free lists for a chunk that can hold the aligned block: the lowest one lying far
// below the top and the highest one at or above it; or carves at the top's end.
GeneralAllocator::Chunk* GeneralAllocator::PlacementSearch(std::uint32_t chunkSize, std::uint32_t alignment,
                                                           std::uint32_t offset, unsigned flags,
                                                           std::uint64_t overAllocation) {
    constexpr std::uint32_t kFarBelowTop = 0x1400000;
    const bool high = (flags & kAllocFlagHigh) != 0;
    const std::uint32_t topSize = TopSize();
    // The low preference holds only while the top is at most 20 MiB; with a larger top it is
    // dropped.
    bool preferLow = (flags & kAllocFlagPreferLow) != 0 && topSize <= kFarBelowTop;
    const auto top = reinterpret_cast<std::uintptr_t>(mpTopChunk);
    Chunk* lowest = nullptr;
    Chunk* highest = nullptr;
    auto consider = [&](Chunk* chunk) {
        const auto start = reinterpret_cast<std::uintptr_t>(chunk);
        const std::uintptr_t position = FirstAlignedPosition(start, alignment, offset);
        // The alignment gap counts against the chunk: a gap of 40 and a block of 112 need 152
        // bytes, so a chunk of 144 is passed over.
        if (position - start + chunkSize > ChunkSize(chunk)) {
            return;
        }
        if (HasTop() && start + kFarBelowTop < top && (lowest == nullptr || chunk < lowest)) {
            lowest = chunk;
        }
        if (HasTop() && start >= top && (highest == nullptr || chunk > highest)) {
            highest = chunk;
        }
    };
    Chunk* unsorted = UnsortedList();
    for (Chunk* chunk = Forward(unsorted); chunk != unsorted; chunk = Forward(chunk)) {
        consider(chunk);
    }
    // Bins below the one for chunkSize are skipped as too small. The scan does not stop at the
    // first fit, because the choice is by address and any later bin may hold a lower or higher
    // chunk.
    for (unsigned i = BinIndex(chunkSize); i < kBinCount; ++i) {
        if (i < 2) {
            continue;
        }
        Chunk* bin = BinAt(i);
        for (Chunk* chunk = Forward(bin); chunk != bin; chunk = Forward(chunk)) {
            consider(chunk);
        }
    }
    if (high && highest != nullptr) {
        const std::uint32_t size = ChunkSize(highest);
        const auto start = reinterpret_cast<std::uintptr_t>(highest);
        // Places the block as near the chunk's end as alignment allows, rounding down this time.
        // Data at 0x10308 with alignment 0x40 moves to 0x10300, and the 8 bytes left behind it
        // stay with the block.
        const std::uintptr_t data = start + size - chunkSize + kBlockOffset + offset;
        std::uintptr_t position = data / alignment * alignment - kBlockOffset - offset;
        // The fallback position is known to fit, because consider accepted this chunk only after
        // testing the same position.
        if (position != start && position - start < kMinChunkSize) {
            position = FirstAlignedPosition(start, alignment, offset);  // too close to the start for a gap
        }
        Unlink(highest);
        return CarveFromFree(highest, size, reinterpret_cast<Chunk*>(position), chunkSize, false);
    }
    if (lowest != nullptr && (!high || preferLow)) {
        Unlink(lowest);
        const auto start = reinterpret_cast<std::uintptr_t>(lowest);
        return CarveFromFree(lowest, ChunkSize(lowest),
                             reinterpret_cast<Chunk*>(FirstAlignedPosition(start, alignment, offset)), chunkSize,
                             false);
    }
    // Requiring topSize to cover overAllocation leaves more than kMinChunkSize in front of the
    // block even after rounding down, so the top shrinks but does not vanish.
    if (!preferLow && high && HasTop() && topSize >= overAllocation) {
        const auto start = reinterpret_cast<std::uintptr_t>(mpTopChunk);
        const std::uintptr_t data = start + topSize - chunkSize + kBlockOffset + offset;
        const std::uintptr_t position = data / alignment * alignment - kBlockOffset - offset;
        return CarveFromFree(mpTopChunk, topSize, reinterpret_cast<Chunk*>(position), chunkSize, true);
    }
    // No candidate is not a failure: MallocAlignedInternal goes on to over-allocate and trim.
    return nullptr;
}

// Takes [block, block + chunkSize) out of a free chunk (unlinked, or the top). The leading part (none or
// at least 16 bytes) stays the top when the chunk was the top, else joins the unsorted list; a trailing
// part of 16 bytes or more joins the unsorted list, and a smaller one stays with the block.
GeneralAllocator::Chunk* GeneralAllocator::CarveFromFree(Chunk* chunk, std::uint32_t size, Chunk* block,
                                                         std::uint32_t chunkSize, bool wasTop) {
    const auto lead =
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(block) - reinterpret_cast<std::uintptr_t>(chunk));
    std::uint32_t trail = size - lead - chunkSize;
    // Example: 144 bytes with a lead of 32 and a block of 104 leave 8, so the block grows to 112.
    if (trail < kMinChunkSize) {
        chunkSize += trail;
        trail = 0;
    }
    if (lead != 0) {
        chunk->mnSize = lead | (chunk->mnSize & kPrevInUse);
        block->mnPriorSize = lead;
        // kPrevInUse stays clear because the lead before the block is free, and mnPriorSize lets a
        // later merge find its start.
        block->mnSize = chunkSize;
    } else {
        block->mnSize = chunkSize | (chunk->mnSize & kPrevInUse);
    }
    if (trail != 0) {
        Chunk* tail = At(block, chunkSize);
        tail->mnSize = trail | kPrevInUse;
        At(tail, trail)->mnPriorSize = trail;
        InsertUnsorted(tail);
    } else {
        // The block now runs to the old chunk's end, so the following chunk, which recorded a free
        // predecessor, has to be told otherwise.
        SetPrevInUse(At(block, chunkSize));
    }
    if (lead != 0) {
        if (wasTop) {
            SetTop(chunk);
        } else {
            InsertUnsorted(chunk);
        }
    } else if (wasTop) {
        // The top was used up from its start. The search walks the chunk headers, so it may run
        // only now that the block is marked as in use.
        SetTop(mpInitialTopChunk);
        FindAndSetNewTopChunk();
    }
    return block;
}

// ---- reallocation and zero-filled allocation --------------------------------------------------------

void* GeneralAllocator::ReallocInternal(void* block, std::size_t size, unsigned flags) {
    // Growth is tried in order of cost: extend into the top, absorb a free neighbour, then move. A
    // null block is a plain allocation, and a size of 0 shrinks the block rather than freeing it.
    if (block == nullptr) {
        return MallocInternal(size, flags);
    }
    if (size > kMaxRequest) {
        return nullptr;
    }
    Chunk* chunk = MemToChunk(block);
    const std::uint32_t chunkSize = RequestToChunkSize(static_cast<std::uint32_t>(size));
    std::uint32_t current = ChunkSize(chunk);
    if (current < chunkSize) {
        Chunk* next = At(chunk, current);
        // The top must keep at least kMinChunkSize. A 64-byte chunk before a top of 1024 grows to
        // 256 and leaves a top of 832.
        if (next == mpTopChunk && std::uint64_t{current} + TopSize() >= std::uint64_t{chunkSize} + kMinChunkSize) {
            const std::uint32_t rest = current + TopSize() - chunkSize;
            chunk->mnSize = chunkSize | (chunk->mnSize & kPrevInUse);
            Chunk* top = At(chunk, chunkSize);
            top->mnSize = rest | kPrevInUse;
            At(top, rest)->mnPriorSize = rest;
            SetTop(top);
            return block;
        }
        const std::uint32_t nextSize = ChunkSize(next);
        if (next != mpTopChunk && !PrevInUse(At(next, nextSize)) && current + nextSize >= chunkSize) {
            Unlink(next);
            current += nextSize;
            chunk->mnSize = current | (chunk->mnSize & kPrevInUse);
            SetPrevInUse(At(chunk, current));
        } else {
            // The new block is obtained before the old one is freed, so on failure the caller's
            // block and its contents are still intact.
            void* moved = MallocInternal(size, flags);
            if (moved == nullptr) {
                return nullptr;
            }
            // A chunk of n bytes offers n - 4 to its user. This branch is reached only when
            // growing, so the whole old content fits.
            std::memcpy(moved, block, current - 4);
            FreeInternal(block);
            return moved;
        }
    }
    // Serves both a shrink and an absorbed neighbour that was larger than needed: 64 plus 256
    // makes 320, and a wanted size of 128 frees a tail of 192. A surplus under kMinChunkSize stays
    // with the block.
    if (current - chunkSize >= kMinChunkSize) {
        chunk->mnSize = chunkSize | (chunk->mnSize & kPrevInUse);
        Chunk* tail = At(chunk, chunkSize);
        tail->mnSize = (current - chunkSize) | kPrevInUse;
        FreeInternal(ChunkToMem(tail));
    }
    return block;
}

void* GeneralAllocator::CallocInternal(std::size_t count, std::size_t size, unsigned flags) {
    // Dividing the limit avoids computing a product that might overflow; the size test guards the
    // division by zero.
    if (size != 0 && count > kMaxRequest / size) {
        return nullptr;
    }
    void* block = MallocInternal(count * size, flags);
    if (block != nullptr) {
        // Clears all the usable bytes, including any the chunk has beyond count * size through
        // rounding.
        std::memset(block, 0, ChunkSize(MemToChunk(block)) - 4);
    }
    return block;
}

}  // namespace QV::Allocator
