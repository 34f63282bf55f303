/*
 * Builds the contact record for two primitive instances in stages, and each stage can end the call
 * with 0. A separating direction, kept pointing from a toward b, gives the gap; the features
 * facing along it give point pairs; triangles may then reject the contact or replace the normal.
 * Everything works on the unpadded shapes until the end, where the points are moved out by each
 * side's fatness. The record is filled only after the last rejection.
 */
#include "physics/collision/contact_points.h"
#include "physics/collision/small_numbers.h"

#include <cmath>

#include "physics/collision/separating_direction.h"
#include "physics/collision/triangle_validation.h"

namespace zt::collision {

namespace {

using zt::math::fpu::InvSqrt;
using zt::math::fpu::MagnitudeSquared;
using Vector3 = GPInstance::Vector3;


}  // namespace

std::uint32_t ComputeContactPoints(const GPInstance& a, const GPInstance& b, const float& tolerance,
                                   GPInstance::ContactPoints& out, float maxSnapEdgeCosine,
                                   float edgeCosineTolerance) {
    Vector3 d;
    float sep = 0.0f;
    // Fatness widens the limit because sep is compared as a gap between unpadded shapes: tolerance
    // 0.1 with fatness 0.05 on each side accepts gaps up to 0.2.
    const float apartAbove = tolerance + a.mFatness + b.mFatness;
    if (a.mVolumeType == GPInstance::CYLINDER) {
        sep = FindBestSepDirWithCylinder(d, static_cast<const GPCylinder&>(a), b);
    } else if (b.mVolumeType == GPInstance::CYLINDER) {
        sep = FindBestSepDirWithCylinder(d, static_cast<const GPCylinder&>(b), a);
        // The cylinder search ran with b first, so its direction is turned to point from a toward
        // b again.
        d = -d;
    } else {
        sep = FindBestSeparatingDirection(d, a, b, apartAbove);
    }
    // Written as a negated test so that a NaN gap also ends here.
    if (!(sep <= apartAbove)) {
        return 0;
    }
    Feature featureA;
    Feature featureB;
    a.GetMaximumFeature(1, d, featureA);
    b.GetMaximumFeature(0, -d, featureB);
    ztc_FeatureIntersectionPrism prism;
    prism.sepDirValid = 0;
    if (FindFeatureIntersectionPrism(prism, featureA, featureB, d) == 0) {
        return 0;
    }
    Vector3 n = d;
    if (prism.numPoints == 1) {
        const Vector3 v = prism.pointsB[0] - prism.pointsA[0];
        const float q = MagnitudeSquared(v);
        if (q > 0.0f) {
            const float inverse = InvSqrt(q);
            if (q * inverse > kFloatEpsilon) {
                prism.sepDir = v * inverse;
                prism.sepDirValid = 1;
            }
        }
    }
    if (prism.sepDirValid != 0) {
        Interval ia;
        Interval ib;
        a.GetInterval(prism.sepDir, ia);
        b.GetInterval(prism.sepDir, ib);
        const float sA = ia.min - ib.max;
        const float sB = ib.min - ia.max;
        const float along = sA > sB ? sA : sB;
        // The single pair's direction replaces d only if it separates the intervals at least as
        // well. With a over [0, 1] and b over [1.2, 2], sB is 0.2 and sA is -2, so sepDir already
        // points toward b.
        if (along >= sep) {
            n = sA > sB ? -prism.sepDir : prism.sepDir;
        }
    }
    if (a.mVolumeType == GPInstance::TRIANGLE) {
        const TriangleVerdict verdict = ValidateTriangleContact(a, n, prism.pointsA, prism.pointsB, prism.numPoints,
                                                                maxSnapEdgeCosine, edgeCosineTolerance);
        if (verdict == TriangleVerdict::kReject) {
            return 0;
        }
        if (verdict == TriangleVerdict::kSnap) {
            n = a.mFaceNormals[0];
        }
    }
    if (b.mVolumeType == GPInstance::TRIANGLE) {
        // b sees the contact from its own side, so normal and point lists are swapped; n may
        // already be a's face normal.
        const TriangleVerdict verdict = ValidateTriangleContact(b, -n, prism.pointsB, prism.pointsA, prism.numPoints,
                                                                maxSnapEdgeCosine, edgeCosineTolerance);
        if (verdict == TriangleVerdict::kReject) {
            return 0;
        }
        if (verdict == TriangleVerdict::kSnap) {
            n = -b.mFaceNormals[0];
        }
    }
    out.volumeTag1 = a.mVolumeTag;
    out.volumeTag2 = b.mVolumeTag;
    out.userTag1 = a.mUserTag;
    out.userTag2 = b.mUserTag;
    out.numPoints = static_cast<std::uint32_t>(prism.numPoints);
    out.normal = -n;
    for (std::int32_t i = 0; i < prism.numPoints; ++i) {
        out.pointPairs[i].p1 = prism.pointsA[i] + n * a.mFatness;
        out.pointPairs[i].p2 = prism.pointsB[i] - n * b.mFatness;
    }
    return out.numPoints;
}

}  // namespace zt::collision
