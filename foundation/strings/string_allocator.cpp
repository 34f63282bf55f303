/*
 * Serves string blocks from free lists, one for each power-of-two size class from 16 bytes up, and
 * passes larger requests to the backing allocator. _Initialize has to succeed before _Alloc
 * returns anything; the first request of a class then takes a pool and threads its blocks into a
 * list. A block carries no header, so _Free finds its list from the size it is given, which must
 * be the one _Alloc reported. _Shutdown returns the pools and resets the fields, after which the
 * allocator can be initialised again.
 */
#include "foundation/strings/string_allocator.h"

#include <cstring>

#include "foundation/containers/default_allocator.h"

// Constant-initialised, so strings made during static initialisation find it ready.
constinit StringAllocator StringAllocator::s_stringAllocator;

namespace string_allocator {

// A pool starts with a link to the next pool of its class and a zero word, padded to keep blocks aligned.
struct PoolHeader {
    PoolHeader* next;
    std::uintptr_t zero;
};
static_assert(sizeof(PoolHeader) % 16 == 0);

// The link is copied with memcpy because the block is raw bytes that may have held characters, not
// a pointer object.
void* LoadLink(const void* block) {
    void* next;
    std::memcpy(&next, block, sizeof(next));
    return next;
}

void StoreLink(void* block, void* next) { std::memcpy(block, &next, sizeof(next)); }

}  // namespace string_allocator

void* StringAllocator::AllocNamed(std::size_t size, const char* name) const {
    // The tag lives in this stack frame, so its address is good only for the duration of the call.
    const QV::TagValuePair tag{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(name), nullptr};
    return m_pAllocator->Alloc(size, &tag);
}

bool StringAllocator::EnsureInitialized() {
    return IsInitialized() || Initialize(TOLV::Common::DefaultIAllocator::GetSingletonPtr(), 256, 16384);
}

bool StringAllocator::Initialize(QV::Allocator::IAllocator* allocator, std::uint32_t maxPoolAllocSize,
                                 std::uint32_t poolSize) {
    return _Initialize(allocator, maxPoolAllocSize, poolSize);
}

bool StringAllocator::_Initialize(QV::Allocator::IAllocator* allocator, std::uint32_t maxPoolAllocSize,
                                  std::uint32_t poolSize) {
    // A repeated call keeps the first settings and returns true; a null allocator gives false only
    // while nothing is set up.
    if (IsInitialized() || allocator == nullptr) {
        return IsInitialized();
    }
    std::uint32_t buckets = 0;
    // A limit of 256 counts 256, 128, 64, 32 and 16, so five classes; a limit below 16 gives none
    // and every block comes from the backing allocator.
    for (std::uint32_t m = maxPoolAllocSize; m > 15; m >>= 1) {
        ++buckets;
    }
    allocator->AddRef();
    // Set before the table is requested, because AllocNamed goes through this member.
    m_pAllocator = allocator;
    m_bucketArr = buckets == 0 ? nullptr
                               : static_cast<CharDataBucket*>(
                                     AllocNamed(sizeof(CharDataBucket) * buckets, "StringAllocator::_Initialize"));
    if (buckets != 0 && m_bucketArr == nullptr) {
        allocator->Release();
        m_pAllocator = nullptr;
        return false;
    }
    m_poolSize = poolSize;
    m_maxPoolAllocSize = maxPoolAllocSize;
    m_nBuckets = buckets;
    for (std::uint32_t i = 0; i < buckets; ++i) {
        const std::uint32_t blockSize = 16u << i;
        // With 16384-byte pools the 16-byte class gets 1024 blocks and the 256-byte class 64.
        m_bucketArr[i] = {blockSize, poolSize / blockSize, nullptr, nullptr};
    }
    return true;
}

std::int32_t StringAllocator::FindBucket(std::uint32_t size) const {
    if (size > m_maxPoolAllocSize) {
        return -1;
    }
    for (std::uint32_t i = 0; i < m_nBuckets; ++i) {
        if (m_bucketArr[i].allocSize >= size) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;  // above the largest class when the pooled limit is not a power of two
}

void* StringAllocator::_Alloc(std::uint32_t& size) {
    // The largest value is refused because adding the terminator would wrap it to 0.
    if (!IsInitialized() || size == UINT32_MAX) {
        return nullptr;
    }
    const std::uint32_t request = size + 1;
    const std::int32_t i = FindBucket(request);
    if (i < 0) {
        void* block = AllocNamed(request, "StringAllocator::_Alloc");
        if (block != nullptr) {
            size = request;
        }
        return block;
    }
    CharDataBucket& bucket = m_bucketArr[i];
    if (bucket.pFreeList == nullptr) {
        if (bucket.numPoolEntries == 0) {
            return nullptr;
        }
        using string_allocator::PoolHeader;
        auto* pool = static_cast<PoolHeader*>(AllocNamed(sizeof(PoolHeader) + m_poolSize, "StringAllocator::_Alloc"));
        if (pool == nullptr) {
            return nullptr;
        }
        // Linked ahead of the older pools so that _Shutdown can reach it.
        pool->next = static_cast<PoolHeader*>(bucket.pPoolList);
        pool->zero = 0;
        bucket.pPoolList = pool;
        auto* first = reinterpret_cast<std::uint8_t*>(pool + 1);
        for (std::uint32_t b = 0; b < bucket.numPoolEntries; ++b) {
            std::uint8_t* block = first + static_cast<std::size_t>(b) * bucket.allocSize;
            string_allocator::StoreLink(block, b + 1 < bucket.numPoolEntries ? block + bucket.allocSize : nullptr);
        }
        bucket.pFreeList = first;
    }
    void* block = bucket.pFreeList;
    bucket.pFreeList = string_allocator::LoadLink(block);
    // Reports the class size, not the request: 20 characters need 21 bytes and get 32, and
    // FindBucket(32) leads _Free back to the same class.
    size = bucket.allocSize;
    return block;
}

void StringAllocator::_Free(void* block, std::uint32_t size) {
    if (block == nullptr || !IsInitialized()) {
        return;
    }
    const std::int32_t i = FindBucket(size);
    if (i < 0) {
        m_pAllocator->Free(block, size);
        return;
    }
    string_allocator::StoreLink(block, m_bucketArr[i].pFreeList);
    m_bucketArr[i].pFreeList = block;
}

void StringAllocator::_Shutdown(LeakReportFunction) {
    if (!IsInitialized()) {
        return;
    }
    for (std::uint32_t i = 0; i < m_nBuckets; ++i) {
        auto* pool = static_cast<string_allocator::PoolHeader*>(m_bucketArr[i].pPoolList);
        while (pool != nullptr) {
            // Read before the pool is freed, since the link lies inside it.
            auto* next = pool->next;
            m_pAllocator->Free(pool, 0);
            pool = next;
        }
    }
    if (m_bucketArr != nullptr) {
        m_pAllocator->Free(m_bucketArr, 0);
    }
    m_pAllocator->Release();
    // Marks the allocator as uninitialised, so the destructor's later call returns at once.
    m_pAllocator = nullptr;
    m_poolSize = 0;
    m_nBuckets = 0;
    m_maxPoolAllocSize = 0;
    m_bucketArr = nullptr;
}
