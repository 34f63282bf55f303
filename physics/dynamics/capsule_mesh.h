// Closest points of a capsule's core segment and a mesh triangle: one pair, or two where the segment lies
// along the triangle (flat over its face, or beside an edge parallel to it). The capsule-mesh pair handler
// turns them into contacts.
#pragma once
#include <cstdint>

#include "physics/dynamics/capsule_pair.h"

namespace zt::collision {

struct CapsuleTrianglePairs {
    using Vector3 = zt::math::fpu::Vector3Template<float>;

    std::int32_t count = 0;  // 0: the triangle gives no contact (the segment crosses its face)
    Vector3 p[2];            // on the triangle
    Vector3 q[2];            // on the core segment
};

// The segment counts as lying along the triangle's plane within about 1.8 degrees.
CapsuleTrianglePairs FindCapsuleTrianglePairs(const CapsuleCore& core, const CapsuleCore::Vector3& v0,
                                              const CapsuleCore::Vector3& v1, const CapsuleCore::Vector3& v2);

}  // namespace zt::collision
