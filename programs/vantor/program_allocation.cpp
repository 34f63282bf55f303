// The game executable's allocation operators: every new and delete of the program, the C++ runtime's
// own included, is served by the game heap. Only the game links this file; libraries, tests and tools
// keep the standard heap.
#include <new>

#include "foundation/memory/game_heap_operators.h"
#include "foundation/memory/named_new.h"

namespace program_allocation {

// Named blocks go to the game heap under their own names from here on; those made by earlier static
// constructors came through the operators below, so every block of the program has the same home.
struct InstallNamedAllocation {
    InstallNamedAllocation() { KRELL::SetNamedAllocFunction(&KRELL::GameHeapNamedAlloc); }
};
const InstallNamedAllocation gInstall;

std::size_t Alignment(std::align_val_t alignment) {
    return static_cast<std::size_t>(alignment);
}

}  // namespace program_allocation

void* operator new(std::size_t size) {
    return KRELL::GameHeapNew(size, false);
}
void* operator new[](std::size_t size) {
    return KRELL::GameHeapNew(size, true);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return KRELL::GameHeapNew(size, false);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return KRELL::GameHeapNew(size, true);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return KRELL::GameHeapNew(size, false, program_allocation::Alignment(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return KRELL::GameHeapNew(size, true, program_allocation::Alignment(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return KRELL::GameHeapNew(size, false, program_allocation::Alignment(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return KRELL::GameHeapNew(size, true, program_allocation::Alignment(alignment));
}

void operator delete(void* block) noexcept {
    KRELL::GameHeapDelete(block);
}
void operator delete[](void* block) noexcept {
    KRELL::GameHeapDelete(block);
}
void operator delete(void* block, std::size_t) noexcept {
    KRELL::GameHeapDelete(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    KRELL::GameHeapDelete(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    KRELL::GameHeapDelete(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    KRELL::GameHeapDelete(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    KRELL::GameHeapDelete(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    KRELL::GameHeapDelete(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    KRELL::GameHeapDelete(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    KRELL::GameHeapDelete(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    KRELL::GameHeapDelete(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    KRELL::GameHeapDelete(block);
}
