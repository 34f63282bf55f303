/*
 * Gets aligned blocks from malloc by asking for extra room and rounding the address up. Calls go
 * through ztMemoryAlignedFunctions; while it holds the stubs, the first call to one of them
 * replaces all three entries and then repeats itself through the table. Realloc and free depend on
 * the two words stored below a block, so they accept only blocks that the generic allocation made.
 */
#include "foundation/resources/aligned_memory.h"

#include <cstdlib>
#include <cstring>

ZtMemoryAlignedFunctionTable ztMemoryAlignedFunctions = {&ZtMallocMemAlignedStub, &ZtReallocMemAlignedStub,
                                                        &ZtFreeMemAlignedStub};

void* ZtMallocMemAlignedStub(std::size_t size, std::size_t alignment) {
    zt::host::MemoryAlignedFunctionsInitialize();
    // The entry is read after the table was replaced, so this reaches the generic function and not
    // the stub again.
    return ztMemoryAlignedFunctions.mAlloc(size, alignment);
}

void* ZtReallocMemAlignedStub(void* block, std::size_t size, std::size_t alignment) {
    zt::host::MemoryAlignedFunctionsInitialize();
    return ztMemoryAlignedFunctions.mRealloc(block, size, alignment);
}

void ZtFreeMemAlignedStub(void* block) {
    zt::host::MemoryAlignedFunctionsInitialize();
    ztMemoryAlignedFunctions.mFree(block);
}

namespace aligned_memory {

// Two host words before each block: the requested size, then the raw block just below the result.
constexpr std::size_t kHeader = 2 * sizeof(void*);

std::size_t StoredSize(const void* block) {
    std::size_t size;
    std::memcpy(&size, static_cast<const std::uint8_t*>(block) - kHeader, sizeof(size));
    return size;
}

void* StoredRaw(const void* block) {
    void* raw;
    std::memcpy(&raw, static_cast<const std::uint8_t*>(block) - sizeof(void*), sizeof(raw));
    return raw;
}

}  // namespace aligned_memory

void* ZtMallocAlignedGeneric(std::size_t size, std::size_t alignment) {
    if (alignment == 0) {
        alignment = 1;
    }
    if ((alignment & (alignment - 1)) != 0) {
        return nullptr;
    }
    // Room for the header plus the most that rounding can skip. With 8-byte pointers and alignment
    // 64 this is 64 + 16 - 1 = 79: a raw block at 0x1010 gives 0x1020 past the header, which
    // rounds up to 0x1040.
    const std::size_t slack = alignment + aligned_memory::kHeader - 1;
    // Keeps size + slack from wrapping round to a short block.
    if (size > SIZE_MAX - slack) {
        return nullptr;
    }
    void* raw = std::malloc(size + slack);
    if (raw == nullptr) {
        return nullptr;
    }
    auto* block = reinterpret_cast<std::uint8_t*>(
        zt::MemAlign(reinterpret_cast<std::uintptr_t>(raw) + aligned_memory::kHeader, alignment));
    std::memcpy(block - aligned_memory::kHeader, &size, sizeof(size));
    std::memcpy(block - sizeof(void*), &raw, sizeof(raw));
    return block;
}

void* ZtReallocAlignedGeneric(void* block, std::size_t size, std::size_t alignment) {
    if (block == nullptr) {
        return ZtMallocAlignedGeneric(size, alignment);
    }
    if (size == 0) {
        ZtFreeAlignedGeneric(block);
        return nullptr;
    }
    void* moved = ZtMallocAlignedGeneric(size, alignment);
    if (moved == nullptr) {
        return nullptr;
    }
    // Read before the free below, because the size lives inside the old allocation.
    const std::size_t old = aligned_memory::StoredSize(block);
    std::memcpy(moved, block, old < size ? old : size);
    ZtFreeAlignedGeneric(block);
    return moved;
}

void ZtFreeAlignedGeneric(void* block) {
    if (block != nullptr) {
        std::free(aligned_memory::StoredRaw(block));
    }
}

namespace zt::host {

void MemoryAlignedFunctionsInitialize() {
    ztMemoryAlignedFunctions = {&ZtMallocAlignedGeneric, &ZtReallocAlignedGeneric, &ZtFreeAlignedGeneric};
}

}  // namespace zt::host
