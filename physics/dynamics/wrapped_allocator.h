// Physics memory: the sub-heap the first physics manager makes and every later one reuses, and the
// resource allocator that serves all physics objects from it under one allocation name.
#pragma once
#include <cstdint>

#include "foundation/memory/local_heap.h"
#include "foundation/resources/resource_allocator.h"

namespace zt::physics {

inline constexpr std::int32_t kPhysicsHeapSize = 870400;
inline constexpr char kPhysicsHeapName[] = "ZTPHeap";

// Null until the first manager makes it; it lives for the rest of the run.
extern KRELL::LocalAllocator* s_pSubheapAllocator;

// Makes the sub-heap of at least size bytes (the console's size unless the host's records need more), or
// tidies the existing one's free space. Null when the heap cannot be made.
KRELL::LocalAllocator* OpenSubheap(std::int32_t size);

}  // namespace zt::physics

class WrappedAllocator final : public zt::IResourceAllocator {
public:
    // A null resource without a sub-heap or when it is full; the caller's name is not kept.
    [[nodiscard]] zt::Resource DoAllocate(const zt::ResourceDescriptor& descriptor, const char* name) override;
    // Blocks that are not the sub-heap's (null among them) are left alone.
    void DoFree(const zt::Resource& resource) override;
};
