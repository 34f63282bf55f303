// Makes engine objects: the type's descriptor for the arguments, one allocation, then the type's
// initialiser in the memory. A type whose initialiser takes other arguments than New specialises
// CreatorTraits in its own header.
#pragma once
#include "foundation/resources/allocated_resource.h"
#include "foundation/resources/resource_allocator.h"

namespace zt {

template <class T>
struct CreatorTraits {
    template <class... Args>
    static T* Initialize(const Resource& resource, const Args&... args) {
        return T::Initialize(resource, args...);
    }
};

template <class T>
class Creator {
public:
    explicit Creator(IResourceAllocator& allocator) : m_allocator(allocator) {}

    // An object whose initialiser gives null has its memory freed at once; the result then carries a
    // null object (and the stale resource).
    template <class... Args>
    [[nodiscard]] AllocatedResource<T> New(const Args&... args) {
        AllocatedResource<T> result;
        result.m_resourceDescriptor = T::GetResourceDescriptor(args...);
        result.m_resource = m_allocator.DoAllocate(result.m_resourceDescriptor, nullptr);
        result.m_ptr = CreatorTraits<T>::Initialize(result.m_resource, args...);
        result.m_allocator = &m_allocator;
        if (result.m_ptr == nullptr) {
            m_allocator.DoFree(result.m_resource);
        }
        return result;
    }

private:
    IResourceAllocator& m_allocator;
};

}  // namespace zt
