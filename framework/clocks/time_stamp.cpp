/*
 * Converts time stamps to and from float seconds, and to cTime units of a third of a millisecond.
 */
#include "framework/clocks/time_stamp.h"

namespace KRELL::Clocks {

void TimeStamp::Set_s(float s) {
    const float m = s * 1000.0f;
    const auto whole = static_cast<std::int64_t>(m);
    // For 0.0125 s, whole is 12 and fraction 32768, giving 819200 ticks; To_cTime turns those into
    // 37, dropping the half.
    const auto fraction = static_cast<std::uint64_t>((m - static_cast<float>(whole)) * 65536.0f);
    ticks = static_cast<std::int64_t>(static_cast<std::uint64_t>(whole * 65536) | fraction);
}

float TimeStamp::Get_s() const {
    const auto whole = static_cast<std::int32_t>(static_cast<std::uint64_t>(ticks) >> 16);
    const auto fraction = static_cast<std::uint32_t>(ticks & 0xFFFF);
    return 0.001f * (static_cast<float>(whole) + static_cast<float>(fraction) / 65536.0f);
}

void TimeStamp::To_cTime(cTime& out) const { out.mTicks = static_cast<std::int32_t>((ticks * 3) / 65536); }

}  // namespace KRELL::Clocks
