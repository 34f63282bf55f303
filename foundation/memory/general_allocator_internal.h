// Chunk arithmetic shared by the general heap's sources; not for other users.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "foundation/memory/general_allocator.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_mutex.h"

namespace QV::Allocator::general_allocator_internal {

using Chunk = GeneralAllocator::Chunk;

inline constexpr std::uint32_t kPrevInUse = 1;
inline constexpr std::uint32_t kMMapped = 2;
inline constexpr std::uint32_t kInternalMark = 4;
inline constexpr std::uint32_t kFastBinMark = 0x80000000u;
inline constexpr std::uint32_t kSizeMask = 0x7FFFFFF8u;
inline constexpr std::uint32_t kMinChunkSize = 16;
inline constexpr std::uint32_t kSmallLimit = 512;
inline constexpr unsigned kFastBinCount = 10;
inline constexpr unsigned kBinCount = 128;
inline constexpr std::uint32_t kDefaultMaxFastBinRequest = 64;
inline constexpr std::uint32_t kMaxFastBinRequest = 80;
inline constexpr std::uint32_t kPageSize = 4096;
inline constexpr std::uint32_t kFencepostBytes = 16;
inline constexpr std::uint32_t kTrimCheckSize = 0x10000;
inline constexpr std::uint32_t kBlockOffset = 8;  // a block starts this far into its chunk
// Requests beyond this cannot be held by a chunk header (sizes are 31 bits) with room for alignment.
inline constexpr std::size_t kMaxRequest = 0x7FFF0000u;
inline constexpr std::size_t kMaxAlignment = 0x01000000u;
// Links below the reserved page name a bin of the heap object: this value plus its byte offset.
inline constexpr std::uint32_t kBinLinkBase = 0x800;
// Bin links reach 8 x 128 bytes past it, side-list head links 8 x 256.
static_assert(kBinLinkBase + 8 * 256 <= Host::kReservedPage, "head links must stay below the reserved page");
// Where the first chunk of a core starts: past its CoreBlock, on an 8-byte boundary.
inline constexpr std::uint32_t kCoreHeaderBytes = (sizeof(GeneralAllocator::CoreBlock) + 7) & ~7u;
inline constexpr std::uint32_t kMinCoreSize = kCoreHeaderBytes + kMinChunkSize + kFencepostBytes;
// The smallest chunk with room for side links after its list links, and the first bin of such chunks.
inline constexpr std::uint32_t kMinSideChunkSize = 24;
inline constexpr unsigned kFirstSideBin = 3;

[[nodiscard]] inline constexpr std::uint32_t RoundUp(std::uint32_t value, std::uint32_t to) {
    return (value + to - 1) / to * to;
}

// max(16, (n + 11) rounded down to 8): the data runs 4 bytes into the next chunk's prior-size word.
[[nodiscard]] inline constexpr std::uint32_t RequestToChunkSize(std::uint32_t request) {
    const std::uint32_t size = (request + 11) & ~7u;
    return size < kMinChunkSize ? kMinChunkSize : size;
}

[[nodiscard]] inline constexpr unsigned BinIndex(std::uint32_t size) {
    if (size < kSmallLimit) {
        return size / 8;
    }
    if (size / 64 <= 32) {
        return 56 + size / 64;
    }
    if (size / 512 <= 20) {
        return 91 + size / 512;
    }
    if (size / 4096 <= 10) {
        return 110 + size / 4096;
    }
    if (size / 32768 <= 4) {
        return 119 + size / 32768;
    }
    if (size / 262144 <= 2) {
        return 124 + size / 262144;
    }
    return 126;
}

[[nodiscard]] inline constexpr std::uint32_t FastBinIndex(std::uint32_t size) {
    return size / 8 - 2;
}

[[nodiscard]] inline std::uint32_t ChunkSize(const Chunk* chunk) {
    return chunk->mnSize & kSizeMask;
}
[[nodiscard]] inline Chunk* At(const Chunk* chunk, std::uint32_t offset) {
    return reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(chunk) + offset);
}
[[nodiscard]] inline Chunk* Before(const Chunk* chunk, std::uint32_t offset) {
    return reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(chunk) - offset);
}
[[nodiscard]] inline bool PrevInUse(const Chunk* chunk) {
    return (chunk->mnSize & kPrevInUse) != 0;
}
inline void SetPrevInUse(Chunk* chunk) {
    chunk->mnSize |= kPrevInUse;
}
inline void ClearPrevInUse(Chunk* chunk) {
    chunk->mnSize &= ~kPrevInUse;
}
// In use: the next chunk says so and the chunk is not cached in a fast bin.
[[nodiscard]] inline bool InUse(const Chunk* chunk) {
    return PrevInUse(At(chunk, ChunkSize(chunk))) && (chunk->mnSize & kFastBinMark) == 0;
}
[[nodiscard]] inline void* ChunkToMem(const Chunk* chunk) {
    return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(chunk) + kBlockOffset);
}
[[nodiscard]] inline Chunk* MemToChunk(const void* block) {
    return reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(block) - kBlockOffset);
}

}  // namespace QV::Allocator::general_allocator_internal

namespace QV::Allocator {

// ---- links and bins: inline, as every allocation and release walks them ----------------------------

// A link is an offset into the console region, or for a bin's pseudo-chunk inside the heap object (which
// may live outside the region) kBinLinkBase plus its distance in bytes from the bin array's pseudo-chunk
// base, or 0 (the end of a fast bin). Links of the circular lists are never 0, and decode to a base
// chosen without a branch plus the link.
inline std::uintptr_t GeneralAllocator::BinLinkBase() const {
    using namespace general_allocator_internal;
    return reinterpret_cast<std::uintptr_t>(mpBinArray) - 8 - kBinLinkBase;
}

inline std::uint32_t GeneralAllocator::EncodeLink(const Chunk* chunk) const {
    const auto address = reinterpret_cast<std::uintptr_t>(chunk);
    const std::uintptr_t inRegion = address - reinterpret_cast<std::uintptr_t>(mpRegionBase);
    const std::uintptr_t link = inRegion < Host::kRegionSize ? inRegion : address - BinLinkBase();
    return static_cast<std::uint32_t>(link & (0 - static_cast<std::uintptr_t>(chunk != nullptr)));
}

// A chunk of a core, which lies in the region.
inline std::uint32_t GeneralAllocator::ChunkLink(const Chunk* chunk) const {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(chunk) -
                                      reinterpret_cast<std::uintptr_t>(mpRegionBase));
}

inline GeneralAllocator::Chunk* GeneralAllocator::ListLinkTarget(std::uint32_t link) const {
    const std::uintptr_t base =
        link < Host::kReservedPage ? BinLinkBase() : reinterpret_cast<std::uintptr_t>(mpRegionBase);
    return reinterpret_cast<Chunk*>(base + link);
}

inline GeneralAllocator::Chunk* GeneralAllocator::DecodeLink(std::uint32_t link) const {
    return link != 0 ? ListLinkTarget(link) : nullptr;
}

inline GeneralAllocator::Chunk* GeneralAllocator::BinAt(unsigned index) {
    return reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(&mpBinArray[2 * index]) - 8);
}

struct GeneralAllocator::SideLinks {
    std::uint32_t mnBackward;
    std::uint32_t mnForward;
};

inline GeneralAllocator::SideLinks& GeneralAllocator::SideOf(const Chunk* chunk) {
    return *reinterpret_cast<SideLinks*>(reinterpret_cast<std::uintptr_t>(chunk) + 16);
}
inline std::uintptr_t GeneralAllocator::SideLinkBase() const {
    using namespace general_allocator_internal;
    return reinterpret_cast<std::uintptr_t>(mSideLinkArray) - 16 - kBinLinkBase;
}
inline GeneralAllocator::Chunk* GeneralAllocator::SideHead(unsigned index, bool above) {
    const unsigned list = 2 * index + (above ? 1u : 0u);
    return reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(&mSideLinkArray[2 * list]) - 16);
}
inline GeneralAllocator::Chunk* GeneralAllocator::SideLinkTarget(std::uint32_t link) const {
    const std::uintptr_t base =
        link < Host::kReservedPage ? SideLinkBase() : reinterpret_cast<std::uintptr_t>(mpRegionBase);
    return reinterpret_cast<Chunk*>(base + link);
}
inline GeneralAllocator::Chunk* GeneralAllocator::SideForward(const Chunk* chunk) const {
    return SideLinkTarget(SideOf(chunk).mnForward);
}
// Before a chunk or a head (at the back of that list); the chunk before the position already names it.
inline void GeneralAllocator::SideInsertBefore(Chunk* position, Chunk* chunk) {
    SideLinks& after = SideOf(position);
    SideLinks& before = SideOf(SideLinkTarget(after.mnBackward));
    SideLinks& links = SideOf(chunk);
    const std::uint32_t link = ChunkLink(chunk);
    links.mnForward = before.mnForward;
    links.mnBackward = after.mnBackward;
    after.mnBackward = link;
    before.mnForward = link;
}
inline void GeneralAllocator::SideUnlink(Chunk* chunk) {
    SideLinks& links = SideOf(chunk);
    SideOf(SideLinkTarget(links.mnForward)).mnBackward = links.mnBackward;
    SideOf(SideLinkTarget(links.mnBackward)).mnForward = links.mnForward;
    links.mnForward = 0;
}
// A chunk of 16 bytes has no side links: its bytes from 16 on are the next chunk's.
inline void GeneralAllocator::ClearSide(Chunk* chunk, std::uint32_t size) {
    using namespace general_allocator_internal;
    if (size >= kMinSideChunkSize) {
        SideOf(chunk).mnForward = 0;
    }
}

// The neighbours take over the chunk's own links as they stand.
inline void GeneralAllocator::Unlink(Chunk* chunk) {
    using namespace general_allocator_internal;
    Chunk* forward = Forward(chunk);
    Chunk* backward = Backward(chunk);
    forward->mpPrevChunk = chunk->mpPrevChunk;
    backward->mpNextChunk = chunk->mpNextChunk;
    if (ChunkSize(chunk) >= kMinSideChunkSize && SideOf(chunk).mnForward != 0) {
        SideUnlink(chunk);
    }
}

// The chunk before the position already names the position, so no link is made but the new chunk's.
inline void GeneralAllocator::InsertBefore(Chunk* position, Chunk* chunk) {
    const std::uint32_t before = position->mpPrevChunk;
    Chunk* previous = ListLinkTarget(before);
    const std::uint32_t link = ChunkLink(chunk);
    chunk->mpNextChunk = previous->mpNextChunk;
    chunk->mpPrevChunk = before;
    previous->mpNextChunk = link;
    position->mpPrevChunk = link;
}

inline void GeneralAllocator::InsertBack(Chunk* bin, Chunk* chunk) {
    InsertBefore(bin, chunk);
}

inline void GeneralAllocator::InsertUnsorted(Chunk* chunk) {
    using namespace general_allocator_internal;
    InsertBefore(UnsortedList(), chunk);
    ClearSide(chunk, ChunkSize(chunk));
}

inline void GeneralAllocator::MarkBin(unsigned index) {
    mBinBitmap[index >> 5] |= 1u << (index & 31);
}
inline bool GeneralAllocator::IsBinMarked(unsigned index) const {
    return (mBinBitmap[index >> 5] >> (index & 31)) & 1u;
}
inline unsigned GeneralAllocator::NextMarkedBin(unsigned from) const {
    using namespace general_allocator_internal;
    if (from >= kBinCount) {
        return kBinCount;
    }
    unsigned word = from >> 5;
    std::uint32_t bits = mBinBitmap[word] & (~0u << (from & 31));
    while (bits == 0) {
        if (++word == kBinCount / 32) {
            return kBinCount;
        }
        bits = mBinBitmap[word];
    }
    return word * 32 + static_cast<unsigned>(std::countr_zero(bits));
}
inline void GeneralAllocator::UnmarkBin(unsigned index) {
    mBinBitmap[index >> 5] &= ~(1u << (index & 31));
}

// Holds the heap's mutex for a scope (nothing when thread safety is off). The mutex is captured, so that
// switching thread safety off inside the scope still unlocks what was locked; and as the scope itself
// took it, the release skips the check that the caller holds it.
class GeneralAllocator::LockScope {
public:
    explicit LockScope(GeneralAllocator& heap) : mHeap(heap), mMutex(heap.mpMutex) {
        if (mMutex != nullptr) {
            mMutex->lock.lock();
            ++mHeap.mnLockDepth;
        }
    }
    ~LockScope() {
        if (mMutex != nullptr) {
            --mHeap.mnLockDepth;
            mMutex->lock.unlock();
        }
    }
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;

private:
    GeneralAllocator& mHeap;
    OSMutex* mMutex;
};

}  // namespace QV::Allocator
