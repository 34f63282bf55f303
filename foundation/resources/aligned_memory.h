// Aligned allocation through a replaceable table of three functions. The table starts on stubs that
// install the generic functions (over the C library's malloc and free) on first use.
#pragma once
#include <cstddef>
#include <cstdint>

struct ZtMemoryAlignedFunctionTable {
    void* (*mAlloc)(std::size_t size, std::size_t alignment);
    void* (*mRealloc)(void* block, std::size_t size, std::size_t alignment);
    void (*mFree)(void* block);
};

extern ZtMemoryAlignedFunctionTable ztMemoryAlignedFunctions;

void* ZtMallocMemAlignedStub(std::size_t size, std::size_t alignment);
void* ZtReallocMemAlignedStub(void* block, std::size_t size, std::size_t alignment);
void ZtFreeMemAlignedStub(void* block);

// The alignment must be a power of two (0 counts as 1); any other alignment is refused with null.
// The requested size and the raw block sit in the two words before the returned block.
void* ZtMallocAlignedGeneric(std::size_t size, std::size_t alignment);
// Null allocates; a size of 0 frees and returns null; otherwise moves to a new block (min of the two
// sizes copied). When the new block cannot be had, null is returned and the old block stays.
void* ZtReallocAlignedGeneric(void* block, std::size_t size, std::size_t alignment);
void ZtFreeAlignedGeneric(void* block);

namespace zt {

namespace host {
void MemoryAlignedFunctionsInitialize();
}

// The pointer itself for alignments below 2, else rounded up to a multiple of the alignment.
[[nodiscard]] inline std::uintptr_t MemAlign(std::uintptr_t address, std::uintptr_t alignment) {
    return alignment < 2 ? address : (address + alignment - 1) / alignment * alignment;
}

}  // namespace zt
