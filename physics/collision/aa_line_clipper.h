// A line segment prepared for cutting its parameter range against axis-aligned boxes. The segment is
// lengthened on any axis where it is shorter than a tolerance scaled to the coordinates in play, and every
// box is widened by the same amount, so that no box is missed and no reciprocal is infinite.
#pragma once
#include "physics/collision/volume.h"

namespace zt::collision {

class AALineClipper {
public:
    using Vector3 = zt::math::fpu::Vector3Template<float>;

    AALineClipper() = default;
    // Full tolerance: the padding also grows by a relative amount of the segment's own coordinates.
    AALineClipper(const Vector3& p0, const Vector3& p1, const Vector3& padding, const AABBox& bbox);
    // Reduced tolerance: the padding grows only by the lengthening.
    void Init(const Vector3& p0, const Vector3& p1, const Vector3& padding, const AABBox& bbox);

    // Narrows [t0, t1] to the part of the segment inside the widened box; both are written back in every
    // case. An interval that shrinks to one value counts as missed.
    bool ClipToAABBox(float& t0, float& t1, const AABBox& box) const;

    Vector3 m_origin;
    Vector3 m_delta;
    Vector3 m_recip;
    Vector3 m_padding;

private:
    // Returns the lengthening E per axis.
    Vector3 Setup(const Vector3& p0, const Vector3& p1, const AABBox& bbox);
};

}  // namespace zt::collision
