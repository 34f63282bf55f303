// Float to integer conversion with the processor's truncating convert semantics.
#pragma once
#include <cstdint>
#include <limits>

// Truncates toward zero like the convert-to-integer instruction: values beyond the 32-bit range saturate
// and NaN gives the most negative value, where a plain C++ cast would be undefined.
[[nodiscard]] constexpr std::int32_t TruncateToInt32(float f) {
    if (!(f == f)) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (f >= 2147483648.0f) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (f < -2147483648.0f) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(f);
}
