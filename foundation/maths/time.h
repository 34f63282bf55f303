// cTime: a time as a signed 32-bit count of ticks of 1/3000 second. Arithmetic wraps at 32 bits.
#pragma once
#include <cstdint>

#include "foundation/maths/float_convert.h"

class cTime {
public:
    static constexpr std::int32_t kTicksPerSecond = 3000;

    cTime() = default;  // deliberately uninitialised, as the value type always was
    constexpr explicit cTime(std::int32_t ticks) : mTicks(ticks) {}

    // 3000 * s as a float product, truncated toward zero (saturating beyond the 32-bit range).
    void SetTimeSeconds(float s) { mTicks = TruncateToInt32(static_cast<float>(kTicksPerSecond) * s); }

    [[nodiscard]] constexpr cTime operator+(const cTime& b) const {
        return cTime(static_cast<std::int32_t>(static_cast<std::uint32_t>(mTicks) + static_cast<std::uint32_t>(b.mTicks)));
    }
    [[nodiscard]] constexpr cTime operator-(const cTime& b) const {
        return cTime(static_cast<std::int32_t>(static_cast<std::uint32_t>(mTicks) - static_cast<std::uint32_t>(b.mTicks)));
    }
    constexpr bool operator==(const cTime&) const = default;

    std::int32_t mTicks;
};
