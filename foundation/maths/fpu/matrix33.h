// Matrix33Template: the engine's rotation or linear part, rows xAxis, yAxis, zAxis; row vectors.
#pragma once
#include "foundation/maths/fpu/vector3.h"

namespace zt::math::fpu {

template <typename T>
class Matrix33Template {
public:
    Matrix33Template() = default;  // deliberately uninitialised
    constexpr Matrix33Template(const Vector3Template<T>& x, const Vector3Template<T>& y, const Vector3Template<T>& z)
        : xAxis(x), yAxis(y), zAxis(z) {}
    constexpr Matrix33Template(T m00, T m01, T m02, T m10, T m11, T m12, T m20, T m21, T m22)
        : xAxis(m00, m01, m02), yAxis(m10, m11, m12), zAxis(m20, m21, m22) {}

    void Set(T m00, T m01, T m02, T m10, T m11, T m12, T m20, T m21, T m22) {
        xAxis.Set(m00, m01, m02);
        yAxis.Set(m10, m11, m12);
        zAxis.Set(m20, m21, m22);
    }

    Vector3Template<T> xAxis;
    Vector3Template<T> yAxis;
    Vector3Template<T> zAxis;
};

// v.x xAxis + v.y yAxis + v.z zAxis.
template <typename T>
[[nodiscard]] inline Vector3Template<T> Mult(const Vector3Template<T>& v, const Matrix33Template<T>& m) {
    return m.xAxis * v.x + m.yAxis * v.y + m.zAxis * v.z;
}
// a.b: applies a first.
template <typename T>
[[nodiscard]] inline Matrix33Template<T> Mult(const Matrix33Template<T>& a, const Matrix33Template<T>& b) {
    return Matrix33Template<T>(Mult(a.xAxis, b), Mult(a.yAxis, b), Mult(a.zAxis, b));
}
template <typename T>
[[nodiscard]] inline Matrix33Template<T> Transpose(const Matrix33Template<T>& m) {
    return Matrix33Template<T>(m.xAxis.x, m.yAxis.x, m.zAxis.x, m.xAxis.y, m.yAxis.y, m.zAxis.y, m.xAxis.z,
                               m.yAxis.z, m.zAxis.z);
}
// For an orthonormal matrix the inverse is the transpose.
template <typename T>
[[nodiscard]] inline Matrix33Template<T> InverseOrthonormal(const Matrix33Template<T>& m) {
    return Transpose(m);
}

}  // namespace zt::math::fpu
