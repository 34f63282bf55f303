/*
 * Finds the nearest points of two segments, each given by centre, unit axis and half height, and
 * moves them out to the capsule surfaces. FindCapsuleClosestPoints sends nearly parallel axes to a
 * comparison of overlapping intervals and the others to a clamped closed-form solution.
 * MakeCapsuleContact then takes that result with the radii and the reach. No state is kept between
 * calls.
 */
#include "physics/dynamics/capsule_pair.h"

#include "foundation/maths/estimate.h"

namespace zt::collision {

namespace {

using Vector3 = CapsuleCore::Vector3;
using zt::math::fpu::Dot;

float CapsuleClamp(float x, float m) { return x < -m ? -m : (x > m ? m : x); }

// The single pair also fills the q slots, so MakeCapsuleContact can convert both slots without
// looking at the count.
CapsuleClosestPoints One(const Vector3& pA, const Vector3& pB) {
    return CapsuleClosestPoints{1, pA, pB, pA, pB};
}

CapsuleClosestPoints Two(const Vector3& pA, const Vector3& pB, const Vector3& qA, const Vector3& qB) {
    return CapsuleClosestPoints{2, pA, pB, qA, qB};
}

// With s along A and t along B, the best s for a given t is e + t * ab, and the best t for a given
// s is s * ab - wb. A's two ends are tried first, then B's, then the interior.
CapsuleClosestPoints Crossing(const CapsuleCore& a, const CapsuleCore& b, const Vector3& w, float e) {
    const Vector3& cA = a.centre;
    const Vector3& cB = b.centre;
    const Vector3& dA = a.axis;
    const Vector3& dB = b.axis;
    const float hA = a.hh;
    const float hB = b.hh;
    const float ab = Dot(dA, dB);
    const float wb = Dot(w, dB);
    const float t1 = CapsuleClamp(hA * ab + wb, hB);
    // t1 is the negated position on B nearest A's lower end. If the best s for it is at or below
    // -hA, that end is the answer.
    if (!(t1 * ab - e < hA)) {
        return One(cA - dA * hA, cB - dB * t1);
    }
    const float t2 = CapsuleClamp(hA * ab - wb, hB);
    if (!(e + t2 * ab < hA)) {
        return One(cA + dA * hA, cB + dB * t2);
    }
    // The caller keeps the squared cosine at or below 0.999, so den stays near 0.001 or above.
    // Comparing num with hB * den postpones the division until the interior case.
    const float den = 1.0f - ab * ab;
    const float num = ab * e - wb;
    if (num <= -hB * den) {
        return One(cA + dA * (e - hB * ab), cB - dB * hB);
    }
    if (num >= hB * den) {
        return One(cA + dA * (e + hB * ab), cB + dB * hB);
    }
    const float inv = CapsuleFastReciprocal(den);
    return One(cA + dA * (inv * (e - ab * wb)), cB + dB * (inv * num));
}

CapsuleClosestPoints Parallel(const CapsuleCore& a, const CapsuleCore& b, const Vector3& w, float e) {
    const Vector3& cA = a.centre;
    const Vector3& cB = b.centre;
    const Vector3& dA = a.axis;
    // Turning B's axis to A's side lets antiparallel cores share the interval tests below.
    const Vector3 dB = Dot(dA, b.axis) < 0.0f ? -b.axis : b.axis;
    const float hA = a.hh;
    const float hB = b.hh;
    const float f = Dot(w, dB);
    const float span = hA - hB;
    // e and f are the centre offset along each axis, equal when the axes are exactly parallel.
    // With hA = 2, hB = 1 and e = f = 1.5, B covers 0.5 to 2.5 on A, so the pairs are A at 0.5
    // with B at -1, and A at 2 with B at 0.5.
    if (e <= f) {
        if (hA + hB <= e) {
            return One(cA + dA * hA, cB - dB * hB);
        }
        if (hA + hB <= -f) {
            return One(cA - dA * hA, cB + dB * hB);
        }
        if (-f < span) {
            return span < e ? Two(cA + dA * (e - hB), cB - dB * hB, cA + dA * hA, cB + dB * (hA - f))
                            : Two(cA + dA * (e - hB), cB - dB * hB, cA + dA * (e + hB), cB + dB * hB);
        }
        return f < span ? Two(cA - dA * hA, cB - dB * (hA + f), cA + dA * (e + hB), cB + dB * hB)
                        : Two(cA - dA * hA, cB - dB * (hA + f), cA + dA * hA, cB + dB * (hA - f));
    }
    if (hA + hB <= f) {
        return One(cA + dA * hA, cB - dB * hB);
    }
    if (hA + hB <= -e) {
        return One(cA - dA * hA, cB + dB * hB);
    }
    if (f < span) {
        return span < -e ? Two(cA + dA * (e + hB), cB + dB * hB, cA - dA * hA, cB - dB * (hA + f))
                         : Two(cA + dA * (e + hB), cB + dB * hB, cA + dA * (e - hB), cB - dB * hB);
    }
    return -f < span ? Two(cA + dA * hA, cB + dB * (hA - f), cA + dA * (e - hB), cB - dB * hB)
                     : Two(cA + dA * hA, cB + dB * (hA - f), cA - dA * hA, cB - dB * (hA + f));
}

}  // namespace

float CapsuleFastReciprocal(float x) {
    const float y = Estimate::Reciprocal(x);
    return y * (2.0f - x * y);
}

float CapsuleFastInvSqrt(float x) {
    const float y = Estimate::ReciprocalSqrt(x);
    return y * (1.5f - 0.5f * x * (y * y));
}

CapsuleClosestPoints FindCapsuleClosestPoints(const CapsuleCore& a, const CapsuleCore& b) {
    const Vector3 w = b.centre - a.centre;
    const float e = Dot(w, a.axis);
    const float cosine = Dot(a.axis, b.axis);
    return cosine * cosine > 0.999f ? Parallel(a, b, w, e) : Crossing(a, b, w, e);
}

CapsuleContact MakeCapsuleContact(const CapsuleClosestPoints& points, float radiusA, float radiusB, float reach) {
    CapsuleContact contact{};
    const Vector3 v = points.pB - points.pA;
    const float d2 = Dot(v, v);
    if (d2 < 0.001f || d2 >= reach * reach) {
        return contact;
    }
    // The first pair alone sets the normal, which then serves both pairs.
    const Vector3 n = v * CapsuleFastInvSqrt(d2);
    contact.count = points.count;
    contact.normal = n;
    contact.pointsA[0] = points.pA + n * radiusA;
    contact.pointsB[0] = points.pB - n * radiusB;
    contact.pointsA[1] = points.qA + n * radiusA;
    contact.pointsB[1] = points.qB - n * radiusB;
    return contact;
}

}  // namespace zt::collision
