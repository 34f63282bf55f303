/*
 * Combines, converts and interpolates quaternions held in caller-owned float arrays; no state is
 * kept between calls. Quat_Invert divides by the squared norm, but the rotation, matrix and Euler
 * extraction functions use q as given, so the caller must pass unit length.
 * Quat_ExtractEulerAngles undoes the RPY builder, not the PYR one. Array inputs are read in full
 * before the first store, so an output may overlap an input.
 */
#include "foundation/maths/float_quat.h"

#include <cmath>

namespace {

float QuatArraySin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
float QuatArrayCos(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
float QuatArrayAtan2(float y, float x) {
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

// Half-angle sine and cosine of the Euler builders.
struct QuatArrayHalfAngle {
    // A full turn gives s near 0 and c = -1: the negated identity, which is the same rotation.
    explicit QuatArrayHalfAngle(float angle) : s(QuatArraySin(0.5f * angle)), c(QuatArrayCos(0.5f * angle)) {}
    float s;
    float c;
};

}  // namespace

void Quat_Multiply(const float* Q1, const float* Q2, float* Q) {
    const float x = (Q1[1] * Q2[2] - Q1[2] * Q2[1]) + Q2[3] * Q1[0] + Q1[3] * Q2[0];
    const float y = (Q1[2] * Q2[0] - Q1[0] * Q2[2]) + Q2[3] * Q1[1] + Q1[3] * Q2[1];
    const float z = (Q1[0] * Q2[1] - Q1[1] * Q2[0]) + Q2[3] * Q1[2] + Q1[3] * Q2[2];
    const float w = Q1[3] * Q2[3] - (Q1[0] * Q2[0] + Q1[1] * Q2[1] + Q1[2] * Q2[2]);
    Q[0] = x;
    Q[1] = y;
    Q[2] = z;
    Q[3] = w;
}

void Quat_Slerp(float t, const float* Q1, const float* Q2, float* dest) {
    float cosine = Q1[0] * Q2[0] + Q1[1] * Q2[1] + Q1[2] * Q2[2] + Q1[3] * Q2[3];
    float sign = 1.0f;
    // Q2 and -Q2 are the same rotation, so a negative cosine flips Q2's weight to take the shorter
    // arc; at t = 1 the result is then -Q2.
    if (cosine < 0.0f) {
        cosine = -cosine;
        sign = -1.0f;
    }
    float scale0 = 1.0f - t;
    float scale1 = t;
    // The sine weights divide by sin(omega), which nears 0 as the inputs meet; past this test
    // omega is at least about 0.14. At cosine 0 and t = 0.5 both weights are 0.7071.
    if (1.0f - cosine > 0.01f) {
        const float omega = static_cast<float>(std::acos(static_cast<double>(cosine)));
        const float inverse = 1.0f / QuatArraySin(omega);
        scale0 = QuatArraySin((1.0f - t) * omega) * inverse;
        scale1 = QuatArraySin(t * omega) * inverse;
    }
    scale1 = scale1 * sign;
    float out[4];
    for (int i = 0; i < 4; ++i) {
        out[i] = scale0 * Q1[i] + scale1 * Q2[i];
    }
    for (int i = 0; i < 4; ++i) {
        dest[i] = out[i];
    }
}

void Quat_Invert(const float* q, float* out) {
    // n must not be 0. For (0, 0, 0, 2) n is 4 and w becomes 0.5.
    const float n = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    const float x = -q[0] / n;
    const float y = -q[1] / n;
    const float z = -q[2] / n;
    const float w = q[3] / n;
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

void Quat_RotateVector4(const float* q, const float* v, float* out) {
    const float pure[4] = {v[0], v[1], v[2], 0.0f};
    const float conjugate[4] = {-q[0], -q[1], -q[2], q[3]};
    const float w = v[3];
    float t[4];
    Quat_Multiply(q, pure, t);
    // t is both input and output, which Quat_Multiply allows. The conjugate equals the inverse
    // only for unit q: a q of length 2 scales the vector by 4.
    Quat_Multiply(t, conjugate, t);
    out[0] = t[0];
    out[1] = t[1];
    out[2] = t[2];
    out[3] = w;
}

void Quat_ToMatrix34(const float* q, float* m) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float xx = x * x, yy = y * y, zz = z * z;
    const float xy = x * y, zw = z * w, xz = x * z, xw = x * w, yz = y * z, yw = y * w;
    // Row i is the image of axis i: a quarter turn about Z has zz = zw = 0.5, so row 0 is (0, 1,
    // 0).
    const float rows[12] = {1.0f - 2.0f * (yy + zz), 2.0f * (xy + zw),        2.0f * (xz - yw),        0.0f,
                            2.0f * (xy - zw),        1.0f - 2.0f * (xx + zz), 2.0f * (yz + xw),        0.0f,
                            2.0f * (xz + yw),        2.0f * (yz - xw),        1.0f - 2.0f * (xx + yy), 0.0f};
    for (int i = 0; i < 12; ++i) {
        m[i] = rows[i];
    }
}

void Quat_BuildFromEulerAnglesPYR(float yaw, float pitch, float roll, float* Q) {
    const QuatArrayHalfAngle a(yaw);
    const QuatArrayHalfAngle b(pitch);
    const QuatArrayHalfAngle c(roll);
    Q[0] = a.c * b.s * c.c - a.s * b.c * c.s;
    Q[1] = a.c * b.s * c.s + a.s * b.c * c.c;
    Q[2] = a.c * b.c * c.s - a.s * b.s * c.c;
    Q[3] = a.c * b.c * c.c + a.s * b.s * c.s;
}

void Quat_BuildFromEulerAnglesRPY(float yaw, float pitch, float roll, float* Q) {
    const QuatArrayHalfAngle a(yaw);
    const QuatArrayHalfAngle b(pitch);
    const QuatArrayHalfAngle c(roll);
    // Only the c.s products of x and y differ in sign from the PYR builder: yaw = roll = 90
    // degrees with pitch 0 gives x = 0.5 here, -0.5 there.
    Q[0] = a.c * b.s * c.c + a.s * b.c * c.s;
    Q[1] = a.s * b.c * c.c - a.c * b.s * c.s;
    Q[2] = a.c * b.c * c.s - a.s * b.s * c.c;
    Q[3] = a.c * b.c * c.c + a.s * b.s * c.s;
}

void Quat_ExtractEulerAngles(const float* q, float* fYaw_p, float* fPitch_p, float* fRoll_p) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float yaw = QuatArrayAtan2(2.0f * (x * z + y * w), 1.0f - 2.0f * (x * x + y * y));
    // s is minus the sine of pitch. Rounding can push it just past 1, where asin returns NaN,
    // hence the clamp. At a pitch of 90 degrees both atan2 pairs shrink towards 0, so yaw and roll
    // cannot be told apart.
    float s = 2.0f * (y * z - x * w);
    if (s > 1.0f) {
        s = 1.0f;
    } else if (s < -1.0f) {
        s = -1.0f;
    }
    const float pitch = -static_cast<float>(std::asin(static_cast<double>(s)));
    const float roll = QuatArrayAtan2(2.0f * (x * y + z * w), 1.0f - 2.0f * (x * x + z * z));
    *fYaw_p = yaw;
    *fPitch_p = pitch;
    *fRoll_p = roll;
}
