// Reads the holders of serialized collision data into the asset's object memory: a clustered mesh (its
// descriptor, which gives its box), or a simple mapped array (its descriptor, then per volume the mapped
// type id, radius and three dimensions, then the array's box). Only spheres, capsules and boxes are
// plain volumes of an array; any other type id fails the archive.
#include <cstdint>
#include <new>

#include "physics/collision/collision_archive_reader.h"

#include "entities/plugins/collision_asset_client.h"
#include "physics/collision/collision_types.h"
#include "physics/collision/volume.h"

namespace zt::collision {

namespace {

using QV::Serialization::MakeMappedValue;
using QV::Serialization::MakeNamedValue;

bool ReadPlainVolume(QV::Serialization::BinaryIArchive& archive, Volume& volume) {
    const Volume::VTable* vTable = nullptr;
    archive.SerializeMappedValue(MakeMappedValue(vTable, &Volume::VTablePtrToID, &Volume::VTableIDToPtr));
    float radius = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    archive& MakeNamedValue(radius, "radius") & MakeNamedValue(x, "x") & MakeNamedValue(y, "y") &
        MakeNamedValue(z, "z");
    if (!archive.IsGood() || vTable == nullptr) {
        return false;
    }
    switch (vTable->typeID) {
        case Volume::kTypeSphere:
            volume.InitSphere(radius);
            return true;
        case Volume::kTypeCapsule:
            volume.InitCapsule(radius, y);
            return true;
        case Volume::kTypeBox:
            volume.InitBox(x, y, z);
            return true;
        default:
            archive.SetState(QV::Serialization::failbit);
            return false;
    }
}

SimpleMappedArray* ReadMappedArray(QV::Serialization::BinaryIArchive& archive, zt::IResourceAllocator& memory) {
    std::uint32_t version = QV::Serialization::Traits::CurrentVersion<SimpleMappedArray>();
    archive.ClassBegin(version, "m_SimpleMappedArrayProps");
    SimpleMappedArray::ObjectDescriptor descriptor;
    archive& MakeNamedValue(descriptor, "m_descriptor");
    if (!archive.IsGood()) {
        return nullptr;
    }
    // The count comes from the data: the volumes must fit in the object memory that is left.
    const zt::ResourceDescriptor need = SimpleMappedArray::GetResourceDescriptor(descriptor);
    auto* array = SimpleMappedArray::Initialize(memory.DoAllocate(need, nullptr), descriptor.m_numVols);
    if (array == nullptr || need.Size() < SimpleMappedArray::VolumesOffset(sizeof(SimpleMappedArray)) +
                                              std::uint64_t{sizeof(Volume)} * descriptor.m_numVols) {
        archive.SetState(QV::Serialization::failbit);
        return nullptr;
    }
    for (std::uint32_t i = 0; i < descriptor.m_numVols; ++i) {
        if (!ReadPlainVolume(archive, array->m_volumes[i])) {
            return nullptr;
        }
    }
    AABBox box(zt::math::fpu::Vector3Template<float>(0, 0, 0), zt::math::fpu::Vector3Template<float>(0, 0, 0));
    archive& MakeNamedValue(box, "m_bbox");
    archive.ClassEnd();
    if (!archive.IsGood()) {
        return nullptr;
    }
    array->m_AABB = box;
    return array;
}

// Until its clusters are read, a mesh stands for its descriptor's box.
struct StoredMeshHeader {
    static constexpr std::uint32_t kSerializeVersion = ClusteredMesh::kSerializeVersion;
    template <class Archive>
    void Serialize(Archive& archive, std::uint32_t /*version*/) {
        archive& MakeNamedValue(descriptor, "m_descriptor");
    }
    ClusteredMesh::ObjectDescriptor descriptor;
};

class CollisionArchiveReader final : public iCollisionArchiveReader {
public:
    CollisionArchiveReader() { Service<iCollisionArchiveReader>::Install(this); }

    void* ReadObject(ArchiveType type, QV::Serialization::BinaryIArchive& archive,
                     zt::IResourceAllocator& memory) override {
        if (type == FILE_PROP) {
            return ReadMappedArray(archive, memory);
        }
        if (type != FILE_MESH) {
            return nullptr;
        }
        StoredMeshHeader header;
        archive& MakeNamedValue(header, "m_cMesh");
        if (!archive.IsGood()) {
            return nullptr;
        }
        const AABBox& box = header.descriptor.m_bbox;
        auto* mesh = ClusteredMesh::Initialize(
            memory.DoAllocate(ClusteredMesh::GetResourceDescriptor(0, 0, 0, 0, box, 0.01f), nullptr), 0, 0, 0, 0, box,
            0.01f);
        if (mesh == nullptr) {
            archive.SetState(QV::Serialization::failbit);
        }
        return mesh;
    }

    Aggregate* BuildVolume(ArchiveType type, void* object) override {
        if (object == nullptr) {
            return nullptr;
        }
        if (type == FILE_MESH) {
            return static_cast<ClusteredMesh*>(object);
        }
        auto* array = static_cast<SimpleMappedArray*>(object);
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
