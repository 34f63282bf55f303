// The reader of serialized collision holders that the collision asset clients use; it installs itself
// as their service when the collision library is linked whole.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"
#include "foundation/resources/resource_allocator.h"
#include "foundation/serialization/binary_iarchive.h"
#include "physics/collision/volume.h"

enum ArchiveType : std::uint32_t {
    FILE_PROP = 0,   // a simple mapped array
    FILE_MESH = 1,   // a clustered mesh
    FILE_EMPTY = 2,  // nothing
};

// What the clients use of collision: reading the chosen holder, and the aggregate the volume stands over.
// The collision library installs it.
class iCollisionArchiveReader {
public:
    virtual ~iCollisionArchiveReader() = default;
    // Reads the holder of the type; the object's memory comes from `memory`. Returns the object read, or null.
    virtual void* ReadObject(ArchiveType type, QV::Serialization::BinaryIArchive& archive,
                             zt::IResourceAllocator& memory) = 0;
    // The aggregate made from the object, or null.
    virtual zt::collision::Aggregate* BuildVolume(ArchiveType type, void* object) = 0;
    // Volumes in a simple mapped array (0 for a mesh).
    [[nodiscard]] virtual std::uint32_t VolumeCount(ArchiveType /*type*/, const void* /*object*/) const { return 0; }
};

namespace zt::collision {

[[nodiscard]] iCollisionArchiveReader& GetCollisionArchiveReader();

}  // namespace zt::collision
