// Matrix functions of the C-style maths library: matrices are rows of four floats, a 4x4 matrix sixteen
// floats; points are row vectors and a rigid transform keeps its translation in row 3.
#pragma once

void mat44flt_Copy44(const float* src, float* dest);
void mat44flt_Identify44(float* m);
// Inverse of a rigid transform (orthonormal 3x3, translation in row 3). A's fourth column is ignored and
// out's becomes (0, 0, 0, 1). out may be A.
void mat44flt_InvertNormalized44(const float* A, float* out);
// dest's upper-left 3x3 = the transpose of src's; dest's other seven elements are untouched.
void mat44flt_Transpose33(const float* src, float* dest);
// out.xyz = v.x row0 + v.y row1 + v.z row2 over the first three columns; out.w untouched.
void vec4flt_mat44fltMultiply33(const float* m, const float* v, float* out);
// dest[i] = src[i] . m for count four-float vectors; dest may be src.
void vec4flt_mat44fltMultiplyList44(const float* m, const float* src, float* dest, unsigned int count);
