/*
 * Keeps packed animation frames in a byte ring, with a fixed array of records describing them.
 * CacheFrame looks a key up in the hash table; on a miss it takes bytes at the write offset,
 * evicts the records whose bytes lie in the way, and links a free record to the new bytes. A
 * record is either on the free list or on both the live list and a hash chain. The live list is
 * kept in overwrite order, and eviction depends on that.
 */
#include "animation/qrt_runtime/frame_cache.h"

#include <cstring>
#include <new>

#include "animation/qrt_runtime/anim_frame.h"
#include "animation/qrt_runtime/frame_util.h"
#include "foundation/hash/elf_hash.h"

namespace QV::QRT {

AnimFrameCache* AnimFrameCache::ms_pSingleton = nullptr;

namespace {

constexpr std::uintptr_t kRingAlignment = 16;
constexpr const char* kCacheName = "QRT::AnimFrameCache";

// Stores the low bytes of value, highest first, so the hash input does not depend on the machine's
// byte order. With two bytes, 0x12345 is stored as 0x23, 0x45.
void PutBigEndian(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - i)));
    }
}

}  // namespace

AnimFrameCache::AnimFrameCache(Allocator::IAllocator* allocator, std::uint32_t maxFrameListEntries,
                               std::uint32_t bufferMemory, std::int32_t maxBlendFrames)
    : m_pAllocator(allocator), m_MaxFrameListEntries(maxFrameListEntries), m_BufferSize(bufferMemory) {
    ms_pSingleton = this;
    // The blend stack is created even when the allocator is null, and the destructor likewise
    // destroys it in every case.
    static_cast<void>(ChrCntl_AnimFrame_CreateBlendStack(maxBlendFrames, allocator));
    if (m_pAllocator == nullptr) {
        return;
    }
    m_pAllocator->AddRef();
    void* entries = ChrCntl_AllocNamed(m_pAllocator, sizeof(AnimFrameListEntry) * m_MaxFrameListEntries,
                               kCacheName, alignof(AnimFrameListEntry));
    if (entries == nullptr) {
        return;
    }
    m_pFrameListBuffer = static_cast<AnimFrameListEntry*>(entries);
    for (std::uint32_t i = 0; i < m_MaxFrameListEntries; ++i) {
        // The allocator returns raw memory, so each record is constructed in place before it is
        // used.
        new (&m_pFrameListBuffer[i]) AnimFrameListEntry{};
    }
    m_pCurBuffer = static_cast<std::uint8_t*>(ChrCntl_AllocNamed(m_pAllocator, m_BufferSize, kCacheName, kRingAlignment));
    // Puts all records on the free list. This also runs when the ring allocation failed, but
    // IsValid then stays false and CacheFrame refuses requests.
    ClearCache();
}

AnimFrameCache::~AnimFrameCache() {
    if (m_pAllocator != nullptr) {
        if (m_pCurBuffer != nullptr) {
            m_pAllocator->Free(m_pCurBuffer, m_BufferSize);
        }
        if (m_pFrameListBuffer != nullptr) {
            m_pAllocator->Free(m_pFrameListBuffer, sizeof(AnimFrameListEntry) * m_MaxFrameListEntries);
        }
        m_pAllocator->Release();
    }
    ChrCntl_AnimFrame_DestroyBlendStack(m_pAllocator);
    // A cache created later may have taken over the singleton, and it must keep it.
    if (ms_pSingleton == this) {
        ms_pSingleton = nullptr;
    }
}

// Shifting a 32-bit hash right by 22 keeps its top 10 bits, 0 to 1023, which matches the 1024
// buckets. Only the low 16 bits of the frame number are packed, so frames 3 and 65539 can share a
// bucket; the full key comparison separates them.
std::uint32_t AnimFrameCache::GetHashTableIndex(const AnimFrameKey& key) {
    std::uint8_t packed[12];
    PutBigEndian(packed, key.m_id1, 4);
    PutBigEndian(packed + 4, static_cast<std::uint32_t>(key.m_id2), 4);
    PutBigEndian(packed + 8, static_cast<std::uint32_t>(key.m_FrameNum), 2);
    PutBigEndian(packed + 10, static_cast<std::uint32_t>(key.m_NumBones), 2);
    return TOLV::Common::HashMem_SDBM(packed, sizeof(packed)) >> 22;
}

AnimFrameListEntry* AnimFrameCache::FindFrameEntry(const AnimFrameKey& key) {
    for (AnimFrameListEntry* e = m_HashTable[GetHashTableIndex(key)]; e != nullptr; e = e->m_pNextInHashList) {
        if (e->m_Key == key) {
            return e;
        }
        ++m_NumHashWalks;
    }
    return nullptr;
}

// The key must be set before this call and stay unchanged while the entry is linked, because
// removing a chain's head computes the bucket from it again.
void AnimFrameCache::AddToHashTable(AnimFrameListEntry* entry) {
    AnimFrameListEntry*& head = m_HashTable[GetHashTableIndex(entry->m_Key)];
    entry->m_pPrevInHashList = nullptr;
    entry->m_pNextInHashList = head;
    if (head != nullptr) {
        head->m_pPrevInHashList = entry;
    }
    head = entry;
}

void AnimFrameCache::RemoveEntryFromHashTable(AnimFrameListEntry* entry) {
    if (entry->m_pPrevInHashList != nullptr) {
        entry->m_pPrevInHashList->m_pNextInHashList = entry->m_pNextInHashList;
    } else {
        m_HashTable[GetHashTableIndex(entry->m_Key)] = entry->m_pNextInHashList;
    }
    if (entry->m_pNextInHashList != nullptr) {
        entry->m_pNextInHashList->m_pPrevInHashList = entry->m_pPrevInHashList;
    }
    entry->m_pNextInHashList = nullptr;
    entry->m_pPrevInHashList = nullptr;
}

// The entry must be on the live list. A null link is taken to mean an end of the list, so an
// unlinked entry would reset the list's head and tail.
void AnimFrameCache::UnlinkLive(AnimFrameListEntry* entry) {
    (entry->m_pPrev != nullptr ? entry->m_pPrev->m_pNext : m_pCurList) = entry->m_pNext;
    (entry->m_pNext != nullptr ? entry->m_pNext->m_pPrev : m_pCurListTail) = entry->m_pPrev;
    entry->m_pNext = nullptr;
    entry->m_pPrev = nullptr;
}

void AnimFrameCache::AppendLive(AnimFrameListEntry* entry) {
    entry->m_pNext = nullptr;
    entry->m_pPrev = m_pCurListTail;
    (m_pCurListTail != nullptr ? m_pCurListTail->m_pNext : m_pCurList) = entry;
    m_pCurListTail = entry;
}

// The live list must not be empty. The order matters: UnlinkLive clears m_pNext, so the free-list
// link is set after it.
std::uint32_t AnimFrameCache::StealSpace() {
    AnimFrameListEntry* oldest = m_pCurList;
    RemoveEntryFromHashTable(oldest);
    UnlinkLive(oldest);
    oldest->m_pNext = m_pFreeList;
    m_pFreeList = oldest;
    ++m_NumFreeEntries;
    --m_NumActiveEntries;
    return oldest->m_NumBytes;
}

// m_StolenLeftOver counts bytes already freed beyond the write offset, so several small frames can
// use up one evicted large one. The caller must ensure that numBytes fits the whole ring.
std::uint8_t* AnimFrameCache::AllocBufferSpace(std::uint32_t numBytes) {
    // A frame is not split across the ring's end. With 100 bytes, 80 of them used, a request for
    // 30 starts again at 0; evicting a 40-byte entry there leaves 10 bytes over for the next
    // request.
    if (m_CurBufferOffset + numBytes > m_BufferSize) {
        // The rest of the last lap stays valid; it goes behind this lap's entries, in overwrite order.
        for (std::uint32_t moved = 0; moved < m_NumActiveEntries && m_pCurList != nullptr &&
                                      OffsetOf(m_pCurList) >= m_CurBufferOffset;
             ++moved) {
            // A moved entry keeps its offset and would pass the loop's test again, so the count of
            // active entries is what guarantees an end.
            AnimFrameListEntry* entry = m_pCurList;
            UnlinkLive(entry);
            AppendLive(entry);
        }
        m_CurBufferOffset = 0;
        m_StolenLeftOver = 0;
    }
    if (m_StolenLeftOver < numBytes) {
        std::uint32_t freed = 0;
        while (m_StolenLeftOver + freed < numBytes && m_pCurList != nullptr &&
               OffsetOf(m_pCurList) >= m_CurBufferOffset) {
            // Stealing stops at an entry behind the write offset, since that one was written
            // during this lap.
            freed += StealSpace();
        }
        if (freed != 0) {
            // Deliberately unsigned: when the last entry ahead ends short of the request, the bytes beyond
            // it were never used this lap, and the wrapped count reads as "all free" until the next wrap.
            m_StolenLeftOver = m_StolenLeftOver + freed - numBytes;
        }
    } else {
        m_StolenLeftOver -= numBytes;
    }
    std::uint8_t* at = m_pCurBuffer + m_CurBufferOffset;
    m_CurBufferOffset += numBytes;
    return at;
}

bool AnimFrameCache::CacheFrame(std::uint32_t id1, std::uintptr_t id2, std::int32_t frameNum, std::int32_t numBones,
                                std::uint8_t** ppAnimFrame, const AnimFrameSelection& selection) {
    if (ppAnimFrame == nullptr) {
        return false;
    }
    *ppAnimFrame = nullptr;
    const std::uint32_t size = ChrCntl_PackedFrameBytes(numBones);
    // The size check is what AllocBufferSpace relies on: a frame larger than the ring would run
    // past its end even from offset 0.
    if (!IsValid() || numBones < 0 || numBones > kChrCntlFrameSlots || size > m_BufferSize) {
        return false;
    }
    ++m_NumCacheRequests;
    const AnimFrameKey key{id1, id2, frameNum, numBones, selection};
    if (AnimFrameListEntry* hit = FindFrameEntry(key); hit != nullptr) {
        ++m_NumCacheHits;
        *ppAnimFrame = hit->m_pBuffer;
        return true;
    }
    ++m_NumCacheMisses;
    // Space comes before the record, because evicting old entries is what refills the free list
    // once all records are in use.
    std::uint8_t* bytes = AllocBufferSpace(size);
    if (m_pFreeList == nullptr) {
        return false;  // more live entries than records: only with a ring far larger than the records allow
    }
    AnimFrameListEntry* entry = m_pFreeList;
    m_pFreeList = entry->m_pNext;
    --m_NumFreeEntries;
    std::memset(bytes, 0, size);
    entry->m_pBuffer = bytes;
    entry->m_NumBytes = size;
    entry->m_Key = key;
    AppendLive(entry);
    ++m_NumActiveEntries;
    // From here on the same key is a hit, even though its bytes are still zero until the caller
    // has decoded into them.
    AddToHashTable(entry);
    *ppAnimFrame = bytes;
    return false;
}

// The ring's bytes are not touched, but pointers handed out earlier lose their meaning, as new
// frames are written from offset 0 again.
void AnimFrameCache::ClearCache() {
    for (AnimFrameListEntry*& head : m_HashTable) {
        head = nullptr;
    }
    if (m_pFrameListBuffer == nullptr) {
        return;
    }
    // Every record goes back to the free list, live or not.
    m_pFreeList = nullptr;
    // Counting down makes record 0 the head of the free list, followed by 1, 2 and so on.
    for (std::uint32_t i = m_MaxFrameListEntries; i-- > 0;) {
        AnimFrameListEntry& entry = m_pFrameListBuffer[i];
        entry = AnimFrameListEntry{};
        entry.m_pNext = m_pFreeList;
        m_pFreeList = &entry;
    }
    m_NumFreeEntries = m_MaxFrameListEntries;
    m_pCurList = nullptr;
    m_pCurListTail = nullptr;
    m_NumActiveEntries = 0;
    m_NumCacheRequests = 0;
    m_NumCacheHits = 0;
    m_NumCacheMisses = 0;
    m_NumHashWalks = 0;
    m_CurBufferOffset = 0;
    m_StolenLeftOver = 0;
}

}  // namespace QV::QRT
