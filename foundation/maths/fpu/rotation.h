// Conversions between the engine's quaternions and rotation matrices, and the axis-angle query. The
// quaternion-to-matrix rule here is the transpose of the game side's cQuat::ToMatrix: with row vectors
// Matrix33FromQuaternion(q) rotates a point by q.
#pragma once
#include "foundation/maths/fpu/matrix33.h"
#include "foundation/maths/fpu/matrix44_affine.h"
#include "foundation/maths/fpu/quaternion.h"
#include "foundation/maths/fpu/vector3.h"

namespace zt::math::fpu {

template <typename T>
[[nodiscard]] Matrix33Template<T> Matrix33FromQuaternion(const QuaternionTemplate<T>& q);
template <typename T>
[[nodiscard]] Matrix44AffineTemplate<T> Matrix44AffineFromQuaternionTranslation(const QuaternionTemplate<T>& q,
                                                                                 const Vector3Template<T>& t);
template <typename T>
[[nodiscard]] Matrix44AffineTemplate<T> Matrix44AffineFromQuatPos(const QuatPosTemplate<T>& qp);

// The quaternion of a rotation matrix from the trace (when above tolerance) or the largest diagonal
// element; not normalised. Every caller passes a tolerance of 0.
template <typename T>
[[nodiscard]] QuaternionTemplate<T> QuaternionFromMatrix33(const Matrix33Template<T>& m, T tolerance);
template <typename T>
[[nodiscard]] QuaternionTemplate<T> QuaternionFromMatrix44Affine(const Matrix44AffineTemplate<T>& m, T tolerance);
template <typename T>
[[nodiscard]] QuatPosTemplate<T> QuatPosFromMatrix44Affine(const Matrix44AffineTemplate<T>& m);

// Axis and angle in [0, pi] of a rotation matrix; a half turn takes its axis from the diagonal.
template <typename T>
void QueryRotate(const Matrix33Template<T>& m, Vector3Template<T>& axis, T& angle);
// The unit axis of a half turn, from the largest diagonal element.
template <typename T>
[[nodiscard]] Vector3Template<T> QueryRotateDegenerateUnitAxis(const Matrix33Template<T>& m);

extern template Matrix33Template<float> Matrix33FromQuaternion(const QuaternionTemplate<float>&);
extern template Matrix44AffineTemplate<float> Matrix44AffineFromQuaternionTranslation(
    const QuaternionTemplate<float>&, const Vector3Template<float>&);
extern template Matrix44AffineTemplate<float> Matrix44AffineFromQuatPos(const QuatPosTemplate<float>&);
extern template QuaternionTemplate<float> QuaternionFromMatrix33(const Matrix33Template<float>&, float);
extern template QuaternionTemplate<float> QuaternionFromMatrix44Affine(const Matrix44AffineTemplate<float>&, float);
extern template QuatPosTemplate<float> QuatPosFromMatrix44Affine(const Matrix44AffineTemplate<float>&);
extern template void QueryRotate(const Matrix33Template<float>&, Vector3Template<float>&, float&);
extern template Vector3Template<float> QueryRotateDegenerateUnitAxis(const Matrix33Template<float>&);

}  // namespace zt::math::fpu
