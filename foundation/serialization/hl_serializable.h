// The holder through which engine objects (collision meshes, mapped arrays) are read from an archive: a
// descriptor sizes the object, a creator lays it out in memory from the holder's allocator, and the object's
// own fields follow. The caller sets exactly one of the three holders.
#pragma once
#include <cstdint>

#include "foundation/resources/allocated_resource.h"
#include "foundation/resources/creator.h"
#include "foundation/resources/resource_allocator.h"
#include "foundation/serialization/archive_records.h"
#include "foundation/serialization/binary_iarchive.h"

namespace zt::serialization {

template <class T>
struct HLSerializable {
    // The held object: the plain pointer's target if that holder is set, else the allocated resource's, else
    // the shared resource's; null when none is set.
    [[nodiscard]] T* GetObjectPtr() const {
        if (m_objectPtr != nullptr) {
            return *m_objectPtr;
        }
        if (m_allocatedResourcePtr != nullptr) {
            return m_allocatedResourcePtr->Get();
        }
        if (m_sharedResourcePtr != nullptr) {
            return m_sharedResourcePtr->Get();
        }
        return nullptr;
    }

    [[nodiscard]] bool HasHolder() const {
        return m_objectPtr != nullptr || m_allocatedResourcePtr != nullptr || m_sharedResourcePtr != nullptr;
    }

    // Hands the created object to whichever holder is set. A shared holder gets a new count record (count 1)
    // from the resource's allocator, releasing the record it held.
    void SetResource(AllocatedResource<T>& resource) {
        if (m_objectPtr != nullptr) {
            *m_objectPtr = resource.Get();
        } else if (m_allocatedResourcePtr != nullptr) {
            *m_allocatedResourcePtr = resource;
        } else if (m_sharedResourcePtr != nullptr) {
            *m_sharedResourcePtr = SharedResource<T>::Adopt(resource);
        }
    }

    T** m_objectPtr = nullptr;
    SharedResource<T>* m_sharedResourcePtr = nullptr;
    AllocatedResource<T>* m_allocatedResourcePtr = nullptr;
    IResourceAllocator* m_allocator = nullptr;
};

// Reads a holder record: the descriptor, then the object made from it, its id, and its fields. The object
// is made only from a wholly read descriptor; when it cannot be made (no allocator, no holder, or the type's
// initialiser refuses the memory) nothing of it is read and the archive fails.
template <class Archive, class T>
void Serialize(Archive& archive, HLSerializable<T>& holder, std::uint32_t /*version*/) {
    typename T::ObjectDescriptor descriptor;
    archive& QV::Serialization::MakeNamedValue(descriptor, "ztphysics HLSerializable objectDescriptor");
    if (!archive.IsGood()) {
        return;
    }
    if (holder.m_allocator == nullptr || !holder.HasHolder()) {
        archive.SetState(QV::Serialization::failbit);
        return;
    }
    AllocatedResource<T> created = Creator<T>(*holder.m_allocator).New(descriptor);
    if (created.Get() == nullptr) {
        archive.SetState(QV::Serialization::failbit);  // the creator already gave the memory back
        return;
    }
    holder.SetResource(created);
    T* const object = holder.GetObjectPtr();
    if (object == nullptr) {  // a shared holder whose count record could not be had; the object is gone
        archive.SetState(QV::Serialization::failbit);
        return;
    }
    archive.RegisterAddress(object);
    archive& QV::Serialization::MakeNamedValue(*object, "ztphysics HLSerializable object");
}

}  // namespace zt::serialization
