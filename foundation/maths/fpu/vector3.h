// Vector3Template: the engine's packed three-float point or direction (12 bytes, the serialized form too).
#pragma once
#include <cmath>

#include "foundation/maths/fpu/scalar.h"

namespace zt::math::fpu {

// Stores three components side by side and gives them value arithmetic through free function
// templates. The compound operators call the plain ones and assign the result back, so a vector
// may be combined with itself. Lengths, Min, Max, Abs and Floor pass through the float functions
// of scalar.h, so with another T they are computed in float. A scalar operand must have exactly
// type T, which is deduced from both arguments: a float vector times 2.0 does not compile.
template <typename T>
class Vector3Template {
public:
    // A plain declaration leaves the components indeterminate, while empty braces zero them,
    // because the defaulted constructor is not user-provided.
    Vector3Template() = default;  // deliberately uninitialised
    constexpr Vector3Template(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    [[nodiscard]] T& X() { return x; }
    [[nodiscard]] T& Y() { return y; }
    [[nodiscard]] T& Z() { return z; }
    [[nodiscard]] const T& X() const { return x; }
    [[nodiscard]] const T& Y() const { return y; }
    [[nodiscard]] const T& Z() const { return z; }
    [[nodiscard]] T& GetX() { return x; }
    [[nodiscard]] T& GetY() { return y; }
    [[nodiscard]] T& GetZ() { return z; }
    [[nodiscard]] const T& GetX() const { return x; }
    [[nodiscard]] const T& GetY() const { return y; }
    [[nodiscard]] const T& GetZ() const { return z; }
    void SetX(T v) { x = v; }
    void SetY(T v) { y = v; }
    void SetZ(T v) { z = v; }
    void Set(T x_, T y_, T z_) {
        x = x_;
        y = y_;
        z = z_;
    }

    T x;
    T y;
    T z;
};

static_assert(sizeof(Vector3Template<float>) == 12);

template <typename T>
[[nodiscard]] inline Vector3Template<T> operator+(const Vector3Template<T>& a, const Vector3Template<T>& b) {
    return Vector3Template<T>(a.x + b.x, a.y + b.y, a.z + b.z);
}
template <typename T>
[[nodiscard]] inline Vector3Template<T> operator-(const Vector3Template<T>& a, const Vector3Template<T>& b) {
    return Vector3Template<T>(a.x - b.x, a.y - b.y, a.z - b.z);
}
template <typename T>
[[nodiscard]] inline Vector3Template<T> operator+(const Vector3Template<T>& a, T s) {
    return Vector3Template<T>(a.x + s, a.y + s, a.z + s);
}
template <typename T>
[[nodiscard]] inline Vector3Template<T> operator-(const Vector3Template<T>& a, T s) {
    return Vector3Template<T>(a.x - s, a.y - s, a.z - s);
}
template <typename T>
[[nodiscard]] inline Vector3Template<T> operator-(const Vector3Template<T>& a) {
    return Vector3Template<T>(-a.x, -a.y, -a.z);
}
template <typename T>
[[nodiscard]] inline Vector3Template<T> operator*(const Vector3Template<T>& a, T s) {
    return Vector3Template<T>(a.x * s, a.y * s, a.z * s);
}
template <typename T>
[[nodiscard]] inline Vector3Template<T> operator*(T s, const Vector3Template<T>& a) {
    return Vector3Template<T>(s * a.x, s * a.y, s * a.z);
}
// Per-component product.
template <typename T>
[[nodiscard]] inline Vector3Template<T> operator*(const Vector3Template<T>& a, const Vector3Template<T>& b) {
    return Vector3Template<T>(a.x * b.x, a.y * b.y, a.z * b.z);
}
template <typename T>
[[nodiscard]] inline Vector3Template<T> Mult(const Vector3Template<T>& a, const Vector3Template<T>& b) {
    return a * b;
}
// One division for the reciprocal, then three multiplications.
template <typename T>
[[nodiscard]] inline Vector3Template<T> operator/(const Vector3Template<T>& a, T s) {
    // The reciprocal is rounded before the products, so a quotient can differ from true division
    // in the last bit. With s zero, a zero component becomes NaN and a nonzero one infinite.
    return a * (T(1) / s);
}
template <typename T>
inline Vector3Template<T>& operator/=(Vector3Template<T>& a, T s) {
    a = a / s;
    return a;
}
template <typename T>
inline Vector3Template<T>& operator+=(Vector3Template<T>& a, const Vector3Template<T>& b) {
    a = a + b;
    return a;
}
template <typename T>
inline Vector3Template<T>& operator-=(Vector3Template<T>& a, const Vector3Template<T>& b) {
    a = a - b;
    return a;
}
template <typename T>
inline Vector3Template<T>& operator+=(Vector3Template<T>& a, T s) {
    a = a + s;
    return a;
}
template <typename T>
inline Vector3Template<T>& operator-=(Vector3Template<T>& a, T s) {
    a = a - s;
    return a;
}
template <typename T>
inline Vector3Template<T>& operator*=(Vector3Template<T>& a, T s) {
    a = a * s;
    return a;
}

template <typename T>
[[nodiscard]] inline T Dot(const Vector3Template<T>& a, const Vector3Template<T>& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Right-handed product: X cross Y gives Z, and swapping the operands flips the sign.
template <typename T>
[[nodiscard]] inline Vector3Template<T> Cross(const Vector3Template<T>& a, const Vector3Template<T>& b) {
    return Vector3Template<T>(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// out may be a or b.
template <typename T>
inline void Cross(const Vector3Template<T>& a, const Vector3Template<T>& b, Vector3Template<T>& out) {
    out = Cross(a, b);
}
template <typename T>
[[nodiscard]] inline T MagnitudeSquared(const Vector3Template<T>& v) {
    return Dot(v, v);
}
// The scalar Sqrt returns 0 unless its argument is above 0, so a zero vector gives 0, and so does
// one with a NaN component.
template <typename T>
[[nodiscard]] inline T Magnitude(const Vector3Template<T>& v) {
    return Sqrt(MagnitudeSquared(v));
}
// A zero vector is not guarded and gives non-finite components.
template <typename T>
[[nodiscard]] inline Vector3Template<T> Normalize(const Vector3Template<T>& v) {
    // For a zero vector Sqrt returns 0, the division gives infinity, and 0 times infinity is NaN.
    return v * (T(1) / Sqrt(MagnitudeSquared(v)));
}
// Twice-refined reciprocal-square-root estimate; a zero vector gives non-finite components.
template <typename T>
[[nodiscard]] inline Vector3Template<T> NormalizeFast(const Vector3Template<T>& v) {
    // Saves the division that Normalize performs; both start from the same refined estimate.
    return v * InvSqrt(MagnitudeSquared(v));
}

// Works on each axis separately, so the result can mix both inputs: (1, 5, 0) and (2, 3, 0) give
// (1, 3, 0). A NaN on either side selects a's component.
template <typename T>
[[nodiscard]] inline Vector3Template<T> Min(const Vector3Template<T>& a, const Vector3Template<T>& b) {
    return Vector3Template<T>(Min(a.x, b.x), Min(a.y, b.y), Min(a.z, b.z));
}
// A NaN on either side selects b's component here, the opposite of Min.
template <typename T>
[[nodiscard]] inline Vector3Template<T> Max(const Vector3Template<T>& a, const Vector3Template<T>& b) {
    return Vector3Template<T>(Max(a.x, b.x), Max(a.y, b.y), Max(a.z, b.z));
}
template <typename T>
[[nodiscard]] inline Vector3Template<T> Abs(const Vector3Template<T>& v) {
    return Vector3Template<T>(Abs(v.x), Abs(v.y), Abs(v.z));
}
// A zero component gives an infinity carrying the sign of that zero.
template <typename T>
[[nodiscard]] inline Vector3Template<T> Reciprocal(const Vector3Template<T>& v) {
    return Vector3Template<T>(T(1) / v.x, T(1) / v.y, T(1) / v.z);
}
template <typename T>
[[nodiscard]] inline Vector3Template<T> Floor(const Vector3Template<T>& v) {
    // Rounds towards negative infinity, not towards zero: (1.5, -0.25, 2) gives (1, -1, 2).
    return Vector3Template<T>(Floor(v.x), Floor(v.y), Floor(v.z));
}
// Rejects NaN only; infinite components still count as valid.
template <typename T>
[[nodiscard]] inline bool IsValid(const Vector3Template<T>& v) {
    return !std::isnan(v.x) && !std::isnan(v.y) && !std::isnan(v.z);
}
// Compares axis by axis, so the accepted region is a box around b with its faces included. A NaN,
// or the same infinity on both sides, fails.
template <typename T>
[[nodiscard]] inline bool IsSimilar(const Vector3Template<T>& a, const Vector3Template<T>& b, T tolerance) {
    return Abs(a.x - b.x) <= tolerance && Abs(a.y - b.y) <= tolerance && Abs(a.z - b.z) <= tolerance;
}

}  // namespace zt::math::fpu
