// The C allocation functions of the engine. The console's malloc and free serve the whole program from
// the graphics heap; here the C library keeps its own, and the engine's code calls these instead.
#pragma once
#include <cstddef>

namespace KRELL {

// A block of the graphics heap, named "GenericAlloc" and so 32-byte aligned; null when the heap
// cannot supply it (which, on the graphics heap, never returns).
[[nodiscard]] void* malloc(std::size_t size);
// Returns a block to the graphics heap; null is ignored.
void free(void* block);

}  // namespace KRELL
