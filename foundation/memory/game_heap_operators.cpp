/*
 * Routes the program's new and delete either to the game heap or to the host's own allocator. An
 * active host memory scope decides at allocation, while deletion looks only at the block's
 * address. A block may therefore be deleted after its scope has ended, or inside a scope it was
 * not made in.
 */
#include "foundation/memory/game_heap_operators.h"

#include <cstdlib>

#include "foundation/memory/global_allocator.h"
#include "platform/os/host_allocator.h"
#include "platform/os/os_report.h"

namespace KRELL {

namespace game_heap_operators {

// The host's own blocks: malloc's alignment serves the default; wider requests are rounded to a multiple.
void* HostNew(std::size_t size, std::size_t alignment) {
    void* block = nullptr;
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
        // malloc(0) may return null, which would be taken for exhaustion below.
        block = std::malloc(size != 0 ? size : 1);
    } else {
        // Size 100 at alignment 64 becomes 128. If the addition wraps, the result falls below size
        // and the next line turns it into a failure.
        const std::size_t rounded = size == 0 ? alignment : (size + alignment - 1) / alignment * alignment;
        block = rounded >= size ? std::aligned_alloc(alignment, rounded) : nullptr;
    }
    if (block == nullptr) {
        OSPanic(__FILE__, __LINE__, "the host is out of memory (%zu bytes)\n", size);
    }
    return block;
}

// Each range excludes its end address, and a heap without memory matches nothing.
bool InGameHeap(const void* block) {
    const auto* address = static_cast<const std::byte*>(block);
    const GlobalAllocator* game = GlobalAllocator::GetSingleton();
    const auto* main = static_cast<const std::byte*>(game->GetMainHeapMemory());
    const auto* second = static_cast<const std::byte*>(game->GetSecondHeapMemory());
    return (main != nullptr && address >= main && address < main + MainHeapSize) ||
           (second != nullptr && address >= second && address < second + OptionalDebugHeapSize);
}

}  // namespace game_heap_operators

void* GameHeapNew(std::size_t size, bool array, std::size_t alignment) {
    if (Host::HostMemoryScope::Active()) {
        return game_heap_operators::HostNew(size, alignment);
    }
    // The chain is built back to front, as each record points to the one before it; the heap
    // receives flags, then alignment, then name.
    const QV::TagValuePair name{QV::TagValuePair::kName,
                                reinterpret_cast<std::uintptr_t>(array ? kNewArrayName : kNewName), nullptr};
    const QV::TagValuePair align{QV::TagValuePair::kAlignment,
                                 alignment > kUnnamedNewAlignment ? alignment : kUnnamedNewAlignment, &name};
    const QV::TagValuePair flags{QV::TagValuePair::kFlags, kUnnamedNewFlags, &align};
    return GlobalAllocator::GetSingleton()->Alloc(size, &flags);
}

void* GameHeapNamedAlloc(std::size_t size, const QV::TagValuePair* tags, bool) {
    return GlobalAllocator::GetSingleton()->Alloc(size, tags);
}

void GameHeapDelete(void* block) {
    if (block == nullptr) {
        return;
    }
    if (!game_heap_operators::InGameHeap(block)) {
        std::free(block);  // made in a host memory scope
        return;
    }
    GlobalAllocator::GetSingleton()->Free(block, 0);
}

}  // namespace KRELL
