// Closest points of two capsule cores in closed form, and the contact two capsules make from them: one
// point pair for crossing axes, one or two for (anti)parallel ones. The capsule pair handler of the narrow
// phase emits what this finds.
#pragma once
#include <cstdint>

#include "foundation/maths/fpu/vector3.h"

namespace zt::collision {

struct CapsuleCore {
    using Vector3 = zt::math::fpu::Vector3Template<float>;

    Vector3 centre;
    Vector3 axis;  // unit length
    float hh;      // half height of the core segment
};

struct CapsuleClosestPoints {
    using Vector3 = zt::math::fpu::Vector3Template<float>;

    std::int32_t count;  // 1, or 2 for overlapping parallel cores
    Vector3 pA, pB;
    Vector3 qA, qB;
};

struct CapsuleContact {
    using Vector3 = zt::math::fpu::Vector3Template<float>;

    std::int32_t count;  // 0 for no contact
    Vector3 normal;      // from A towards B
    Vector3 pointsA[2];
    Vector3 pointsB[2];
};

// One Newton step on the estimates of 1/x and 1/sqrt(x), as the capsule handlers compute them.
[[nodiscard]] float CapsuleFastReciprocal(float x);
[[nodiscard]] float CapsuleFastInvSqrt(float x);

// Axes count as parallel when the squared cosine between them is above 0.999.
CapsuleClosestPoints FindCapsuleClosestPoints(const CapsuleCore& a, const CapsuleCore& b);
// Contact points on the two surfaces within reach (padding plus both radii); none when the cores are
// closer than the square root of 0.001, where the normal is undefined, or farther than the reach.
CapsuleContact MakeCapsuleContact(const CapsuleClosestPoints& points, float radiusA, float radiusB, float reach);

}  // namespace zt::collision
