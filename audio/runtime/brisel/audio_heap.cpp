/*
 * Carves one memory block into 16-byte units and tracks them in two doubly linked lists of
 * headers, one for used and one for free blocks, both bounded by sentinels at fixed offsets. Alloc
 * takes the tightest fit from the free list, splits it if enough is left and moves the block to
 * the used list. Free puts it back in address order and joins it with touching neighbours. Init
 * must have succeeded first, otherwise Alloc answers null and Free does nothing.
 */
#include "audio/runtime/brisel/audio_heap.h"

#include <cstdint>
#include <new>

#include "audio/runtime/brisel/audio_debug.h"

namespace audio::BriselRT {

CAudioHeap gHeap;

CMemHeader& CAudioHeap::Header(const std::uint32_t at) const {
    return *std::launder(reinterpret_cast<CMemHeader*>(mBase + at));
}

void CAudioHeap::Init(void* memory, const unsigned int size) {
    // Cleared first, so each early return below leaves a heap without memory.
    mBase = nullptr;
    if (memory == nullptr) {
        return;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(memory);
    // For an address ending in 4 the skip is 12; 1024 bytes then leave 1012, cut to 1008 usable,
    // and the first free block gets 1008 - 80 = 928.
    const std::uintptr_t skip = ((address + kAlignment) & ~std::uintptr_t{kAlignment}) - address;
    if (size < skip || size - skip < kOverhead + kHeaderSize) {
        return;
    }
    // The block keeps whole 16-byte units so that the tail sentinel stays aligned.
    const std::uint32_t usable = static_cast<std::uint32_t>(size - skip) & ~kAlignment;
    mBase = static_cast<unsigned char*>(memory) + skip;
    mFreeTail = usable - kHeaderSize;
    for (const std::uint32_t at : {kUsedHead, kUsedTail, kFreeHead, kFirstBlock, mFreeTail}) {
        ::new (mBase + at) CMemHeader{};
    }
    Header(kUsedHead).mNext = kUsedTail;
    Header(kUsedTail).mPrev = kUsedHead;
    Header(kFirstBlock).mSize = usable - kOverhead;
    Header(kFreeHead).mNext = kFirstBlock;
    Link(kFirstBlock, kFreeHead, mFreeTail);
    mHighestLowAlloc = kFreeHead;
    mLowestHighAlloc = mFreeTail;
    mTotalAllocation = mAllocationCount = mDeallocationCount = mMaxAllocation = 0;
    mAvailable = mTotalAvailable = usable - kOverhead;
}

void CAudioHeap::InitOwned(const unsigned int size) {
    Close();
    mOwned = new (std::nothrow) unsigned char[size];
    Init(mOwned, size);
}

void CAudioHeap::Close() {
    delete[] mOwned;
    mOwned = nullptr;
    mBase = nullptr;
}

void CAudioHeap::Link(const std::uint32_t at, const std::uint32_t prev, const std::uint32_t next) {
    Header(at).mPrev = prev;
    Header(at).mNext = next;
    Header(prev).mNext = at;
    Header(next).mPrev = at;
}

void CAudioHeap::Unlink(const std::uint32_t at) {
    const CMemHeader& block = Header(at);
    Header(block.mPrev).mNext = block.mNext;
    Header(block.mNext).mPrev = block.mPrev;
}

// Returns 0 for no fit, which no free block can have as its offset. Equal sizes keep the block
// nearest the requested end. Once a fit is known, the walk stops at the other side's watermark.
std::uint32_t CAudioHeap::BestFit(const std::uint32_t need, const bool fromTop) const {
    std::uint32_t best = 0;
    if (!fromTop) {
        for (std::uint32_t at = Header(kFreeHead).mNext; at != mFreeTail; at = Header(at).mNext) {
            if (best != 0 && at >= mLowestHighAlloc) {
                break;
            }
            const std::uint32_t size = Header(at).mSize;
            if (size >= need && (best == 0 || size < Header(best).mSize)) {
                best = at;
            }
        }
    } else {
        for (std::uint32_t at = Header(mFreeTail).mPrev; at != kFreeHead; at = Header(at).mPrev) {
            if (best != 0 && at <= mHighestLowAlloc) {
                break;
            }
            const std::uint32_t size = Header(at).mSize;
            if (size >= need && (best == 0 || size < Header(best).mSize)) {
                best = at;
            }
        }
    }
    return best;
}

void* CAudioHeap::Alloc(const unsigned int size, const bool fromTop) {
    // The size test also keeps the rounding below from wrapping around.
    if (mBase == nullptr || size > mTotalAvailable) {
        return nullptr;
    }
    // A request for 100 bytes needs 128 with its header; one for 0 bytes still gets a header of
    // 16.
    const std::uint32_t need = (size + kHeaderSize + kAlignment) & ~kAlignment;
    const std::uint32_t found = BestFit(need, fromTop);
    if (found == 0) {
        return nullptr;
    }
    std::uint32_t block = found;
    CMemHeader& free = Header(found);
    // Sizes are multiples of 16, so a split leaves at least 32 bytes; a smaller rest stays with
    // the block. From 928 bytes at offset 48, a need of 128 leaves 800 at offset 176, or from the
    // top gives the block at 848.
    if (free.mSize - need > kHeaderSize) {
        if (!fromTop) {
            const std::uint32_t rest = found + need;
            ::new (mBase + rest) CMemHeader{};
            Header(rest).mSize = free.mSize - need;
            Link(rest, free.mPrev, free.mNext);
            free.mSize = need;
        } else {
            free.mSize -= need;
            block = found + free.mSize;
            ::new (mBase + block) CMemHeader{};
            Header(block).mSize = need;
        }
    } else {
        Unlink(found);
    }
    // Overwrites the block's links, so it must follow the free-list work that reads them.
    Link(block, kUsedHead, Header(kUsedHead).mNext);
    mAvailable -= Header(block).mSize;
    mTotalAllocation += size;
    ++mAllocationCount;
    if (GetUsed() > mMaxAllocation) {
        mMaxAllocation = GetUsed();
    }
    if (block > mHighestLowAlloc && block < mLowestHighAlloc) {
        (fromTop ? mLowestHighAlloc : mHighestLowAlloc) = block;
    }
    return mBase + block + kHeaderSize;
}

void CAudioHeap::Free(void* p) {
    if (mBase == nullptr || p == nullptr) {
        return;
    }
    if (Header(kUsedHead).mSentinel != CMemHeader::kSentinel) {
        AudioAssert("Heap", 518, "%s", "");
    }
    const auto at = static_cast<std::uint32_t>(static_cast<unsigned char*>(p) - mBase) - kHeaderSize;
    Unlink(at);
    if (at <= kFreeHead || at >= mFreeTail) {
        return;
    }
    // Finds the last free block below this one, which keeps the list in address order for the
    // merging.
    std::uint32_t prev = kFreeHead;
    while (Header(prev).mNext != mFreeTail && Header(prev).mNext < at) {
        prev = Header(prev).mNext;
    }
    const std::uint32_t next = Header(prev).mNext;
    CMemHeader& block = Header(at);
    mAvailable += block.mSize;
    ++mDeallocationCount;
    std::uint32_t merged = at;
    // A block at 48 of 128 bytes ends at 176 and absorbs one freed there, which then needs no link
    // of its own.
    if (prev != kFreeHead && prev + Header(prev).mSize == at) {
        Header(prev).mSize += block.mSize;
        merged = prev;
    } else {
        Link(at, prev, next);
    }
    if (next != mFreeTail && merged + Header(merged).mSize == next) {
        Header(merged).mSize += Header(next).mSize;
        Unlink(next);
    }
}

}  // namespace audio::BriselRT
