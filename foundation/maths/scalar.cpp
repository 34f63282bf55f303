/*
 * Wraps angles by dropping whole turns, leaving a remainder that one added or subtracted turn
 * brings into range.
 */
#include "foundation/maths/scalar.h"

#include <cmath>

#include "foundation/maths/fast_trig.h"
#include "foundation/maths/float_convert.h"

float NormalizeAngle(float a) {
    // Truncation goes toward zero, so -1 gives k = 0 and r = -1, raised below to about 5.28.
    const float k = static_cast<float>(TruncateToInt32(a / qtrig::kTwoPi));
    float r = a - k * qtrig::kTwoPi;
    if (r < 0.0f) {
        r = r + qtrig::kTwoPi;
    }
    return r;
}

float MinimumAngleDiffence(float a, float b) {
    float d = static_cast<float>(std::fmod(static_cast<double>(b - a), static_cast<double>(qtrig::kTwoPi)));
    if (d > qtrig::kPi) {
        d = d - qtrig::kTwoPi;
    } else if (d <= -qtrig::kPi) {
        d = d + qtrig::kTwoPi;
    }
    return d;
}
