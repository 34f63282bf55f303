// cQuat: the game side's rotation quaternion, vector part x, y, z and scalar w. A rotation by t about the
// unit axis n is (n sin(t/2), cos(t/2)). ToMatrix writes the matrix that rotates column vectors, so
// cMatrix::Apply with it turns the other way (by the inverse rotation) while cQuat::Apply turns by q.
#pragma once
#include "foundation/maths/matrix.h"
#include "foundation/maths/vector.h"

class alignas(16) cQuat {
public:
    cQuat() = default;  // deliberately uninitialised
    constexpr cQuat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    // Rotation about axis (normalised here; a zero axis gives (0, 0, 0, +-1)) by a.
    void Build(const cVector& axis, float a);
    // this = a.b, the Hamilton product with a on the left.
    void Mul(cQuat a, cQuat b);
    // The rotation matrix of this unit quaternion; no normalisation.
    void ToMatrix(cMatrix& m) const;
    // Sets this from the 3x3 part of m; no normalisation.
    void FromMatrix(const cMatrix& m);
    // v rotated by this; callers use only xyz (w is left 0).
    [[nodiscard]] cVector Apply(const cVector& v) const;
    // this = spherical interpolation from a to b along the shorter arc; t is not clamped.
    void Slerp(const cQuat& a, const cQuat& b, float t);

    // Laid out as the two float pairs (x, y) and (z, w), like cVector.
    float x;
    float y;
    float z;
    float w;
};
