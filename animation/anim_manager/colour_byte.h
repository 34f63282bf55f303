// A colour value made a byte the way the players store it: truncated towards zero, then its low eight bits,
// so 382.5 becomes 126 rather than saturating at 255. Values no integer holds (and NaN) give 0.
#pragma once
#include <cmath>
#include <cstdint>

[[nodiscard]] inline std::uint8_t ColourByte(float value) {
    const float whole = std::trunc(value);
    constexpr float kLimit = 2147483648.0f;  // 2^31
    if (!(whole > -kLimit && whole < kLimit)) {
        return 0;
    }
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(whole)) & 0xFFu);
}
