// The movie library's memory: two functions the host installs, through which every block of the
// library is taken and returned, and the allocator through which the VP6 decoder's memory goes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "foundation/memory/allocator.h"

namespace MOVRA {

struct MOVRA_SYSTEM {
    // (name, size, flag, flag, alignment, memory kind) -> block or null.
    void* (*AllocMemFunc)(const char* name, std::uint32_t size, int flag1, int flag2, int alignment,
                          int memoryKind) = nullptr;
    void (*FreeMemFunc)(void* block, MOVRA_SYSTEM* system) = nullptr;
    int m_DefaultMemDir = 0;
    bool m_VideoMemoryLock = false;  // keep the video driver and its picture when a movie stops
};

extern MOVRA_SYSTEM movra_sys;

// A block of the installed memory function; null when it fails or none is installed.
[[nodiscard]] void* MovraAlloc(const char* name, std::size_t size, int alignment = 4);
void MovraFree(void* block);

// An object in the library's memory; null when the memory is not there.
template <class T, class... Args>
[[nodiscard]] T* MovraNew(const char* name, Args&&... args) {
    void* block = MovraAlloc(name, sizeof(T), static_cast<int>(alignof(T)));
    return block != nullptr ? new (block) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void MovraDelete(T* object) {
    if (object != nullptr) {
        object->~T();
        MovraFree(object);
    }
}

// The VP6 decoder's allocator: each block carries its size in the word before it.
class MyAllocator final : public QV::Allocator::IAllocator {
public:
    void* Alloc(std::size_t size, const QV::TagValuePair* tags) override;
    void Free(void* block, std::size_t size) override;
    int AddRef() override { return ++mRefcount; }
    int Release() override { return --mRefcount; }  // a static instance: nothing to destroy at 0

    std::int32_t mRefcount = 0;
    std::int32_t mHighWater = 0;
    std::int32_t mMemUsage = 0;
    std::int32_t mAllocCount = 0;
};

extern MyAllocator myalloc;

}  // namespace MOVRA

namespace Vp6 {
// The allocator behind duck_malloc and duck_free; null gives them the C allocation functions.
void SetAllocator(QV::Allocator::IAllocator* allocator);
[[nodiscard]] void* Alloc(std::size_t size);
void Free(void* block);
}  // namespace Vp6
