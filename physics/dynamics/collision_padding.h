// How far ahead of touching contacts are made: from how far the bodies can move during the next step, so
// that a fast body cannot pass through another within one step.
#pragma once
#include <cstdint>

#include "physics/collision/volume.h"
#include "physics/dynamics/assembly.h"
#include "physics/dynamics/rigid_body.h"

namespace zt::physics {

// Characters get a fixed padding when set; nothing in the game sets it.
inline bool ZTPHYSICS_USEFIXEDCHARACTERPADDING = false;

class CollisionPaddingCalculator {
public:
    // Bodies may be null (static parts); the flags are the parts' user flags.
    [[nodiscard]] float ComputePadding(const RigidBody* bodya, const RigidBody* bodyb,
                                       const zt::collision::Volume* voluma, const zt::collision::Volume* volumb,
                                       std::uint32_t flagsa, std::uint32_t flagsb) const;
    [[nodiscard]] float ComputePaddingForPart(const Part& part) const;

    float m_minPadding = 0.0f;
    float m_characterPadding = 0.0f;
};

}  // namespace zt::physics
