// The time base: ticks since the console's epoch, 2000-01-01 00:00:00 local time. In the program it
// runs from the host's clock; in tests and headless runs from a simulated clock, which the caller steps
// exactly.
#pragma once
#include <cstdint>

#include "platform/os/os_types.h"

// The console's bus clock; the time base counts at a quarter of it.
inline constexpr std::uint32_t kOSBusClock = 243000000;
inline constexpr std::uint32_t kOSTimerClock = kOSBusClock / 4;

[[nodiscard]] OSTime OSGetTime();
[[nodiscard]] OSTick OSGetTick();
// The bus clock rate the boot information reports.
[[nodiscard]] std::uint32_t OSGetBusClock();

[[nodiscard]] constexpr OSTime OSMillisecondsToTicks(std::int64_t ms) {
    return ms * (kOSTimerClock / 1000);
}
[[nodiscard]] constexpr OSTime OSMicrosecondsToTicks(std::int64_t us) {
    return us * (kOSTimerClock / 125000) / 8;
}
[[nodiscard]] constexpr std::int64_t OSTicksToMilliseconds(OSTime ticks) {
    return ticks / (kOSTimerClock / 1000);
}

namespace Host {

class Clock {
public:
    enum class Mode { Real, Simulated };

    // Switches the time base; the simulated clock starts at 0 ticks (the epoch itself).
    static void SetMode(Mode mode);
    [[nodiscard]] static Mode GetMode();
    [[nodiscard]] static bool IsSimulated() { return GetMode() == Mode::Simulated; }

    // The mode and that clock's time, read together: GetMode and OSGetTime called one after the other
    // may name one clock and give the other's time when another thread switches clocks between them.
    struct Reading {
        Mode mode;
        OSTime time;
    };
    [[nodiscard]] static Reading Read();

    // Steps the simulated clock; ignored in real mode.
    static void Advance(OSTime ticks);
    static void AdvanceMilliseconds(std::int64_t ms) { Advance(OSMillisecondsToTicks(ms)); }
    static void SetSimulated(OSTime ticks);

    // Gives the processor away for a short while in real mode; returns at once when simulated.
    static void Pause();
};

// Puts the simulated clock in place for a scope, restoring the previous mode afterwards.
class ScopedSimulatedClock {
public:
    ScopedSimulatedClock();
    ~ScopedSimulatedClock();
    ScopedSimulatedClock(const ScopedSimulatedClock&) = delete;
    ScopedSimulatedClock& operator=(const ScopedSimulatedClock&) = delete;

private:
    Clock::Mode mPrevious;
};

}  // namespace Host
