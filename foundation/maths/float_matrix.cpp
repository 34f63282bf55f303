/*
 * Works on 4x4 matrices held as 16 floats, row after row, with row vectors multiplied from the
 * left and the translation in elements 12 to 14. Inversion, transpose and the vector products
 * finish a result in locals before writing it, so the output may be the input array itself.
 */
#include "foundation/maths/float_matrix.h"

void mat44flt_Copy44(const float* src, float* dest) {
    for (int i = 0; i < 16; ++i) {
        dest[i] = src[i];
    }
}

void mat44flt_Identify44(float* m) {
    for (int i = 0; i < 16; ++i) {
        // The diagonal elements are 0, 5, 10 and 15.
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
}

// Valid only for a rotation plus translation, where the transpose undoes the rotation. With no
// rotation, translation (1, 2, 3) becomes (-1, -2, -3).
void mat44flt_InvertNormalized44(const float* A, float* out) {
    const float px = A[12], py = A[13], pz = A[14];
    float r[16];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i * 4 + j] = A[j * 4 + i];
        }
        r[i * 4 + 3] = 0.0f;
    }
    for (int j = 0; j < 3; ++j) {
        const float* row = A + j * 4;
        r[12 + j] = -(px * row[0] + py * row[1] + pz * row[2]);
    }
    r[15] = 1.0f;
    mat44flt_Copy44(r, out);
}

void mat44flt_Transpose33(const float* src, float* dest) {
    float t[9];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            t[i * 3 + j] = src[j * 4 + i];
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The fourth column and last row of dest keep their old contents.
            dest[i * 4 + j] = t[i * 3 + j];
        }
    }
}

// Ignores translation and leaves out[3] untouched.
void vec4flt_mat44fltMultiply33(const float* m, const float* v, float* out) {
    const float x = v[0] * m[0] + v[1] * m[4] + v[2] * m[8];
    const float y = v[0] * m[1] + v[1] * m[5] + v[2] * m[9];
    const float z = v[0] * m[2] + v[1] * m[6] + v[2] * m[10];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void vec4flt_mat44fltMultiplyList44(const float* m, const float* src, float* dest, unsigned int count) {
    for (unsigned int n = 0; n < count; ++n) {
        const float* v = src + 4 * n;
        float r[4];
        for (int j = 0; j < 4; ++j) {
            r[j] = v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j] + v[3] * m[12 + j];
        }
        for (int j = 0; j < 4; ++j) {
            dest[4 * n + j] = r[j];
        }
    }
}
