// QuaternionTemplate (x, y, z vector part, w scalar) and QuatPosTemplate (rotation plus position) of the
// engine maths family. A rotation by a about the unit axis u is (u sin(a/2), cos(a/2)).
#pragma once
#include "foundation/maths/fpu/vector3.h"

namespace zt::math::fpu {

template <typename T>
class QuaternionTemplate {
public:
    QuaternionTemplate() = default;  // deliberately uninitialised
    constexpr QuaternionTemplate(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}

    T x;
    T y;
    T z;
    T w;
};

// The Hamilton product a x b (b applied first when rotating a vector).
template <typename T>
[[nodiscard]] inline QuaternionTemplate<T> Mult(const QuaternionTemplate<T>& a, const QuaternionTemplate<T>& b) {
    return QuaternionTemplate<T>(a.x * b.w + a.w * b.x + a.y * b.z - a.z * b.y,
                                 a.y * b.w + a.w * b.y + a.z * b.x - a.x * b.z,
                                 a.z * b.w + a.w * b.z + a.x * b.y - a.y * b.x,
                                 a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z));
}
template <typename T>
[[nodiscard]] inline QuaternionTemplate<T> Conjugate(const QuaternionTemplate<T>& q) {
    return QuaternionTemplate<T>(-q.x, -q.y, -q.z, q.w);
}

template <typename T>
class QuatPosTemplate {
public:
    QuatPosTemplate() = default;  // deliberately uninitialised
    constexpr QuatPosTemplate(const QuaternionTemplate<T>& q, const Vector3Template<T>& p) : quat(q), pos(p) {}

    [[nodiscard]] QuaternionTemplate<T>& GetQuaternion() { return quat; }
    [[nodiscard]] const QuaternionTemplate<T>& GetQuaternion() const { return quat; }

    QuaternionTemplate<T> quat;
    Vector3Template<T> pos;
};

}  // namespace zt::math::fpu
