// The event runtime's clock: milliseconds from the system timer's ticks, as an unsigned 32-bit count.
#pragma once
#include <cstdint>

namespace audio::BriselRT {

// ticks x 1000 / rate in 64 bits, wrapped to 32: in 32 bits the product would overflow after about six
// hours at 100 ticks a second. 0 for a rate of 0 or below.
[[nodiscard]] constexpr std::uint32_t TicksToMs(std::int32_t ticks, std::int32_t rate) {
    if (rate <= 0) {
        return 0;
    }
    const std::uint64_t count = static_cast<std::uint32_t>(ticks);
    return static_cast<std::uint32_t>(count * 1000u / static_cast<std::uint64_t>(rate));
}

// Now, from the system timer.
[[nodiscard]] std::uint32_t RuntimeNowMs();

}  // namespace audio::BriselRT
