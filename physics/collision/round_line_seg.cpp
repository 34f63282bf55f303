// Spheres and capsules against a segment. The capsule is walked through its core segment's regions:
// beyond either cap plane (a cap sphere) or within the slab (the side).
#include <cfloat>
#include <cmath>

#include "physics/collision/line_seg_helpers.h"

namespace zt::collision {

std::uint32_t SphereVolume::LineSegIntersect(const Volume& volume, const Vector3& pt1, const Vector3& pt2,
                                             const Matrix* tm, VolumeLineSegIntersectResult& result, float fatness) {
    // Growing the sphere by fatness lets the thick segment be tested as a thin one. With radius 2
    // and fatness 0.5 the hit lies 2.5 from the centre, and the last step moves it back to 2.
    const float radius = fatness + volume.radius;
    const Vector3 centre =
        tm != nullptr ? zt::math::fpu::TransformPoint(volume.transform.wAxis, *tm) : volume.transform.wAxis;
    const Vector3 delta = pt2 - pt1;
    Fraction frac;
    if (ztcSphereLineSegIntersect(&frac, pt1, delta, centre, radius) <= 0) {
        return 0;
    }
    const float t = frac.num / frac.den;
    result.v = &volume;
    result.lineParam = t;
    result.position = pt1 + delta * t;
    Vector3 normal = result.position - centre;
    // A zero numerator puts the hit at pt1, which need not be on the surface, so the length is
    // measured; at the centre itself the normal stays near zero.
    if (frac.num > 0.0f) {
        normal = normal / radius;
    } else {
        const float length = zt::math::fpu::Magnitude(normal);
        if (length > FLT_MIN) {
            normal = normal / length;
        }
    }
    result.normal = normal;
    result.position = result.position - normal * fatness;
    return 1;
}

std::uint32_t CapsuleVolume::LineSegIntersect(const Volume& volume, const Vector3& pt1, const Vector3& pt2,
                                              const Matrix* tm, VolumeLineSegIntersectResult& result, float fatness) {
    using zt::math::fpu::Normalize;
    const float radius = fatness + volume.radius;
    const float hh = volume.capsuleData.hh;
    const LocalSegment local(volume, pt1, pt2, tm);
    const Vector3& q = local.q;
    Vector3 point = local.p;
    // Region of the current point: 1 or -1 beyond a cap plane, 0 between them.
    float zr = point.z > hh ? 1.0f : (point.z < -hh ? -1.0f : 0.0f);
    float lineParam = 0.0f;
    const auto advance = [&](const Fraction& f) {
        const float t = f.num / f.den;
        // t is a fraction of what is left of the segment, not of the whole: two advances of 0.5
        // give 0.75.
        lineParam = lineParam + t * (1.0f - lineParam);
        point = point + (q - point) * t;
    };
    Vector3 normal(0.0f, 0.0f, 0.0f);
    bool hit = false;
    // Three passes are enough for the longest route: one cap region, the slab, then the other cap
    // region.
    for (int step = 0; step < 3 && !hit; ++step) {
        const Vector3 d = q - point;
        if (zr != 0.0f) {
            const Vector3 c(0.0f, 0.0f, zr * hh);
            Fraction sphere;
            const std::int32_t sr = ztcSphereLineSegIntersect(&sphere, point, d, c, radius);
            if (sr > 0 && sphere.num == 0.0f) {
                normal = Normalize(point - c);
                hit = true;
                break;
            }
            Fraction slab;
            bool slabValid = false;
            if (zr * d.z < 0.0f) {
                // Fraction at which the cap plane is reached: z = 5, hh = 2 and d.z = -6 give 3/6.
                slab = {zr * point.z - hh, -zr * d.z};
                slabValid = slab.num <= slab.den;
            }
            // A sphere hit counts only before the plane is crossed; beyond it the capsule's
            // surface is the side.
            if (sr > 0 && (!slabValid || FracLT(sphere, slab))) {
                advance(sphere);
                normal = (point - c) / radius;
                hit = true;
                break;
            }
            if (!slabValid) {
                return 0;
            }
            zr = 0.0f;
            advance(slab);
        } else {
            Fraction side;
            // hh is not passed, so the hit still has to be checked against the cap plane ahead.
            // Both caps lie within this radius of the axis, so a miss here is a miss of the whole
            // capsule.
            if (ztcCylinderLineSegIntersect(&side, point, d, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), 1.0f,
                                            radius, 0, 0) <= 0) {
                return 0;
            }
            if (side.num == 0.0f) {
                normal = Normalize(Vector3(point.x, point.y, 0.0f));
                hit = true;
                break;
            }
            const float sigma = d.z >= 0.0f ? 1.0f : -1.0f;
            const Fraction slab{hh - sigma * point.z, sigma * d.z};
            if (!(slab.num <= slab.den) || !FracLT(slab, side)) {
                advance(side);
                normal = Vector3(point.x, point.y, 0.0f) / radius;
                hit = true;
                break;
            }
            // The segment now moves away from the slab, so the next pass can only hit this cap or
            // return 0.
            zr = sigma;
            advance(slab);
        }
    }
    if (!hit) {
        return 0;
    }
    const Vector3 direction = local.q - local.p;
    result.v = &volume;
    result.lineParam = lineParam;
    result.volParam = Vector3(zr, direction.z, local.p.z);
    FinishLocalHit(result, local.frame, point, normal, fatness);
    return 1;
}

}  // namespace zt::collision
