// Engine objects never allocate themselves: a type states the memory it needs as a descriptor (up to
// four size/alignment pairs), an allocator turns the descriptor into a resource (one block per pair),
// and the type lays itself out in the blocks it is given.
#pragma once
#include <cstdint>

namespace zt {

struct BaseResourceDescriptor {
    std::uint32_t m_size = 0;
    std::uint32_t m_alignment = 1;
};

struct BaseResourceDescriptors {
    static constexpr int kCount = 4;
    BaseResourceDescriptor m_baseResourceDescriptors[kCount];
};

struct ResourceDescriptor : BaseResourceDescriptors {
    ResourceDescriptor() = default;
    ResourceDescriptor(std::uint32_t size, std::uint32_t alignment) {
        m_baseResourceDescriptors[0].m_size = size;
        m_baseResourceDescriptors[0].m_alignment = alignment;
    }
    [[nodiscard]] std::uint32_t Size() const { return m_baseResourceDescriptors[0].m_size; }
    [[nodiscard]] std::uint32_t Alignment() const { return m_baseResourceDescriptors[0].m_alignment; }
};

struct BaseResources {
    static constexpr int kCount = 4;
    void* m_baseResources[kCount] = {};
};

// Entries 1 and 3 are the disposable ones (IResourceAllocator::DoFreeDisposable).
struct Resource : BaseResources {
    Resource() = default;
    explicit Resource(void* memory) { m_baseResources[0] = memory; }
    [[nodiscard]] void* GetMemory() const { return m_baseResources[0]; }
};

}  // namespace zt
