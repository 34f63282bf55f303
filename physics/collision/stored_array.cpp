// A simple mapped array's stored record: the base, then its volumes with their placements and type data.
#include "foundation/serialization/maths_records.h"
#include "physics/collision/collision_types.h"
#include "physics/collision/stored_records.h"

namespace zt::collision {

namespace {

using QV::Serialization::MakeNamedValue;

// The fields are read in stream order: the shared ones, the type id, then that type's own data. A
// false return leaves the archive failed, which is what ends the caller's loop.
bool ReadStoredVolume(QV::Serialization::BinaryIArchive& archive, Volume& volume) {
    archive& MakeNamedValue(volume.groupID, "groupID") & MakeNamedValue(volume.surfaceID, "surfaceID") &
        MakeNamedValue(volume.m_flags, "m_flags") & MakeNamedValue(volume.radius, "radius") &
        MakeNamedValue(volume.transform, "transform");
    // The record holds a number where the volume holds a pointer, so it goes into a local and
    // VTableIDToPtr turns it into the table. An id it rejects is refused before the switch picks
    // the type's data.
    std::uint32_t type = 0;
    archive& MakeNamedValue(type, "vTable");
    if (!archive.IsGood()) {
        return false;
    }
    if (!Volume::VTableIDToPtr(type, volume.vTable)) {
        RefuseStored(archive, "a volume type outside 1 to 6");
        return false;
    }
    switch (type) {
        case VOLUMETYPECAPSULE:
            archive& MakeNamedValue(volume.capsuleData.hh, "hh");
            break;
        case VOLUMETYPECYLINDER:
            archive& MakeNamedValue(volume.cylinderData.hh, "hh") &
                MakeNamedValue(volume.cylinderData.innerRadius, "innerRadius");
            break;
        case VOLUMETYPETRIANGLE:
            archive& MakeNamedValue(volume.triangleData.edgeCos0, "edgeCos0") &
                MakeNamedValue(volume.triangleData.edgeCos1, "edgeCos1") &
                MakeNamedValue(volume.triangleData.edgeCos2, "edgeCos2");
            break;
        case VOLUMETYPEBOX:
            archive& MakeNamedValue(volume.boxData.hx, "hx") & MakeNamedValue(volume.boxData.hy, "hy") &
                MakeNamedValue(volume.boxData.hz, "hz");
            break;
        case VOLUMETYPEAGGREGATE:
            // An object id, resolved when its object is registered (possibly later in the stream).
            volume.aggregateData.agg = nullptr;
            {
                // The position is taken before the read, so that a refusal names the byte where
                // the id starts.
                const std::uint32_t at = archive.StreamPosition();
                archive& MakeNamedValue(volume.aggregateData.agg, "agg");
                // RefuseStored records nothing once the archive has failed, so the reason is
                // written directly here, and only if no earlier one stands.
                if (!archive.IsGood() && LastStoredRefusal().reason == nullptr) {
                    LastStoredRefusal() = {at, "an aggregate volume's object id lies past the tracker"};
                }
            }
            break;
        default:
            break;
    }
    return archive.IsGood();
}

}  // namespace

// The descriptor has already sized the storage, so the count and both pointers are saved first and
// put back after the reads that may change them.
void SimpleMappedArray::Serialize(QV::Serialization::BinaryIArchive& archive, std::uint32_t /*version*/) {
    const std::uint32_t room = m_numVolumes;
    Volume* const volumes = m_volumes;
    const VTable* const table = m_vTable;
    std::uint32_t version = 1;
    archive.ClassBegin(version, "MappedArray");
    ReadAggregateBase(archive, *this);
    if (archive.IsGood() && m_numVolumes != room) {
        RefuseStored(archive, "the array's volume count differs from its descriptor's");
    }
    // Restored even after a refusal: with room for 4 volumes and a stored count of 9, the count
    // ends at 4 and still matches the storage.
    m_numVolumes = room;
    m_vTable = table;
    archive.TrackInternalPointer(m_volumes);
    m_volumes = volumes;
    std::uint32_t arrayVersion = 1;
    archive.ArrayBegin(arrayVersion, "m_volumes");
    for (std::uint32_t i = 0; i < room && archive.IsGood(); ++i) {
        (void)ReadStoredVolume(archive, volumes[i]);
    }
    archive.ClassEnd();
}

}  // namespace zt::collision
