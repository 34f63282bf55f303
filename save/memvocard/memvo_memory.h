// Where the save-storage library takes its memory: the allocator the interface layer hands in.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/memory/allocator.h"

namespace Memvo {

extern QV::Allocator::IAllocator* gAllocator;

// A block from gAllocator with an alignment (0: the allocator's own) and a debug name; null when
// there is no allocator or no memory.
[[nodiscard]] void* AllocMem(std::size_t size, std::uint32_t alignment, const char* name);
void FreeMemSize(void* block, std::size_t size);

}  // namespace Memvo
