/*
 * Supplies the rotation, matrix, quad and scalar arithmetic of the front end. Quaternions become
 * matrices for row vectors, the two FEMultMatrix forms combine those and apply them to points, and
 * a quad passes each corner through the point form. Square roots refine an estimate once, and the
 * bisector and arc cosine build on them.
 */
#include "frontend/engine/feng/fe_maths.h"

#include "foundation/maths/estimate.h"
#include "foundation/maths/fast_trig.h"

FEQuaternion operator*(const FEQuaternion& a, const FEQuaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Expects a unit quaternion, as nothing here divides by its length. The layout suits row vectors:
// a quarter turn about z (z = w = 0.7071) gives m12 = 1 and m21 = -1, so (1, 0, 0) becomes (0, 1,
// 0).
FEMatrix4 FEQuaternion::GetMatrix() const {
    FEMatrix4 m;
    m.m11 = 1.0f - 2.0f * (y * y + z * z);
    m.m12 = 2.0f * (x * y + w * z);
    m.m13 = 2.0f * (x * z - w * y);
    m.m21 = 2.0f * (x * y - w * z);
    m.m22 = 1.0f - 2.0f * (x * x + z * z);
    m.m23 = 2.0f * (y * z + w * x);
    m.m31 = 2.0f * (x * z + w * y);
    m.m32 = 2.0f * (y * z - w * x);
    m.m33 = 1.0f - 2.0f * (x * x + y * y);
    return m;
}

void FEMultMatrix(FEMatrix4& out, const FEMatrix4& a, const FEMatrix4& b) {
    // Built in a local, because out may be an input that later elements still read.
    FEMatrix4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += b.At(i, k) * a.At(k, j);
            }
            r.At(i, j) = sum;
        }
    }
    out = r;
}

void FEMultMatrix(FEVector3& out, const FEMatrix4& m, const FEVector3& p) {
    const FEVector3 r{m.m11 * p.x + m.m21 * p.y + m.m31 * p.z + m.m41, m.m12 * p.x + m.m22 * p.y + m.m32 * p.z + m.m42,
                      m.m13 * p.x + m.m23 * p.y + m.m33 * p.z + m.m43};
    out = r;
}

void FEQuad::MultMatrix(const FEMatrix4& m) {
    for (FEVector3& c : corners) {
        FEMultMatrix(c, m, c);
    }
}

float FEQuad::GetMaxX() const {
    float v = corners[0].x;
    for (const FEVector3& c : corners) {
        v = c.x > v ? c.x : v;
    }
    return v;
}
float FEQuad::GetMinX() const {
    float v = corners[0].x;
    for (const FEVector3& c : corners) {
        v = c.x < v ? c.x : v;
    }
    return v;
}
float FEQuad::GetMaxY() const {
    float v = corners[0].y;
    for (const FEVector3& c : corners) {
        v = c.y > v ? c.y : v;
    }
    return v;
}
float FEQuad::GetMinY() const {
    float v = corners[0].y;
    for (const FEVector3& c : corners) {
        v = c.y < v ? c.y : v;
    }
    return v;
}

FEVector3 BisectVector(const FEVector3& a, const FEVector3& b) {
    const FEVector3 s{a.x + b.x, a.y + b.y, a.z + b.z};
    const float lengthSq = s.x * s.x + s.y * s.y + s.z * s.z;
    // Opposed vectors cancel to almost nothing, which cannot be normalised, so +z stands in.
    if (lengthSq < 0.00001f) {
        return {0.0f, 0.0f, 1.0f};
    }
    const float inv = FEngInvSqrt(lengthSq);
    return {s.x * inv, s.y * inv, s.z * inv};
}

float FEngSqrt(const float x) {
    if (x == 0.0f) {
        return 0.0f;
    }
    const float y = Estimate::ReciprocalSqrt(x);
    // x * y errs upwards where 1 / y errs downwards, so their mean cancels most of the error: for
    // x = 4 and y = 0.51, 2.04 and 1.9608 average to 2.0004.
    return 0.5f * (x * y + 1.0f / y);
}

float FEngInvSqrt(const float x) {
    return 1.0f / FEngSqrt(x);
}

float FEngSin(const float x) {
    // Uses sin x = cos(x - π/2) and folds the angle for the series. For x = 3π/2, t is π; the
    // second fold makes it 0 and sets negate, giving -1.
    float t = x - qtrig::kHalfPi;
    const auto n = static_cast<std::int32_t>(t * qtrig::kInvTwoPi);
    t = t - static_cast<float>(n) * qtrig::kTwoPi;
    t = (qtrig::kTwoPi - t < t) ? qtrig::kTwoPi - t : t;
    bool negate = false;
    if (t > qtrig::kPi - t) {
        t = qtrig::kPi - t;
        negate = true;
    }
    const float s = t * t;
    float power = s;
    float result = 1.0f;
    for (const float c : gQtrigCosMults) {
        result += c * power;
        power *= s;
    }
    return negate ? -result : result;
}

namespace {
[[nodiscard]] float AtanRational(const float z) {
    const float z2 = z * z;
    return z * (1.0f + 0.43157974f * z2) / (1.0f + 0.76443946f * z2 + 0.05831938f * z2 * z2);
}
}  // namespace

float FEngACos(const float x) {
    if (x == 0.0f) {
        return qtrig::kHalfPi;
    }
    const float ax = FEngAbs(x);
    const float root = (ax >= 1.0f) ? 0.0f : FEngSqrt(1.0f - x * x);
    const float z = root / ax;
    // Ratios above 1 go through atan z = π/2 - atan(1/z), which keeps the rational form within |z|
    // <= 1. For x = 0.5, z is 1.732 and the result 1.0472; for -0.5 it is 2.0944.
    const float atan = (FEngAbs(z) <= 1.0f) ? AtanRational(z) : qtrig::kHalfPi - AtanRational(1.0f / z);
    return (x > 0.0f) ? atan : qtrig::kPi - atan;
}
