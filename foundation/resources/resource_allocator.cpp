/*
 * Turns descriptors into memory and back, and supplies the default allocator. The Alloc and Free
 * calls are wrapped as resources that use entry 0 alone, then passed to the virtual DoAllocate and
 * DoFree. The system allocator serves those through the aligned function table.
 */
#include "foundation/resources/resource_allocator.h"

#include <cstdint>
#include <initializer_list>

#include "foundation/resources/aligned_memory.h"

namespace zt {

void* IResourceAllocator::Alloc(std::size_t size, const char* name, unsigned int flags) {
    return Alloc(size, name, flags, 1, 0);
}

void* IResourceAllocator::Alloc(std::size_t size, const char* name, unsigned int, unsigned int align, unsigned int) {
    if (size > UINT32_MAX) {
        return nullptr;  // a descriptor holds 32-bit sizes; never hand out a shorter block
    }
    return DoAllocate(ResourceDescriptor(static_cast<std::uint32_t>(size), align), name).GetMemory();
}

void IResourceAllocator::Free(void* block, std::size_t) { DoFree(Resource(block)); }

void IResourceAllocator::DoFreeDisposable(Resource& resource) {
    Resource disposable;
    // The blocks move to a temporary resource and are nulled in the caller's, so a later DoFree of
    // that resource does not release them twice.
    for (const int i : {1, 3}) {
        disposable.m_baseResources[i] = resource.m_baseResources[i];
        resource.m_baseResources[i] = nullptr;
    }
    DoFree(disposable);
}

Resource SystemAllocatorGeneric::DoAllocate(const ResourceDescriptor& descriptor, const char*) {
    Resource resource;
    // Block i belongs to descriptor entry i: sizes 64, 0, 32, 0 give blocks in entries 0 and 2 and
    // null in 1 and 3.
    for (int i = 0; i < ResourceDescriptor::kCount; ++i) {
        const BaseResourceDescriptor& entry = descriptor.m_baseResourceDescriptors[i];
        if (entry.m_size != 0) {
            resource.m_baseResources[i] = ztMemoryAlignedFunctions.mAlloc(entry.m_size, entry.m_alignment);
        }
    }
    return resource;
}

void SystemAllocatorGeneric::DoFree(const Resource& resource) {
    for (void* block : resource.m_baseResources) {
        // Null entries are passed on too, so a replacement mFree must accept null as the generic
        // one does.
        ztMemoryAlignedFunctions.mFree(block);
    }
}

DefaultSystemAllocatorInitializer::DefaultSystemAllocatorInitializer() {
    SystemAllocatorGeneric& system = SystemAllocator();
    if (ResourceAllocatorRegistry::s_defaultAllocator == nullptr) {
        ResourceAllocatorRegistry::s_defaultAllocator = &system;
    }
}

SystemAllocatorGeneric& DefaultSystemAllocatorInitializer::SystemAllocator() {
    static SystemAllocatorGeneric allocator;
    return allocator;
}

IResourceAllocator* ResourceAllocatorRegistry::GetDefaultAllocator() {
    // The constructor runs on the first call only, so a default set later is not overwritten.
    static const DefaultSystemAllocatorInitializer initializer;
    return s_defaultAllocator;
}

}  // namespace zt
