// The shared allocator behind String: blocks of 16 to 256 bytes come from per-size-class pools of
// 16384 bytes that are kept until shutdown; larger blocks go straight to the backing allocator.
#pragma once
#include <cstdint>

#include "foundation/memory/allocator.h"

class StringAllocator {
public:
    struct CharDataBucket {
        std::uint32_t allocSize;       // block size of the class: 16 << i
        std::uint32_t numPoolEntries;  // blocks per pool
        void* pPoolList;               // pools of the class, newest first
        void* pFreeList;               // free blocks; each holds the next one's address in its first word
    };

    using LeakReportFunction = void (*)(const void* block);

    constexpr StringAllocator() = default;
    ~StringAllocator() { _Shutdown(nullptr); }
    StringAllocator(const StringAllocator&) = delete;
    StringAllocator& operator=(const StringAllocator&) = delete;

    // Initialises once, with the default allocator interface, 256 and 16384 unless told otherwise
    // before; false when the class table cannot be had.
    bool EnsureInitialized();
    bool Initialize(QV::Allocator::IAllocator* allocator, std::uint32_t maxPoolAllocSize, std::uint32_t poolSize);
    [[nodiscard]] bool IsInitialized() const { return m_pAllocator != nullptr; }

    // Takes a block for size characters plus the terminator; size becomes the block's size. Null when
    // there is no memory.
    [[nodiscard]] void* _Alloc(std::uint32_t& size);
    // Gives back a block of that size. Blocks given back after shutdown are ignored: their pools are gone.
    void _Free(void* block, std::uint32_t size);
    // Frees every pool and the class table; strings still alive are not reported.
    void _Shutdown(LeakReportFunction report);

    [[nodiscard]] std::uint32_t BucketCount() const { return m_nBuckets; }
    [[nodiscard]] const CharDataBucket& Bucket(std::uint32_t i) const { return m_bucketArr[i]; }

    static StringAllocator s_stringAllocator;

private:
    bool _Initialize(QV::Allocator::IAllocator* allocator, std::uint32_t maxPoolAllocSize, std::uint32_t poolSize);
    // The smallest class that holds size bytes, or -1 when the block is not pooled.
    [[nodiscard]] std::int32_t FindBucket(std::uint32_t size) const;
    [[nodiscard]] void* AllocNamed(std::size_t size, const char* name) const;

    QV::Allocator::IAllocator* m_pAllocator = nullptr;
    std::uint32_t m_poolSize = 0;
    std::uint32_t m_nBuckets = 0;
    std::uint32_t m_maxPoolAllocSize = 0;
    CharDataBucket* m_bucketArr = nullptr;
};
