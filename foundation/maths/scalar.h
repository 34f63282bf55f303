// Small scalar helpers beside the fast trigonometry: angle wrapping, interpolation, sign, maximum and
// absolute value. All angles are radians.
#pragma once
#include <bit>
#include <cmath>

// Below this |t| or |b - a|, Lerp returns an end point exactly.
inline constexpr float kLerpEpsilon = std::bit_cast<float>(0x34000000u);  // 2^-23

// a wrapped into [0, 2pi).
[[nodiscard]] float NormalizeAngle(float a);

// The signed difference b - a wrapped into (-pi, pi]. (The name's spelling is the established one.)
[[nodiscard]] float MinimumAngleDiffence(float a, float b);

// a + t (b - a) as one fused multiply-add, returning a exactly for a tiny t and b exactly when the ends
// (almost) coincide. t is not clamped.
[[nodiscard]] inline float Lerp(float a, float b, float t) {
    if (std::fabs(t) < kLerpEpsilon) {
        return a;
    }
    const float d = b - a;
    if (std::fabs(d) < kLerpEpsilon) {
        return b;
    }
    return std::fma(t, d, a);
}

// 1 for x >= 0 (zero of either sign included), else -1.
[[nodiscard]] inline float Sgn(float x) { return (x >= 0.0f) ? 1.0f : -1.0f; }

[[nodiscard]] inline float fmax2(float a, float b) { return (a > b) ? a : b; }

[[nodiscard]] inline float fabs_f(float x) { return (x >= 0.0f) ? x : -x; }
