// Matrix44AffineTemplate: the engine's affine frame, rows xAxis, yAxis, zAxis (the 3x3 part) and wAxis
// (the position); the implied fourth column is (0, 0, 0, 1). Points are row vectors, so Mult(a, b)
// applies a first, then b.
#pragma once
#include "foundation/maths/fpu/matrix33.h"
#include "foundation/maths/fpu/vector3.h"

namespace zt::math::fpu {

// Stores twelve values; the fourth column exists only in how the functions treat rows, with w = 0
// for the three axes and w = 1 for the position. The axes may hold scale or shear, except where
// the orthonormal inverse is used.
template <typename T>
class Matrix44AffineTemplate {
public:
    Matrix44AffineTemplate() = default;  // deliberately uninitialised
    constexpr Matrix44AffineTemplate(const Vector3Template<T>& x, const Vector3Template<T>& y,
                                     const Vector3Template<T>& z, const Vector3Template<T>& w)
        : xAxis(x), yAxis(y), zAxis(z), wAxis(w) {}

    // Rows are stored in turn through references, so an argument that refers to a row of this
    // frame already stored is read after its change; copy rows first when swapping them.
    void Set(const Vector3Template<T>& x, const Vector3Template<T>& y, const Vector3Template<T>& z,
             const Vector3Template<T>& w) {
        xAxis = x;
        yAxis = y;
        zAxis = z;
        wAxis = w;
    }
    void Set(T m00, T m01, T m02, T m10, T m11, T m12, T m20, T m21, T m22, T m30, T m31, T m32) {
        xAxis.Set(m00, m01, m02);
        yAxis.Set(m10, m11, m12);
        zAxis.Set(m20, m21, m22);
        wAxis.Set(m30, m31, m32);
    }

    // The non-const accessors return the row itself, so a write changes the frame, and nothing
    // restores orthonormality afterwards.
    [[nodiscard]] Vector3Template<T>& Right() { return xAxis; }
    [[nodiscard]] Vector3Template<T>& Up() { return yAxis; }
    [[nodiscard]] Vector3Template<T>& At() { return zAxis; }
    [[nodiscard]] Vector3Template<T>& Pos() { return wAxis; }
    [[nodiscard]] const Vector3Template<T>& Right() const { return xAxis; }
    [[nodiscard]] const Vector3Template<T>& Up() const { return yAxis; }
    [[nodiscard]] const Vector3Template<T>& At() const { return zAxis; }
    [[nodiscard]] const Vector3Template<T>& Pos() const { return wAxis; }

    Vector3Template<T> xAxis;
    Vector3Template<T> yAxis;
    Vector3Template<T> zAxis;
    Vector3Template<T> wAxis;
};

// v.x xAxis + v.y yAxis + v.z zAxis (no translation).
template <typename T>
[[nodiscard]] inline Vector3Template<T> TransformVector(const Vector3Template<T>& v,
                                                        const Matrix44AffineTemplate<T>& m) {
    // Leaving wAxis out is what makes this right for directions, and for the axis rows in Mult.
    return m.xAxis * v.x + m.yAxis * v.y + m.zAxis * v.z;
}
template <typename T>
[[nodiscard]] inline Vector3Template<T> TransformPoint(const Vector3Template<T>& p,
                                                       const Matrix44AffineTemplate<T>& m) {
    return TransformVector(p, m) + m.wAxis;
}
// a.b: rows of a's 3x3 times b's 3x3; position a.wAxis . b's 3x3 + b.wAxis.
template <typename T>
[[nodiscard]] inline Matrix44AffineTemplate<T> Mult(const Matrix44AffineTemplate<T>& a,
                                                    const Matrix44AffineTemplate<T>& b) {
    // The axes go through as vectors and the position as a point, matching their implied w. Moving
    // by (1, 0, 0) and then turning a quarter about Z, rows (0, 1, 0), (-1, 0, 0), (0, 0, 1),
    // gives position (0, 1, 0).
    return Matrix44AffineTemplate<T>(TransformVector(a.xAxis, b), TransformVector(a.yAxis, b),
                                     TransformVector(a.zAxis, b), TransformPoint(a.wAxis, b));
}
template <typename T>
[[nodiscard]] inline Matrix44AffineTemplate<T> operator*(const Matrix44AffineTemplate<T>& a,
                                                         const Matrix44AffineTemplate<T>& b) {
    // Chains read left to right: in a * b * c, a acts on the point first.
    return Mult(a, b);
}
// Inverse of a frame whose 3x3 part is orthonormal: the transposed rotation and the position brought back.
template <typename T>
[[nodiscard]] inline Matrix44AffineTemplate<T> InverseOfMatrixWithOrthonormal3x3(const Matrix44AffineTemplate<T>& m) {
    const Vector3Template<T>& p = m.wAxis;
    // The new position is -p times the transposed rotation, which is p dotted with each axis and
    // negated. For the quarter turn about Z at p = (1, 2, 0) the dots are 2, -1, 0, so it is (-2,
    // 1, 0). The transpose undoes rotation only: with axes scaled by 2, the product with m would
    // scale by 4 instead of giving identity.
    return Matrix44AffineTemplate<T>(Vector3Template<T>(m.xAxis.x, m.yAxis.x, m.zAxis.x),
                                     Vector3Template<T>(m.xAxis.y, m.yAxis.y, m.zAxis.y),
                                     Vector3Template<T>(m.xAxis.z, m.yAxis.z, m.zAxis.z),
                                     -Vector3Template<T>(Dot(p, m.xAxis), Dot(p, m.yAxis), Dot(p, m.zAxis)));
}
template <typename T>
[[nodiscard]] inline Matrix44AffineTemplate<T> Matrix44AffineFromTranslation(const Vector3Template<T>& t) {
    return Matrix44AffineTemplate<T>(Vector3Template<T>(T(1), T(0), T(0)), Vector3Template<T>(T(0), T(1), T(0)),
                                     Vector3Template<T>(T(0), T(0), T(1)), t);
}
template <typename T>
[[nodiscard]] inline Matrix44AffineTemplate<T> GetMatrix44Affine_IdentityTemplate() {
    // A zero translation over unit axes; Mult with it on either side leaves a frame unchanged.
    return Matrix44AffineFromTranslation(Vector3Template<T>(T(0), T(0), T(0)));
}

}  // namespace zt::math::fpu
