/*
 * Builds orientation frames from directions, converts them to quaternions and angles, and finds
 * nearest points and crossings for lines, triangles and planes. The direction path runs from
 * vector to frame to quaternion, and the vector Slerp reads the blended direction back from the za
 * row. Between two cVectors, * is the cross product, so operand order decides the handedness.
 */
#include "foundation/maths/geometry.h"

#include <bit>
#include <cmath>

#include "foundation/maths/fast_trig.h"

namespace {

constexpr float kEulerMinimumCosine = std::bit_cast<float>(0x3A83126Fu);  // 0.001
constexpr float kSafeNormaliseMinimum = std::bit_cast<float>(0x34000000u);  // 2^-23, against the squared length
constexpr float kLine2DSlack = -std::bit_cast<float>(0x37800000u);        // -2^-16
constexpr float kPlaneLineMinimumCosine = 0.001f;

float GeometryAtan2(float y, float x) {
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

}  // namespace

void LookAt(const cVector& eye, const cVector& target, const cVector& up, cMatrix& out) {
    const cVector f = Normalised(target - eye);
    // With up = Y and f = Z, r is X and u is Y. f and r are unit and perpendicular, so u needs no
    // normalising; an up parallel to f leaves r and u zero.
    const cVector r = Normalised(up * f);
    const cVector u = f * r;
    out.xa = cVector(r.x, r.y, r.z, 0.0f);
    out.ya = cVector(u.x, u.y, u.z, 0.0f);
    out.za = cVector(f.x, f.y, f.z, 0.0f);
    out.wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
}

void DirectionVector2Quaternion(const cVector& d, cQuat& q) {
    const cVector f = Normalised(d);
    const cVector r = Normalised(VectorYAxis * f);
    const cVector u = Normalised(f * r);
    cMatrix m;
    m.xa = r;
    m.ya = u;
    m.za = f;
    m.wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
    q.FromMatrix(m);
}

void Slerp(const cVector& a, const cVector& b, float t, cQuat& out) {
    cQuat qa;
    cQuat qb;
    DirectionVector2Quaternion(a, qa);
    DirectionVector2Quaternion(b, qb);
    out.Slerp(qa, qb, t);
}

void Slerp(const cVector& a, const cVector& b, float t, cVector& out) {
    cQuat q;
    Slerp(a, b, t, q);
    cMatrix m;
    q.ToMatrix(m);
    SafeNormalise(m.za, out);
}

void EulerFromMatrix(const cMatrix& m, cVector& out) {
    // c is the size of the middle angle's cosine and not negative, so out.y stays within -pi/2 to
    // pi/2. The axes should have unit length, since the 0.001 limit is absolute.
    const float c = qsqrtf(m.xa.x * m.xa.x + m.xa.y * m.xa.y);
    if (c > kEulerMinimumCosine) {
        out.x = GeometryAtan2(m.ya.z, m.za.z);
        out.y = GeometryAtan2(-m.xa.z, c);
        out.z = GeometryAtan2(m.xa.y, m.xa.x);
    } else {
        // Near a quarter turn the outer two angles act about the same line, so z is fixed at 0 and
        // x takes both: BuildRotate((a, pi/2, c)) has za.y = sin(a + c) and ya.y = cos(a + c),
        // giving x = -(a + c).
        out.x = GeometryAtan2(-m.za.y, m.ya.y);
        out.y = GeometryAtan2(-m.xa.z, c);
        out.z = 0.0f;
    }
}

void EulerFromQuaternion(const cQuat& q, cVector& out) {
    cMatrix m;
    q.ToMatrix(m);
    EulerFromMatrix(m, out);
}

float AngleBetween(const cVector& a, const cVector& b) {
    float d = Normalised(a).Dot(Normalised(b));
    // Rounding can carry the dot product of two unit vectors just past 1, outside the domain of
    // the arccosine.
    if (d > 1.0f) {
        d = 1.0f;
    } else if (d < -1.0f) {
        d = -1.0f;
    }
    return qacosf(d);
}

bool SafeNormalise(const cVector& v, cVector& out) {
    const float s = v.x * v.x + v.y * v.y + v.z * v.z;
    // The negated comparison makes a NaN fail as well. The limit corresponds to a length of about
    // 0.000345.
    if (!(s > kSafeNormaliseMinimum)) {
        return false;
    }
    const float length = qsqrtf(s);
    // The new value is complete before out is written, which lets the one-argument overload pass v
    // twice.
    out = cVector(v.x / length, v.y / length, v.z / length, 0.0f);
    return true;
}

bool SafeNormalise(cVector& v) { return SafeNormalise(v, v); }

cVector NearestPointOnLineSegment(const cVector& a, const cVector& b, const cVector& p) {
    const float r = (p - a).Dot(b - a);
    if (r <= 0.0f) {
        return a;
    }
    const float s = (p - b).Dot(a - b);
    if (s <= 0.0f) {
        return b;
    }
    // r + s equals the squared length of ab, so the quotient is the fraction along it. For a = (0,
    // 0, 0), b = (4, 0, 0), p = (1, 2, 0): r = 4, s = 12, fraction 0.25, result (1, 0, 0).
    return a + (b - a) * (r / (r + s));
}

Intersection Line2DIntersection(const cVector& a1, const cVector& a2, const cVector& b1, const cVector& b2,
                                cVector& out) {
    const cVector dA = a2 - a1;
    const cVector dB = b2 - b1;
    const float den = dB.z * dA.x - dB.x * dA.z;
    if (den == 0.0f) {
        return Intersection_False;
    }
    const cVector w = a1 - b1;
    const float ua = (dB.x * w.z - dB.z * w.x) / den;
    if (ua < kLine2DSlack) {
        return Intersection_False;
    }
    const float ub = (dA.x * w.z - dA.z * w.x) / den;
    out = cVector(a1.x + ua * dA.x, a1.y, a1.z + ua * dA.z, 0.0f);
    // out is already written here, and a crossing beyond both segments reports
    // Intersection_Outside2 because this test comes first.
    if (ub > 1.0f || ub < 0.0f) {
        return Intersection_Outside2;
    }
    if (ua > 1.0f) {
        return Intersection_Outside1;
    }
    return Intersection_True;
}

cVector& ClosestPointOnTri(const cVector& p, const cVector& a, const cVector& b, const cVector& c, cVector& out,
                           std::int32_t* region) {
    const auto setRegion = [region](std::int32_t value) {
        if (region != nullptr) {
            *region = value;
        }
    };
    const float snom = (p - a).Dot(b - a);
    const float sdenom = (p - b).Dot(a - b);
    const float tnom = (p - a).Dot(c - a);
    const float tdenom = (p - c).Dot(a - c);
    if (snom <= 0.0f && tnom <= 0.0f) {
        out = a;
        setRegion(0);
        return out;
    }
    const float unom = (p - b).Dot(c - b);
    const float udenom = (p - c).Dot(b - c);
    if (sdenom <= 0.0f && unom <= 0.0f) {
        out = b;
        setRegion(1);
        return out;
    }
    if (tdenom <= 0.0f && udenom <= 0.0f) {
        out = c;
        setRegion(2);
        return out;
    }
    const cVector n = (b - a) * (c - a);
    // vc, va and vb are equally scaled signed areas of the triangles p forms with ab, bc and ca. A
    // value at or below 0 puts p on or outside that edge.
    const float vc = n.Dot((a - p) * (b - p));
    if (vc <= 0.0f && snom >= 0.0f && sdenom >= 0.0f) {
        out = a + (b - a) * (snom / (snom + sdenom));
        setRegion(0);
        return out;
    }
    const float va = n.Dot((b - p) * (c - p));
    if (va <= 0.0f && unom >= 0.0f && udenom >= 0.0f) {
        out = b + (c - b) * (unom / (unom + udenom));
        setRegion(1);
        return out;
    }
    const float vb = n.Dot((c - p) * (a - p));
    if (vb <= 0.0f && tnom >= 0.0f && tdenom >= 0.0f) {
        out = a + (c - a) * (tnom / (tnom + tdenom));
        setRegion(2);
        return out;
    }
    // For a = (0, 0, 0), b = (4, 0, 0), c = (0, 4, 0), p = (1, 1, 5): va = 128, vb = vc = 64, so
    // the weights are 0.5, 0.25, 0.25 and the point is (1, 1, 0).
    const float sum = va + vb + vc;
    const float u = va / sum;
    const float v = vb / sum;
    const float w = 1.0f - u - v;
    out = a * u + b * v + c * w;
    setRegion(-1);
    return out;
}

bool PlaneLineIntersection(const cVector& pp, const cVector& n, const cVector& l0, const cVector& l1, cVector& out) {
    const cVector d = l1 - l0;
    // d is not normalised, so nd grows with the segment's length: with a unit n, a segment 0.0005
    // long is refused even when it runs straight through the plane.
    const float nd = n.Dot(d);
    if (std::fabs(nd) < kPlaneLineMinimumCosine) {
        return false;
    }
    const float t = -n.Dot(l0 - pp) / nd;
    if (t <= 0.0f || t >= 1.0f) {
        return false;
    }
    out = l0 + d * t;
    return true;
}
