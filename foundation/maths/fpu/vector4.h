// Vector4Template: the engine's four-float homogeneous vector, also a row of Matrix44Template.
#pragma once
#include "foundation/maths/fpu/vector3.h"

namespace zt::math::fpu {

// Extends the three-component layout with w and provides the sum and scaling needed to accumulate
// weighted vectors: scale each one with operator*, then add it with operator+=. These operations
// treat w like the other components. The fields are public, and both accessor families return
// references to them.
template <typename T>
class Vector4Template {
public:
    Vector4Template() = default;  // deliberately uninitialised
    constexpr Vector4Template(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}
    // w has no default, so the caller must choose it: by the usual homogeneous convention 1 for a
    // position and 0 for a direction.
    constexpr Vector4Template(const Vector3Template<T>& v, T w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    [[nodiscard]] T& X() { return x; }
    [[nodiscard]] T& Y() { return y; }
    [[nodiscard]] T& Z() { return z; }
    [[nodiscard]] T& W() { return w; }
    [[nodiscard]] const T& X() const { return x; }
    [[nodiscard]] const T& Y() const { return y; }
    [[nodiscard]] const T& Z() const { return z; }
    [[nodiscard]] const T& W() const { return w; }
    [[nodiscard]] T& GetX() { return x; }
    [[nodiscard]] T& GetY() { return y; }
    [[nodiscard]] T& GetZ() { return z; }
    [[nodiscard]] T& GetW() { return w; }
    [[nodiscard]] const T& GetX() const { return x; }
    [[nodiscard]] const T& GetY() const { return y; }
    [[nodiscard]] const T& GetZ() const { return z; }
    [[nodiscard]] const T& GetW() const { return w; }
    void SetX(T v) { x = v; }
    void SetY(T v) { y = v; }
    void SetZ(T v) { z = v; }
    void SetW(T v) { w = v; }
    // Leaves w as it was, so on a default-constructed vector w is still indeterminate afterwards.
    void Set(T x_, T y_, T z_) {
        x = x_;
        y = y_;
        z = z_;
    }
    void Set(T x_, T y_, T z_, T w_) {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
    }

    T x;
    T y;
    T z;
    T w;
};

// Padding or an extra member would stop the build here.
static_assert(sizeof(Vector4Template<float>) == 16);

// w is summed too, so two vectors with w 1 give w 2.
template <typename T>
[[nodiscard]] inline Vector4Template<T> Add(const Vector4Template<T>& a, const Vector4Template<T>& b) {
    return Vector4Template<T>(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
template <typename T>
inline Vector4Template<T>& operator+=(Vector4Template<T>& a, const Vector4Template<T>& b) {
    a = Add(a, b);
    return a;
}
template <typename T>
[[nodiscard]] inline Vector4Template<T> operator*(const Vector4Template<T>& a, T s) {
    return Vector4Template<T>(a.x * s, a.y * s, a.z * s, a.w * s);
}
template <typename T>
[[nodiscard]] inline Vector4Template<T> operator*(T s, const Vector4Template<T>& a) {
    return Vector4Template<T>(s * a.x, s * a.y, s * a.z, s * a.w);
}

}  // namespace zt::math::fpu
