// Matrix44Template: the engine's full 4x4 matrix of four Vector4Template rows; row vectors.
#pragma once
#include "foundation/maths/fpu/vector3.h"
#include "foundation/maths/fpu/vector4.h"

namespace zt::math::fpu {

// Holds all sixteen elements, so unlike the affine frame it can carry a fourth column other than
// (0, 0, 0, 1), such as a projection's.
template <typename T>
class Matrix44Template {
public:
    Matrix44Template() = default;  // deliberately uninitialised
    constexpr Matrix44Template(const Vector4Template<T>& x, const Vector4Template<T>& y, const Vector4Template<T>& z,
                               const Vector4Template<T>& w)
        : xAxis(x), yAxis(y), zAxis(z), wAxis(w) {}
    // Arguments run row by row, so a translation goes in m30, m31, m32.
    constexpr Matrix44Template(T m00, T m01, T m02, T m03, T m10, T m11, T m12, T m13, T m20, T m21, T m22, T m23,
                               T m30, T m31, T m32, T m33)
        : xAxis(m00, m01, m02, m03), yAxis(m10, m11, m12, m13), zAxis(m20, m21, m22, m23), wAxis(m30, m31, m32, m33) {}

    Vector4Template<T> xAxis;
    Vector4Template<T> yAxis;
    Vector4Template<T> zAxis;
    Vector4Template<T> wAxis;
};

// v.m, four components.
template <typename T>
[[nodiscard]] inline Vector4Template<T> Mult(const Vector4Template<T>& v, const Matrix44Template<T>& m) {
    // Each component is v dotted with one column. A v of (0, 0, 0, 1) returns wAxis, and v.w = 0
    // leaves wAxis out.
    return Vector4Template<T>(v.x * m.xAxis.x + v.y * m.yAxis.x + v.z * m.zAxis.x + v.w * m.wAxis.x,
                              v.x * m.xAxis.y + v.y * m.yAxis.y + v.z * m.zAxis.y + v.w * m.wAxis.y,
                              v.x * m.xAxis.z + v.y * m.yAxis.z + v.z * m.zAxis.z + v.w * m.wAxis.z,
                              v.x * m.xAxis.w + v.y * m.yAxis.w + v.z * m.zAxis.w + v.w * m.wAxis.w);
}
template <typename T>
[[nodiscard]] inline Matrix44Template<T> Mult(const Matrix44Template<T>& a, const Matrix44Template<T>& b) {
    // Each row of a is carried through b, so v.(a.b) = (v.a).b and a is applied first.
    return Matrix44Template<T>(Mult(a.xAxis, b), Mult(a.yAxis, b), Mult(a.zAxis, b), Mult(a.wAxis, b));
}
// p.x row0 + p.y row1 + p.z row2 + row3 in x, y, z; the fourth column is ignored (no division by w).
template <typename T>
[[nodiscard]] inline Vector3Template<T> TransformPoint(const Vector3Template<T>& p, const Matrix44Template<T>& m) {
    // Equals the four-component Mult with w = 1 and the resulting w dropped; a matrix that needs
    // the division by w must go through that Mult. With identity rows and wAxis (10, 0, 0, 1), the
    // point (1, 2, 3) becomes (11, 2, 3).
    return Vector3Template<T>(p.x * m.xAxis.x + p.y * m.yAxis.x + p.z * m.zAxis.x + m.wAxis.x,
                              p.x * m.xAxis.y + p.y * m.yAxis.y + p.z * m.zAxis.y + m.wAxis.y,
                              p.x * m.xAxis.z + p.y * m.yAxis.z + p.z * m.zAxis.z + m.wAxis.z);
}
template <typename T>
[[nodiscard]] inline Matrix44Template<T> Transpose(const Matrix44Template<T>& m) {
    // The arguments are m's columns in turn. A translation in wAxis ends up in the fourth column,
    // where TransformPoint no longer sees it.
    return Matrix44Template<T>(m.xAxis.x, m.yAxis.x, m.zAxis.x, m.wAxis.x, m.xAxis.y, m.yAxis.y, m.zAxis.y,
                               m.wAxis.y, m.xAxis.z, m.yAxis.z, m.zAxis.z, m.wAxis.z, m.xAxis.w, m.yAxis.w,
                               m.zAxis.w, m.wAxis.w);
}

}  // namespace zt::math::fpu
