// The cache of decoded (packed) motion frames shared by every character: keyed by motion, data frame and
// channel count, held in one fixed ring of bytes that is overwritten oldest first. A hit does not move an
// entry: the cache is first-in, first-out in ring order.
#pragma once
#include <cstdint>

#include "foundation/memory/allocator.h"

namespace QV::QRT {

// Which channels of a clip a frame holds: the same clip frame decoded for another filter, skeleton or
// choice of stream positions is another frame.
struct AnimFrameSelection {
    std::int32_t m_FilterID = 0;
    std::uintptr_t m_Skeleton = 0;   // the skeleton's address
    std::uint32_t m_Positions = 0;   // a hash of the stream positions decoded

    [[nodiscard]] bool operator==(const AnimFrameSelection&) const = default;
};

struct AnimFrameKey {
    std::uint32_t m_id1 = 0;     // the motion reference's id
    std::uintptr_t m_id2 = 0;    // the address of the motion's data (hashed by its low 32 bits)
    std::int32_t m_FrameNum = 0;
    std::int32_t m_NumBones = 0;  // channels selected
    AnimFrameSelection m_Selection;  // compared, not hashed

    [[nodiscard]] bool operator==(const AnimFrameKey&) const = default;
};

struct AnimFrameListEntry {
    AnimFrameListEntry* m_pNext = nullptr;
    AnimFrameListEntry* m_pPrev = nullptr;
    AnimFrameKey m_Key;
    std::uint8_t* m_pBuffer = nullptr;
    std::uint32_t m_NumBytes = 0;
    AnimFrameListEntry* m_pNextInHashList = nullptr;
    AnimFrameListEntry* m_pPrevInHashList = nullptr;
};

class AnimFrameCache {
public:
    static constexpr std::uint32_t kHashBuckets = 1024;

    // Creates the blend stack of maxBlendFrames records first. Check IsValid: an allocator that gives
    // nothing leaves the cache empty and every request unanswered.
    AnimFrameCache(Allocator::IAllocator* allocator, std::uint32_t maxFrameListEntries, std::uint32_t bufferMemory,
                   std::int32_t maxBlendFrames);
    ~AnimFrameCache();
    AnimFrameCache(const AnimFrameCache&) = delete;
    AnimFrameCache& operator=(const AnimFrameCache&) = delete;

    [[nodiscard]] static AnimFrameCache* GetSingleton() { return ms_pSingleton; }
    [[nodiscard]] bool IsValid() const { return m_pCurBuffer != nullptr && m_pFrameListBuffer != nullptr; }

    // True with *ppAnimFrame at the cached bytes on a hit. On a miss: a new zero-filled entry the caller
    // decodes into at once, and false. A channel count outside 0 to 130 (or no ring) gives false and null.
    bool CacheFrame(std::uint32_t id1, std::uintptr_t id2, std::int32_t frameNum, std::int32_t numBones,
                    std::uint8_t** ppAnimFrame, const AnimFrameSelection& selection = {});
    void ClearCache();

    [[nodiscard]] static std::uint32_t GetHashTableIndex(const AnimFrameKey& key);
    [[nodiscard]] const std::uint8_t* RingStart() const { return m_pCurBuffer; }
    [[nodiscard]] std::uint32_t NumActiveEntries() const { return m_NumActiveEntries; }
    [[nodiscard]] std::uint32_t NumFreeEntries() const { return m_NumFreeEntries; }
    [[nodiscard]] std::uint32_t NumRequests() const { return m_NumCacheRequests; }
    [[nodiscard]] std::uint32_t NumHits() const { return m_NumCacheHits; }
    [[nodiscard]] std::uint32_t NumMisses() const { return m_NumCacheMisses; }
    [[nodiscard]] std::uint32_t NumHashWalks() const { return m_NumHashWalks; }
    [[nodiscard]] std::uint32_t CurBufferOffset() const { return m_CurBufferOffset; }

private:
    [[nodiscard]] AnimFrameListEntry* FindFrameEntry(const AnimFrameKey& key);
    void AddToHashTable(AnimFrameListEntry* entry);
    void RemoveEntryFromHashTable(AnimFrameListEntry* entry);
    [[nodiscard]] std::uint8_t* AllocBufferSpace(std::uint32_t numBytes);
    // Evicts the oldest entry; the bytes it frees.
    std::uint32_t StealSpace();
    void UnlinkLive(AnimFrameListEntry* entry);
    void AppendLive(AnimFrameListEntry* entry);
    [[nodiscard]] std::uint32_t OffsetOf(const AnimFrameListEntry* entry) const {
        return static_cast<std::uint32_t>(entry->m_pBuffer - m_pCurBuffer);
    }

    static AnimFrameCache* ms_pSingleton;

    Allocator::IAllocator* m_pAllocator;
    std::uint32_t m_MaxFrameListEntries;
    AnimFrameListEntry* m_pFrameListBuffer = nullptr;
    AnimFrameListEntry* m_pFreeList = nullptr;
    AnimFrameListEntry* m_pCurList = nullptr;  // oldest live entry: the next to be overwritten
    AnimFrameListEntry* m_pCurListTail = nullptr;
    std::uint32_t m_NumFreeEntries = 0;
    std::uint8_t* m_pCurBuffer = nullptr;
    std::uint32_t m_BufferSize;
    std::uint32_t m_CurBufferOffset = 0;
    std::uint32_t m_StolenLeftOver = 0;  // bytes freed ahead of the write position, not yet used
    AnimFrameListEntry* m_HashTable[kHashBuckets] = {};
    std::uint32_t m_NumActiveEntries = 0;
    std::uint32_t m_NumCacheRequests = 0;
    std::uint32_t m_NumCacheHits = 0;
    std::uint32_t m_NumCacheMisses = 0;
    std::uint32_t m_NumHashWalks = 0;
};

}  // namespace QV::QRT
