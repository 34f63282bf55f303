// Free geometry functions over cVector, cMatrix and cQuat for cameras, the board scene, navigation and
// the animation glue. Normalising here means dividing by the qsqrtf length, a zero vector giving (0, 0, 0).
#pragma once
#include <cstdint>

#include "foundation/maths/matrix.h"
#include "foundation/maths/quat.h"
#include "foundation/maths/vector.h"

// Result of Line2DIntersection.
enum Intersection : std::int32_t {
    Intersection_True = 0,
    Intersection_False = 1,
    Intersection_Outside1 = 2,  // the crossing lies beyond a2
    Intersection_Outside2 = 3,  // the crossing lies outside segment b1 b2
};

// Orientation frame looking from eye to target (no translation): xa right, ya up, za forward.
void LookAt(const cVector& eye, const cVector& target, const cVector& up, cMatrix& out);

// Rotation whose ToMatrix has za along d, built around the Y axis. A direction parallel to Y is degenerate.
void DirectionVector2Quaternion(const cVector& d, cQuat& q);

// Slerp of the rotations of two directions.
void Slerp(const cVector& a, const cVector& b, float t, cQuat& out);
// The interpolated direction; out is left unchanged when it cannot be normalised.
void Slerp(const cVector& a, const cVector& b, float t, cVector& out);

// Three angles of the rotation in out.xyz (out.w untouched); BuildRotate((a, b, c)) gives (-a, -b, -c).
void EulerFromMatrix(const cMatrix& m, cVector& out);
void EulerFromQuaternion(const cQuat& q, cVector& out);

// Angle in [0, pi] between two vectors; a zero vector gives pi/2.
[[nodiscard]] float AngleBetween(const cVector& a, const cVector& b);

// Normalises unless the squared length is at most 2^-23; out (or v) is untouched on failure.
bool SafeNormalise(const cVector& v, cVector& out);
bool SafeNormalise(cVector& v);

// The point of segment ab nearest to p (a for a zero-length segment).
[[nodiscard]] cVector NearestPointOnLineSegment(const cVector& a, const cVector& b, const cVector& p);

// Where the lines a1 a2 and b1 b2 cross in the x-z plane; out (y from a1) is untouched when the result is
// Intersection_False.
Intersection Line2DIntersection(const cVector& a1, const cVector& a2, const cVector& b1, const cVector& b2,
                                cVector& out);

// Point of triangle abc nearest to p. The region (0 vertex a or edge ab, 1 vertex b or edge bc, 2 vertex c
// or edge ca, -1 interior) is written when region is not null.
cVector& ClosestPointOnTri(const cVector& p, const cVector& a, const cVector& b, const cVector& c, cVector& out,
                           std::int32_t* region = nullptr);

// Where segment l0 l1 crosses the plane through pp with normal n, ends excluded; out untouched on false.
bool PlaneLineIntersection(const cVector& pp, const cVector& n, const cVector& l0, const cVector& l1, cVector& out);
