/*
 * Serves and takes back blocks by rewriting size tags and list links inside the cores themselves.
 * A request tries the fast bins and its small bin, then a full pass that sorts the unsorted list
 * into bins, searches them and at last cuts from the top; when that fails, the other side of the
 * fence, a new core and the failure hook follow. A freed block is parked in a fast bin or merged
 * with its free neighbours into the top or the unsorted list. Tags, bins, side lists, top and
 * fence describe the same memory, so they must change together under the mutex.
 */
#include "foundation/memory/general_allocator.h"

#include <algorithm>
#include <new>

#include "foundation/memory/general_allocator_internal.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_mutex.h"
#include "platform/os/os_report.h"

namespace QV::Allocator {

using namespace general_allocator_internal;

// One list serves all heaps, so a node must stay alive and linked for as long as a heap may still
// start or shut down.
GeneralAllocator::InitCallbackNode* GeneralAllocator::mpInitCallbackNode = nullptr;

namespace {

// Accepts a null info or a null description and then prints an empty message.
void DefaultAssertionFailure(GeneralAllocator::AssertionFailureInfo* info, void*) {
    OSReport("GeneralAllocator: %s\n", info != nullptr && info->mpDescription != nullptr ? info->mpDescription : "");
}

void DefaultTrace(const char* text, void*) {
    OSReport("%s\n", text);
}

}  // namespace

GeneralAllocator::GeneralAllocator(void* core, std::size_t coreSize, bool shouldFree, bool shouldTrim,
                                   CoreFreeFunction coreFree, void* coreFreeContext)
    : mpAssertionFailureFunction(&DefaultAssertionFailure),
      mpAssertionFailureFunctionContext(this),
      mpTraceFunction(&DefaultTrace),
      mpTraceFunctionContext(this),
      mpRegionBase(Host::AddressSpace::Base()) {
    // The header only forward-declares OSMutex and reserves raw bytes for it, so the fit has to be
    // proved here.
    static_assert(sizeof(OSMutex) <= sizeof(mpMutexData) && alignof(OSMutex) <= 16);
    mHeadCoreBlock.mpPrevCoreBlock = &mHeadCoreBlock;
    mHeadCoreBlock.mpNextCoreBlock = &mHeadCoreBlock;
    // The pseudo-chunk of the unsorted list stands for "no top": HasTop compares against it. It
    // must be set before Init, whose ResetBins copies it into mpTopChunk.
    mpInitialTopChunk = BinAt(1);
    mpTopChunk = mpInitialTopChunk;
    Init(core, coreSize, shouldFree, shouldTrim, coreFree, coreFreeContext);
}

GeneralAllocator::~GeneralAllocator() {
    Shutdown();
    // Tests the construction flag and not mpMutex, because turning thread safety off nulls the
    // pointer while the object still exists. The mutex goes last, after Shutdown has finished with
    // the heap.
    if (mbMutexConstructed) {
        reinterpret_cast<OSMutex*>(mpMutexData)->~OSMutex();
    }
}

// Forgets every free chunk without releasing anything. An empty bin is a ring whose links point at
// the bin itself, so list code needs no null tests.
void GeneralAllocator::ResetBins() {
    for (Chunk*& head : mpFastBinArray) {
        head = nullptr;
    }
    for (unsigned i = 1; i < kBinCount; ++i) {
        Chunk* bin = BinAt(i);
        SetForward(bin, bin);
        SetBackward(bin, bin);
    }
    // These two words are the links of bin 0, which the loop above skips because no ring is kept
    // there.
    mpBinArray[0] = 0;
    mpBinArray[1] = 0;
    for (std::uint32_t& word : mBinBitmap) {
        word = 0;
    }
    mpTopChunk = mpInitialTopChunk;
    mpLastRemainderChunk = nullptr;
    mpHighFence = nullptr;
    // Has to come after the bins and the top are reset, since it reads both to decide what to
    // thread.
    RebuildSideLists();
}

bool GeneralAllocator::Init(void* core, std::size_t coreSize, bool shouldFree, bool shouldTrim,
                            CoreFreeFunction coreFree, void* coreFreeContext) {
    // Setup happens once; a later call goes straight on to adding its core.
    if (!mbInitialized) {
        mbInitialized = true;
        // Creates the mutex, so it must precede the LockScope below, which would otherwise have
        // nothing to lock.
        SetOption(kOptionEnableThreadSafety, 1);
        LockScope lock(*this);
        mnMaxFastBinChunkSize = RequestToChunkSize(kDefaultMaxFastBinRequest);
        ResetBins();
        mHeadCoreBlock.mpPrevCoreBlock = &mHeadCoreBlock;
        mHeadCoreBlock.mpNextCoreBlock = &mHeadCoreBlock;
        mnMMapMaxAllowed = 0x10000;
        mnMMapThreshold = 0x20000;
        mnTrimThreshold = 0x40000;
        mnTopPad = 0x10000;
        mpInitialTopChunk = BinAt(1);
        mnPageSize = kPageSize;
    }
    if (core != nullptr || coreSize != 0) {
        AddCore(core, coreSize, shouldFree, shouldTrim, coreFree, coreFreeContext);
    }
    // The state flag keeps a repeated Init from telling the observers again. They are told after
    // the core has been offered and outside the lock scope above.
    if (mNotifyInitState == 0) {
        mNotifyInitState = 1;
        NotifyObservers(true);
    }
    return true;
}

// The link to the next node is read after the callback returns, so a callback must not destroy its
// own node.
void GeneralAllocator::NotifyObservers(bool initialised) {
    for (InitCallbackNode* node = mpInitCallbackNode; node != nullptr; node = node->mpNext) {
        if (node->mpFunction != nullptr) {
            node->mpFunction(this, initialised, node->mpContext);
        }
    }
}

void GeneralAllocator::SetOption(int option, int value) {
    const auto unsignedValue = static_cast<std::uint32_t>(value);
    switch (option) {
        case kOptionEnableThreadSafety:
            if (value != 0) {
                if (mpMutex == nullptr) {
                    // The object is built once and kept; switching thread safety off and on again
                    // only initialises it anew.
                    if (!mbMutexConstructed) {
                        new (mpMutexData) OSMutex();
                        mbMutexConstructed = true;
                    }
                    mpMutex = reinterpret_cast<OSMutex*>(mpMutexData);
                    OSInitMutex(mpMutex);
                }
            } else if (mpMutex != nullptr) {
                // Taking the mutex first waits for the present holder to leave. The local copy is
                // needed because mpMutex is already null when the unlock comes.
                OSMutex* mutex = mpMutex;
                OSLockMutex(mutex);
                mpMutex = nullptr;
                OSUnlockMutex(mutex);
            }
            break;
        case kOptionEnableHighAllocation:
            break;
        case kOptionEnableSystemAlloc:
            mbSystemAllocEnabled = value != 0;
            break;
        case kOptionNewCoreSize:
            // Zero restores 8 MB; other values become whole pages, at least one. With 4096-byte
            // pages, 5000 becomes 8192.
            mnNewCoreSize = unsignedValue == 0 ? 0x800000 : RoundUp(std::max(unsignedValue, mnPageSize), mnPageSize);
            break;
        case kOptionCoreIncrementSize:
            mnCoreIncrementSize =
                unsignedValue == 0 ? 0x200000 : RoundUp(std::max(unsignedValue, mnPageSize), mnPageSize);
            // The cap uses the new-core size as it stands now, so that option has to be set before
            // this one to count.
            mnCoreIncrementSize = std::min(mnCoreIncrementSize, mnNewCoreSize);
            break;
        case kOptionMaxFastBinRequestSize: {
            LockScope lock(*this);
            // The fast bins are emptied under the old limit, because ConsolidateFastBins visits
            // just the bins up to the current limit and chunks above a lowered one would be
            // stranded.
            ConsolidateFastBins();
            const std::uint32_t keep = mnMaxFastBinChunkSize & 1u;
            // The low bit of this field tells whether fast chunks may exist, the rest is the size
            // limit. A value of 0 gives a limit no chunk size can meet, which turns fast bins off.
            mnMaxFastBinChunkSize =
                (value == 0 ? 0 : RequestToChunkSize(std::min<std::uint32_t>(unsignedValue, kMaxFastBinRequest))) |
                keep;
            break;
        }
        case kOptionTrimThreshold:
            mnTrimThreshold = unsignedValue;
            break;
        case kOptionTopPad:
            mnTopPad = unsignedValue;
            break;
        case kOptionMMapThreshold:
            mnMMapThreshold = unsignedValue;
            break;
        case kOptionMMapMaxAllowed:
            mnMMapMaxAllowed = value;
            break;
        case kOptionMMapTopDown:
            mbMMapTopDown = value != 0;
            break;
        case kOptionTraceInternalMemory:
            mbTraceInternalMemory = value != 0;
            break;
        case kOptionMaxMallocFailureCount:
            mnMaxMallocFailureCount = unsignedValue;
            break;
        default:  // 0 and numbers above 13 are ignored
            break;
    }
}

void GeneralAllocator::SetMallocFailureFunction(MallocFailureFunction function, void* context) {
    mpMallocFailureFunction = function;
    mpMallocFailureFunctionContext = context;
}

// A frequency of 0 is stored as 1, and each call restarts the event count.
void GeneralAllocator::SetAutoHeapValidation(HeapValidationLevel level, unsigned frequency) {
    mAutoHeapValidationLevel = level;
    mnAutoHeapValidationFrequency = frequency == 0 ? 1 : frequency;
    mnAutoHeapValidationEventCount = 0;
}

// ---- links and bins ------------------------------------------------------------------------------

// Small sizes go to the back of their bin; large bins stay in ascending size order from the front, a
// chunk going in front of the first chunk not smaller than it when it is not larger than the front
// chunk, else behind the last chunk not larger than it. The walk to that place starts from whichever
// end of the bin the sizes there suggest is nearer. While there is a top, the chunk also joins its side
// list in front of the first chunk of its side that follows it in the bin.
void GeneralAllocator::PlaceInBin(Chunk* chunk, std::uint32_t size) {
    const unsigned index = BinIndex(size);
    Chunk* bin = BinAt(index);
    const bool above = IsAboveTop(chunk);
    Chunk* const sideHead = SideHead(index, above);
    // The chunk of the same side that the new one will precede in the side list. The list head,
    // its starting value, means the back of that list.
    Chunk* sideAfter = sideHead;
    Chunk* front = Forward(bin);
    if (size < kSmallLimit || front == bin) {
        InsertBack(bin, chunk);
    } else if (const std::uint32_t frontSize = ChunkSize(front); size <= frontSize) {
        InsertBefore(front, chunk);
        // At the front of the bin the chunk precedes everything on its side too, so it goes before
        // that side's first member.
        sideAfter = SideForward(sideHead);
    } else {
        Chunk* back = Backward(bin);
        const std::uint32_t backSize = ChunkSize(back);
        if (size >= backSize) {
            InsertBack(bin, chunk);
        } else if (size - frontSize <= backSize - size) {
            // Forward: the last chunk of the side passed is the one to follow.
            Chunk* sideBefore = sideHead;
            Chunk* position = front;
            // Cannot run past the end, as the back chunk is known to be larger. With a front of
            // 1000 and a back of 1400, a chunk of 1100 is 100 from the front and 300 from the
            // back, so it is placed by this walk.
            while (ChunkSize(position) <= size) {
                sideBefore = IsAboveTop(position) == above ? position : sideBefore;
                position = Forward(position);
            }
            InsertBefore(position, chunk);
            sideAfter = SideForward(sideBefore);
        } else {
            // Backward: the last chunk of the side passed is the one to precede.
            Chunk* position = back;
            Chunk* after = bin;
            // Stops at the front chunk at the latest, which is smaller. Like the forward walk it
            // ends behind chunks of equal size, so the direction chosen does not affect the order.
            while (ChunkSize(position) > size) {
                sideAfter = IsAboveTop(position) == above ? position : sideAfter;
                after = position;
                position = Backward(position);
            }
            InsertBefore(after, chunk);
        }
    }
    if (HasTop() && index >= kFirstSideBin) {
        SideInsertBefore(sideAfter, chunk);
    } else {
        // The size is passed because a 16-byte chunk has no room for side links to clear.
        ClearSide(chunk, size);
    }
    // The bitmap lets a search skip empty bins. MallocPass clears the bit later, when it finds the
    // bin empty.
    MarkBin(index);
}

// Needed when the top jumps to another place, because chunks may then lie on the other side of it.
// The heads are emptied first, then each bin is walked in order and its chunks appended, which
// gives each side list the bin's own order.
void GeneralAllocator::RebuildSideLists() {
    for (unsigned i = 0; i < kBinCount; ++i) {
        for (const bool above : {false, true}) {
            Chunk* head = SideHead(i, above);
            const auto link = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(head) - SideLinkBase());
            SideOf(head).mnForward = link;
            SideOf(head).mnBackward = link;
        }
    }
    const bool sides = HasTop();
    for (unsigned i = kFirstSideBin; i < kBinCount; ++i) {
        Chunk* bin = BinAt(i);
        for (Chunk* chunk = Forward(bin); chunk != bin; chunk = Forward(chunk)) {
            if (sides) {
                SideInsertBefore(SideHead(i, IsAboveTop(chunk)), chunk);
            } else {
                // A zero forward link tells later code that the chunk is in no side list.
                SideOf(chunk).mnForward = 0;
            }
        }
    }
}

// ---- top and fence --------------------------------------------------------------------------------

std::uint32_t GeneralAllocator::TopSize() const {
    return HasTop() ? ChunkSize(mpTopChunk) : 0;
}

// Leaves the side lists alone. That holds while the top only shrinks or absorbs its neighbours,
// since no binned chunk then changes sides; any other move needs RebuildSideLists.
void GeneralAllocator::SetTop(Chunk* chunk) {
    mpTopChunk = chunk;
    if (HasTop()) {
        // The top is linked to itself and its side link cleared, so ReleaseChunk can unlink it
        // like any free neighbour without disturbing a real list.
        chunk->mpNextChunk = ChunkLink(chunk);
        chunk->mpPrevChunk = chunk->mpNextChunk;
        ClearSide(chunk, ChunkSize(chunk));
    }
    if (!mbHighFenceInternallyDisabled) {
        // The fence follows each change of the top. A top of 0x10000 bytes at offset 0x4000 puts
        // it at 0xC000.
        mpHighFence = HasTop() ? reinterpret_cast<std::byte*>(chunk) + ChunkSize(chunk) / 2 : nullptr;
    }
}

// Ordinary requests take chunks that start below the fence, high requests chunks that end at or above it.
// Without a top there is no fence.
bool GeneralAllocator::PassesFence(const Chunk* chunk, std::uint32_t size, bool high) const {
    if (mpHighFence == nullptr) {
        return true;
    }
    const auto* start = reinterpret_cast<const std::byte*>(chunk);
    // A chunk across the fence passes both tests: with the fence at 0xC000, one from 0xB000 to
    // 0xD000 suits either kind of request. While the fence is the middle of the top, chunks
    // outside the top pass just one.
    return high ? start + size >= mpHighFence : start < mpHighFence;
}

// The caller must have checked that at least kMinChunkSize bytes stay behind. Cutting 256 from a
// top of 4096 leaves 3840 bytes starting 256 higher, and the fence rises by 128.
GeneralAllocator::Chunk* GeneralAllocator::CarveTopStart(std::uint32_t chunkSize) {
    Chunk* block = mpTopChunk;
    const std::uint32_t topSize = ChunkSize(block);
    const std::uint32_t rest = topSize - chunkSize;
    block->mnSize = chunkSize | (block->mnSize & kPrevInUse);
    Chunk* top = At(block, chunkSize);
    top->mnSize = rest | kPrevInUse;
    // A free chunk's size is repeated in the header after it, which is how a later release of that
    // neighbour finds its start.
    At(top, rest)->mnPriorSize = rest;
    SetTop(top);
    return block;
}

// The block's previous chunk is the top, which is free, so its previous-in-use flag stays clear.
GeneralAllocator::Chunk* GeneralAllocator::CarveTopEnd(std::uint32_t chunkSize) {
    // The top keeps its address and loses its tail: cutting 256 from 4096 puts the block at offset
    // 3840, and the fence drops by 128. The same minimum rest applies as in CarveTopStart.
    Chunk* top = mpTopChunk;
    const std::uint32_t rest = ChunkSize(top) - chunkSize;
    Chunk* block = At(top, rest);
    block->mnPriorSize = rest;
    block->mnSize = chunkSize;
    SetPrevInUse(At(block, chunkSize));
    top->mnSize = rest | (top->mnSize & kPrevInUse);
    SetTop(top);
    return block;
}

// ---- fast bins ------------------------------------------------------------------------------------

void GeneralAllocator::ConsolidateFastBins() {
    const std::uint32_t limit = FastBinLimit();
    if (limit >= kMinChunkSize) {
        for (std::uint32_t index = 0; index <= FastBinIndex(limit); ++index) {
            Chunk* chunk = mpFastBinArray[index];
            mpFastBinArray[index] = nullptr;
            while (chunk != nullptr) {
                // Read before the release, which overwrites the link when it files the chunk.
                Chunk* next = DecodeLink(chunk->mpNextChunk);
                chunk->mnSize &= ~(kFastBinMark | kInternalMark);
                ReleaseChunk(chunk, false);
                chunk = next;
            }
        }
    }
    // Drops the "may hold chunks" bit and keeps the limit.
    mnMaxFastBinChunkSize &= ~1u;
}

// ---- allocation -----------------------------------------------------------------------------------

// A small request met without a search: the newest chunk of its fast bin, or the front chunk of its
// small bin when that passes the fence.
inline GeneralAllocator::Chunk* GeneralAllocator::TakeCachedChunk(std::uint32_t chunkSize, bool high) {
    // High requests skip the fast bins, since FreeInternal parks there only chunks that suit an
    // ordinary request. A parked chunk still counts as in use to its neighbours, so no boundary
    // tag changes here.
    if (!high && chunkSize <= FastBinLimit()) {
        Chunk*& head = mpFastBinArray[FastBinIndex(chunkSize)];
        if (Chunk* chunk = head) {
            head = DecodeLink(chunk->mpNextChunk);
            chunk->mnSize &= ~(kFastBinMark | kInternalMark);
            return chunk;
        }
    }
    // A small bin holds a single size, so its front chunk fits exactly and is neither compared nor
    // split.
    const unsigned index = BinIndex(chunkSize);
    Chunk* bin = BinAt(index);
    Chunk* chunk = Forward(bin);
    if (chunk != bin) {
        const std::uint32_t size = ChunkSize(chunk);
        if (PassesFence(chunk, size, high)) {
            SetPrevInUse(At(chunk, size));
            Unlink(chunk);
            return chunk;
        }
    }
    return nullptr;
}

void* GeneralAllocator::Malloc(std::size_t size, unsigned flags) {
    LockScope lock(*this);
    // Most requests are met at once; only the rest pay for a whole pass (which looks here first too).
    if (size < kSmallLimit && (flags & kAllocFlagTopFirst) == 0) {
        const std::uint32_t chunkSize = RequestToChunkSize(static_cast<std::uint32_t>(size));
        // Tested again because the header and rounding can lift a size just under the limit into
        // the large bins, where the front chunk need not fit.
        if (chunkSize < kSmallLimit) {
            if (Chunk* chunk = TakeCachedChunk(chunkSize, (flags & kAllocFlagHigh) != 0)) {
                return ChunkToMem(chunk);
            }
        }
    }
    return MallocInternal(size, flags);
}

void* GeneralAllocator::MallocAligned(std::size_t size, std::size_t alignment, std::size_t alignmentOffset,
                                      unsigned flags) {
    LockScope lock(*this);
    return MallocAlignedInternal(size, alignment, alignmentOffset, flags);
}

void* GeneralAllocator::Realloc(void* block, std::size_t size, unsigned flags) {
    LockScope lock(*this);
    return ReallocInternal(block, size, flags);
}

void* GeneralAllocator::Calloc(std::size_t count, std::size_t size, unsigned flags) {
    LockScope lock(*this);
    return CallocInternal(count, size, flags);
}

void GeneralAllocator::Free(void* block) {
    if (block == nullptr) {
        return;
    }
    LockScope lock(*this);
    FreeInternal(block);
}

void* GeneralAllocator::MallocInternal(std::size_t size, unsigned flags) {
    if (size > kMaxRequest) {
        return nullptr;  // beyond any chunk size the headers can hold
    }
    const std::uint32_t chunkSize = RequestToChunkSize(static_cast<std::uint32_t>(size));
    unsigned failures = 0;
    // The remedies run from cheap to costly: a pass, a pass on the other side of the fence, a new
    // core, then the caller's hook.
    for (;;) {
        if (Chunk* chunk = MallocPass(chunkSize, flags)) {
            return ChunkToMem(chunk);
        }
        if ((flags & kAllocFlagSecondPass) == 0) {
            // Once more from the other end of the free space.
            flags |= kAllocFlagSecondPass;
            // The swap lasts: passes made after the hook also use the other end. Going from high
            // to low drops flag bit 2 as well.
            flags = (flags & kAllocFlagHigh) != 0 ? flags & ~(kAllocFlagHigh | 2u) : flags | kAllocFlagHigh;
            continue;
        }
        if (mbSystemAllocEnabled) {
            if (Chunk* chunk = ExtendCoreInternal(chunkSize)) {
                return ChunkToMem(chunk);
            }
        }
        // The count rises before it is compared, so a maximum of 256 allows 255 calls of the hook
        // and a maximum of 1 allows none.
        if (mpMallocFailureFunction == nullptr || ++failures >= mnMaxMallocFailureCount) {
            return nullptr;
        }
        if (!RunFailureFunction(size)) {
            return nullptr;
        }
    }
}

// The hook runs with the mutex fully released, so it may use other heaps or add a core to this one.
bool GeneralAllocator::RunFailureFunction(std::size_t size) {
    // The copy makes sure the same mutex is taken again, even if the hook changes the
    // thread-safety option.
    OSMutex* mutex = mpMutex;
    const unsigned depth = mutex != nullptr ? mnLockDepth : 0;
    for (unsigned i = 0; i < depth; ++i) {
        // The depth is changed only while the mutex is held, hence before the unlock here and
        // after the lock below.
        --mnLockDepth;
        OSUnlockMutex(mutex);
    }
    const bool retry = mpMallocFailureFunction(this, size, size + 64, mpMallocFailureFunctionContext);
    for (unsigned i = 0; i < depth; ++i) {
        OSLockMutex(mutex);
        ++mnLockDepth;
    }
    return retry;
}

// One pass over fast bins, bins, the unsorted list and the top.
GeneralAllocator::Chunk* GeneralAllocator::MallocPass(std::uint32_t chunkSize, unsigned& flags) {
    const bool high = (flags & kAllocFlagHigh) != 0;
    const bool small = chunkSize < kSmallLimit;
    // Runs at most twice: a top-first request that fails there starts over as a normal one.
    for (;;) {
        const bool topFirst = (flags & kAllocFlagTopFirst) != 0;
        if (!topFirst) {
            if (small) {
                if (Chunk* chunk = TakeCachedChunk(chunkSize, high)) {
                    return chunk;
                }
            } else if (HaveFastChunks()) {
                // A large request merges the parked fragments first, as together they may be big
                // enough.
                ConsolidateFastBins();
            }
        }
        for (;;) {
            if (!topFirst) {
                Chunk* unsorted = UnsortedList();
                // Each round removes the front chunk, so the loop reads the front again instead of
                // following links. Every chunk gets one chance to match here before it is put in a
                // bin.
                for (Chunk* chunk = Forward(unsorted); chunk != unsorted; chunk = Forward(unsorted)) {
                    const std::uint32_t size = ChunkSize(chunk);
                    // When the only unsorted chunk is the rest of the last small split, it is
                    // split again, which keeps successive small blocks next to each other. The
                    // strict comparison leaves a rest larger than the minimum chunk.
                    if (small && chunk == mpLastRemainderChunk && Backward(unsorted) == chunk &&
                        size > chunkSize + kMinChunkSize && PassesFence(chunk, size, high)) {
                        Unlink(chunk);
                        return SplitFront(chunk, size, chunkSize);
                    }
                    Unlink(chunk);
                    if (size == chunkSize && PassesFence(chunk, size, high)) {
                        SetPrevInUse(At(chunk, size));
                        return chunk;
                    }
                    PlaceInBin(chunk, size);
                }
                const unsigned index = BinIndex(chunkSize);
                // A small request skips its own bin: an exact chunk that passes the fence would
                // have been taken already.
                if (Chunk* chunk = small ? nullptr : FirstFitInBin(index, chunkSize, high)) {
                    const std::uint32_t size = ChunkSize(chunk);
                    Unlink(chunk);
                    return SplitFront(chunk, size, chunkSize);
                }
                for (unsigned i = NextMarkedBin(index + 1); i < kBinCount; i = NextMarkedBin(i + 1)) {
                    Chunk* bin = BinAt(i);
                    Chunk* chunk = Forward(bin);
                    if (chunk == bin) {
                        // The bit had outlived the bin's last chunk; clearing it spares later
                        // searches the visit.
                        UnmarkBin(i);
                        continue;
                    }
                    // Every chunk here is large enough: the first that passes the fence is the first
                    // of its side.
                    if (SidesDecideFence()) {
                        // The flag doubles as the side: high requests read the list above the top,
                        // ordinary ones the list below it.
                        Chunk* head = SideHead(i, high);
                        chunk = SideForward(head);
                        if (chunk == head) {
                            continue;
                        }
                    } else {
                        while (chunk != bin && !PassesFence(chunk, ChunkSize(chunk), high)) {
                            chunk = Forward(chunk);
                        }
                        if (chunk == bin) {
                            continue;
                        }
                    }
                    const std::uint32_t size = ChunkSize(chunk);
                    Unlink(chunk);
                    return SplitFront(chunk, size, chunkSize);
                }
            }
            // The top is cut only after the bins fail, and never used up. With a 16-byte minimum,
            // a top of 1024 bytes serves chunks up to 1008.
            if (HasTop() && TopSize() >= chunkSize + kMinChunkSize) {
                return high ? CarveTopEnd(chunkSize) : CarveTopStart(chunkSize);
            }
            if (!HaveFastChunks()) {
                break;
            }
            // Merged chunks land in the unsorted list or the top. The call also clears the
            // fast-chunk bit, so this inner loop repeats just once.
            ConsolidateFastBins();  // and look at the lists again
        }
        if (!topFirst) {
            return nullptr;
        }
        // The flags are the caller's own variable, so its later passes do not try the top first
        // either.
        flags &= ~kAllocFlagTopFirst;
    }
}

// The first chunk of a large bin, in its order, that holds chunkSize bytes and passes the fence, or null.
GeneralAllocator::Chunk* GeneralAllocator::FirstFitInBin(unsigned index, std::uint32_t chunkSize, bool high) {
    if (!SidesDecideFence()) {
        Chunk* bin = BinAt(index);
        for (Chunk* chunk = Forward(bin); chunk != bin; chunk = Forward(chunk)) {
            const std::uint32_t size = ChunkSize(chunk);
            if (size >= chunkSize && PassesFence(chunk, size, high)) {
                return chunk;
            }
        }
        return nullptr;
    }
    Chunk* head = SideHead(index, high);
    for (Chunk* chunk = SideForward(head); chunk != head; chunk = SideForward(chunk)) {
        if (ChunkSize(chunk) >= chunkSize) {
            return chunk;
        }
    }
    return nullptr;
}

// Takes chunkSize bytes from the start of an unlinked free chunk; a remainder of 16 bytes or more goes
// to the back of the unsorted list.
GeneralAllocator::Chunk* GeneralAllocator::SplitFront(Chunk* chunk, std::uint32_t size, std::uint32_t chunkSize) {
    // A rest too small to be a chunk stays with the block: 40 bytes from a 48-byte chunk hand out
    // all 48, while 32 leave a 16-byte remainder.
    if (size - chunkSize < kMinChunkSize) {
        SetPrevInUse(At(chunk, size));
        return chunk;
    }
    chunk->mnSize = chunkSize | (chunk->mnSize & kPrevInUse);
    Chunk* remainder = At(chunk, chunkSize);
    const std::uint32_t rest = size - chunkSize;
    remainder->mnSize = rest | kPrevInUse;
    // The chunk after the remainder keeps its clear previous-in-use flag, because what lies before
    // it is still free; only the size recorded there changes.
    At(remainder, rest)->mnPriorSize = rest;
    InsertUnsorted(remainder);
    if (chunkSize < kSmallLimit) {
        mpLastRemainderChunk = remainder;
    }
    return chunk;
}

// ---- release --------------------------------------------------------------------------------------

void GeneralAllocator::FreeInternal(void* block) {
    if (block == nullptr) {
        return;
    }
    Chunk* chunk = MemToChunk(block);
    const std::uint32_t size = ChunkSize(chunk);
    // Only chunks below the fence are parked. The next chunk's flag is left set, so neighbours do
    // not merge with a parked chunk until ConsolidateFastBins releases it.
    if (size <= FastBinLimit() && PassesFence(chunk, size, false)) {
        mnMaxFastBinChunkSize |= 1u;
        Chunk*& head = mpFastBinArray[FastBinIndex(size)];
        chunk->mpNextChunk = head != nullptr ? ChunkLink(head) : 0;
        head = chunk;
        chunk->mnSize |= kFastBinMark | kInternalMark;
        return;
    }
    if ((chunk->mnSize & kMMapped) != 0) {
        return;
    }
    ReleaseChunk(chunk, true);
}

// Merges a chunk with its free neighbours and files it: into the top when it is or touches the top,
// else at the back of the unsorted list.
void GeneralAllocator::ReleaseChunk(Chunk* chunk, bool mayTrim) {
    std::uint32_t size = ChunkSize(chunk);
    Chunk* next = At(chunk, size);
    const bool nextWasTop = next == mpTopChunk;
    // The prior size may be read only while this flag is clear; otherwise that word belongs to the
    // previous block's data.
    if (!PrevInUse(chunk)) {
        const std::uint32_t priorSize = chunk->mnPriorSize;
        chunk = Before(chunk, priorSize);
        size += priorSize;
        Unlink(chunk);
    }
    const std::uint32_t nextSize = ChunkSize(next);
    // Whether the next chunk is free is recorded in the chunk after it. With 32 free bytes before
    // a 64-byte chunk and 48 after it, the result is one chunk of 144.
    if (!PrevInUse(At(next, nextSize))) {
        Unlink(next);
        size += nextSize;
    } else {
        // With nothing to merge, the next chunk must learn that its predecessor is now free.
        ClearPrevInUse(next);
    }
    chunk->mnSize = size | (chunk->mnSize & kPrevInUse);
    At(chunk, size)->mnPriorSize = size;
    // The first test covers a top that lay just before the chunk and was merged into it.
    if (chunk == mpTopChunk || nextWasTop) {
        SetTop(chunk);
    } else {
        InsertUnsorted(chunk);
    }
    if (mayTrim && size >= kTrimCheckSize && size >= mnTrimThreshold) {
        const Chunk* after = At(chunk, size);
        // A chunk below the minimum size is a fencepost, so the freed space reaches the end of its
        // core. The trim comes last, because it may release the memory this chunk lies in.
        if (ChunkSize(after) < kMinChunkSize) {
            const CoreBlock* core = FindCoreLocked(chunk);
            if (core != nullptr && reinterpret_cast<const std::byte*>(after) >= CoreEnd(core) - kFencepostBytes) {
                TrimCore(mnTopPad);
            }
        }
    }
}

// ---- queries --------------------------------------------------------------------------------------

std::size_t GeneralAllocator::GetUsableSize(const void* block) {
    if (block == nullptr) {
        return 0;
    }
    LockScope lock(*this);
    const Chunk* chunk = MemToChunk(block);
    if (!InUse(chunk)) {
        return 0;
    }
    // A block also uses the first word of the next header, so a 32-byte chunk offers 28 bytes. A
    // mapped chunk has no such neighbour and loses the full 8-byte header.
    return (chunk->mnSize & kMMapped) != 0 ? ChunkSize(chunk) - 8 : ChunkSize(chunk) - 4;
}

std::size_t GeneralAllocator::GetBlockSize(const void* block, bool) {
    if (block == nullptr) {
        return 0;
    }
    LockScope lock(*this);
    // The whole chunk with its header, 32 where GetUsableSize gives 28, and without a test that
    // the block is in use.
    return ChunkSize(MemToChunk(block));
}

std::size_t GeneralAllocator::GetLargestFreeBlock(bool clearCache) {
    LockScope lock(*this);
    if (!HasTop()) {
        return 0;
    }
    if (clearCache) {
        // Merging parked chunks can make a larger free block; without the request the query leaves
        // the heap as it is.
        ConsolidateFastBins();
    }
    std::uint32_t largest = TopSize();
    for (unsigned i = kBinCount - 1; i >= 1; --i) {
        Chunk* bin = BinAt(i);
        if (Forward(bin) != bin) {
            largest = std::max(largest, ChunkSize(Forward(bin)));
            break;
        }
    }
    Chunk* unsorted = UnsortedList();
    // The unsorted list is in no size order, so each chunk has to be compared.
    for (Chunk* chunk = Forward(unsorted); chunk != unsorted; chunk = Forward(chunk)) {
        largest = std::max(largest, ChunkSize(chunk));
    }
    // Parked chunks matter only if one could beat the best so far. The bins are read from the
    // largest size down, so the first occupied one settles it.
    if (!clearCache && largest < mnMaxFastBinChunkSize) {
        for (int index = kFastBinCount - 1; index >= 0; --index) {
            if (mpFastBinArray[index] != nullptr) {
                largest = std::max(largest, ChunkSize(mpFastBinArray[index]));
                break;
            }
        }
    }
    return largest;
}

void GeneralAllocator::ClearCache() {
    LockScope lock(*this);
    // A limit of 0 means a heap not yet set up, which Init then prepares, or fast bins turned off,
    // where Init finds its setup done and leaves the lists alone.
    if (FastBinLimit() == 0) {
        Init(nullptr, 0, false, false, nullptr, nullptr);
        return;
    }
    ConsolidateFastBins();
}

// FreeInternal sets this mark on chunks it parks, and it is removed when they are reused or
// merged.
bool GeneralAllocator::HasInternalMark(const Chunk* chunk) {
    return (chunk->mnSize & kInternalMark) != 0;
}

}  // namespace QV::Allocator
