// Cylinders against a segment. Bare: cap planes and the side. Padded: caps grown by the padding, a side
// of the grown radius, and a torus along each rim, solved by a damped Newton iteration on its quartic.
#include <cfloat>
#include <cmath>

#include "physics/collision/aa_line_clipper.h"
#include "physics/collision/cylinder_line_seg.h"
#include "physics/collision/line_seg_helpers.h"

namespace zt::collision {

namespace {

using CylVec = Volume::Vector3;

// Applied to the squared radius, so the flat cap reaches about 0.05% past r before the rim torus
// takes over.
constexpr float kCapRadiusSlack = 1.001f;
constexpr float kRimBoxScale = 1.5f;

// Ends on opposite sides do not count, since such a segment passes through the slab between the
// limits.
bool BothBeyond(float a, float b, float limit) {
    return (a > limit && b > limit) || (a < -limit && b < -limit);
}

// Distance from the axis cannot shrink again once it is growing along a straight line, so a start
// outside the radius that moves away can never reach the side.
bool MovingOutward(const CylVec& p, const CylVec& d, float radius) {
    return p.x * p.x + p.y * p.y > radius * radius && p.x * d.x + p.y * d.y > 0.0f;
}

void WriteCylinderHit(VolumeLineSegIntersectResult& result, const Volume& volume, const LocalSegment& local,
                      float lineParam, const CylVec& position, const CylVec& normal, float fatness) {
    result.v = &volume;
    result.lineParam = lineParam;
    FinishLocalHit(result, local.frame, position, normal, fatness);
}

}  // namespace

// Coefficients run from the constant c[0] up to c[4]. Newton starts at 0 and its steps shrink from
// full size to 1/50, so it finds one root near the start, not necessarily the smallest. For {-1,
// 2, 0, 0, 0} the first step gives 0.5, where the residual is 0. A residual under 0.001 is
// accepted even if the loop's tighter goal was not met.
bool SolveQuarticRoots(const float* c, float& root) {
    const float d1 = c[1];
    const float d2 = 2.0f * c[2];
    const float d3 = 3.0f * c[3];
    const float d4 = 4.0f * c[4];
    float x = 0.0f;
    float residual = FLT_MAX;
    for (int i = 0; std::fabs(residual) > 1.0e-6f && i < 50; ++i) {
        residual = c[0] + x * (c[1] + x * (c[2] + x * (c[3] + x * c[4])));
        const float slope = d1 + x * (d2 + x * (d3 + x * d4));
        x = x - (static_cast<float>(50 - i) / 50.0f) * residual / slope;
    }
    root = x;
    return std::fabs(residual) < 0.001f;
}

// The torus lies around the z axis at the origin. Putting p + d * t into (|x|² - aa - bb)² - 4 aa
// (bb - z²) = 0 gives the quartic. With radii 2 and 1, p = (4, 0, 0) and d = (-2, 0, 0), the near
// crossing is at t = 0.5. t is not limited to 0..1 here; the caller must check it.
std::uint32_t ztcTorusLineSegIntersect(float& t, const Volume::Vector3& p, const Volume::Vector3& d, float majorRadius,
                                       float minorRadius) {
    using zt::math::fpu::Dot;
    t = 0.0f;
    const float aa = majorRadius * majorRadius;
    const float bb = minorRadius * minorRadius;
    const float dd = Dot(d, d);
    const float pd = Dot(p, d);
    const float k = Dot(p, p) - aa - bb;
    const float c[5] = {k * k - 4.0f * aa * (bb - p.z * p.z), 4.0f * pd * k + 8.0f * aa * d.z * p.z,
                        2.0f * dd * k + 4.0f * pd * pd + 4.0f * aa * d.z * d.z, 4.0f * dd * pd, dd * dd};
    return SolveQuarticRoots(c, t) ? 1 : 0;
}

std::uint32_t CylinderVolume::LineSegIntersect(const Volume& volume, const Vector3& pt1, const Vector3& pt2,
                                               const Matrix* tm, VolumeLineSegIntersectResult& result, float fatness) {
    if (fatness + volume.radius == 0.0f) {
        return ThinLineSegIntersect(volume, pt1, pt2, tm, result);
    }
    return FatLineSegIntersect(volume, pt1, pt2, tm, result, fatness);
}

std::uint32_t CylinderVolume::ThinLineSegIntersect(const Volume& volume, const Vector3& pt1, const Vector3& pt2,
                                                   const Matrix* tm, VolumeLineSegIntersectResult& result) {
    const LocalSegment local(volume, pt1, pt2, tm);
    const CylVec& p = local.p;
    const CylVec d = local.q - p;
    const float r = volume.cylinderData.innerRadius;
    const float hh = volume.cylinderData.hh;
    if (BothBeyond(p.z, local.q.z, hh) || MovingOutward(p, d, r)) {
        return 0;
    }
    // The early test guarantees that a start beyond a cap heads back toward it, so d.z is not
    // zero. With hh 1, p.z 3 and d.z -4, n is +z and t is (1 - 3) / -4 = 0.5.
    if (p.z > hh || p.z < -hh) {
        const CylVec n(0.0f, 0.0f, d.z > 0.0f ? -1.0f : 1.0f);
        const float t = (hh - zt::math::fpu::Dot(n, p)) / zt::math::fpu::Dot(n, d);
        const CylVec at = p + d * t;
        if (at.x * at.x + at.y * at.y < r * r) {
            WriteCylinderHit(result, volume, local, t, at, n, 0.0f);
            return 1;
        }
    }
    Fraction side;
    if (ztcCylinderLineSegIntersect(&side, p, d, CylVec(0.0f, 0.0f, 0.0f), CylVec(0.0f, 0.0f, 1.0f), 1.0f, r, 0, 0) !=
        1) {
        return 0;
    }
    const float t = side.num / side.den;
    const CylVec at = p + d * t;
    // A side crossing beyond the caps is a miss: a segment that went on through the cap's disc was
    // already caught above.
    if (!(at.z > -hh && at.z < hh)) {
        return 0;
    }
    WriteCylinderHit(result, volume, local, t, at, zt::math::fpu::Normalize(CylVec(at.x, at.y, 0.0f)), 0.0f);
    return 1;
}

// The padded surface has three parts: flat discs of radius r at hh + pad, a side of radius r + pad
// between -hh and hh, and rounded rims joining them. Cap and side tests settle the first two
// directly and only flag the rim, which is solved last because it needs the iteration.
std::uint32_t CylinderVolume::FatLineSegIntersect(const Volume& volume, const Vector3& pt1, const Vector3& pt2,
                                                  const Matrix* tm, VolumeLineSegIntersectResult& result,
                                                  float fatness) {
    using zt::math::fpu::Normalize;
    const LocalSegment local(volume, pt1, pt2, tm);
    const CylVec& p = local.p;
    const CylVec d = local.q - p;
    const float r = volume.cylinderData.innerRadius;
    const float hh = volume.cylinderData.hh;
    const float pad = fatness + volume.radius;
    const float capLimit = hh + pad;
    if (BothBeyond(p.z, local.q.z, capLimit) || MovingOutward(p, d, r + pad)) {
        return 0;
    }
    bool rim = false;
    CylVec capNormal(0.0f, 0.0f, 1.0f);
    if (p.z > capLimit || p.z < -capLimit) {
        const CylVec n(0.0f, 0.0f, d.z > 0.0f ? -1.0f : 1.0f);
        const float t = (capLimit - zt::math::fpu::Dot(n, p)) / zt::math::fpu::Dot(n, d);
        const CylVec at = p + d * t;
        const float radialSq = at.x * at.x + at.y * at.y;
        if (radialSq < kCapRadiusSlack * r * r) {
            WriteCylinderHit(result, volume, local, t, at, n, fatness);
            return 1;
        }
        // Past the flat disc but within the padded radius, the segment may still meet the rounding
        // below. With r 1 and pad 0.5 this covers squared distances from 1.001 up to 2.25.
        if (radialSq < (pad + r) * (pad + r)) {
            rim = true;
            capNormal = n;
        }
    }
    bool hit = false;
    float hitParam = 0.0f;
    CylVec hitNormal(0.0f, 0.0f, 0.0f);
    Fraction side;
    if (ztcCylinderLineSegIntersect(&side, p, d, CylVec(0.0f, 0.0f, 0.0f), CylVec(0.0f, 0.0f, 1.0f), 1.0f, pad + r, 0,
                                    0) == 1) {
        const float t = side.num / side.den;
        const CylVec at = p + d * t;
        // The height of the crossing picks the part: with hh 2 and pad 0.5, z 1.8 is on the side,
        // 2.3 may be on the rim, and 2.7 is past both.
        if (at.z > -hh && at.z < hh) {
            hit = true;
            hitParam = t;
            hitNormal = Normalize(CylVec(at.x, at.y, 0.0f));
        } else if (side.num == 0.0f && at.x * at.x + at.y * at.y <= r * r && at.z > -capLimit && at.z < capLimit) {
            // A start within a padded flat cap is a contact there; the rim torus does not hold it.
            hit = true;
            // hitParam keeps its initial 0, which is the parameter of this start.
            hitNormal = CylVec(0.0f, 0.0f, at.z > 0.0f ? 1.0f : -1.0f);
        } else if (at.z > -capLimit && at.z < capLimit) {
            rim = true;
            capNormal = CylVec(0.0f, 0.0f, at.z > 0.0f ? 1.0f : -1.0f);
        }
    }
    if (rim) {
        // The rim circle's centre becomes the origin, as the torus solver expects.
        const CylVec centre = capNormal * hh;
        const CylVec start = p - centre;
        // The box is half as large again as the torus in each direction. Clipping to it starts the
        // iteration, which begins at 0, close to the surface instead of at a far segment end.
        const float across = kRimBoxScale * (r + pad);
        const AABBox box(CylVec(-across, -across, -kRimBoxScale * pad), CylVec(across, across, kRimBoxScale * pad));
        const AALineClipper clipper(start, start + d, CylVec(0.0f, 0.0f, 0.0f), box);
        float tA = 0.0f;
        float tB = 1.0f;
        float root = 0.0f;
        // The root must lie on the clipped piece: the iteration may settle on a crossing outside it.
        if (clipper.ClipToAABBox(tA, tB, box) &&
            ztcTorusLineSegIntersect(root, start + d * tA, d * (tB - tA), r, pad) == 1 && root >= 0.0f &&
            root <= 1.0f) {
            // The root counts along the clipped piece and is mapped back to the whole segment: tA
            // 0.25, tB 0.75 and root 0.5 give 0.5.
            const float t = tA + root * (tB - tA);
            if (!hit || t < hitParam) {
                const CylVec rel = p + d * t - centre;
                // The normal runs from the nearest point of the rim circle to the hit. With r 1
                // and rel (1.3, 0, 0.4), rimPoint is (1, 0, 0) and the normal is (0.6, 0, 0.8).
                const CylVec rimPoint = Normalize(CylVec(rel.x, rel.y, 0.0f)) * r;
                hit = true;
                hitParam = t;
                hitNormal = Normalize(rel - rimPoint);
            }
        }
    }
    if (!hit) {
        return 0;
    }
    // Only the query's fatness is passed on, not pad, which also holds the volume's own radius.
    WriteCylinderHit(result, volume, local, hitParam, p + d * hitParam, hitNormal, fatness);
    return 1;
}

}  // namespace zt::collision
