// What line tests and volume queries exchange: a reference to a volume with its holder's placement, and
// one segment hit.
#pragma once
#include <cstdint>

#include "physics/collision/volume.h"

namespace zt::collision {

struct VolRef {
    VolRef() = default;
    // A copy places through its own tmContents, never through the source's.
    VolRef(const VolRef& other) { *this = other; }
    VolRef& operator=(const VolRef& other) {
        volume = other.volume;
        tmContents = other.tmContents;
        tm = other.tm != nullptr ? &tmContents : nullptr;
        bBox = other.bBox;
        tag = other.tag;
        numTagBits = other.numTagBits;
        return *this;
    }

    const Volume* volume = nullptr;
    const Volume::Matrix* tm = nullptr;  // null, or &tmContents
    Volume::Matrix tmContents;
    AABBox bBox;
    std::uint32_t tag = 0;
    std::uint8_t numTagBits = 0;
};

struct VolumeLineSegIntersectResult {
    const Volume* v = nullptr;
    Volume::Vector3 position;
    Volume::Vector3 normal;
    Volume::Vector3 volParam;
    float lineParam = 0.0f;
    VolRef vRef;  // copies by VolRef's rule
};

}  // namespace zt::collision
