/*
 * Serves physics objects from one sub-heap held in a process-wide pointer. OpenSubheap has to
 * succeed before DoAllocate can hand out memory; until then allocation yields an empty resource
 * and freeing does nothing.
 */
#include "physics/dynamics/wrapped_allocator.h"

#include <new>

#include "foundation/memory/global_allocator.h"
#include "foundation/memory/named_new.h"

namespace zt::physics {

KRELL::LocalAllocator* s_pSubheapAllocator = nullptr;

KRELL::LocalAllocator* OpenSubheap(std::int32_t size) {
    // A later call ignores size: the heap keeps the capacity it was first made with.
    if (s_pSubheapAllocator != nullptr) {
        s_pSubheapAllocator->DefragFreeSpace();
        return s_pSubheapAllocator;
    }
    void* const block = operator new(sizeof(KRELL::LocalAllocator), "LocalAllocator::ZTPhysics");
    if (block == nullptr) {
        return nullptr;
    }
    auto* const heap =
        new (block) KRELL::LocalAllocator(size > kPhysicsHeapSize ? size : kPhysicsHeapSize, kPhysicsHeapName, 0, 16, 0,
                                          -1, KRELL::GlobalAllocator::GetSingleton());
    // Published once built, so a failed block leaves the pointer null and a later call tries
    // again.
    s_pSubheapAllocator = heap;
    return heap;
}

}  // namespace zt::physics

zt::Resource WrappedAllocator::DoAllocate(const zt::ResourceDescriptor& descriptor, const char* /*name*/) {
    KRELL::LocalAllocator* const heap = zt::physics::s_pSubheapAllocator;
    if (heap == nullptr) {
        return zt::Resource();
    }
    static constexpr char kName[] = "ZTP::";
    const QV::TagValuePair name{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(kName), nullptr};
    // The tags form a chain by address, so name has to stay alive until Alloc returns.
    const QV::TagValuePair alignment{QV::TagValuePair::kAlignment, descriptor.Alignment(), &name};
    return zt::Resource(heap->Alloc(descriptor.Size(), &alignment));
}

void WrappedAllocator::DoFree(const zt::Resource& resource) {
    KRELL::LocalAllocator* const heap = zt::physics::s_pSubheapAllocator;
    void* const block = resource.GetMemory();
    if (heap != nullptr && block != nullptr && heap->IsPartOfCore(block)) {
        heap->Free(block, 0);
    }
}
