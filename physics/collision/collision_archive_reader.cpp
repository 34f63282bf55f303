// Reads collision holders (a clustered mesh or a simple mapped array) into the asset's object memory through
// the serializable holder: the descriptor sizes the object, the object is made empty in that memory, its id
// is registered, and its stored record is read and checked. A refusal is reported with the byte of the
// archive where it was found.
#include <cstdint>

#include "physics/collision/collision_archive_reader.h"

#include "foundation/serialization/hl_serializable.h"
#include "physics/collision/collision_types.h"
#include "physics/collision/stored_records.h"
#include "platform/os/os_report.h"

namespace zt::collision {

namespace {

template <class T>
T* ReadHolder(QV::Serialization::BinaryIArchive& archive, zt::IResourceAllocator& memory) {
    T* object = nullptr;
    zt::serialization::HLSerializable<T> holder;
    holder.m_objectPtr = &object;
    holder.m_allocator = &memory;
    archive& QV::Serialization::MakeNamedValue(holder, "holder");
    return object;
}

// Aggregates reached from an array's volumes: a path back to one already on it, or one deeper than the
// queries' stacks, would never end.
bool ReachesACycle(const Aggregate* aggregate, std::uint32_t depth) {
    if (depth > 32) {
        return true;
    }
    if (aggregate == nullptr || aggregate->m_vTable != &SimpleMappedArray::sm_vTable) {
        return false;
    }
    const auto* array = static_cast<const SimpleMappedArray*>(aggregate);
    for (std::uint32_t i = 0; i < array->m_numVolumes; ++i) {
        const Aggregate* child = array->m_volumes[i].GetAggregate();
        if (child == aggregate || (child != nullptr && ReachesACycle(child, depth + 1))) {
            return true;
        }
    }
    return false;
}

class CollisionArchiveReader final : public iCollisionArchiveReader {
public:
    CollisionArchiveReader() { Service<iCollisionArchiveReader>::Install(this); }

    void* ReadObject(ArchiveType type, QV::Serialization::BinaryIArchive& archive,
                     zt::IResourceAllocator& memory) override {
        LastStoredRefusal() = {};
        void* object = nullptr;
        if (type == FILE_PROP) {
            object = ReadHolder<SimpleMappedArray>(archive, memory);
        } else if (type == FILE_MESH) {
            object = ReadHolder<ClusteredMesh>(archive, memory);
        } else {
            return nullptr;
        }
        if (!archive.IsGood()) {
            const StoredRefusal& refusal = LastStoredRefusal();
            if (refusal.reason != nullptr) {
                OSReport("collision data refused at byte %u of its archive: %s\n",
                         static_cast<unsigned>(refusal.offset), refusal.reason);
            } else {
                OSReport(
                    "collision data refused at byte %u of its archive: cut short, of a newer version, "
                    "or without room (state %u)\n",
                    static_cast<unsigned>(archive.StreamPosition()), static_cast<unsigned>(archive.State()));
            }
            return nullptr;
        }
        return object;
    }

    Aggregate* BuildVolume(ArchiveType type, void* object) override {
        if (object == nullptr) {
            return nullptr;
        }
        if (type == FILE_MESH) {
            return static_cast<ClusteredMesh*>(object);
        }
        auto* array = static_cast<SimpleMappedArray*>(object);
        for (std::uint32_t i = 0; i < array->m_numVolumes; ++i) {
            const Volume& volume = array->m_volumes[i];
            if (volume.GetType() == VOLUMETYPEAGGREGATE && volume.GetAggregate() == nullptr) {
                OSReport("collision data refused: volume %u names no object\n", static_cast<unsigned>(i));
                return nullptr;
            }
        }
        if (ReachesACycle(array, 0)) {
            OSReport("collision data refused: its aggregates lead back to themselves\n");
            return nullptr;
        }
        const AABBox& box = array->m_AABB;
        const bool degenerate = box.m_min.x == box.m_max.x && box.m_min.y == box.m_max.y && box.m_min.z == box.m_max.z;
        if (array->m_numVolumes != 0 && degenerate) {
            array->UpdateThis();
        }
        return array;
    }

    [[nodiscard]] std::uint32_t VolumeCount(ArchiveType type, const void* object) const override {
        return type == FILE_PROP && object != nullptr ? static_cast<const SimpleMappedArray*>(object)->m_numVolumes : 0;
    }
};

CollisionArchiveReader gCollisionArchiveReader;

}  // namespace

iCollisionArchiveReader& GetCollisionArchiveReader() {
    return gCollisionArchiveReader;
}

}  // namespace zt::collision
