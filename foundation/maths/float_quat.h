// Quaternion functions of the C-style maths library on plain float arrays (x, y, z, w; w scalar), used by
// the character-animation runtime. Euler angles: yaw about Y, pitch about X, roll about Z, in radians.
// Sines, cosines and arc functions come from the C library in double precision, rounded to float.
#pragma once

// Q = Q1.Q2 (Hamilton product); Q may be Q1 or Q2.
void Quat_Multiply(const float* Q1, const float* Q2, float* Q);
// Spherical interpolation along the shorter arc; linear when the quaternions are within 0.01 of each
// other in cosine. No renormalisation; t is not clamped.
void Quat_Slerp(float t, const float* Q1, const float* Q2, float* dest);
// (-x, -y, -z, w) divided by the squared norm.
void Quat_Invert(const float* q, float* out);
// out.xyz = q (v.xyz, 0) q*; out.w = v.w.
void Quat_RotateVector4(const float* q, const float* v, float* out);
// Rows 0 to 2 (four floats each, fourth 0) of the matrix that rotates row vectors by q; row 3 untouched.
void Quat_ToMatrix34(const float* q, float* m);
// Q = qZ(roll) qY(yaw) qX(pitch): pitch applied first, then yaw, then roll.
void Quat_BuildFromEulerAnglesPYR(float yaw, float pitch, float roll, float* Q);
// Q = qY(yaw) qX(pitch) qZ(roll): roll applied first, then pitch, then yaw.
void Quat_BuildFromEulerAnglesRPY(float yaw, float pitch, float roll, float* Q);
// The inverse of Quat_BuildFromEulerAnglesRPY.
void Quat_ExtractEulerAngles(const float* q, float* fYaw_p, float* fPitch_p, float* fRoll_p);
