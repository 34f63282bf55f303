#include "physics/collision/line_seg_helpers.h"

#include <cmath>

namespace zt::collision {

namespace {

constexpr float kTwoToMinus128 = 2.938736e-39f;

}  // namespace

float ztc_SumAbs(const Volume::Vector3& v) {
    return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z);
}

std::int32_t ztcPlaneLineSegIntersect(Fraction* frac, float x, float dx, float sign, float offset) {
    const float n = x * sign - offset;
    if (n <= 0.0f) {
        *frac = {0.0f, 1.0f};
        return 1;
    }
    const float e = -dx * sign;
    *frac = {n, e};
    if (e < kTwoToMinus128 || e < kTwoToMinus128 * n) {
        return -1;
    }
    return n < e ? 1 : 0;
}

std::int32_t ztcSphereLineSegIntersect(Fraction* frac, const Volume::Vector3& start, const Volume::Vector3& delta,
                                       const Volume::Vector3& centre, float r) {
    using zt::math::fpu::Cross;
    using zt::math::fpu::Dot;
    const Volume::Vector3 w = centre - start;
    const float rr = r * r;
    if (Dot(w, w) < rr) {
        *frac = {0.0f, 1.0f};
        return 1;
    }
    const float b = Dot(w, delta);
    if (b <= 0.0f) {
        return -1;
    }
    const float a = Dot(delta, delta);
    const Volume::Vector3 c = Cross(w, delta);
    const float d = a * rr - Dot(c, c);
    if (d < 0.0f) {
        return 0;
    }
    const float e = b - a;
    if (e > 0.0f && e * e > d) {
        return 0;
    }
    *frac = {b - std::sqrt(d), a};
    return 1;
}

std::int32_t ztcCylinderLineSegIntersect(Fraction* frac, const Volume::Vector3& start, const Volume::Vector3& delta,
                                         const Volume::Vector3& base, const Volume::Vector3& axis, float axisLenSq,
                                         float r, std::uint32_t exitMode, std::uint32_t noStartTest) {
    using zt::math::fpu::Cross;
    using zt::math::fpu::Dot;
    const Volume::Vector3 w = base - start;
    const Volume::Vector3 wa = Cross(w, axis);
    const float m = Dot(wa, wa);
    const float rr = r * r;
    if (m < axisLenSq * rr && noStartTest == 0) {
        *frac = {0.0f, 1.0f};
        return 1;
    }
    const Volume::Vector3 c = Cross(delta, axis);
    const float b = Dot(wa, c);
    if (exitMode == 0 && b <= 0.0f) {
        return -1;
    }
    const float a = Dot(c, c);
    const float d = b * b - a * m + a * axisLenSq * rr;
    if (d < 0.0f) {
        return 0;
    }
    const float e = b - a;
    if (exitMode == 0) {
        if (e >= 0.0f && e * e >= d) {
            return 0;
        }
        *frac = {b - std::sqrt(d), a};
        return 1;
    }
    if (e >= 0.0f || e * e <= d) {
        return 0;
    }
    *frac = {b + std::sqrt(d), a};
    return 1;
}

LocalSegment::LocalSegment(const Volume& volume, const Volume::Vector3& pt1, const Volume::Vector3& pt2,
                           const Volume::Matrix* tm)
    : frame(tm != nullptr ? zt::math::fpu::Mult(volume.transform, *tm) : volume.transform) {
    const Volume::Matrix inverse = zt::math::fpu::InverseOfMatrixWithOrthonormal3x3(frame);
    p = zt::math::fpu::TransformPoint(pt1, inverse);
    q = zt::math::fpu::TransformPoint(pt2, inverse);
}

void FinishLocalHit(VolumeLineSegIntersectResult& result, const Volume::Matrix& frame, const Volume::Vector3& position,
                    const Volume::Vector3& normal, float fatness) {
    result.normal = zt::math::fpu::TransformVector(normal, frame);
    result.position = zt::math::fpu::TransformPoint(position, frame) - result.normal * fatness;
}

}  // namespace zt::collision
