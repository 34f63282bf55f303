// Triangle contact filters over three-lane masks, computed from the triangle's vertices, and the small
// branch-free predicates of the capsule pair handlers. Masks hold +1 for true and -1 for false.
#pragma once
#include "foundation/maths/fpu/mask.h"
#include "foundation/maths/fpu/vector3.h"

namespace QV::Collision {

using FilterVector3 = zt::math::fpu::Vector3Template<float>;
using Mask3 = zt::math::fpu::Mask3Template<float>;
using MaskScalar = zt::math::fpu::MaskScalarTemplate<float>;

// Lane i true when vertex i belongs to the feature the direction d leaves the triangle through: all three
// for the face, two for an edge, one for a vertex, none when no rule holds.
void ComputeFeatureFromDirection_Branching(const FilterVector3& d, const FilterVector3& v0, const FilterVector3& v1,
                                           const FilterVector3& v2, float faceTolerance, float edgeTolerance,
                                           Mask3& out);
// True: discard the contact.
MaskScalar FilterTriangleContact_Branching(const FilterVector3& d, const Mask3& featureMask, const FilterVector3& v0,
                                           const FilterVector3& v1, const FilterVector3& v2, const Mask3& edgeMask,
                                           const Mask3& vertexMask, const MaskScalar& oneSided);
MaskScalar FilterTriangleContactByEdgeCosines_Branching(const FilterVector3& d, const Mask3& featureMask,
                                                        const FilterVector3& v0, const FilterVector3& v1,
                                                        const FilterVector3& v2, const FilterVector3& k,
                                                        const Mask3& edgeMask, const Mask3& vertexMask,
                                                        const MaskScalar& oneSided);

namespace math {

[[nodiscard]] inline float ClampMagnitude(float x, float limit) {
    return zt::math::fpu::detail::GenericFSel(x - limit, limit, zt::math::fpu::detail::GenericFSel(x + limit, x, -limit));
}
// A NaN makes every test false.
[[nodiscard]] inline bool TestGreaterThan(float a, float b) { return a > b; }
[[nodiscard]] inline bool TestNegative(float x) { return x < 0.0f; }
[[nodiscard]] inline bool TestInZeroInterval(float x, float limit) { return x >= 0.0f && x < limit; }
[[nodiscard]] inline bool TestMagnitudeLessThan(float a, float b) {
    return zt::math::fpu::Abs(a) < zt::math::fpu::Abs(b);
}
[[nodiscard]] inline bool TestDotNegative(const FilterVector3& u, const FilterVector3& v) {
    return zt::math::fpu::Dot(u, v) < 0.0f;
}
[[nodiscard]] inline bool TestDotSquaredGreaterThan(const FilterVector3& u, const FilterVector3& v, float x) {
    const float d = zt::math::fpu::Dot(u, v);
    return d * d > x;
}
[[nodiscard]] inline float NegAbs(float x) { return -zt::math::fpu::Abs(x); }
[[nodiscard]] inline float NegateIfNegative_Positive(float a, float b) {
    return zt::math::fpu::detail::GenericFSel(a, b, -b);
}
[[nodiscard]] inline float NegateIfSignsDiffer_Positive(float a, float b, float c) {
    return zt::math::fpu::detail::GenericFSel(a * b, c, -c);
}

}  // namespace math

}  // namespace QV::Collision
