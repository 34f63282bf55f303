// Collision volumes as the serialized collision data names them: the volume's type travels as a number,
// mapped through the table of volume function tables. Only ids with an entry map; any other id is refused,
// so data can never index past the table.
#pragma once
#include <cstdint>

namespace zt::collision {

// One volume type's function table; the volume types fill in their operations.
struct VolumeVTable {
    std::uint32_t m_typeId;
};

class Volume {
public:
    enum Type : std::uint32_t {
        kTypeNone = 0,
        kTypeSphere = 1,
        kTypeCapsule = 2,
        kTypeTriangle = 3,
        kTypeBox = 4,
        kTypeCylinder = 5,
        kTypeAggregate = 6,
        kNumTypes = 7,
    };

    // Indexed by type id; entry 0 is empty.
    static const VolumeVTable* const vTableArray[kNumTypes];

    // Mapping for the archive's mapped values: false for an id without an entry.
    [[nodiscard]] static bool VTableIDToPtr(std::uint32_t id, const VolumeVTable*& vTable);
    // The id of a table, 0 when it is none of the volume types'.
    [[nodiscard]] static std::uint32_t VTablePtrToID(const VolumeVTable* const& vTable);
};

}  // namespace zt::collision
