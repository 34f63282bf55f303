// Scalar functions of the engine maths family. Selections go through GenericFSel, the sign-of-a-float
// select that keeps collision and physics loops free of branches on the console.
#pragma once
#include <cmath>

#include "foundation/maths/estimate.h"

namespace zt::math::fpu {

namespace detail {

// a when c >= 0 (either zero included), else b; a NaN condition selects b.
[[nodiscard]] inline float GenericFSel(float c, float a, float b) { return (c >= 0.0f) ? a : b; }

// One Newton step towards 1/sqrt(x): r + 0.5 r (1 - x r^2).
[[nodiscard]] inline float RefineInvSqrt(float x, float r) { return r + (0.5f * r) * (1.0f - x * (r * r)); }

// sqrt(x) as x / sqrt(x) from the twice-refined estimate; 0 for x <= 0 (never NaN).
[[nodiscard]] inline float Sqrt(float x) {
    const float r = RefineInvSqrt(x, RefineInvSqrt(x, Estimate::ReciprocalSqrt(x)));
    return (x > 0.0f) ? x * r : 0.0f;
}

}  // namespace detail

[[nodiscard]] inline float InvSqrt(float x) {
    return detail::RefineInvSqrt(x, detail::RefineInvSqrt(x, Estimate::ReciprocalSqrt(x)));
}
[[nodiscard]] inline float InvSqrtFast(float x) { return detail::RefineInvSqrt(x, Estimate::ReciprocalSqrt(x)); }
[[nodiscard]] inline float Sqrt(float x) { return detail::Sqrt(x); }

[[nodiscard]] inline float Reciprocal(float x) { return 1.0f / x; }
[[nodiscard]] inline float Abs(float x) { return std::fabs(x); }

// Min gives b when a - b >= 0 (so b on equality), Max gives a then.
[[nodiscard]] inline float Min(float a, float b) { return detail::GenericFSel(a - b, b, a); }
[[nodiscard]] inline float Max(float a, float b) { return detail::GenericFSel(a - b, a, b); }
[[nodiscard]] inline float Min(float a, float b, float c) { return Min(Min(a, b), c); }
[[nodiscard]] inline float Max(float a, float b, float c) { return Max(Max(a, b), c); }

// Largest integer not above x, by adding and removing 2^52 in double precision.
[[nodiscard]] inline float Floor(float x) {
    const double d = static_cast<double>(x);
    const double magic = std::copysign(4503599627370496.0, d);  // 2^52
    double rounded = (d + magic) - magic;
    if (rounded > d) {
        rounded = rounded - 1.0;
    }
    return static_cast<float>(rounded);
}

// 1 for x >= 0, else -1; never 0.
[[nodiscard]] inline float SgnNonZero(float x) { return detail::GenericFSel(x, 1.0f, -1.0f); }

[[nodiscard]] inline float GetVecFloat_One() { return 1.0f; }
[[nodiscard]] inline float GetVecFloat_Zero() { return 0.0f; }

}  // namespace zt::math::fpu
