/*
 * Rescales stick values so that they start from 0 at the dead zone's edge instead of jumping to
 * 0.3, and merges button and stick items into one signed axis.
 */
#include "input/input_conversions.h"

#include <algorithm>
#include <cmath>

namespace InputConversions {

float AxialDeadZone(float x) {
    if (x > -kDeadZone && x < kDeadZone) {
        return 0.0f;
    }
    return x < 0.0f ? (x + kDeadZone) / (1.0f - kDeadZone) : (x - kDeadZone) / (1.0f - kDeadZone);
}

void RadialDeadZone(float& a, float& b) {
    const float r = std::sqrt(a * a + b * b);
    if (r < kDeadZone) {
        a = 0.0f;
        b = 0.0f;
        return;
    }
    // Scaling both parts alike keeps the direction. A length of 0.65 becomes (0.65 - 0.3) / 0.7 =
    // 0.5; lengths above 1 end at 1.
    const float scale = (std::min(r, 1.0f) - kDeadZone) * (1.0f / (1.0f - kDeadZone)) / r;
    a *= scale;
    b *= scale;
}

float CombinedAxis(bool hasPos, std::uint16_t pos, bool hasNeg, std::uint16_t neg, bool hasStick, std::uint16_t stick) {
    const float p = hasPos ? Level(pos) : 0.0f;
    const float n = hasNeg ? Level(neg) : 0.0f;
    const float s = hasStick ? Axis(stick) : 0.0f;
    const float positive = std::max(p, s);
    const float negative = std::min(-n, s);
    return positive > -negative ? positive : negative;
}

}  // namespace InputConversions
