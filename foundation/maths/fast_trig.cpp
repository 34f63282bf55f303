/*
 * Finds the arc cosine for |x|, then mirrors negative x as pi minus the angle; x = 0 skips the
 * division.
 */
#include "foundation/maths/fast_trig.h"

#include <cmath>

float qacosf(float x) {
    const float a = std::fabs(x);
    float angle = qtrig::kHalfPi;
    if (a != 0.0f) {
        const float s = (a >= 1.0f) ? 0.0f : qsqrtf(1.0f - x * x);
        angle = qatanf(s / a);
    }
    return (x < 0.0f) ? qtrig::kPi - angle : angle;
}

float qfatan2(float y, float x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }
