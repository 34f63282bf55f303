// The game's own single-precision cosine, sine, arc tangent, arc cosine and square root. They keep
// per-frame maths off the C library and give the same results on every host; the small ones are inline
// because the matrix builders, the quaternion slerp and the particle renderers expand them.
#pragma once
#include <bit>
#include <cmath>
#include <cstdint>

#include "foundation/maths/estimate.h"
#include "foundation/maths/float_convert.h"

namespace qtrig {

inline constexpr float kTwoPi = std::bit_cast<float>(0x40C90FDBu);
inline constexpr float kPi = std::bit_cast<float>(0x40490FDBu);
inline constexpr float kHalfPi = std::bit_cast<float>(0x3FC90FDBu);
inline constexpr float kInvTwoPi = std::bit_cast<float>(0x3E22F983u);

// Rational arc-tangent coefficients: atan(u) ~ u(1 + p1 u^2) / (1 + q1 u^2 + q2 u^4) on [-1, 1].
inline constexpr float kAtanP1 = std::bit_cast<float>(0x3EDCF805u);
inline constexpr float kAtanQ1 = std::bit_cast<float>(0x3F43B24Eu);
inline constexpr float kAtanQ2 = std::bit_cast<float>(0x3D6EE04Du);

}  // namespace qtrig

// Coefficients of t^2, t^4, ..., t^16 of the cosine series: -1/2!, 1/4!, ..., 1/16!, each rounded to float
// (-0.5, 0.041666668, -0.0013888889, 2.4801588e-05, -2.7557320e-07, 2.0876756e-09, -1.1470746e-11,
// 4.7794773e-14).
inline constexpr float gQtrigCosMults[8] = {
    static_cast<float>(-1.0 / 2.0),
    static_cast<float>(1.0 / 24.0),
    static_cast<float>(-1.0 / 720.0),
    static_cast<float>(1.0 / 40320.0),
    static_cast<float>(-1.0 / 3628800.0),
    static_cast<float>(1.0 / 479001600.0),
    static_cast<float>(-1.0 / 87178291200.0),
    static_cast<float>(1.0 / 20922789888000.0),
};

// Cosine: the argument is wrapped into [0, 2pi) in single precision, folded into [0, pi/2], and the series is
// summed from the lowest power with fused multiply-adds. Within 2e-6 of the true cosine for |a| <= 20.
[[nodiscard]] inline float qcosf(float a) {
    const std::int32_t k = TruncateToInt32(a * qtrig::kInvTwoPi);
    float r = a - static_cast<float>(k) * qtrig::kTwoPi;
    if (r < 0.0f) {
        r = r + qtrig::kTwoPi;
    }
    const float f = (qtrig::kTwoPi - r >= r) ? r : qtrig::kTwoPi - r;
    const bool negate = !(qtrig::kPi - f >= f);
    const float g = negate ? qtrig::kPi - f : f;
    const float s = g * g;
    float sum = 1.0f;
    float power = s;
    for (const float c : gQtrigCosMults) {
        sum = std::fma(power, c, sum);
        power = power * s;
    }
    return negate ? -sum : sum;
}

// Sine as the cosine of a - pi/2; qsinf(0) is therefore a few 1e-8 away from zero, not exactly zero.
[[nodiscard]] inline float qsinf(float a) { return qcosf(a - qtrig::kHalfPi); }

// Square root from the reciprocal-square-root estimate: 0.5 (x r + 1/r). Exactly 0 for 0.
[[nodiscard]] inline float qsqrtf(float x) {
    if (x == 0.0f) {
        return 0.0f;
    }
    const float r = Estimate::ReciprocalSqrt(x);
    return 0.5f * (x * r + 1.0f / r);
}

// Arc tangent in (-pi/2, pi/2); arguments beyond +-1 go through pi/2 - atan(1/t).
[[nodiscard]] inline float qatanf(float t) {
    float u = t;
    float base = 0.0f;
    float sign = 1.0f;
    if (t > 1.0f || t < -1.0f) {
        u = 1.0f / t;
        base = (u >= 0.0f) ? qtrig::kHalfPi : -qtrig::kHalfPi;
        sign = -1.0f;
    }
    const float u2 = u * u;
    const float numerator = std::fma(qtrig::kAtanP1, u2 * u, u);
    const float denominator = std::fma(qtrig::kAtanQ2, u2 * u2, std::fma(qtrig::kAtanQ1, u2, 1.0f));
    return base + sign * (numerator / denominator);
}

// Arc cosine in [0, pi] through qatanf(sqrt(1 - x^2) / |x|); arguments beyond +-1 count as +-1.
[[nodiscard]] float qacosf(float x);

// The C library's double-precision atan2, rounded to float.
[[nodiscard]] float qfatan2(float y, float x);
