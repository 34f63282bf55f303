// The skeleton-filter cache: for a pair of filter and skeleton, which stream positions of a clip must be
// walked and which bones decoded, worked out once per pair and reused by every frame. Eight pairs are
// kept; a ninth replaces the one requested longest ago.
#pragma once
#include <cstdint>

#include "animation/qrt_runtime/anim_frame.h"
#include "foundation/memory/allocator.h"

namespace QV::QRT {

// One decompression flag set per stream position.
struct Flags8 {
    std::uint8_t m_bits = 0;
};

inline constexpr std::int32_t kStreamPositions = 130;

class SkeletonFilterCache {
public:
    static constexpr std::uint32_t kEntries = 8;

    // What decides the flags beyond the two ids: the filter and the skeleton themselves, and the view's
    // model, whose mapping table places the bones. Requests by ids alone leave it empty.
    struct Selection {
        const void* filter = nullptr;
        const void* skeleton = nullptr;
        std::int32_t modelIndex = 0;
        [[nodiscard]] bool operator==(const Selection&) const = default;
    };

    struct CacheEntry {
        std::int32_t m_NumSkeletonBones = 0;
        std::int32_t m_FilterID = 0;
        std::int32_t m_SkeletonID = 0;
        Selection m_Selection;
        std::uint32_t m_RequestNumber = 0;
        std::int32_t m_NumEvaluated = 0;  // 0: the entry is free
        std::int32_t m_NumExtracted = 0;
        Flags8 m_Flags[kStreamPositions] = {};
        ChrCntl_AnimFrameSFRef m_SkeletonFilter;
    };

    // The caller's result slots.
    struct CacheParms_s {
        std::int32_t* pNumEvaluated = nullptr;
        std::int32_t* pNumExtracted = nullptr;
        ChrCntl_AnimFrameSFRef* pSkeletonFilter = nullptr;
        Flags8* pFlags = nullptr;  // set to the entry's flags on a hit
    };

    // Becomes the singleton; holds a reference on the allocator. Check IsValid: an allocator that gives
    // nothing leaves every request a miss without an entry.
    explicit SkeletonFilterCache(Allocator::IAllocator* allocator);
    virtual ~SkeletonFilterCache();
    SkeletonFilterCache(const SkeletonFilterCache&) = delete;
    SkeletonFilterCache& operator=(const SkeletonFilterCache&) = delete;

    [[nodiscard]] static SkeletonFilterCache* GetSingleton() { return s_pSingleton; }
    [[nodiscard]] bool IsValid() const { return m_pCacheEntries != nullptr; }

    // True for a hit. On a miss the caller fills the entry named by entryHandle (0 to 7).
    bool CacheSkeletonFilter(std::int32_t filterID, std::int32_t skeletonID, std::int32_t numSkeletonBones,
                             CacheParms_s& parms, std::uint32_t& entryHandle);
    bool CacheSkeletonFilter(std::int32_t filterID, std::int32_t skeletonID, std::int32_t numSkeletonBones,
                             CacheParms_s& parms, std::uint32_t& entryHandle, const Selection& selection);
    // Frees every entry of a skeleton that is going away, so that another at its address is not taken for it.
    void ForgetSkeleton(const void* skeleton);
    [[nodiscard]] CacheEntry* Entry(std::uint32_t handle) {
        return m_pCacheEntries != nullptr && handle < kEntries ? &m_pCacheEntries[handle] : nullptr;
    }

    [[nodiscard]] std::uint32_t NumRequests() const { return m_NumRequests; }
    [[nodiscard]] std::uint32_t NumHits() const { return m_NumCacheHits; }
    [[nodiscard]] std::uint32_t NumMisses() const { return m_NumCacheMisses; }

private:
    static inline SkeletonFilterCache* s_pSingleton = nullptr;

    Allocator::IAllocator* m_pAllocator;
    CacheEntry* m_pCacheEntries = nullptr;
    void* m_pCacheBuffer = nullptr;
    std::uint32_t m_NumRequests = 0;
    std::uint32_t m_NumCacheHits = 0;
    std::uint32_t m_NumCacheMisses = 0;
};

}  // namespace QV::QRT
