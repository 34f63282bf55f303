/*
 * Turns quaternions into rotation matrices and back, and reads an axis and angle out of a matrix.
 * The frame versions only attach or drop a position; the rotation work sits in
 * Matrix33FromQuaternion and QuaternionFromMatrix33. QueryRotate hands over to
 * QueryRotateDegenerateUnitAxis when its difference vector vanishes at a half turn. Inputs are not
 * normalised, so quaternions must be unit and matrices orthonormal.
 */
#include "foundation/maths/fpu/rotation.h"

#include <bit>
#include <cmath>

#include "foundation/maths/fpu/scalar.h"

namespace zt::math::fpu {

namespace {

// Below this |v| a rotation with a non-positive cosine counts as a half turn.
constexpr float kQueryRotateHalfTurnSine = std::bit_cast<float>(0x00200000u);  // 2^-128

}  // namespace

template <typename T>
Matrix33Template<T> Matrix33FromQuaternion(const QuaternionTemplate<T>& q) {
    const T x = q.x, y = q.y, z = q.z, w = q.w;
    // Each term is a product of two components of q, so q and -q give the same matrix.
    return Matrix33Template<T>(T(1) - T(2) * (y * y + z * z), T(2) * (x * y + w * z), T(2) * (x * z - w * y),
                               T(2) * (x * y - w * z), T(1) - T(2) * (x * x + z * z), T(2) * (y * z + w * x),
                               T(2) * (x * z + w * y), T(2) * (y * z - w * x), T(1) - T(2) * (x * x + y * y));
}

template <typename T>
Matrix44AffineTemplate<T> Matrix44AffineFromQuaternionTranslation(const QuaternionTemplate<T>& q,
                                                                  const Vector3Template<T>& t) {
    const Matrix33Template<T> r = Matrix33FromQuaternion(q);
    // t becomes the position unrotated: a point is turned first, then moved.
    return Matrix44AffineTemplate<T>(r.xAxis, r.yAxis, r.zAxis, t);
}

template <typename T>
Matrix44AffineTemplate<T> Matrix44AffineFromQuatPos(const QuatPosTemplate<T>& qp) {
    return Matrix44AffineFromQuaternionTranslation(qp.quat, qp.pos);
}

template <typename T>
QuaternionTemplate<T> QuaternionFromMatrix33(const Matrix33Template<T>& m, T tolerance) {
    const T m00 = m.xAxis.x, m01 = m.xAxis.y, m02 = m.xAxis.z;
    const T m10 = m.yAxis.x, m11 = m.yAxis.y, m12 = m.yAxis.z;
    const T m20 = m.zAxis.x, m21 = m.zAxis.y, m22 = m.zAxis.z;
    const T trace = m00 + m11 + m22;
    QuaternionTemplate<T> q;
    // For a unit quaternion 1 + trace is 4w^2, so s = 2w and k = 1/(4w); m12 - m21 is 4wx, which k
    // turns into x. The other branches do the same from the largest of x, y, z. With tolerance 0,
    // s is then at least about 1 for a rotation matrix, so the division is well scaled.
    if (trace > tolerance) {
        const T s = Sqrt(T(1) + trace);
        const T k = T(0.5) / s;
        q.x = (m12 - m21) * k;
        q.y = (m20 - m02) * k;
        q.z = (m01 - m10) * k;
        q.w = T(0.5) * s;
    } else if (m00 > m11 && m00 > m22) {
        const T s = Sqrt(T(1) + m00 - (m11 + m22));
        const T k = T(0.5) / s;
        q.x = T(0.5) * s;
        q.y = (m10 + m01) * k;
        q.z = (m02 + m20) * k;
        q.w = (m12 - m21) * k;
    } else if (m11 > m22) {
        const T s = Sqrt(T(1) + m11 - (m22 + m00));
        const T k = T(0.5) / s;
        q.y = T(0.5) * s;
        q.x = (m10 + m01) * k;
        q.z = (m21 + m12) * k;
        q.w = (m20 - m02) * k;
    } else {
        const T s = Sqrt(T(1) + m22 - (m00 + m11));
        const T k = T(0.5) / s;
        q.z = T(0.5) * s;
        q.x = (m20 + m02) * k;
        q.y = (m21 + m12) * k;
        q.w = (m01 - m10) * k;
    }
    return q;
}

template <typename T>
QuaternionTemplate<T> QuaternionFromMatrix44Affine(const Matrix44AffineTemplate<T>& m, T tolerance) {
    // Only the axes are copied; the position plays no part in the rotation.
    const Matrix33Template<T> r(m.xAxis, m.yAxis, m.zAxis);
    return QuaternionFromMatrix33(r, tolerance);
}

template <typename T>
QuatPosTemplate<T> QuatPosFromMatrix44Affine(const Matrix44AffineTemplate<T>& m) {
    return QuatPosTemplate<T>(QuaternionFromMatrix44Affine(m, T(0)), m.wAxis);
}

template <typename T>
Vector3Template<T> QueryRotateDegenerateUnitAxis(const Matrix33Template<T>& m) {
    const T m00 = m.xAxis.x, m01 = m.xAxis.y, m02 = m.xAxis.z;
    const T m10 = m.yAxis.x, m11 = m.yAxis.y, m12 = m.yAxis.z;
    const T m20 = m.zAxis.x, m21 = m.zAxis.y, m22 = m.zAxis.z;
    Vector3Template<T> v;
    if (m00 > m11 && m00 > m22) {
        const T d = T(1) + m00;
        v.Set(d * d, m01 + m10, m02 + m20);
    } else if (m00 > m11 || !(m11 > m22)) {
        const T d = T(1) + m22;
        v.Set(m02 + m20, m12 + m21, d * d);
    } else {
        const T d = T(1) + m11;
        v.Set(m01 + m10, d * d, m12 + m21);
    }
    return v * InvSqrt(MagnitudeSquared(v));
}

template <typename T>
void QueryRotate(const Matrix33Template<T>& m, Vector3Template<T>& axis, T& angle) {
    // v is 2 sin(angle) times the axis and c is 2 cos(angle); the shared factor cancels in atan2.
    // A quarter turn about Z gives v = (0, 0, 2), c = 0 and angle pi/2. As s is never negative,
    // the angle stays within 0 to pi.
    const Vector3Template<T> v(m.yAxis.z - m.zAxis.y, m.zAxis.x - m.xAxis.z, m.xAxis.y - m.yAxis.x);
    const T c = m.xAxis.x + m.yAxis.y + m.zAxis.z - T(1);
    const T s = Sqrt(Dot(v, v));
    if (s > T(0)) {
        axis = v / s;
    } else {
        // With no rotation the axis is the zero vector, so callers cannot count on unit length
        // when the angle is 0.
        axis.Set(T(0), T(0), T(0));
    }
    angle = static_cast<T>(std::atan2(static_cast<double>(s), static_cast<double>(c)));
    // s also vanishes for the identity, where c is 2; the sign of c tells a half turn, c = -2,
    // apart from it. This must follow the division above, whose axis it replaces.
    if (s <= kQueryRotateHalfTurnSine && c <= T(0)) {
        axis = QueryRotateDegenerateUnitAxis(m);
    }
}

// The template bodies live in this source, so these instantiations supply what the header's extern
// declarations promise; another T needs its own set in both places.
template Matrix33Template<float> Matrix33FromQuaternion(const QuaternionTemplate<float>&);
template Matrix44AffineTemplate<float> Matrix44AffineFromQuaternionTranslation(const QuaternionTemplate<float>&,
                                                                               const Vector3Template<float>&);
template Matrix44AffineTemplate<float> Matrix44AffineFromQuatPos(const QuatPosTemplate<float>&);
template QuaternionTemplate<float> QuaternionFromMatrix33(const Matrix33Template<float>&, float);
template QuaternionTemplate<float> QuaternionFromMatrix44Affine(const Matrix44AffineTemplate<float>&, float);
template QuatPosTemplate<float> QuatPosFromMatrix44Affine(const Matrix44AffineTemplate<float>&);
template void QueryRotate(const Matrix33Template<float>&, Vector3Template<float>&, float&);
template Vector3Template<float> QueryRotateDegenerateUnitAxis(const Matrix33Template<float>&);

}  // namespace zt::math::fpu
