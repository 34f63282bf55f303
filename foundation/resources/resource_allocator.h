// The resource allocator interface, the system allocator over the aligned allocation functions, and
// the process-wide default allocator.
#pragma once
#include <cstddef>

#include "foundation/memory/allocator.h"
#include "foundation/resources/resource.h"

namespace zt {

class IResourceAllocator : public QV::Allocator::ICoreAllocator {
public:
    ~IResourceAllocator() override = default;
    // Entry 0 of a resource for (size, alignment 1); flags are not used. Null for sizes beyond 32 bits.
    void* Alloc(std::size_t size, const char* name, unsigned int flags) override;
    // Entry 0 of a resource for (size, alignment); flags and alignOffset are not used.
    void* Alloc(std::size_t size, const char* name, unsigned int flags, unsigned int align,
                unsigned int alignOffset) override;
    void Free(void* block, std::size_t size) override;  // size is not used

    [[nodiscard]] virtual Resource DoAllocate(const ResourceDescriptor& descriptor, const char* name) = 0;
    virtual void DoFree(const Resource& resource) = 0;
    // Frees entries 1 and 3 now and nulls them in the resource; entries 0 and 2 stay.
    virtual void DoFreeDisposable(Resource& resource);
};

// One aligned block per non-empty descriptor entry. A failed entry stays null, unreported: the type's
// initialiser sees the null entry.
class SystemAllocatorGeneric : public IResourceAllocator {
public:
    [[nodiscard]] Resource DoAllocate(const ResourceDescriptor& descriptor, const char* name) override;
    void DoFree(const Resource& resource) override;
};

class ResourceAllocatorRegistry {
public:
    // The first call installs the process's system allocator unless a default was set before.
    [[nodiscard]] static IResourceAllocator* GetDefaultAllocator();
    // Only swaps the pointer; the previous default is not destroyed.
    static void SetDefaultAllocator(IResourceAllocator* allocator) { s_defaultAllocator = allocator; }

    static inline IResourceAllocator* s_defaultAllocator = nullptr;
};

// Constructed once by the first GetDefaultAllocator call.
class DefaultSystemAllocatorInitializer {
public:
    DefaultSystemAllocatorInitializer();
    [[nodiscard]] static SystemAllocatorGeneric& SystemAllocator();
};

}  // namespace zt
