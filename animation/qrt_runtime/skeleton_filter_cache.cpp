/*
 * Keeps the results of matching filters to skeletons in a fixed table, found by a linear scan over
 * filter id, skeleton id and selection together. A hit copies the counts and filter words into the
 * caller's slots and points the caller at the entry's own flags. A miss only claims an entry and
 * writes its key; the caller then fills the rest through the handle. An evaluated count of 0 marks
 * an entry as free, which both the scan and ForgetSkeleton rely on.
 */
#include "animation/qrt_runtime/skeleton_filter_cache.h"

#include <algorithm>
#include <new>

namespace QV::QRT {

SkeletonFilterCache::SkeletonFilterCache(Allocator::IAllocator* allocator) : m_pAllocator(allocator) {
    // The newest cache takes over as the singleton, even when it ends up without a table.
    s_pSingleton = this;
    if (m_pAllocator == nullptr) {
        return;
    }
    m_pAllocator->AddRef();
    m_pCacheBuffer = ChrCntl_AllocNamed(m_pAllocator, sizeof(CacheEntry) * kEntries, "QRT::SkeletonFilterCache",
                                        alignof(CacheEntry));
    if (m_pCacheBuffer != nullptr) {
        m_pCacheEntries = new (m_pCacheBuffer) CacheEntry[kEntries];
    }
}

SkeletonFilterCache::~SkeletonFilterCache() {
    // The entries go before their memory, and the memory before the allocator reference that was
    // taken to get it.
    if (m_pCacheEntries != nullptr) {
        std::destroy_n(m_pCacheEntries, kEntries);
        m_pAllocator->Free(m_pCacheBuffer, sizeof(CacheEntry) * kEntries);
    }
    if (m_pAllocator != nullptr) {
        m_pAllocator->Release();
    }
    if (s_pSingleton == this) {
        s_pSingleton = nullptr;
    }
}

bool SkeletonFilterCache::CacheSkeletonFilter(std::int32_t filterID, std::int32_t skeletonID,
                                              std::int32_t numSkeletonBones, CacheParms_s& parms,
                                              std::uint32_t& entryHandle) {
    return CacheSkeletonFilter(filterID, skeletonID, numSkeletonBones, parms, entryHandle, Selection{});
}

bool SkeletonFilterCache::CacheSkeletonFilter(std::int32_t filterID, std::int32_t skeletonID,
                                              std::int32_t numSkeletonBones, CacheParms_s& parms,
                                              std::uint32_t& entryHandle, const Selection& selection) {
    // Without a table the handle is 0 as well, so the caller must look at what Entry returns,
    // which is null then.
    entryHandle = 0;
    if (m_pCacheEntries == nullptr) {
        ++m_NumRequests;
        ++m_NumCacheMisses;
        return false;
    }
    std::uint32_t hit = kEntries;
    std::uint32_t free = kEntries;
    std::uint32_t oldest = kEntries;
    std::uint32_t oldestRequest = 0xFFFFFFFFu;
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        const CacheEntry& e = m_pCacheEntries[i];
        if (e.m_FilterID == filterID && e.m_SkeletonID == skeletonID && e.m_Selection == selection) {
            hit = i;
            break;
        }
        // Only the first free entry is remembered. Later free ones fall through to the age test,
        // which does no harm because a free entry is preferred below.
        if (free == kEntries && e.m_NumEvaluated == 0) {
            free = i;
        } else if (oldest == kEntries || e.m_RequestNumber < oldestRequest) {
            oldest = i;
            oldestRequest = e.m_RequestNumber;
        }
    }
    std::uint32_t chosen = hit;
    if (hit != kEntries) {
        ++m_NumCacheHits;
        const CacheEntry& e = m_pCacheEntries[hit];
        if (parms.pNumEvaluated != nullptr) {
            *parms.pNumEvaluated = e.m_NumEvaluated;
        }
        if (parms.pNumExtracted != nullptr) {
            *parms.pNumExtracted = e.m_NumExtracted;
        }
        // The caller reads the flags in place, so they change once this entry is claimed for
        // another key.
        parms.pFlags = m_pCacheEntries[hit].m_Flags;
        if (parms.pSkeletonFilter != nullptr) {
            const SkeletonFilter& from = e.m_SkeletonFilter.filter;
            SkeletonFilter& to = parms.pSkeletonFilter->filter;
            // The smaller word count bounds the copy: 3 words into a filter of 2 copies 2.
            std::copy_n(from.m_buffer, std::min(from.WordCount(), to.WordCount()), to.m_buffer);
        }
    } else {
        ++m_NumCacheMisses;
        chosen = free != kEntries ? free : oldest;
        CacheEntry& e = m_pCacheEntries[chosen];
        // The key is valid from here on while counts and flags are still the previous ones. The
        // caller must fill them before asking for the same key again, since that request is a hit.
        e.m_FilterID = filterID;
        e.m_SkeletonID = skeletonID;
        e.m_Selection = selection;
        e.m_NumSkeletonBones = numSkeletonBones;
    }
    m_pCacheEntries[chosen].m_RequestNumber = m_NumRequests++;
    entryHandle = chosen;
    return hit != kEntries;
}

void SkeletonFilterCache::ForgetSkeleton(const void* skeleton) {
    for (std::uint32_t i = 0; m_pCacheEntries != nullptr && skeleton != nullptr && i < kEntries; ++i) {
        CacheEntry& e = m_pCacheEntries[i];
        if (e.m_Selection.skeleton == skeleton) {
            e.m_Selection = {};
            // The zero evaluated count below is what lets the next miss take this entry first.
            e.m_FilterID = e.m_SkeletonID = 0;
            e.m_NumEvaluated = e.m_NumExtracted = 0;
        }
    }
}

}  // namespace QV::QRT
