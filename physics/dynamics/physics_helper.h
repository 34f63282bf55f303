// What the entity plug-ins use of the physics: a segment cast through the physics world's line query, and
// the packing of a collision filter word. The physics world installs the cast; without it nothing is hit.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"
#include "foundation/maths/vector.h"

class Hybrid;

class iPhysicsRayCast {
public:
    virtual ~iPhysicsRayCast() = default;
    // Whether something was hit; fraction of the segment and surface normal at the hit, and when asked its
    // tag and hybrid (null when the hit has none).
    virtual bool CastRay(const cVector& from, const cVector& to, bool flag, std::uint32_t filter, float& fraction,
                         cVector& normal, std::uint32_t* tag, Hybrid** hitHybrid) = 0;
};

namespace PhysicsHelper {

// A miss leaves fraction and normal as they were.
inline bool CastRay(const cVector& from, const cVector& to, const bool& flag, std::uint32_t filter, float& fraction,
                    cVector& normal, std::uint32_t* tag = nullptr, Hybrid** hitHybrid = nullptr) {
    iPhysicsRayCast* physics = Service<iPhysicsRayCast>::Get();
    return physics != nullptr && physics->CastRay(from, to, flag, filter, fraction, normal, tag, hitHybrid);
}

[[nodiscard]] constexpr std::uint32_t GetCollisionFilter(std::uint32_t mask, std::int32_t low, std::int32_t second,
                                                         std::int32_t group) {
    return (mask << 16) + (static_cast<std::uint32_t>(group) << 12) + (static_cast<std::uint32_t>(second) << 8) +
           (static_cast<std::uint32_t>(low) & 0xFFu);
}

}  // namespace PhysicsHelper
