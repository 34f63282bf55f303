/*
 * Blends, scaled sums and a cross product on raw float arrays; the three-component forms leave a
 * fourth element alone, and t is not clamped.
 */
#include "foundation/maths/float_vector.h"

#include <cmath>

void vec4flt_Interpolate3(const float* a, const float* b, float t, float* out) {
    for (int i = 0; i < 3; ++i) {
        out[i] = a[i] + t * (b[i] - a[i]);
    }
}

void vec4flt_AddScale4(const float* a, const float* b, float t, float* out) {
    for (int i = 0; i < 4; ++i) {
        out[i] = std::fma(t, b[i], a[i]);
    }
}

void vec4flt_AddScale3(const float* a, const float* b, float t, float* out) {
    for (int i = 0; i < 3; ++i) {
        out[i] = std::fma(t, b[i], a[i]);
    }
}

void vec4flt_CrossProduct3(const float* a, const float* b, float* out) {
    // All three components are held before the first store, since y and z still read elements 0
    // and 1 of the inputs.
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
