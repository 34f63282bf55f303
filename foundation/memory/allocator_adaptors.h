// Small allocator adaptors over the heaps for particular users: the graphics heap's generic blocks
// (cLeftismAllocator, SMemory over the C functions), a filling and counting debug allocator, the shape
// allocator over the movie player's memory hooks, and the container library's overflow allocator.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/memory/allocator.h"

// Every request is a "GenericAlloc" block of the graphics heap; alignment, offset and flags are ignored.
class cLeftismAllocator : public QV::Allocator::ITaggedAllocator {
public:
    void* Alloc(std::size_t size, const char* name, unsigned int flags) override;
    void* Alloc(std::size_t size, const char* name, unsigned int flags, unsigned int align,
                unsigned int alignOffset) override;
    void* Alloc(std::size_t size, const QV::TagValuePair* tags) override;
    void Free(void* block, std::size_t size) override;
    int AddRef() override { return 0; }
    int Release() override { return 0; }
};
extern cLeftismAllocator gLeftismAllocator;

// The C allocation functions behind the allocator interface, with a reference count.
class SMemory : public QV::Allocator::ITaggedAllocator {
public:
    void* Alloc(std::size_t size, const char* name, unsigned int flags) override;
    void* Alloc(std::size_t size, const char* name, unsigned int flags, unsigned int align,
                unsigned int alignOffset) override;
    void* Alloc(std::size_t size, const QV::TagValuePair* tags) override;
    void Free(void* block, std::size_t size) override;
    int AddRef() override { return ++mRefCount; }
    int Release() override { return --mRefCount; }

    std::int32_t mRefCount = 0;
};
extern SMemory gSmem;

// Fills every block with 0xCD when it is taken and when it is returned, and counts bytes and blocks.
// The words before a block hold its size (block - 8), the room before it (block - 12) and the console
// address of the raw block (block - 16). The figures take no lock.
class DebugAllocator : public QV::Allocator::ITaggedAllocator {
public:
    static constexpr std::uint32_t kDefaultAlignment = 128;
    static constexpr std::uint8_t kFill = 0xCD;

    void* Alloc(std::size_t size, const char* name, unsigned int flags) override;
    void* Alloc(std::size_t size, const char* name, unsigned int flags, unsigned int align,
                unsigned int alignOffset) override;
    void* Alloc(std::size_t size, const QV::TagValuePair* tags) override;
    void Free(void* block, std::size_t size) override;
    int AddRef() override { return ++mRefcount; }
    int Release() override;  // never below 0

    std::int32_t mRefcount = 1;
    std::int32_t mHighWater = 0;
    std::int32_t mMemUsage = 0;
    std::int32_t mAllocCount = 0;
};
extern DebugAllocator g_DebugAllocator;

// The container library's allocator for overflowing fixed containers: blocks of the game heap under
// its own name; alignment and offset are ignored.
class qvstl_overflow_error_allocator {
public:
    static constexpr char kName[] = "qvstl_overflow_error_allocator";

    explicit qvstl_overflow_error_allocator(const char* name = kName);  // the name is not kept
    [[nodiscard]] void* allocate(std::size_t size, int flags = 0);
    [[nodiscard]] void* allocate(std::size_t size, std::size_t alignment, std::size_t offset, int flags = 0);
    void deallocate(void* block, std::size_t size);
};

namespace KRELL::FMV {
// The movie player's memory hooks (name, size, and three arguments passed as 0); set by the movie player.
using AllocMemFunction = void* (*)(const char* name, std::uint32_t size, std::uint32_t flags, std::uint32_t alignment,
                                   std::uint32_t memoryKind);
using FreeMemFunction = void (*)(void* block);
extern AllocMemFunction AllocMemFunc;
extern FreeMemFunction FreeMemFunc;
}  // namespace KRELL::FMV

namespace KRELL::Framework {

// Aligned blocks from the movie player's memory: tag 2 alignment (default 128), tag 3 offset (default
// 0), read up to the first record of tag 0. The console address of the raw block sits in the 4 bytes
// before the block. Null when the movie memory has none.
class ShapeAlignedAllocator : public QV::Allocator::IAllocator {
public:
    static constexpr std::uint32_t kDefaultAlignment = 128;
    static constexpr char kName[] = "MOVRA::ShapeAlignedAllocator";

    void* Alloc(std::size_t size, const QV::TagValuePair* tags) override;
    void Free(void* block, std::size_t size) override;
    int AddRef() override { return 1; }
    int Release() override { return 1; }

    static ShapeAlignedAllocator* s_pInstance;
};
extern ShapeAlignedAllocator SAA;

}  // namespace KRELL::Framework
