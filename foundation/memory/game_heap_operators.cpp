#include "foundation/memory/game_heap_operators.h"

#include "foundation/memory/global_allocator.h"

namespace KRELL {

void* GameHeapNew(std::size_t size, bool array, std::size_t alignment) {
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
    if (block != nullptr) {
        GlobalAllocator::GetSingleton()->Free(block, 0);
    }
}

}  // namespace KRELL
