// A time of the clock dispatcher in units of 1/65536 millisecond: milliseconds in the upper 48 bits,
// the fraction in the lower 16.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"

namespace KRELL::Clocks {

struct TimeStamp {
    TimeStamp() = default;  // unset
    TimeStamp(std::uint64_t timerTicks, std::uint64_t ticksPerMillisecond)
        : ticks(static_cast<std::int64_t>((timerTicks * 65536u) / ticksPerMillisecond)) {}
    static TimeStamp FromTicks(std::int64_t value) {
        TimeStamp t;
        t.ticks = value;
        return t;
    }

    void Set_ms(std::int32_t ms) { ticks = static_cast<std::int64_t>(ms) * 65536; }
    void Set_s(float s);
    [[nodiscard]] float Get_s() const;
    void To_cTime(cTime& out) const;

    TimeStamp& operator+=(const TimeStamp& b) {
        ticks += b.ticks;
        return *this;
    }
    [[nodiscard]] TimeStamp operator+(const TimeStamp& b) const { return FromTicks(ticks + b.ticks); }
    [[nodiscard]] TimeStamp operator-(const TimeStamp& b) const { return FromTicks(ticks - b.ticks); }
    [[nodiscard]] bool operator<(const TimeStamp& b) const { return ticks < b.ticks; }
    [[nodiscard]] bool operator==(const TimeStamp& b) const { return ticks == b.ticks; }

    std::int64_t ticks;
};

}  // namespace KRELL::Clocks
