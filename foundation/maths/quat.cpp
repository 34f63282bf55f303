/*
 * Creates, multiplies, converts and blends rotations held as (x, y, z) plus the scalar w.
 * FromMatrix undoes ToMatrix up to the sign of the quaternion, and either sign stands for the same
 * rotation. The conversions and Apply assume unit length, which Build establishes and Mul keeps
 * apart from rounding.
 */
#include "foundation/maths/quat.h"

#include <bit>

#include "foundation/maths/fast_trig.h"

namespace {

// Above this |a.b| Slerp blends linearly.
constexpr float kQuatSlerpLinearDot = std::bit_cast<float>(0x3F7FFFEFu);  // 0.9999989867

}  // namespace

void cQuat::Build(const cVector& axis, float a) {
    const float h = 0.5f * a;
    w = qcosf(h);
    const float s = qsinf(h);
    const float l = qsqrtf(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // The axis may have any length; a zero axis gives factor 0 and so no rotation. For axis (0, 0,
    // 2) and a = pi, s is 1 and factor 0.5, giving z = 1.
    const float factor = (l != 0.0f) ? s / l : 0.0f;
    x = axis.x * factor;
    y = axis.y * factor;
    z = axis.z * factor;
    const float n = qsqrtf(x * x + y * y + z * z + w * w);
    if (n != 0.0f) {
        x /= n;
        y /= n;
        z /= n;
        w /= n;
    }
}

// a and b are copies, so this may be either of them. For unit inputs, ToMatrix of the result
// equals ToMatrix(a) . ToMatrix(b), so a acts first on a row vector.
void cQuat::Mul(cQuat a, cQuat b) {
    x = a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y);
    y = a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z);
    z = a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x);
    w = a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z);
}

void cQuat::ToMatrix(cMatrix& m) const {
    const float x2 = x + x;
    const float y2 = y + y;
    const float z2 = z + z;
    const float xx = x2 * x;
    const float yy = y2 * y;
    const float zz = z2 * z;
    const float xy = x2 * y;
    const float xz = x2 * z;
    const float yz = y2 * z;
    const float xw = x2 * w;
    const float yw = y2 * w;
    const float zw = z2 * w;
    m.xa = cVector(1.0f - (yy + zz), xy - zw, xz + yw, 0.0f);
    m.ya = cVector(xy + zw, 1.0f - (xx + zz), yz - xw, 0.0f);
    m.za = cVector(xz - yw, yz + xw, 1.0f - (xx + yy), 0.0f);
    m.wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
}

void cQuat::FromMatrix(const cMatrix& m) {
    const float m00 = m.xa.x, m01 = m.xa.y, m02 = m.xa.z;
    const float m10 = m.ya.x, m11 = m.ya.y, m12 = m.ya.z;
    const float m20 = m.za.x, m21 = m.za.y, m22 = m.za.z;
    // For a rotation these are 4x^2, 4y^2, 4z^2 and 4w^2. They sum to 4, so the largest is at
    // least 1 and the divisor s at least 2. A half turn about Z gives cz = 4, the others 0, and z
    // = 1.
    const float cx = 1.0f + m00 - m11 - m22;
    const float cy = 1.0f - m00 + m11 - m22;
    const float cz = 1.0f - m00 - m11 + m22;
    const float cw = 1.0f + m00 + m11 + m22;
    float biggest = cx;
    if (cy > biggest) {
        biggest = cy;
    }
    if (cz > biggest) {
        biggest = cz;
    }
    if (cw > biggest) {
        biggest = cw;
    }
    // On a tie W wins over X, X over Y, Y over Z.
    if (cw == biggest) {
        const float s = qsqrtf(4.0f * cw);
        w = 0.25f * s;
        x = (m21 - m12) / s;
        y = (m02 - m20) / s;
        z = (m10 - m01) / s;
    } else if (cx == biggest) {
        const float s = qsqrtf(4.0f * cx);
        x = 0.25f * s;
        y = (m01 + m10) / s;
        z = (m02 + m20) / s;
        w = (m21 - m12) / s;
    } else if (cy == biggest) {
        const float s = qsqrtf(4.0f * cy);
        y = 0.25f * s;
        x = (m10 + m01) / s;
        z = (m21 + m12) / s;
        w = (m02 - m20) / s;
    } else {
        const float s = qsqrtf(4.0f * cz);
        z = 0.25f * s;
        x = (m20 + m02) / s;
        y = (m12 + m21) / s;
        w = (m10 - m01) / s;
    }
}

cVector cQuat::Apply(const cVector& v) const {
    const cVector axis(x, y, z);
    // Turns v in the opposite sense to ToMatrix followed by cMatrix::Apply: for a quarter turn
    // built about Z, X goes to Y here and to -Y there.
    const cVector t = v * w + axis * v;
    const cVector r = axis * axis.Dot(v) + t * w - t * axis;
    return r;
}

void cQuat::Slerp(const cQuat& a, const cQuat& b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation, so a negative dot product flips b's weight to take the
    // shorter arc.
    const bool negate = d < 0.0f;
    if (negate) {
        d = -d;
    }
    float ka = 1.0f - t;
    float kb = t;
    // Near d = 1 the sine of theta approaches 0 and cannot be divided by, so the linear weights
    // stay. At d = 0 and t = 0.5 both weights are sin(pi/4), about 0.707.
    if (!(d > kQuatSlerpLinearDot)) {
        const float theta = qacosf(d);
        const float inverse = 1.0f / qsinf(theta);
        ka = qsinf(theta * (1.0f - t)) * inverse;
        kb = qsinf(theta * t) * inverse;
    }
    if (negate) {
        kb = -kb;
    }
    // Each line reads only its own component of a and b, so this may be either of them.
    x = ka * a.x + kb * b.x;
    y = ka * a.y + kb * b.y;
    z = ka * a.z + kb * b.z;
    w = ka * a.w + kb * b.w;
}
