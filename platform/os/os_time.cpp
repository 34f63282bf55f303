#include "platform/os/os_time.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

std::atomic<Host::Clock::Mode> gMode{Host::Clock::Mode::Real};
std::atomic<OSTime> gSimulated{0};

OSTime NanosecondsToTicks(std::int64_t n) {
    // Split to keep the product in 64 bits for any span.
    return (n / 1000000000) * kOSTimerClock + (n % 1000000000) * kOSTimerClock / 1000000000;
}

// The console's clock runs in local time from 2000-01-01 00:00:00; its offset is read from the wall
// clock once, and the monotonic clock advances it, so the time base never goes back when the host's
// clock is set.
struct RealEpoch {
    std::chrono::steady_clock::time_point start;
    OSTime ticksAtStart;
};

RealEpoch ReadRealEpoch() {
    const auto start = std::chrono::steady_clock::now();
    const auto wall = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
    std::tm local{};
    localtime_r(&seconds, &local);
    constexpr std::int64_t kUnixSecondsAt2000 = 946684800;
    const std::int64_t wallNs = std::chrono::duration_cast<std::chrono::nanoseconds>(wall.time_since_epoch()).count();
    const std::int64_t sinceLocal2000 = wallNs + (local.tm_gmtoff - kUnixSecondsAt2000) * 1000000000;
    return {start, NanosecondsToTicks(sinceLocal2000 > 0 ? sinceLocal2000 : 0)};
}

OSTime RealTicks() {
    static const RealEpoch epoch = ReadRealEpoch();
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - epoch.start);
    return epoch.ticksAtStart + NanosecondsToTicks(ns.count());
}

}  // namespace

OSTime OSGetTime() {
    return Host::Clock::Read().time;
}

OSTick OSGetTick() {
    return static_cast<OSTick>(OSGetTime());
}

std::uint32_t OSGetBusClock() {
    return kOSBusClock;
}

namespace Host {

void Clock::SetMode(Mode mode) {
    gSimulated.store(0);
    gMode.store(mode);
}

Clock::Mode Clock::GetMode() {
    return gMode.load();
}

Clock::Reading Clock::Read() {
    const Mode mode = gMode.load();
    return {mode, mode == Mode::Simulated ? gSimulated.load() : RealTicks()};
}

void Clock::Advance(OSTime ticks) {
    gSimulated.fetch_add(ticks);
}

void Clock::SetSimulated(OSTime ticks) {
    gSimulated.store(ticks);
}

void Clock::Pause() {
    if (!IsSimulated()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

ScopedSimulatedClock::ScopedSimulatedClock() : mPrevious(Clock::GetMode()) {
    Clock::SetMode(Clock::Mode::Simulated);
}

ScopedSimulatedClock::~ScopedSimulatedClock() {
    Clock::SetMode(mPrevious);
}

}  // namespace Host
