/*
 * Routes the library's allocations through gAllocator. AllocMem passes the alignment and name as
 * two linked tags on its stack, valid only during the call; FreeMemSize hands the caller's size on
 * with the block.
 */
#include "save/memvocard/memvo_memory.h"

namespace Memvo {

QV::Allocator::IAllocator* gAllocator = nullptr;

void* AllocMem(std::size_t size, std::uint32_t alignment, const char* name) {
    if (gAllocator == nullptr) {
        return nullptr;
    }
    const QV::TagValuePair nameTag{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(name), nullptr};
    const QV::TagValuePair alignTag{QV::TagValuePair::kAlignment, alignment, &nameTag};
    return gAllocator->Alloc(size, &alignTag);
}

void FreeMemSize(void* block, std::size_t size) {
    if (gAllocator != nullptr && block != nullptr) {
        gAllocator->Free(block, size);
    }
}

}  // namespace Memvo
