#include "platform/os/os_time.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<Host::Clock::Mode> gMode{Host::Clock::Mode::Real};
std::atomic<OSTime> gSimulated{0};

OSTime RealTicks() {
    static const auto start = std::chrono::steady_clock::now();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
    const std::int64_t n = ns.count();
    // Split to keep the product in 64 bits for any uptime.
    return (n / 1000000000) * kOSTimerClock + (n % 1000000000) * kOSTimerClock / 1000000000;
}

}  // namespace

OSTime OSGetTime() {
    return gMode.load(std::memory_order_relaxed) == Host::Clock::Mode::Simulated ? gSimulated.load() : RealTicks();
}

OSTick OSGetTick() { return static_cast<OSTick>(OSGetTime()); }

std::uint32_t OSGetBusClock() { return kOSBusClock; }

namespace Host {

void Clock::SetMode(Mode mode) {
    gSimulated.store(0);
    gMode.store(mode);
}

Clock::Mode Clock::GetMode() { return gMode.load(); }

void Clock::Advance(OSTime ticks) { gSimulated.fetch_add(ticks); }

void Clock::SetSimulated(OSTime ticks) { gSimulated.store(ticks); }

void Clock::Pause() {
    if (!IsSimulated()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

ScopedSimulatedClock::ScopedSimulatedClock() : mPrevious(Clock::GetMode()) { Clock::SetMode(Clock::Mode::Simulated); }

ScopedSimulatedClock::~ScopedSimulatedClock() { Clock::SetMode(mPrevious); }

}  // namespace Host
