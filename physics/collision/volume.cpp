#include "physics/collision/volume.h"

namespace zt::collision {

namespace {
constexpr VolumeVTable kVolumeSphereVTable{Volume::kTypeSphere};
constexpr VolumeVTable kVolumeCapsuleVTable{Volume::kTypeCapsule};
constexpr VolumeVTable kVolumeTriangleVTable{Volume::kTypeTriangle};
constexpr VolumeVTable kVolumeBoxVTable{Volume::kTypeBox};
constexpr VolumeVTable kVolumeCylinderVTable{Volume::kTypeCylinder};
constexpr VolumeVTable kVolumeAggregateVTable{Volume::kTypeAggregate};
}  // namespace

const VolumeVTable* const Volume::vTableArray[kNumTypes] = {
    nullptr,           &kVolumeSphereVTable,   &kVolumeCapsuleVTable,   &kVolumeTriangleVTable,
    &kVolumeBoxVTable, &kVolumeCylinderVTable, &kVolumeAggregateVTable,
};

bool Volume::VTableIDToPtr(std::uint32_t id, const VolumeVTable*& vTable) {
    if (id >= kNumTypes || vTableArray[id] == nullptr) {
        return false;
    }
    vTable = vTableArray[id];
    return true;
}

std::uint32_t Volume::VTablePtrToID(const VolumeVTable* const& vTable) {
    for (std::uint32_t id = 1; id < kNumTypes; ++id) {
        if (vTableArray[id] == vTable) {
            return id;
        }
    }
    return kTypeNone;
}

}  // namespace zt::collision
