// Holders of objects made in resources: AllocatedResource records what was allocated and owns
// nothing; SharedResource counts references and gives the memory back when the last holder goes.
// Engine types release what they hold in their destructors, which the last holder runs.
#pragma once
#include <cstdint>
#include <new>

#include "foundation/resources/resource.h"
#include "foundation/resources/resource_allocator.h"

namespace zt {

template <class T>
struct AllocatedResource {
    [[nodiscard]] T* Get() const { return m_ptr; }

    T* m_ptr = nullptr;
    Resource m_resource;
    ResourceDescriptor m_resourceDescriptor;
    IResourceAllocator* m_allocator = nullptr;
};

// The count record's type-independent part, so the counting holder need not know T.
struct SharedResourceRefCountImplBase {
    virtual ~SharedResourceRefCountImplBase() = default;
    virtual void DestroyObjectAndFree() = 0;  // destroys the object, frees its resource, then the record

    std::uint32_t m_count = 0;
};

template <class T>
struct SharedResourceRefCountImpl final : SharedResourceRefCountImplBase {
    // The record's own memory, from the object's allocator.
    [[nodiscard]] static ResourceDescriptor GetResourceDescriptor() {
        return ResourceDescriptor(sizeof(SharedResourceRefCountImpl), alignof(SharedResourceRefCountImpl));
    }

    void DestroyObjectAndFree() override {
        IResourceAllocator* const allocator = m_allocator;
        if (m_objectPtr != nullptr) {
            m_objectPtr->~T();
        }
        allocator->DoFree(m_objectResource);
        this->~SharedResourceRefCountImpl();
        allocator->DoFree(Resource(this));
    }

    T* m_objectPtr = nullptr;
    Resource m_objectResource;
    ResourceDescriptor m_objectResourceDescriptor;
    IResourceAllocator* m_allocator = nullptr;
};

class SharedResourceRefCount {
public:
    SharedResourceRefCount() = default;
    explicit SharedResourceRefCount(SharedResourceRefCountImplBase* impl) : m_impl(impl) {}
    SharedResourceRefCount(const SharedResourceRefCount& other) : m_impl(other.m_impl) {
        if (m_impl != nullptr) {
            ++m_impl->m_count;
        }
    }
    SharedResourceRefCount& operator=(const SharedResourceRefCount& other) {
        if (other.m_impl != nullptr) {
            ++other.m_impl->m_count;
        }
        Reset();
        m_impl = other.m_impl;
        return *this;
    }
    ~SharedResourceRefCount() { Reset(); }

    void Reset() {
        SharedResourceRefCountImplBase* impl = m_impl;
        m_impl = nullptr;
        if (impl != nullptr && --impl->m_count == 0) {
            impl->DestroyObjectAndFree();
        }
    }
    [[nodiscard]] std::uint32_t Count() const { return m_impl != nullptr ? m_impl->m_count : 0; }

private:
    SharedResourceRefCountImplBase* m_impl = nullptr;
};

template <class T>
class SharedResource {
public:
    SharedResource() = default;

    // Takes over an allocated object: a count record (count 1) is allocated from the object's own
    // allocator. When the record cannot be had the object is destroyed and its memory freed, and the
    // holder stays empty, so nothing leaks.
    [[nodiscard]] static SharedResource Adopt(const AllocatedResource<T>& allocated) {
        SharedResource shared;
        if (allocated.m_ptr == nullptr || allocated.m_allocator == nullptr) {
            return shared;
        }
        using Record = SharedResourceRefCountImpl<T>;
        void* memory = allocated.m_allocator->DoAllocate(Record::GetResourceDescriptor(), nullptr).GetMemory();
        if (memory == nullptr) {
            allocated.m_ptr->~T();
            allocated.m_allocator->DoFree(allocated.m_resource);
            return shared;
        }
        auto* record = new (memory) Record();
        record->m_count = 1;
        record->m_objectPtr = allocated.m_ptr;
        record->m_objectResource = allocated.m_resource;
        record->m_objectResourceDescriptor = allocated.m_resourceDescriptor;
        record->m_allocator = allocated.m_allocator;
        shared.m_ptr = allocated.m_ptr;
        shared.m_count = SharedResourceRefCount(record);
        return shared;
    }

    [[nodiscard]] T* Get() const { return m_ptr; }
    [[nodiscard]] std::uint32_t UseCount() const { return m_count.Count(); }
    void Reset() {
        m_ptr = nullptr;
        m_count.Reset();
    }

private:
    T* m_ptr = nullptr;
    SharedResourceRefCount m_count;
};

}  // namespace zt
